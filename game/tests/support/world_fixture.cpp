/*
 * Builds an empty world with a known clock and view size, puts actors into it and checks the
 * bookkeeping of the actor pool. The other helpers need an allocated pool, so world_fresh comes
 * first. All of them work on the world's own globals, so what a test leaves there lasts until the
 * next world_fresh.
 */
#include "support/world_fixture.h"

#include <set>

#include "shell/platform.h"
#include "shell/shell.h"
#include "sim/tick.h"
#include "world/actor.h"
#include "world/camera.h"
#include "world/placement.h"
#include "world/sprites.h"

uint32_t test_clock = 1000;

void world_fresh(int width, int height) {
    if (actor_pool == nullptr) fixed_blocks_allocate();
    if (sprite_table[1].width == 0) sprite_table_fill_sizes();
    actor_pool_reset();
    player_actor = nullptr;
    tracked_actor = nullptr;
    total_sprite_area = 0;
    camera_x = camera_y = 0;
    band_accumulator_x = band_accumulator_y = 0;
    placement_count = 0;
    test_clock = 1000;
    clock_override = &test_clock;
    // With every time equal to the clock, the first tick measures only what the test adds to
    // test_clock: 40 more gives 40 elapsed.
    current_tick_time = previous_tick_time = last_status_refresh_time = test_clock;
    check_report_count = 0;
    check_report_last_line = 0;
    view_resize(rect{0, 0, width, height});
}

actor *place_sprite(int32_t kind, uint16_t sprite_id, int16_t x, int16_t y, int16_t z) {
    actor *a = actor_create_with_sprite(kind, sprite_id);
    if (a != nullptr) actor_move(a, x, y, z);
    return a;
}

actor *shown(actor *a) {
    actor_screen_rect(a);
    a->flags |= ACTOR_ON_SCREEN;
    a->flags &= ~ACTOR_CHANGED;
    return a;
}

void pool_fill() {
    while (free_actors != nullptr)
        place_sprite(KIND_MARKER, 45, 3000, 3000);
}

int world_list_length() {
    // A list that loops is counted only until it is plainly longer than the pool.
    int n = 0;
    for (actor *a = world_list; a != nullptr && n <= ACTOR_POOL_SIZE; a = a->next)
        ++n;
    return n;
}

std::string pool_invariant_violation() {
    // One set serves both walks, so a record that sits in both lists is found on the second. It
    // also ends the walk of a looping list, at the first record met again.
    std::set<actor *> seen;
    int32_t area = 0;
    auto walk = [&](actor *head, const char *name, bool live) -> std::string {
        for (actor *a = head; a != nullptr; a = a->next) {
            if (a < actor_pool || a >= actor_pool + ACTOR_POOL_SIZE)
                return std::string(name) + " holds a record outside the pool";
            if (!seen.insert(a).second) return std::string(name) + " holds a record twice";
            if (seen.size() > ACTOR_POOL_SIZE) return std::string(name) + " loops";
            if (live && !(a->flags & (ACTOR_GHOST | ACTOR_DEAD))) area += a->sprite->area;
        }
        return {};
    };
    if (auto e = walk(world_list, "world list", true); !e.empty()) return e;
    if (auto e = walk(free_actors, "free list", false); !e.empty()) return e;
    // Catches a record lost from both lists, which neither walk can notice by itself.
    if (seen.size() != ACTOR_POOL_SIZE)
        return "lists hold " + std::to_string(seen.size()) + " records, not 100";
    if (area != total_sprite_area)
        return "total_sprite_area " + std::to_string(total_sprite_area) + " but live area " +
               std::to_string(area);
    return {};
}
