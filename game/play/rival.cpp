// Recording the timed runs, keeping the best of each as the rival, and replaying it tick for
// tick when its course is entered again.
#include "play/rival.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "play/runs.h"
#include "shell/platform.h"
#include "sim/courses.h"
#include "sim/tick.h"
#include "world/actor.h"
#include "world/placement.h"
#include "world/sprites.h"

// Switches only what is reported. Recording and replay go on while it is off, so turning it on in
// the middle of a run shows the rival at the right frame.
bool rival_enabled = true;

namespace {

// Course numbers index bests and loaded directly, so the timed courses must stay numbered from 0.
constexpr int TIMED_COURSES = 2; // COURSE_SLALOM and COURSE_TREE_SLALOM come first
constexpr char FILE_MAGIC[] = "vokmar-run";

// The run being recorded.
run_recording recording;
bool recording_on;
const placement *gate_seen; // next_gate as the last tick left it
// The run crossed its finish line in this tick; and it is the new best of its table.
bool finishing, keep;

// The best of each course as read from its file (or made since); `loaded` once it was read.
run_recording bests[TIMED_COURSES];
// Also set after a failed read, so a missing file is tried and reported once, not at each start.
bool loaded[TIMED_COURSES];

// The run replayed: a copy of the best as it was when the run began, so a new best saved at
// the finish does not change the figure still skiing its old run.
run_recording replay;
// -1 while nothing is replayed.
long replay_index = -1;

// gap_ms means something only while this is set.
bool gap_known;
int32_t gap_ms;

bool timed(int course) {
    return course >= 0 && course < TIMED_COURSES;
}

int timed_course_active() {
    for (int c = 0; c < TIMED_COURSES; ++c)
        if (*courses[c].active) return c;
    return -1;
}

// The unsigned subtraction stays right when the tick clock wraps. A missed gate moves
// run_start_time by GATE_PENALTY, so penalties are part of this time.
int32_t run_clock() {
    return static_cast<int32_t>(current_tick_time - static_cast<uint32_t>(run_start_time));
}

run_frame player_frame() {
    const actor *p = player_actor;
    // A tick without a player still gets a frame, which keeps frame numbers equal to ticks. Its
    // sprite 0 is what rival_frame_shown reports as nothing to draw.
    if (p == nullptr) return run_frame{0, 0, 0, 0};
    return run_frame{p->x, p->y, p->z, p->sprite_id};
}

void frame_record() {
    if (recording.frames.size() < RUN_FRAMES_MAX) recording.frames.push_back(player_frame());
}

// The gates judged since the last look, each with the run time now; the gap to the rival at
// the last of them when the rival passed it too.
void gates_record() {
    // Gates lie in sequence from the first one, so the pointer difference is the number judged:
    // next_gate three places on means three gates.
    const placement *first = *courses[recording.course].first_gate;
    if (next_gate == gate_seen || first == nullptr || next_gate == nullptr) return;
    const long passed = next_gate - first;
    gate_seen = next_gate;
    // Adds one time per gate, so the index in gate_times remains the gate's number even if several
    // were judged since the last look.
    while (static_cast<long>(recording.gate_times.size()) < passed &&
           recording.gate_times.size() < RUN_GATES_MAX)
        recording.gate_times.push_back(run_clock());
    const size_t last = recording.gate_times.size();
    // Compares the same gate in both runs: 12300 ms now against 12720 ms for the rival gives -420,
    // ahead. A gate the rival has no time for leaves the earlier gap standing.
    if (replay.course == recording.course && last > 0 && last <= replay.gate_times.size()) {
        gap_ms = recording.gate_times[last - 1] - replay.gate_times[last - 1];
        gap_known = true;
    }
}

// Reads the file on first use and afterwards answers from memory. The course must be a timed one,
// since it indexes the arrays unchecked; a result with course -1 means there is no best.
const run_recording &best_of(int course) {
    run_recording &best = bests[course];
    if (loaded[course]) return best;
    loaded[course] = true;
    best = run_recording{};
    std::string text, why;
    if (!data_file_read(run_file_name(course), text, why) ||
        !run_recording_parse(text, course, best, why)) {
        best = run_recording{};
        std::fprintf(stderr, "vokmar: no rival for the %s run (%s: %s)\n", run_name(course),
                     run_file_name(course), why.c_str());
    }
    return best;
}

void run_begin(int course) {
    recording.course = course;
    recording.time = 0;
    recording.gate_times.clear();
    recording.frames.clear();
    // Room for the longest recording is taken here, so adding frames during the run doesn't
    // reallocate.
    recording.frames.reserve(RUN_FRAMES_MAX);
    recording_on = true;
    // The first gate is still ahead; starting from it keeps gates_record from seeing a change
    // before one is judged.
    gate_seen = next_gate;
    gap_known = false;
    const run_recording &best = best_of(course);
    replay_index = -1;
    // The old replay's data may remain, but course -1 keeps it out of the gap comparisons.
    replay.course = -1;
    if (best.course == course && !best.frames.empty()) {
        replay = best;
        replay_index = 0;
    }
}

// The tick that crossed the finish line is the recording's last; kept as the best when it is.
void run_close() {
    // Gates and frame go in before the recording is written or copied, so the saved run includes
    // the finishing tick. No gate is judged in that tick, so the gap set at the finish stands.
    gates_record();
    frame_record();
    recording_on = finishing = false;
    if (!keep) return;
    keep = false;
    const int course = recording.course;
    if (!data_file_write(run_file_name(course), run_recording_format(recording)))
        std::fprintf(stderr, "vokmar: the best %s run could not be saved (%s)\n", run_name(course),
                     run_file_name(course));
    // Done even when the write failed: the new best is then still the rival until the program ends
    // or the bests are forgotten.
    bests[course] = recording;
    loaded[course] = true;
}

// ---- The file's text ----

bool number_read(std::string_view text, long long low, long long high, long long &n) {
    // The whole text must be the number: "12 " and "+5" fail, "-5" reads. n may be changed even
    // when the answer is false.
    const char *end = text.data() + text.size();
    const auto [at, error] = std::from_chars(text.data(), end, n);
    return error == std::errc{} && at == end && !text.empty() && n >= low && n <= high;
}

// The text split in lines; false when the last one has no line break (the file was cut).
bool lines_of(const std::string &text, std::vector<std::string_view> &lines) {
    // The lines are views into text, which must outlive them. "a\nb\n" gives two lines, with no
    // empty one after the last break.
    size_t from = 0;
    while (from < text.size()) {
        const size_t nl = text.find('\n', from);
        if (nl == std::string::npos) return false;
        lines.emplace_back(text.data() + from, nl - from);
        from = nl + 1;
    }
    return true;
}

// "word value" with the value a number in low..high.
bool field_read(std::string_view line, std::string_view word, long long low, long long high,
                long long &n) {
    // The length test comes first so that reading the character after the word stays inside the
    // line.
    if (line.size() <= word.size() || line.substr(0, word.size()) != word ||
        line[word.size()] != ' ')
        return false;
    return number_read(line.substr(word.size() + 1), low, high, n);
}

bool frame_read(std::string_view line, run_frame &f) {
    long long v[4];
    const long long high[4] = {INT16_MAX, INT16_MAX, INT16_MAX, SPRITE_COUNT - 1};
    // The first three numbers end at a space and the fourth takes the rest, so an extra field
    // makes number_read fail. "120 -35 0 7" gives x 120, y -35, z 0 and sprite 7.
    for (int i = 0; i < 4; ++i) {
        const size_t space = i < 3 ? line.find(' ') : line.size();
        if (space == std::string_view::npos) return false;
        if (!number_read(line.substr(0, space), i < 3 ? INT16_MIN : 0, high[i], v[i])) return false;
        line.remove_prefix(i < 3 ? space + 1 : space);
    }
    f = run_frame{static_cast<int16_t>(v[0]), static_cast<int16_t>(v[1]),
                  static_cast<int16_t>(v[2]), static_cast<uint16_t>(v[3])};
    return true;
}

bool refuse(std::string &why, const char *reason) {
    why = reason;
    return false;
}

} // namespace

