// The player's motion and controls, and the movement shared by every figure that skis: moving
// by the velocity under gravity, and pulling the velocity toward the speeds of an appearance.
#pragma once

#include <cstdint>

struct actor;

// The speeds one appearance tends to; actor_apply_motion pulls an actor's velocity toward
// them.
struct motion_record {
    int16_t down_accel; // growth of dy per tick while below down_limit
    int16_t down_limit; // down-slope speed of this appearance; above it dy falls by 2
    int16_t side_accel; // growth of the sideways speed per tick while below its target
    int16_t side_ratio; // sideways target = side_ratio * max(dy, 0) / 2
    int16_t side_dir;   // -1 left, +1 right, 0 the way the actor already moves
    int32_t appearance; // the appearance this record belongs to
};

// Three blocks without gaps: the record of appearance a is element a - first of its block.
constexpr int32_t MOTION_PLAYER_FIRST = 0;
constexpr int32_t MOTION_PLAYER_COUNT = 22; // 0..21
constexpr int32_t MOTION_WANDERER_FIRST = 22;
constexpr int32_t MOTION_WANDERER_COUNT = 5; // 22..26
constexpr int32_t MOTION_SNOWBOARDER_FIRST = 31;
constexpr int32_t MOTION_SNOWBOARDER_COUNT = 8; // 31..38

struct motion_blocks {
    motion_record player[MOTION_PLAYER_COUNT];
    motion_record wanderer[MOTION_WANDERER_COUNT];
    motion_record snowboarder[MOTION_SNOWBOARDER_COUNT];
};

extern const motion_blocks motion_table;

// The record of appearance a from whichever block holds it; null for appearances without one.
const motion_record *motion_record_of(int32_t appearance);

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
extern const int32_t landing_table[9];

// Style points for ending a step in each player appearance.
extern const int32_t trick_points[PLAYER_APPEARANCE_COUNT];

// Style points lost when a trick ends in the crash appearance on touch-down.
constexpr int32_t CRASH_LANDING_COST = 64;

extern int32_t style_points;
extern bool fast_mode; // every actor moves by twice its velocity

// Counts only while the free-style run is active; no clamp.
void style_points_add(int32_t delta);

// Moves by the velocity (twice in fast mode) and applies one unit of gravity while aloft.
actor *actor_advance(actor *a);
// Pulls dx and dy toward the speeds of the record, which must be that of a's appearance.
actor *actor_apply_motion(actor *a, const motion_record *r);

// The player's step of one tick; ends with the run checks.
actor *player_step(actor *player);

// Appearance for steering toward a pointer at offset (ox, oy) from the player's feet.
int32_t pointer_ground_appearance(int16_t ox, int16_t oy);
int32_t pointer_air_appearance(int16_t ox, int16_t oy);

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
