// Collision outcomes, rule by rule: each test places exactly the actors a rule needs and lets
// one of them act on the other; the last group runs the collision pass of the tick and a few
// whole frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "play/player.h"
#include "play/runs.h"
#include "shell/platform.h"
#include "sim/collision.h"
#include "sim/layout.h"
#include "sim/movers.h"
#include "sim/spawn.h"
#include "sim/tick.h"
#include "support/play_fixture.h"
#include "support/redraw_fixture.h"
#include "support/scores_fixture.h"
#include "support/sim_fixture.h"
#include "support/world_fixture.h"
#include "world/actor.h"
#include "world/camera.h"
#include "world/placement.h"
#include "world/redraw.h"
#include "world/sprites.h"

namespace {

using sounds = std::vector<int>;

// Rows inside a test call sim_fresh again, because the expected points, sounds and report counts
// are absolute values and not differences from the row before.
class Collision : public testing::Test {
  protected:
    void SetUp() override { sim_fresh(); }
    void TearDown() override { sim_done(); }
};

// The player moved from (x, y_before) to (x, y_after) since the last frame was drawn.
actor *player_moved(int32_t appearance, int16_t x, int16_t y_before, int16_t y_after, int16_t z,
                    int16_t dy, int16_t dz = 0) {
    // The speed dy is given apart from the two y values and is not worked out from them, so a row
    // can cross a foot line with dy 0. The height z is the same before and after the move.
    actor *p = player_make(appearance, 0, dy, z, dz, x, y_before);
    move_shown(p, x, y_after, z);
    return p;
}

// ---- Trees: the glancing pass, the crash, the fire -----------------------------------------

TEST_F(Collision, TreeOnTheGroundGlancingPassOrCrash) {
    // Player appearance 2 is 24 wide, tree sprite 49 is 28 wide: beside the trunk means more
    // than 14 pixels between the centres.
    const struct {
        const char *name;
        int16_t player_x;
        // The tree stands at y 100. Foot lines cross when the move passes that line or ends on it,
        // from either side: 95 to 105, 95 to 100 and 105 to 100 count, while 90 to 98 stops short
        // and has no effect even dead centre.
        int16_t y_before, y_after, dy;
        int32_t appearance;
        // A glancing pass halves the speed toward zero, so 9 becomes 4 and -3 becomes -1. A crash
        // leaves dy as it was; only the pose, the points and the sound tell of it.
        int16_t dy_after;
        int32_t points;
        sounds heard;
        // Rows that leave this out get a plain tree; only the last row overrides it.
        int32_t tree_kind = KIND_TREE;
    } rows[] = {
        {"15 apart: glancing", 15, 95, 105, 9, 2, 4, 0, {}},
        {"15 apart on the left", -15, 95, 105, 9, 2, 4, 0, {}},
        {"14 apart: crash", 14, 95, 105, 9, POSE_CRASHED, 9, -32, {SOUND_CRASH}},
        {"dead centre: crash", 0, 95, 105, 9, POSE_CRASHED, 9, -32, {SOUND_CRASH}},
        {"glancing uphill halves toward zero", 20, 105, 95, -3, 2, -1, 0, {}},
        {"foot lines not crossed: nothing", 0, 90, 98, 9, 2, 9, 0, {}},
        {"foot lines meet exactly: crossed", 0, 95, 100, 9, POSE_CRASHED, 9, -32, {SOUND_CRASH}},
        {"foot lines meet from below: crossed",
         0,
         105,
         100,
         -3,
         POSE_CRASHED,
         -3,
         -32,
         {SOUND_CRASH}},
        // A walking tree standing still looks like the plain tree, but has no side to glance by.
        {"walking tree 15 apart: crash",
         15,
         95,
         105,
         9,
         POSE_CRASHED,
         9,
         -32,
         {SOUND_CRASH},
         KIND_WALKING_TREE},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        sim_fresh();
        actor *tree = place_sprite(row.tree_kind, 49, 0, 100);
        actor *p = player_moved(2, row.player_x, row.y_before, row.y_after, 0, row.dy);
        // The first argument acts and the second is what it meets. Calling the outcome directly
        // skips the overlap test of the collision pass, so each row depends only on positions,
        // speeds and poses.
        collision_outcome(p, tree);
        EXPECT_EQ(p->appearance, row.appearance);
        EXPECT_EQ(p->dy, row.dy_after);
        EXPECT_EQ(style_points, row.points);
        EXPECT_EQ(sounds_heard, row.heard);
        EXPECT_EQ(tree->sprite_id, 49);
    }
}

// A player counts as airborne when he has height or is rising, so z 0 with dz 4 tumbles instead of
// taking the crashed pose. The dead tree, sprite 50, turns into a burning tree and pays 16 without
// a sound, where the other trees cost 32 and sound the crash. The tall tree still stops a player
// at z 40, though that height would clear sprite 49.
TEST_F(Collision, AirborneCrashTumblesAndSetsDeadTreesBurning) {
    const struct {
        const char *name;
        uint16_t tree_sprite;
        int16_t z, dz;
        int32_t tree_kind;
        uint16_t tree_sprite_after;
        int32_t points;
        sounds heard;
    } rows[] = {
        {"live tree", 49, 5, 2, KIND_TREE, 49, -32, {SOUND_CRASH}},
        {"tall tree", 51, 40, -3, KIND_TREE, 51, -32, {SOUND_CRASH}},
        {"just taken off from the snow", 49, 0, 4, KIND_TREE, 49, -32, {SOUND_CRASH}},
        {"dead tree catches fire", 50, 5, 2, KIND_BURNING_TREE, 83, 16, {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        sim_fresh();
        actor *tree = place_sprite(KIND_TREE, row.tree_sprite, 0, 100);
        actor *p = player_moved(POSE_JUMP, 0, 95, 105, row.z, 12, row.dz);
        collision_outcome(p, tree);
        EXPECT_EQ(p->appearance, POSE_TUMBLING);
        EXPECT_EQ(tree->kind, row.tree_kind);
        EXPECT_EQ(tree->sprite_id, row.tree_sprite_after);
        EXPECT_EQ(style_points, row.points);
        EXPECT_EQ(sounds_heard, row.heard);
    }
}

// The overlap with a tree can last for several ticks. Ignoring it while tumbling keeps one crash
// from being charged, and heard, again on each of them.
TEST_F(Collision, TumblingPlayerTakesNoFurtherNotice) {
    actor *tree = place_sprite(KIND_TREE, 49, 0, 100);
    actor *p = player_moved(POSE_TUMBLING, 0, 95, 105, 5, 12);
    collision_outcome(p, tree);
    EXPECT_EQ(p->appearance, POSE_TUMBLING);
    EXPECT_EQ(p->dy, 12);
    EXPECT_EQ(style_points, 0);
    EXPECT_TRUE(sounds_heard.empty());
}

TEST_F(Collision, JumpOverATreeScoresSixOnEveryTick) {
    actor *tree = place_sprite(KIND_TREE, 49, 0, 100); // 32 high
    actor *p = player_moved(POSE_JUMP, 0, 95, 105, 33, 12);
    // Nothing records that this tree was already scored, so three calls give 3 x 6 = 18. The
    // clearance is strict: z 33 is above a tree 32 high, while z 32 below ends in a tumble.
    for (int tick = 0; tick < 3; ++tick)
        collision_outcome(p, tree);
    EXPECT_EQ(style_points, 18);
    EXPECT_EQ(p->appearance, POSE_JUMP);
    EXPECT_EQ(p->dy, 12);
    EXPECT_TRUE(sounds_heard.empty());

    // Level with the top is not above it.
    sim_fresh();
    tree = place_sprite(KIND_TREE, 49, 0, 100);
    p = player_moved(POSE_JUMP, 0, 95, 105, 32, 12);
    collision_outcome(p, tree);
    EXPECT_EQ(p->appearance, POSE_TUMBLING);
}

TEST_F(Collision, PassingUnderALiftChairScoresLikeAJump) {
    // The chair hangs at 32; the player (appearance 0, 32 high) reaches exactly up to it.
    actor *chair = mover_make(KIND_LIFT_CHAIR, CHAIR_FULL, 0, 100, 33);
    actor *p = player_moved(POSE_DOWN, 0, 95, 105, 0, 12);
    collision_outcome(p, chair);
    EXPECT_EQ(style_points, 6);
    EXPECT_EQ(p->appearance, POSE_DOWN);

    // Lowered by one pixel, the chair is level with the player's head at 0 + 32, and level does
    // not count as passing under. The crash is added to the 6 points already earned: 6 - 32 = -26.
    actor_move(chair, 0, 100, 32);
    collision_outcome(p, chair);
    EXPECT_EQ(p->appearance, POSE_CRASHED);
    EXPECT_EQ(style_points, 6 - 32);
}

// Putting out a fire changes its kind and sprite in place, so the same actor can be lit again
// later in the test. There is no sim_fresh between the two halves, and the points add up: 1000 for
// clearing it, then 16 for setting the dead tree alight, 1016 in all.
TEST_F(Collision, BurningTreePutOutFromAboveAndLitAgain) {
    actor *fire = mover_make(KIND_BURNING_TREE, FIRE_FIRST, 0, 100);
    ASSERT_EQ(fire->sprite_id, 83);
    actor *p = player_moved(POSE_JUMP, 0, 95, 105, 40, 12);
    const int32_t area = total_sprite_area;
    collision_outcome(p, fire);
    EXPECT_EQ(style_points, 1000);
    EXPECT_EQ(fire->kind, KIND_TREE);
    EXPECT_EQ(fire->sprite_id, SPRITE_DEAD_TREE);
    EXPECT_EQ(total_sprite_area, area) << "the dead tree and the fire are the same size";
    EXPECT_EQ(p->appearance, POSE_JUMP);
    EXPECT_TRUE(sounds_heard.empty());

    // Put out in its first frame and crashed into at once: it burns from its first frame again.
    actor *q = player_moved(POSE_JUMP, 0, 95, 105, 5, 12, 1);
    collision_outcome(q, fire);
    EXPECT_EQ(fire->kind, KIND_BURNING_TREE);
    // The appearance has to go back to the first frame together with the kind and the sprite; the
    // three describe one state of the fire.
    EXPECT_EQ(fire->appearance, FIRE_FIRST);
    EXPECT_EQ(fire->sprite_id, 83);
    EXPECT_EQ(q->appearance, POSE_TUMBLING);
    EXPECT_EQ(style_points, 1000 + 16);
    EXPECT_EQ(pool_invariant_violation(), "");
}

// A crash on the snow neither puts the fire out nor starts it again. The fire is made in a later
// frame, 58, to show that the outcome does not hang on the first one.
TEST_F(Collision, BurningTreeIsAnObstacleOnTheGround) {
    actor *fire = mover_make(KIND_BURNING_TREE, 58, 0, 100);
    actor *p = player_moved(POSE_DOWN, 0, 95, 105, 0, 12);
    collision_outcome(p, fire);
    EXPECT_EQ(p->appearance, POSE_CRASHED);
    EXPECT_EQ(fire->kind, KIND_BURNING_TREE);
    EXPECT_EQ(sounds_heard, sounds{SOUND_CRASH});
}

// ---- Rocks, stumps and their remains --------------------------------------------------------

TEST_F(Collision, WalkingUphillIntoAStumpKnocksItOver) {
    actor *stump = place_sprite(KIND_ROCK, SPRITE_STUMP, 0, 100);
    // Climbing means a negative dy together with a crossed foot line, here from 105 up to 98 past
    // the stump at 100. The player still ends in the crashed pose, but without the 32 point loss
    // and without the sound.
    actor *p = player_moved(POSE_LEFT, 0, 105, 98, 0, -4);
    collision_outcome(p, stump);
    EXPECT_EQ(stump->sprite_id, SPRITE_STUMP_REMAINS);
    EXPECT_EQ(stump->kind, KIND_ROCK);
    EXPECT_EQ(p->appearance, POSE_CRASHED);
    EXPECT_EQ(style_points, 0);
    EXPECT_TRUE(sounds_heard.empty());
    EXPECT_EQ(pool_invariant_violation(), "");

    // Running down into one is an ordinary crash and leaves it standing; so is standing still
    // (dy 0, moved there by a nudge) as the lines cross: only a climbing figure knocks it over.
    const struct {
        const char *name;
        int32_t appearance;
        int16_t y_before, y_after, dy;
    } ordinary[] = {
        {"running down", POSE_DOWN, 95, 105, 8},
        {"standing still", POSE_LEFT, 105, 98, 0},
    };
    for (const auto &row : ordinary) {
        SCOPED_TRACE(row.name);
        sim_fresh();
        stump = place_sprite(KIND_ROCK, SPRITE_STUMP, 0, 100);
        p = player_moved(row.appearance, 0, row.y_before, row.y_after, 0, row.dy);
        collision_outcome(p, stump);
        EXPECT_EQ(stump->sprite_id, SPRITE_STUMP);
        EXPECT_EQ(p->appearance, POSE_CRASHED);
        EXPECT_EQ(style_points, -32);
        EXPECT_EQ(sounds_heard, sounds{SOUND_CRASH});
    }
}

TEST_F(Collision, RemainsClearedFromAboveLeaveTheSlope) {
    actor *remains = place_sprite(KIND_ROCK, SPRITE_STUMP_REMAINS, 0, 100); // 8 x 11
    // Set by hand, since only an actor with an image on the screen leaves a ghost when it dies.
    remains->flags |= ACTOR_ON_SCREEN;
    actor *p = player_moved(POSE_JUMP, 0, 95, 105, 12, 12);
    const int32_t area = total_sprite_area;
    collision_outcome(p, remains);
    EXPECT_TRUE(remains->flags & ACTOR_DEAD);
    EXPECT_FALSE(remains->flags & ACTOR_ON_SCREEN);
    ASSERT_NE(remains->partner, nullptr) << "its image is left to a ghost to erase";
    EXPECT_TRUE(remains->partner->flags & ACTOR_GHOST);
    // The area is taken off when the remains are marked dead, not when they are later removed from
    // the list: 8 x 11 = 88 pixels go at this point.
    EXPECT_EQ(total_sprite_area, area - 8 * 11);
    EXPECT_EQ(style_points, 100);
    EXPECT_EQ(pool_invariant_violation(), "");
    // A dead actor stays in the world list until this call. The loop after it only compares
    // addresses and does not read through the old pointer.
    actor_remove_dead();
    for (actor *a = world_list; a != nullptr; a = a->next)
        EXPECT_NE(a, remains);
}

// Z 12 is above the 11-high shapes, while z 11 is level and still touches. A bounce also needs the
// foot lines to cross; it sets dz to half of dy, so 12 gives 6 and 7 gives 3, and pays one point.
// The player stays in his jump and the rock stays as it was, even the remains, which go only when
// cleared from above.
TEST_F(Collision, RocksInTheAir) {
    const struct {
        const char *name;
        uint16_t sprite;
        int16_t z, y_before, y_after, dy;
        int16_t dz_after;
        int32_t points;
        sounds heard;
    } rows[] = {
        // Rock 45 and the stump are 11 high.
        {"above a rock: nothing", 45, 12, 95, 105, 12, 0, 0, {}},
        {"above a stump: nothing", SPRITE_STUMP, 12, 95, 105, 12, 0, 0, {}},
        {"low over a rock, crossing: bounce", 45, 11, 95, 105, 12, 6, 1, {SOUND_TAKE_OFF}},
        {"bounce halves toward zero", 45, 3, 95, 105, 7, 3, 1, {SOUND_TAKE_OFF}},
        {"low over a rock, not crossing: nothing", 45, 5, 90, 98, 12, 0, 0, {}},
        {"low over remains: bounce", SPRITE_STUMP_REMAINS, 5, 95, 105, 12, 6, 1, {SOUND_TAKE_OFF}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        sim_fresh();
        actor *rock = place_sprite(KIND_ROCK, row.sprite, 0, 100);
        actor *p = player_moved(POSE_JUMP, 0, row.y_before, row.y_after, row.z, row.dy);
        collision_outcome(p, rock);
        EXPECT_EQ(p->dz, row.dz_after);
        EXPECT_EQ(p->appearance, POSE_JUMP);
        EXPECT_EQ(style_points, row.points);
        EXPECT_EQ(sounds_heard, row.heard);
        EXPECT_FALSE(rock->flags & ACTOR_DEAD);
        EXPECT_EQ(rock->sprite_id, row.sprite);
    }
}

// ---- Bumps, ramps, snow patches ------------------------------------------------------------

TEST_F(Collision, BumpAndRampTakeOffConditions) {
    // Bump 48 is 8 high, ramp 52 is 8 high (half its top is 4).
    const struct {
        const char *name;
        int32_t kind;
        uint16_t sprite;
        // A bump works on contact alone: 80 to 90 never reaches its line at 100 and still throws
        // the player. A ramp needs the line crossed, a downhill dy and a z under half its top, so
        // z 3 takes off and z 4 does not.
        int16_t y_before, y_after, z, dy;
        int32_t appearance;
        // On the snow a bump gives dz 4 and the jump pose. Above the snow but below its top it
        // gives half of dy, 10 / 2 = 5, and keeps the pose. A ramp turns the whole of dy into dz,
        // 14 into 14.
        int16_t dz_after;
        int32_t points;
        sounds heard;
    } rows[] = {
        {"bump on the snow, first touch",
         KIND_BUMP,
         48,
         80,
         90,
         0,
         10,
         POSE_JUMP,
         4,
         1,
         {SOUND_TAKE_OFF}},
        {"bump on the snow, crossing",
         KIND_BUMP,
         48,
         95,
         105,
         0,
         10,
         POSE_JUMP,
         4,
         1,
         {SOUND_TAKE_OFF}},
        {"bump below its top: bounce",
         KIND_BUMP,
         48,
         80,
         90,
         7,
         10,
         POSE_DOWN,
         5,
         1,
         {SOUND_TAKE_OFF}},
        {"bump level with its top: nothing", KIND_BUMP, 48, 80, 90, 8, 10, POSE_DOWN, 0, 0, {}},
        {"ramp crossed, low, downhill",
         KIND_RAMP,
         52,
         95,
         105,
         3,
         14,
         POSE_JUMP,
         14,
         1,
         {SOUND_TAKE_OFF}},
        {"ramp not crossed", KIND_RAMP, 52, 80, 90, 0, 14, POSE_DOWN, 0, 0, {}},
        {"ramp at half its top", KIND_RAMP, 52, 95, 105, 4, 14, POSE_DOWN, 0, 0, {}},
        {"ramp crossed going uphill", KIND_RAMP, 52, 105, 95, 0, -3, POSE_DOWN, 0, 0, {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        sim_fresh();
        actor *b = place_sprite(row.kind, row.sprite, 0, 100);
        actor *p = player_moved(POSE_DOWN, 0, row.y_before, row.y_after, row.z, row.dy);
        collision_outcome(p, b);
        EXPECT_EQ(p->appearance, row.appearance);
        EXPECT_EQ(p->dz, row.dz_after);
        // Neither bumps nor ramps take any forward speed, unlike a snow patch.
        EXPECT_EQ(p->dy, row.dy);
        EXPECT_EQ(style_points, row.points);
        EXPECT_EQ(sounds_heard, row.heard);
    }
}

// Only the straight-down pose reacts. It gets dz 1, and a speed above 4 is halved: 16 becomes 8
// and 5 becomes 2, while 4 stays 4. The hop earns nothing and makes no sound. The player is made
// at y 90 and not moved, so no foot line has to be crossed.
TEST_F(Collision, SnowPatchHopsOnlyTheStraightRunner) {
    const struct {
        int32_t appearance;
        int16_t dy;
        int32_t appearance_after;
        int16_t dz_after, dy_after;
    } rows[] = {
        {POSE_DOWN, 16, POSE_JUMP, 1, 8},  {POSE_DOWN, 5, POSE_JUMP, 1, 2},
        {POSE_DOWN, 4, POSE_JUMP, 1, 4},   {POSE_DOWN_LEFT, 12, POSE_DOWN_LEFT, 0, 12},
        {POSE_RIGHT, 2, POSE_RIGHT, 0, 2}, {POSE_JUMP, 16, POSE_JUMP, 0, 16},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.appearance);
        sim_fresh();
        actor *patch = place_sprite(KIND_SNOW_PATCH, 27, 0, 100);
        actor *p = player_make(row.appearance, 0, row.dy, 0, 0, 0, 90);
        collision_outcome(p, patch);
        EXPECT_EQ(p->appearance, row.appearance_after);
        EXPECT_EQ(p->dz, row.dz_after);
        EXPECT_EQ(p->dy, row.dy_after);
        EXPECT_EQ(style_points, 0);
        EXPECT_TRUE(sounds_heard.empty());
    }
}

// ---- Flags, markers, dogs and puddles ------------------------------------------------------

TEST_F(Collision, FlagsMarkersAndDogsSlowTheCrossingPlayer) {
    const struct {
        const char *name;
        int32_t kind;
        uint16_t sprite;
        int16_t y_before;
        // Crossing the line at 100 halves the speed of 9 to 4. The puddle's 16 points are charged
        // on contact whether or not the line is crossed, which is why both puddle rows lose them.
        int16_t dy_after;
        int32_t points;
    } rows[] = {
        {"gate flag crossed", KIND_GATE_FLAG, 23, 95, 4, 0},
        {"gate flag beside", KIND_GATE_FLAG, 23, 90, 9, 0},
        {"banner crossed", KIND_MARKER, 57, 95, 4, 0},
        {"puddle crossed", KIND_MARKER, SPRITE_PUDDLE, 95, 4, -16},
        {"puddle not crossed", KIND_MARKER, SPRITE_PUDDLE, 90, 9, -16},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        sim_fresh();
        actor *b = place_sprite(row.kind, row.sprite, 0, 100);
        // A start at 95 ends at 105 and crosses the line at 100; a start at 90 ends at 98 and
        // stays short of it.
        actor *p = player_moved(POSE_DOWN, 0, row.y_before, row.y_before == 90 ? 98 : 105, 0, 9);
        collision_outcome(p, b);
        EXPECT_EQ(p->dy, row.dy_after);
        EXPECT_EQ(p->appearance, POSE_DOWN);
        EXPECT_EQ(style_points, row.points);
        EXPECT_TRUE(sounds_heard.empty());
    }

    sim_fresh();
    // The dog gets its own case because it is made from an appearance through mover_make, while
    // the rows above place a sprite.
    actor *dog = mover_make(KIND_DOG, DOG_TROT_1, 0, 100);
    actor *p = player_moved(POSE_DOWN, 0, 95, 105, 0, 9);
    collision_outcome(p, dog);
    EXPECT_EQ(p->dy, 4);
    EXPECT_EQ(p->appearance, POSE_DOWN);
}

TEST_F(Collision, PuddleCostsOnEveryTickThePlayerMovesThroughIt) {
    // Through the collision pass: the puddle never changes, so only the player's moves count.
    actor *puddle = place_sprite(KIND_MARKER, SPRITE_PUDDLE, 0, 100);
    actor *p = player_make(POSE_DOWN, 0, 0, 0, 0, 0, 100);
    // The pass looks only at pairs in which at least one actor has changed. With the flag cleared
    // on both, the first pass finds nothing to judge and the score stays at 0.
    for (actor *a = world_list; a != nullptr; a = a->next)
        a->flags &= ~ACTOR_CHANGED;
    collision_pass();
    EXPECT_EQ(style_points, 0) << "a player standing in a puddle loses nothing more";
    for (int tick = 1; tick <= 3; ++tick) {
        actor_move(p, 0, static_cast<int16_t>(100 + tick), 0);
        collision_pass();
        // Cleared by hand so that the next round is judged on its own move alone. Each of the
        // three moves then costs 16 once, giving -16, -32 and -48.
        p->flags &= ~ACTOR_CHANGED;
        EXPECT_EQ(style_points, -16 * tick);
    }
    EXPECT_EQ(puddle->kind, KIND_MARKER);
}

// ---- The other figures ---------------------------------------------------------------------

TEST_F(Collision, WandererIsKnockedDownOnceAndForGood) {
    const struct {
        const char *name;
        bool by_player;
        int16_t z;
        int32_t appearance;
        int32_t points;
    } rows[] = {
        {"into a tree", false, 0, WANDERER_FALLEN, 0},
        {"by the player on the snow", true, 0, WANDERER_FALLEN, 20},
        {"by the player in the air", true, 6, WANDERER_FALLEN_AIR, 20},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        sim_fresh();
        actor *w = mover_make(KIND_WANDERER, WANDERER_LEFT, 0, 100, 0, -2, 1);
        actor *b = row.by_player ? player_make(POSE_DOWN, 0, 10, row.z, 0, 0, 100)
                                 : place_sprite(KIND_TREE, 49, 0, 100);
        collision_outcome(w, b);
        EXPECT_EQ(w->appearance, row.appearance);
        EXPECT_EQ(style_points, row.points);
        EXPECT_EQ(sounds_heard, sounds{SOUND_KNOCK_DOWN});

        // Down is down: neither another collision nor its own step moves it again.
        actor *other = player_make(POSE_DOWN, 0, 10, 5, 0, 0, 100);
        // This second player is at z 5, so a repeated knock-down would show in three ways: the
        // airborne pose in the first two rows, another 20 points and a second sound.
        collision_outcome(w, other);
        const uint32_t stream = random_state;
        // The wanderer was made with dx -2 and dy 1, so a step that still moved it would show in x
        // and y. The saved random state shows that the step returns before it draws a number,
        // which matters because an extra draw would shift the stream for every later user.
        wanderer_step(w);
        EXPECT_EQ(w->appearance, row.appearance);
        EXPECT_EQ(w->x, 0);
        EXPECT_EQ(w->y, 100);
        EXPECT_EQ(random_state, stream) << "a fallen wanderer draws no chances";
        EXPECT_EQ(style_points, row.points);
        EXPECT_EQ(sounds_heard.size(), 1u);
    }
}

// The dog looks at the speed of the one it meets: any dx or dy other than zero sets it barking, if
// it is not barking already. The 3 points are paid only for the player and only when the bark
// starts, so a dog that goes on barking does not score again.
TEST_F(Collision, DogBarksOnlyAtWhatMoves) {
    const struct {
        const char *name;
        int32_t dog_appearance;
        int16_t dx, dy;
        bool player;
        int32_t appearance;
        int32_t points;
        sounds heard;
    } rows[] = {
        {"player standing still", DOG_TROT_1, 0, 0, true, DOG_TROT_1, 0, {}},
        {"player moving down", DOG_TROT_2, 0, 3, true, DOG_BARK_1, 3, {SOUND_BARK}},
        {"player moving sideways", DOG_TROT_1, -1, 0, true, DOG_BARK_1, 3, {SOUND_BARK}},
        {"a moving wanderer", DOG_TROT_1, 0, 1, false, DOG_BARK_1, 0, {SOUND_BARK}},
        {"already barking", DOG_BARK_1, 0, 8, true, DOG_BARK_1, 0, {}},
        {"already barking, second frame", DOG_BARK_2, 0, 8, true, DOG_BARK_2, 0, {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        sim_fresh();
        actor *dog = mover_make(KIND_DOG, row.dog_appearance, 0, 100);
        actor *b = row.player ? player_make(POSE_DOWN, row.dx, row.dy, 0, 0, 0, 100)
                              : mover_make(KIND_WANDERER, WANDERER_DOWN, 0, 100, 0, row.dx, row.dy);
        collision_outcome(dog, b);
        EXPECT_EQ(dog->appearance, row.appearance);
        EXPECT_EQ(style_points, row.points);
        EXPECT_EQ(sounds_heard, row.heard);
    }
    // A resting rock is never worth a bark.
    sim_fresh();
    actor *dog = mover_make(KIND_DOG, DOG_TROT_1, 0, 100);
    collision_outcome(dog, place_sprite(KIND_ROCK, 45, 0, 100));
    EXPECT_EQ(dog->appearance, DOG_TROT_1);
}

// The snowboarder clears an obstacle when level with its top, unlike the player: at z 32 he passes
// over tree 49, and at z 8 he misses the ramp, while z 7 still takes off. Hitting the player pays
// 20 points even if he was already tumbling. Snow patches and dogs leave him alone.
TEST_F(Collision, SnowboarderTumblesOrTakesOff) {
    const struct {
        const char *name;
        int32_t kind;
        uint16_t sprite; // for scenery
        int32_t start;   // snowboarder's appearance
        int16_t z;
        int32_t appearance;
        int16_t dz_after;
        int32_t points;
        sounds heard;
    } rows[] = {
        {"tree", KIND_TREE, 49, BOARD_LEFT, 0, BOARD_TUMBLE_FIRST, 0, 0, {}},
        {"over a tree", KIND_TREE, 49, BOARD_AIR, 32, BOARD_AIR, 0, 0, {}},
        {"rock", KIND_ROCK, 45, BOARD_RIGHT, 10, BOARD_TUMBLE_FIRST, 0, 0, {}},
        {"mid-tumble: starts over", KIND_ROCK, 45, 36, 0, BOARD_TUMBLE_FIRST, 0, 0, {}},
        {"player", KIND_PLAYER, 0, BOARD_LEFT, 0, BOARD_TUMBLE_FIRST, 0, 20, {}},
        {"player, already tumbling",
         KIND_PLAYER,
         0,
         BOARD_TUMBLE_FIRST,
         0,
         BOARD_TUMBLE_FIRST,
         0,
         20,
         {}},
        {"wanderer", KIND_WANDERER, 0, BOARD_RIGHT, 0, BOARD_TUMBLE_FIRST, 0, 0, {}},
        {"another snowboarder", KIND_SNOWBOARDER, 0, BOARD_RIGHT, 0, BOARD_TUMBLE_FIRST, 0, 0, {}},
        {"bump", KIND_BUMP, 48, BOARD_RIGHT, 0, BOARD_AIR, 7, 0, {SOUND_BOARD_TAKE_OFF}},
        {"ramp", KIND_RAMP, 52, BOARD_LEFT, 7, BOARD_AIR, 7, 0, {SOUND_BOARD_TAKE_OFF}},
        {"above a ramp", KIND_RAMP, 52, BOARD_AIR, 8, BOARD_AIR, 0, 0, {}},
        {"snow patch", KIND_SNOW_PATCH, 27, BOARD_LEFT, 0, BOARD_LEFT, 0, 0, {}},
        {"dog", KIND_DOG, 0, BOARD_LEFT, 0, BOARD_LEFT, 0, 0, {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        sim_fresh();
        actor *s = mover_make(KIND_SNOWBOARDER, row.start, 0, 100, row.z, 3, 15);
        actor *b = nullptr;
        // The player is tested first because his row also has sprite 0, which otherwise means a
        // mover built from the default appearance of its kind. Scenery rows carry a sprite number
        // and take the middle branch.
        if (row.kind == KIND_PLAYER)
            b = player_make(POSE_DOWN, 0, 10, 0, 0, 0, 100);
        else if (row.sprite != 0)
            b = place_sprite(row.kind, row.sprite, 0, 100);
        else
            b = mover_make(row.kind, kind_default_appearance[row.kind], 0, 100);
        collision_outcome(s, b);
        EXPECT_EQ(s->appearance, row.appearance);
        EXPECT_EQ(s->dz, row.dz_after);
        EXPECT_EQ(style_points, row.points);
        EXPECT_EQ(sounds_heard, row.heard);
    }
}

// Even a snow patch, which leaves a snowboarder untouched, stops the walking tree. Its speed goes
// to zero and it takes the standing pose in the same call.
TEST_F(Collision, WalkingTreeStopsAtAnyContact) {
    actor *walker = mover_make(KIND_WALKING_TREE, WALKER_LEFT, 0, 100, 0, -1);
    collision_outcome(walker, place_sprite(KIND_SNOW_PATCH, 27, 0, 100));
    EXPECT_EQ(walker->dx, 0);
    EXPECT_EQ(walker->appearance, WALKER_STAND);
    EXPECT_EQ(walker->sprite_id, 49) << "standing, it looks like a plain tree";
}

TEST_F(Collision, SceneryChairsAndFiresNeverAct) {
    actor *p = player_make(POSE_DOWN, 0, 10, 0, 0, 0, 100);
    // A copy of the whole actor, compared after both loops, so that a change by any one of the
    // kinds would show.
    const actor before = *p;
    for (int32_t kind : {KIND_LIFT_CHAIR, KIND_BURNING_TREE}) {
        actor *a = mover_make(kind, kind_default_appearance[kind], 0, 100);
        const actor a_before = *a;
        collision_outcome(a, p);
        EXPECT_EQ(a->appearance, a_before.appearance);
        EXPECT_EQ(a->kind, kind);
    }
    // The loop relies on the scenery kinds being numbered without gaps from the snow patch to the
    // marker. A kind added between them is tested here too and has to do nothing when it acts.
    for (int32_t kind = KIND_SNOW_PATCH; kind <= KIND_MARKER; ++kind) {
        actor *a = place_sprite(kind, 45, 0, 100);
        collision_outcome(a, p);
        EXPECT_EQ(a->sprite_id, 45);
    }
    EXPECT_EQ(p->appearance, before.appearance);
    EXPECT_EQ(p->dy, before.dy);
    EXPECT_EQ(p->dz, before.dz);
    EXPECT_EQ(style_points, 0);
    EXPECT_TRUE(sounds_heard.empty());
    EXPECT_EQ(check_report_count, 0u);

    actor *odd = place_sprite(KIND_MARKER, 45, 0, 100);
    // The report count was checked to be 0 just above, so the one report expected below comes from
    // this kind alone.
    odd->kind = -1;
    collision_outcome(odd, p);
    EXPECT_EQ(check_report_count, 1u) << "a negative kind is a broken invariant";
}

TEST_F(Collision, PlayerTouchDownSounds) {
    // The landing of the player's own step: on the feet it lands, in a trick it crashes.
    const struct {
        int32_t airborne;
        int32_t landed;
        int sound;
    } rows[] = {
        {POSE_JUMP, POSE_DOWN, SOUND_LANDING},       {POSE_AIR_LEFT, POSE_LEFT, SOUND_LANDING},
        {POSE_AIR_RIGHT, POSE_RIGHT, SOUND_LANDING}, {POSE_TRICK_BACK, POSE_CRASHED, SOUND_CRASH},
        {POSE_TUMBLING, POSE_CRASHED, SOUND_CRASH},  {POSE_FLIP_2, POSE_CRASHED, SOUND_CRASH},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.airborne);
        sounds_heard.clear();
        // One pixel up with dz -1, the player reaches the snow in a single step, so the landing
        // and its sound both come from the one call below.
        actor *p = player_make(row.airborne, 0, 0, 1, -1, 5000, 5000);
        player_step(p);
        EXPECT_EQ(p->appearance, row.landed);
        EXPECT_EQ(sounds_heard, sounds{row.sound});
        // This loop does not call sim_fresh for each row, so it clears the sounds at the top and
        // takes its player out of the world here.
        actor_mark_dead(p);
        actor_remove_dead();
    }
}

// ---- The monster's catch -------------------------------------------------------------------

class Catch : public Collision {
  protected:
    placement *home = nullptr;
    actor *monster = nullptr;
    void SetUp() override {
        Collision::SetUp();
        // The monster is made through its placement because a catch writes to both. The placement
        // has dx 16 from the start, and the actor is given the same below, so that both have a
        // speed to lose.
        home = mover_placement_make(KIND_MONSTER_4, MONSTER_DOWN_1, 0, 100, 0, 16, 0);
        monster = placement_bring_in(home);
        ASSERT_NE(monster, nullptr);
        monster->dx = 16;
    }
};

// The two sides are called one after the other: with the player acting nothing changes, and with
// the monster acting the catch happens. The placement gets the eating pose, zero speed and the
// time of the catch, and the actor gets the same pose and no dx. The player is flagged as on
// screen beforehand so that his death has to leave a ghost.
TEST_F(Catch, MonsterRemovesThePlayerAndStartsItsMeal) {
    actor *p = player_make(POSE_DOWN, 0, 12, 0, 0, 0, 100);
    p->flags |= ACTOR_ON_SCREEN;
    current_tick_time = 77777;
    const int32_t area = total_sprite_area;

    collision_outcome(p, monster);
    EXPECT_FALSE(p->flags & ACTOR_DEAD) << "the player's side changes nothing";
    EXPECT_EQ(monster->appearance, MONSTER_DOWN_1);
    EXPECT_TRUE(sounds_heard.empty());

    collision_outcome(monster, p);
    EXPECT_EQ(sounds_heard, sounds{SOUND_CATCH});
    EXPECT_TRUE(p->flags & ACTOR_DEAD);
    ASSERT_NE(p->partner, nullptr);
    EXPECT_TRUE(p->partner->flags & ACTOR_GHOST) << "the player's image is left to erase";
    // The dead player is still in the list here, so his sprite can be read. His area is already
    // gone from the total before he is removed.
    EXPECT_EQ(total_sprite_area, area - p->sprite->area);
    EXPECT_EQ(home->appearance, MONSTER_EAT_FIRST);
    EXPECT_EQ(home->dx, 0);
    EXPECT_EQ(home->dy, 0);
    EXPECT_EQ(home->catch_time, 77777u);
    EXPECT_EQ(monster->appearance, MONSTER_EAT_FIRST);
    EXPECT_EQ(monster->dx, 0);
    EXPECT_EQ(pool_invariant_violation(), "");

    // Once the dead are removed, both globals that pointed to the player are null, so later code
    // has to expect them to be empty after a catch.
    actor_remove_dead();
    EXPECT_EQ(player_actor, nullptr);
    EXPECT_EQ(tracked_actor, nullptr);
}

TEST_F(Catch, MonsterIgnoresEveryoneButThePlayer) {
    actor *w = mover_make(KIND_WANDERER, WANDERER_DOWN, 0, 100, 0, 0, 1);
    collision_outcome(monster, w);
    EXPECT_FALSE(w->flags & ACTOR_DEAD);
    EXPECT_EQ(home->appearance, MONSTER_DOWN_1);
    EXPECT_TRUE(sounds_heard.empty());

    // Another actor of kind 0 that is not player_actor is not the player either.
    actor *p = player_make(POSE_DOWN, 0, 0, 0, 0, 0, 100);
    // The catch goes by identity with player_actor and not by kind. With the pointer cleared, an
    // actor of the player's kind is passed over, and no report is made.
    player_actor = nullptr;
    collision_outcome(monster, p);
    EXPECT_FALSE(p->flags & ACTOR_DEAD);
    EXPECT_EQ(check_report_count, 0u);
}

// A report does not stop the catch. First player_actor points to an actor of the wrong kind, then
// the monster has no placement to write to; either way the player dies, and the monster without a
// placement still takes the eating pose.
TEST_F(Catch, BrokenInvariantsAreReportedAndTheCatchGoesOn) {
    actor *p = player_make(POSE_DOWN, 0, 0, 0, 0, 0, 100);
    p->kind = KIND_WANDERER;
    collision_outcome(monster, p);
    EXPECT_EQ(check_report_count, 1u);
    EXPECT_TRUE(p->flags & ACTOR_DEAD);

    // The report count starts from zero again here, which is why the second half expects 1 and not
    // 2.
    sim_fresh();
    actor *stray = mover_make(KIND_MONSTER_1, MONSTER_STAND, 0, 100);
    actor *q = player_make(POSE_DOWN, 0, 0, 0, 0, 0, 100);
    collision_outcome(stray, q);
    EXPECT_EQ(check_report_count, 1u) << "a monster actor without its placement";
    EXPECT_TRUE(q->flags & ACTOR_DEAD);
    EXPECT_EQ(stray->appearance, MONSTER_EAT_FIRST);
}

// An on-screen player needs a free pool slot for his ghost. Without one the catch leaves him
// exactly as he was: alive, on screen and counted in the area. Marking him dead first and failing
// afterwards would leave an image that no ghost erases.
TEST_F(Catch, WithThePoolFullThePlayerStays) {
    actor *p = player_make(POSE_DOWN, 0, 0, 0, 0, 0, 100);
    p->flags |= ACTOR_ON_SCREEN;
    pool_fill();
    const int32_t area = total_sprite_area;
    // Reset after the pool is filled, so that only a report made by the catch itself is counted.
    check_report_count = 0;
    collision_outcome(monster, p);
    EXPECT_EQ(check_report_count, 1u) << "the ghost could not be made";
    EXPECT_FALSE(p->flags & ACTOR_DEAD);
    EXPECT_TRUE(p->flags & ACTOR_ON_SCREEN);
    EXPECT_EQ(total_sprite_area, area);
    EXPECT_EQ(pool_invariant_violation(), "");
}

// ---- Through the collision pass ------------------------------------------------------------

std::vector<std::pair<actor *, actor *>> met;

class Pass : public Collision {
  protected:
    void SetUp() override {
        Collision::SetUp();
        met.clear();
        // The lambda captures nothing, so it writes to the vector at namespace scope, which SetUp
        // empties for each test. The pairs are stored in the order of the calls, acting side
        // first.
        collision_pair_observer = [](actor *a, actor *b) { met.emplace_back(a, b); };
    }
    void TearDown() override {
        // The hook is a global, so it is taken out before the base teardown and does not reach
        // into later tests.
        collision_pair_observer = nullptr;
        Collision::TearDown();
    }
};

// If the player acts first his outcome changes nothing, and the monster's follows, which makes two
// entries. If the monster acts first the player is dead before his turn, and his side is skipped,
// which leaves one.
TEST_F(Pass, TheCatchWithholdsTheReverseOutcomeWhicheverActsFirst) {
    using pair = std::pair<actor *, actor *>;
    for (bool monster_newer : {true, false}) {
        SCOPED_TRACE(monster_newer ? "player acts first" : "monster acts first");
        sim_fresh();
        met.clear();
        placement *home = mover_placement_make(KIND_MONSTER_2, MONSTER_STAND, 0, 100);
        actor *p = nullptr;
        actor *monster = nullptr;
        // The order of creation is the whole difference between the two runs, since new actors go
        // to the head of the world list.
        if (monster_newer) {
            p = player_make(POSE_DOWN, 0, 8, 0, 0, 0, 100);
            monster = placement_bring_in(home);
        } else {
            monster = placement_bring_in(home);
            p = player_make(POSE_DOWN, 0, 8, 0, 0, 0, 100);
        }
        collision_pass();
        // The actor later in the world list (the older one) acts first.
        if (monster_newer)
            EXPECT_EQ(met, (std::vector<pair>{{p, monster}, {monster, p}}));
        else
            EXPECT_EQ(met, (std::vector<pair>{{monster, p}}));
        EXPECT_TRUE(p->flags & ACTOR_DEAD);
        EXPECT_EQ(home->appearance, MONSTER_EAT_FIRST);
        EXPECT_EQ(sounds_heard, sounds{SOUND_CATCH});
    }
}

TEST_F(Pass, ACaughtPlayerCrashesIntoNothingLaterInThePass) {
    // World list from the head: monster, tree, player. The player's row meets the monster
    // first (and is caught), then the tree whose foot line he crossed.
    actor *p = player_make(POSE_DOWN, 0, 12, 0, 0, 0, 95);
    actor *tree = place_sprite(KIND_TREE, 49, 0, 100);
    placement *home = mover_placement_make(KIND_MONSTER_2, MONSTER_STAND, 0, 110);
    actor *monster = placement_bring_in(home);
    // The case depends on this list order. If the tree were met before the monster, the crash
    // would be a correct outcome and the checks below would fail.
    ASSERT_EQ(world_list, monster);
    // The move from 95 to 105 crosses the tree's line at 100. A player still alive at that pair
    // would lose 32 points and add a crash sound after the catch.
    move_shown(p, 0, 105, 0);
    collision_pass();
    EXPECT_TRUE(p->flags & ACTOR_DEAD);
    EXPECT_EQ(sounds_heard, sounds{SOUND_CATCH});
    EXPECT_EQ(style_points, 0);
    EXPECT_EQ(tree->kind, KIND_TREE);
    EXPECT_EQ(pool_invariant_violation(), "");
}

TEST_F(Pass, TwoMonstersOnThePlayerTakeHimOffOnce) {
    // Where two home zones meet both monsters reach him in one pass; the second finds him gone.
    placement *first = mover_placement_make(KIND_MONSTER_2, MONSTER_STAND, 0, 100);
    placement *second = mover_placement_make(KIND_MONSTER_4, MONSTER_STAND, 0, 100);
    actor *m1 = placement_bring_in(first);
    actor *m2 = placement_bring_in(second);
    actor *p = player_make(POSE_DOWN, 0, 8, 0, 0, 0, 100);
    ASSERT_NE(m1, nullptr);
    ASSERT_NE(m2, nullptr);
    const int32_t area = total_sprite_area;
    collision_pass();
    EXPECT_TRUE(p->flags & ACTOR_DEAD);
    // A second removal would take the area off again and leave the total too small for the rest of
    // the game.
    EXPECT_EQ(total_sprite_area, area - p->sprite->area) << "his area is taken off once";
    EXPECT_EQ(pool_invariant_violation(), "");
    actor_remove_dead();
    EXPECT_EQ(player_actor, nullptr);
    EXPECT_EQ(pool_invariant_violation(), "");
}

// Seen from x 0, q covers -12 to 12, r1 covers 8 to 32 and r2 covers -34 to -6. So q overlaps
// both, and the two others stay clear of each other.
TEST_F(Pass, ARowJudgesWithItsActorsChangeAsTheRowBegan) {
    // World list from the head: r1 (changed), r2 (resting), q (resting); q overlaps both, they
    // do not overlap each other. In q's row q first meets r1 and is knocked over, which changes
    // it; r2 is still not met, since neither of the two had changed when the row began.
    actor *q = mover_make(KIND_WANDERER, WANDERER_DOWN, 0, 100);
    actor *r2 = place_sprite(KIND_TREE, 49, -20, 100);
    actor *r1 = mover_make(KIND_WANDERER, WANDERER_DOWN, 20, 100);
    // Only r1 keeps its changed flag. The pair of q and r1 is judged because of it, while the pair
    // of q and r2 has no changed actor when the row begins.
    q->flags &= ~ACTOR_CHANGED;
    r2->flags &= ~ACTOR_CHANGED;
    ASSERT_EQ(world_list, r1);
    collision_pass();
    using pair = std::pair<actor *, actor *>;
    EXPECT_EQ(met, (std::vector<pair>{{q, r1}, {r1, q}}));
    EXPECT_EQ(q->appearance, WANDERER_FALLEN);
    EXPECT_TRUE(q->flags & ACTOR_CHANGED);
}

TEST_F(Pass, ARowKeepsTheRectangleItsActorHadAsTheRowBegan) {
    // World list from the head: r1, r2, q. q is a standing wanderer (24 x 30); r1 knocks it
    // over, so it lies in 24 x 24 from then on. r2 reaches only into the top six rows of the
    // standing figure: it is still met in the same row, which judges q as the row began.
    actor *q = mover_make(KIND_WANDERER, WANDERER_DOWN, 0, 100);
    actor *r2 = place_sprite(KIND_MARKER, 54, -30, 76); // 52 x 10: rows 66 to 75
    actor *r1 = place_sprite(KIND_TREE, 49, 20, 100);
    ASSERT_EQ(world_list, r1);
    // Standing, q reaches from 100 - 30 = 70 down to 100 and r2 ends at 76, so they share six
    // rows. Lying, q starts at 100 - 24 = 76, which only touches r2, and rectangles that share an
    // edge do not overlap.
    ASSERT_EQ(actor_screen_rect(q).top, actor_screen_rect(r2).bottom - 6);
    collision_pass();
    using pair = std::pair<actor *, actor *>;
    EXPECT_EQ(met, (std::vector<pair>{{q, r1}, {r1, q}, {q, r2}, {r2, q}}));
    EXPECT_EQ(q->appearance, WANDERER_FALLEN);
    EXPECT_EQ(actor_screen_rect(q).top, actor_screen_rect(r2).bottom) << "lying, it is clear of r2";
}

TEST_F(Pass, RemovedRemainsStopCountingTowardTheDensityCap) {
    // The player is older, so he acts first; 15 up and 10 below the remains, the two overlap.
    actor *p = player_make(POSE_JUMP, 0, 12, 15, 0, 0, 110);
    place_sprite(KIND_ROCK, SPRITE_STUMP_REMAINS, 0, 100);
    const int32_t area = total_sprite_area;
    collision_pass();
    EXPECT_EQ(met.size(), 1u) << "the remains are gone: no reverse outcome";
    EXPECT_EQ(style_points, 100);
    EXPECT_EQ(total_sprite_area, area - 8 * 11);
    EXPECT_EQ(pool_invariant_violation(), "");
    // The remains were never on the screen, so they leave no ghost, and the player is the only
    // actor left in the list.
    actor_remove_dead();
    EXPECT_EQ(world_list, p);
    EXPECT_EQ(p->next, nullptr);
}

// ---- Sounds at the moment of the event, through whole frames -------------------------------

class Frames : public testing::Test {
  protected:
    // These tests run whole frames with drawing, so the setup starts from the redraw fixture and
    // not from the bare simulation that Collision uses. The teardown undoes the two parts in the
    // reverse order.
    void SetUp() override {
        redraw_fresh(640, 480);
        play_state_clear();
        strings_ready();
        freestyle_active = true;
        slope_layout(); // the ticks scan the lists; the runs lie far from where this plays
    }
    void TearDown() override {
        play_done();
        redraw_teardown();
    }
    // The clock is moved on before the frame runs, so each frame sees 40 units gone by since the
    // last one.
    static void tick() {
        test_clock += 40;
        frame_tick();
    }
};

TEST_F(Frames, TakeOffLandingAndCrashSoundAtTheirTicks) {
    // Straight down at full speed from (5000, 5000): a bump 40 pixels ahead, a tree beyond.
    actor *p = player_make(POSE_DOWN, 0, 16, 0, 0, 5000, 5000);
    place_sprite(KIND_BUMP, 47, 5000, 5040);
    place_sprite(KIND_TREE, 49, 5000, 5300);
    tick(); // draws what is there; nothing meets yet
    ASSERT_TRUE(p->flags & ACTOR_ON_SCREEN);

    std::vector<std::pair<int, int>> heard; // (tick, sound)
    int take_off_tick = -1;
    for (int t = 1; t <= 40 && player_actor != nullptr; ++t) {
        // Only the sounds added by this tick are looked at, so each one can be filed under the
        // tick that made it. The height is saved before the tick to show that the take-off started
        // from the snow.
        const size_t before = sounds_heard.size();
        const int32_t z_before = p->z;
        tick();
        for (size_t i = before; i < sounds_heard.size(); ++i)
            heard.emplace_back(t, sounds_heard[i]);
        if (sounds_heard.size() > before && sounds_heard.back() == SOUND_TAKE_OFF) {
            take_off_tick = t;
            EXPECT_EQ(p->appearance, POSE_JUMP);
            EXPECT_EQ(z_before, 0);
        }
        if (sounds_heard.size() > before && sounds_heard.back() == SOUND_LANDING) {
            EXPECT_EQ(p->z, 0) << "the landing sound comes with the touch-down";
        }
        // Stopping at the crash keeps later sounds out of the list, so exactly three entries are
        // expected. The limit of 40 ticks ends the loop if no crash ever comes.
        if (sounds_heard.size() > before && sounds_heard.back() == SOUND_CRASH) {
            EXPECT_EQ(p->appearance, POSE_CRASHED);
            break;
        }
    }
    ASSERT_GE(take_off_tick, 1);
    // The size has to be asserted before the entries are read by index. The gap of nine ticks
    // checked below is what dz 4 gives if it drops by one after each step: 4, 7, 9, 10, 10, 9, 7,
    // 4, 0.
    ASSERT_EQ(heard.size(), 3u);
    EXPECT_EQ(heard[0].second, SOUND_TAKE_OFF);
    EXPECT_EQ(heard[1].second, SOUND_LANDING);
    EXPECT_EQ(heard[2].second, SOUND_CRASH);
    // The bump throws with dz 4: nine steps in the air, touch-down on the ninth.
    EXPECT_EQ(heard[1].first - heard[0].first, 9);
    EXPECT_EQ(check_report_count, 0u) << "line " << check_report_last_line;
    EXPECT_EQ(pool_invariant_violation(), "");
}

} // namespace
