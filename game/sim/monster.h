// The four monsters: each waits in its own zone far from the start, chases a player who strays
// into it, eats him, and walks home whenever it finds itself outside.
#pragma once

#include <cstdint>

// One monster's part of the slope. The zone is bounded on one axis only: x for the monsters
// left and right, y for those above and below.
struct monster_home {
    int32_t kind;
    int16_t start_x, start_y;
    bool along_x;             // the bound is on x (else on y)
    int16_t edge;             // where the zone begins
    int16_t side;             // -1: the zone is at or below edge; +1: at or above it
    int16_t home_dx, home_dy; // target velocity of the walk home
};

constexpr int MONSTER_COUNT = 4;
extern const monster_home monster_homes[MONSTER_COUNT];

// The home of a monster kind (5..8), or null for any other kind.
const monster_home *monster_home_of(int32_t kind);
// The monster itself counts as at home on the edge; the player only strictly beyond it.
bool monster_at_home(const monster_home &h, int16_t x, int16_t y);
bool player_in_zone(const monster_home &h, int16_t x, int16_t y);

// A chasing monster closes in by at most this much per tick.
constexpr int16_t CHASE_SIDE_LIMIT = 16;
constexpr int16_t CHASE_UP_LIMIT = 10;
constexpr int16_t CHASE_DOWN_LIMIT = 26;

// The meal's timing, in milliseconds since the catch.
constexpr int32_t MEAL_FIRST_BITE = 500; // seize 1 and 2 alternate until here, then seize 3
constexpr int32_t MEAL_CHEW = 700;       // seize 3 until strictly after this, then swallow
constexpr int32_t MEAL_SWALLOW = 1000;   // swallow until strictly after this, then pat 1 and 2
constexpr int32_t MEAL_END = 3000;       // back to standing
