// A headless slope for tests: the fixed blocks allocated once, sprite sizes without images,
// an empty world and a view of a given size.
#pragma once

#include <cstdint>
#include <string>

#include "world/rect.h"

struct actor;

// Allocates the blocks on first use, empties the world, resets the camera, the tick clock and
// the check counters, and sizes the view. Sets the clock override to the value in test_clock.
void world_fresh(int view_width = 640, int view_height = 480);

// The clock the tests drive; world_fresh points clock_override at it.
extern uint32_t test_clock;

// Creates an actor with a sprite at a world position, the way scenery is placed.
actor *place_sprite(int32_t kind, uint16_t sprite_id, int16_t x, int16_t y, int16_t z = 0);

// Marks the actor as the redraw leaves it after painting it: shown at its current rectangle,
// nothing changed since.
actor *shown(actor *a);

// Takes every free record of the pool with a marker far off the view, so that the next record
// asked for cannot be had.
void pool_fill();

// The pool invariant: world list plus free list hold exactly the 100 records, each once, and
// total_sprite_area is the sum over live, non-ghost, non-dead actors. Empty when it holds,
// else a description of what is wrong.
std::string pool_invariant_violation();

// Number of records in the world list; more than the pool holds (a list that loops) shows as
// one more than the pool.
int world_list_length();
