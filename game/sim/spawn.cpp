#include "sim/spawn.h"

// Filled in with the obstacle generation.
void random_seed(uint32_t) {}
int16_t random_number() { return 0; }
int16_t random_below(int16_t) { return 1; }
world_point spawn_position(int) { return {0, 0}; }
actor *spawn_band(int) { return nullptr; }
