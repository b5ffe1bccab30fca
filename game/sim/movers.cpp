// The figures that move by themselves, and the chairlift. Free actors step themselves once per
// tick; a chair's placement moves whether or not it has an actor, and its actor only mirrors
// position and appearance while it is near the view.
#include "sim/movers.h"

#include "play/motion.h"
#include "shell/platform.h"
#include "sim/collision.h"
#include "sim/spawn.h"
#include "world/actor.h"
#include "world/camera.h"
#include "world/placement.h"
#include "world/sprites.h"
#include "world/wrap16.h"

namespace {

// Movers this far beyond the rows of the keep area get their actor already.
constexpr int32_t MOVER_SCAN_MARGIN = 60;

// Chances, as one in n per tick.
constexpr int16_t WANDERER_TURN_CHANCE = 12;
constexpr int16_t BARK_END_CHANCE = 32;
constexpr int16_t PUDDLE_CHANCE = 100;
constexpr int16_t BOARD_SWITCH_CHANCE = 10;
constexpr int16_t WALKER_START_CHANCE = 100;
constexpr int16_t WALKER_STOP_CHANCE = 10;
constexpr int16_t RIDER_JUMP_CHANCE = 1000;

constexpr int16_t DOG_TROT_SPEED = 4;

// The record of appearance a in one block of the motion table; null, reported, outside it.
const motion_record *block_record(const motion_record *block, int32_t first, int32_t count,
                                  int32_t a) {
    const motion_record *r = motion_block_record(block, first, count, a);
    VOK_CHECK(r != nullptr);
    return r;
}

} // namespace

void wanderer_step(actor *a) {
    if (!VOK_CHECK(a != nullptr)) return;
    // Once knocked down a wanderer lies where it fell for good.
    if (a->appearance >= WANDERER_FALLEN) return;
    const motion_record *r = block_record(motion_table.wanderer, MOTION_WANDERER_FIRST,
                                          MOTION_WANDERER_COUNT, a->appearance);
    actor_advance(a);
    if (r != nullptr) actor_apply_motion(a, r);
    int32_t next = a->appearance;
    if (random_below(WANDERER_TURN_CHANCE) == 0) next = WANDERER_DOWN + random_below(3);
    actor_set_appearance(a, next);
}

void dog_step(actor *a) {
    if (!VOK_CHECK(a != nullptr)) return;
    int32_t next = a->appearance;
    switch (a->appearance) {
    case DOG_TROT_1:
        // A new wobble up or down the slope every other tick.
        a->dy = wrap16(random_below(3) - 1);
        actor_advance(a);
        next = DOG_TROT_2;
        break;
    case DOG_TROT_2:
        a->dx = DOG_TROT_SPEED;
        actor_advance(a);
        next = DOG_TROT_1;
        break;
    case DOG_BARK_1:
        a->dx = 0;
        a->dy = 0;
        next = random_below(BARK_END_CHANCE) != 0 ? DOG_BARK_2 : DOG_TROT_1;
        actor_advance(a);
        break;
    case DOG_BARK_2:
        if (random_below(PUDDLE_CHANCE) != 0) {
            actor_advance(a);
            next = DOG_BARK_1;
            break;
        }
        // The puddle goes where the dog stood, a little behind and above its feet.
        if (actor *puddle = actor_create_with_sprite(KIND_MARKER, SPRITE_PUDDLE))
            actor_move(puddle, wrap16(a->x - 4), wrap16(a->y - 2), a->z);
        sound_play(SOUND_PUDDLE);
        actor_advance(a);
        next = DOG_TROT_1;
        break;
    default:
        actor_advance(a);
        break;
    }
    actor_set_appearance(a, next);
}

void snowboarder_step(actor *a) {
    if (!VOK_CHECK(a != nullptr)) return;
    const int32_t now = a->appearance;
    const motion_record *r = block_record(motion_table.snowboarder, MOTION_SNOWBOARDER_FIRST,
                                          MOTION_SNOWBOARDER_COUNT, now);
    actor_advance(a);
    if (r != nullptr) actor_apply_motion(a, r);
    int32_t next = now;
    if (now == BOARD_LEFT) {
        if (random_below(BOARD_SWITCH_CHANCE) == 0) next = BOARD_RIGHT;
    } else if (now == BOARD_RIGHT) {
        if (random_below(BOARD_SWITCH_CHANCE) == 0) next = BOARD_LEFT;
    } else if (now == BOARD_AIR) {
        if (a->z == 0) next = BOARD_RIGHT; // landed
    } else if (now >= BOARD_TUMBLE_FIRST && now < BOARD_TUMBLE_LAST) {
        next = now + 1;
    } else if (now == BOARD_TUMBLE_LAST) {
        next = BOARD_RIGHT; // five ticks of tumbling end carving right
    }
    actor_set_appearance(a, next);
}

