/*
 * Drives the player's figure through its controls and steps and compares pose, velocity, height,
 * position, sounds and points with tables of expected values. A control acts at once on the
 * current player, the one player_make created last; player_step then moves the figure and handles
 * landing, scoring and getting up. A test therefore makes a player, calls a control and steps, in
 * that order. Fast mode, the run flags, the points, the heard sounds and the report count are
 * shared state, which is why many table-driven tests begin each row with play_fresh.
 */
#include <gtest/gtest.h>

#include <vector>

#include "play/keys.h"
#include "play/motion.h"
#include "play/player.h"
#include "play/runs.h"
#include "shell/platform.h"
#include "support/play_fixture.h"
#include "support/world_fixture.h"
#include "world/actor.h"
#include "world/camera.h"

namespace {

class Player : public testing::Test {
  protected:
    void SetUp() override { play_fresh(); }
    void TearDown() override { play_done(); }
};

struct steady_case {
    int32_t kind;
    int32_t appearance;
    int16_t dx, dy; // where the velocity settles from standing still
};

// The speeds each appearance settles at when pulled for long enough from a standstill.
const steady_case steady_cases[] = {
    {KIND_PLAYER, 0, 0, 16},       {KIND_PLAYER, 1, -6, 12},       {KIND_PLAYER, 2, -12, 6},
    {KIND_PLAYER, 3, 0, 0},        {KIND_PLAYER, 4, 6, 12},        {KIND_PLAYER, 5, 12, 6},
    {KIND_PLAYER, 6, 0, 0},        {KIND_PLAYER, 12, 0, 0},        {KIND_PLAYER, 13, 0, 24},
    {KIND_PLAYER, 14, 0, 22},      {KIND_PLAYER, 15, 0, 22},       {KIND_PLAYER, 16, 0, 20},
    {KIND_PLAYER, 17, 0, 24},      {KIND_PLAYER, 18, 0, 20},       {KIND_PLAYER, 19, 0, 20},
    {KIND_PLAYER, 20, 0, 22},      {KIND_PLAYER, 21, 0, 22},       {KIND_WANDERER, 22, 0, 1},
    {KIND_WANDERER, 23, -2, 1},    {KIND_WANDERER, 24, 2, 1},      {KIND_WANDERER, 25, 0, 0},
    {KIND_WANDERER, 26, 0, 0},     {KIND_SNOWBOARDER, 31, -9, 18}, {KIND_SNOWBOARDER, 32, 9, 18},
    {KIND_SNOWBOARDER, 33, 0, 22}, {KIND_SNOWBOARDER, 34, 0, 4},   {KIND_SNOWBOARDER, 38, 0, 4},
};

TEST_F(Player, EveryAppearanceSettlesAtItsSteadySpeeds) {
    for (const steady_case &c : steady_cases) {
        actor *a = actor_create_with_appearance(c.kind, c.appearance);
        ASSERT_NE(a, nullptr);
        const motion_record *r = motion_record_of(c.appearance);
        ASSERT_NE(r, nullptr) << c.appearance;
        // This changes the velocity and not the position. The largest steady speed is 24, so even
        // a gain of one pixel per call would get there well within 100 calls.
        for (int i = 0; i < 100; ++i)
            actor_apply_motion(a, r);
        EXPECT_EQ(a->dx, c.dx) << "appearance " << c.appearance;
        EXPECT_EQ(a->dy, c.dy) << "appearance " << c.appearance;
    }
    EXPECT_EQ(check_report_count, 0u);
}

TEST_F(Player, MotionTableHasThreeBlocksWithoutGaps) {
    for (int32_t a = -1; a < APPEARANCE_COUNT; ++a) {
        // Appearances 0 to 21 are the player's, 22 to 26 the wanderer's and 31 to 38 the
        // snowboarder's. 27 to 30 have no row, and the lookup must return null there as well as
        // for -1 and past the end.
        const bool has_row = (a >= 0 && a <= 26) || (a >= 31 && a <= 38);
        const motion_record *r = motion_record_of(a);
        ASSERT_EQ(r != nullptr, has_row) << a;
        if (r != nullptr) {
            EXPECT_EQ(r->appearance, a);
        }
    }
    EXPECT_EQ(&motion_table.wanderer[0], motion_record_of(22));
    // The index counts from the start of the block: 38 - 31 = 7.
    EXPECT_EQ(&motion_table.snowboarder[7], motion_record_of(38));
}

// Turning across the slope from a straight run: the figure swings left and stops.
TEST_F(Player, TurningAcrossBrakesAndSwingsAside) {
    actor *p = player_make(POSE_LEFT, 0, 16);
    // While dy brakes by 2 per tick, dx grows by 1 to the left, so the swing peaks at -8 just as
    // dy reaches 0. With no downhill speed left to turn aside, dx then decays by 2 per tick and
    // stays at 0.
    const int16_t dx[] = {-1, -2, -3, -4, -5, -6, -7, -8, -6, -4, -2, 0, 0};
    const int16_t dy[] = {14, 12, 10, 8, 6, 4, 2, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 13; ++i) {
        actor_apply_motion(p, motion_record_of(POSE_LEFT));
        EXPECT_EQ(p->dx, dx[i]) << "tick " << i;
        EXPECT_EQ(p->dy, dy[i]) << "tick " << i;
    }
}

TEST_F(Player, SideDirectionZeroKeepsTheWayTheActorMoves) {
    // Appearance 13 has no side direction: the sideways speed decays in the direction it has.
    actor *p = player_make(POSE_JUMP, -5, 24, 10);
    actor_apply_motion(p, motion_record_of(POSE_JUMP));
    // The decay is 2 per tick toward zero: -5 becomes -3, and 5 becomes 3 below. Braking with a
    // fixed sign would speed the figure up in one of the two cases.
    EXPECT_EQ(p->dx, -3);
    p->dx = 5;
    actor_apply_motion(p, motion_record_of(POSE_JUMP));
    EXPECT_EQ(p->dx, 3);
}

TEST_F(Player, AdvanceMovesByTheVelocityTwiceInFastMode) {
    actor *a = place_sprite(KIND_TREE, 49, 100, 200);
    a->dx = 3;
    a->dy = -5;
    actor_advance(a);
    EXPECT_EQ(a->x, 103);
    EXPECT_EQ(a->y, 195);
    fast_mode = true;
    // Twice 3 and twice -5 are added to 103 and 195. The velocity fields themselves are not
    // doubled.
    actor_advance(a);
    EXPECT_EQ(a->x, 109);
    EXPECT_EQ(a->y, 185);
    // Below the snow the figure is put back on it and stops falling.
    a->dz = -3;
    actor_advance(a);
    EXPECT_EQ(a->z, 0);
    EXPECT_EQ(a->dz, 0);
}

struct jump_case {
    const char *name;
    void (*control)();
    bool fast;
    std::vector<int16_t> heights; // z after each airborne step; the step after lands
};

// A hop starts with dz 2 and a leap with 4, and dz falls by one per step: 2, 1, 0, -1 add up to
// heights 2, 3, 3, 2, and the next step lands. Fast mode doubles what is added to z but not the
// gravity, so a jump goes twice as high in the same number of steps.
const jump_case jump_cases[] = {
    {"key", player_hop, false, {2, 3, 3, 2}},
    {"mouse", player_leap, false, {4, 7, 9, 10, 10, 9, 7, 4}},
    {"key fast", player_hop, true, {4, 6, 6, 4}},
    {"mouse fast", player_leap, true, {8, 14, 18, 20, 20, 18, 14, 8}},
};

TEST_F(Player, JumpsRiseAndFallThenLandOnTheFeet) {
    for (const jump_case &c : jump_cases) {
        play_fresh();
        // Set after play_fresh, which starts every row from a fresh state.
        fast_mode = c.fast;
        actor *p = player_make(POSE_DOWN);
        c.control();
        // The control itself shows the jump, before any step has lifted the figure.
        EXPECT_EQ(p->appearance, POSE_JUMP) << c.name;
        for (size_t i = 0; i < c.heights.size(); ++i) {
            player_step(p);
            EXPECT_EQ(p->z, c.heights[i]) << c.name << " step " << i;
            EXPECT_EQ(p->appearance, POSE_JUMP) << c.name << " step " << i;
        }
        EXPECT_TRUE(sounds_heard.empty()) << c.name;
        player_step(p);
        EXPECT_EQ(p->z, 0) << c.name;
        EXPECT_EQ(p->dz, 0) << c.name;
        EXPECT_EQ(p->appearance, POSE_DOWN) << c.name;
        EXPECT_EQ(sounds_heard, std::vector<int>{SOUND_LANDING}) << c.name;
    }
}

struct landing_case {
    int32_t airborne;
    int32_t landed;
    int sound;
    int32_t points; // style points from 100 in the free-style run
};

// The three upright airborne poses land facing down, left and right and keep their points. The
// others crash and lose 64, so 100 becomes 36. That is the same for all six, so the landing step
// pays nothing for the trick still held.
const landing_case landing_cases[] = {
    {13, 0, SOUND_LANDING, 100}, {14, 3, SOUND_LANDING, 100}, {15, 6, SOUND_LANDING, 100},
    {16, 11, SOUND_CRASH, 36},   {17, 11, SOUND_CRASH, 36},   {18, 11, SOUND_CRASH, 36},
    {19, 11, SOUND_CRASH, 36},   {20, 11, SOUND_CRASH, 36},   {21, 11, SOUND_CRASH, 36},
};

TEST_F(Player, TouchDownUndoneTricksLandOtherwiseCrash) {
    for (const landing_case &c : landing_cases) {
        play_fresh();
        freestyle_active = true;
        style_points = 100;
        // One pixel up with dz -1, the figure touches the snow in the very next step.
        actor *p = player_make(c.airborne, 0, 10, 1, -1, 0, 1000); // inside the run
        player_step(p);
        EXPECT_EQ(p->appearance, c.landed) << c.airborne;
        EXPECT_EQ(p->z, 0);
        EXPECT_EQ(p->dz, 0);
        EXPECT_EQ(sounds_heard, std::vector<int>{c.sound}) << c.airborne;
        EXPECT_EQ(style_points, c.points) << c.airborne;
    }
    EXPECT_EQ(check_report_count, 0u);
}

TEST_F(Player, TricksHeldInTheAirScoreEachStepOnlyInTheFreestyleRun) {
    // Each row gives an appearance and the points it earns per step. The first step runs with the
    // flag off and must earn nothing; the two after it earn double the row's value, for example 2
    // times 8 = 16 for appearance 20.
    const int32_t points[][2] = {{13, 0}, {14, 0}, {15, 0}, {16, 2}, {17, 0},
                                 {18, 4}, {19, 4}, {20, 8}, {21, 8}};
    for (const auto &row : points) {
        play_fresh();
        // Down in the middle run's corridor, below its start line.
        actor *p = player_make(row[0], 0, 0, 50, 5, 0, 1000);
        // From z 50 with dz 5 the three steps reach 55, 59 and 62, so no landing interferes with
        // the points.
        player_step(p);
        EXPECT_EQ(style_points, 0) << "outside the run, appearance " << row[0];
        freestyle_active = true;
        player_step(p);
        player_step(p);
        EXPECT_EQ(style_points, 2 * row[1]) << "appearance " << row[0];
    }
}

TEST_F(Player, StylePointsCountOnlyWhileTheFreestyleRunIsActive) {
    style_points_add(50);
    EXPECT_EQ(style_points, 0);
    freestyle_active = true;
    style_points_add(50);
    style_points_add(-80);
    EXPECT_EQ(style_points, -30); // no clamp
}

TEST_F(Player, CrashedFigureLiesStillWhileItsSpeedCountsDown) {
    actor *p = player_make(POSE_CRASHED, 0, 16, 0, 0, 40, 300);
    // The speed is just a timer here: it drops by one per step while x and y stay put. On step 16
    // it reaches 0 with the figure still lying; it takes one more step to sit up.
    for (int i = 1; i <= 16; ++i) {
        player_step(p);
        EXPECT_EQ(p->appearance, POSE_CRASHED) << "step " << i;
        EXPECT_EQ(p->dy, 16 - i);
        EXPECT_EQ(p->x, 40);
        EXPECT_EQ(p->y, 300);
    }
    player_step(p);
    EXPECT_EQ(p->appearance, POSE_SEATED);
    EXPECT_EQ(p->x, 40);
    EXPECT_EQ(p->y, 300);
    EXPECT_EQ(check_report_count, 0u);
}

TEST_F(Player, CrashCountdownFollowsTheLargerSpeed) {
    actor *p = player_make(POSE_CRASHED, -3, 2);
    // Both speeds count toward zero by one per step, whatever their sign. dy is done after two
    // steps, but dx needs three, so the figure sits up in the fourth.
    const int16_t dx[] = {-2, -1, 0, 0};
    const int16_t dy[] = {1, 0, 0, 0};
    const int32_t shown[] = {11, 11, 11, 12};
    for (int i = 0; i < 4; ++i) {
        player_step(p);
        EXPECT_EQ(p->dx, dx[i]);
        EXPECT_EQ(p->dy, dy[i]);
        EXPECT_EQ(p->appearance, shown[i]);
    }
}

struct turn_case {
    const char *name;
    void (*control)();
    int32_t start;
    int16_t dx;
    std::vector<int32_t> appearances;
    int16_t final_dx;
};

// Turns go one pose at a time and leave dx alone until the figure faces across the slope. One more
// turn is a push that adds 8 to that side, limited to 8: 3 - 8 = -5, while -5 - 8 is held at -8.
// From seated, the first turn faces left and the second pushes. A figure stepping uphill does not
// turn.
const turn_case turn_cases[] = {
    {"left from straight", player_turn_left, 0, 3, {1, 2, 3, 7}, -5},
    {"left push caps at -8", player_turn_left, 3, -5, {7}, -8},
    {"right from straight", player_turn_right, 0, -3, {4, 5, 6, 8}, 5},
    {"right push caps at 8", player_turn_right, 6, 5, {8}, 8},
    {"right from facing left", player_turn_right, 3, 0, {2, 1, 0, 4}, 0},
    {"left from seated", player_turn_left, 12, 0, {3, 7}, -8},
    {"left from a step", player_turn_left, 9, 0, {9}, 0},
};

TEST_F(Player, TurnsWalkTheTurnTableAndPushPastTheEnd) {
    for (const turn_case &c : turn_cases) {
        play_fresh();
        actor *p = player_make(c.start, c.dx);
        for (size_t i = 0; i < c.appearances.size(); ++i) {
            c.control();
            EXPECT_EQ(p->appearance, c.appearances[i]) << c.name << " turn " << i;
        }
        EXPECT_EQ(p->dx, c.final_dx) << c.name;
    }
}

TEST_F(Player, PushLastsOneStep) {
    actor *p = player_make(POSE_PUSH_LEFT);
    player_step(p);
    EXPECT_EQ(p->appearance, POSE_LEFT);
    // This makes q the current player; the step takes its figure as an argument, so it needs no
    // control.
    actor *q = player_make(POSE_PUSH_RIGHT);
    player_step(q);
    EXPECT_EQ(q->appearance, POSE_RIGHT);
}

TEST_F(Player, TurningInTheAirRotatesWithoutAPush) {
    actor *p = player_make(POSE_JUMP, 0, 10, 20);
    // Four turns in the air go round once and end in the starting pose.
    const int32_t left[] = {14, 16, 15, 13};
    for (int32_t a : left) {
        player_turn_left();
        EXPECT_EQ(p->appearance, a);
    }
    // A figure bounced into the air while facing left turns to 7 but gets no push.
    p->appearance = POSE_LEFT;
    // The figure is still at z 20, and the height is what withholds the push: dx keeps its 2
    // although the pose changes to the pushing one.
    p->dx = 2;
    player_turn_left();
    EXPECT_EQ(p->appearance, POSE_PUSH_LEFT);
    EXPECT_EQ(p->dx, 2);
}

struct up_case {
    int32_t start;
    int16_t dy;
    int32_t shown;
    int16_t dy_after;
};

// The step needs a dy of exactly 0, so 1 and -1 both refuse it, and a pose across the slope. Poses
// 3, 7 and 12 step to the left with 9, while 6 and 8 step to the right with 10. Success sets dy to
// -4.
const up_case up_cases[] = {
    {3, 0, 9, -4}, {7, 0, 9, -4},  {12, 0, 9, -4}, {6, 0, 10, -4}, {8, 0, 10, -4},
    {3, 1, 3, 1},  {6, -1, 6, -1}, {0, 0, 0, 0},   {4, 0, 4, 0},   {9, 0, 9, 0},
};

TEST_F(Player, UpStepsOnlyFromAStandstillAcrossTheSlope) {
    for (const up_case &c : up_cases) {
        play_fresh();
        actor *p = player_make(c.start, 0, c.dy);
        player_up();
        EXPECT_EQ(p->appearance, c.shown) << "from " << c.start << " dy " << c.dy;
        EXPECT_EQ(p->dy, c.dy_after) << "from " << c.start << " dy " << c.dy;
    }
}

TEST_F(Player, StepUphillClimbsTenPixels) {
    for (int32_t start : {POSE_LEFT, POSE_RIGHT}) {
        play_fresh();
        actor *p = player_make(start, 0, 0, 0, 0, 0, 500);
        player_up();
        // The figure moves before dy decays, so it climbs 4, 3, 2 and 1 rows, 10 in all. The
        // starting pose is back after the first step, while the climb goes on.
        const int16_t ys[] = {496, 493, 491, 490, 490};
        for (int16_t y : ys) {
            player_step(p);
            EXPECT_EQ(p->y, y);
            EXPECT_EQ(p->appearance, start);
            EXPECT_EQ(p->x, 0);
        }
        EXPECT_EQ(p->dy, 0);
        EXPECT_EQ(style_points, 0);
    }
}

TEST_F(Player, UpAndDownFlipInTheAir) {
    // Up goes round from 13 through 18 and 19 back to 13, and down goes the other way. From 14 and
    // 15, up flips into 20 and 21 and down undoes it. Pose 16 takes part in neither.
    const int32_t up[][2] = {{13, 18}, {18, 19}, {19, 13}, {14, 20}, {15, 21}, {16, 16}, {20, 20}};
    const int32_t down[][2] = {{13, 19}, {18, 13}, {19, 18}, {20, 14},
                               {21, 15}, {14, 14}, {16, 16}};
    for (const auto &row : up) {
        play_fresh();
        actor *p = player_make(row[0], 0, 10, 30);
        player_up();
        EXPECT_EQ(p->appearance, row[1]) << "up from " << row[0];
        EXPECT_EQ(p->dy, 10);
        player_make(row[0], 0, 10, 30);
        player_leap(); // the mouse jump acts as the up key in the air
        EXPECT_EQ(player_actor->appearance, row[1]) << "leap from " << row[0];
        // In the air a leap changes the pose without a kick, so it cannot be used to climb higher.
        EXPECT_EQ(player_actor->dz, 0);
    }
    for (const auto &row : down) {
        play_fresh();
        actor *p = player_make(row[0], 0, 10, 30);
        player_down();
        EXPECT_EQ(p->appearance, row[1]) << "down from " << row[0];
    }
}

TEST_F(Player, GroundControlsPickTheirPose) {
    struct {
        void (*control)();
        int32_t shown;
    } const rows[] = {{player_face_left, 3},
                      {player_face_down_left, 1},
                      {player_face_down_right, 4},
                      {player_face_right, 6},
                      {player_down, 0}};
    for (const auto &row : rows) {
        play_fresh();
        actor *p = player_make(POSE_SEATED);
        row.control();
        EXPECT_EQ(p->appearance, row.shown);
        // The same control in the air does nothing, except that down has its air rows.
        actor *q = player_make(POSE_AIR_LEFT, 0, 0, 10);
        // Controls take no argument and act on the current player, which is now q and not p.
        row.control();
        EXPECT_EQ(q->appearance, POSE_AIR_LEFT);
    }
}

TEST_F(Player, HopTakesFourOffTheSpeedOnlyAboveFour) {
    // The 4 comes off when the speed is more than 4, so 5 becomes 1 while 4 stays 4. The result
    // therefore stays positive and a hop does not turn the figure uphill.
    const int16_t rows[][2] = {{4, 4}, {5, 1}, {16, 12}, {0, 0}};
    for (const auto &row : rows) {
        play_fresh();
        actor *p = player_make(POSE_DOWN, 0, row[0]);
        player_hop();
        EXPECT_EQ(p->dz, 2);
        EXPECT_EQ(p->dy, row[1]) << "dy " << row[0];
        EXPECT_EQ(p->appearance, POSE_JUMP);
    }
    // In the air the hop does nothing.
    actor *p = player_make(POSE_AIR_LEFT, 0, 10, 5, 1);
    player_hop();
    EXPECT_EQ(p->dz, 1);
    EXPECT_EQ(p->dy, 10);
    EXPECT_EQ(p->appearance, POSE_AIR_LEFT);
}

TEST_F(Player, JumpWhileShowingTheJumpOnTheSnowStillKicks) {
    // Height decides whether a jump may start, not the pose: z is 0 here, so both jumps kick
    // although the jump is already showing.
    actor *p = player_make(POSE_JUMP, 0, 8);
    player_leap();
    EXPECT_EQ(p->dz, 4);
    EXPECT_EQ(p->dy, 8);
    p->dz = 0;
    player_hop();
    EXPECT_EQ(p->dz, 2);
}

TEST_F(Player, CrashAppearancesIgnoreTheControls) {
    void (*controls[])() = {player_turn_left,      player_turn_right, player_face_left,
                            player_face_down_left, player_face_right, player_face_down_right,
                            player_down,           player_up,         player_hop};
    for (int32_t crash : {POSE_CRASHED, POSE_TUMBLING}) {
        for (auto control : controls) {
            play_fresh();
            // Tumbling happens above the snow and lying crashed on it, so each pose gets a height
            // that fits it.
            const int16_t z = crash == POSE_TUMBLING ? 10 : 0;
            actor *p = player_make(crash, 3, 0, z, 0);
            control();
            EXPECT_EQ(p->appearance, crash);
            EXPECT_EQ(p->dx, 3);
            EXPECT_EQ(p->dy, 0);
            EXPECT_EQ(p->dz, 0);
            // The point lies 100 pixels straight below the feet. Any other figure would take the
            // straight downhill pose or the plain jump from it, so an unchanged pose shows that
            // steering is refused.
            player_steer(view_origin_x, static_cast<int16_t>(view_origin_y + 100));
            EXPECT_EQ(p->appearance, crash);
        }
    }
    // The mouse jump is refused only while lying in the snow.
    actor *p = player_make(POSE_CRASHED);
    player_leap();
    EXPECT_EQ(p->appearance, POSE_CRASHED);
    EXPECT_EQ(p->dz, 0);
    // The leap is left out of the list above because it ends a tumble.
    actor *q = player_make(POSE_TUMBLING);
    player_leap();
    EXPECT_EQ(q->appearance, POSE_JUMP);
    EXPECT_EQ(q->dz, 4);
}

TEST_F(Player, ControlsWithoutAPlayerDoNothing) {
    void (*controls[])() = {player_turn_left,  player_turn_right,
                            player_face_left,  player_face_down_left,
                            player_face_right, player_face_down_right,
                            player_down,       player_up,
                            player_hop,        player_leap};
    // Without a player the controls must return quietly: having none is a normal state once he is
    // caught, so it must not count as a broken invariant.
    for (auto control : controls)
        control();
    player_steer(0, 0);
    EXPECT_EQ(check_report_count, 0u);
}

// What each key asks of the shell, decided by the key table whatever device pressed it.
TEST_F(Player, TheKeyTableRunsControlsAndHandsTheShellItsCommands) {
    // A value below the pose numbers, so it cannot be mistaken for a pose in either column.
    constexpr int32_t NO_PLAYER = -1;
    // The outcome depends on the player as well as the key. Enter restarts just when there is no
    // player, and controls are ignored for a crashed or tumbling one, while pause and restart
    // still get through. Commands for the shell leave the pose as it was.
    const struct {
        int32_t pose; // the player's before the press, or NO_PLAYER
        int key;
        press_outcome outcome;
        int32_t after; // the player's pose after it
    } cases[] = {
        {POSE_DOWN, KEY_LEFT, PRESS_CONTROLLED, POSE_DOWN_LEFT},
        {POSE_DOWN, KEY_KEYPAD_6, PRESS_CONTROLLED, POSE_DOWN_RIGHT},
        {POSE_DOWN, KEY_HOME, PRESS_CONTROLLED, POSE_LEFT},
        {POSE_DOWN, KEY_ENTER, PRESS_IGNORED, POSE_DOWN},
        {POSE_DOWN, KEY_F2, PRESS_RESTART, POSE_DOWN},
        {POSE_DOWN, KEY_F3, PRESS_PAUSE, POSE_DOWN},
        {POSE_DOWN, KEY_ESCAPE, PRESS_MINIMISE, POSE_DOWN},
        {POSE_DOWN, KEY_KEYPAD_5, PRESS_IGNORED, POSE_DOWN},
        {POSE_DOWN, KEY_KEYPAD_CENTRE, PRESS_IGNORED, POSE_DOWN},
        {POSE_DOWN, KEY_NONE, PRESS_IGNORED, POSE_DOWN},
        {POSE_CRASHED, KEY_LEFT, PRESS_IGNORED, POSE_CRASHED},
        {POSE_TUMBLING, KEY_INSERT, PRESS_IGNORED, POSE_TUMBLING},
        {POSE_CRASHED, KEY_F3, PRESS_PAUSE, POSE_CRASHED},
        {POSE_TUMBLING, KEY_F2, PRESS_RESTART, POSE_TUMBLING},
        {NO_PLAYER, KEY_ENTER, PRESS_RESTART, NO_PLAYER},
        {NO_PLAYER, KEY_LEFT, PRESS_IGNORED, NO_PLAYER},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "pose " << c.pose << " key " << c.key);
        play_fresh();
        if (c.pose != NO_PLAYER) player_make(c.pose, 0, 0, c.pose == POSE_TUMBLING ? 10 : 0);
        EXPECT_EQ(game_key_pressed(c.key), c.outcome);
        EXPECT_EQ(player_actor != nullptr ? player_actor->appearance : NO_PLAYER, c.after);
    }

