/*
 * Checks where new actors appear, which kind and sprite they get, and when none is placed. Random
 * numbers come from one shared stream, random_state, so most tests seed it, call the code, and
 * compare the result or the state left behind with a replay from the same seed. The pieces are
 * tested first: the stream, the position beyond the window's edge, the zone's chooser, the density
 * cap and the sprite. The later tests run spawn_band, which puts these together in a fixed order
 * of draws. The camera and total_sprite_area are globals that steer the outcome, so they must be
 * set before the call under test.
 */
#include <gtest/gtest.h>

#include <set>

#include "shell/platform.h"
#include "sim/spawn.h"
#include "support/play_fixture.h"
#include "support/world_fixture.h"
#include "world/actor.h"
#include "world/camera.h"
#include "world/sprites.h"

namespace {

class Spawn : public testing::Test {
  protected:
    // The tests compare check_report_count with a plain 0 or 1, not with a difference, so it has
    // to stand at zero when a test begins.
    void SetUp() override { play_fresh(); }
    void TearDown() override { play_done(); }
};

TEST_F(Spawn, StreamFromSeedOneStartsWithTheClassicValues) {
    random_seed(1);
    // The values follow from state = state * 214013 + 2531011, returning bits 16 to 30. From seed
    // 1 the state becomes 2745024, and shifted right by 16 that is 41; from seed 0 it becomes
    // 2531011, which gives 38.
    const int16_t expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
    for (int16_t v : expected)
        EXPECT_EQ(random_number(), v);
    random_seed(0);
    const int16_t from_zero[] = {38, 7719, 21238};
    for (int16_t v : from_zero)
        EXPECT_EQ(random_number(), v);
}

TEST_F(Spawn, StreamNeverLeavesFifteenBits) {
    random_seed(0xdeadbeef);
    std::set<int16_t> seen;
    for (int i = 0; i < 100000; ++i) {
        const int16_t v = random_number();
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 32767);
        seen.insert(v);
    }
    // Of the 32768 possible values, 100000 even draws would meet about 31200, so 30000 leaves some
    // room.
    EXPECT_GT(seen.size(), 30000u); // not stuck in a short cycle
}

TEST_F(Spawn, RandomBelowIsTheRemainderOfOneDraw) {
    for (int16_t n : {int16_t{1}, int16_t{2}, int16_t{3}, int16_t{7}, int16_t{666}, int16_t{1000},
                      int16_t{32767}}) {
        random_seed(77);
        int16_t lowest = n, highest = -1;
        for (int i = 0; i < 20000; ++i) {
            // Keeping the state lets the same draw be repeated below. Rewinding and drawing once
            // must give the same remainder, and it leaves the stream one draw further on for the
            // next pass.
            const uint32_t before = random_state;
            const int16_t r = random_below(n);
            ASSERT_GE(r, 0);
            ASSERT_LT(r, n);
            lowest = std::min(lowest, r);
            highest = std::max(highest, r);
            random_seed(before);
            ASSERT_EQ(r, random_number() % n) << "one draw per call, n " << n;
        }
        EXPECT_EQ(lowest, 0) << n;
        // With n = 32767, 20000 draws cannot be counted on to meet the top value, so the upper end
        // is checked for the small bounds.
        if (n <= 1000) {
            EXPECT_EQ(highest, n - 1) << n;
        }
    }
}

TEST_F(Spawn, ControlledDrawsGiveTheAskedValue) {
    // The fixture's control of the stream, which the chooser tables below rely on.
    for (int16_t v : {int16_t{0}, int16_t{1}, int16_t{999}, int16_t{32767}}) {
        random_next_returns(v);
        EXPECT_EQ(random_number(), v);
    }
}

struct position_case {
    int dir;
    int16_t fixed; // the coordinate across the edge
    bool fixed_is_x;
    int16_t base;  // the other coordinate before the random offset
    int16_t bound; // the random offset's bound
};

