#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "play/motion.h"
#include "play/player.h"
#include "shell/platform.h"
#include "sim/layout.h"
#include "sim/movers.h"
#include "sim/tick.h"
#include "support/scores_fixture.h"
#include "support/play_fixture.h"
#include "support/redraw_fixture.h"
#include "support/world_fixture.h"
#include "world/actor.h"
#include "world/camera.h"
#include "world/redraw.h"
#include "world/sprites.h"

namespace {

// A 320 x 240 window: the view origin is (160, 80), so a sprite w x h standing at world (x, y)
// covers left = x + 160 - w / 2, top = y + 80 - h.
class Redraw : public testing::Test {
  protected:
    void SetUp() override { redraw_fresh(320, 240); }
    void TearDown() override {
        EXPECT_EQ(pool_invariant_violation(), "");
        EXPECT_EQ(check_report_count, 0u);
        redraw_teardown();
    }

    static void redraw_view() { redraw(window_surface, view_rect); }

    // Forgets what earlier redraws painted, so a test sees only the next one.
    static void forget_painting() {
        painted_rects_clear();
        redraw_stats = {};
    }

    static picture shown_now() { return picture_of(window_surface); }

    static void paint(picture &p, actor *a) {
        const rect r = actor_screen_rect(a);
        picture_paint(p, a->sprite_id, r.left, r.top);
    }

