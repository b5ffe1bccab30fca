// How the player and the other skiing figures move: the motion table, one step of motion under
// gravity, the pull of the velocity toward an appearance's speeds, and the player's own step.
#include "play/player.h"

#include <algorithm>

#include "play/runs.h"
#include "shell/platform.h"
#include "world/actor.h"
#include "world/camera.h"
#include "world/wrap16.h"

namespace {

constexpr motion_record row(int16_t down_accel, int16_t down_limit, int16_t side_accel,
                            int16_t side_ratio, int16_t side_dir, int32_t appearance) {
    return motion_record{down_accel, down_limit, side_accel, side_ratio, side_dir, appearance};
}

} // namespace

// clang-format off
const motion_blocks motion_table = {
    {
        row(1, 16, 0, 0, 0, 0),  // straight down: the fastest
        row(1, 12, 1, 1, -1, 1), // a little to the left
        row(1, 6, 1, 4, -1, 2),  // well to the left
        row(1, 0, 1, 8, -1, 3),  // across, facing left: brakes
        row(1, 12, 1, 1, 1, 4),  // a little to the right
        row(1, 6, 1, 4, 1, 5),   // well to the right
        row(1, 0, 1, 8, 1, 6),   // across, facing right: brakes
        row(1, 0, 1, 8, -1, 7),  // push left
        row(1, 0, 1, 8, 1, 8),   // push right
        row(1, 0, 0, 0, 0, 9),   // step uphill, left
        row(1, 0, 0, 0, 0, 10),  // step uphill, right
        row(0, 0, 0, 0, 0, 11),  // crashed: never used, the crashed figure does not move
        row(0, 0, 0, 0, 0, 12),  // seated
        row(1, 24, 0, 0, 0, 13), // airborne
        row(1, 22, 0, 0, 0, 14),
        row(1, 22, 0, 0, 0, 15),
        row(1, 20, 0, 0, 0, 16),
        row(1, 24, 0, 0, 0, 17),
        row(1, 20, 0, 0, 0, 18),
        row(1, 20, 0, 0, 0, 19),
        row(1, 22, 0, 0, 0, 20),
        row(1, 22, 0, 0, 0, 21),
    },
    {
        row(1, 1, 0, 0, 0, 22), // wanderer heading down
        row(1, 1, 1, 4, -1, 23),
        row(1, 1, 1, 4, 1, 24),
        row(0, 0, 0, 0, 0, 25), // knocked down
        row(0, 0, 0, 0, 0, 26),
    },
    {
        row(2, 18, 2, 1, -1, 31), // snowboarder carving left
        row(2, 18, 2, 1, 1, 32),
        row(1, 22, 0, 0, 0, 33), // airborne
        row(1, 4, 0, 0, 0, 34),  // tumbling
        row(1, 4, 0, 0, 0, 35),
        row(1, 4, 0, 0, 0, 36),
        row(1, 4, 0, 0, 0, 37),
        row(1, 4, 0, 0, 0, 38),
    },
};
// clang-format on

const turn_entry turn_table[PLAYER_APPEARANCE_COUNT] = {
    {1, 4},   {2, 0},   {3, 1},   {7, 2},   {0, 5},   {4, 6},   {5, 8},   {3, 2},
    {5, 6},   {9, 2},   {5, 10},  {3, 6},   {3, 6},   {14, 15}, {16, 13}, {13, 16},
    {15, 14}, {14, 15}, {20, 21}, {20, 21}, {16, 13}, {13, 16},
};

// Only the plain jump and the two side-facing appearances land on the feet.
const int32_t landing_table[9] = {0, 3, 6, 11, 11, 11, 11, 11, 11};

const int32_t trick_points[PLAYER_APPEARANCE_COUNT] = {
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 4, 4, 8, 8,
};

int32_t style_points;
bool fast_mode;

const motion_record *motion_record_of(int32_t appearance) {
    if (appearance >= MOTION_PLAYER_FIRST && appearance < MOTION_PLAYER_FIRST + MOTION_PLAYER_COUNT)
        return &motion_table.player[appearance - MOTION_PLAYER_FIRST];
    if (appearance >= MOTION_WANDERER_FIRST &&
        appearance < MOTION_WANDERER_FIRST + MOTION_WANDERER_COUNT)
        return &motion_table.wanderer[appearance - MOTION_WANDERER_FIRST];
    if (appearance >= MOTION_SNOWBOARDER_FIRST &&
        appearance < MOTION_SNOWBOARDER_FIRST + MOTION_SNOWBOARDER_COUNT)
        return &motion_table.snowboarder[appearance - MOTION_SNOWBOARDER_FIRST];
    return nullptr;
}