const char *run_name(int course) {
    if (course == COURSE_SLALOM) return "slalom";
    if (course == COURSE_TREE_SLALOM) return "tree-slalom";
    return nullptr;
}

const char *run_file_name(int course) {
    if (course == COURSE_SLALOM) return "slalom.run";
    if (course == COURSE_TREE_SLALOM) return "tree-slalom.run";
    return nullptr;
}

std::string run_recording_format(const run_recording &r) {
    std::string text;
    char line[64];
    // The longest header for a timed course with at most RUN_GATES_MAX gates takes 55 characters
    // and fits the buffer. The course must be timed, as run_name gives null otherwise.
    std::snprintf(line, sizeof line, "%s %d\nrun %s\ntime %ld\ngates %zu\n", FILE_MAGIC,
                  RUN_FILE_VERSION, run_name(r.course), static_cast<long>(r.time),
                  r.gate_times.size());
    text += line;
    for (const int32_t t : r.gate_times) {
        std::snprintf(line, sizeof line, "%ld\n", static_cast<long>(t));
        text += line;
    }
    std::snprintf(line, sizeof line, "frames %zu\n", r.frames.size());
    text += line;
    for (const run_frame &f : r.frames) {
        std::snprintf(line, sizeof line, "%d %d %d %u\n", f.x, f.y, f.z,
                      static_cast<unsigned>(f.sprite_id));
        text += line;
    }
    return text;
}

