// The random stream of the game and the obstacles it places at the edges of the view as the
// camera moves.
#pragma once

#include <cstdint>

struct actor;

enum direction : int {
    DIRECTION_LEFT = 0,
    DIRECTION_RIGHT = 1,
    DIRECTION_UP = 2,
    DIRECTION_DOWN = 3
};

struct world_point {
    int16_t x;
    int16_t y;
};

// One stream for every chance in the game; 1 until the first seeding.
extern uint32_t random_state;

void random_seed(uint32_t seed);
int16_t random_number();         // 0..32767
int16_t random_below(int16_t n); // 0..n-1, n in 1..32767

// A point 60 pixels beyond the given edge of the view, at a random place along it.
world_point spawn_position(int dir);
// One band request: maybe places one obstacle beyond the edge; returns it or null.
actor *spawn_band(int dir);

// What a chooser returns when nothing is to be placed; no actor kind has this value.
constexpr int32_t CHOICE_NOTHING = -1;

// The corridors of the three runs (sim/courses.h) get their own mix of obstacles; anywhere
// else is open slope. The chooser of the corridor holding (x, y), else the open-slope chooser.
int32_t (*spawn_chooser_at(int16_t x, int16_t y))();

// True when the live sprite area is above keep_area_pixels / divisor.
bool density_cap_exceeded(int32_t divisor);

int32_t choose_general();
int32_t choose_slalom_zone();
int32_t choose_tree_slalom_zone();
int32_t choose_freestyle_zone();

// Sprite of a static obstacle kind; draws for trees, rocks and bumps.
uint16_t obstacle_sprite(int32_t kind);
