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

void frame_tick();
void world_update();
