// The player's own step and the tables of its poses: turns, landings and trick points.
#include "play/player.h"

#include <algorithm>

#include "play/motion.h"
#include "play/runs.h"
#include "shell/platform.h"
#include "world/actor.h"
#include "world/camera.h"
#include "world/wrap16.h"

// One turn to the left and one to the right from each pose. On the snow the figure swings
// through the fall line; across the slope a further turn the same way is a push with the
// poles. In the air the turns rotate the figure among the airborne poses.
// clang-format off
const turn_entry turn_table[PLAYER_APPEARANCE_COUNT] = {
    //  left               right
    {POSE_DOWN_LEFT,   POSE_DOWN_RIGHT},  // POSE_DOWN
    {POSE_LEFT_STEEP,  POSE_DOWN},        // POSE_DOWN_LEFT
    {POSE_LEFT,        POSE_DOWN_LEFT},   // POSE_LEFT_STEEP
    {POSE_PUSH_LEFT,   POSE_LEFT_STEEP},  // POSE_LEFT
    {POSE_DOWN,        POSE_RIGHT_STEEP}, // POSE_DOWN_RIGHT
    {POSE_DOWN_RIGHT,  POSE_RIGHT},       // POSE_RIGHT_STEEP
    {POSE_RIGHT_STEEP, POSE_PUSH_RIGHT},  // POSE_RIGHT
    {POSE_LEFT,        POSE_LEFT_STEEP},  // POSE_PUSH_LEFT
    {POSE_RIGHT_STEEP, POSE_RIGHT},       // POSE_PUSH_RIGHT
    {POSE_STEP_LEFT,   POSE_LEFT_STEEP},  // POSE_STEP_LEFT
    {POSE_RIGHT_STEEP, POSE_STEP_RIGHT},  // POSE_STEP_RIGHT
    {POSE_LEFT,        POSE_RIGHT},       // POSE_CRASHED (never steered)
    {POSE_LEFT,        POSE_RIGHT},       // POSE_SEATED: any turn gets the figure going
    {POSE_AIR_LEFT,    POSE_AIR_RIGHT},   // POSE_JUMP
    {POSE_TRICK_BACK,  POSE_JUMP},        // POSE_AIR_LEFT
    {POSE_JUMP,        POSE_TRICK_BACK},  // POSE_AIR_RIGHT
    {POSE_AIR_RIGHT,   POSE_AIR_LEFT},    // POSE_TRICK_BACK
    {POSE_AIR_LEFT,    POSE_AIR_RIGHT},   // POSE_TUMBLING (never steered)
    {POSE_TRICK_LEFT,  POSE_TRICK_RIGHT}, // POSE_FLIP_1
    {POSE_TRICK_LEFT,  POSE_TRICK_RIGHT}, // POSE_FLIP_2
    {POSE_TRICK_BACK,  POSE_JUMP},        // POSE_TRICK_LEFT
    {POSE_JUMP,        POSE_TRICK_BACK},  // POSE_TRICK_RIGHT
};

// Only the plain jump and the two side-facing poses land on the feet; a trick or a tumble
// not undone before the snow is a crash.
const int32_t landing_table[LANDING_COUNT] = {
    POSE_DOWN,    // POSE_JUMP
    POSE_LEFT,    // POSE_AIR_LEFT
    POSE_RIGHT,   // POSE_AIR_RIGHT
    POSE_CRASHED, // POSE_TRICK_BACK
    POSE_CRASHED, // POSE_TUMBLING
    POSE_CRASHED, // POSE_FLIP_1
    POSE_CRASHED, // POSE_FLIP_2
    POSE_CRASHED, // POSE_TRICK_LEFT
    POSE_CRASHED, // POSE_TRICK_RIGHT
};
// clang-format on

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
