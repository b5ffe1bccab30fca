// The random stream and the band spawner: every 60 pixels of camera travel may put one new
// obstacle just beyond the edge of the view, in the mix of the corridor it falls in.
#include "sim/spawn.h"

#include <span>

#include "shell/platform.h"
#include "sim/courses.h"
#include "world/actor.h"
#include "world/camera.h"
#include "world/sprites.h"
#include "world/wrap16.h"

uint32_t random_state = 1;

namespace {

// One row of a weighted choice: a draw r below the last row's bound picks the first row with
// r < below. The rows' bounds rise; the last one is the bound of the draw.
struct weighted_choice {
    int16_t below;
    int32_t value;
};

// Picks from rows with one random_below; a single row is a sure thing: it takes no draw, and
// the seeded slope depends on that.
int32_t weighted_pick(std::span<const weighted_choice> rows) {
    if (rows.size() == 1) return rows[0].value;
    const int16_t r = random_below(rows.back().below);
    for (const weighted_choice &row : rows)
        if (r < row.below) return row.value;
    return rows.back().value;
}

// The mix of one part of the slope: nothing while its density cap is exceeded, else one
// weighted pick. The tree-slalom forest may be four times as crowded as the open slope, the
// slalom corridor only half as crowded.
struct zone_mix {
    int32_t divisor;
    std::span<const weighted_choice> kinds;
};

// clang-format off
constexpr weighted_choice OPEN_SLOPE_KINDS[] = {
    {50, KIND_WALKING_TREE},
    {500, KIND_TREE},
    {700, KIND_BUMP},
    {750, KIND_SNOW_PATCH},
    {950, KIND_ROCK},
    {970, KIND_RAMP},
    {990, KIND_WANDERER},
    {1000, KIND_DOG},
};
constexpr weighted_choice SLALOM_KINDS[] = {
    {1, KIND_SNOW_PATCH},
};
constexpr weighted_choice TREE_SLALOM_KINDS[] = {
    {1, KIND_DOG},
    {64, KIND_TREE},
};
constexpr weighted_choice FREESTYLE_KINDS[] = {
    {2, KIND_WALKING_TREE},
    {20, KIND_TREE},
    {50, KIND_BUMP},
    {60, KIND_SNOW_PATCH},
    {80, KIND_ROCK},
    {100, KIND_RAMP},
};

// The sprite a static obstacle of a kind gets.
constexpr weighted_choice TREE_SPRITES[] = {
    {1, SPRITE_DEAD_TREE},
    {2, SPRITE_TALL_TREE},
    {8, SPRITE_TREE},
};
constexpr weighted_choice ROCK_SPRITES[] = {
    {1, SPRITE_STUMP},
    {4, SPRITE_ROCK},
};
constexpr weighted_choice BUMP_SPRITES[] = {
    {1, SPRITE_LARGE_BUMP},
    {3, SPRITE_SMALL_BUMP},
};
// clang-format on

constexpr zone_mix OPEN_SLOPE{32, OPEN_SLOPE_KINDS};
constexpr zone_mix SLALOM_ZONE{64, SLALOM_KINDS};
constexpr zone_mix TREE_SLALOM_ZONE{16, TREE_SLALOM_KINDS};
constexpr zone_mix FREESTYLE_ZONE{32, FREESTYLE_KINDS};

int32_t zone_choice(const zone_mix &mix) {
    if (density_cap_exceeded(mix.divisor)) return CHOICE_NOTHING;
    return weighted_pick(mix.kinds);
}

constexpr int16_t SPAWN_MARGIN = 60;

} // namespace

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
    for (const course &c : courses)
        if (x >= c.left_x && x <= c.right_x && y >= START_Y && y <= c.finish_y) return c.chooser;
    return choose_general;
}

bool density_cap_exceeded(int32_t divisor) {
    return total_sprite_area > keep_area_pixels / divisor;
}

int32_t choose_general() {
    return zone_choice(OPEN_SLOPE);
}

int32_t choose_slalom_zone() {
    return zone_choice(SLALOM_ZONE);
}

int32_t choose_tree_slalom_zone() {
    return zone_choice(TREE_SLALOM_ZONE);
}

int32_t choose_freestyle_zone() {
    return zone_choice(FREESTYLE_ZONE);
}

uint16_t obstacle_sprite(int32_t kind) {
    switch (kind) {
    case KIND_SNOW_PATCH:
        return SPRITE_SNOW_PATCH;
    case KIND_TREE:
        return static_cast<uint16_t>(weighted_pick(TREE_SPRITES));
    case KIND_ROCK:
        return static_cast<uint16_t>(weighted_pick(ROCK_SPRITES));
    case KIND_BUMP:
        return static_cast<uint16_t>(weighted_pick(BUMP_SPRITES));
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
