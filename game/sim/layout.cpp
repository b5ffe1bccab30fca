// The fixed things of the slope, laid out at every new game, and the new game itself.
#include "sim/layout.h"

#include <algorithm>

#include "play/motion.h"
#include "play/player.h"
#include "play/runs.h"
#include "shell/platform.h"
#include "sim/courses.h"
#include "sim/monster.h"
#include "sim/movers.h"
#include "sim/spawn.h"
#include "sim/tick.h"
#include "world/actor.h"
#include "world/camera.h"
#include "world/placement.h"
#include "world/sprites.h"
#include "world/wrap16.h"

namespace {

// The run signs stand this far in from the view's edge, one band above its bottom row; on a
// view so tall that they would stand below the start line, at SIGN_Y_ON_TALL_VIEW instead.
constexpr int16_t SIGN_MARGIN = 60;
constexpr int16_t SIGN_Y_ON_TALL_VIEW = 520;

// The lift's towers stand between its two lines, one every LIFT_SPACING from the top
// turnaround to the bottom one, with a chair going each way between every two of them.
constexpr int16_t LIFT_SPACING = 2048;
constexpr int16_t LIFT_TOWER_X = -128;
constexpr int16_t CHAIR_HEIGHT = 32;

placement static_placement(int32_t kind, uint16_t sprite_id, int16_t x, int16_t y) {
    placement p{};
    p.kind = kind;
    p.sprite_id = sprite_id;
    p.x = x;
    p.y = y;
    return p;
}

placement mover_placement(int32_t kind, int32_t appearance, int16_t x, int16_t y, int16_t z,
                          int16_t dy) {
    placement p{};
    p.kind = kind;
    p.appearance = appearance;
    p.x = x;
    p.y = y;
    p.z = z;
    p.dy = dy;
    return p;
}

void marker(placement_list &list, uint16_t sprite_id, int16_t x, int16_t y) {
    placement_append(list, static_placement(KIND_MARKER, sprite_id, x, y));
}

// Gates alternate a left-arrow flag and a right-arrow flag, starting with the left arrow.
placement *gate(const course &c, int index, int16_t y) {
    const bool left = index % 2 == 0;
    return placement_append(
        *c.placements, static_placement(KIND_GATE_FLAG, left ? GATE_PASS_LEFT : GATE_PASS_RIGHT,
                                        left ? c.gate_left_x : c.gate_right_x, y));
}

int16_t sign_x(const course &c, int16_t left_edge, int16_t right_edge) {
    switch (c.sign) {
    case SIGN_NEAR_LEFT_EDGE:
        return std::max<int16_t>(wrap16(left_edge + SIGN_MARGIN), c.right_x);
    case SIGN_NEAR_RIGHT_EDGE:
        return std::min<int16_t>(wrap16(right_edge - SIGN_MARGIN), c.left_x);
    default:
        return wrap16((c.left_x + c.right_x) / 2);
    }
}

// The run's sign, its start banners, its gates and its finish banners, in that order.
void course_layout(const course &c, int16_t left_edge, int16_t right_edge, int16_t sign_y) {
    placement_list &list = *c.placements;
    placement_list_reset(list);
    marker(list, c.sign_sprite, sign_x(c, left_edge, right_edge), sign_y);
    marker(list, SPRITE_START_BANNER_LEFT, c.left_x, START_Y);
    marker(list, SPRITE_START_BANNER_RIGHT, c.right_x, START_Y);
    int index = 0;
    for (int16_t y = c.first_gate_y; c.gate_spacing != 0 && y < c.finish_y;
         y = wrap16(y + c.gate_spacing), ++index) {
        placement *g = gate(c, index, y);
        if (index == 0) *c.first_gate = g;
        if (c.unplanted_trees) {
            // Draws for a tree beside the gate that is never placed; they only advance the
            // stream, and the seeded slope depends on them.
            obstacle_sprite(KIND_TREE);
            random_below(32);
            random_below(400);
        }
    }
    marker(list, SPRITE_FINISH_BANNER_LEFT, c.left_x, c.finish_y);
    marker(list, SPRITE_FINISH_BANNER_RIGHT, c.right_x, c.finish_y);
}

void lift_layout() {
    placement_list_reset(lift_tower_list);
    for (int32_t y = LIFT_TOP_Y; y <= LIFT_BOTTOM_Y; y += LIFT_SPACING)
        placement_append(lift_tower_list,
                         static_placement(KIND_TREE, SPRITE_LIFT_TOWER, LIFT_TOWER_X, wrap16(y)));

    // Full chairs go up the one line, empty ones come down the other.
    placement_list_reset(chair_monster_list);
    for (int32_t y = LIFT_TOP_Y; y <= LIFT_BOTTOM_Y; y += LIFT_SPACING) {
        if (y > LIFT_TOP_Y)
            placement_append(chair_monster_list,
                             mover_placement(KIND_LIFT_CHAIR, CHAIR_FULL, LIFT_UP_X, wrap16(y),
                                             CHAIR_HEIGHT, -CHAIR_SPEED));
        if (y < LIFT_BOTTOM_Y)
            placement_append(chair_monster_list,
                             mover_placement(KIND_LIFT_CHAIR, CHAIR_EMPTY, LIFT_DOWN_X, wrap16(y),
                                             CHAIR_HEIGHT, CHAIR_SPEED));
    }
}

// The monsters follow the chairs in the mover list, in this order: left, right, above, below.
void monsters_layout() {
    for (int32_t kind : {KIND_MONSTER_3, KIND_MONSTER_4, KIND_MONSTER_1, KIND_MONSTER_2}) {
        const monster_home &h = *monster_home_of(kind);
        placement_append(chair_monster_list,
                         mover_placement(kind, MONSTER_STAND, h.start_x, h.start_y, 0, 0));
    }
}

void top_sign(uint16_t sprite_id, int16_t x, int16_t y) {
    actor *a = actor_create_with_sprite(KIND_MARKER, sprite_id);
    if (a != nullptr) actor_move(a, x, y, 0);
}

} // namespace

