// The computer-driven actors: wanderers, dogs, snowboarders, burning and walking trees (free
// actors, stepped by the tick), and the lift chairs and monsters, whose placements are the
// real state and whose actors only mirror them while they are near the view.
#pragma once

#include <cstdint>

struct actor;
struct placement;

// Appearances of the computer-driven kinds.
enum mover_appearance : int32_t {
    WANDERER_DOWN = 22,
    WANDERER_LEFT = 23,
    WANDERER_RIGHT = 24,
    WANDERER_FALLEN = 25,     // knocked down; this and the next lie still for good
    WANDERER_FALLEN_AIR = 26, // knocked down by someone in the air
    DOG_TROT_1 = 27,
    DOG_TROT_2 = 28,
    DOG_BARK_1 = 29,
    DOG_BARK_2 = 30,
    BOARD_LEFT = 31,
    BOARD_RIGHT = 32,
    BOARD_AIR = 33,
    BOARD_TUMBLE_FIRST = 34,
    BOARD_TUMBLE_LAST = 38,
    CHAIR_FULL = 39,
    CHAIR_ONE_RIDER = 40,
    CHAIR_EMPTY = 41,
    MONSTER_STAND = 42,
    MONSTER_HOP = 43,
    MONSTER_LEFT_1 = 44,
    MONSTER_LEFT_2 = 45,
    MONSTER_DOWN_1 = 46, // walking right or down
    MONSTER_DOWN_2 = 47,
    MONSTER_UP_1 = 48,
    MONSTER_UP_2 = 49,
    MONSTER_EAT_FIRST = 50, // the meal: seizing, swallowing, then patting its belly
    MONSTER_SEIZE_1 = 50,
    MONSTER_SEIZE_2 = 51,
    MONSTER_SEIZE_3 = 52,
    MONSTER_SWALLOW = 53,
    MONSTER_PAT_1 = 54,
    MONSTER_PAT_2 = 55,
    MONSTER_EAT_LAST = 55,
    FIRE_FIRST = 56,
    FIRE_LAST = 59,
    WALKER_STAND = 60, // looks like a plain tree
    WALKER_MID = 61,
    WALKER_LEFT = 62,
    WALKER_RIGHT = 63,
};

// The chairlift: chairs turn round at the top and the bottom of the lift line.
constexpr int16_t LIFT_TOP_Y = -1024;
constexpr int16_t LIFT_BOTTOM_Y = 23552;
constexpr int16_t LIFT_UP_X = -112;
constexpr int16_t LIFT_DOWN_X = -144;
constexpr int16_t CHAIR_SPEED = 2;

// The per-tick steps of the free kinds, each for a live actor of its kind without placement.
void wanderer_step(actor *a);
void dog_step(actor *a);
void snowboarder_step(actor *a);
void burning_tree_step(actor *a);
void walking_tree_step(actor *a);

// Steps every placement of chair_monster_list and brings in those near the view.
void mover_list_step();
// Moves one chair or monster placement by its velocity, runs its behaviour and mirrors the
// result in its actor.
void mover_placement_step(placement *p);
void lift_chair_behaviour(placement *p);
void monster_behaviour(placement *p); // sim/monster.cpp