void burning_tree_step(actor *a) {
    if (!VOK_CHECK(a != nullptr)) return;
    const int32_t now = a->appearance;
    VOK_CHECK(now >= FIRE_FIRST && now <= FIRE_LAST);
    const int32_t next = (now >= FIRE_FIRST && now < FIRE_LAST) ? now + 1 : FIRE_FIRST;
    actor_set_appearance(a, next);
}

void walking_tree_step(actor *a) {
    if (!VOK_CHECK(a != nullptr)) return;
    int32_t next = a->appearance;
    switch (a->appearance) {
    case WALKER_STAND:
        VOK_CHECK(a->dx == 0);
        if (random_below(WALKER_START_CHANCE) == 0) {
            a->dx = wrap16(2 * random_below(2) - 1);
            next = WALKER_MID;
        }
        actor_advance(a);
        break;
    case WALKER_MID:
        VOK_CHECK(a->dx != 0);
        if (random_below(WALKER_STOP_CHANCE) != 0) {
            next = a->dx < 0 ? WALKER_LEFT : WALKER_RIGHT;
        } else {
            a->dx = 0;
            next = WALKER_STAND;
        }
        actor_advance(a);
        break;
    case WALKER_LEFT:
        VOK_CHECK(a->dx < 0);
        actor_advance(a);
        next = WALKER_MID;
        break;
    case WALKER_RIGHT:
        VOK_CHECK(a->dx > 0);
        actor_advance(a);
        next = WALKER_MID;
        break;
    default:
        VOK_CHECK(!"walking tree appearance out of range");
        break;
    }
    actor_set_appearance(a, next);
}

void mover_list_step() {
    const int16_t lo = wrap16(keep_area.top - view_origin_y - MOVER_SCAN_MARGIN);
    const int16_t hi = wrap16(keep_area.bottom - view_origin_y + MOVER_SCAN_MARGIN);
    // All of them, near or far: the lift keeps running and the monsters keep their places
    // while nobody looks.
    for (placement *p = chair_monster_list.first; p != nullptr && p < chair_monster_list.end; ++p) {
        mover_placement_step(p);
        const int16_t relative_y = wrap16(p->y - camera_y);
        if (relative_y >= lo && relative_y < hi) placement_bring_in(p);
    }
}

void mover_placement_step(placement *p) {
    if (!VOK_CHECK(p != nullptr)) return;
    p->x = wrap16(p->x + p->dx);
    p->y = wrap16(p->y + p->dy);
    p->z = wrap16(p->z + p->dz);
    switch (p->kind) {
    case KIND_LIFT_CHAIR:
        lift_chair_behaviour(p);
        break;
    case KIND_MONSTER_1:
    case KIND_MONSTER_2:
    case KIND_MONSTER_3:
    case KIND_MONSTER_4:
        monster_behaviour(p);
        break;
    default:
        VOK_CHECK(!"a placement that does not move in the mover list");
        break;
    }
    if (actor *a = p->actor) {
        VOK_CHECK(a->placement == p);
        actor_move(a, p->x, p->y, p->z);
        actor_set_appearance(a, p->appearance);
    }
}

void lift_chair_behaviour(placement *p) {
    if (!VOK_CHECK(p != nullptr)) return;
    if (p->y <= LIFT_TOP_Y) {
        // The riders got off at the top; the chair goes down the other line empty.
        p->appearance = CHAIR_EMPTY;
        p->dy = CHAIR_SPEED;
        p->x = LIFT_DOWN_X;
    } else if (p->y >= LIFT_BOTTOM_Y) {
        p->appearance = CHAIR_FULL;
        p->dy = -CHAIR_SPEED;
        p->x = LIFT_UP_X;
    } else if (p->actor != nullptr && p->appearance == CHAIR_FULL) {
        // Only a chair in sight loses a rider, who jumps off at the chair's height.
        if (random_below(RIDER_JUMP_CHANCE) == 0) {
            if (actor *rider = actor_create_with_appearance(KIND_SNOWBOARDER, BOARD_AIR))
                actor_move(rider, p->x, p->y, p->z);
            p->appearance = CHAIR_ONE_RIDER;
        }
    }
}
