// A whole game run headless: a new game on a 640 x 480 view, the player steered straight down
// the fall line for 2,000 ticks with a fixed seed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "play/player.h"
#include "shell/platform.h"
#include "sim/layout.h"
#include "sim/spawn.h"
#include "sim/tick.h"
#include "support/play_fixture.h"
#include "support/redraw_fixture.h"
#include "support/world_fixture.h"
#include "world/actor.h"
#include "world/camera.h"
#include "world/placement.h"

namespace {

std::vector<int> bands;

struct seen_actor {
    int32_t kind;
    int16_t x, y;
};

// Live actors that stand for themselves (no ghosts, nothing dead).
std::map<actor *, seen_actor> live_actors() {
    std::map<actor *, seen_actor> m;
    for (actor *a = world_list; a != nullptr; a = a->next)
        if (!(a->flags & (ACTOR_GHOST | ACTOR_DEAD))) m[a] = {a->kind, a->x, a->y};
    return m;
}

bool band_kind(int32_t k) {
    return k == KIND_WANDERER || k == KIND_DOG || k == KIND_WALKING_TREE ||
           (k >= KIND_SNOW_PATCH && k <= KIND_RAMP && k != KIND_GATE_FLAG);
}

bool static_kind(int32_t k) {
    return k >= KIND_SNOW_PATCH;
}

// Keeps the figure heading down the fall line: on the snow and not lying crashed.
void steer_down() {
    actor *p = player_actor;
    if (p == nullptr || p->z > 0) return;
    if (p->appearance != POSE_DOWN) player_down();
}

// The frame tick up to its redraw: there is no window here, so nothing is ever shown and
// every actor that leaves the keep area is culled at once.
void tick_without_drawing() {
    test_clock += 40;
    previous_tick_time = current_tick_time;
    elapsed_time = static_cast<int32_t>(test_clock - current_tick_time);
    current_tick_time = test_clock;
    world_update();
    redraw_permit = true;
}

// Played headless (the world update alone, nothing ever shows, so everything that leaves
// the keep area goes at once) or with the whole frame tick drawing into a memory window (what
// shows is ghosted and erased before it can go).
class Scenario : public testing::TestWithParam<bool> {
  protected:
    void SetUp() override {
        if (drawing()) {
            redraw_fresh(640, 480);
            play_state_clear();
        } else {
            play_fresh(640, 480);
        }
        bands.clear();
        band_request_observer = [](int d) { bands.push_back(d); };
        // A finished run enters its high-score table and shows it: both stay inside the test.
        char dir[] = "/tmp/vok-scenario-XXXXXX";
        ASSERT_NE(mkdtemp(dir), nullptr);
        config_dir = dir;
        setenv("XDG_CONFIG_HOME", dir, 1);
        message_box_answerer = [](const char *, const char *, message_box_style) { return 1; };
    }
    void TearDown() override {
        message_box_answerer = nullptr;
        std::filesystem::remove_all(config_dir);
        band_request_observer = nullptr;
        play_done();
        if (drawing()) redraw_teardown();
    }
    static bool drawing() { return GetParam(); }
    std::string config_dir;
    static void advance() {
        if (drawing()) {
            test_clock += 40;
            frame_tick();
        } else {
            tick_without_drawing();
        }
    }
};

INSTANTIATE_TEST_SUITE_P(Game, Scenario, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool> &i) {
                             return i.param ? "Drawn" : "Headless";
                         });

