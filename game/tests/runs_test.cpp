// The three runs on the real slope layout: entering across the start line, judging gates,
// abandoning, finishing into the high-score table (real files in a private directory).
#include <gtest/gtest.h>

#include <SDL.h>

#include <climits>
#include <string>

#include "play/player.h"
#include "play/runs.h"
#include "shell/platform.h"
#include "shell/shell.h"
#include "sim/layout.h"
#include "sim/tick.h"
#include "support/play_fixture.h"
#include "support/scores_fixture.h"
#include "support/world_fixture.h"
#include "world/actor.h"
#include "world/camera.h"
#include "world/placement.h"
#include "world/sprites.h"

namespace {

class Runs : public testing::Test {
  protected:
    void SetUp() override {
        play_fresh();
        strings_ready();
        config_home_fresh();
        boxes_record();
        ASSERT_TRUE(game_reset());
        ASSERT_TRUE(new_game());
        ASSERT_NE(player_actor, nullptr);
        ASSERT_EQ(check_report_count, 0u);
        current_tick_time = 1000;
    }
    void TearDown() override {
        boxes_done();
        play_done();
    }
};

// One player step in the 40 ms tick ending at `now` that moved the player from where it is
// to (x, y): the run checks see it as player_step would.
void step(int16_t x, int16_t y, uint32_t now) {
    actor *p = player_actor;
    const int16_t old_x = p->x, old_y = p->y;
    previous_tick_time = now - 40;
    current_tick_time = now;
    actor_move(p, x, y, p->z);
    run_check_slalom(p, old_x, old_y);
    run_check_freestyle(p, old_x, old_y);
    run_check_tree_slalom(p, old_x, old_y);
}

// Puts the player somewhere without a step.
void place(int16_t x, int16_t y) {
    actor_move(player_actor, x, y, 0);
}

std::string stored(const char *key) {
    char value[256];
    profile_string_read("zindle.ini", "Vok", key, value, sizeof value);
    return value;
}

TEST_F(Runs, EachEntryWindowHoldsBothItsEndsAndNothingMore) {
    const struct {
        int16_t x;
        bool slalom, freestyle, tree_slalom;
    } cases[] = {
        {-577, false, false, false}, {-576, true, false, false},  {-320, true, false, false},
        {-319, false, false, false}, {-161, false, false, false}, {-160, false, true, false},
        {160, false, true, false},   {161, false, false, false},  {319, false, false, false},
        {320, false, false, true},   {512, false, false, true},   {513, false, false, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.x);
        slalom_active = freestyle_active = tree_slalom_active = false;
        place(c.x, 630);
        step(c.x, 650, 1040);
        EXPECT_EQ(slalom_active, c.slalom);
        EXPECT_EQ(freestyle_active, c.freestyle);
        EXPECT_EQ(tree_slalom_active, c.tree_slalom);
    }
}

TEST_F(Runs, TheStartLineCountsOnlyWhenCrossedDownwardInTheStep) {
    const struct {
        int16_t from, to;
        bool enters;
    } cases[] = {
        {630, 640, false}, // on the line is not past it
        {640, 641, true},  // from the line itself
        {641, 660, false}, // began below it
        {650, 630, false}, // upward
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.from);
        slalom_active = false;
        place(-400, c.from);
        step(-400, c.to, 1040);
        EXPECT_EQ(slalom_active, c.enters);
    }
}

TEST_F(Runs, TheCrossingXIsInterpolatedNotTheNewX) {
    place(-330, 630);
    step(-300, 650, 1040); // crosses 640 at -315
    EXPECT_FALSE(slalom_active);
    EXPECT_FALSE(freestyle_active);
    place(-340, 630);
    step(-300, 650, 1080); // crosses at -320, ends outside the window
    EXPECT_TRUE(slalom_active);
}

