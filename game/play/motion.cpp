// The motion table of the skiing figures, one step of motion under gravity, and the pull of
// the velocity toward an appearance's speeds.
#include "play/motion.h"

#include <algorithm>

#include "shell/platform.h"
#include "world/actor.h"
#include "world/camera.h"
#include "world/wrap16.h"

bool fast_mode;

namespace {

constexpr motion_record row(int16_t down_accel, int16_t down_limit, int16_t side_accel,
                            int16_t side_ratio, int16_t side_dir, int32_t appearance) {
    return motion_record{down_accel, down_limit, side_accel, side_ratio, side_dir, appearance};
}

} // namespace

// clang-format off
const motion_blocks motion_table = {
    {
        row(1, 16, 0, 0, 0, 0),  // straight down: the fastest
        row(1, 12, 1, 1, -1, 1), // a little to the left
        row(1, 6, 1, 4, -1, 2),  // well to the left
        row(1, 0, 1, 8, -1, 3),  // across, facing left: brakes
        row(1, 12, 1, 1, 1, 4),  // a little to the right
        row(1, 6, 1, 4, 1, 5),   // well to the right
        row(1, 0, 1, 8, 1, 6),   // across, facing right: brakes
        row(1, 0, 1, 8, -1, 7),  // push left
        row(1, 0, 1, 8, 1, 8),   // push right
        row(1, 0, 0, 0, 0, 9),   // step uphill, left
        row(1, 0, 0, 0, 0, 10),  // step uphill, right
        row(0, 0, 0, 0, 0, 11),  // crashed: never used, the crashed figure does not move
        row(0, 0, 0, 0, 0, 12),  // seated
        row(1, 24, 0, 0, 0, 13), // airborne
        row(1, 22, 0, 0, 0, 14),
        row(1, 22, 0, 0, 0, 15),
        row(1, 20, 0, 0, 0, 16),
        row(1, 24, 0, 0, 0, 17),
        row(1, 20, 0, 0, 0, 18),
        row(1, 20, 0, 0, 0, 19),
        row(1, 22, 0, 0, 0, 20),
        row(1, 22, 0, 0, 0, 21),
    },
    {
        row(1, 1, 0, 0, 0, 22), // wanderer heading down
        row(1, 1, 1, 4, -1, 23),
        row(1, 1, 1, 4, 1, 24),
        row(0, 0, 0, 0, 0, 25), // knocked down
        row(0, 0, 0, 0, 0, 26),
    },
    {
        row(2, 18, 2, 1, -1, 31), // snowboarder carving left
        row(2, 18, 2, 1, 1, 32),
        row(1, 22, 0, 0, 0, 33), // airborne
        row(1, 4, 0, 0, 0, 34),  // tumbling
        row(1, 4, 0, 0, 0, 35),
        row(1, 4, 0, 0, 0, 36),
        row(1, 4, 0, 0, 0, 37),
        row(1, 4, 0, 0, 0, 38),
    },
};
// clang-format on

const motion_record *motion_block_record(const motion_record *block, int32_t first, int32_t count,
                                         int32_t a) {
    if (a < first || a >= first + count) return nullptr;
    return &block[a - first];
}

const motion_record *motion_record_of(int32_t appearance) {
    if (const motion_record *r = motion_block_record(motion_table.player, MOTION_PLAYER_FIRST,
                                                     MOTION_PLAYER_COUNT, appearance))
        return r;
    if (const motion_record *r = motion_block_record(motion_table.wanderer, MOTION_WANDERER_FIRST,
                                                     MOTION_WANDERER_COUNT, appearance))
        return r;
    return motion_block_record(motion_table.snowboarder, MOTION_SNOWBOARDER_FIRST,
                               MOTION_SNOWBOARDER_COUNT, appearance);
}

actor *actor_advance(actor *a) {
    if (!VOK_CHECK(a != nullptr)) return a;
    const int times = fast_mode ? 2 : 1;
    const int16_t x = wrap16(a->x + times * a->dx);
    const int16_t y = wrap16(a->y + times * a->dy);
    const int16_t z = wrap16(a->z + times * a->dz);
    if (z > 0) {
        // Gravity takes one unit per tick, also when the tick covers twice the distance.
        a->dz = wrap16(a->dz - 1);
        return actor_move(a, x, y, z);
    }
    a->dz = 0;
    return actor_move(a, x, y, 0);
}

actor *actor_apply_motion(actor *a, const motion_record *r) {
    const bool have_actor = VOK_CHECK(a != nullptr);
    const bool have_record = VOK_CHECK(r != nullptr);
    if (!have_actor || !have_record) return a;
    VOK_CHECK(r->appearance == a->appearance);

    int dir = r->side_dir;
    if (dir == 0) dir = (a->dx > 0) - (a->dx < 0);
    const int16_t dy = a->dy;
    const int16_t s = wrap16(dir * a->dx);
    const int16_t t = wrap16(wrap16(r->side_ratio * std::max<int16_t>(dy, 0)) / 2);

    // Speeds fall toward their targets by a fixed 2 and rise by the record's gains.
    int16_t s_new;
    if (s > t)
        s_new = std::max(t, wrap16(s - 2));
    else
        s_new = std::min(t, wrap16(s + r->side_accel));
    int16_t dy_new;
    if (dy > r->down_limit)
        dy_new = std::max(r->down_limit, wrap16(dy - 2));
    else
        dy_new = std::min(r->down_limit, wrap16(dy + r->down_accel));

    a->dx = wrap16(dir * s_new);
    a->dy = dy_new;
    return a;
}
