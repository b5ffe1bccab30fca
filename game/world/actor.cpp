/*
 * Hands out actor records from a fixed pool, links them into the world list and takes them back
 * once dead. A new actor starts as a copy of the template, then gets its kind and sprite. Changing
 * the sprite of an actor on screen first leaves a ghost with the old image, for the redraw to
 * erase. Marking dead only sets a flag; the record stays linked until actor_remove_dead runs.
 */
#include "world/actor.h"

#include "shell/platform.h"
#include "world/placement.h"
#include "world/sprites.h"

const uint16_t appearance_sprite[APPEARANCE_COUNT] = {
    1,  2,  3,  4,  5,  6,  7,  8,  // player
    9,  10, 11, 12, 13, 14, 15, 16, // player
    17, 18, 19, 20, 21, 22,         // player
    28, 29, 30, 31, 32,             // wanderer
    33, 34, 35, 36,                 // dog
    37, 38, 39, 40, 41, 42, 43, 44, // snowboarder
    65, 66, 67,                     // lift chair
    68, 69, 70, 71, 72, 73, 74, 75, // monster
    76, 77, 78, 79, 80, 81,         // monster
    83, 84, 85, 84,                 // burning tree
    49, 87, 88, 89,                 // walking tree
};

// Indexed by kind, with values that index appearance_sprite: kind 2 gives 27, the first dog entry,
// which is sprite 33.
const int32_t kind_default_appearance[11] = {6, 22, 27, 31, 39, 42, 42, 42, 42, 56, 60};

actor *actor_pool;
actor *free_actors;
actor *world_list;
actor *player_actor;
actor *tracked_actor;
int32_t total_sprite_area;

namespace {

// What every new actor starts as: no sprite, no kind, no appearance, nowhere, no flags.
actor actor_template = {
    .next = nullptr,
    .partner = nullptr,
    .group_next = nullptr,
    .placement = nullptr,
    .sprite_id = 0,
    .sprite = nullptr, // the empty sprite, once the table exists
    .kind = KIND_NONE,
    .appearance = APPEARANCE_NONE,
    .screen_rect = {0, 0, 0, 0},
    .group_rect = {0, 0, 0, 0},
    .x = 0,
    .y = 0,
    .z = 0,
    .dx = 0,
    .dy = 0,
    .dz = 0,
    .flags = 0,
};

bool kind_valid(int32_t kind) {
    return kind >= 0 && kind < KIND_NONE;
}

} // namespace

void actor_pool_reset() {
    world_list = nullptr;
    free_actors = nullptr;
    // Counting down while pushing at the head leaves record 0 first in line.
    for (int i = ACTOR_POOL_SIZE - 1; i >= 0; --i) {
        actor_pool[i].next = free_actors;
        free_actors = &actor_pool[i];
    }
}

actor *actor_copy(actor *source, bool insert_behind) {
    if (!VOK_CHECK(source != nullptr)) return nullptr;
    actor *a = free_actors;
    if (a == nullptr) {
        VOK_CHECK(!"actor pool exhausted");
        return nullptr;
    }
    // The record must leave the free list before the copy, which overwrites its next.
    free_actors = a->next;
    *a = *source;
    // A placement points back at one actor, so the copy must not claim it too.
    a->placement = nullptr;
    if (insert_behind) {
        a->next = source->next;
        source->next = a;
    } else {
        a->next = world_list;
        world_list = a;
    }
    return a;
}

actor *actor_create() {
    // actor_set_sprite reads the old sprite's area, so even a fresh actor needs a sprite record.
    actor_template.sprite = &sprite_table[0];
    return actor_copy(&actor_template, false);
}

actor *actor_create_with_appearance(int32_t kind, int32_t appearance) {
    VOK_CHECK(kind_valid(kind));
    actor *a = actor_create();
    if (a == nullptr) return nullptr;
    a->kind = kind;
    return actor_set_appearance(a, appearance);
}

actor *actor_create_with_sprite(int32_t kind, uint16_t sprite_id) {
    VOK_CHECK(kind_valid(kind));
    actor *a = actor_create();
    if (a == nullptr) return nullptr;
    a->kind = kind;
    return actor_set_sprite(a, sprite_id);
}

actor *actor_set_appearance(actor *a, int32_t appearance) {
    if (!VOK_CHECK(a != nullptr)) return nullptr;
    if (appearance < 0 || appearance >= APPEARANCE_COUNT) {
        VOK_CHECK(!"appearance out of range");
        return a;
    }
    if (appearance == a->appearance) return a;
    actor_set_sprite(a, appearance_sprite[appearance]);
    a->appearance = appearance;
    return a;
}

actor *actor_set_sprite(actor *a, uint16_t sprite_id) {
    if (!VOK_CHECK(a != nullptr)) return nullptr;
    if (!VOK_CHECK(sprite_id < SPRITE_COUNT)) return a;
    if (sprite_id == a->sprite_id) return a;
    total_sprite_area -= a->sprite->area;
    // The ghost is a copy, so it must be made before the sprite fields change.
    if (a->flags & ACTOR_ON_SCREEN) actor_make_ghost(a);
    a->sprite_id = sprite_id;
    a->sprite = &sprite_table[sprite_id];
    total_sprite_area += a->sprite->area;
    a->flags &= ~ACTOR_RECT_VALID;
    a->flags |= ACTOR_CHANGED;
    if (sprite_is_flat(sprite_id))
        a->flags |= ACTOR_FLAT;
    else
        a->flags &= ~ACTOR_FLAT;
    return a;
}

actor *actor_make_ghost(actor *a) {
    if (!VOK_CHECK(a != nullptr)) return nullptr;
    VOK_CHECK(a->flags & ACTOR_ON_SCREEN);
    actor *ghost = actor_copy(a, true);
    a->partner = ghost;
    if (ghost != nullptr) {
        ghost->partner = a;
        ghost->flags |= ACTOR_GHOST;
        // The ghost got this flag with the copy and now stands for the image in the window; the
        // actor itself counts as still to be painted.
        a->flags &= ~ACTOR_ON_SCREEN;
    }
    return a;
}

void actor_mark_dead(actor *a) {
    if (!VOK_CHECK(a != nullptr)) return;
    // While its image is shown an actor cannot be marked; redraw clears the flag on a ghost first.
    if (a->flags & ACTOR_ON_SCREEN) return;
    // The survivor must not keep pointing at a record that is about to be reused.
    if (a->partner != nullptr) a->partner->partner = nullptr;
    a->flags |= ACTOR_DEAD;
}

void actor_remove_dead() {
    // Holds the address of the pointer leading to the current record, so head and middle unlink
    // alike; after a removal it stays put and the next record is tested.
    actor **link = &world_list;
    while (actor *a = *link) {
        if (!(a->flags & ACTOR_DEAD)) {
            link = &a->next;
            continue;
        }
        if (a->placement != nullptr) {
            VOK_CHECK(a->placement->actor == a);
            // With this cleared, placement_bring_in can make a new actor for the spot.
            a->placement->actor = nullptr;
        }
        if (a == player_actor) player_actor = nullptr;
        if (a == tracked_actor) tracked_actor = nullptr;
        *link = a->next;
        a->next = free_actors;
        free_actors = a;
    }
}

actor *actor_previous(actor *a) {
    if (!VOK_CHECK(a != nullptr)) return nullptr;
    return a->partner != nullptr ? a->partner : a;
}
