// The three marked runs: entering, gates, finishing and the state they share.
#pragma once

#include <cstdint>

struct actor;
struct placement;

extern bool slalom_active;
extern bool freestyle_active; // also gates style_points_add
extern bool tree_slalom_active;
extern int32_t run_start_time;
extern int32_t run_time;
extern placement *next_gate;
extern placement *slalom_first_gate;
extern placement *tree_slalom_first_gate;

// Called at the end of every player step with the position before the step, in this order.
void run_check_slalom(actor *a, int16_t old_x, int16_t old_y);
void run_check_freestyle(actor *a, int16_t old_x, int16_t old_y);
void run_check_tree_slalom(actor *a, int16_t old_x, int16_t old_y);