    // The click jumps, also while tumbling, and starts a new game once the player is caught.
    play_fresh();
    // No player has been made since play_fresh, which here stands for the player having been
    // caught.
    EXPECT_EQ(game_click(), PRESS_RESTART);
    player_make(POSE_TUMBLING);
    EXPECT_EQ(game_click(), PRESS_CONTROLLED);
    EXPECT_EQ(player_actor->appearance, POSE_JUMP);
    EXPECT_EQ(check_report_count, 0u);
}

struct pointer_case {
    int16_t ox, oy;
    int32_t shown;
};

// Level with the feet or above, the side alone decides, and directly above counts as right.
// Straight below needs its own case because ox is the divisor. Otherwise n of 12 or more goes
// straight down, 6 to 11 steeply, 3 to 5 flatly, and 2 or less across. For 3, 2 the division gives
// 8 / 3 = 2, so the figure faces right.
const pointer_case ground_cases[] = {
    {0, 0, 6},
    {-1, 0, 3},
    {5, -3, 6},
    {-5, -3, 3},
    {0, 1, 0},
    {0, 200, 0},
    // left of the feet: n = |4 oy / ox|
    {-4, 12, 0},
    {-4, 11, 1},
    {-4, 6, 1},
    {-4, 5, 2},
    {-4, 3, 2},
    {-4, 2, 3},
    {-40, 1, 3},
    {-5, 14, 1}, // 56 / -5 truncates to -11
    // right of the feet
    {4, 12, 0},
    {4, 11, 4},
    {4, 6, 4},
    {4, 5, 5},
    {4, 3, 5},
    {4, 2, 6},
    {5, 14, 4},
    {3, 2, 6},
    {3, 3, 5},
};

