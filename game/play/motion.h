// The movement shared by every figure that skis: moving by the velocity under gravity, and
// pulling the velocity toward the speeds of an appearance, read from the motion table.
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

// The record of appearance a in the block of count records from appearance first; null when
// a lies outside it.
const motion_record *motion_block_record(const motion_record *block, int32_t first, int32_t count,
                                         int32_t a);
// The record of appearance a from whichever block holds it; null for appearances without one.
const motion_record *motion_record_of(int32_t appearance);

extern bool fast_mode; // every actor moves by twice its velocity

// Moves by the velocity (twice in fast mode) and applies one unit of gravity while aloft.
actor *actor_advance(actor *a);
// Pulls dx and dy toward the speeds of the record, which must be that of a's appearance.
actor *actor_apply_motion(actor *a, const motion_record *r);
