// The three marked runs: entering, gates, finishing and the state they share.
#pragma once

#include <cstdint>

struct actor;
struct placement;

extern bool slalom_active;
extern bool freestyle_active; // also gates style_points_add
extern bool tree_slalom_active;
extern int32_t run_start_time; // shared by both timed runs
extern int32_t run_time;
extern placement *next_gate; // shared by both timed runs
extern placement *slalom_first_gate;
extern placement *tree_slalom_first_gate;

// A missed gate costs this much run time.
constexpr int32_t GATE_PENALTY = 5000;

// Gate flags by sprite: still to be passed on the left or the right of the flag, or judged.
constexpr uint16_t GATE_PASS_LEFT = 23;
constexpr uint16_t GATE_PASS_RIGHT = 24;
constexpr uint16_t GATE_PASSED = 25;
constexpr uint16_t GATE_MISSED = 26;

// Called at the end of every player step with the position before the step, in this order.
void run_check_slalom(actor *a, int16_t old_x, int16_t old_y);
void run_check_freestyle(actor *a, int16_t old_x, int16_t old_y);
void run_check_tree_slalom(actor *a, int16_t old_x, int16_t old_y);

// The value that moved from b to a while a coordinate moved from d to c, at the moment the
// coordinate passed e: a - (a - b) * (c - e) / (c - d), in wrapping 32-bit arithmetic with the
// division truncating toward zero. c must differ from d.
int32_t crossing_value(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e);

// Gives a gate its judged look, in the placement and on its live actor if it has one.
void gate_mark(placement *gate, uint16_t sprite_id);

// The player stops to look at the result, and the panel shows the final time at once.
void run_end();

// The tick clock takes up again at `now` after standing still since its last tick. Of the time
// between, at most `played` ms were play: 0 when the timer starts again, one tick period for a
// single step made while it is stopped (which the caller runs next). A timed run in progress
// does not count the rest, so its time never includes stopped time and never runs backward;
// the tick clock (current_tick_time) moves on by the same amount, so that the step's tick
// spans only the time it plays.
void runs_clock_resume(uint32_t now, uint32_t played);