TEST_F(Spawn, PositionLiesSixtyBeyondTheEdgeAtARandomPlaceAlongIt) {
    // 640 x 480: view origin (320, 160); the camera at (100, 200) shows world (-220, 40) at the
    // window's top-left pixel.
    camera_x = 100;
    camera_y = 200;
    // The visible world runs from (-220, 40) to (420, 520). Sixty beyond each edge gives x = -220
    // - 60 = -280 and 420 + 60 = 480, and y = 40 - 60 = -20 and 520 + 60 = 580. The left and right
    // edges are 480 long, the top and bottom 640.
    const position_case cases[] = {
        {DIRECTION_LEFT, -280, true, 40, 480},
        {DIRECTION_RIGHT, 480, true, 40, 480},
        {DIRECTION_UP, -20, false, -220, 640},
        {DIRECTION_DOWN, 580, false, -220, 640},
    };
    for (const position_case &c : cases) {
        // Seed 777 draws 2575: 175 below 480 but 15 below 640, so it tells the view's height
        // from its width.
        for (uint32_t seed : {1u, 99u, 123456u, 777u}) {
            // The offset is drawn first by itself, then the seed is set again so that
            // spawn_position makes the same draw. This holds as long as the position takes its
            // offset from the first draw.
            random_seed(seed);
            const int16_t offset = random_below(c.bound);
            random_seed(seed);
            const world_point p = spawn_position(c.dir);
            EXPECT_EQ(c.fixed_is_x ? p.x : p.y, c.fixed) << "direction " << c.dir;
            EXPECT_EQ(c.fixed_is_x ? p.y : p.x, c.base + offset) << "direction " << c.dir;
        }
    }
    EXPECT_EQ(check_report_count, 0u);
}

TEST_F(Spawn, UnknownDirectionIsReportedAndGivesTheTopLeftPoint) {
    camera_x = 100;
    camera_y = 200;
    // The directions are 0 to 3, so 4 is the first value outside them. The point returned is the
    // window's top-left pixel in world coordinates, with no sixty added and no random offset.
    const world_point p = spawn_position(4);
    EXPECT_EQ(check_report_count, 1u);
    EXPECT_EQ(p.x, -220);
    EXPECT_EQ(p.y, 40);
}

struct zone_case {
    int16_t x, y;
    int32_t (*chooser)();
};

TEST_F(Spawn, ZonesHaveInclusiveBoundsAndFallBackToTheOpenSlope) {
    // Points on a zone's corners and edges are paired with points one unit outside. The rows pin
    // slalom to x -576 to -320 and y 640 to 8640, tree slalom to x 320 to 512 and free-style to x
    // -160 to 160, both with y 640 to 16640. Choosers are compared by address, so each zone needs
    // a function of its own.
    const zone_case cases[] = {
        {-320, 8640, choose_slalom_zone},
        {-576, 640, choose_slalom_zone},
        {-448, 4000, choose_slalom_zone},
        {-319, 8640, choose_general},
        {-320, 8641, choose_general},
        {-577, 640, choose_general},
        {-320, 639, choose_general},
        {320, 640, choose_tree_slalom_zone},
        {512, 16640, choose_tree_slalom_zone},
        {513, 1000, choose_general},
        {319, 1000, choose_general},
        {400, 16641, choose_general},
        {160, 640, choose_freestyle_zone},
        {-160, 16640, choose_freestyle_zone},
        {0, 8000, choose_freestyle_zone},
        {160, 639, choose_general},
        {161, 700, choose_general},
        {-161, 700, choose_general},
        {0, 16641, choose_general},
        {0, 0, choose_general},
        {-30000, -30000, choose_general},
    };
    for (const zone_case &c : cases)
        EXPECT_EQ(spawn_chooser_at(c.x, c.y), c.chooser) << c.x << ", " << c.y;
}

struct cap_case {
    const char *name;
    int32_t (*chooser)();
    int32_t cap; // sprite area allowed with a 640 x 480 view
};