// The larger offset wins, and a tie goes to the side: -5, -5 gives 14, but -5, -6 gives 16. When
// the vertical offset is larger, below the feet shows the plain jump and above them the trick. The
// feet themselves, 0, 0, count as right.
const pointer_case air_cases[] = {
    {20, 10, 15}, {-20, 10, 14}, {5, 20, 13}, {-5, 20, 13}, {5, -20, 16}, {-5, -20, 16},
    {-5, -5, 14}, {-5, -6, 16},  {-5, 5, 14}, {-5, 6, 13},  {-5, 0, 14},  {0, -1, 16},
    {5, -5, 15},  {5, -6, 16},   {0, 0, 15},  {5, 5, 15},   {5, 6, 13},
};

TEST_F(Player, PointerOnTheGroundPicksTheSteepness) {
    for (const pointer_case &c : ground_cases)
        EXPECT_EQ(pointer_ground_appearance(c.ox, c.oy), c.shown) << c.ox << ", " << c.oy;
}

TEST_F(Player, PointerInTheAirPicksTheTrick) {
    for (const pointer_case &c : air_cases)
        EXPECT_EQ(pointer_air_appearance(c.ox, c.oy), c.shown) << c.ox << ", " << c.oy;
}

TEST_F(Player, SteeringTakesTheOffsetFromTheViewOrigin) {
    // A 640 x 480 view keeps the feet at window point (320, 160).
    actor *p = player_make(POSE_LEFT);
    // The offset is 0, 240, so straight down. The next point gives -220, 0 and faces left, and
    // 324, 166 gives 4, 6, where 4 * 6 / 4 = 6 is the lowest value that still picks the steep
    // pose.
    player_steer(320, 400);
    EXPECT_EQ(p->appearance, POSE_DOWN);
    player_steer(100, 160);
    EXPECT_EQ(p->appearance, POSE_LEFT);
    player_steer(324, 166);
    EXPECT_EQ(p->appearance, POSE_DOWN_RIGHT);
    // With the figure off the snow the same call uses the air rules: 0, -60 lies above the feet,
    // and 20, 10 is wider than it is tall.
    p->z = 10;
    player_steer(320, 100);
    EXPECT_EQ(p->appearance, POSE_TRICK_BACK);
    player_steer(340, 170);
    EXPECT_EQ(p->appearance, POSE_AIR_RIGHT);
}

