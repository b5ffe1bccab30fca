// The player's own step and the tables of its poses: turns, landings and trick points.
#include "play/player.h"

#include <algorithm>

#include "play/motion.h"
#include "play/runs.h"
#include "shell/platform.h"
#include "world/actor.h"
#include "world/camera.h"
#include "world/wrap16.h"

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

void style_points_add(int32_t delta) {
    if (freestyle_active) style_points += delta;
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