TEST_P(Scenario, StraightDownForTwoThousandTicks) {
    test_clock = 123456; // the seed of the game
    ASSERT_TRUE(game_reset());
    ASSERT_TRUE(new_game());
    ASSERT_NE(player_actor, nullptr);
    steer_down();
    ASSERT_EQ(player_actor->appearance, POSE_DOWN);

    int spawned = 0;
    int travelled = 0;
    int16_t last_camera_y = camera_y;
    int16_t last_player_y = player_actor->y;
    std::set<int> placements_seen;
    int shown = 0; // actors found on screen after a tick
    for (int tick = 0; tick < 2000; ++tick) {
        const std::map<actor *, seen_actor> before = live_actors();
        const size_t bands_before = bands.size();
        advance();

        ASSERT_EQ(pool_invariant_violation(), "") << "tick " << tick;
        ASSERT_EQ(check_report_count, 0u) << "tick " << tick << " line " << check_report_last_line;

        if (player_actor == nullptr) {
            // Only the monster far down the slope takes the player; it waits beyond y 32000.
            ASSERT_GT(last_player_y, 31000) << "player lost at tick " << tick;
        } else {
            last_player_y = player_actor->y;
            ASSERT_EQ(tracked_actor, player_actor);
            ASSERT_EQ(camera_x, player_actor->x) << "tick " << tick;
            ASSERT_EQ(camera_y, player_actor->y) << "tick " << tick;
        }
        // Heading down, the camera never moves up or sideways, so every band is at the bottom.
        const int16_t moved = static_cast<int16_t>(camera_y - last_camera_y);
        ASSERT_GE(moved, 0);
        travelled += moved;
        last_camera_y = camera_y;
        for (size_t i = bands_before; i < bands.size(); ++i)
            ASSERT_EQ(bands[i], DIRECTION_DOWN) << "tick " << tick;

        // Whatever the bands placed this tick stands 60 pixels below the bottom of the view.
        for (const auto &[a, now] : live_actors()) {
            if (a->placement != nullptr) {
                placements_seen.insert(static_cast<int>(a->placement - placement_store));
                continue;
            }
            if (!band_kind(now.kind)) continue;
            const auto old = before.find(a);
            const bool fresh =
                old == before.end() ||
                (static_kind(now.kind) && (old->second.x != now.x || old->second.y != now.y ||
                                           old->second.kind != now.kind));
            if (!fresh) continue;
            ++spawned;
            ASSERT_GT(bands.size(), bands_before) << "an obstacle without a band, tick " << tick;
            ASSERT_EQ(now.y, static_cast<int16_t>(camera_y + 380)) << "tick " << tick;
            ASSERT_GE(now.x, camera_x - 320);
            ASSERT_LT(now.x, camera_x + 320);
        }

        // Culling: nothing lingers far outside the keep area. The cull runs before the player's
        // step moves the camera, so what is left may lie up to one step beyond it.
        for (actor *a = world_list; a != nullptr; a = a->next) {
            if (a->flags & ACTOR_ON_SCREEN) ++shown;
            if (a == player_actor || (a->flags & (ACTOR_GHOST | ACTOR_DEAD))) continue;
            rect far = keep_area;
            far.left -= 64;
            far.top -= 64;
            far.right += 64;
            far.bottom += 64;
            ASSERT_TRUE(rect_overlap(actor_screen_rect(a), far))
                << "kind " << a->kind << " at " << a->x << ", " << a->y << " tick " << tick;
        }
        steer_down();
    }

    // The player went a long way down; many more obstacles came and went than the pool holds.
    EXPECT_GT(travelled, 10000);
    if (drawing()) {
        EXPECT_GT(shown, 2000);
    } else {
        EXPECT_EQ(shown, 0);
    }
    EXPECT_GT(static_cast<int>(bands.size()), 150);
    EXPECT_GT(spawned, ACTOR_POOL_SIZE);
    EXPECT_LE(world_list_length(), ACTOR_POOL_SIZE);
    // The free-style run's banners at the start and the towers of the lift came into view.
    EXPECT_TRUE(
        placements_seen.count(static_cast<int>(freestyle_list.first + 1 - placement_store)));
    EXPECT_TRUE(
        placements_seen.count(static_cast<int>(freestyle_list.first + 2 - placement_store)));
    EXPECT_TRUE(
        placements_seen.count(static_cast<int>(lift_tower_list.first + 1 - placement_store)));
}

} // namespace