TEST_F(Runs, TheStartTimeIsTheInterpolatedCrossingTime) {
    current_tick_time = 1000;
    place(-400, 630);
    step(-400, 650, 1040);
    ASSERT_TRUE(slalom_active);
    EXPECT_EQ(run_start_time, 1020);
    EXPECT_EQ(run_time, 20);
    EXPECT_EQ(next_gate, slalom_first_gate);

    place(400, 632);
    step(400, 652, 2100); // 640 is 8 of the 20 pixels: 2060 + 16
    ASSERT_TRUE(tree_slalom_active);
    EXPECT_EQ(run_start_time, 2076);
    EXPECT_EQ(run_time, 24);
    EXPECT_EQ(next_gate, tree_slalom_first_gate);
}

TEST(CrossingValue, InterpolatesInWrapping32BitArithmeticTruncatingTowardZero) {
    const struct {
        int32_t a, b, c, d, e, value;
    } cases[] = {
        {1040, 1000, 650, 630, 640, 1020},
        {-300, -330, 650, 630, 640, -315},
        {0, 10, 3, 0, 1, 6}, // 0 - (-20 / 3): -6 toward zero, not -7
        {10, 0, 3, 0, 1, 4}, // 10 - 20 / 3
        // The tick clock passing 2^31 between the two ticks.
        {static_cast<int32_t>(0x80000010u), 0x7FFFFFE8, 650, 630, 640, 0x7FFFFFFC},
    };
    for (const auto &c : cases)
        EXPECT_EQ(crossing_value(c.a, c.b, c.c, c.d, c.e), c.value) << c.a << " from " << c.b;
}

TEST(CrossingValue, EqualCoordinatesAreAnInternalCheckAndGiveTheEndValue) {
    check_report_count = 0;
    EXPECT_EQ(crossing_value(7, 3, 5, 5, 5), 7);
    EXPECT_EQ(check_report_count, 1u);
}

// Enters the slalom run at tick 1040 (start 1020) at x = -448, between the gate columns.
void enter_slalom() {
    current_tick_time = 1000;
    place(-448, 630);
    step(-448, 650, 1040);
    ASSERT_TRUE(slalom_active);
}

TEST_F(Runs, AGateIsJudgedAtTheFlagsXAndMarkedAtOnce) {
    placement *first = slalom_first_gate; // arrow left at x -496, y 960
    placement *second = first + 1;        // arrow right at x -400, y 1280
    ASSERT_EQ(first->sprite_id, 23);
    ASSERT_EQ(first->x, -496);
    ASSERT_EQ(second->sprite_id, 24);
    ASSERT_EQ(second->x, -400);
    const struct {
        placement *gate;
        int16_t from_x, to_x; // the step from just above the gate to just below it
        uint16_t mark;
    } cases[] = {
        {first, -496, -496, 25},  {first, -495, -495, 26}, {second, -400, -400, 25},
        {second, -401, -401, 26}, {first, -500, -480, 26}, // crosses at -490: what counts is the x
                                                           // on the gate's line
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::to_string(c.gate->sprite_id) + " at " + std::to_string(c.from_x));
        c.gate->sprite_id = c.gate == first ? 23 : 24;
        c.gate->sprite = &sprite_table[c.gate->sprite_id];
        actor *flag = place_sprite(KIND_GATE_FLAG, c.gate->sprite_id, c.gate->x, c.gate->y);
        c.gate->actor = flag;
        enter_slalom();
        next_gate = c.gate;
        place(c.from_x, static_cast<int16_t>(c.gate->y - 10));
        step(c.from_x, c.gate->y, 2000); // on the gate's line: not passed yet
        EXPECT_EQ(next_gate, c.gate);
        EXPECT_EQ(c.gate->sprite_id, c.gate == first ? 23 : 24);
        place(c.from_x, static_cast<int16_t>(c.gate->y - 10));
        const int32_t start = run_start_time;
        step(c.to_x, static_cast<int16_t>(c.gate->y + 10), 2040);
        EXPECT_EQ(c.gate->sprite_id, c.mark);
        EXPECT_EQ(c.gate->sprite, &sprite_table[c.mark]);
        EXPECT_EQ(flag->sprite_id, c.mark) << "the flag on screen changes too";
        EXPECT_EQ(run_start_time, c.mark == 26 ? start - 5000 : start);
        EXPECT_EQ(next_gate, c.gate + 1);
        c.gate->actor = nullptr;
        actor_mark_dead(flag);
        actor_remove_dead();
        slalom_active = false;
    }
}