TEST_F(Spawn, DensityCapAllowsExactlyTheCapAndNothingAbove) {
    // The area is (640 + 240) x (480 + 240) = 633600. The caps below are fractions of it: a 32nd
    // is 19800 for the open slope and free-style, a 64th is 9900 for slalom, and a 16th is 39600
    // for tree slalom.
    ASSERT_EQ(keep_area_pixels, 633600);
    const cap_case cases[] = {
        {"open slope", choose_general, 19800},
        {"slalom", choose_slalom_zone, 9900},
        {"tree slalom", choose_tree_slalom_zone, 39600},
        {"free-style", choose_freestyle_zone, 19800},
    };
    for (const cap_case &c : cases) {
        // The total is forced by hand with no sprites behind it, so it is put back to 0 after the
        // loop.
        total_sprite_area = c.cap;
        EXPECT_NE(c.chooser(), CHOICE_NOTHING) << c.name;
        total_sprite_area = c.cap + 1;
        random_seed(5);
        EXPECT_EQ(c.chooser(), CHOICE_NOTHING) << c.name;
        EXPECT_EQ(random_state, 5u) << c.name << ": nothing is drawn over the cap";
    }
    total_sprite_area = 0;
}

TEST_F(Spawn, CapFollowsTheViewSize) {
    play_fresh(1600, 1200);
    // (1600 + 240) x (1200 + 240) / 32 = 82,800
    total_sprite_area = 82800;
    EXPECT_NE(choose_general(), CHOICE_NOTHING);
    total_sprite_area = 82801;
    EXPECT_EQ(choose_general(), CHOICE_NOTHING);
    total_sprite_area = 0;
}

struct draw_case {
    int16_t draw;
    int32_t result;
};

// Each row: the chooser's draw (a raw stream value; the chooser takes its remainder) and the
// kind it must give.
void expect_table(int32_t (*chooser)(), std::initializer_list<draw_case> rows, const char *name) {
    // The rows' draws must be values the stream can return, 0 to 32767, because
    // random_next_returns sets up the raw number before the chooser reduces it.
    for (const draw_case &row : rows) {
        random_next_returns(row.draw);
        EXPECT_EQ(chooser(), row.result) << name << " draw " << row.draw;
    }
}

TEST_F(Spawn, GeneralChooserBoundaries) {
    // Each pair of rows is the first and last draw of one kind's range, so moving a limit by one
    // breaks a row. Out of 1000, kind 13 takes 50 to 499, which is 45 percent, while kind 2 takes
    // the last ten, 1 percent.
    expect_table(choose_general,
                 {{0, 10},
                  {49, 10},
                  {50, 13},
                  {499, 13},
                  {500, 15},
                  {699, 15},
                  {700, 11},
                  {749, 11},
                  {750, 14},
                  {949, 14},
                  {950, 16},
                  {969, 16},
                  {970, 1},
                  {989, 1},
                  {990, 2},
                  {999, 2}},
                 "open slope");
}

TEST_F(Spawn, FreestyleChooserBoundaries) {
    expect_table(choose_freestyle_zone,
                 {{0, 10},
                  {1, 10},
                  {2, 13},
                  {19, 13},
                  {20, 15},
                  {49, 15},
                  {50, 11},
                  {59, 11},
                  {60, 14},
                  {79, 14},
                  {80, 16},
                  {99, 16}},
                 "free-style");
}

TEST_F(Spawn, TreeSlalomIsAForestWithTheOddDog) {
    // Draws 64 and 127 must give the same kinds as 0 and 63, which shows that the draw wraps round
    // and is not compared as it stands.
    expect_table(choose_tree_slalom_zone, {{0, 2}, {1, 13}, {63, 13}, {64, 2}, {127, 13}},
                 "tree slalom");
}

TEST_F(Spawn, SlalomZoneGetsOnlySnowPatchesWithoutDrawing) {
    // The state must still be 9 afterwards: a draw added here would shift the random numbers of
    // whatever is spawned next.
    random_seed(9);
    EXPECT_EQ(choose_slalom_zone(), KIND_SNOW_PATCH);
    EXPECT_EQ(random_state, 9u);
}

