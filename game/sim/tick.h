// The frame tick: the heartbeat of the game, run every 40 ms while the game is active.
#pragma once

#include <cstdint>

extern uint32_t current_tick_time;
extern uint32_t previous_tick_time;
extern int32_t elapsed_time;
extern uint32_t last_status_refresh_time;
extern bool redraw_permit;

// Camera travel not yet turned into bands of new obstacles.
extern int16_t band_accumulator_x;
extern int16_t band_accumulator_y;

constexpr int16_t BAND_WIDTH = 60;
constexpr int32_t STATUS_REFRESH_INTERVAL = 327;
constexpr int16_t RANDOM_RIDER_CHANCE = 666;

// Tests watch the tick's calls here when set; the real calls happen all the same.
struct actor;
extern void (*band_request_observer)(int direction);
extern void (*collision_pair_observer)(actor *first, actor *second);

void frame_tick();
void world_update();

// The steps of world_update that belong to the tick itself; between them it runs the
// placement scans, the movers and the removal of dead actors.
void actor_pass();     // every actor acts, then what left the keep area is culled
void collision_pass(); // every overlapping pair in which something changed meets
void band_scroll();    // camera travel since the start of the tick becomes edge bands
void random_rider();   // now and then a snowboarder comes in from above