    static int leaders() {
        int n = 0;
        for (actor *a = world_list; a != nullptr; a = a->next)
            if (a->flags & ACTOR_DIRTY) ++n;
        return n;
    }
};

TEST_F(Redraw, SpriteIsCopiedWholeAndLaterSpritesShowWhatIsBelowThroughWhite) {
    actor *tree = place_sprite(KIND_TREE, 49, 0, 40); // 28 x 32 at (146, 88)
    redraw_view();
    picture want = picture_white(320, 240);
    picture_paint(want, 49, 146, 88);
    EXPECT_EQ(picture_diff(window_surface, want), "");
    EXPECT_TRUE(tree->flags & ACTOR_ON_SCREEN);
    ASSERT_EQ(painted_rect_count, 1);
    EXPECT_TRUE(rect_equal(painted_rects[0], rect{146, 88, 174, 120}));

    // A stump in front of the tree's foot: the whole group is composed again, the tree showing
    // through the stump's white pixels; below the tree the group is white, not stale.
    actor *stump = place_sprite(KIND_TREE, 46, 6, 45); // 16 x 11 at (158, 114)
    forget_painting();
    redraw_view();
    picture_paint(want, 46, 158, 114);
    EXPECT_EQ(picture_diff(window_surface, want), "");
    EXPECT_TRUE(stump->flags & ACTOR_ON_SCREEN);
    ASSERT_EQ(painted_rect_count, 1);
    EXPECT_TRUE(rect_equal(painted_rects[0], rect{146, 88, 174, 125}));
}

TEST_F(Redraw, MovedSpriteLeavesNoTrace) {
    const struct {
        int16_t dx, dy;
        int rects; // one group when old and new image overlap, else an erase and a paint
    } rows[] = {{3, 2, 1}, {-5, 0, 1}, {60, 0, 2}, {0, 40, 2}};
    for (const auto &row : rows) {
        redraw_fresh(320, 240);
        actor *tree = place_sprite(KIND_TREE, 49, 0, 40);
        redraw_view();
        forget_painting();
        actor_move(tree, row.dx, static_cast<int16_t>(40 + row.dy), 0);
        redraw_view();
        picture want = picture_white(320, 240);
        paint(want, tree);
        EXPECT_EQ(picture_diff(window_surface, want), "") << row.dx << "," << row.dy;
        EXPECT_EQ(painted_rect_count, row.rects) << row.dx << "," << row.dy;
        EXPECT_EQ(world_list_length(), 1) << "the ghost went back to the pool";
        // The actor leads its group; when the old image meets the new one, it took its ghost in.
        EXPECT_TRUE(tree->flags & ACTOR_DIRTY);
        redraw_teardown();
    }
}

TEST_F(Redraw, PaintKeyPutsFiguresOnAndUnderFlatSprites) {
    // Snow patch 64 x 32 at (0, 100): its key is its top edge, 68.
    actor *patch = place_sprite(KIND_SNOW_PATCH, 27, 0, 100);
    // A stump standing on the patch (key 90) is painted after it.
    actor *stump = place_sprite(KIND_TREE, 46, 10, 90);
    // A rock with key 60 lies under the patch; altitude plays no part in the key, so sunk 20
    // pixels it overlaps the patch and still goes first.
    actor *rock = place_sprite(KIND_ROCK, 45, -10, 60, -20);
    EXPECT_TRUE(patch->flags & ACTOR_FLAT);
    redraw_view();
    EXPECT_EQ(leaders(), 1);

    picture want = picture_white(320, 240);
    paint(want, rock);
    paint(want, patch);
    paint(want, stump);
    EXPECT_EQ(picture_diff(window_surface, want), "");

    // The order shows in the pixels: list order (rock, stump, patch) would look different.
    picture other = picture_white(320, 240);
    paint(other, rock);
    paint(other, stump);
    paint(other, patch);
    EXPECT_NE(picture_diff(window_surface, other), "");
}

TEST_F(Redraw, EqualKeysPaintInChainOrder) {
    // Same foot line; the actor made later is first in the world list, so the grouping scan
    // chains the earlier one first and it ends up underneath.
    for (const bool rock_first : {true, false}) {
        redraw_fresh(320, 240);
        actor *first =
            rock_first ? place_sprite(KIND_ROCK, 45, 0, 50) : place_sprite(KIND_TREE, 46, 5, 50);
        actor *second =
            rock_first ? place_sprite(KIND_TREE, 46, 5, 50) : place_sprite(KIND_ROCK, 45, 0, 50);
        redraw_view();
        picture want = picture_white(320, 240);
        paint(want, first);
        paint(want, second);
        EXPECT_EQ(picture_diff(window_surface, want), "") << rock_first;
        picture other = picture_white(320, 240);
        paint(other, second);
        paint(other, first);
        EXPECT_NE(picture_diff(window_surface, other), "") << rock_first;
        redraw_teardown();
    }
}

TEST_F(Redraw, OnlyOverlappingRectanglesFormOneGroup) {
    const struct {
        int16_t x, y;
        int groups;
    } rows[] = {
        {16, 50, 2}, // shares the right edge of the first stump
        {15, 50, 1}, // one column of overlap
        {0, 61, 2},  // shares the bottom edge (stumps are 11 high)
        {0, 60, 1},  // one row of overlap
        {16, 61, 2}, // shares a corner only
        {15, 60, 1},
    };
    for (const auto &row : rows) {
        redraw_fresh(320, 240);
        place_sprite(KIND_TREE, 46, 0, 50);
        place_sprite(KIND_TREE, 46, row.x, row.y);
        redraw_view();
        EXPECT_EQ(leaders(), row.groups) << row.x << "," << row.y;
        EXPECT_EQ(painted_rect_count, row.groups) << row.x << "," << row.y;
        EXPECT_EQ(redraw_stats.groups_drawn, static_cast<uint32_t>(row.groups));
        redraw_teardown();
    }
}

TEST_F(Redraw, AGroupThatGrowsTakesInWhatItNowMeetsEarlierInTheList) {
    // Three stumps (16 x 11); made in this order, the world list runs b0, b1, a. A meets b1;
    // b0 meets neither of them, only the rectangle of the two together, so the group scan has
    // to look at b0 again after taking in b1.
    actor *a = place_sprite(KIND_TREE, 46, 0, 50);   // (152, 119) - (168, 130)
    actor *b1 = place_sprite(KIND_TREE, 46, 12, 58); // (164, 127) - (180, 138)
    actor *b0 = place_sprite(KIND_TREE, 46, 18, 43); // (170, 112) - (186, 123)
    ASSERT_EQ(world_list, b0);
    redraw_view();
    EXPECT_EQ(leaders(), 1);
    EXPECT_EQ(painted_rect_count, 1);
    picture want = picture_white(320, 240);
    paint(want, b0);
    paint(want, a);
    paint(want, b1);
    EXPECT_EQ(picture_diff(window_surface, want), "") << "a group painted white over b0";
}

TEST_F(Redraw, ANewFrameAtAnUnchangedRectangleIsPainted) {
    // The ghost's image stays only when the actor still shows the same sprite; a new frame of
    // the same size at the same place must reach the window.
    const struct {
        int32_t kind, first, next; // appearances of sprites of one size
    } rows[] = {
        {KIND_BURNING_TREE, FIRE_FIRST, FIRE_FIRST + 1}, // sprites 83, 84
        {KIND_DOG, DOG_TROT_1, DOG_TROT_2},              // sprites 33, 34
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.kind);
        redraw_fresh(320, 240);
        actor *a = actor_create_with_appearance(row.kind, row.first);
        actor_move(a, 0, 40, 0);
        redraw_view();
        const rect before = actor_screen_rect(a);
        actor_set_appearance(a, row.next);
        ASSERT_NE(a->partner, nullptr);
        ASSERT_TRUE(rect_equal(actor_screen_rect(a), before));
        redraw_view();
        picture want = picture_white(320, 240);
        paint(want, a);
        EXPECT_EQ(picture_diff(window_surface, want), "");
        EXPECT_EQ(world_list_length(), 1) << "the ghost went back to the pool";
        redraw_teardown();
    }
}

