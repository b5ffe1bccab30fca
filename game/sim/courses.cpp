#include "sim/courses.h"

#include "play/runs.h"
#include "sim/spawn.h"
#include "world/placement.h"
#include "world/sprites.h"

const course courses[COURSE_COUNT] = {
    // The slalom run, to the left: a narrow corridor of rough snow with gates every 320.
    {
        .key = "SS",
        .timed = true,
        .active = &slalom_active,
        .left_x = -576,
        .right_x = -320,
        .finish_y = 8640,
        .first_gate_y = 960,
        .gate_spacing = 320,
        .gate_left_x = -496,
        .gate_right_x = -400,
        .unplanted_trees = false,
        .sign_sprite = SPRITE_SLALOM_SIGN,
        .sign = SIGN_NEAR_LEFT_EDGE,
        .placements = &slalom_list,
        .first_gate = &slalom_first_gate,
        .chooser = choose_slalom_zone,
    },
    // The tree-slalom run, to the right: gates every 400 through a forest.
    {
        .key = "GS",
        .timed = true,
        .active = &tree_slalom_active,
        .left_x = 320,
        .right_x = 512,
        .finish_y = 16640,
        .first_gate_y = 1040,
        .gate_spacing = 400,
        .gate_left_x = 400,
        .gate_right_x = 432,
        .unplanted_trees = true,
        .sign_sprite = SPRITE_TREE_SLALOM_SIGN,
        .sign = SIGN_NEAR_RIGHT_EDGE,
        .placements = &tree_slalom_list,
        .first_gate = &tree_slalom_first_gate,
        .chooser = choose_tree_slalom_zone,
    },
    // The free-style run, in the middle: no gates, no clock; jumps and tricks score.
    {
        .key = "FS",
        .timed = false,
        .active = &freestyle_active,
        .left_x = -160,
        .right_x = 160,
        .finish_y = 16640,
        .first_gate_y = 0,
        .gate_spacing = 0, // no gates
        .gate_left_x = 0,
        .gate_right_x = 0,
        .unplanted_trees = false,
        .sign_sprite = SPRITE_FREESTYLE_SIGN,
        .sign = SIGN_CENTRED,
        .placements = &freestyle_list,
        .first_gate = nullptr,
        .chooser = choose_freestyle_zone,
    },
};
