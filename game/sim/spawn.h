// The random stream and the obstacles it places at the edges of the view.
#pragma once

#include <cstdint>

struct actor;

enum direction : int { DIRECTION_LEFT = 0, DIRECTION_RIGHT = 1, DIRECTION_UP = 2, DIRECTION_DOWN = 3 };

struct world_point {
    int16_t x;
    int16_t y;
};

void random_seed(uint32_t seed);
int16_t random_number();           // 0..32767
int16_t random_below(int16_t n);   // 0..n-1, n in 1..32767
world_point spawn_position(int dir);
actor *spawn_band(int dir);