TEST_F(Runs, OneGateIsJudgedPerStep) {
    enter_slalom();
    place(-448, 950);
    step(-448, 1300, 2000); // past the first two gates at once
    EXPECT_EQ(slalom_first_gate->sprite_id, 26);
    EXPECT_EQ((slalom_first_gate + 1)->sprite_id, 24) << "the second waits for the next step";
    step(-448, 1310, 2040);
    EXPECT_EQ((slalom_first_gate + 1)->sprite_id, 26);
}

TEST_F(Runs, AGateOrFinishAlreadyBehindAStandingPlayerIsJudgedWhereThePlayerIs) {
    // Nudged below the first gate between steps, the player then stands still: the gate's line
    // was not crossed in the step, so its x is the player's, and nothing is reported.
    enter_slalom();
    place(-500, 970);
    step(-500, 970, 2000);
    EXPECT_EQ(check_report_count, 0u);
    EXPECT_EQ(slalom_first_gate->sprite_id, 25) << "-500 is left of the left-arrow flag";
    place(-448, 8700);
    step(-448, 8700, 3000);
    EXPECT_EQ(check_report_count, 0u);
    EXPECT_FALSE(slalom_active);
    EXPECT_EQ(run_time, 3000 - 1020) << "finished now, at the step that found it past the line";
}

TEST_F(Runs, AMissedGateAddsFiveSecondsToTheInterpolatedFinishTime) {
    enter_slalom(); // crossed the start at 1020
    place(-448, 950);
    step(-448, 970, 5000); // misses the first gate (arrow left at -496)
    EXPECT_EQ(run_time, 5000 - 1020) << "the penalty shows from the next step on";
    player_actor->appearance = POSE_DOWN;
    actor_set_sprite(player_actor, appearance_sprite[POSE_DOWN]);
    place(-448, 8630);
    step(-448, 8650, 61040); // crosses 8640 at 61020
    EXPECT_FALSE(slalom_active);
    EXPECT_EQ(run_time, 61020 - 1020 + 5000);
    EXPECT_EQ(stored("SS"), "-65000");
    ASSERT_EQ(boxes_shown.size(), 1u);
    EXPECT_EQ(boxes_shown[0].caption, "High Scores");
    EXPECT_EQ(boxes_shown[0].text, " 0:01:05.00 <-- that's you!");
    EXPECT_EQ(player_actor->appearance, POSE_LEFT) << "the player stops to look";
    EXPECT_EQ(last_status_refresh_time, 61040u) << "the panel shows the final time at once";
}

TEST_F(Runs, TheTreeSlalomFinishesAtItsOwnLineIntoItsOwnTable) {
    place(400, 630);
    step(400, 650, 1040);
    place(400, 8630);
    step(400, 8650, 3000); // the slalom's finish line is not this run's
    EXPECT_TRUE(tree_slalom_active);
    place(400, 16630);
    step(400, 16650, 4040);
    EXPECT_FALSE(tree_slalom_active);
    EXPECT_EQ(run_time, 4020 - 1020);
    EXPECT_EQ(stored("GS"), "-3000");
    EXPECT_EQ(stored("SS"), "");
}

