// The three marked runs: entering them across the start line, judging the gates of the two
// timed runs, and finishing, which records the result in the run's high-score table.
#include "play/runs.h"

#include "play/player.h"
#include "play/rival.h"
#include "play/scores.h"
#include "play/status.h"
#include "shell/platform.h"
#include "sim/courses.h"
#include "sim/tick.h"
#include "world/actor.h"
#include "world/placement.h"
#include "world/sprites.h"

bool slalom_active;
bool freestyle_active;
bool tree_slalom_active;
int32_t run_start_time;
int32_t run_time;
placement *next_gate;
placement *slalom_first_gate;
placement *tree_slalom_first_gate;

namespace {

int32_t now() {
    return static_cast<int32_t>(current_tick_time);
}
int32_t before() {
    return static_cast<int32_t>(previous_tick_time);
}

int32_t minus(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// The start line is crossed downward when the step began on or above it and ended below it.
bool crossed_start(int16_t old_y, int16_t y) {
    return old_y <= START_Y && y > START_Y;
}

// Did the step that began at (old_x, old_y) cross the start line downward inside the run's
// window?
bool entered(const course &run, const actor *a, int16_t old_x, int16_t old_y) {
    if (!crossed_start(old_y, a->y)) return false;
    const int32_t x = crossing_value(a->x, old_x, a->y, old_y, START_Y);
    return x >= run.left_x && x <= run.right_x;
}

// Was the gate passed on its proper side, given the player's x on the gate's line?
bool gate_passed(const placement &g, int32_t x_at_gate) {
    if (g.sprite_id == GATE_PASS_LEFT) return x_at_gate <= g.x;
    if (g.sprite_id == GATE_PASS_RIGHT) return x_at_gate >= g.x;
    return true; // already judged once: counts as passed
}

// The value (a now, b before the step) at the moment y passed the line. The player is usually
// above the line when the step begins; when it was already past it (moved there between
// steps, by the nudge keys), the line was not crossed in this step and the present value
// stands: interpolating would divide by a step that did not move when the player stands.
int32_t value_at_line(int32_t a, int32_t b, int16_t y, int16_t old_y, int16_t line) {
    if (old_y > line) return a;
    return crossing_value(a, b, y, old_y, line);
}

void gate_judge(actor *a, int16_t old_x, int16_t old_y) {
    placement *g = next_gate;
    if (g == nullptr || a->y <= g->y) return;
    const int32_t x_at_gate = value_at_line(a->x, old_x, a->y, old_y, g->y);
    uint16_t mark = GATE_PASSED;
    if (!gate_passed(*g, x_at_gate)) {
        run_start_time = minus(run_start_time, GATE_PENALTY);
        mark = GATE_MISSED;
    }
    gate_mark(g, mark);
    next_gate = g + 1;
}

void timed_run_check(const course &run, actor *a, int16_t old_x, int16_t old_y) {
    if (a == nullptr || a != player_actor) return;
    const int16_t y = a->y;
    if (*run.active) {
        run_time = minus(now(), run_start_time);
        if (y > run.finish_y) {
            const int32_t finish_time = value_at_line(now(), before(), y, old_y, run.finish_y);
            *run.active = false;
            run_time = minus(finish_time, run_start_time);
            const int course = static_cast<int>(&run - courses);
            rival_run_finished(course, run_time); // the panel shows the gap with the time
            run_end();
            if (high_score_enter(run.key, run_time, true) == 0) rival_best_keep(course);
            return;
        }
        if (y <= START_Y) {
            *run.active = false; // abandoned: nothing is recorded
            return;
        }
        gate_judge(a, old_x, old_y);
        return;
    }
    if (!entered(run, a, old_x, old_y)) return;
    *run.active = true;
    const int32_t start_time = crossing_value(now(), before(), y, old_y, START_Y);
    run_start_time = start_time;
    run_time = minus(now(), start_time);
    next_gate = *run.first_gate;
}

// The timed runs share one start time; at most one of them is entered at a time.
bool timed_run_active() {
    for (const course &c : courses)
        if (c.timed && *c.active) return true;
    return false;
}

} // namespace

int32_t crossing_value(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) {
    if (!VOK_CHECK(c != d)) return a;
    // Every step wraps like the 32-bit arithmetic it stands for.
    const int32_t span = minus(c, d);
    const int32_t product = static_cast<int32_t>(static_cast<uint32_t>(minus(a, b)) *
                                                 static_cast<uint32_t>(minus(c, e)));
    const int32_t part = span == -1 ? minus(0, product) : product / span;
    return minus(a, part);
}

void gate_mark(placement *gate, uint16_t sprite_id) {
    if (!VOK_CHECK(gate != nullptr)) return;
    gate->sprite_id = sprite_id;
    gate->sprite = &sprite_table[sprite_id];
    if (gate->actor != nullptr) actor_set_sprite(gate->actor, sprite_id);
}

void run_end() {
    actor *p = player_actor;
    if (p != nullptr && p->appearance != POSE_CRASHED && p->appearance != POSE_TUMBLING)
        actor_set_appearance(p, p->z <= 0 ? POSE_LEFT : POSE_AIR_LEFT);
    status_refresh(status_dc);
    status_show();
}

void runs_clock_resume(uint32_t now, uint32_t played) {
    const uint32_t stood = now - current_tick_time;
    const uint32_t stopped = stood <= played ? 0 : stood - played;
    if (timed_run_active()) run_start_time = static_cast<int32_t>(run_start_time + stopped);
    current_tick_time += stopped;
}

void run_check_slalom(actor *a, int16_t old_x, int16_t old_y) {
    timed_run_check(courses[COURSE_SLALOM], a, old_x, old_y);
}

void run_check_freestyle(actor *a, int16_t old_x, int16_t old_y) {
    if (a == nullptr || a != player_actor) return;
    const course &run = courses[COURSE_FREESTYLE];
    const int16_t y = a->y;
    if (*run.active) {
        if (y > run.finish_y) {
            *run.active = false;
            run_end();
            high_score_enter(run.key, style_points, false);
        } else if (y <= START_Y) {
            *run.active = false; // abandoned; the points earned so far stay
        }
        return;
    }
    if (entered(run, a, old_x, old_y)) *run.active = true;
}

void run_check_tree_slalom(actor *a, int16_t old_x, int16_t old_y) {
    timed_run_check(courses[COURSE_TREE_SLALOM], a, old_x, old_y);
}
