// The actor store: every thing on the slope is an actor record from a pool of 100, linked
// into the world list while live and into a LIFO free list otherwise.
#pragma once

#include <cstdint>

#include "world/rect.h"

struct sprite;
struct placement;

enum actor_flag : int32_t {
    ACTOR_ON_SCREEN = 0x01,
    ACTOR_GHOST = 0x02,
    ACTOR_RECT_VALID = 0x04,
    ACTOR_DEAD = 0x08,
    ACTOR_DIRTY = 0x10,
    ACTOR_CHANGED = 0x20,
    ACTOR_FLAT = 0x40,
};

enum actor_kind : int32_t {
    KIND_PLAYER = 0,
    KIND_WANDERER = 1,
    KIND_DOG = 2,
    KIND_SNOWBOARDER = 3,
    KIND_LIFT_CHAIR = 4,
    KIND_MONSTER_1 = 5,
    KIND_MONSTER_2 = 6,
    KIND_MONSTER_3 = 7,
    KIND_MONSTER_4 = 8,
    KIND_BURNING_TREE = 9,
    KIND_WALKING_TREE = 10,
    KIND_SNOW_PATCH = 11,
    KIND_GATE_FLAG = 12,
    KIND_TREE = 13,
    KIND_ROCK = 14,
    KIND_BUMP = 15,
    KIND_RAMP = 16,
    KIND_MARKER = 17,
    KIND_NONE = 18,
};

constexpr int32_t APPEARANCE_COUNT = 64;
constexpr int32_t APPEARANCE_NONE = 64;
constexpr int ACTOR_POOL_SIZE = 100;

struct actor {
    actor *next;       // world list while live, free list while free
    actor *partner;    // live actor: its pending ghost; ghost: the actor it stands for
    actor *group_next; // redraw group chain, valid inside one redraw
    struct placement *placement;
    uint16_t sprite_id;
    struct sprite *sprite;
    int32_t kind;
    int32_t appearance;
    rect screen_rect; // valid while ACTOR_RECT_VALID
    rect group_rect;
    int16_t x, y, z;
    int16_t dx, dy, dz;
    int32_t flags;
};

extern const uint16_t appearance_sprite[APPEARANCE_COUNT];
extern const int32_t kind_default_appearance[11];

extern actor *actor_pool; // ACTOR_POOL_SIZE records, allocated at start-up
extern actor *free_actors;
extern actor *world_list;
extern actor *player_actor;
extern actor *tracked_actor;
extern int32_t total_sprite_area;

// Empties the world list and chains every record into the free list in pool order.
void actor_pool_reset();

actor *actor_copy(actor *source, bool insert_behind);
actor *actor_create();
actor *actor_create_with_appearance(int32_t kind, int32_t appearance);
actor *actor_create_with_sprite(int32_t kind, uint16_t sprite_id);
actor *actor_set_appearance(actor *a, int32_t appearance);
actor *actor_set_sprite(actor *a, uint16_t sprite_id);
actor *actor_make_ghost(actor *a);
void actor_mark_dead(actor *a);
void actor_remove_dead();
actor *actor_previous(actor *a);