bool run_recording_parse(const std::string &text, int course, run_recording &r, std::string &why) {
    // Checked first because run_name would give null for another course, and the run line below is
    // built from it.
    if (!timed(course)) return refuse(why, "not a timed run");
    if (text.empty()) return refuse(why, "empty");
    std::vector<std::string_view> lines;
    if (!lines_of(text, lines)) return refuse(why, "truncated");
    long long version = 0, time = 0, gates = 0, frames = 0;
    // lines[0] exists: the text is not empty and each line in it is closed by a break.
    if (!field_read(lines[0], FILE_MAGIC, 0, INT32_MAX, version))
        return refuse(why, "not a run file");
    if (version != RUN_FILE_VERSION) return refuse(why, "written in another version");
    const std::string run_line = std::string("run ") + run_name(course);
    if (lines.size() < 2 || lines[1] != run_line) return refuse(why, "not a run of this course");
    size_t at = 2;
    if (at >= lines.size()) return refuse(why, "truncated");
    if (!field_read(lines[at++], "time", 1, INT32_MAX, time)) return refuse(why, "no run time");
    if (at >= lines.size()) return refuse(why, "truncated");
    if (!field_read(lines[at++], "gates", 0, RUN_GATES_MAX, gates))
        return refuse(why, "no gate count, or too many gates");
    // Filled separately and moved to r only at the end, so a refused file leaves r as it was.
    run_recording read;
    read.course = course;
    read.time = static_cast<int32_t>(time);
    for (long long i = 0; i < gates; ++i) {
        long long t = 0;
        if (at >= lines.size()) return refuse(why, "truncated");
        if (!number_read(lines[at++], 0, INT32_MAX, t)) return refuse(why, "a bad gate time");
        read.gate_times.push_back(static_cast<int32_t>(t));
    }
    if (at >= lines.size()) return refuse(why, "truncated");
    if (!field_read(lines[at++], "frames", 1, RUN_FRAMES_MAX, frames))
        return refuse(why, "no frame count, or too many frames");
    // The count must match the remaining lines exactly, so the loop below can simply run to the
    // last line.
    if (lines.size() - at < static_cast<size_t>(frames)) return refuse(why, "truncated");
    if (lines.size() - at > static_cast<size_t>(frames))
        return refuse(why, "more lines than frames");
    read.frames.reserve(static_cast<size_t>(frames));
    for (; at < lines.size(); ++at) {
        run_frame f{};
        if (!frame_read(lines[at], f)) return refuse(why, "a bad frame");
        read.frames.push_back(f);
    }
    r = std::move(read);
    return true;
}

void rival_tick() {
    // Comes first because the run's active flag is already off after a finish; the next test would
    // otherwise take the run for an abandoned one and drop it.
    if (finishing) run_close();
    const int active = timed_course_active();
    if (recording_on && active != recording.course) {
        // Left across the start line or a new game: the run and its replay are over.
        recording_on = false;
        replay_index = -1;
        gap_known = false;
    }
    // A run that begins shows frame 0 in this tick, so the replay advances only in the other
    // branch. That branch doesn't need a recording: after the player finishes, a slower rival skis
    // on until its frames run out.
    if (!recording_on && active >= 0) {
        run_begin(active);
    } else if (replay_index >= 0 && ++replay_index >= static_cast<long>(replay.frames.size())) {
        replay_index = -1;
    }
    if (!recording_on) return;
    gates_record();
    frame_record();
}

void rival_run_finished(int course, int32_t time) {
    if (!recording_on || course != recording.course) return;
    // Only noted here, since the tick is not over: run_end may still change the player's pose. The
    // next rival_tick records the final frame and closes the run.
    finishing = true;
    recording.time = time;
    if (replay.course == course) {
        gap_ms = time - replay.time;
        gap_known = true;
    }
}

void rival_best_keep(int course) {
    // Counts only after rival_run_finished in the same tick, the order in which timed_run_check
    // calls them.
    if (finishing && course == recording.course) keep = true;
}

// The bests stay loaded, so a new game doesn't read the files again.
void rival_reset() {
    recording_on = finishing = keep = false;
    replay_index = -1;
    replay.course = -1;
    gap_known = false;
}

bool rival_frame_shown(run_frame &f) {
    if (!rival_enabled || replay_index < 0) return false;
    f = replay.frames[static_cast<size_t>(replay_index)];
    // f is filled even when the answer is false for a frame without a figure.
    return f.sprite_id != 0;
}

bool rival_gap(int32_t &gap) {
    if (!rival_enabled || !gap_known) return false;
    gap = gap_ms;
    return true;
}

std::string rival_gap_text(int32_t gap) {
    // Widened before the sign is dropped, so even the lowest 32-bit gap has a magnitude.
    // Hundredths are cut, not rounded: -420 gives "-0.42", 1109 gives "+1.10", and 0 gives "0.00"
    // without a sign.
    const long long magnitude = std::llabs(static_cast<long long>(gap));
    char text[32];
    std::snprintf(text, sizeof text, "%s%lld.%02lld",
                  gap < 0   ? "-"
                  : gap > 0 ? "+"
                            : "",
                  magnitude / 1000, magnitude % 1000 / 10);
    return text;
}

// This is the live recording, which changes with later ticks, not a snapshot.
const run_recording &rival_recording_now() {
    return recording;
}

const run_recording &rival_best(int course) {
    return best_of(course);
}

long rival_replay_index() {
    return replay_index;
}

// Clears memory only: the files stay, and a replay under way goes on from its own copy.
void rival_bests_forget() {
    for (int c = 0; c < TIMED_COURSES; ++c) {
        loaded[c] = false;
        bests[c] = run_recording{};
    }
}
