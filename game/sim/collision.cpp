// Collision outcomes. Overlapping screen rectangles only mean that two actors are close in the
// picture; the rules then compare altitudes (an actor reaches from z up to z plus its sprite
// height) and whether the two foot lines met or passed since the last frame was drawn.
#include "sim/collision.h"

#include <algorithm>
#include <cstdlib>

#include "play/player.h"
#include "shell/platform.h"
#include "sim/movers.h"
#include "sim/tick.h"
#include "world/actor.h"
#include "world/placement.h"
#include "world/sprites.h"
#include "world/wrap16.h"

namespace {

// Halving truncates toward zero (-3 halves to -1), as C++ division does.
int16_t half(int16_t v) {
    return wrap16(v / 2);
}
int sign(int16_t v) {
    return (v > 0) - (v < 0);
}

// What the rules read of one meeting, and the appearance they settle on for the acting actor.
struct meeting {
    actor *a;
    actor *b;
    bool crossed;
    int16_t a_top;
    int16_t b_top;
    int32_t appearance;
};

meeting meeting_of(actor *a, actor *b) {
    const actor *pa = actor_previous(a);
    const actor *pb = actor_previous(b);
    meeting m;
    m.a = a;
    m.b = b;
    m.crossed = sign(wrap16(a->y - b->y)) != sign(wrap16(pa->y - pb->y));
    m.a_top = wrap16(a->z + a->sprite->height);
    m.b_top = wrap16(b->z + b->sprite->height);
    m.appearance = a->appearance;
    return m;
}

// Takes a live actor off the slope: an image in the window is handed to a ghost first so that
// the redraw erases it, and the area stops counting toward the density cap once the actor is
// really dead (with the pool exhausted there is no ghost, and the actor stays as it was).
void remove_live(actor *a) {
    if (a->flags & ACTOR_DEAD) return; // already taken off earlier in this pass
    if (a->flags & ACTOR_ON_SCREEN) actor_make_ghost(a);
    actor_mark_dead(a);
    if (a->flags & ACTOR_DEAD) total_sprite_area -= a->sprite->area;
}

// ---- The player ---------------------------------------------------------------------------

void take_off(meeting &m, int16_t dz) {
    m.a->dz = dz;
    m.appearance = POSE_JUMP;
    style_points_add(POINTS_TAKE_OFF);
    sound_play(SOUND_TAKE_OFF);
}

// A knock from below while already in the air: the figure is thrown up again.
void bounce(meeting &m) {
    m.a->dz = half(m.a->dy);
    style_points_add(POINTS_TAKE_OFF);
    sound_play(SOUND_TAKE_OFF);
}

void obstacle_rule(meeting &m) {
    actor *a = m.a;
    actor *b = m.b;
    if (a->z > m.b_top || b->z > m.a_top) {
        // One is wholly above the other: a clean jump, scored on every tick of it.
        if (b->kind == KIND_BURNING_TREE) {
            style_points_add(POINTS_FIRE_PUT_OUT);
            b->kind = KIND_TREE;
            actor_set_sprite(b, SPRITE_DEAD_TREE);
            // A dead tree has no appearance, like one the spawner placed; otherwise lighting it
            // again in the frame it was put out in would leave the dead-tree image on a fire.
            b->appearance = APPEARANCE_NONE;
        } else {
            style_points_add(POINTS_CLEARED);
        }
        return;
    }
    if (!m.crossed) return;
    if (b->kind == KIND_TREE) {
        const int apart = std::abs(int{wrap16(a->x - b->x)});
        if (apart > std::max(a->sprite->width, b->sprite->width) / 2) {
            a->dy = half(a->dy); // a glancing pass beside the trunk
            return;
        }
    }
    if (a->z == 0 && a->dz == 0) {
        m.appearance = POSE_CRASHED;
    } else {
        m.appearance = POSE_TUMBLING;
        if (b->sprite_id == SPRITE_DEAD_TREE) {
            b->kind = KIND_BURNING_TREE;
            actor_set_appearance(b, FIRE_FIRST);
            style_points_add(POINTS_FIRE_STARTED);
            return;
        }
    }
    if (a->dy < 0 && b->sprite_id == SPRITE_STUMP) {
        // Climbing into a stump knocks it over; it costs nothing.
        actor_set_sprite(b, SPRITE_STUMP_REMAINS);
        return;
    }
    style_points_add(POINTS_CRASH);
    sound_play(SOUND_CRASH);
}

void player_meets(meeting &m) {
    actor *a = m.a;
    actor *b = m.b;
    if (a->appearance == POSE_TUMBLING) return;
    switch (b->kind) {
    case KIND_WANDERER:
    case KIND_SNOWBOARDER:
    case KIND_LIFT_CHAIR:
    case KIND_BURNING_TREE:
    case KIND_WALKING_TREE:
    case KIND_TREE:
        obstacle_rule(m);
        break;
    case KIND_ROCK:
        if (a->z <= 0) {
            obstacle_rule(m);
        } else if (a->z > m.b_top) {
            if (b->sprite_id == SPRITE_STUMP_REMAINS) {
                remove_live(b);
                style_points_add(POINTS_REMAINS_CLEARED);
            }
        } else if (m.crossed) {
            bounce(m);
        }
        break;
    case KIND_BUMP:
        if (a->z <= 0)
            take_off(m, 4);
        else if (a->z < m.b_top)
            bounce(m);
        break;
    case KIND_RAMP:
        if (m.crossed && a->z < half(m.b_top) && a->dy > 0) take_off(m, a->dy);
        break;
    case KIND_SNOW_PATCH:
        // Rough snow only trips a figure running straight down: it hops.
        if (a->appearance == POSE_DOWN) {
            m.appearance = POSE_JUMP;
            a->dz = 1;
            if (a->dy > 4) a->dy = half(a->dy);
        }
        break;
    case KIND_DOG:
    case KIND_GATE_FLAG:
    case KIND_MARKER:
        if (m.crossed) a->dy = half(a->dy);
        if (b->sprite_id == SPRITE_PUDDLE) style_points_add(POINTS_PUDDLE);
        break;
    default:
        break; // monsters act for themselves
    }
}

// ---- The others ---------------------------------------------------------------------------

void wanderer_meets(meeting &m) {
    if (m.a->appearance >= WANDERER_FALLEN) return;
    // Anything at all knocks a wanderer over, scenery included.
    if (m.b->kind == KIND_PLAYER) style_points_add(POINTS_KNOCK_DOWN);
    m.appearance = m.b->z > 0 ? WANDERER_FALLEN_AIR : WANDERER_FALLEN;
    sound_play(SOUND_KNOCK_DOWN);
}

void dog_meets(meeting &m) {
    if (m.a->appearance >= DOG_BARK_1) return;
    if (m.b->dx == 0 && m.b->dy == 0) return; // only what moves is worth a bark
    if (m.b->kind == KIND_PLAYER) style_points_add(POINTS_DOG);
    m.appearance = DOG_BARK_1;
    sound_play(SOUND_BARK);
}

void snowboarder_meets(meeting &m) {
    actor *a = m.a;
    switch (m.b->kind) {
    case KIND_PLAYER:
        style_points_add(POINTS_SNOWBOARDER_HIT);
        [[fallthrough]];
    case KIND_WANDERER:
    case KIND_SNOWBOARDER:
    case KIND_TREE:
    case KIND_ROCK:
        if (a->z < m.b_top && a->appearance != BOARD_TUMBLE_FIRST)
            m.appearance = BOARD_TUMBLE_FIRST;
        break;
    case KIND_BUMP:
    case KIND_RAMP:
        if (a->z < m.b_top) {
            a->dz = half(a->dy);
            m.appearance = BOARD_AIR;
            sound_play(SOUND_BOARD_TAKE_OFF);
        }
        break;
    default:
        break;
    }
}

void monster_meets(meeting &m) {
    actor *player = m.b;
    if (player != player_actor) return;
    VOK_CHECK(player->kind == KIND_PLAYER);
    sound_play(SOUND_CATCH);
    remove_live(player);
    placement *p = m.a->placement;
    VOK_CHECK(p != nullptr);
    if (p != nullptr) {
        // The placement is the monster's real state: from now on it plays the meal.
        p->appearance = MONSTER_EAT_FIRST;
        p->dx = 0;
        p->dy = 0;
        p->catch_time = current_tick_time;
    }
    m.a->dx = 0;
    m.a->dy = 0;
    m.appearance = MONSTER_EAT_FIRST;
}

void walking_tree_meets(meeting &m) {
    m.a->dx = 0;
    m.appearance = WALKER_STAND;
}

} // namespace

void collision_outcome(actor *a, actor *b) {
    if (!VOK_CHECK(a != nullptr && b != nullptr)) return;
    if (a->kind >= KIND_SNOW_PATCH) return; // scenery never acts
    if (!VOK_CHECK(a->kind >= 0)) return;
    // Something taken off the slope earlier in this pass (the caught player) does no more:
    // a removed figure that went on crashing would change the sprite of a dead record, and
    // the density cap would count its area for the rest of the game.
    if (a->flags & ACTOR_DEAD) return;

    meeting m = meeting_of(a, b);
    switch (a->kind) {
    case KIND_PLAYER:
        player_meets(m);
        break;
    case KIND_WANDERER:
        wanderer_meets(m);
        break;
    case KIND_DOG:
        dog_meets(m);
        break;
    case KIND_SNOWBOARDER:
        snowboarder_meets(m);
        break;
    case KIND_MONSTER_1:
    case KIND_MONSTER_2:
    case KIND_MONSTER_3:
    case KIND_MONSTER_4:
        monster_meets(m);
        break;
    case KIND_WALKING_TREE:
        walking_tree_meets(m);
        break;
    default:
        break; // lift chairs and burning trees take no notice
    }
    actor_set_appearance(a, m.appearance);
}