struct sprite_case {
    int32_t kind;
    int16_t draw;
    uint16_t sprite;
};

TEST_F(Spawn, ObstacleSpritesByKindAndDraw) {
    const sprite_case cases[] = {
        {KIND_TREE, 0, 50}, {KIND_TREE, 1, 51}, {KIND_TREE, 2, 49}, {KIND_TREE, 7, 49},
        {KIND_ROCK, 0, 46}, {KIND_ROCK, 1, 45}, {KIND_ROCK, 3, 45}, {KIND_BUMP, 0, 48},
        {KIND_BUMP, 1, 47}, {KIND_BUMP, 2, 47},
    };
    for (const sprite_case &c : cases) {
        random_next_returns(c.draw);
        EXPECT_EQ(obstacle_sprite(c.kind), c.sprite) << c.kind << " draw " << c.draw;
    }
    // Snow patches and ramps have one sprite each, so asking for it must leave the stream alone. A
    // dog is a moving kind with no obstacle sprite; the request is reported and gives 0.
    random_seed(3);
    EXPECT_EQ(obstacle_sprite(KIND_SNOW_PATCH), 27);
    EXPECT_EQ(obstacle_sprite(KIND_RAMP), 52);
    EXPECT_EQ(random_state, 3u);
    EXPECT_EQ(check_report_count, 0u);
    EXPECT_EQ(obstacle_sprite(KIND_DOG), 0);
    EXPECT_EQ(check_report_count, 1u);
}

// Replays one band request from the parts it is made of, in the order of its draws.
struct expected_band {
    world_point at;
    int32_t kind;
    uint16_t sprite; // static kinds
    uint32_t state_after;
};

// Predicts what spawn_band will do, without placing an actor. It reads the camera and
// total_sprite_area, so both must already be as the real call will find them, and it moves the
// stream, so the caller must seed again before that call.
expected_band replay_band(uint32_t seed, int dir) {
    random_seed(seed);
    expected_band e{};
    e.at = spawn_position(dir);
    e.kind = spawn_chooser_at(e.at.x, e.at.y)();
    // Kinds up to KIND_WALKING_TREE move and have an appearance in place of an obstacle sprite.
    // Asking for a sprite for them would raise a report and could upset the expected state.
    if (e.kind > KIND_WALKING_TREE) e.sprite = obstacle_sprite(e.kind);
    e.state_after = random_state;
    return e;
}

TEST_F(Spawn, BandDrawsPositionThenKindThenSprite) {
    std::set<int32_t> kinds;
    for (uint32_t seed = 1; seed <= 300; ++seed) {
        play_fresh();
        // With the camera at x 3000, bands appear at x 2620 to 3380, far to the right of the
        // zones, which end at x 512.
        camera_y = 3000; // open slope below and beside the runs
        camera_x = 3000;
        const int dir = static_cast<int>(seed % 4);
        const expected_band e = replay_band(seed, dir);
        random_seed(seed);
        actor *a = spawn_band(dir);
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(random_state, e.state_after);
        EXPECT_EQ(a->x, e.at.x);
        EXPECT_EQ(a->y, e.at.y);
        EXPECT_EQ(a->z, 0);
        EXPECT_EQ(a->kind, e.kind);
        kinds.insert(a->kind);
        if (e.kind <= KIND_WALKING_TREE) {
            EXPECT_EQ(a->appearance, kind_default_appearance[e.kind]);
        } else {
            EXPECT_EQ(a->sprite_id, e.sprite);
        }
        EXPECT_EQ(pool_invariant_violation(), "");
    }
    // Enough seeds to meet the common kinds, static and moving.
    for (int32_t k : {KIND_TREE, KIND_ROCK, KIND_BUMP, KIND_WALKING_TREE})
        EXPECT_TRUE(kinds.count(k)) << k;
}