TEST_F(Player, StepHandsTheOldPositionToTheRunChecks) {
    // Only a step that starts above the start line (y 640) and ends below it enters a run.
    actor *p = player_make(POSE_DOWN, 0, 16, 0, 0, 0, 630);
    // The step must keep the row from before the move, 630, to compare it with 646; with the new
    // position alone the crossing could not be seen.
    player_step(p);
    EXPECT_EQ(p->y, 646);
    EXPECT_TRUE(freestyle_active);
    // The column picks the run: the same crossing at x -400 enters the slalom, not the free-style
    // run.
    actor *q = player_make(POSE_DOWN, 0, 16, 0, 0, -400, 630);
    player_step(q);
    EXPECT_TRUE(slalom_active);
    EXPECT_FALSE(tree_slalom_active);
}

TEST_F(Player, InternalChecksReportBrokenInvariants) {
    actor *p = player_make(POSE_DOWN);
    // The record belongs to another appearance than the one the figure shows. The report count
    // adds up from here, one for each broken call.
    actor_apply_motion(p, motion_record_of(POSE_LEFT));
    EXPECT_EQ(check_report_count, 1u);
    actor_apply_motion(p, nullptr);
    EXPECT_EQ(check_report_count, 2u);
    player_step(nullptr);
    EXPECT_EQ(check_report_count, 3u);
    actor_advance(nullptr);
    EXPECT_EQ(check_report_count, 4u);

    actor *w = actor_create_with_appearance(KIND_WANDERER, 22);
    player_step(w); // not the player's kind
    // One bad state may fail several checks on its way through a step, so from here on some
    // expectations set a lower bound instead of an exact count.
    EXPECT_GE(check_report_count, 5u);

    play_fresh();
    actor *q = player_make(POSE_DOWN);
    // Written straight into the field to force a pose that a player does not get from the
    // controls. 22 has a motion row, but it is the wanderer's.
    q->appearance = 22; // an appearance beyond the player's
    player_step(q);
    EXPECT_GE(check_report_count, 1u);
    play_fresh();
    q = player_make(POSE_DOWN);
    // 30 lies in the gap between the blocks of the motion table, so the lookup finds nothing.
    // Turning and stepping must each report it and carry on without a row.
    q->appearance = 30; // and one that has no motion row at all
    player_turn_left();
    EXPECT_GE(check_report_count, 1u);
    player_step(q);
    EXPECT_GE(check_report_count, 2u);

    play_fresh();
    // The 5 is the height. Crashed figures belong on the snow, as the tumbling pose covers the
    // air.
    actor *c = player_make(POSE_CRASHED, 0, 0, 5);
    player_step(c); // crashed but off the snow
    EXPECT_EQ(check_report_count, 1u);
}

} // namespace
