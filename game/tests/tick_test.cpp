#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "shell/platform.h"
#include "sim/movers.h"
#include "sim/spawn.h"
#include "sim/tick.h"
#include "support/play_fixture.h"
#include "support/world_fixture.h"
#include "world/actor.h"
#include "world/camera.h"
#include "world/sprites.h"

namespace {

std::vector<int> bands;
std::vector<std::pair<actor *, actor *>> pairs;
actor *kill_on_first_meeting;

class Tick : public testing::Test {
  protected:
    void SetUp() override {
        world_fresh();
        // The stream as the program starts it: a random rider then appears in no test by
        // chance, whichever tests ran before in the same process.
        random_seed(1);
        bands.clear();
        pairs.clear();
        kill_on_first_meeting = nullptr;
        band_request_observer = [](int d) { bands.push_back(d); };
        collision_pair_observer = [](actor *a, actor *b) {
            pairs.emplace_back(a, b);
            if (b == kill_on_first_meeting) {
                b->flags |= ACTOR_DEAD;
                kill_on_first_meeting = nullptr;
            }
        };
    }
    void TearDown() override {
        band_request_observer = nullptr;
        collision_pair_observer = nullptr;
    }
};

// A tracked marker stands in for the player so the camera can be driven without player logic.
actor *camera_carrier() {
    actor *c = place_sprite(KIND_MARKER, 54, 0, 0);
    tracked_actor = c;
    return c;
}

TEST_F(Tick, ClockAdvancesByTheCounter) {
    test_clock = 5000;
    current_tick_time = 4960;
    frame_tick();
    EXPECT_EQ(previous_tick_time, 4960u);
    EXPECT_EQ(current_tick_time, 5000u);
    EXPECT_EQ(elapsed_time, 40);
    EXPECT_TRUE(redraw_permit);
    frame_tick(); // same millisecond
    EXPECT_EQ(elapsed_time, 0);

    // The counter wraps; differences stay right.
    current_tick_time = 0xFFFFFFF0u;
    test_clock = 0x10;
    frame_tick();
    EXPECT_EQ(elapsed_time, 0x20);
}

TEST_F(Tick, BandsAreRequestedPerFullBandOfCameraTravel) {
    // Each row is a sequence of ticks; each tick moves the camera to the given point between
    // the start of the world update and its band scrolling, as the player's step does.
    const struct {
        const char *name;
        std::vector<std::pair<int, int>> camera_after;
        std::vector<int> expected;
        int16_t left_x, left_y; // accumulators after the last tick
    } rows[] = {
        {"exactly 60 down", {{0, 60}}, {}, 0, 60},
        {"61 down", {{0, 61}}, {DIRECTION_DOWN}, 0, 1},
        // 600 is ten band widths, but the last one stays in the dead zone (> 60 is needed).
        {"600 down at once", {{0, 600}}, std::vector<int>(9, DIRECTION_DOWN), 0, 60},
        {"two ticks of 40 down", {{0, 40}, {0, 80}}, {DIRECTION_DOWN}, 0, 20},
        {"up", {{0, -130}}, {DIRECTION_UP, DIRECTION_UP}, 0, -10},
        {"down and right: vertical first", {{70, 65}}, {DIRECTION_DOWN, DIRECTION_RIGHT}, 10, 5},
        {"left", {{-61, 0}}, {DIRECTION_LEFT}, -1, 0},
        {"back and forth in the dead zone",
         {{50, 50}, {-50, -50}, {55, 55}, {-55, -55}, {0, 0}},
         {},
         0,
         0},
        // One more pixel down past 32767 wraps to -32768 and counts as one pixel of travel.
        {"wrapping at 16 bits",
         {{0, 32767}, {0, -32768}},
         std::vector<int>(546, DIRECTION_DOWN),
         0,
         8},
    };
    for (const auto &r : rows) {
        world_fresh();
        bands.clear();
        actor *c = camera_carrier();
        for (auto [x, y] : r.camera_after) {
            band_accumulator_y = static_cast<int16_t>(band_accumulator_y - camera_y);
            band_accumulator_x = static_cast<int16_t>(band_accumulator_x - camera_x);
            actor_move(c, static_cast<int16_t>(x), static_cast<int16_t>(y), 0);
            band_scroll();
        }
        EXPECT_EQ(bands, r.expected) << r.name;
        EXPECT_EQ(band_accumulator_x, r.left_x) << r.name;
        EXPECT_EQ(band_accumulator_y, r.left_y) << r.name;
    }
}

TEST_F(Tick, CullDropsWhatLeftTheKeepAreaButNotThePlayerOrWhatShows) {
    // keep_area is (-120, -120, 760, 600); sprite 45 is 23 x 11.
    // World x of a sprite whose right edge is exactly keep_area.left: left = x + 320 - 11.
    actor *touching = place_sprite(KIND_ROCK, 45, -120 - 23 - 320 + 11, 0);
    actor *inside = place_sprite(KIND_ROCK, 45, -120 - 22 - 320 + 11, 0);
    actor *far = place_sprite(KIND_ROCK, 45, 3000, 3000);
    actor *far_shown = place_sprite(KIND_ROCK, 45, 3000, -3000);
    far_shown->flags |= ACTOR_ON_SCREEN;
    actor *far_player = place_sprite(KIND_PLAYER, 1, -3000, 0);
    player_actor = far_player;
    const int32_t area = total_sprite_area;

    world_update();
    EXPECT_EQ(total_sprite_area, area - 2 * 23 * 11);
    int live = 0;
    for (actor *a = world_list; a != nullptr; a = a->next) {
        ++live;
        EXPECT_NE(a, touching);
        EXPECT_NE(a, far);
    }
    EXPECT_EQ(live, 3);
    EXPECT_EQ(inside->flags & ACTOR_DEAD, 0);
    EXPECT_EQ(player_actor, far_player);
    EXPECT_EQ(pool_invariant_violation(), "");
}

TEST_F(Tick, OnlyPairsWithAChangeMeetTheLaterActorActingFirst) {
    actor *older = place_sprite(KIND_MARKER, 54, 0, 0);
    actor *newer = place_sprite(KIND_MARKER, 54, 10, 0); // overlaps older, earlier in the list
    actor *apart = place_sprite(KIND_MARKER, 54, 400, 0);
    for (actor *a = world_list; a != nullptr; a = a->next)
        a->flags &= ~ACTOR_CHANGED;

    collision_pass();
    EXPECT_TRUE(pairs.empty()) << "resting actors are never judged";

    apart->flags |= ACTOR_CHANGED; // changed, but touching nobody
    collision_pass();
    EXPECT_TRUE(pairs.empty());

    newer->flags |= ACTOR_CHANGED;
    collision_pass();
    using pair = std::pair<actor *, actor *>;
    EXPECT_EQ(pairs, (std::vector<pair>{{older, newer}, {newer, older}}))
        << "the actor later in the world list acts first";

    pairs.clear();
    kill_on_first_meeting = newer;
    collision_pass();
    EXPECT_EQ(pairs, (std::vector<pair>{{older, newer}})) << "no reverse outcome for the dead";
}

TEST_F(Tick, GhostsAndEdgeContactsDoNotMeet) {
    actor *a = place_sprite(KIND_MARKER, 54, 0, 0); // 52 x 10
    actor *touching = place_sprite(KIND_MARKER, 54, 52, 0);
    actor *ghost = actor_copy(a, true);
    ghost->flags |= ACTOR_GHOST | ACTOR_CHANGED;
    collision_pass();
    EXPECT_TRUE(pairs.empty());
    actor_move(touching, 51, 0, 0); // one pixel of overlap
    collision_pass();
    EXPECT_EQ(pairs.size(), 2u);
}

TEST_F(Tick, ThePassClearsChangesAndKeepsThePoolWhole) {
    // A crowd of scenery scattered inside and outside the keep area, ticked a while: the pool
    // holds all records, the area sum stays exact, and nothing is reported.
    for (int i = 0; i < 60; ++i)
        place_sprite(KIND_ROCK, static_cast<uint16_t>(45 + i % 8),
                     static_cast<int16_t>(i * 37 - 900), static_cast<int16_t>(i * 53 - 1200));
    for (int t = 0; t < 50; ++t) {
        test_clock += 40;
        frame_tick();
        ASSERT_EQ(pool_invariant_violation(), "") << "tick " << t;
        for (actor *a = world_list; a != nullptr; a = a->next)
            EXPECT_FALSE(a->flags & ACTOR_CHANGED);
    }
    EXPECT_EQ(check_report_count, 0u);
    EXPECT_LT(world_list_length(), 60) << "scenery far from the view was culled";
}

TEST_F(Tick, ARandomRiderDrawsItsPlaceOnlyOnceItHasARecord) {
    // A one in 666 chance, then the place above the view: that second draw is made only for a
    // rider who got a record, so a full pool leaves the stream one draw further on, not two.
    for (const bool pool_full : {false, true}) {
        SCOPED_TRACE(pool_full ? "pool full" : "records free");
        world_fresh();
        if (pool_full) pool_fill();
        random_next_returns(0); // the chance comes up
        const uint32_t before = random_state;
        random_number();
        const uint32_t after_chance = random_state;
        const int16_t place = random_below(view_width);
        const uint32_t after_place = random_state;
        random_seed(before);
        const int length = world_list_length();

        random_rider();
        EXPECT_EQ(random_state, pool_full ? after_chance : after_place);
        EXPECT_EQ(world_list_length(), pool_full ? length : length + 1);
        if (!pool_full) {
            EXPECT_EQ(world_list->kind, KIND_SNOWBOARDER);
            EXPECT_EQ(world_list->appearance, BOARD_LEFT);
            EXPECT_EQ(world_list->x, camera_x - view_origin_x + place);
            EXPECT_EQ(world_list->y, camera_y - view_origin_y - 60);
        }
    }
}

TEST_F(Tick, AFreeActorOfAPlacementKindIsReported) {
    actor *chair = actor_create_with_appearance(KIND_LIFT_CHAIR, 39);
    actor_move(chair, 0, 0, 0);
    const actor before = *chair;
    actor_pass();
    EXPECT_EQ(check_report_count, 1u);
    EXPECT_EQ(chair->x, before.x);
    EXPECT_EQ(chair->appearance, before.appearance);
}

} // namespace
