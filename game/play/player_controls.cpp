// The player controls bound to keys and the mouse: each picks an appearance, a few also kick
// the velocity. The step of the next tick then moves the figure accordingly.
#include <algorithm>
#include <cstdlib>

#include "play/player.h"
#include "shell/platform.h"
#include "world/actor.h"
#include "world/camera.h"
#include "world/wrap16.h"

// Every control but player_leap picks its actor through this test, so one null check covers both a
// missing player and one that can't be steered.
actor *steerable_player() {
    actor *p = player_actor;
    if (p == nullptr) return nullptr;
    if (p->appearance == POSE_CRASHED || p->appearance == POSE_TUMBLING) return nullptr;
    return p;
}

namespace {

// A height below zero counts as ground too, not just exactly zero.
bool on_ground(const actor *p) {
    return p->z <= 0;
}

// A pose the figure already has is not set again, so repeated pointer moves or key presses cost
// nothing.
void pose(actor *p, int32_t appearance) {
    if (appearance != p->appearance) actor_set_appearance(p, appearance);
}

// The turn table covers the player's appearances only.
const turn_entry *turn_of(const actor *p) {
    // Null makes the turn controls do nothing instead of reading past the table.
    if (!VOK_CHECK(p->appearance >= 0 && p->appearance < PLAYER_APPEARANCE_COUNT)) return nullptr;
    return &turn_table[p->appearance];
}

void face_on_ground(int32_t appearance) {
    actor *p = steerable_player();
    if (p != nullptr && on_ground(p)) pose(p, appearance);
}

// The uphill control never looks at the altitude: ground poses step, air poses flip.
void up_rows(actor *p) {
    switch (p->appearance) {
    case POSE_LEFT:
    case POSE_PUSH_LEFT:
    case POSE_SEATED:
        // Only a figure with no vertical speed may step. While dy is still -4 from the last step,
        // another press is ignored, so the kicks can't add up.
        if (p->dy == 0) {
            pose(p, POSE_STEP_LEFT);
            p->dy = -4;
        }
        break;
    case POSE_RIGHT:
    case POSE_PUSH_RIGHT:
        if (p->dy == 0) {
            pose(p, POSE_STEP_RIGHT);
            p->dy = -4;
        }
        break;
    // The flips form a ring: jump, flip 1, flip 2, jump. Only the jump lands on the feet, so the
    // player has to complete the ring, or go back with player_down, before touching the snow.
    case POSE_JUMP:
        pose(p, POSE_FLIP_1);
        break;
    case POSE_FLIP_1:
        pose(p, POSE_FLIP_2);
        break;
    case POSE_FLIP_2:
        pose(p, POSE_JUMP);
        break;
    case POSE_AIR_LEFT:
        pose(p, POSE_TRICK_LEFT);
        break;
    case POSE_AIR_RIGHT:
        pose(p, POSE_TRICK_RIGHT);
        break;
    default:
        break;
    }
}

} // namespace

void player_turn_left() {
    actor *p = steerable_player();
    if (p == nullptr) return;
    const turn_entry *turn = turn_of(p);
    if (turn == nullptr) return;
    // Only the row of POSE_LEFT leads to the push. The kick is limited to 8 leftward: dx 5 becomes
    // -3, and dx -3 becomes -8, not -11.
    if (on_ground(p) && turn->left == POSE_PUSH_LEFT)
        p->dx = std::max(wrap16(p->dx - 8), int16_t{-8});
    pose(p, turn->left);
}

void player_turn_right() {
    actor *p = steerable_player();
    if (p == nullptr) return;
    const turn_entry *turn = turn_of(p);
    if (turn == nullptr) return;
    // The mirrored push: dx -5 becomes 3, and dx 3 becomes 8, not 11.
    if (on_ground(p) && turn->right == POSE_PUSH_RIGHT)
        p->dx = std::min(wrap16(p->dx + 8), int16_t{8});
    pose(p, turn->right);
}

void player_face_left() {
    face_on_ground(POSE_LEFT);
}
void player_face_down_left() {
    face_on_ground(POSE_DOWN_LEFT);
}
void player_face_down_right() {
    face_on_ground(POSE_DOWN_RIGHT);
}
void player_face_right() {
    face_on_ground(POSE_RIGHT);
}

