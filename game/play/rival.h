// The rival: the player's best run of each timed course, recorded tick by tick while it is
// skied and replayed beside the player the next time the run is entered. It only watches the
// world: it is no actor, draws no random numbers and changes nothing the tick computes. The
// shell calls rival_tick after every tick, draws the figure it shows and keeps the files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What the player's figure looked like at the end of one tick of a run: where it stood (z is
// its height in the air, 0 on the snow) and the sprite it showed, 0 when there was no figure.
struct run_frame {
    int16_t x, y, z;
    uint16_t sprite_id;
};

// One run as recorded: the course (COURSE_SLALOM or COURSE_TREE_SLALOM), its time in ms, the
// run time at which each gate was judged, and a frame for every tick from the start.
struct run_recording {
    int course = -1;
    int32_t time = 0;
    std::vector<int32_t> gate_times;
    std::vector<run_frame> frames;
};

constexpr int RUN_FILE_VERSION = 1;
// Half an hour of ticks; a run that takes longer keeps its first half hour.
constexpr size_t RUN_FRAMES_MAX = 45000;
// More than any course lays out.
constexpr size_t RUN_GATES_MAX = 100;

// The course's name in files ("slalom", "tree-slalom"), and its file ("slalom.run"); null for
// a course that is not timed.
const char *run_name(int course);
const char *run_file_name(int course);

// The text of a recording's file, and the recording read back from one. The reading refuses
// anything but a whole, well-formed file of this version for the course expected, and says why
// in `why`.
std::string run_recording_format(const run_recording &r);
bool run_recording_parse(const std::string &text, int course, run_recording &r, std::string &why);

// The player's choice: whether the rival is shown (and its gap on the panel).
extern bool rival_enabled;

// After every tick: records the player during a timed run, starts the replay when a run with a
// saved best is entered and steps it.
void rival_tick();
// From the run checks, when a timed run has crossed its finish line with `time`: the gap to the
// rival is the gap at the finish, and the recording ends with this tick.
void rival_run_finished(int course, int32_t time);
// The run just finished is the new best of its table: at the end of the tick it becomes the
// course's rival, saved.
void rival_best_keep(int course);
// A new game: no run, no replay, no gap.
void rival_reset();

// The frame the rival shows now; false when none is to be drawn.
bool rival_frame_shown(run_frame &f);
// The gap to show on the panel, in ms (negative: ahead of the rival); false when none.
bool rival_gap(int32_t &gap);
// The gap as the panel writes it: "-0.42", "+1.10", "+61.00"; empty without one.
std::string rival_gap_text(int32_t gap);

// Tests see what rival_tick keeps: the recording being made, and the best of each course as
// loaded (course -1 in it when there is none).
const run_recording &rival_recording_now();
const run_recording &rival_best(int course);
// The rival's place in the replay: the index of the frame shown, or -1.
long rival_replay_index();
// Forgets the bests loaded, so the next run reads its file again.
void rival_bests_forget();