TEST_F(Runs, ClimbingAboveTheStartAbandonsAndReenteringStartsAfresh) {
    enter_slalom();
    place(-448, 950);
    step(-448, 970, 3000); // the first gate missed: marked 26, the start 5 s earlier
    ASSERT_EQ(slalom_first_gate->sprite_id, 26);
    place(-448, 650);
    step(-448, 640, 4000);
    EXPECT_FALSE(slalom_active);
    EXPECT_EQ(run_time, 4000 - (1020 - 5000)) << "the time of the step stays";
    EXPECT_TRUE(boxes_shown.empty()) << "nothing is recorded";
    EXPECT_EQ(stored("SS"), "");

    step(-448, 660, 4040); // in again: from the line itself, so crossing it at 4000
    ASSERT_TRUE(slalom_active);
    EXPECT_EQ(run_start_time, 4000);
    EXPECT_EQ(run_time, 40);
    EXPECT_EQ(next_gate, slalom_first_gate);
    place(-300, 950); // far right of an arrow-left flag, but the flag was judged before
    step(-300, 970, 5000);
    EXPECT_EQ(slalom_first_gate->sprite_id, 25) << "a judged gate counts as passed";
    EXPECT_EQ(run_start_time, 4000) << "and costs nothing";
}

TEST_F(Runs, TheFreeStyleResultIsAllStylePointsOfTheGame) {
    place(0, 630);
    step(0, 650, 1040);
    ASSERT_TRUE(freestyle_active);
    EXPECT_EQ(run_time, 0) << "the free-style run is not timed";
    style_points_add(10);
    step(0, 600, 1080); // abandoned
    EXPECT_FALSE(freestyle_active);
    style_points_add(5); // outside the run: does not count
    place(0, 630);
    step(0, 650, 1120);
    ASSERT_TRUE(freestyle_active);
    EXPECT_EQ(style_points, 10) << "entering again does not reset the points";
    style_points_add(7);
    place(0, 16630);
    step(0, 16650, 9000);
    EXPECT_FALSE(freestyle_active);
    EXPECT_EQ(stored("FS"), "17");
    ASSERT_EQ(boxes_shown.size(), 1u);
    EXPECT_EQ(boxes_shown[0].text, "       17 <-- that's you!");
}

TEST_F(Runs, OnlyThePlayerRunsAndNoPlayerIsNoRun) {
    actor *other = place_sprite(KIND_WANDERER, 27, -400, 630);
    actor_move(other, -400, 650, 0);
    run_check_slalom(other, -400, 630);
    run_check_freestyle(other, -400, 630);
    EXPECT_FALSE(slalom_active);
    player_actor = nullptr;
    run_check_slalom(other, -400, 630);
    EXPECT_FALSE(slalom_active);
    run_end(); // without a player it only refreshes the panel
    EXPECT_EQ(check_report_count, 0u);
}

TEST_F(Runs, TheRunsEndPoseDependsOnAltitudeUnlessThePlayerIsDown) {
    const struct {
        int32_t appearance;
        int16_t z;
        int32_t after;
    } cases[] = {
        {POSE_DOWN, 0, POSE_LEFT},         {POSE_RIGHT, 0, POSE_LEFT},
        {POSE_DOWN, -3, POSE_LEFT},        {POSE_JUMP, 5, POSE_AIR_LEFT},
        {POSE_FLIP_1, 1, POSE_AIR_LEFT},   {POSE_CRASHED, 0, POSE_CRASHED},
        {POSE_TUMBLING, 4, POSE_TUMBLING},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.appearance);
        actor_set_appearance(player_actor, c.appearance);
        actor_move(player_actor, 0, 2000, c.z);
        current_tick_time += 40;
        run_end();
        EXPECT_EQ(player_actor->appearance, c.after);
        EXPECT_EQ(last_status_refresh_time, current_tick_time);
    }
}

