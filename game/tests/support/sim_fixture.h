// Helpers for the tests of collisions and computer-driven actors: small worlds with exactly
// the actors a rule needs, foot lines that cross the way a drawn frame makes them cross, and
// control over the chances that the actors draw.
#pragma once

#include <cstdint>
#include <vector>

struct actor;
struct placement;

// play_fresh, with the free-style run active so that every style point counts, and the
// placement lists emptied.
void sim_fresh(int view_width = 640, int view_height = 480);
void sim_done();

// An actor made by kind and appearance at (x, y, z) with the given velocity.
actor *mover_make(int32_t kind, int32_t appearance, int16_t x, int16_t y, int16_t z = 0,
                  int16_t dx = 0, int16_t dy = 0, int16_t dz = 0);

// Moves an actor as if it had been on screen in the last frame: its old image becomes a ghost,
// so actor_previous still knows where it stood.
void move_shown(actor *a, int16_t x, int16_t y, int16_t z);

// A mover placement appended to chair_monster_list (kind, appearance, position, velocity).
placement *mover_placement_make(int32_t kind, int32_t appearance, int16_t x, int16_t y,
                                int16_t z = 0, int16_t dx = 0, int16_t dy = 0);

// One draw of the random stream: random_below(bound) gives `result`, or anything but 0 when
// result is NOT_ZERO.
constexpr int16_t NOT_ZERO = -1;
struct draw {
    int16_t bound;
    int16_t result;
};
// Seeds the random stream so that the next draws come out as listed.
void random_arrange(const std::vector<draw> &draws);