TEST_F(Redraw, TrackedPlayerGoingStraightTakesOverItsOwnImage) {
    actor *player = actor_create_with_sprite(KIND_PLAYER, 1); // 16 x 32 at (152, 48)
    actor_move(player, 0, 0, 0);
    player_actor = tracked_actor = player;
    actor *tree = place_sprite(KIND_TREE, 49, 60, 40); // at (206, 88)
    redraw_view();
    forget_painting();

    // The camera follows the player 8 pixels down the slope: the tree moves up in the window,
    // the player stays where it was.
    actor_move(player, 0, 8, 0);
    ASSERT_NE(player->partner, nullptr);
    redraw_view();
    picture want = picture_white(320, 240);
    picture_paint(want, 1, 152, 48);
    picture_paint(want, 49, 206, 80);
    EXPECT_EQ(picture_diff(window_surface, want), "");
    EXPECT_EQ(redraw_stats.groups_drawn, 1u) << "only the tree's group";
    ASSERT_EQ(painted_rect_count, 1);
    EXPECT_TRUE(rect_equal(painted_rects[0], rect{206, 80, 234, 120}));
    EXPECT_TRUE(player->flags & ACTOR_ON_SCREEN);
    EXPECT_EQ(player->partner, nullptr);
    EXPECT_EQ(world_list_length(), 2);

    // Rising by 4 without moving changes its place in the window: it is painted again there.
    forget_painting();
    actor_move(player, 0, 8, 4);
    redraw_view();
    picture_fill_white(want, rect{152, 48, 168, 80});
    picture_paint(want, 1, 152, 44);
    EXPECT_EQ(picture_diff(window_surface, want), "");
    ASSERT_EQ(painted_rect_count, 1);
    EXPECT_TRUE(rect_equal(painted_rects[0], rect{152, 44, 168, 80}));
    (void)tree;
}

TEST_F(Redraw, GhostAloneIsErasedByWhiteningItsRectangle) {
    actor *tree = place_sprite(KIND_TREE, 49, 0, 40);
    redraw_view();
    forget_painting();
    // Removed the way a collision removes an actor that is on screen.
    actor_make_ghost(tree);
    actor_mark_dead(tree);
    total_sprite_area -= tree->sprite->area;
    redraw_view();
    EXPECT_EQ(picture_diff(window_surface, picture_white(320, 240)), "");
    ASSERT_EQ(painted_rect_count, 1);
    EXPECT_TRUE(rect_equal(painted_rects[0], rect{146, 88, 174, 120}));
    EXPECT_EQ(redraw_stats.composed_pixels, 0u) << "nothing is composed";
    EXPECT_EQ(world_list, nullptr);
}

