/*
 * Checks how world positions become window rectangles, and what a move or a resize does to the
 * rectangles that actors cache. Most cases place an actor, mark it as shown, then move it or
 * resize the view, and compare flags, the ghost in its partner field and the camera globals with
 * worked-out values. Showing comes first because an actor that has not been shown has no old image
 * to hand to a ghost.
 */
#include <gtest/gtest.h>

#include "shell/platform.h"
#include "support/world_fixture.h"
#include "world/actor.h"
#include "world/camera.h"
#include "world/sprites.h"

namespace {

class Camera : public testing::Test {
  protected:
    void SetUp() override { world_fresh(); }
    void TearDown() override {
        EXPECT_EQ(pool_invariant_violation(), "");
        EXPECT_EQ(check_report_count, 0u);
    }
};

TEST(Rect, OverlapIsStrict) {
    const rect b{10, 10, 20, 20};
    const struct {
        rect a;
        bool overlaps;
    } rows[] = {
        {{0, 0, 10, 20}, false},  // shares the left edge
        {{20, 10, 30, 20}, false}, // shares the right edge
        {{10, 0, 20, 10}, false}, // shares the top edge
        {{0, 0, 11, 11}, true},   // one pixel of overlap
        {{19, 19, 30, 30}, true},
        {{12, 12, 18, 18}, true},  // inside
        {{0, 0, 40, 40}, true},    // around
        {{15, 15, 15, 15}, true},  // a point strictly inside
        {{10, 15, 10, 15}, false}, // a point on the edge
        {{20, 15, 20, 15}, false},
    };
    for (const auto &r : rows) {
        EXPECT_EQ(rect_overlap(r.a, b), r.overlaps) << r.a.left << "," << r.a.top;
        // Swapped arguments are tried only where a has some width, so the three point rows fix the
        // answer just for the point as first argument.
        if (r.a.right > r.a.left) {
            EXPECT_EQ(rect_overlap(b, r.a), r.overlaps);
        }
    }
    // The union is written into the first argument: left min(5, 10) = 5, top min(12, 10) = 10,
    // right max(8, 20) = 20, bottom max(30, 20) = 30.
    rect u{5, 12, 8, 30};
    rect_union(u, b);
    EXPECT_TRUE(rect_equal(u, rect{5, 10, 20, 30}));
    EXPECT_FALSE(rect_equal(u, rect{5, 10, 20, 31}));
}

// The origin is half the width and a third of the height: 640 / 2 = 320 and 480 / 3 = 160. The
// keep area reaches 120 pixels past each side, so it covers (640 + 240) x (480 + 240) = 633600
// pixels. Odd sizes round down: 1001 / 2 = 500 and 301 / 3 = 100.
TEST_F(Camera, ViewGeometryFollowsTheClientArea) {
    EXPECT_EQ(view_origin_x, 320);
    EXPECT_EQ(view_origin_y, 160);
    EXPECT_TRUE(rect_equal(keep_area, rect{-120, -120, 760, 600}));
    EXPECT_EQ(view_width, 640);
    EXPECT_EQ(view_height, 480);
    EXPECT_EQ(keep_area_pixels, 633600);

    view_resize(rect{0, 0, 1001, 301});
    EXPECT_EQ(view_origin_x, 500);
    EXPECT_EQ(view_origin_y, 100);
    EXPECT_EQ(keep_area_pixels, 1241 * 541);
    // A point on the keep area's edge is outside it; one just inside is in.
    EXPECT_FALSE(rect_overlap(rect{-120, 0, -120, 0}, keep_area));
    EXPECT_TRUE(rect_overlap(rect{-119, 0, -119, 0}, keep_area));
}

// For sprite 49 at (10, 100) the left edge is 10 + 320 - 28 / 2 = 316 and the bottom is 100 + 160
// = 260, with the top 32 higher at 228. Height z is taken off both top and bottom.
TEST_F(Camera, SpriteRectangleIsTheBottomCentre) {
    // Sprite 49 is 28 x 32; 46 is 16 x 11; 86 is 8 x 11; 39 is 25 x 31 (odd).
    const struct {
        uint16_t id;
        int16_t x, y, z;
        rect expected;
    } rows[] = {
        {49, 10, 100, 0, {316, 228, 344, 260}},
        {49, 10, 100, 5, {316, 223, 344, 255}},
        {39, 0, 0, 0, {308, 129, 333, 160}}, // the odd pixel lies right of x
        {46, -400, -300, 0, {-88, -151, -72, -140}},
    };
    for (const auto &r : rows) {
        const rect got = sprite_screen_rect(sprite_table[r.id], r.x, r.y, r.z);
        EXPECT_TRUE(rect_equal(got, r.expected))
            << r.id << ": " << got.left << "," << got.top << "," << got.right << "," << got.bottom;
    }
    camera_x = 30000;
    camera_y = -30000;
    // World positions wrap: 16 bits of x - camera, not a 32-bit difference.
    const rect wrapped = sprite_screen_rect(sprite_table[49], -30000, 30000, 0);
    // The sum is -59694, which wraps to 5842 in 16 bits; the top below is 60128 and wraps to
    // -5408.
    EXPECT_EQ(wrapped.left, static_cast<int16_t>(-30000 + 320 - 14 - 30000));
    EXPECT_EQ(wrapped.top, static_cast<int16_t>(30000 + 160 + 30000 - 32));
}

TEST_F(Camera, MovingToTheSamePlaceChangesNothing) {
    actor *a = shown(place_sprite(KIND_ROCK, 45, 5, 5));
    const int32_t flags = a->flags;
    actor_move(a, 5, 5, 0);
    EXPECT_EQ(a->flags, flags);
    EXPECT_EQ(a->partner, nullptr);
    EXPECT_EQ(world_list_length(), 1);
}

TEST_F(Camera, MovingAnOnScreenActorGhostsItAndInvalidatesItsRectangle) {
    actor *a = shown(place_sprite(KIND_DOG, 33, 0, 0));
    const rect old_rect = a->screen_rect;
    actor_move(a, 0, 4, 0);
    ASSERT_NE(a->partner, nullptr);
    EXPECT_TRUE(rect_equal(a->partner->screen_rect, old_rect));
    // The ghost now answers for the old image, so the actor gives up its on-screen and
    // valid-rectangle flags and keeps only the changed one of the three.
    EXPECT_EQ(a->flags & (ACTOR_ON_SCREEN | ACTOR_RECT_VALID | ACTOR_CHANGED), ACTOR_CHANGED);
    EXPECT_EQ(actor_screen_rect(a).top, old_rect.top + 4);
}

TEST_F(Camera, TheTrackedActorCarriesTheCameraAndKeepsItsPlace) {
    actor *scenery = shown(place_sprite(KIND_TREE, 51, 50, 60));
    const rect scenery_before = scenery->screen_rect;
    actor *p = place_sprite(KIND_PLAYER, 1, 0, 0);
    tracked_actor = player_actor = p;
    actor_move(p, 0, 0, 0);
    shown(p);
    const rect player_rect = p->screen_rect;

    actor_move(p, 7, 20, 0);
    EXPECT_EQ(camera_x, 7);
    EXPECT_EQ(camera_y, 20);
    EXPECT_TRUE(p->flags & ACTOR_RECT_VALID) << "its window place did not change";
    EXPECT_TRUE(rect_equal(actor_screen_rect(p), player_rect));
    ASSERT_NE(p->partner, nullptr) << "the image moved in the world, so the old one is erased";

    // The scenery handed its image to a ghost, and its cached rectangle moved up and left.
    ASSERT_NE(scenery->partner, nullptr);
    EXPECT_TRUE(rect_equal(scenery->partner->screen_rect, scenery_before));
    EXPECT_TRUE(scenery->flags & ACTOR_RECT_VALID);
    const rect shifted{scenery_before.left - 7, scenery_before.top - 20,
                       scenery_before.right - 7, scenery_before.bottom - 20};
    EXPECT_TRUE(rect_equal(scenery->screen_rect, shifted));
    EXPECT_TRUE(rect_equal(sprite_screen_rect(sprite_table[51], 50, 60, 0), shifted));

    // Rising without moving leaves the camera and drops the cached rectangle.
    actor_move(p, 7, 20, 9);
    EXPECT_EQ(camera_y, 20);
    EXPECT_FALSE(p->flags & ACTOR_RECT_VALID);
    EXPECT_EQ(actor_screen_rect(p).top, player_rect.top - 9);
}

TEST_F(Camera, ResizingGhostsWhatShowsAndForgetsCachedRectangles) {
    actor *a = shown(place_sprite(KIND_ROCK, 45, 0, 0));
    actor *b = place_sprite(KIND_ROCK, 45, 30, 0);
    // Asking for the rectangle caches it, so the test can see the resize drop it. Since b was
    // never shown, it gets no ghost.
    actor_screen_rect(b);
    view_resize(rect{0, 0, 800, 600});
    ASSERT_NE(a->partner, nullptr);
    EXPECT_TRUE(a->partner->flags & ACTOR_RECT_VALID) << "the ghost keeps the old place";
    EXPECT_FALSE(a->flags & ACTOR_RECT_VALID);
    EXPECT_FALSE(b->flags & ACTOR_RECT_VALID);
    EXPECT_EQ(b->partner, nullptr);
    EXPECT_EQ(actor_screen_rect(a).left, 400 - 11);
}

} // namespace