void style_points_add(int32_t delta) {
    if (freestyle_active) style_points += delta;
}

actor *actor_advance(actor *a) {
    if (!VOK_CHECK(a != nullptr)) return a;
    const int times = fast_mode ? 2 : 1;
    const int16_t x = wrap16(a->x + times * a->dx);
    const int16_t y = wrap16(a->y + times * a->dy);
    const int16_t z = wrap16(a->z + times * a->dz);
    if (z > 0) {
        // Gravity takes one unit per tick, also when the tick covers twice the distance.
        a->dz = wrap16(a->dz - 1);
        return actor_move(a, x, y, z);
    }
    a->dz = 0;
    return actor_move(a, x, y, 0);
}

actor *actor_apply_motion(actor *a, const motion_record *r) {
    const bool have_actor = VOK_CHECK(a != nullptr);
    const bool have_record = VOK_CHECK(r != nullptr);
    if (!have_actor || !have_record) return a;
    VOK_CHECK(r->appearance == a->appearance);

    int dir = r->side_dir;
    if (dir == 0) dir = (a->dx > 0) - (a->dx < 0);
    const int16_t dy = a->dy;
    const int16_t s = wrap16(dir * a->dx);
    const int16_t t = wrap16(wrap16(r->side_ratio * std::max<int16_t>(dy, 0)) / 2);

    // Speeds fall toward their targets by a fixed 2 and rise by the record's gains.
    int16_t s_new;
    if (s > t)
        s_new = std::max(t, wrap16(s - 2));
    else
        s_new = std::min(t, wrap16(s + r->side_accel));
    int16_t dy_new;
    if (dy > r->down_limit)
        dy_new = std::max(r->down_limit, wrap16(dy - 2));
    else
        dy_new = std::min(r->down_limit, wrap16(dy + r->down_accel));

    a->dx = wrap16(dir * s_new);
    a->dy = dy_new;
    return a;
}

namespace {

// The crashed figure lies still while its speed counts down, then sits up.
int32_t crashed_step(actor *p) {
    VOK_CHECK(p->z == 0 && p->dz == 0);
    int32_t appearance = POSE_CRASHED;
    if (p->dx == 0 && p->dy == 0) appearance = POSE_SEATED;
    p->dx = wrap16(p->dx - (p->dx > 0) + (p->dx < 0));
    p->dy = wrap16(p->dy - (p->dy > 0) + (p->dy < 0));
    return appearance;
}

int32_t touch_down(int32_t airborne) {
    const int32_t landed = landing_table[airborne - LANDING_FIRST];
    if (landed == POSE_CRASHED) {
        // A trick or tumble not undone before the snow is a crash.
        sound_play(SOUND_CRASH);
        style_points_add(-CRASH_LANDING_COST);
    } else {
        sound_play(SOUND_LANDING);
    }
    return landed;
}

int32_t moving_step(actor *p, int32_t appearance) {
    actor_advance(p);
    actor_apply_motion(p, motion_record_of(appearance));
    switch (appearance) {
    case POSE_PUSH_LEFT:
    case POSE_STEP_LEFT:
        return POSE_LEFT;
    case POSE_PUSH_RIGHT:
    case POSE_STEP_RIGHT:
        return POSE_RIGHT;
    default:
        break;
    }
    if (appearance >= POSE_JUMP && appearance <= POSE_TRICK_RIGHT && p->z == 0)
        return touch_down(appearance);
    return appearance;
}

} // namespace

actor *player_step(actor *p) {
    if (!VOK_CHECK(p != nullptr)) return p;
    VOK_CHECK(p->kind == KIND_PLAYER);
    VOK_CHECK(p->appearance >= 0 && p->appearance < PLAYER_APPEARANCE_COUNT);

    const int16_t old_x = p->x;
    const int16_t old_y = p->y;
    const int32_t appearance =
        p->appearance == POSE_CRASHED ? crashed_step(p) : moving_step(p, p->appearance);
    actor_set_appearance(p, appearance);
    if (appearance >= 0 && appearance < PLAYER_APPEARANCE_COUNT)
        style_points_add(trick_points[appearance]);

    run_check_slalom(p, old_x, old_y);
    run_check_freestyle(p, old_x, old_y);
    run_check_tree_slalom(p, old_x, old_y);
    return p;
}