TEST_F(Redraw, WhiteningIsSkippedOnlyWhenTheFirstSpriteCoversTheGroup) {
    // One sprite: its copy covers the whole group, so only its pixels are composed.
    place_sprite(KIND_TREE, 49, 0, 40);
    redraw_view();
    EXPECT_EQ(redraw_stats.composed_pixels, 28u * 32);

    // Two sprites: the group of 28 x 37 is whitened first, then both are composed.
    redraw_fresh(320, 240);
    place_sprite(KIND_TREE, 49, 0, 40);
    place_sprite(KIND_TREE, 46, 6, 45);
    redraw_view();
    EXPECT_EQ(redraw_stats.composed_pixels, 28u * 37 + 28 * 32 + 16 * 11);

    // A sprite at the group's top left that is narrower than the group still needs white
    // around it: the stale colour of the composition surface must not reach the window.
    redraw_fresh(320, 240);
    actor *tall = place_sprite(KIND_TREE, 51, 0, 64);    // 32 x 64 at (144, 80), key 64
    actor *wide = place_sprite(KIND_MARKER, 54, 30, 70); // 52 x 10 at (164, 140): 72 x 70 in all
    redraw_view();
    EXPECT_EQ(redraw_stats.composed_pixels, 72u * 70 + 32 * 64 + 52 * 10);
    picture want = picture_white(320, 240);
    paint(want, tall);
    paint(want, wide);
    EXPECT_EQ(picture_diff(window_surface, want), "");
}

TEST_F(Redraw, CompositionSurfaceGrowsInSteps) {
    const struct {
        int16_t w, h, want_w, want_h;
    } steps[] = {
        {130, 70, 192, 128},  // from the 128 x 128 of loading
        {100, 40, 192, 128},  // served as it is
        {200, 50, 256, 64},   // both dimensions follow the request: the height shrinks
        {64, 64, 256, 64},    // served
        {256, 65, 320, 128},  // a multiple of 64 still gets 64 more
        {100, 130, 128, 192}, // the width shrinks
    };
    for (const auto &s : steps) {
        const bool fits = s.w <= offscreen_width && s.h <= offscreen_height;
        const surface *before = offscreen;
        EXPECT_TRUE(offscreen_reserve(s.w, s.h));
        EXPECT_EQ(offscreen_width, s.want_w) << s.w << "x" << s.h;
        EXPECT_EQ(offscreen_height, s.want_h) << s.w << "x" << s.h;
        EXPECT_EQ(surface_width(offscreen), s.want_w);
        EXPECT_EQ(surface_height(offscreen), s.want_h);
        if (fits) {
            EXPECT_EQ(offscreen, before) << "kept when large enough";
        }
    }
}

bool refuse_all(int, int) {
    return true;
}
bool refuse_rounded_sizes(int w, int) {
    return w % 64 == 0;
}

TEST_F(Redraw, CompositionSurfaceFallsBackToTheExactRequestThenToNothing) {
    surface_refusal = refuse_rounded_sizes;
    EXPECT_TRUE(offscreen_reserve(300, 10));
    EXPECT_EQ(offscreen_width, 300);
    EXPECT_EQ(offscreen_height, 10);
    EXPECT_EQ(surface_width(offscreen), 300);
    EXPECT_EQ(surface_height(offscreen), 10);

    surface_refusal = refuse_all;
    EXPECT_FALSE(offscreen_reserve(301, 10));
    EXPECT_EQ(offscreen_width, 0);
    EXPECT_EQ(offscreen_height, 0);
    EXPECT_EQ(offscreen, nullptr);
}

TEST_F(Redraw, GroupIsDrawnStraightOntoTheWindowWithoutACompositionSurface) {
    surface_destroy(offscreen);
    offscreen = nullptr;
    offscreen_width = offscreen_height = 0;
    surface_refusal = refuse_all;
    actor *rock = place_sprite(KIND_ROCK, 45, 0, 50);
    actor *stump = place_sprite(KIND_TREE, 46, 5, 50);
    actor *far = place_sprite(KIND_TREE, 49, -100, 40);
    redraw_view();
    // Each group is whitened, then every member ANDed in: overlaps mix both images.
    picture want = picture_white(320, 240);
    for (actor *a : {rock, stump, far}) {
        const rect r = actor_screen_rect(a);
        picture_paint(want, a->sprite_id, r.left, r.top, true);
        EXPECT_TRUE(a->flags & ACTOR_ON_SCREEN);
    }
    EXPECT_EQ(picture_diff(window_surface, want), "");
    EXPECT_EQ(painted_rect_count, 2);
    EXPECT_EQ(offscreen_width, 0);

    // Once surfaces can be had again, the next group that needs work grows it and is composed.
    surface_refusal = nullptr;
    actor_move(stump, 6, 50, 0);
    redraw_view();
    picture_fill_white(want, rect{149, 119, 174, 130});
    paint(want, rock);
    paint(want, stump);
    EXPECT_EQ(picture_diff(window_surface, want), "");
    EXPECT_EQ(offscreen_width, 64);
    EXPECT_EQ(offscreen_height, 64);
}

