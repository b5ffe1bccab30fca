// The random stream and the band spawner: every 60 pixels of camera travel may put one new
// obstacle just beyond the edge of the view, in the mix of the corridor it falls in.
#include "sim/spawn.h"

#include "shell/platform.h"
#include "world/actor.h"
#include "world/camera.h"
#include "world/sprites.h"
#include "world/wrap16.h"

uint32_t random_state = 1;

namespace {

// Density divisors: the tree-slalom forest may be four times as crowded as the open slope,
// the slalom corridor only half as crowded.
constexpr int32_t OPEN_DIVISOR = 32;
constexpr int32_t SLALOM_DIVISOR = 64;
constexpr int32_t TREE_SLALOM_DIVISOR = 16;
constexpr int32_t FREESTYLE_DIVISOR = 32;

constexpr int16_t SPAWN_MARGIN = 60;

} // namespace

const spawn_zone spawn_zones[SPAWN_ZONE_COUNT] = {
    {-576, -320, 640, 8640, choose_slalom_zone},
    {320, 512, 640, 16640, choose_tree_slalom_zone},
    {-160, 160, 640, 16640, choose_freestyle_zone},
};

void random_seed(uint32_t seed) {
    random_state = seed;
}

int16_t random_number() {
    random_state = random_state * 214013u + 2531011u;
    return static_cast<int16_t>((random_state >> 16) & 32767u);
}

int16_t random_below(int16_t n) {
    const int16_t r = random_number();
    if (!VOK_CHECK(n > 0)) return 0;
    return wrap16(static_cast<int32_t>(r) % static_cast<int32_t>(n));
}

world_point spawn_position(int dir) {
    int16_t x = wrap16(camera_x - view_origin_x);
    int16_t y = wrap16(camera_y - view_origin_y);
    switch (dir) {
    case DIRECTION_LEFT:
        x = wrap16(x + view_rect.left - SPAWN_MARGIN);
        y = wrap16(y + random_below(view_height) + view_rect.top);
        break;
    case DIRECTION_RIGHT:
        x = wrap16(x + view_rect.right + SPAWN_MARGIN);
        y = wrap16(y + random_below(view_height) + view_rect.top);
        break;
    case DIRECTION_UP:
        x = wrap16(x + random_below(view_width) + view_rect.left);
        y = wrap16(y + view_rect.top - SPAWN_MARGIN);
        break;
    case DIRECTION_DOWN:
        x = wrap16(x + random_below(view_width) + view_rect.left);
        y = wrap16(y + view_rect.bottom + SPAWN_MARGIN);
        break;
    default:
        VOK_CHECK(!"spawn direction out of range");
        break;
    }
    return {x, y};
}

int32_t (*spawn_chooser_at(int16_t x, int16_t y))() {
    for (const spawn_zone &z : spawn_zones)
        if (x >= z.x_min && x <= z.x_max && y >= z.y_min && y <= z.y_max) return z.chooser;
    return choose_general;
}

bool density_cap_exceeded(int32_t divisor) {
    return total_sprite_area > keep_area_pixels / divisor;
}

int32_t choose_general() {
    if (density_cap_exceeded(OPEN_DIVISOR)) return CHOICE_NOTHING;
    const int16_t r = random_below(1000);
    if (r < 50) return KIND_WALKING_TREE;
    if (r < 500) return KIND_TREE;
    if (r < 700) return KIND_BUMP;
    if (r < 750) return KIND_SNOW_PATCH;
    if (r < 950) return KIND_ROCK;
    if (r < 970) return KIND_RAMP;
    if (r < 990) return KIND_WANDERER;
    return KIND_DOG;
}

int32_t choose_slalom_zone() {
    if (density_cap_exceeded(SLALOM_DIVISOR)) return CHOICE_NOTHING;
    return KIND_SNOW_PATCH;
}

int32_t choose_tree_slalom_zone() {
    if (density_cap_exceeded(TREE_SLALOM_DIVISOR)) return CHOICE_NOTHING;
    return random_below(64) == 0 ? KIND_DOG : KIND_TREE;
}

int32_t choose_freestyle_zone() {
    if (density_cap_exceeded(FREESTYLE_DIVISOR)) return CHOICE_NOTHING;
    const int16_t r = random_below(100);
    if (r < 2) return KIND_WALKING_TREE;
    if (r < 20) return KIND_TREE;
    if (r < 50) return KIND_BUMP;
    if (r < 60) return KIND_SNOW_PATCH;
    if (r < 80) return KIND_ROCK;
    return KIND_RAMP;
}

uint16_t obstacle_sprite(int32_t kind) {
    switch (kind) {
    case KIND_SNOW_PATCH:
        return SPRITE_SNOW_PATCH;
    case KIND_TREE: {
        const int16_t r = random_below(8);
        return r == 0 ? SPRITE_DEAD_TREE : r == 1 ? SPRITE_TALL_TREE : SPRITE_TREE;
    }
    case KIND_ROCK:
        return random_below(4) == 0 ? SPRITE_STUMP : SPRITE_ROCK;
    case KIND_BUMP:
        return random_below(3) == 0 ? SPRITE_LARGE_BUMP : SPRITE_SMALL_BUMP;
    case KIND_RAMP:
        return SPRITE_RAMP;
    default:
        VOK_CHECK(!"no obstacle sprite for this kind");
        return 0;
    }
}

actor *spawn_band(int dir) {
    const world_point p = spawn_position(dir);
    const int32_t kind = spawn_chooser_at(p.x, p.y)();
    if (kind == CHOICE_NOTHING) return nullptr;
    actor *a = kind <= KIND_WALKING_TREE
                   ? actor_create_with_appearance(kind, kind_default_appearance[kind])
                   : actor_create_with_sprite(kind, obstacle_sprite(kind));
    if (a != nullptr) actor_move(a, p.x, p.y, 0);
    return a;
}