void slope_layout() {
    const int16_t left_edge = wrap16(view_rect.left + camera_x - view_origin_x);
    const int16_t right_edge = wrap16(view_rect.right + camera_x - view_origin_x);
    int16_t sign_y = wrap16(view_rect.bottom + camera_y - view_origin_y - SIGN_MARGIN);
    if (sign_y > START_Y) sign_y = SIGN_Y_ON_TALL_VIEW;

    for (const course &c : courses)
        course_layout(c, left_edge, right_edge, sign_y);
    freestyle_active = false;
    lift_layout();
    monsters_layout();
}

void top_signs_place() {
    const sprite &title = sprite_table[SPRITE_TITLE];
    const sprite &version = sprite_table[SPRITE_VERSION];
    const sprite &controls = sprite_table[SPRITE_KEYPAD_HELP];
    const sprite &keys = sprite_table[SPRITE_KEYS_HELP];
    const int16_t title_x = wrap16(-40 - title.width / 2);
    const int16_t help_x = std::max(controls.width, keys.width);
    top_sign(SPRITE_TITLE, title_x, camera_y);
    top_sign(SPRITE_VERSION, title_x, wrap16(camera_y + version.height + 4));
    top_sign(SPRITE_KEYPAD_HELP, help_x, controls.height);
    top_sign(SPRITE_KEYS_HELP, help_x, wrap16(controls.height + keys.height + 4));
}

bool game_reset() {
    current_tick_time = clock_milliseconds();
    random_seed(current_tick_time);
    actor_pool_reset();
    tracked_actor = nullptr;
    player_actor = nullptr;
    total_sprite_area = 0;
    placement_count = 0;
    fast_mode = false;
    camera_y = 0;
    camera_x = 0;
    band_accumulator_y = 0;
    band_accumulator_x = 0;
    style_points = 0;
    slalom_active = false;
    tree_slalom_active = false;
    run_time = 0;
    timer_period = 40;
    redraw_permit = true;
    return true;
}

bool new_game() {
    actor *p = actor_create_with_appearance(KIND_PLAYER, POSE_LEFT);
    if (p == nullptr) return false;
    actor_move(p, 0, 0, 0);
    player_actor = tracked_actor = p;
    top_signs_place();
    slope_layout();
    paused = false;
    timer_start();
    return true;
}
