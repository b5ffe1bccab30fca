// The player's motion and controls: the poses, how the controls turn them, what a landing makes
// of them, and the style points they earn. The movement itself is play/motion.h.
#pragma once

#include <cstdint>

struct actor;

// Player appearances 0..21 with a meaning the code refers to.
enum player_appearance : int32_t {
    POSE_DOWN = 0,
    POSE_DOWN_LEFT = 1,
    POSE_LEFT_STEEP = 2,
    POSE_LEFT = 3, // across the slope facing left
    POSE_DOWN_RIGHT = 4,
    POSE_RIGHT_STEEP = 5,
    POSE_RIGHT = 6, // across the slope facing right
    POSE_PUSH_LEFT = 7,
    POSE_PUSH_RIGHT = 8,
    POSE_STEP_LEFT = 9,
    POSE_STEP_RIGHT = 10,
    POSE_CRASHED = 11,
    POSE_SEATED = 12,
    POSE_JUMP = 13,
    POSE_AIR_LEFT = 14,
    POSE_AIR_RIGHT = 15,
    POSE_TRICK_BACK = 16,
    POSE_TUMBLING = 17,
    POSE_FLIP_1 = 18,
    POSE_FLIP_2 = 19,
    POSE_TRICK_LEFT = 20,
    POSE_TRICK_RIGHT = 21,
};
constexpr int32_t PLAYER_APPEARANCE_COUNT = 22;

// One turn control from each player appearance.
struct turn_entry {
    int32_t left;
    int32_t right;
};
extern const turn_entry turn_table[PLAYER_APPEARANCE_COUNT];

// What an airborne appearance (13..21) becomes on touching down; index appearance - 13.
constexpr int32_t LANDING_FIRST = POSE_JUMP;
constexpr int32_t LANDING_COUNT = POSE_TRICK_RIGHT - POSE_JUMP + 1;
extern const int32_t landing_table[LANDING_COUNT];

// Style points for ending a step in each player appearance.
extern const int32_t trick_points[PLAYER_APPEARANCE_COUNT];

// Style points lost when a trick ends in the crash appearance on touch-down.
constexpr int32_t CRASH_LANDING_COST = 64;

extern int32_t style_points;

// Counts only while the free-style run is active; no clamp.
void style_points_add(int32_t delta);

// The player's step of one tick; ends with the run checks.
actor *player_step(actor *player);

// Appearance for steering toward a pointer at offset (ox, oy) from the player's feet.
int32_t pointer_ground_appearance(int16_t ox, int16_t oy);
int32_t pointer_air_appearance(int16_t ox, int16_t oy);

// The player as the keyboard and the pointer may steer it: null without one, and while it lies
// crashed or tumbles.
actor *steerable_player();

// The controls: each acts on player_actor and does nothing without one.
void player_turn_left();
void player_turn_right();
void player_face_left();
void player_face_down_left();
void player_face_down_right();
void player_face_right();
void player_down();
void player_up();
void player_hop();
void player_leap();
// The pointer position in the main window's client coordinates.
void player_steer(int16_t pointer_x, int16_t pointer_y);
