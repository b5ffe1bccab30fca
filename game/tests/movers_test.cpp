// The computer-driven actors: the free figures' steps, the chairlift and the monsters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "play/player.h"
#include "shell/platform.h"
#include "sim/collision.h"
#include "sim/monster.h"
#include "sim/movers.h"
#include "sim/spawn.h"
#include "sim/tick.h"
#include "support/play_fixture.h"
#include "support/sim_fixture.h"
#include "support/world_fixture.h"
#include "world/actor.h"
#include "world/camera.h"
#include "world/placement.h"
#include "world/sprites.h"

namespace {

using sounds = std::vector<int>;

// Each test starts from the state that sim_fresh sets up. Tests with several cases call sim_fresh
// again themselves, so figures made for an earlier case must not be used after that and are made
// anew. The monster tests further down share this fixture through a derived class.
class Movers : public testing::Test {
  protected:
    void SetUp() override { sim_fresh(); }
    void TearDown() override { sim_done(); }
};

// ---- Wanderers ---------------------------------------------------------------------------

TEST_F(Movers, WandererDriftsAndSometimesTurns) {
    actor *w = mover_make(KIND_WANDERER, WANDERER_DOWN, 0, 100, 0, 0, 0);
    // Each pair names the range of a coming draw and the result wanted from it. An upright
    // wanderer draws from 12 to decide on a turn, and a result other than zero keeps its
    // direction.
    random_arrange({{12, NOT_ZERO}});
    wanderer_step(w);
    EXPECT_EQ(w->appearance, WANDERER_DOWN);
    EXPECT_EQ(w->y, 100) << "it moves by the velocity it had";
    EXPECT_EQ(w->dy, 1) << "then speeds up toward one pixel per tick downhill";
    // No draw is arranged because only y is checked: the step moves by the dy of 1 left from the
    // step before, whatever appearance it then picks.
    wanderer_step(w);
    EXPECT_EQ(w->y, 101);

    // A zero from the draw of 12 is followed by a draw of 3, whose result picks the new direction.
    // Both must be arranged, in this order.
    const struct {
        int16_t pick;
        int32_t appearance;
    } turns[] = {{0, WANDERER_DOWN}, {1, WANDERER_LEFT}, {2, WANDERER_RIGHT}};
    for (const auto &t : turns) {
        // Start from another appearance, so that the turn shows.
        actor_set_appearance(w, t.appearance == WANDERER_RIGHT ? WANDERER_DOWN : WANDERER_RIGHT);
        random_arrange({{12, 0}, {3, t.pick}});
        wanderer_step(w);
        EXPECT_EQ(w->appearance, t.appearance);
    }

    // Drifting left, it picks up two pixels per tick sideways at a downhill speed of 1.
    sim_fresh();
    w = mover_make(KIND_WANDERER, WANDERER_LEFT, 0, 100, 0, 0, 1);
    // The draw is arranged before each tick, since a zero could turn the wanderer away from the
    // left and send dx toward another value.
    for (int i = 0; i < 3; ++i) {
        random_arrange({{12, NOT_ZERO}});
        wanderer_step(w);
    }
    EXPECT_EQ(w->dx, -2);
    EXPECT_EQ(w->dy, 1);
    EXPECT_EQ(check_report_count, 0u);
}

TEST_F(Movers, KnockedDownWandererNeverMovesAgain) {
    actor *w = mover_make(KIND_WANDERER, WANDERER_DOWN, 0, 100, 0, -2, 1);
    collision_outcome(w, place_sprite(KIND_TREE, 49, 0, 100));
    ASSERT_EQ(w->appearance, WANDERER_FALLEN);
    // Comparing the generator's state afterwards shows that a fallen wanderer makes no draw at
    // all, so it does not shift the random sequence for whatever draws next.
    const uint32_t stream = random_state;
    for (int i = 0; i < 20; ++i) {
        wanderer_step(w);
        // Being run into again has no effect either: one knock-down sound is expected in all, from
        // the tree.
        collision_outcome(w, player_make(POSE_DOWN, 0, 8, 0, 0, 0, 100));
    }
    EXPECT_EQ(w->x, 0);
    EXPECT_EQ(w->y, 100);
    EXPECT_EQ(w->appearance, WANDERER_FALLEN);
    EXPECT_EQ(random_state, stream);
    EXPECT_EQ(sounds_heard, sounds{SOUND_KNOCK_DOWN});
}

// ---- Dogs --------------------------------------------------------------------------------

TEST_F(Movers, DogTrotsRightWobblingFromItsSecondTick) {
    actor *dog = mover_make(KIND_DOG, DOG_TROT_1, 0, 100);
    // The draw of 3 less one becomes dy, so the results 2 and 0 used in this test give 1 and -1.
    // Unlike the wanderer's, the new speed counts in the same tick: y goes from 100 to 101 at
    // once.
    random_arrange({{3, 2}});
    dog_step(dog);
    EXPECT_EQ(dog->x, 0);
    EXPECT_EQ(dog->y, 101) << "the first wobble, one pixel down";
    EXPECT_EQ(dog->appearance, DOG_TROT_2);
    // This step has no arranged draw and y still moves on by 1, to 102: the second frame sets dx
    // to 4 and keeps the wobble it finds.
    dog_step(dog);
    EXPECT_EQ(dog->x, 4) << "trotting at 4 pixels per tick from the second tick";
    EXPECT_EQ(dog->y, 102);
    EXPECT_EQ(dog->appearance, DOG_TROT_1);
    random_arrange({{3, 0}});
    dog_step(dog);
    EXPECT_EQ(dog->x, 8) << "dx keeps its value through the other frame";
    EXPECT_EQ(dog->y, 101);
    EXPECT_EQ(dog->dy, -1);
    EXPECT_TRUE(sounds_heard.empty());
}

TEST_F(Movers, BarkingDogStandsAndStopsAtRandom) {
    // The first bark frame draws from 32, and a zero ends the barking. The second draws from 100,
    // and a zero leaves a puddle, which the next test covers.
    const struct {
        const char *name;
        int32_t appearance;
        std::vector<draw> draws;
        int32_t next;
    } rows[] = {
        {"bark goes on", DOG_BARK_1, {{32, NOT_ZERO}}, DOG_BARK_2},
        {"bark ends", DOG_BARK_1, {{32, 0}}, DOG_TROT_1},
        {"second frame, no puddle", DOG_BARK_2, {{100, NOT_ZERO}}, DOG_BARK_1},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        sim_fresh();
        // The dog comes in with a trotting velocity of 4 and 1, so an unchanged position shows
        // that barking holds it still in the same tick, even in the tick that switches back to
        // trotting.
        actor *dog = mover_make(KIND_DOG, row.appearance, 0, 100, 0, 4, 1);
        // A dog in its second bark frame has been standing since the first, so this row starts
        // without velocity.
        if (row.appearance == DOG_BARK_2) dog->dx = dog->dy = 0;
        random_arrange(row.draws);
        dog_step(dog);
        EXPECT_EQ(dog->appearance, row.next);
        EXPECT_EQ(dog->x, 0);
        EXPECT_EQ(dog->y, 100);
        EXPECT_EQ(world_list_length(), 1);
        EXPECT_TRUE(sounds_heard.empty());
    }
}

TEST_F(Movers, DogLeavesAPuddleWhereItStood) {
    actor *dog = mover_make(KIND_DOG, DOG_BARK_2, 50, 100, 0, 0, 0);
    random_arrange({{100, 0}});
    dog_step(dog);
    EXPECT_EQ(dog->appearance, DOG_TROT_1);
    EXPECT_EQ(sounds_heard, sounds{SOUND_PUDDLE});
    // A new actor goes to the head of the world list. Had no puddle been made, the head would
    // still be the dog, and the assertion below stops the test before the wrong actor is examined.
    actor *puddle = world_list;
    ASSERT_NE(puddle, dog);
    EXPECT_EQ(puddle->kind, KIND_MARKER);
    EXPECT_EQ(puddle->sprite_id, SPRITE_PUDDLE);
    EXPECT_TRUE(puddle->flags & ACTOR_FLAT);
    // The dog is at 50, 100, so the puddle lies 4 pixels to its left and 2 rows further up.
    EXPECT_EQ(puddle->x, 46);
    EXPECT_EQ(puddle->y, 98);
    EXPECT_EQ(pool_invariant_violation(), "") << "the puddle's area counts";

    // The player who slides through it loses points; the dog ignores it, it does not move.
    actor *p = player_make(POSE_DOWN, 0, 8, 0, 0, 46, 98);
    collision_outcome(p, puddle);
    EXPECT_EQ(style_points, -16);
    collision_outcome(dog, puddle);
    EXPECT_EQ(dog->appearance, DOG_TROT_1);
}

TEST_F(Movers, NoPuddleWithThePoolFullButTheDogGoesOn) {
    actor *dog = mover_make(KIND_DOG, DOG_BARK_2, 50, 100);
    // With the pool full no puddle can be made. The step has to cope with that: it costs the
    // puddle and one report, while the sound and the change to trotting still happen.
    pool_fill();
    const int before = world_list_length();
    random_arrange({{100, 0}});
    dog_step(dog);
    EXPECT_EQ(world_list_length(), before);
    EXPECT_EQ(check_report_count, 1u) << "the pool reports its exhaustion";
    EXPECT_EQ(dog->appearance, DOG_TROT_1);
    EXPECT_EQ(sounds_heard, sounds{SOUND_PUDDLE});
    EXPECT_EQ(pool_invariant_violation(), "");
}

// ---- Snowboarders ------------------------------------------------------------------------

TEST_F(Movers, SnowboarderTumbleLastsFiveTicks) {
    actor *s = mover_make(KIND_SNOWBOARDER, BOARD_RIGHT, 0, 100, 0, 9, 18);
    collision_outcome(s, place_sprite(KIND_TREE, 49, 0, 100));
    ASSERT_EQ(s->appearance, BOARD_TUMBLE_FIRST);
    std::vector<int32_t> seen;
    std::vector<int16_t> dy;
    for (int i = 0; i < 5; ++i) {
        snowboarder_step(s);
        seen.push_back(s->appearance);
        dy.push_back(s->dy);
    }
    // The collision has already shown the first tumble frame, so five steps give the four frames
    // after it and then the return to carving.
    EXPECT_EQ(seen, (std::vector<int32_t>{35, 36, 37, 38, BOARD_RIGHT}));
    // Slowing to 4 downhill, two per tick.
    EXPECT_EQ(dy[0], 16);
    // From 18 the five ticks give 16, 14, 12, 10 and 8. The fifth still brakes although it ends in
    // the carving appearance, and the floor of 4 is not reached.
    EXPECT_EQ(dy[4], 8);
}

TEST_F(Movers, RiderFromTheChairLandsCarvingRight) {
    actor *s = mover_make(KIND_SNOWBOARDER, BOARD_AIR, -112, 500, 32);
    int ticks_in_air = 0;
    // The limit of 100 ends the loop should the rider not come down; the checks below then fail
    // instead of the test hanging.
    while (s->appearance == BOARD_AIR && ticks_in_air < 100) {
        snowboarder_step(s);
        if (s->appearance == BOARD_AIR) {
            ++ticks_in_air;
            EXPECT_GT(s->z, 0);
        }
    }
    EXPECT_EQ(s->z, 0);
    EXPECT_EQ(s->appearance, BOARD_RIGHT);
    // 32 pixels of fall under one unit of gravity per tick: z stays 32, then 31, 29, 26 ...
    EXPECT_EQ(ticks_in_air, 8);
    EXPECT_GT(s->dy, 0) << "it gathered speed downhill in the air";
}

TEST_F(Movers, SnowboarderSwitchesItsCarveAtRandom) {
    actor *s = mover_make(KIND_SNOWBOARDER, BOARD_LEFT, 0, 100, 0, 0, 10);
    // A result other than zero from the draw of 10 keeps the carve. The speeds then move by 2
    // toward their steady -9 and 18, so dx goes from 0 to -2 and dy from 10 to 12.
    random_arrange({{10, NOT_ZERO}});
    snowboarder_step(s);
    EXPECT_EQ(s->appearance, BOARD_LEFT);
    EXPECT_EQ(s->dx, -2);
    EXPECT_EQ(s->dy, 12);
    random_arrange({{10, 0}});
    snowboarder_step(s);
    EXPECT_EQ(s->appearance, BOARD_RIGHT);
    random_arrange({{10, 0}});
    snowboarder_step(s);
    EXPECT_EQ(s->appearance, BOARD_LEFT);
}

// ---- Trees -------------------------------------------------------------------------------

TEST_F(Movers, BurningTreeCyclesItsFourFrames) {
    actor *fire = mover_make(KIND_BURNING_TREE, FIRE_FIRST, 0, 100);
    std::vector<int> sprites{fire->sprite_id};
    for (int i = 0; i < 5; ++i) {
        burning_tree_step(fire);
        sprites.push_back(fire->sprite_id);
    }
    // The cycle is four appearances long but needs three sprites, because 84 is shown on the way
    // up and on the way back. After 83, 84, 85, 84 it starts again.
    EXPECT_EQ(sprites, (std::vector<int>{83, 84, 85, 84, 83, 84}));
    EXPECT_EQ(fire->x, 0);
    EXPECT_EQ(fire->y, 100);
}

TEST_F(Movers, WalkingTreeSetsOffStepsAndStops) {
    actor *t = mover_make(KIND_WALKING_TREE, WALKER_STAND, 0, 100);
    random_arrange({{100, NOT_ZERO}});
    walking_tree_step(t);
    EXPECT_EQ(t->appearance, WALKER_STAND);
    EXPECT_EQ(t->x, 0);

    // A zero from 100 sets the tree off, and the draw of 2 picks the side: 1 gives dx 1, 0 gives
    // dx -1. The first pixel is covered in the same tick.
    random_arrange({{100, 0}, {2, 1}});
    walking_tree_step(t);
    EXPECT_EQ(t->appearance, WALKER_MID);
    EXPECT_EQ(t->dx, 1);
    EXPECT_EQ(t->x, 1);

    // In the middle pose the tree draws from 10 whether to stop; any result but zero takes it on
    // to the pose for its direction.
    random_arrange({{10, NOT_ZERO}});
    walking_tree_step(t);
    EXPECT_EQ(t->appearance, WALKER_RIGHT);
    EXPECT_EQ(t->x, 2);
    walking_tree_step(t);
    EXPECT_EQ(t->appearance, WALKER_MID);
    EXPECT_EQ(t->x, 3);

    // Stopping comes before the move, so x stays at 3 in the tick that ends the walk.
    random_arrange({{10, 0}});
    walking_tree_step(t);
    EXPECT_EQ(t->appearance, WALKER_STAND);
    EXPECT_EQ(t->dx, 0);
    EXPECT_EQ(t->x, 3);

    random_arrange({{100, 0}, {2, 0}});
    walking_tree_step(t);
    EXPECT_EQ(t->dx, -1);
    random_arrange({{10, NOT_ZERO}});
    walking_tree_step(t);
    EXPECT_EQ(t->appearance, WALKER_LEFT);
    EXPECT_EQ(t->x, 1);
    EXPECT_EQ(check_report_count, 0u);

    // A walking tree that moves while it should stand is a broken invariant.
    actor_set_appearance(t, WALKER_STAND);
    // The walk sets dx to 0 as it stops, so this state has to be forced by hand.
    t->dx = 1;
    random_arrange({{100, NOT_ZERO}});
    walking_tree_step(t);
    EXPECT_EQ(check_report_count, 1u);
}

// ---- The chairlift -----------------------------------------------------------------------

TEST_F(Movers, ChairsTurnRoundAtBothEndsOfTheLift) {
    // Both chairs start one tick short of their end of the lift. At 2 rows per tick, -1022 becomes
    // -1024 and 23550 becomes 23552.
    placement *up = mover_placement_make(KIND_LIFT_CHAIR, CHAIR_ONE_RIDER, LIFT_UP_X, -1022, 32, 0,
                                         -CHAIR_SPEED);
    placement *down =
        mover_placement_make(KIND_LIFT_CHAIR, CHAIR_EMPTY, LIFT_DOWN_X, 23550, 32, 0, CHAIR_SPEED);
    mover_placement_step(up);
    mover_placement_step(down);
    EXPECT_EQ(up->y, -1024);
    // Reaching the end row moves the chair to the other side, reverses its speed and changes its
    // load, all in that tick. The chair that arrives at the top with one rider leaves it empty,
    // and the one at the bottom leaves full.
    EXPECT_EQ(up->x, LIFT_DOWN_X);
    EXPECT_EQ(up->dy, CHAIR_SPEED);
    EXPECT_EQ(up->appearance, CHAIR_EMPTY);
    EXPECT_EQ(down->y, 23552);
    EXPECT_EQ(down->x, LIFT_UP_X);
    EXPECT_EQ(down->dy, -CHAIR_SPEED);
    EXPECT_EQ(down->appearance, CHAIR_FULL);
    mover_placement_step(up);
    mover_placement_step(down);
    // The next tick leaves the end row, so a chair turns once and does not flip back and forth
    // there.
    EXPECT_EQ(up->y, -1022);
    EXPECT_EQ(down->y, 23550);
    EXPECT_EQ(up->z, 32);
}

TEST_F(Movers, OnlyAChairInSightLosesARider) {
    placement *far =
        mover_placement_make(KIND_LIFT_CHAIR, CHAIR_FULL, LIFT_UP_X, 9000, 32, 0, -CHAIR_SPEED);
    const uint32_t stream = random_state;
    lift_chair_behaviour(far);
    EXPECT_EQ(random_state, stream) << "a chair without an actor draws nothing";
    EXPECT_EQ(far->appearance, CHAIR_FULL);

    placement *near =
        mover_placement_make(KIND_LIFT_CHAIR, CHAIR_FULL, LIFT_UP_X, 100, 32, 0, -CHAIR_SPEED);
    actor *chair = placement_bring_in(near);
    ASSERT_NE(chair, nullptr);
    random_arrange({{1000, NOT_ZERO}});
    mover_placement_step(near);
    EXPECT_EQ(world_list_length(), 1);
    EXPECT_EQ(chair->appearance, CHAIR_FULL);

    // A zero from 1000 drops one rider. The new load must show on the placement and on the actor
    // alike, or the two would drift apart.
    random_arrange({{1000, 0}});
    mover_placement_step(near);
    EXPECT_EQ(near->appearance, CHAIR_ONE_RIDER);
    EXPECT_EQ(chair->appearance, CHAIR_ONE_RIDER);
    EXPECT_EQ(chair->sprite_id, 66);
    actor *rider = world_list;
    ASSERT_NE(rider, chair);
    EXPECT_EQ(rider->kind, KIND_SNOWBOARDER);
    EXPECT_EQ(rider->appearance, BOARD_AIR);
    EXPECT_EQ(rider->placement, nullptr);
    EXPECT_EQ(rider->x, LIFT_UP_X);
    // The chair moved 2 rows in each of two ticks, from 100 to 98 to 96, and the rider appears
    // where the chair is after the move.
    EXPECT_EQ(rider->y, 96);
    EXPECT_EQ(rider->z, 32);

    // One rider left: no more draws, no more riders.
    const uint32_t later = random_state;
    mover_placement_step(near);
    EXPECT_EQ(random_state, later);
    EXPECT_EQ(pool_invariant_violation(), "");
}

TEST_F(Movers, TheMoverListStepsEveryPlacementAndBringsInTheNearOnes) {
    placement *near =
        mover_placement_make(KIND_LIFT_CHAIR, CHAIR_EMPTY, LIFT_DOWN_X, 100, 32, 0, CHAIR_SPEED);
    placement *far =
        mover_placement_make(KIND_LIFT_CHAIR, CHAIR_FULL, LIFT_UP_X, 9000, 32, 0, -CHAIR_SPEED);
    placement *monster = mover_placement_make(KIND_MONSTER_3, MONSTER_STAND, -16060, 0);
    mover_list_step();
    EXPECT_EQ(near->y, 102);
    EXPECT_EQ(far->y, 8998);
    ASSERT_NE(near->actor, nullptr);
    EXPECT_EQ(near->actor->placement, near);
    EXPECT_EQ(far->actor, nullptr);
    EXPECT_EQ(monster->actor, nullptr) << "its row is in range, but it stands far to the left";
    // The placement moves first and gets its actor afterwards, so the actor starts at 102 and not
    // at 100.
    EXPECT_EQ(near->actor->y, 102);
    EXPECT_EQ(near->actor->z, 32);
    mover_list_step();
    EXPECT_EQ(near->actor->y, 104) << "the actor mirrors its placement";
    // Still one actor: a placement that already has one is not brought in a second time.
    EXPECT_EQ(world_list_length(), 1);
    EXPECT_EQ(check_report_count, 0u);
}

TEST_F(Movers, TheMoverScanWindowEndsBeforeItsBottomRowAndWrapsAt16Bits) {
    // 640 x 480: the scan takes relative rows -340 up to, but not including, 500. A chair high
    // enough (z 100) still shows inside the keep area at 500, so only the window keeps it out.
    // With the camera near the bottom of the world, a chair near its top is 100 rows ahead.
    const struct {
        const char *name;
        // Rows ahead of the camera are a 16-bit difference. Modulo 65536, -32736 is 32800, and
        // 32800 less 32700 is 100, well inside the window. In wider arithmetic the chair would be
        // 65,436 rows behind.
        int16_t camera_y, chair_y;
        bool brought_in;
    } rows[] = {
        {"last row of the window", 0, 499, true},
        {"the window's bottom row", 0, 500, false},
        {"ahead across the wrap", 32700, -32736, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        sim_fresh();
        camera_y = row.camera_y;
        // No speed is given, so the chair is still on its row when the scan looks; a single row
        // decides between 499 and 500.
        placement *chair =
            mover_placement_make(KIND_LIFT_CHAIR, CHAIR_EMPTY, LIFT_DOWN_X, row.chair_y, 100);
        mover_list_step();
        EXPECT_EQ(chair->actor != nullptr, row.brought_in);
        EXPECT_EQ(check_report_count, 0u);
    }
}

TEST_F(Movers, MoverListInvariantsAreReported) {
    placement *odd = mover_placement_make(KIND_TREE, 0, 0, 100);
    mover_placement_step(odd);
    EXPECT_EQ(check_report_count, 1u) << "a placement that does not move in the mover list";

    placement *chair = mover_placement_make(KIND_LIFT_CHAIR, CHAIR_EMPTY, LIFT_DOWN_X, 100, 32);
    actor *a = placement_bring_in(chair);
    ASSERT_NE(a, nullptr);
    // Placement and actor point at each other. Cutting one direction by hand leaves the placement
    // with an actor that does not know it.
    a->placement = nullptr;
    mover_placement_step(chair);
    EXPECT_EQ(check_report_count, 2u) << "an actor whose placement link does not point back";
}

// ---- Monsters ----------------------------------------------------------------------------

class Monster : public Movers {};

TEST_F(Monster, HomeZonesMatchTheLayout) {
    // The loop variable must be a reference: monster_home_of is compared by address with the table
    // entry, and a copy would fail that.
    for (const monster_home &h : monster_homes) {
        SCOPED_TRACE(h.kind);
        EXPECT_TRUE(monster_at_home(h, h.start_x, h.start_y)) << "it starts at home";
        EXPECT_FALSE(monster_at_home(h, 0, 0)) << "the start of the slope is nobody's home";
        EXPECT_EQ(monster_home_of(h.kind), &h);
        // On the edge the monster is home but the player is not yet in the zone.
        const int16_t ex = h.along_x ? h.edge : 0, ey = h.along_x ? 0 : h.edge;
        EXPECT_TRUE(monster_at_home(h, ex, ey));
        EXPECT_FALSE(player_in_zone(h, ex, ey));
        // Adding side to edge steps over the border into the zone, whichever way the zone lies.
        // The border itself belongs to the zone for the monster but not for the player.
        const int16_t ix = h.along_x ? static_cast<int16_t>(h.edge + h.side) : 0;
        const int16_t iy = h.along_x ? 0 : static_cast<int16_t>(h.edge + h.side);
        EXPECT_TRUE(player_in_zone(h, ix, iy));
    }
    EXPECT_EQ(monster_home_of(KIND_LIFT_CHAIR), nullptr);
}

TEST_F(Monster, ChaseJumpsToTheEdgeOfTheViewAndHops) {
    // 640 x 480: a player 1000 pixels to its right finds it 640 to his left at once.
    placement *m = mover_placement_make(KIND_MONSTER_4, MONSTER_STAND, 16060, 0);
    player_make(POSE_DOWN, 0, 0, 0, 0, 17060, 0);
    // The first step jumps and chooses a hop but does not travel yet. The distance of 1000 exceeds
    // one view width, so x becomes 17060 - 640 = 16420, and the remaining distance is limited to a
    // dx of 16.
    mover_placement_step(m);
    EXPECT_EQ(m->x, 17060 - 640);
    EXPECT_EQ(m->y, 0);
    EXPECT_EQ(m->dx, 16);
    EXPECT_EQ(m->dy, 0);
    EXPECT_EQ(m->dz, 1);
    EXPECT_EQ(m->appearance, MONSTER_DOWN_1);
    EXPECT_EQ(sounds_heard, sounds{SOUND_ROAR});

    // A hop takes three ticks; only then does it choose again, and it roars only as it sets
    // off, so the roar plays through instead of restarting every hop.
    mover_placement_step(m);
    mover_placement_step(m);
    EXPECT_EQ(sounds_heard.size(), 1u);
    EXPECT_EQ(m->appearance, MONSTER_DOWN_1);
    // With dz 1 the height runs 1, 1, 0, so the third tick of the hop lands. In that same tick,
    // after the last 16 pixels, the next hop is chosen and shows the other frame.
    mover_placement_step(m);
    EXPECT_EQ(m->x, 17060 - 640 + 3 * 16);
    EXPECT_EQ(m->z, 0);
    EXPECT_EQ(m->appearance, MONSTER_DOWN_2);
    // Nine ticks are three more hops, or 144 pixels. The player is still 448 pixels ahead, so the
    // chase is not over.
    for (int i = 0; i < 9; ++i)
        mover_placement_step(m);
    EXPECT_EQ(sounds_heard, sounds{SOUND_ROAR}) << "one roar for the whole chase";

    // Standing again (the player left its zone), it roars anew when the next chase begins.
    sounds_heard.clear();
    // The roar depends on setting off from the standing appearance. Height and vertical speed are
    // cleared as well, because a monster in the air would not choose anew.
    m->appearance = MONSTER_STAND;
    m->z = m->dz = 0;
    mover_placement_step(m);
    EXPECT_EQ(sounds_heard, sounds{SOUND_ROAR});
}

TEST_F(Monster, ChaseVelocityByDirection) {
    const struct {
        const char *name;
        int32_t kind;
        int16_t mx, my, px, py;
        // The velocity is the distance to the player, limited to 16 sideways, 26 downhill and 10
        // uphill. Distances of 10 and 5 are used as they are; 40 and 700 become 16 and 26.
        int16_t dx, dy;
        // Each axis jumps by itself, to one view short of the player: 640 across, 480 up or down.
        // For a player at row 700 that gives 220, while x stays because 40 pixels are within the
        // view.
        int16_t x_after, y_after; // after the jump, before the hop's own move
        // An uphill dy decides first, then a dx to the left; the rest show the downhill frame,
        // even a level hop to the right. So -16 with -10 shows up, and -3 with 26 shows left.
        int32_t appearance;
    } rows[] = {
        {"close, to the right", KIND_MONSTER_4, 16060, 0, 16070, 5, 10, 5, 16060, 0,
         MONSTER_DOWN_1},
        {"far right, far down", KIND_MONSTER_4, 16060, 0, 16100, 700, 16, 26, 16060, 220,
         MONSTER_DOWN_1},
        {"far left", KIND_MONSTER_3, -16060, 0, -17000, -20, -16, -10, -16360, 0, MONSTER_UP_1},
        {"left and level", KIND_MONSTER_3, -16060, 0, -16100, 0, -16, 0, -16060, 0, MONSTER_LEFT_1},
        {"above, far up", KIND_MONSTER_1, 0, -2060, 30, -3000, 16, -10, 0, -2520, MONSTER_UP_1},
        {"below, the lowest zone", KIND_MONSTER_2, 0, 32060, -3, 32100, -3, 26, 0, 32060,
         MONSTER_LEFT_1},
        // The jump is for a player more than one view away: a pixel short of it the monster
        // stays put, a pixel beyond it lands one pixel nearer. (At exactly one view the jump
        // would land where it stands.)
        {"a pixel short of one view right", KIND_MONSTER_4, 16060, 0, 16699, 0, 16, 0, 16060, 0,
         MONSTER_DOWN_1},
        {"a pixel beyond one view right", KIND_MONSTER_4, 16060, 0, 16701, 0, 16, 0, 16061, 0,
         MONSTER_DOWN_1},
        {"a pixel short of one view left", KIND_MONSTER_3, -16060, 0, -16699, 0, -16, 0, -16060, 0,
         MONSTER_LEFT_1},
        {"a pixel beyond one view left", KIND_MONSTER_3, -16060, 0, -16701, 0, -16, 0, -16061, 0,
         MONSTER_LEFT_1},
        {"a pixel short of one view down", KIND_MONSTER_4, 16060, 0, 16070, 479, 10, 26, 16060, 0,
         MONSTER_DOWN_1},
        {"a pixel beyond one view down", KIND_MONSTER_4, 16060, 0, 16070, 481, 10, 26, 16060, 1,
         MONSTER_DOWN_1},
        {"a pixel short of one view up", KIND_MONSTER_1, 0, -2060, 0, -2539, 0, -10, 0, -2060,
         MONSTER_UP_1},
        {"a pixel beyond one view up", KIND_MONSTER_1, 0, -2060, 0, -2541, 0, -10, 0, -2061,
         MONSTER_UP_1},
        // The zones above and below are open sideways, those left and right up and down, so a
        // player can be further away than a 16-bit difference holds: 40,000 pixels is still
        // ahead of the monster, not 25,536 behind it.
        {"above, the player 40,000 to the right", KIND_MONSTER_1, -10000, -2060, 30000, -2060, 16,
         0, 29360, -2060, MONSTER_DOWN_1},
        {"above, the player 40,000 to the left", KIND_MONSTER_1, 30000, -2060, -10000, -2060, -16,
         0, -9360, -2060, MONSTER_LEFT_1},
        {"right, the player 40,000 down", KIND_MONSTER_4, 16060, -10000, 16060, 30000, 0, 26, 16060,
         29520, MONSTER_DOWN_1},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        sim_fresh();
        placement *m = mover_placement_make(row.kind, MONSTER_STAND, row.mx, row.my);
        player_make(POSE_DOWN, 0, 0, 0, 0, row.px, row.py);
        mover_placement_step(m);
        EXPECT_EQ(m->dx, row.dx);
        EXPECT_EQ(m->dy, row.dy);
        EXPECT_EQ(m->x, row.x_after);
        EXPECT_EQ(m->y, row.y_after);
        EXPECT_EQ(m->appearance, row.appearance);
        EXPECT_EQ(sounds_heard, sounds{SOUND_ROAR});
    }
}

TEST_F(Monster, OutsideItsZoneItWalksHome) {
    // Away from home the velocity comes from the zone's direction alone, at the full limit: 10 up,
    // 26 down or 16 sideways, and 0 on the other axis.
    const struct {
        int32_t kind;
        int16_t x, y;
        int16_t dx, dy;
        int32_t appearance;
    } rows[] = {
        {KIND_MONSTER_1, 0, 0, 0, -10, MONSTER_UP_1},
        {KIND_MONSTER_2, 0, 0, 0, 26, MONSTER_DOWN_1},
        {KIND_MONSTER_3, 0, 0, -16, 0, MONSTER_LEFT_1},
        {KIND_MONSTER_4, 15990, 0, 16, 0, MONSTER_DOWN_1},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.kind);
        sim_fresh();
        placement *m = mover_placement_make(row.kind, MONSTER_STAND, row.x, row.y);
        // The player is in every zone's way here, but a monster away from home ignores him.
        player_make(POSE_DOWN, 0, 0, 0, 0, row.x, row.y);
        mover_placement_step(m);
        // The player stands on the very same point, so a chase would give 0 and 0. Full speed
        // shows that the way home was taken.
        EXPECT_EQ(m->dx, row.dx);
        EXPECT_EQ(m->dy, row.dy);
        EXPECT_EQ(m->dz, 1);
        EXPECT_EQ(m->appearance, row.appearance);
        EXPECT_TRUE(sounds_heard.empty());
    }
    // The last one is home after one hop and stands there (no player in its zone).
    sim_fresh();
    placement *m = mover_placement_make(KIND_MONSTER_4, MONSTER_STAND, 15990, 0);
    mover_placement_step(m); // sets off
    mover_placement_step(m); // in the air
    mover_placement_step(m);
    // Arranged just before the landing tick, the one that chooses. Three ticks take x from 15990
    // to 16038, inside the zone, and with no player about a zero would have made the monster jump
    // on the spot.
    random_arrange({{10, NOT_ZERO}});
    mover_placement_step(m); // lands at home and chooses again
    EXPECT_EQ(m->x, 15990 + 3 * 16);
    EXPECT_EQ(m->dx, 0);
    EXPECT_EQ(m->appearance, MONSTER_STAND);
}

TEST_F(Monster, AfterTheMealItStandsAndJumpsNowAndThen) {
    placement *m = mover_placement_make(KIND_MONSTER_1, MONSTER_STAND, 0, -2060);
    ASSERT_EQ(player_actor, nullptr);
    random_arrange({{10, NOT_ZERO}});
    mover_placement_step(m);
    EXPECT_EQ(m->appearance, MONSTER_STAND);
    EXPECT_EQ(m->dz, 0);
    random_arrange({{10, 0}});
    mover_placement_step(m);
    EXPECT_EQ(m->appearance, MONSTER_HOP);
    EXPECT_EQ(m->dz, 4);
    EXPECT_EQ(m->dx, 0);
    std::vector<int16_t> heights;
    random_arrange({{10, NOT_ZERO}}); // for the choice on landing
    // The state is noted with the landing's draw already arranged; any draw in the air would use
    // it up.
    const uint32_t stream = random_state;
    while (heights.size() < 20) {
        mover_placement_step(m);
        // The height is stored before the loop can end, so the list includes the landing's 0. That
        // tick skips the comparison of states, because landing chooses and therefore draws.
        heights.push_back(m->z);
        if (m->z == 0) break;
        EXPECT_EQ(random_state, stream) << "in the air it chooses nothing";
    }
    // dz falls by one per tick, from 4 to -4, and the running sum of those nine speeds gives these
    // heights.
    EXPECT_EQ(heights, (std::vector<int16_t>{4, 7, 9, 10, 10, 9, 7, 4, 0}));
    EXPECT_EQ(m->appearance, MONSTER_STAND) << "on landing it chose again";
    EXPECT_TRUE(sounds_heard.empty());
}

TEST_F(Monster, MealFrameBoundaries) {
    // Frames 50 and 51 alternate until 500 ms after the catch, when a 51 goes on to 52. Frame 52
    // stays until past 700 and 53 until past 1000; then 54 and 55 alternate until a 55 meets 3000.
    // The limits 500 and 3000 count as reached, 700 and 1000 do not.
    const struct {
        int32_t before;
        int32_t t;
        int32_t after;
    } rows[] = {
        {50, 0, 51},    {50, 2999, 51}, {51, 499, 50},  {51, 500, 52},
        {52, 700, 52},  {52, 701, 53},  {53, 1000, 53}, {53, 1001, 54},
        {54, 1001, 55}, {55, 2999, 54}, {55, 3000, 42},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::to_string(row.before) + " at " + std::to_string(row.t));
        sim_fresh();
        placement *m = mover_placement_make(KIND_MONSTER_1, row.before, 0, -2060);
        // In all rows the clock itself is past 3000, so the expected frames come out right only if
        // the time since the catch is used.
        m->catch_time = 5000;
        current_tick_time = static_cast<uint32_t>(5000 + row.t);
        mover_placement_step(m);
        EXPECT_EQ(m->appearance, row.after);
        EXPECT_EQ(m->dx, 0);
        EXPECT_EQ(m->dz, 0);
    }
}

