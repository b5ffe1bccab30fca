// The three marked runs: where they lie on the slope, what marks them, how they are judged and
// which high-score table they enter. The layout, the band spawner, the run checks and the
// status panel all read this one table.
#pragma once

#include <cstdint>

struct placement;
struct placement_list;

// The common start line of the three runs.
constexpr int16_t START_Y = 640;

// Rows of the table, in the order the layout fills the placement store.
enum course_id : int { COURSE_SLALOM, COURSE_TREE_SLALOM, COURSE_FREESTYLE, COURSE_COUNT };

// Where a run's sign stands across the slope: near the view's edge on the run's side, but
// never beyond the run's inner end; or above the middle of the run.
enum sign_place : int { SIGN_NEAR_LEFT_EDGE, SIGN_NEAR_RIGHT_EDGE, SIGN_CENTRED };

struct course {
    const char *key; // its high-score table in the profile
    bool timed;      // a timed run with gates; else scored by style points
    bool *active;    // the run is in progress
    // The corridor: x from left_x to right_x (inclusive) between the start line and the finish
    // line. Where the start line is crossed inside it the run is entered; its own mix of
    // obstacles is placed inside it.
    int16_t left_x, right_x;
    int16_t finish_y;
    // Gates from first_gate_y every gate_spacing while above the finish line, alternately a
    // left-arrow flag at gate_left_x and a right-arrow flag at gate_right_x; none when
    // gate_spacing is 0.
    int16_t first_gate_y, gate_spacing;
    int16_t gate_left_x, gate_right_x;
    // The forest beside each gate that was never planted still takes its draws.
    bool unplanted_trees;
    uint16_t sign_sprite;
    sign_place sign;
    placement_list *placements; // the list its markers and gates are laid out in
    placement **first_gate;     // set by the layout
    int32_t (*chooser)();       // the obstacle mix of its corridor
};

extern const course courses[COURSE_COUNT];
