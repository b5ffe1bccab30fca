/*
 * Advances the game by one frame: frame_tick reads the clock, runs world_update, draws the result
 * and refreshes the status display when it is due. world_update lets the actors act, scans the
 * placements, steps the movers and drops the dead before it tests collisions, so pairs are tested
 * after everyone has moved. The two band accumulators measure camera travel across these steps.
 * Edge spawns come last, so a new obstacle first acts and collides in a later tick.
 */
#include "sim/tick.h"

#include "play/player.h"
#include "play/status.h"
#include "shell/platform.h"
#include "sim/collision.h"
#include "sim/movers.h"
#include "sim/spawn.h"
#include "world/actor.h"
#include "world/camera.h"
#include "world/placement.h"
#include "world/redraw.h"
#include "world/sprites.h"

uint32_t current_tick_time;
uint32_t previous_tick_time;
int32_t elapsed_time;
uint32_t last_status_refresh_time;
bool redraw_permit;

int16_t band_accumulator_x;
int16_t band_accumulator_y;

void (*band_request_observer)(int direction);
void (*collision_pair_observer)(actor *first, actor *second);

namespace {

void kind_step(actor *a) {
    switch (a->kind) {
    case KIND_PLAYER:
        player_step(a);
        break;
    case KIND_WANDERER:
        wanderer_step(a);
        break;
    case KIND_DOG:
        dog_step(a);
        break;
    case KIND_SNOWBOARDER:
        snowboarder_step(a);
        break;
    case KIND_BURNING_TREE:
        burning_tree_step(a);
        break;
    case KIND_WALKING_TREE:
        walking_tree_step(a);
        break;
    default:
        // Chairs and monsters only exist as actors of placements.
        VOK_CHECK(!"free actor of a placement kind");
        break;
    }
}

// Free actors that left the keep area are dropped; whatever shows in the window stays until
// the redraw has erased it.
void cull(actor *a) {
    if ((a->flags & ACTOR_ON_SCREEN) || a == player_actor) return;
    if (rect_overlap(actor_screen_rect(a), keep_area)) return;
    // The total feeds the spawner's density cap, and actor_mark_dead leaves it alone, so it has to
    // come down here.
    total_sprite_area -= a->sprite->area;
    actor_mark_dead(a);
}

void meet(actor *first, actor *second) {
    // The observer is told first, so it sees both actors before the outcome changes them.
    if (collision_pair_observer != nullptr) collision_pair_observer(first, second);
    collision_outcome(first, second);
}

void band(int direction) {
    if (band_request_observer != nullptr) band_request_observer(direction);
    spawn_band(direction);
}

// One band for every full band width of camera travel beyond the dead zone; the rest carries
// over. The accumulator wraps at 16 bits like the camera it comes from.
void scroll_bands(int16_t &accumulator, int16_t camera, int forward, int backward) {
    accumulator = static_cast<int16_t>(accumulator + camera);
    // A travel of 130 gives two bands and leaves 10; exactly 60 gives none yet, as the test is
    // strict.
    while (accumulator > BAND_WIDTH) {
        band(forward);
        accumulator = static_cast<int16_t>(accumulator - BAND_WIDTH);
    }
    while (accumulator < -BAND_WIDTH) {
        band(backward);
        accumulator = static_cast<int16_t>(accumulator + BAND_WIDTH);
    }
}

} // namespace

void actor_pass() {
    // The next actor is read after the current one is handled, so a ghost made right behind it
    // is met (and passed over) in this walk.
    for (actor *a = world_list; a != nullptr; a = a->next) {
        if (a->flags & (ACTOR_GHOST | ACTOR_DEAD)) continue;
        // Cleared before the step, so a change made by the step or by the movers is still marked
        // when collision_pass looks for it.
        a->flags &= ~ACTOR_CHANGED;
        if (a->placement == nullptr && a->kind <= KIND_WALKING_TREE) kind_step(a);
        cull(a);
    }
}

void collision_pass() {
    for (actor *q = world_list; q != nullptr; q = q->next) {
        if (q->flags & ACTOR_GHOST) continue;
        const rect q_rect = actor_screen_rect(q);
        const bool q_changed = q->flags & ACTOR_CHANGED;
        // Stopping at q visits each pair once and never q with itself; meet then runs in both
        // directions, unless the first meeting left one of them dead.
        for (actor *r = world_list; r != q; r = r->next) {
            if (r->flags & ACTOR_GHOST) continue;
            if (!q_changed && !(r->flags & ACTOR_CHANGED)) continue;
            if (!rect_overlap(q_rect, actor_screen_rect(r))) continue;
            meet(q, r);
            if (!(q->flags & ACTOR_DEAD) && !(r->flags & ACTOR_DEAD)) meet(r, q);
        }
    }
}

void band_scroll() {
    scroll_bands(band_accumulator_y, camera_y, DIRECTION_DOWN, DIRECTION_UP);
    scroll_bands(band_accumulator_x, camera_x, DIRECTION_RIGHT, DIRECTION_LEFT);
}

void random_rider() {
    if (random_below(RANDOM_RIDER_CHANCE) != 0) return;
    actor *rider = actor_create_with_appearance(KIND_SNOWBOARDER, BOARD_LEFT);
    if (rider == nullptr) return;
    const world_point p = spawn_position(DIRECTION_UP);
    actor_move(rider, p.x, p.y, 0);
}

void world_update() {
    // Taking the camera off here and adding it back in band_scroll leaves just the travel between:
    // a rest of 20 with the camera going from 100 to 150 gives -80, then 70, so one band and a
    // rest of 10.
    band_accumulator_y = static_cast<int16_t>(band_accumulator_y - camera_y);
    band_accumulator_x = static_cast<int16_t>(band_accumulator_x - camera_x);

    actor_pass();

    placement_list_scan(slalom_list);
    placement_list_scan(tree_slalom_list);
    placement_list_scan(freestyle_list);
    placement_list_scan(lift_tower_list);
    mover_list_step();

    // collision_pass passes over ghosts but not over actors already dead, so those must leave the
    // list first.
    actor_remove_dead();
    collision_pass();

    band_scroll();
    random_rider();
}

void frame_tick() {
    const uint32_t now = clock_milliseconds();
    previous_tick_time = current_tick_time;
    // Unsigned subtraction keeps the difference right when the millisecond clock wraps past zero.
    elapsed_time = static_cast<int32_t>(now - current_tick_time);
    current_tick_time = now;

    world_update();
    redraw(window_surface, view_rect);
    redraw_permit = true;

    if (static_cast<int32_t>(current_tick_time - last_status_refresh_time) >
        STATUS_REFRESH_INTERVAL)
        status_refresh(status_dc);
}