TEST_F(Redraw, PaintRequestRepaintsWhatMeetsTheRegionFromScratch) {
    actor *tree = place_sprite(KIND_TREE, 49, -60, 40); // at (86, 88)
    actor *rock = place_sprite(KIND_ROCK, 45, 60, 40);  // at (209, 109)
    actor *stump = place_sprite(KIND_TREE, 46, 0, 120); // at (152, 189), below the region
    redraw_view();
    // The rock moves out of the region; its ghost waits in it.
    actor_move(rock, 60, 140, 0);
    forget_painting();

    const rect region{0, 0, 320, 150};
    surface_fill_white(window_surface, 0, 0, 320, 150); // what the paint handler does first
    repaint_region(window_surface, region);

    // The tree is painted again; the rock's ghost is reclaimed without being drawn, and the
    // rock itself, outside the region, waits for the next redraw; the stump was not touched.
    picture want = picture_white(320, 240);
    paint(want, tree);
    picture_paint(want, 46, 152, 189);
    EXPECT_EQ(picture_diff(window_surface, want), "");
    EXPECT_EQ(redraw_stats.groups_drawn, 1u);
    EXPECT_EQ(world_list_length(), 3);
    EXPECT_TRUE(tree->flags & ACTOR_ON_SCREEN);
    EXPECT_TRUE(stump->flags & ACTOR_ON_SCREEN);
    EXPECT_FALSE(rock->flags & ACTOR_ON_SCREEN);

    redraw_view();
    paint(want, rock);
    EXPECT_EQ(picture_diff(window_surface, want), "");
}

TEST_F(Redraw, GhostOutsideTheAreaWaitsForALaterRedraw) {
    actor *tree = place_sprite(KIND_TREE, 49, 60, 40); // at (206, 88)
    redraw_view();
    actor_move(tree, 60, 100, 0); // to (206, 148): no overlap with the old image
    redraw(window_surface, rect{0, 140, 320, 240});
    picture want = picture_white(320, 240);
    picture_paint(want, 49, 206, 88);
    picture_paint(want, 49, 206, 148);
    EXPECT_EQ(picture_diff(window_surface, want), "");
    ASSERT_EQ(world_list_length(), 2);
    EXPECT_TRUE(tree->partner->flags & ACTOR_ON_SCREEN);

    redraw_view();
    picture_fill_white(want, rect{206, 88, 234, 120});
    EXPECT_EQ(picture_diff(window_surface, want), "");
    EXPECT_EQ(world_list_length(), 1);
}

TEST_F(Redraw, GhostWhollyOutsideAShrunkWindowIsReclaimed) {
    actor *tree = place_sprite(KIND_TREE, 49, 120, 0); // at (266, 48)
    actor *rock = place_sprite(KIND_ROCK, 45, 0, 0);   // at (149, 69)
    redraw_view();
    // The window shrinks to 200 x 150: the view origin moves to (100, 50), every actor shown
    // leaves a ghost, and the tree's old image lies beyond the new right edge.
    view_resize(rect{0, 0, 200, 150});
    ASSERT_EQ(world_list_length(), 4);
    redraw_view();
    EXPECT_EQ(world_list_length(), 2) << "both ghosts are gone, also the one outside the view";
    EXPECT_FALSE(tree->flags & ACTOR_ON_SCREEN);
    EXPECT_TRUE(rock->flags & ACTOR_ON_SCREEN);
}

TEST_F(Redraw, SpritesAtTheWindowEdgeAreClipped) {
    place_sprite(KIND_TREE, 49, -160, 10); // at (-14, 58): half outside on the left
    place_sprite(KIND_TREE, 51, 150, 180); // 32 x 64 at (294, 196): beyond right and bottom
    redraw_view();
    picture want = picture_white(320, 240);
    picture_paint(want, 49, -14, 58);
    picture_paint(want, 51, 294, 196);
    EXPECT_EQ(picture_diff(window_surface, want), "");
    ASSERT_EQ(painted_rect_count, 2);
    EXPECT_TRUE(rect_equal(painted_rects[0], rect{294, 196, 320, 240}));
    EXPECT_TRUE(rect_equal(painted_rects[1], rect{0, 58, 14, 90}));
    EXPECT_EQ(redraw_stats.copied_pixels, 26u * 44 + 14 * 32);
}

