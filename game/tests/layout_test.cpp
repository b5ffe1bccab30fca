/*
 * Checks the course a new game lays out, and how its entries become actors and vanish again as the
 * camera moves. Layout builds a world for a given view size, and the first tests walk the lists in
 * placement_store against literal positions. BringIn starts with an empty store and passes
 * hand-made placements to the bring-in, scan and removal code. The last tests move the player with
 * scan_at and hold the lists against the keep area through expect_window_filled. World, lists,
 * camera and random state are globals, so the tests rely on the reset in SetUp, and the expected
 * numbers belong to a 640 x 480 view unless a test starts another.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "play/motion.h"
#include "play/player.h"
#include "play/runs.h"
#include "shell/platform.h"
#include "sim/layout.h"
#include "sim/spawn.h"
#include "sim/tick.h"
#include "support/play_fixture.h"
#include "support/world_fixture.h"
#include "world/actor.h"
#include "world/camera.h"
#include "world/placement.h"
#include "world/sprites.h"

namespace {

class Layout : public testing::Test {
  protected:
    void SetUp() override { start(640, 480); }
    void TearDown() override { play_done(); }

    // The order matters: the view size must be set before new_game, which derives the sign
    // positions from it. A failed ASSERT leaves just this function, so a test body that calls
    // start itself carries on after the failure.
    static void start(int width, int height) {
        play_fresh(width, height);
        ASSERT_TRUE(game_reset());
        ASSERT_TRUE(new_game());
    }
};

// Holds what differs between static placements; expect_static requires height, speeds and actor
// link to be zero or null.
struct expected_placement {
    int32_t kind;
    uint16_t sprite_id;
    int16_t x, y;
};

// Lists are half-open: end points one past the last entry, so an empty list has end equal to
// first.
int list_length(const placement_list &l) {
    return static_cast<int>(l.end - l.first);
}

// The sprite pointer is checked against sprite_id because a placement carries both and they must
// agree. The null actor means these checks belong before the first scan, while new_game has laid
// out the entries but brought none of them in.
void expect_static(const placement *p, const expected_placement &e, const char *what) {
    EXPECT_EQ(p->kind, e.kind) << what;
    EXPECT_EQ(p->sprite_id, e.sprite_id) << what;
    EXPECT_EQ(p->sprite, &sprite_table[e.sprite_id]) << what;
    EXPECT_EQ(p->x, e.x) << what;
    EXPECT_EQ(p->y, e.y) << what;
    EXPECT_EQ(p->z, 0) << what;
    EXPECT_EQ(p->dx, 0) << what;
    EXPECT_EQ(p->dy, 0) << what;
    EXPECT_EQ(p->dz, 0) << what;
    EXPECT_EQ(p->actor, nullptr) << what;
}

// Returns the first match in list order, or null. Ghosts and actors marked dead are passed over,
// so a sprite that is merely waiting for the removal pass counts as gone.
actor *find_sprite(uint16_t sprite_id) {
    for (actor *a = world_list; a != nullptr; a = a->next)
        if (!(a->flags & (ACTOR_GHOST | ACTOR_DEAD)) && a->sprite_id == sprite_id) return a;
    return nullptr;
}

TEST_F(Layout, NewGameMakesThePlayerAndFillsTheStoreInOrder) {
    ASSERT_NE(player_actor, nullptr);
    EXPECT_EQ(tracked_actor, player_actor);
    EXPECT_EQ(player_actor->kind, KIND_PLAYER);
    EXPECT_EQ(player_actor->appearance, POSE_LEFT);
    EXPECT_EQ(player_actor->x, 0);
    EXPECT_EQ(player_actor->y, 0);
    EXPECT_EQ(player_actor->z, 0);
    EXPECT_FALSE(paused);
    EXPECT_FALSE(freestyle_active);

    EXPECT_EQ(placement_count, 119);
    const placement_list *lists[] = {&slalom_list, &tree_slalom_list, &freestyle_list,
                                     &lift_tower_list, &chair_monster_list};
    // The slalom's 29 are a sign, two start banners, 24 gates and two finish banners; the tree
    // slalom has 39 gates and so 44. The last list holds 24 chairs and 4 monsters. Together 29 +
    // 44 + 5 + 13 + 28 = 119.
    const int lengths[] = {29, 44, 5, 13, 28};
    // next carries the end of one list to the start of the following one, so a gap, an overlap or
    // a changed building order fails here.
    placement *next = placement_store;
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(lists[i]->first, next) << "list " << i;
        EXPECT_EQ(lists[i]->cursor, lists[i]->first) << "list " << i;
        EXPECT_EQ(list_length(*lists[i]), lengths[i]) << "list " << i;
        next = lists[i]->end;
    }
    EXPECT_EQ(next, placement_store + 119);
    EXPECT_EQ(pool_invariant_violation(), "");
    EXPECT_EQ(check_report_count, 0u);
}

TEST_F(Layout, SlalomRun) {
    // The sign's place follows from the view: with the origin at (320, 160) it stands 60 inside
    // the edges, at x -(320 - 60) = -260 and y 480 - 160 - 60 = 260.
    const placement *p = slalom_list.first;
    expect_static(p++, {KIND_MARKER, 61, -260, 260}, "sign");
    expect_static(p++, {KIND_MARKER, 57, -576, 640}, "start left");
    expect_static(p++, {KIND_MARKER, 58, -320, 640}, "start right");
    EXPECT_EQ(slalom_first_gate, p);
    // Gates alternate between the two arrows, starting with sprite 23 on the left, 320 rows apart.
    // The first is 320 below the start line at 640, and the last, i = 23, is at 960 + 7360 = 8320,
    // which puts the finish at 8640 one more step down.
    for (int i = 0; i < 24; ++i) {
        const bool left_arrow = i % 2 == 0;
        expect_static(p++,
                      {KIND_GATE_FLAG, static_cast<uint16_t>(left_arrow ? 23 : 24),
                       static_cast<int16_t>(left_arrow ? -496 : -400),
                       static_cast<int16_t>(960 + 320 * i)},
                      "gate");
    }
    EXPECT_EQ(p[-1].y, 8320);
    EXPECT_EQ(p[-1].sprite_id, 24);
    expect_static(p++, {KIND_MARKER, 59, -576, 8640}, "finish left");
    expect_static(p++, {KIND_MARKER, 60, -320, 8640}, "finish right");
    EXPECT_EQ(p, slalom_list.end);
}

TEST_F(Layout, TreeSlalomRun) {
    const placement *p = tree_slalom_list.first;
    expect_static(p++, {KIND_MARKER, 62, 260, 260}, "sign");
    expect_static(p++, {KIND_MARKER, 57, 320, 640}, "start left");
    expect_static(p++, {KIND_MARKER, 58, 512, 640}, "start right");
    EXPECT_EQ(tree_slalom_first_gate, p);
    // An odd number of gates means the run ends on the same arrow as it began: i = 38 is even, so
    // sprite 23 at x 400, and y is 1040 + 400 * 38 = 16240. The finish follows 400 further down.
    for (int i = 0; i < 39; ++i) {
        const bool left_arrow = i % 2 == 0;
        expect_static(p++,
                      {KIND_GATE_FLAG, static_cast<uint16_t>(left_arrow ? 23 : 24),
                       static_cast<int16_t>(left_arrow ? 400 : 432),
                       static_cast<int16_t>(1040 + 400 * i)},
                      "gate");
    }
    EXPECT_EQ(p[-1].y, 16240);
    EXPECT_EQ(p[-1].sprite_id, 23);
    EXPECT_EQ(p[-1].x, 400);
    expect_static(p++, {KIND_MARKER, 59, 320, 16640}, "finish left");
    expect_static(p++, {KIND_MARKER, 60, 512, 16640}, "finish right");
    EXPECT_EQ(p, tree_slalom_list.end);
}

TEST_F(Layout, FreestyleRunAndLiftTowers) {
    const expected_placement freestyle[] = {{KIND_MARKER, 63, 0, 260},
                                            {KIND_MARKER, 57, -160, 640},
                                            {KIND_MARKER, 58, 160, 640},
                                            {KIND_MARKER, 59, -160, 16640},
                                            {KIND_MARKER, 60, 160, 16640}};
    for (int i = 0; i < 5; ++i)
        expect_static(freestyle_list.first + i, freestyle[i], "free-style");
    // Thirteen towers 2048 apart reach from -1024 to -1024 + 2048 * 12 = 23552, which still fits
    // the 16-bit y.
    for (int i = 0; i < 13; ++i)
        expect_static(lift_tower_list.first + i,
                      {KIND_TREE, 64, -128, static_cast<int16_t>(-1024 + 2048 * i)}, "tower");
    EXPECT_EQ(lift_tower_list.first[12].y, 23552);
}

TEST_F(Layout, ChairsRunBothWaysAndMonstersWaitFarOut) {
    const placement *p = chair_monster_list.first;
    int up = 0, down = 0;
    // The lowest 16-bit value, so that the first chair passes the order check whatever its y.
    int16_t last_y = -32768;
    for (; p < chair_monster_list.first + 24; ++p) {
        EXPECT_EQ(p->kind, KIND_LIFT_CHAIR);
        EXPECT_EQ(p->sprite_id, 0);
        EXPECT_EQ(p->sprite, &sprite_table[0]);
        EXPECT_EQ(p->z, 32);
        EXPECT_EQ(p->dx, 0);
        EXPECT_EQ(p->dz, 0);
        // Chairs start at tower rows. Adding 1024 first moves the top tower at -1024 to 0, which
        // makes the remainder test work for negative y too.
        EXPECT_EQ((p->y + 1024) % 2048, 0);
        EXPECT_GE(p->y, last_y); // ascending y, up chair before down chair at each tower
        last_y = p->y;
        // The sign of dy tells the direction, as y grows downhill. A chair going up has no place
        // at the top tower and one going down none at the bottom, so 13 towers give 12 of each.
        // The two columns, -112 and -144, lie 16 to either side of the towers at -128.
        if (p->dy == -2) {
            ++up;
            EXPECT_EQ(p->appearance, 39);
            EXPECT_EQ(p->x, -112);
            EXPECT_NE(p->y, -1024);
        } else {
            ++down;
            EXPECT_EQ(p->dy, 2);
            EXPECT_EQ(p->appearance, 41);
            EXPECT_EQ(p->x, -144);
            EXPECT_NE(p->y, 23552);
        }
    }
    EXPECT_EQ(up, 12);
    EXPECT_EQ(down, 12);
    EXPECT_EQ(chair_monster_list.first[0].y, -1024);
    EXPECT_EQ(chair_monster_list.first[0].dy, 2);
    EXPECT_EQ(chair_monster_list.first[1].y, 1024);
    EXPECT_EQ(chair_monster_list.first[1].dy, -2);
    EXPECT_EQ(chair_monster_list.first[23].y, 23552);
    EXPECT_EQ(chair_monster_list.first[23].dy, -2);

    // Continues with p where the chairs ended. The ascending y of the chairs stops here: the four
    // entries have y 0, 0, -2060 and 32060, so code that relies on that order can't assume it for
    // this whole list.
    const struct {
        int32_t kind;
        int16_t x, y;
    } monsters[] = {{7, -16060, 0}, {8, 16060, 0}, {5, 0, -2060}, {6, 0, 32060}};
    for (const auto &m : monsters) {
        EXPECT_EQ(p->kind, m.kind);
        EXPECT_EQ(p->sprite_id, 0);
        EXPECT_EQ(p->appearance, 42);
        EXPECT_EQ(p->x, m.x);
        EXPECT_EQ(p->y, m.y);
        EXPECT_EQ(p->z, 0);
        EXPECT_EQ(p->dx, 0);
        EXPECT_EQ(p->dy, 0);
        EXPECT_EQ(p->dz, 0);
        EXPECT_EQ(p->actor, nullptr);
        ++p;
    }
    EXPECT_EQ(p, chair_monster_list.end);
}

// These signs are plain actors with no placement behind them, so no list can bring them back once
// they are removed. The count of five at the end also shows that new_game has not yet brought in
// anything from the lists.
TEST_F(Layout, TopSignsStandAroundTheStart) {
    const struct {
        uint16_t sprite;
        int16_t x, y;
    } signs[] = {{53, -86, 0}, {54, -86, 14}, {55, 92, 30}, {56, 92, 66}};
    for (const auto &s : signs) {
        actor *a = find_sprite(s.sprite);
        ASSERT_NE(a, nullptr) << s.sprite;
        EXPECT_EQ(a->kind, KIND_MARKER);
        EXPECT_EQ(a->placement, nullptr);
        EXPECT_EQ(a->x, s.x) << s.sprite;
        EXPECT_EQ(a->y, s.y) << s.sprite;
        EXPECT_EQ(a->z, 0);
    }
    EXPECT_EQ(world_list_length(), 5); // the player and the four signs
}

TEST_F(Layout, LargeViewHoldsTheSignsInsideTheRuns) {
    start(1600, 1200);
    // With the origin at (800, 400) the plain sums would give x -740 and y 1200 - 400 - 60 = 740.
    // The x is held at the run's edge, -320, and the y, being past the start line at 640, becomes
    // 520.
    expect_static(slalom_list.first, {KIND_MARKER, 61, -320, 520}, "slalom sign");
    expect_static(tree_slalom_list.first, {KIND_MARKER, 62, 320, 520}, "tree-slalom sign");
    expect_static(freestyle_list.first, {KIND_MARKER, 63, 0, 520}, "free-style sign");
    EXPECT_EQ(placement_count, 119);
    // The rest of the layout does not depend on the view.
    EXPECT_EQ(slalom_first_gate->x, -496);
    EXPECT_EQ(slalom_first_gate->y, 960);
    EXPECT_EQ(tree_slalom_first_gate->x, 400);
    EXPECT_EQ(tree_slalom_first_gate->y, 1040);

    // The signs may stand on the start line itself; one row below it they go up to 520. A view
    // 1050 high has its origin at 350, so the signs would stand at 1050 - 350 - 60 = 640.
    for (const auto &[height, y] : {std::pair{1050, 640}, std::pair{1051, 520}}) {
        // At 1051 the origin is still 350, as the third is rounded down, so the sum is 641 and the
        // limit takes effect.
        SCOPED_TRACE(height);
        start(640, height);
        EXPECT_EQ(slalom_list.first->y, y);
        EXPECT_EQ(tree_slalom_list.first->y, y);
        EXPECT_EQ(freestyle_list.first->y, y);
    }
}

TEST_F(Layout, WideViewHoldsTheSignsAtTheRunEdges) {
    // A view of 1000 x 400 (origin (500, 133)) would put the slalom sign at -440 and the
    // tree-slalom sign at 440; both are held at the run edges. The sign y is 207.
    start(1000, 400);
    expect_static(slalom_list.first, {KIND_MARKER, 61, -320, 207}, "slalom sign");
    expect_static(tree_slalom_list.first, {KIND_MARKER, 62, 320, 207}, "tree-slalom sign");
}

// Fixes how much randomness a new game uses: seeding from the clock and drawing 39 * 3 = 117
// numbers must end in the same state. An extra draw anywhere in game_reset or new_game would shift
// the numbers that follow and fail here.
TEST_F(Layout, TreeSlalomGatesEachTakeThreeDraws) {
    test_clock = 424242;
    ASSERT_TRUE(game_reset());
    ASSERT_TRUE(new_game());
    // Saved before random_seed overwrites the state that new_game left.
    const uint32_t after = random_state;
    random_seed(424242);
    for (int i = 0; i < 39 * 3; ++i)
        random_number();
    EXPECT_EQ(after, random_state);
}

TEST_F(Layout, GameResetClearsTheGameState) {
    // The values up to the reset are chosen to differ from what a reset leaves, so a passing check
    // shows that the reset wrote the field. The clock is set to 777 because the reset takes both
    // the tick time and the random seed from it.
    test_clock = 777;
    camera_x = 50;
    camera_y = 60;
    band_accumulator_x = 7;
    band_accumulator_y = -9;
    fast_mode = true;
    freestyle_active = true;
    style_points_add(300);
    slalom_active = tree_slalom_active = true;
    run_time = 1234;
    timer_period = 500;
    redraw_permit = false;
    paused = true;
    current_tick_time = 1;

    EXPECT_TRUE(game_reset());
    EXPECT_EQ(current_tick_time, 777u);
    EXPECT_EQ(world_list, nullptr);
    EXPECT_EQ(player_actor, nullptr);
    EXPECT_EQ(tracked_actor, nullptr);
    EXPECT_EQ(total_sprite_area, 0);
    EXPECT_EQ(placement_count, 0);
    EXPECT_FALSE(fast_mode);
    EXPECT_EQ(camera_x, 0);
    EXPECT_EQ(camera_y, 0);
    EXPECT_EQ(band_accumulator_x, 0);
    EXPECT_EQ(band_accumulator_y, 0);
    EXPECT_EQ(style_points, 0);
    EXPECT_FALSE(slalom_active);
    EXPECT_FALSE(tree_slalom_active);
    EXPECT_EQ(run_time, 0);
    EXPECT_EQ(timer_period, 40);
    EXPECT_TRUE(redraw_permit);
    EXPECT_TRUE(paused); // the pause belongs to the shell
    EXPECT_EQ(pool_invariant_violation(), "");
    // The first number after seeding with 777 by hand is the reference; the second reset has to
    // seed from the clock again and so give the same number.
    random_seed(777);
    const int16_t first = random_number();
    EXPECT_TRUE(game_reset());
    EXPECT_EQ(random_number(), first);
    // game_reset leaves the pause alone, so the test has to take it back itself.
    paused = false;
}

// Trees use up the whole actor pool first. new_game must then report failure without leaving
// traces: both player pointers are null and the store is still empty.
TEST_F(Layout, NewGameFailsWithoutARecordForThePlayer) {
    ASSERT_TRUE(game_reset());
    for (int i = 0; i < ACTOR_POOL_SIZE; ++i)
        ASSERT_NE(place_sprite(KIND_TREE, 49, 0, 0), nullptr);
    EXPECT_FALSE(new_game());
    EXPECT_EQ(player_actor, nullptr);
    EXPECT_EQ(tracked_actor, nullptr);
    EXPECT_EQ(placement_count, 0);
}

TEST_F(Layout, AppendCopiesTheTemplateAndRefusesWhatBreaksTheStore) {
    ASSERT_TRUE(game_reset());
    placement_list a{}, b{};
    placement_list_reset(a);
    placement_list_reset(b);
    placement t{};
    // Deliberately not null, so that a template copied whole would show up in the null check
    // below.
    t.actor = reinterpret_cast<actor *>(&t); // must not be copied
    t.sprite_id = 49;
    t.kind = KIND_TREE;
    t.appearance = 5;
    t.x = 1;
    t.y = 2;
    t.z = 3;
    t.dx = 4;
    t.dy = 5;
    t.dz = 6;
    t.catch_time = 99;
    placement *p = placement_append(a, t);
    ASSERT_EQ(p, placement_store);
    EXPECT_EQ(p->actor, nullptr);
    // The template's own sprite pointer is null; the entry's pointer is worked out from sprite_id.
    EXPECT_EQ(p->sprite, &sprite_table[49]);
    EXPECT_EQ(p->kind, KIND_TREE);
    EXPECT_EQ(p->appearance, 5);
    EXPECT_EQ(p->x + p->y + p->z + p->dx + p->dy + p->dz, 21);
    EXPECT_EQ(p->catch_time, 99u);
    EXPECT_EQ(a.first, p);
    EXPECT_EQ(a.cursor, p);
    EXPECT_EQ(a.end, p + 1);

    // Starting b closes a. Lists share one store and must stay in one piece, so another entry for
    // a would land behind b's, and a's range from first to end would take in an entry of b. The
    // refusal returns null, adds one report and leaves the count and a.end as they were.
    ASSERT_NE(placement_append(b, t), nullptr);
    EXPECT_EQ(check_report_count, 0u);
    EXPECT_EQ(placement_append(a, t), nullptr); // a is no longer the list being built
    EXPECT_EQ(check_report_count, 1u);
    EXPECT_EQ(placement_count, 2);
    EXPECT_EQ(a.end, placement_store + 1);

    // Two entries are already stored, hence the start at 2. When the store is full the next append
    // is refused in the same manner, and b.end comes to rest one past the store's last entry.
    for (int i = 2; i < PLACEMENT_STORE_SIZE; ++i)
        ASSERT_NE(placement_append(b, t), nullptr);
    EXPECT_EQ(placement_count, PLACEMENT_STORE_SIZE);
    EXPECT_EQ(placement_append(b, t), nullptr);
    EXPECT_EQ(check_report_count, 2u);
    EXPECT_EQ(placement_count, PLACEMENT_STORE_SIZE);
    EXPECT_EQ(b.end, placement_store + PLACEMENT_STORE_SIZE);
}

// Replaces Layout's SetUp without calling it, so there is no player and no course, and the store
// holds just what a test adds. TearDown is still the inherited one.
class BringIn : public Layout {
  protected:
    void SetUp() override {
        play_fresh();
        ASSERT_TRUE(game_reset());
        placement_list_reset(list);
    }
    // Returns the entry inside the store, not the template, so its actor link can be watched. The
    // result is null when the append is refused.
    placement *add(uint16_t sprite_id, int32_t kind, int16_t x, int16_t y, int16_t z = 0) {
        placement t{};
        t.sprite_id = sprite_id;
        t.kind = kind;
        t.appearance = 42;
        t.x = x;
        t.y = y;
        t.z = z;
        return placement_append(list, t);
    }
    placement_list list{};
};

TEST_F(BringIn, MoverPointMustLieStrictlyInsideTheKeepArea) {
    // 640 x 480: the keep area is (-120, -120) to (760, 600) in window pixels; a mover shows as
    // the point (x + 320, y + 160 - z).
    const struct {
        int16_t x, y, z;
        bool in;
    } cases[] = {
        {-440, 0, 0, false}, {-439, 0, 0, true},   {440, 0, 0, false}, {439, 0, 0, true},
        {0, -280, 0, false}, {0, -279, 0, true},   {0, 440, 0, false}, {0, 439, 0, true},
        {0, 460, 30, true},  {0, -270, 10, false},
    };
    // The last two rows show height at work: y 460 at z 30 gives window row 460 + 160 - 30 = 590,
    // above the limit of 600, while y -270 at z 10 gives -120, which is on the edge and therefore
    // out.
    for (const auto &c : cases) {
        placement *p = add(0, KIND_MONSTER_1, c.x, c.y, c.z);
        actor *a = placement_bring_in(p);
        EXPECT_EQ(a != nullptr, c.in) << c.x << ", " << c.y << ", " << c.z;
        if (a == nullptr) continue;
        EXPECT_EQ(a->kind, KIND_MONSTER_1);
        EXPECT_EQ(a->appearance, 42);
        EXPECT_EQ(a->x, c.x);
        EXPECT_EQ(a->y, c.y);
        EXPECT_EQ(a->z, c.z);
        EXPECT_EQ(a->placement, p);
        EXPECT_EQ(p->actor, a);
        // A second call must hand back the linked actor; a new one would leave two actors for one
        // placement.
        EXPECT_EQ(placement_bring_in(p), a); // once only
    }
    EXPECT_EQ(pool_invariant_violation(), "");
}

TEST_F(BringIn, StaticPlacementNeedsSharedInterior) {
    // Sprite 49 is 28 x 32: in the window it spans x + 306 .. x + 334.
    placement *touching = add(49, KIND_TREE, -454, 100); // right edge at window x -120
    // One column further right the right edge is at -453 + 334 = -119, so a single column is
    // shared, and that is enough.
    placement *inside = add(49, KIND_TREE, -453, 100);
    EXPECT_EQ(placement_bring_in(touching), nullptr);
    actor *a = placement_bring_in(inside);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->sprite_id, 49);
    EXPECT_EQ(a->kind, KIND_TREE);
    EXPECT_EQ(a->placement, inside);
}

TEST_F(BringIn, ExhaustedPoolIsTriedAgainLater) {
    placement *p = add(49, KIND_TREE, 0, 100);
    std::vector<actor *> filler;
    for (int i = 0; i < ACTOR_POOL_SIZE; ++i)
        filler.push_back(place_sprite(KIND_TREE, 49, 0, 0));
    // A failed attempt adds a report but leaves the link null, and this is what lets a later
    // attempt succeed.
    EXPECT_EQ(placement_bring_in(p), nullptr);
    EXPECT_EQ(p->actor, nullptr);
    EXPECT_EQ(check_report_count, 1u);
    // Makes room for one actor. Its area is taken off the total by hand, and the record is free
    // for use again after the removal pass, not at the marking.
    total_sprite_area -= filler[0]->sprite->area;
    actor_mark_dead(filler[0]);
    actor_remove_dead();
    actor *a = placement_bring_in(p);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(p->actor, a);
    EXPECT_EQ(pool_invariant_violation(), "");
}

TEST_F(BringIn, TheScanWindowEndsBeforeItsBottomRow) {
    // 640 x 480: the scan looks at foot rows from -340 up to, but not including, 500 from the
    // camera. A lift tower (24 x 64) standing at 500 still reaches into the keep area, so only
    // the window keeps it out.
    for (const auto &[y, brought_in] : {std::pair{499, true}, std::pair{500, false}}) {
        SCOPED_TRACE(y);
        ASSERT_TRUE(game_reset());
        // The reset empties the store, so the list from the previous round must be cleared as well
        // or it would still point at the old entry.
        placement_list_reset(list);
        placement *tower = add(SPRITE_LIFT_TOWER, KIND_TREE, 0, static_cast<int16_t>(y));
        // Makes sure the second case tests the window: the tower's foot at 500 is window row 660
        // and its top 596, above the keep area's bottom at 600. Without this overlap the keep area
        // alone would explain the missing actor.
        ASSERT_TRUE(rect_overlap(sprite_screen_rect(*tower->sprite, 0, tower->y, 0), keep_area));
        placement_list_scan(list);
        EXPECT_EQ(tower->actor != nullptr, brought_in);
    }
}

TEST_F(BringIn, RemovalClearsTheBackLink) {
    placement *p = add(49, KIND_TREE, 0, 100);
    actor *a = placement_bring_in(p);
    ASSERT_NE(a, nullptr);
    actor_mark_dead(a);
    // Between marking and removal the placement still points at a dead actor, so code that follows
    // the link in that time has to look at the flags.
    EXPECT_EQ(p->actor, a); // until the removal pass
    actor_remove_dead();
    EXPECT_EQ(p->actor, nullptr);
    EXPECT_EQ(check_report_count, 0u);
}

// The scan and the cull of one tick with the player moved to (x, y) first.
void scan_at(int16_t x, int16_t y) {
    actor_move(player_actor, x, y, 0);
    actor_pass();
    // The chair and monster list is left out, so no moving placement comes in during these tests.
    placement_list_scan(slalom_list);
    placement_list_scan(tree_slalom_list);
    placement_list_scan(freestyle_list);
    placement_list_scan(lift_tower_list);
    // Has to come last: this pass clears the links of culled actors, and the callers test p->actor
    // right afterwards.
    actor_remove_dead();
}

// At 640 x 480 this is -120 - 160 - 60 = -340, measured from the camera; the row itself belongs to
// the window.
int32_t window_lo() {
    return static_cast<int16_t>(keep_area.top - view_origin_y - 60);
}
// At 640 x 480 this is 600 - 160 + 60 = 500, the first row past the window.
int32_t window_hi() {
    return static_cast<int16_t>(keep_area.bottom - view_origin_y + 60);
}
// Kept in 32 bits on purpose: a tower at 23552 seen from a camera at -31036 is 54588 away, which
// would turn negative in 16 bits and look like a row above the window.
int32_t relative_y(const placement *p) {
    return p->y - camera_y;
}

// After a tick's cull and scans: every static placement whose rectangle shares interior with
// the keep area and whose foot is inside the scan window has its actor, and none other has.
void expect_window_filled(const placement_list &l, const char *name) {
    const int32_t lo = window_lo(), hi = window_hi();
    for (const placement *p = l.first; p < l.end; ++p) {
        const bool near = rect_overlap(sprite_screen_rect(*p->sprite, p->x, p->y, 0), keep_area);
        const int32_t rel = relative_y(p);
        if (near && rel >= lo && rel < hi) {
            ASSERT_NE(p->actor, nullptr)
                << name << " " << (p - l.first) << " at camera y " << camera_y;
        }
        // A placement that overlaps the keep area but has its foot outside the window meets
        // neither condition, so it may have an actor or not.
        if (!near) {
            ASSERT_EQ(p->actor, nullptr) << name << " " << (p - l.first);
        }
        if (p->actor != nullptr) {
            ASSERT_EQ(p->actor->placement, p);
            ASSERT_EQ(p->actor->sprite_id, p->sprite_id);
            ASSERT_EQ(p->actor->x, p->x);
            ASSERT_EQ(p->actor->y, p->y);
        }
    }
    // The cursor rests on the last placement above the window, or on the first.
    const placement *c = l.cursor;
    // Depends on the lists' ascending y. With the camera at 5000 the window begins at row 4660, so
    // the slalom's cursor belongs on the gate at 4480, as the next one at 4800 is already inside.
    ASSERT_TRUE(c == l.first || relative_y(c) < lo) << name;
    ASSERT_TRUE(c + 1 == l.end || relative_y(c + 1) >= lo) << name;
}

TEST_F(Layout, ScanFollowsTheCameraDownAndBackUp) {
    const placement_list *lists[] = {&slalom_list, &tree_slalom_list, &freestyle_list,
                                     &lift_tower_list};
    const char *names[] = {"slalom", "tree slalom", "free-style", "lift towers"};
    // The columns run midway between the slalom gates (-496 and -400), down the middle, midway
    // between the tree-slalom gates (400 and 432) and along the lift towers, so each of the four
    // lists is passed closely.
    for (int16_t x : {int16_t{-448}, int16_t{0}, int16_t{416}, int16_t{-128}}) {
        std::vector<int16_t> ys;
        // Far beyond both ends too, on down past the point where y wraps round to the top:
        // the distance to a placement is then wider than 16 bits.
        for (int y = -12000; y <= 34500; y += 97)
            ys.push_back(static_cast<int16_t>(y));
        // The way back uses a different step, so it stops at other rows than the way down. It
        // begins beyond the wrap: 34500 becomes -31036 as a 16-bit y.
        for (int y = 34500; y >= -12000; y -= 131)
            ys.push_back(static_cast<int16_t>(y));
        // Counts a placement again at every stop where it has an actor. The check at the end
        // guards against a pass in which nothing was brought in and the other checks had little to
        // test.
        int brought = 0;
        for (int16_t y : ys) {
            scan_at(x, y);
            for (int i = 0; i < 4; ++i) {
                expect_window_filled(*lists[i], names[i]);
                for (const placement *p = lists[i]->first; p < lists[i]->end; ++p)
                    brought += p->actor != nullptr;
            }
            ASSERT_EQ(pool_invariant_violation(), "");
        }
        EXPECT_GT(brought, 100) << "column " << x;
    }
    EXPECT_EQ(check_report_count, 0u);
}

TEST_F(Layout, MarkedGateKeepsItsMarkWhenItComesBack) {
    placement *gate = slalom_first_gate;
    scan_at(-448, 900);
    ASSERT_NE(gate->actor, nullptr);
    // Marking as the runs do: the placement and its live actor both change.
    gate->sprite_id = 25;
    // The number and the pointer change together; the scan's overlap test and the new actor would
    // otherwise go by different sprites.
    gate->sprite = &sprite_table[25];
    actor_set_sprite(gate->actor, 25);
    placement *second = gate + 1;
    ASSERT_NE(second->actor, nullptr);
    second->sprite_id = 26;
    second->sprite = &sprite_table[26];
    actor_set_sprite(second->actor, 26);

    // Far enough down for both gates to be culled, so the actors found on the way back are made
    // anew from the placements and can have the marks from nowhere else.
    scan_at(-448, 5000);
    EXPECT_EQ(gate->actor, nullptr);
    EXPECT_EQ(second->actor, nullptr);
    scan_at(-448, 900);
    ASSERT_NE(gate->actor, nullptr);
    EXPECT_EQ(gate->actor->sprite_id, 25);
    ASSERT_NE(second->actor, nullptr);
    EXPECT_EQ(second->actor->sprite_id, 26);
    // The third gate was left unmarked and must still have its first sprite.
    EXPECT_EQ(gate[2].sprite_id, 23);
}

TEST_F(Layout, ClimbingBackShowsTheRunSignsButNotTheTopSigns) {
    scan_at(0, 0);
    EXPECT_NE(slalom_list.first->actor, nullptr);
    EXPECT_NE(freestyle_list.first->actor, nullptr);
    EXPECT_NE(tree_slalom_list.first->actor, nullptr);
    EXPECT_NE(find_sprite(53), nullptr);
    scan_at(0, 3000);
    EXPECT_EQ(slalom_list.first->actor, nullptr);
    EXPECT_EQ(find_sprite(53), nullptr);
    EXPECT_EQ(find_sprite(61), nullptr);
    scan_at(0, 300); // the start line at y 640 is in view from here
    // Unlike the top signs, the run signs are list entries, so the scan makes them again on the
    // way up.
    for (const placement_list *l : {&slalom_list, &tree_slalom_list, &freestyle_list}) {
        EXPECT_NE(l->first->actor, nullptr); // the sign
        expect_window_filled(*l, "run");
    }
    EXPECT_NE(freestyle_list.first[1].actor, nullptr); // both start banners of the middle run
    EXPECT_NE(freestyle_list.first[2].actor, nullptr);
    EXPECT_NE(slalom_list.first[2].actor, nullptr); // and the inner banners of the others
    EXPECT_NE(tree_slalom_list.first[1].actor, nullptr);
    // Being out of sight does not explain this: with the camera at 300, sign 56 at y 66 would have
    // its foot at window row 66 - 300 + 160 = -74, inside the keep area. It is missing because it
    // has no placement.
    for (uint16_t s : {53, 54, 55, 56})
        EXPECT_EQ(find_sprite(s), nullptr) << s;
    EXPECT_EQ(pool_invariant_violation(), "");
}

} // namespace
