// The monsters' behaviour, played on their placements: hops under gravity, the meal after a
// catch, the walk home, the chase, and waiting in the zone.
#include "sim/monster.h"

#include <algorithm>

#include "shell/platform.h"
#include "sim/movers.h"
#include "sim/spawn.h"
#include "sim/tick.h"
#include "world/actor.h"
#include "world/camera.h"
#include "world/placement.h"
#include "world/wrap16.h"

const monster_home monster_homes[MONSTER_COUNT] = {
    {KIND_MONSTER_1, 0, -2060, false, -2000, -1, 0, -10},  // above the top of the slope
    {KIND_MONSTER_2, 0, 32060, false, 32000, +1, 0, 26},   // far down
    {KIND_MONSTER_3, -16060, 0, true, -16000, -1, -16, 0}, // far left
    {KIND_MONSTER_4, 16060, 0, true, 16000, +1, 16, 0},    // far right
};

namespace {

constexpr int16_t STANDING_JUMP_CHANCE = 10; // one in n
constexpr int16_t HOP_SPEED = 1;             // a walking monster's hop: three ticks long
constexpr int16_t STANDING_JUMP_SPEED = 4;

int16_t zone_coordinate(const monster_home &h, int16_t x, int16_t y) {
    return h.along_x ? x : y;
}

// The meal: which frame follows which, by the time since the catch. The first two frames of
// the seizing and the two of the belly patting alternate.
int32_t meal_frame(int32_t now, int32_t t) {
    switch (now) {
    case MONSTER_SEIZE_1:
        return MONSTER_SEIZE_2;
    case MONSTER_SEIZE_2:
        return t >= MEAL_FIRST_BITE ? MONSTER_SEIZE_3 : MONSTER_SEIZE_1;
    case MONSTER_SEIZE_3:
        return t > MEAL_CHEW ? MONSTER_SWALLOW : MONSTER_SEIZE_3;
    case MONSTER_SWALLOW:
        return t > MEAL_SWALLOW ? MONSTER_PAT_1 : MONSTER_SWALLOW;
    case MONSTER_PAT_1:
        return MONSTER_PAT_2;
    default: // MONSTER_PAT_2
        return t >= MEAL_END ? MONSTER_STAND : MONSTER_PAT_1;
    }
}

// Two frames of each walking direction alternate.
int32_t walk_frame(int32_t previous, int32_t first) {
    return previous == first ? first + 1 : first;
}

} // namespace

const monster_home *monster_home_of(int32_t kind) {
    for (const monster_home &h : monster_homes)
        if (h.kind == kind) return &h;
    return nullptr;
}

bool monster_at_home(const monster_home &h, int16_t x, int16_t y) {
    const int16_t v = zone_coordinate(h, x, y);
    return h.side < 0 ? v <= h.edge : v >= h.edge;
}

bool player_in_zone(const monster_home &h, int16_t x, int16_t y) {
    const int16_t v = zone_coordinate(h, x, y);
    return h.side < 0 ? v < h.edge : v > h.edge;
}

void monster_behaviour(placement *p) {
    if (!VOK_CHECK(p != nullptr)) return;
    const monster_home *home = monster_home_of(p->kind);
    if (!VOK_CHECK(home != nullptr)) return;
    const int32_t before = p->appearance;

    if (p->z > 0) {
        p->dz = wrap16(p->dz - 1);
    } else {
        p->dz = 0;
        p->z = 0;
    }
    if (p->z != 0) return; // a hop or a jump runs its course first

    if (before >= MONSTER_EAT_FIRST && before <= MONSTER_EAT_LAST) {
        const int32_t t = static_cast<int32_t>(current_tick_time - p->catch_time);
        p->appearance = meal_frame(before, t);
        return;
    }

    int16_t tx = 0, ty = 0;
    if (!monster_at_home(*home, p->x, p->y)) {
        tx = home->home_dx;
        ty = home->home_dy;
    } else if (player_actor != nullptr && player_in_zone(*home, player_actor->x, player_actor->y)) {
        const actor *player = player_actor;
        const int32_t ex = int32_t{player->x} - p->x;
        const int32_t ey = int32_t{player->y} - p->y;
        // It never lags more than one view behind: a player who got further away finds it
        // jumping to the edge of the view.
        if (ex > view_width)
            p->x = wrap16(player->x - view_width);
        else if (ex < -view_width)
            p->x = wrap16(player->x + view_width);
        if (ey > view_height)
            p->y = wrap16(player->y - view_height);
        else if (ey < -view_height)
            p->y = wrap16(player->y + view_height);
        tx = static_cast<int16_t>(std::clamp<int32_t>(ex, -CHASE_SIDE_LIMIT, CHASE_SIDE_LIMIT));
        ty = static_cast<int16_t>(std::clamp<int32_t>(ey, -CHASE_UP_LIMIT, CHASE_DOWN_LIMIT));
        // It roars as it sets off from its stand; roaring at every hop would restart the
        // long roar every third tick, so that only its first instant were ever heard.
        if (before == MONSTER_STAND || before == MONSTER_HOP) sound_play(SOUND_ROAR);
    }

    // Monsters move in hops, so a new target is chosen only when one has landed.
    if (tx != 0 || ty != 0) p->dz = HOP_SPEED;
    p->dx = tx;
    p->dy = ty;
    if (ty < 0) {
        p->appearance = walk_frame(before, MONSTER_UP_1);
    } else if (tx < 0) {
        p->appearance = walk_frame(before, MONSTER_LEFT_1);
    } else if (tx > 0 || ty > 0) {
        p->appearance = walk_frame(before, MONSTER_DOWN_1);
    } else if (random_below(STANDING_JUMP_CHANCE) == 0) {
        p->appearance = MONSTER_HOP;
        p->dz = STANDING_JUMP_SPEED;
    } else {
        p->appearance = MONSTER_STAND;
    }
}