TEST_F(Monster, TheWholeMealAtFortyMillisecondTicks) {
    // The catch through the collision, then tick after tick of 40 ms.
    placement *m = mover_placement_make(KIND_MONSTER_1, MONSTER_UP_1, 0, -2060);
    actor *p = player_make(POSE_DOWN, 0, 0, 0, 0, 0, -2060);
    actor *monster = placement_bring_in(m);
    ASSERT_NE(monster, nullptr);
    // The clock must be set before the collision, because the meal is timed from the catch.
    current_tick_time = 10000;
    collision_outcome(monster, p);
    // This sweep takes the eaten player out of the world, so p must not be used after it.
    actor_remove_dead();
    ASSERT_EQ(player_actor, nullptr);

    std::vector<std::pair<int32_t, int32_t>> frames; // (ms since the catch, appearance)
    // One hundred ticks of 40 ms make 4000 ms, the limit for the meal. The loop leaves earlier, at
    // the first appearance below the eating frames.
    for (int tick = 1; tick <= 100; ++tick) {
        current_tick_time = static_cast<uint32_t>(10000 + 40 * tick);
        mover_placement_step(m);
        frames.emplace_back(40 * tick, m->appearance);
        ASSERT_EQ(monster->appearance, m->appearance);
        if (m->appearance < MONSTER_EAT_FIRST) break;
    }
    ASSERT_LT(frames.back().first, 4000);
    for (size_t i = 0; i + 1 < frames.size(); ++i) {
        const auto [t, a] = frames[i];
        SCOPED_TRACE(t);
        // For the first entry, 0 matches neither 50 nor 54, so the checks on what follows those
        // frames are passed over.
        const int32_t previous = i > 0 ? frames[i - 1].second : 0;
        if (t < 500) {
            EXPECT_TRUE(a == 50 || a == 51) << a;
        }
        // The ranges leave out the ticks around a change. If 480 ms shows a 50, 520 still shows a
        // 51, because a 50 does not go straight to 52; by 560 it is 52 either way.
        if (t > 520 && t <= 700) {
            EXPECT_EQ(a, 52);
        }
        if (t > 720 && t <= 1000) {
            EXPECT_EQ(a, 53);
        }
        if (t > 1040) {
            EXPECT_TRUE(a == 54 || a == 55) << a;
        }
        if (previous == 50) {
            EXPECT_EQ(a, 51);
        }
        if (previous == 54) {
            EXPECT_EQ(a, 55);
        }
    }
    // Back to standing on the first tick at or after three seconds that follows a 55.
    EXPECT_EQ(frames.back().second, MONSTER_STAND);
    // The end needs a 55 to start from. If the tick at 3000 ms finds a 54, it shows a 55 first and
    // the meal ends at 3040; the upper bound leaves one more tick.
    EXPECT_GE(frames.back().first, 3000);
    EXPECT_LE(frames.back().first, 3080);
    EXPECT_EQ(m->x, 0);
    EXPECT_EQ(m->y, -2060) << "it eats where it caught him";
}

TEST_F(Monster, InTheAirNothingElseHappens) {
    placement *m = mover_placement_make(KIND_MONSTER_1, 51, 0, -2060);
    // On the snow, 600 ms after the catch, a 51 would turn into 52. Here the step handles just the
    // flight: z goes from 3 to 4 and dz from 1 to 0.
    m->z = 3;
    m->dz = 1;
    m->catch_time = 0;
    current_tick_time = 600;
    mover_placement_step(m);
    EXPECT_EQ(m->z, 4);
    EXPECT_EQ(m->dz, 0);
    EXPECT_EQ(m->appearance, 51) << "the meal waits for the landing";
}

} // namespace