TEST_F(Redraw, PaintedRectanglesAlwaysCoverEveryChange) {
    // 70 separate stumps: more groups than the list holds.
    std::vector<actor *> stumps;
    for (int i = 0; i < 70; ++i)
        stumps.push_back(place_sprite(KIND_TREE, 46, static_cast<int16_t>(-140 + (i % 10) * 30),
                                      static_cast<int16_t>(-60 + (i / 10) * 25)));
    redraw_view();
    EXPECT_EQ(painted_rect_count, PAINTED_RECT_CAPACITY);
    EXPECT_EQ(redraw_stats.groups_drawn, 70u);
    for (actor *a : stumps) {
        const rect r = actor_screen_rect(a);
        bool covered = false;
        for (int i = 0; i < painted_rect_count; ++i) {
            const rect &p = painted_rects[i];
            covered |=
                p.left <= r.left && p.top <= r.top && p.right >= r.right && p.bottom >= r.bottom;
        }
        EXPECT_TRUE(covered) << r.left << "," << r.top;
    }
}

TEST_F(Redraw, UnchangedGroupsAreNotTouched) {
    place_sprite(KIND_TREE, 49, 0, 40);
    place_sprite(KIND_TREE, 46, 6, 45);
    actor *rock = place_sprite(KIND_ROCK, 45, -100, 0);
    redraw_view();
    forget_painting();
    // Scribble over the window: a redraw with nothing changed must leave every pixel alone.
    surface_fill(window_surface, 0, 0, 320, 240, 0x123456);
    redraw_view();
    EXPECT_EQ(painted_rect_count, 0);
    EXPECT_EQ(redraw_stats.groups_drawn, 0u);
    EXPECT_EQ(picture_diff(window_surface, picture_of(window_surface)), "");
    for (int y = 0; y < 240; y += 7)
        for (int x = 0; x < 320; x += 7)
            ASSERT_EQ(surface_pixel(window_surface, x, y), 0x123456u);
    // A change repaints only its own group.
    actor_set_sprite(rock, 46);
    redraw_view();
    EXPECT_EQ(redraw_stats.groups_drawn, 1u);
    ASSERT_EQ(painted_rect_count, 1);
    EXPECT_EQ(surface_pixel(window_surface, 150, 100), 0x123456u) << "the tree's group";
}

TEST_F(Redraw, LongDescentShowsWhatARepaintFromScratchShows) {
    // A whole game through the frame tick: the incrementally kept window must always hold what
    // painting every actor afresh gives. A finished run's high-score box stays inside the test.
    play_state_clear();
    config_home_fresh();
    message_box_answerer = [](const char *, const char *, message_box_style) { return 1; };

    redraw_fresh(640, 480);
    surface *scratch = surface_create(640, 480);
    test_clock = 4242; // the seed of the game
    ASSERT_TRUE(game_reset());
    ASSERT_TRUE(new_game());
    fast_mode = true;
    repaint_region(window_surface, view_rect);
    int compared = 0;
    // 1200 fast ticks stay above the monster waiting far down the slope.
    for (int tick = 1; tick <= 1200; ++tick) {
        ASSERT_NE(player_actor, nullptr) << "tick " << tick;
        if (player_actor->z <= 0 && player_actor->appearance != POSE_DOWN) player_down();
        test_clock += 40;
        frame_tick();
        ASSERT_EQ(check_report_count, 0u) << "tick " << tick << " line " << check_report_last_line;
        if (tick % 100 != 0) continue;
        for (actor *a = world_list; a != nullptr; a = a->next)
            a->flags &= ~ACTOR_ON_SCREEN;
        surface_fill_white(scratch, 0, 0, 640, 480);
        redraw(scratch, view_rect);
        ASSERT_EQ(picture_diff(window_surface, picture_of(scratch)), "") << "tick " << tick;
        ++compared;
    }
    EXPECT_EQ(compared, 12);
    EXPECT_GT(redraw_stats.groups_drawn, 1200u);

    surface_destroy(scratch);
    message_box_answerer = nullptr;
    play_done();
}

} // namespace