// A real (headless) window, so the shell's timer runs and stops as in the game.
class RunsPaused : public Runs {
  protected:
    void SetUp() override {
        Runs::SetUp();
        ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER), 0) << SDL_GetError();
        main_window = SDL_CreateWindow("runs", 0, 0, 320, 300, SDL_WINDOW_HIDDEN);
        ASSERT_NE(main_window, nullptr) << SDL_GetError();
        timer_running = false;
        paused = false;
    }
    // With the timer running, the player enters the slalom run at 1020 in the tick at 1040.
    static void enter_slalom_running() {
        test_clock = 1000;
        timer_start();
        place(-448, 630);
        test_clock = 1040;
        step(-448, 650, test_clock);
    }
    void TearDown() override {
        timer_stop();
        if (main_window != nullptr) SDL_DestroyWindow(main_window);
        main_window = nullptr;
        SDL_Quit();
        Runs::TearDown();
    }
};

TEST_F(RunsPaused, ATenSecondPauseDoesNotCountInTheRunTime) {
    enter_slalom_running();
    ASSERT_TRUE(slalom_active);
    pause_toggle();
    ASSERT_TRUE(paused);
    ASSERT_FALSE(timer_running);
    test_clock += 10000;
    pause_toggle();
    ASSERT_TRUE(timer_running);
    EXPECT_EQ(current_tick_time, test_clock) << "the restart is the new tick time";
    place(-448, 8630);
    step(-448, 8650, test_clock + 40); // the finish 20 ms after the restart
    EXPECT_EQ(run_time, 40) << "20 ms before the pause, 20 after";
    EXPECT_EQ(stored("SS"), "-40");
}

// A tick whose clock came straight from the counter (the helper's step, not the shell's single
// step, which takes the stop out first): its time counts, and resuming counts the stop from
// that last tick, so the run time never runs backward.
TEST_F(RunsPaused, ResumingCountsTheStopFromTheLastTickAndTheTimeNeverRunsBackward) {
    enter_slalom_running();
    pause_toggle();
    EXPECT_EQ(timer_stop_time, 1040u);
    test_clock = 3040;
    step(-448, 660, test_clock); // a tick two seconds into the pause
    EXPECT_EQ(run_time, 2020);
    test_clock = 5040;
    pause_toggle(); // resumed two seconds after the step
    test_clock += 40;
    step(-448, 670, test_clock);
    EXPECT_EQ(run_time, 2060) << "the step's time stays counted, the rest of the pause does not";
}

// F3, then single steps ("t") through the shell as the player makes them: each step is one
// tick of play, and the stopped time around it never counts.
TEST_F(RunsPaused, SingleStepsWhilePausedCountOneTickAndNoStoppedTime) {
    enter_slalom_running();
    ASSERT_EQ(run_time, 20);
    pause_toggle();
    ASSERT_FALSE(timer_running);

    test_clock += 10000;
    character('t');
    EXPECT_EQ(run_time, 60) << "ten seconds stopped, then one tick of play";
    test_clock += 20;
    character('t');
    EXPECT_EQ(run_time, 80) << "a step sooner than a tick counts only the time it took";
    test_clock += 3000;
    character('t');
    EXPECT_EQ(run_time, 120);

    test_clock += 5000;
    pause_toggle();
    ASSERT_TRUE(timer_running);
    test_clock += 40;
    step(-448, 660, test_clock);
    EXPECT_EQ(run_time, 160) << "resuming does not count the time since the last step";
    EXPECT_EQ(check_report_count, 0u);
}

// A step while paused that crosses the finish line: the crossing lies inside that step's one
// tick, not somewhere in the pause before it.
TEST_F(RunsPaused, AFinishInASingleStepRecordsNoStoppedTime) {
    enter_slalom_running();
    place(-448, 8630);
    pause_toggle();
    test_clock += 10000;
    actor_set_appearance(player_actor, POSE_DOWN);
    player_actor->dy = 20; // this step goes from 8630 to 8650: the line halfway
    character('t');
    EXPECT_FALSE(slalom_active);
    EXPECT_EQ(run_time, 40) << "20 ms to the pause, then half of the step's 40";
    EXPECT_EQ(stored("SS"), "-40");
}

} // namespace
