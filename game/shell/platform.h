// The seam between the game logic and the desktop. World, sim and play include this header
// and nothing of SDL; game/shell/ implements every declaration here.
#pragma once

#include <cstddef>
#include <cstdint>

// ---- Clock -------------------------------------------------------------------------------

// Milliseconds of a 32-bit counter that wraps; only differences mean anything.
uint32_t clock_milliseconds();

// Tests drive the clock: while set, clock_milliseconds() returns *clock_override.
extern const uint32_t *clock_override;

// ---- Fixed memory blocks -----------------------------------------------------------------

// A zero-filled block that lives until the process ends, or null when memory is short.
void *fixed_block(size_t bytes);

// Tests make the next fixed_block() calls fail: the n-th call from now (1 = the next) and every
// later one returns null until the counter is set back to 0.
extern int fixed_block_fail_after;

// ---- Internal checks ---------------------------------------------------------------------

// Reports a broken invariant: a warning box with OK and Cancel (Cancel ends the program, OK
// pauses the game); the failing operation then carries on.
void check_report(const char *source, unsigned line);

// What tests observe of the reports.
extern unsigned check_report_count;
extern unsigned check_report_last_line;

#define VOK_CHECK(cond)                                                                         \
    do {                                                                                        \
        if (!(cond)) check_report("vok2", __LINE__);                                           \
    } while (0)

// A warning box with an OK button, for failures at start-up.
void fatal_warning(const char *text);

// ---- Timer and pause (the shell's tick timer) --------------------------------------------

void timer_start();
void timer_stop();
extern bool paused;
extern int32_t timer_period;
extern uint32_t timer_stop_time;

// ---- Sound -------------------------------------------------------------------------------

enum sound_id {
    SOUND_CRASH = 1,
    SOUND_TAKE_OFF = 2,
    SOUND_BARK = 3,
    SOUND_LANDING = 4,
    SOUND_BOARD_TAKE_OFF = 5,
    SOUND_KNOCK_DOWN = 6,
    SOUND_CATCH = 7,
    SOUND_PUDDLE = 8,
    SOUND_ROAR = 9,
};

// Starts sound `id` (1..9) at once, cutting off whatever plays; returns immediately.
void sound_play(int id);

// Tests see every play request here when it is set (also with sound off).
extern void (*sound_request_observer)(int id);

// ---- Strings -----------------------------------------------------------------------------

// The text of string resource id (1..17), cached; "[out o' memory]" when it cannot be kept.
const char *load_string(unsigned id);