TEST_F(Spawn, MovingKindsGetTheirDefaultAppearance) {
    // Here the result column holds the expected appearance, not the kind. The draws 0, 970 and 990
    // are the first of the open slope's ranges for kinds 10, 1 and 2.
    const draw_case rows[] = {{0, 60}, {970, 22}, {990, 27}};
    for (const draw_case &row : rows) {
        play_fresh();
        camera_x = 3000;
        camera_y = 3000;
        // The position draw comes first; make the chooser's draw the asked one by replaying.
        for (uint32_t seed = 1;; ++seed) {
            // Tries seeds until the second draw, the chooser's, has the wanted remainder. Setting
            // the next draw directly would not do, as the position would use it up.
            random_seed(seed);
            spawn_position(DIRECTION_DOWN);
            if (random_below(1000) != row.draw) continue;
            random_seed(seed);
            actor *a = spawn_band(DIRECTION_DOWN);
            ASSERT_NE(a, nullptr);
            EXPECT_EQ(a->appearance, row.result);
            break;
        }
    }
}

TEST_F(Spawn, SlalomCorridorReceivesOnlySnowPatches) {
    // The camera in the middle of the slalom corridor: bands below the view fall partly into
    // the corridor and partly beside it.
    int in_corridor = 0, beside = 0;
    // Seeded once outside the loop so that the 600 bands land in different places. They fall at x
    // -768 to -129, 640 values of which the corridor covers 257, so about 240 are expected inside;
    // y is 2780 or 3380, within the slalom's length.
    random_seed(4242);
    for (int i = 0; i < 600; ++i) {
        world_fresh();
        camera_x = -448;
        camera_y = 3000;
        actor *a = spawn_band(i % 2 ? DIRECTION_DOWN : DIRECTION_UP);
        if (a == nullptr) continue;
        if (a->x >= -576 && a->x <= -320) {
            ++in_corridor;
            EXPECT_EQ(a->kind, KIND_SNOW_PATCH);
            EXPECT_EQ(a->sprite_id, 27);
        } else {
            ++beside;
        }
    }
    EXPECT_GT(in_corridor, 100);
    EXPECT_GT(beside, 100);
}

TEST_F(Spawn, CrowdedSlopeGetsNothingButStillDrawsThePosition) {
    camera_y = 3000;
    camera_x = 3000;
    // One above the open slope's cap of 19800, so the chooser gives nothing before it draws.
    total_sprite_area = 19801;
    random_seed(11);
    EXPECT_EQ(spawn_band(DIRECTION_DOWN), nullptr);
    random_seed(11);
    random_number(); // the position's draw alone
    const uint32_t after_one = random_state;
    random_seed(11);
    spawn_band(DIRECTION_DOWN);
    EXPECT_EQ(random_state, after_one);
    EXPECT_EQ(world_list_length(), 0);
    total_sprite_area = 0;
}

TEST_F(Spawn, ExhaustedPoolPlacesNothingAfterTheDraws) {
    camera_y = 3000;
    camera_x = 3000;
    for (int i = 0; i < ACTOR_POOL_SIZE; ++i)
        ASSERT_NE(place_sprite(KIND_TREE, 49, 0, 0), nullptr);
    // The trees just placed raised the total. Without this reset the cap could stop the spawn
    // before the kind and sprite draws, and the full pool would never be reached.
    total_sprite_area = 0; // room under the cap, none in the pool
    const uint32_t seed = 21;
    const expected_band e = replay_band(seed, DIRECTION_DOWN);
    random_seed(seed);
    EXPECT_EQ(spawn_band(DIRECTION_DOWN), nullptr);
    // The full pool is met after the position, kind and sprite are drawn, so the stream ends where
    // a successful spawn would leave it. The single report comes from the failed placement.
    EXPECT_EQ(random_state, e.state_after);
    EXPECT_EQ(check_report_count, 1u);
}

} // namespace
