// What happens when two actors meet: the one acting decides, by its kind, by how high each of
// them is and by whether their foot lines crossed since the last frame.
#pragma once

#include <cstdint>

struct actor;

// Style points of the rules.
constexpr int32_t POINTS_TAKE_OFF = 1;
constexpr int32_t POINTS_CLEARED = 6;         // per tick spent above an obstacle
constexpr int32_t POINTS_FIRE_PUT_OUT = 1000; // jumping over a burning tree
constexpr int32_t POINTS_FIRE_STARTED = 16;   // crashing into a dead tree in the air
constexpr int32_t POINTS_CRASH = -32;
constexpr int32_t POINTS_REMAINS_CLEARED = 100;
constexpr int32_t POINTS_PUDDLE = -16;    // per tick of sliding through one
constexpr int32_t POINTS_KNOCK_DOWN = 20; // a figure bowled over by the player
constexpr int32_t POINTS_DOG = 3;
constexpr int32_t POINTS_SNOWBOARDER_HIT = 20;

// a acts on b. Called by the collision pass for each overlapping pair in which something
// changed this tick, the later actor of the pair first. Kinds 11 and up never act.
void collision_outcome(actor *a, actor *b);