void player_down() {
    actor *p = steerable_player();
    if (p == nullptr) return;
    if (on_ground(p)) {
        pose(p, POSE_DOWN);
        return;
    }
    // In the air this undoes player_up: the flip ring runs backwards, and side tricks return to
    // the side-facing poses that landing_table lets land.
    switch (p->appearance) {
    case POSE_JUMP:
        pose(p, POSE_FLIP_2);
        break;
    case POSE_FLIP_1:
        pose(p, POSE_JUMP);
        break;
    case POSE_FLIP_2:
        pose(p, POSE_FLIP_1);
        break;
    case POSE_TRICK_LEFT:
        pose(p, POSE_AIR_LEFT);
        break;
    case POSE_TRICK_RIGHT:
        pose(p, POSE_AIR_RIGHT);
        break;
    default:
        break;
    }
}

void player_up() {
    actor *p = steerable_player();
    if (p != nullptr) up_rows(p);
}

void player_hop() {
    actor *p = steerable_player();
    if (p == nullptr || !on_ground(p)) return;
    // The hop costs 4 of downhill speed, but only above 4, so it never stops or reverses the run:
    // dy 10 becomes 6, while dy 4 stays.
    p->dz = 2;
    pose(p, POSE_JUMP);
    if (p->dy > 4) p->dy = wrap16(p->dy - 4);
}

// The mouse jump is stronger than the key and, unlike the keys, works while tumbling.
void player_leap() {
    actor *p = player_actor;
    if (p == nullptr || p->appearance == POSE_CRASHED) return;
    // In the air a leap acts as the uphill control. That has no case for a tumbling figure, which
    // therefore keeps tumbling.
    if (!on_ground(p)) {
        up_rows(p);
        return;
    }
    p->dz = 4;
    pose(p, POSE_JUMP);
}

void player_steer(int16_t pointer_x, int16_t pointer_y) {
    actor *p = steerable_player();
    if (p == nullptr) return;
    const int16_t ox = wrap16(pointer_x - view_origin_x);
    const int16_t oy = wrap16(pointer_y - view_origin_y);
    pose(p, on_ground(p) ? pointer_ground_appearance(ox, oy) : pointer_air_appearance(ox, oy));
}

int32_t pointer_ground_appearance(int16_t ox, int16_t oy) {
    // At or above the feet only the side matters, and straight above counts as right. The next
    // test keeps a zero ox out of the division.
    if (oy <= 0) return ox < 0 ? POSE_LEFT : POSE_RIGHT;
    if (ox == 0) return POSE_DOWN;
    // How steeply below the feet the pointer is, in quarters of its sideways distance.
    const int n = std::abs(wrap16(4 * oy) / ox);
    // The limits 12, 6 and 3 stand for 3, 1.5 and 0.75 times as far down as sideways. For ox -10
    // and oy 20, 80 / -10 gives 8, so the pose is POSE_DOWN_LEFT.
    if (n >= 12) return POSE_DOWN;
    if (ox < 0) return n >= 6 ? POSE_DOWN_LEFT : n >= 3 ? POSE_LEFT_STEEP : POSE_LEFT;
    return n >= 6 ? POSE_DOWN_RIGHT : n >= 3 ? POSE_RIGHT_STEEP : POSE_RIGHT;
}

int32_t pointer_air_appearance(int16_t ox, int16_t oy) {
    const int x = ox;
    const int y = oy;
    // The two diagonals divide the plane into four poses. Points exactly on a diagonal go to the
    // side pose: (10, 10) gives POSE_AIR_RIGHT, (10, 11) gives POSE_JUMP.
    if (x < 0) {
        if (y < 0) return y < x ? POSE_TRICK_BACK : POSE_AIR_LEFT;
        return y > -x ? POSE_JUMP : POSE_AIR_LEFT;
    }
    if (y < 0) return -y > x ? POSE_TRICK_BACK : POSE_AIR_RIGHT;
    return y > x ? POSE_JUMP : POSE_AIR_RIGHT;
}
