// The rival: recordings written and read back through real files, the files it refuses, a
// crash in the middle of a save, and whole games in the headless engine with and without a
// rival, whose worlds must not differ in anything.
#include <gtest/gtest.h>

#include <SDL.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "play/player.h"
#include "play/rival.h"
#include "play/runs.h"
#include "play/status.h"
#include "shell/platform.h"
#include "shell/profile.h"
#include "shell/rival_view.h"
#include "shell/scale.h"
#include "shell/shell.h"
#include "sim/courses.h"
#include "sim/layout.h"
#include "sim/spawn.h"
#include "sim/tick.h"
#include "support/scores_fixture.h"
#include "support/soak_driver.h"
#include "support/test_deadline.h"
#include "support/world_fixture.h"
#include "world/actor.h"
#include "world/camera.h"
#include "world/redraw.h"
#include "world/sprites.h"

namespace {

// A fresh data directory (and profile) for this process; the path of the slalom's file in it.
std::string data_home_fresh() {
    const std::string home = config_home_fresh() + "/share";
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    rival_bests_forget();
    rival_reset();
    EXPECT_TRUE(directory_make(home + "/vokmar"));
    return home + "/vokmar";
}

run_recording sample_recording() {
    run_recording r;
    r.course = COURSE_SLALOM;
    r.time = 41230;
    r.gate_times = {1200, 2480, 3920};
    r.frames = {{-448, 641, 0, 1}, {-447, 650, 3, 13}, {-440, 662, 0, 4}, {-32768, 32767, -1, 89}};
    return r;
}

bool same(const run_frame &a, const run_frame &b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.sprite_id == b.sprite_id;
}

void expect_same(const run_recording &a, const run_recording &b) {
    EXPECT_EQ(a.course, b.course);
    EXPECT_EQ(a.time, b.time);
    EXPECT_EQ(a.gate_times, b.gate_times);
    ASSERT_EQ(a.frames.size(), b.frames.size());
    for (size_t i = 0; i < a.frames.size(); ++i)
        EXPECT_TRUE(same(a.frames[i], b.frames[i])) << "frame " << i;
}

TEST(RivalFile, ARecordingReadsBackAsItWasSaved) {
    const std::string dir = data_home_fresh();
    const run_recording r = sample_recording();
    ASSERT_TRUE(data_file_write("slalom.run", run_recording_format(r)));
    EXPECT_EQ(file_text(dir + "/slalom.run").rfind("vokmar-run 1\nrun slalom\ntime 41230\n", 0), 0u)
        << "the header names the format's version, the run and its time";
    expect_same(rival_best(COURSE_SLALOM), r);
    EXPECT_EQ(rival_best(COURSE_TREE_SLALOM).course, -1) << "the other run has none";
    EXPECT_EQ(directory_names(dir), (std::vector<std::string>{"slalom.run"}))
        << "no temporary file is left";
}

TEST(RivalFile, FilesThatAreNotAWholeRecordingAreIgnoredWithOneLine) {
    const std::string good = run_recording_format(sample_recording());
    const size_t last_frame = good.rfind('\n', good.size() - 2) + 1;
    const auto replaced = [&good](const std::string &from, const std::string &to) {
        std::string t = good;
        t.replace(t.find(from), from.size(), to);
        return t;
    };
    const struct {
        const char *what;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"cut inside a frame", good.substr(0, good.size() - 3)},
        {"cut after a whole line", good.substr(0, last_frame)},
        {"cut inside the header", good.substr(0, 20)},
        {"another version", replaced("vokmar-run 1", "vokmar-run 2")},
        {"another run", replaced("run slalom", "run tree-slalom")},
        {"not a run file", "[Vok]\nSS=-1000 \n"},
        {"binary", std::string("\0\xff\x7f\n\x01", 5)},
        {"a huge frame count", replaced("frames 4", "frames 4000000000000")},
        {"more frames than a run can have", replaced("frames 4", "frames 45001")},
        {"a huge gate count", replaced("gates 3", "gates 99999999")},
        {"no time", replaced("time 41230", "time -5")},
        {"a sprite that does not exist", replaced(" 89\n", " 90\n")},
        {"a position beyond 16 bits", replaced("-448 641", "-448 70000")},
        {"a frame with a field missing", replaced("-447 650 3 13", "-447 650 13")},
        {"lines after the last frame", good + "1 2 3 4\n"},
        {"fewer gate times than counted", replaced("3920\n", "")},
    };
    for (const auto &c : cases) {
        const std::string dir = data_home_fresh();
        file_put(dir + "/slalom.run", c.text);
        run_recording r;
        std::string why;
        EXPECT_FALSE(run_recording_parse(c.text, COURSE_SLALOM, r, why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
        testing::internal::CaptureStderr();
        EXPECT_EQ(rival_best(COURSE_SLALOM).course, -1) << c.what;
        EXPECT_EQ(rival_best(COURSE_SLALOM).course, -1) << c.what;
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << c.what << ": " << said;
        EXPECT_NE(said.find("no rival for the slalom run (slalom.run: " + why + ")"),
                  std::string::npos)
            << c.what << ": " << said;
    }
    // A missing file is said once too, and is no error otherwise.
    data_home_fresh();
    testing::internal::CaptureStderr();
    EXPECT_EQ(rival_best(COURSE_SLALOM).course, -1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "vokmar: no rival for the slalom run (slalom.run: none saved yet)\n");
}

TEST(RivalFile, ACrashBetweenTheWriteAndTheRenameLeavesTheOldBest) {
    const std::string dir = data_home_fresh();
    const run_recording old_best = sample_recording();
    ASSERT_TRUE(data_file_write("slalom.run", run_recording_format(old_best)));
    run_recording better = old_best;
    better.time = 30000;
    better.frames.resize(2);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        file_replace_before_rename = [] { _exit(7); }; // the process dies right there
        data_file_write("slalom.run", run_recording_format(better));
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 7) << "it died before the rename";
    rival_bests_forget();
    expect_same(rival_best(COURSE_SLALOM), old_best);
    EXPECT_EQ(directory_names(dir).size(), 2u) << "the new text waits in its temporary file";

    // The next save replaces the old best whole.
    ASSERT_TRUE(data_file_write("slalom.run", run_recording_format(better)));
    rival_bests_forget();
    expect_same(rival_best(COURSE_SLALOM), better);
}

TEST(RivalGap, ThePanelWritesTheGapWithItsSign) {
    const struct {
        int32_t gap;
        const char *text;
    } cases[] = {{-420, "-0.42"}, {1100, "+1.10"}, {0, "0.00"},         {61000, "+61.00"},
                 {-5, "-0.00"},   {999, "+0.99"},  {-123456, "-123.45"}};
    for (const auto &c : cases)
        EXPECT_EQ(rival_gap_text(c.gap), c.text) << c.gap;
}

// ---- Whole games in the headless engine ----

// The world as the tests compare it after every tick.
struct tick_look {
    uint32_t random;
    int16_t camera_x, camera_y;
    std::vector<long> actors; // slot, kind, sprite, flags and position of each, in list order
    std::vector<int32_t> painted;
    bool operator==(const tick_look &) const = default;
};

tick_look look_now() {
    tick_look t{random_state, camera_x, camera_y, {}, {}};
    for (const actor *a = world_list; a != nullptr; a = a->next)
        t.actors.insert(t.actors.end(), {a - actor_pool, a->kind, a->sprite_id, a->flags, a->x,
                                         a->y, a->z, a->dx, a->dy, a->dz});
    for (int i = 0; i < painted_rect_count; ++i)
        t.painted.insert(t.painted.end(), {painted_rects[i].left, painted_rects[i].top,
                                           painted_rects[i].right, painted_rects[i].bottom});
    painted_rects_clear();
    return t;
}

// Carries the player 6 pixels down the slope, on top of its own motion.
void push_down() {
    actor_move(player_actor, player_actor->x, static_cast<int16_t>(player_actor->y + 6),
               player_actor->z);
}

// A slalom skied the same way every time from the same seed: the player set just above the
// start inside the run's window, facing down, across the start line on its own and then
// pushed down before every tick, until it finishes (or 3000 ticks pass).
struct scripted_run {
    std::vector<tick_look> looks;
    std::vector<run_frame> player; // from the tick the run began
    std::vector<run_frame> rival;  // what the rival showed in the same ticks (sprite 0: none)
    bool finished = false;
};

// `each_tick` runs after every tick of it, as the shell's drawing would.
scripted_run slalom_skied(const std::function<void()> &each_tick = [] {}) {
    scripted_run s;
    test_clock = 777;
    EXPECT_TRUE(game_reset());
    EXPECT_TRUE(new_game());
    rival_reset();
    actor_move(player_actor, -448, 600, 0);
    player_down();
    bool began = false;
    for (int t = 0; t < 3000 && player_actor != nullptr; ++t) {
        if (began) push_down();
        test_clock += 40;
        frame_tick();
        rival_tick();
        each_tick();
        s.looks.push_back(look_now());
        began = began || slalom_active;
        if (!began) continue;
        s.player.push_back(
            run_frame{player_actor->x, player_actor->y, player_actor->z, player_actor->sprite_id});
        run_frame f{0, 0, 0, 0};
        if (!rival_frame_shown(f)) f = run_frame{0, 0, 0, 0};
        s.rival.push_back(f);
        if (!slalom_active) {
            s.finished = true;
            break;
        }
    }
    return s;
}

class RivalGame : public testing::Test {
  protected:
    void SetUp() override {
        world_fresh(640, 480);
        strings_ready();
        data_home_fresh();
        message_box_answerer = [](const char *, const char *, message_box_style) { return 1; };
        window_surface = surface_create(640, 480);
        ASSERT_NE(window_surface, nullptr);
        ASSERT_TRUE(sprites_load(window_surface));
        view_resize(rect{0, 0, 640, 480});
        rival_enabled = true;
    }
    void TearDown() override {
        message_box_answerer = nullptr;
        surface *window = window_surface;
        sprites_release();
        surface_destroy(window);
        window_surface = nullptr;
        rival_reset();
    }
};

TEST_F(RivalGame, TheRivalSkisTheBestRunTickForTickAndTheWorldIsAsWithoutIt) {
    testing::internal::CaptureStderr(); // the first run finds no rival and says so
    const scripted_run first = slalom_skied();
    testing::internal::GetCapturedStderr();
    ASSERT_TRUE(first.finished) << "the scripted run reaches the finish";
    ASSERT_GT(first.player.size(), 100u);
    for (const run_frame &f : first.rival)
        ASSERT_EQ(f.sprite_id, 0) << "no rival before a best was saved";

    // The finish was the table's first entry, so the run is now the slalom's best, on disk.
    rival_bests_forget();
    const run_recording &best = rival_best(COURSE_SLALOM);
    ASSERT_EQ(best.course, COURSE_SLALOM);
    EXPECT_EQ(best.time, run_time);
    ASSERT_EQ(best.frames.size(), first.player.size());
    for (size_t i = 0; i < best.frames.size(); ++i)
        ASSERT_TRUE(same(best.frames[i], first.player[i])) << "recorded frame " << i;
    EXPECT_GT(best.gate_times.size(), 3u);

    // Skied again the same way, the rival is where the player was in the first run at every
    // tick, and nothing of the world differs.
    const scripted_run second = slalom_skied();
    ASSERT_TRUE(second.finished);
    ASSERT_EQ(second.rival.size(), first.player.size());
    for (size_t i = 0; i < second.rival.size(); ++i)
        ASSERT_TRUE(same(second.rival[i], first.player[i])) << "tick " << i << " of the run";
    ASSERT_EQ(second.looks.size(), first.looks.size());
    for (size_t i = 0; i < first.looks.size(); ++i)
        ASSERT_TRUE(second.looks[i] == first.looks[i]) << "the world after tick " << i;

    // The same run as the best: the gap at the finish is none at all.
    int32_t gap = 1;
    ASSERT_TRUE(rival_gap(gap));
    EXPECT_EQ(gap, 0);
    EXPECT_STREQ(status_values().line[STATUS_GAP_LINE], "       0.00");
    rival_enabled = false;
    EXPECT_FALSE(rival_gap(gap)) << "the rival switched off takes its gap along";
    EXPECT_STREQ(status_values().line[STATUS_GAP_LINE], "           ");
}

TEST_F(RivalGame, ThePanelGapAgainstAKnownRecording) {
    testing::internal::CaptureStderr();
    slalom_skied();
    testing::internal::GetCapturedStderr();
    rival_bests_forget();
    run_recording known = rival_best(COURSE_SLALOM);
    ASSERT_GT(known.gate_times.size(), 3u);

    // A rival 0.42 s faster at every gate and 1.10 s slower at the finish.
    for (int32_t &t : known.gate_times)
        t += -420;
    known.time += 1100;
    ASSERT_TRUE(data_file_write("slalom.run", run_recording_format(known)));
    rival_bests_forget();

    // Up to the first gate there is no gap; after it, the player is 0.42 s behind.
    int32_t gap = 0;
    bool behind_seen = false;
    const scripted_run again = slalom_skied([&] {
        if (!slalom_active || !rival_gap(gap)) return;
        EXPECT_EQ(gap, 420);
        const status_texts panel = status_values();
        EXPECT_STREQ(panel.line[STATUS_GAP_LINE], "      +0.42");
        EXPECT_GT(panel.gap, 0) << "behind: drawn in red";
        behind_seen = true;
    });
    ASSERT_TRUE(again.finished);
    ASSERT_TRUE(behind_seen);
    ASSERT_FALSE(slalom_active) << "finished";
    ASSERT_TRUE(rival_gap(gap));
    EXPECT_EQ(gap, -1100) << "ahead at the finish";
    EXPECT_STREQ(status_values().line[STATUS_GAP_LINE], "      -1.10");
    EXPECT_LT(status_values().gap, 0) << "ahead: drawn in green";
}

// The rival drawn for an update and lifted after it: on the snow only, every other pixel of
// the figure, and the surface afterwards exactly as the world left it.
TEST_F(RivalGame, TheRivalIsDrawnOnTheSnowForTheUpdateOnly) {
    for (int scale : {1, 2}) {
        display_scale = scale;
        surface *screen = surface_create(640 * scale, 480 * scale);
        ASSERT_NE(screen, nullptr);
        // A tree where the rival's figure will stand, half over it.
        const uint16_t figure = appearance_sprite[POSE_DOWN];
        const sprite &s = sprite_table[figure];
        const rect at = sprite_screen_rect(s, 20, 40, 0);
        surface_fill(screen, at.left * scale, at.top * scale, s.width / 2 * scale, s.height * scale,
                     0x008000);
        std::vector<uint32_t> before;
        for (int y = 0; y < 480 * scale; ++y)
            for (int x = 0; x < 640 * scale; ++x)
                before.push_back(surface_pixel(screen, x, y));

        run_recording r;
        r.course = COURSE_SLALOM;
        r.time = 1000;
        r.frames = {{20, 40, 0, figure}};
        ASSERT_TRUE(data_file_write("slalom.run", run_recording_format(r)));
        rival_bests_forget();
        slalom_active = true; // a run begins: the replay shows its first frame
        rival_tick();
        slalom_active = false;

        surface *const old_screen = screen_surface;
        screen_surface = screen;
        SDL_Rect rects[3];
        int n = 0;
        rival_overlay_put(rects, n, false);
        ASSERT_EQ(n, 1) << "the figure's place is sent";
        EXPECT_EQ(rects[0].x, at.left * scale);
        EXPECT_EQ(rects[0].w, s.width * scale);
        int drawn = 0, kept = 0;
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x) {
                const bool body = surface_pixel(s.image, x, s.strip_y + y) != 0xFFFFFF;
                const bool snow = x >= s.width / 2;
                for (int d = 0; d < scale * scale; ++d) {
                    const int sx = (at.left + x) * scale + d % scale;
                    const int sy = (at.top + y) * scale + d / scale;
                    const uint32_t p = surface_pixel(screen, sx, sy);
                    const uint32_t was = before[static_cast<size_t>(sy * 640 * scale + sx)];
                    if (body && snow && (x + y) % 2 == 0) {
                        EXPECT_EQ(p, RIVAL_COLOUR) << x << "," << y << " at " << scale << "x";
                        ++drawn;
                    } else {
                        EXPECT_EQ(p, was) << x << "," << y << " at " << scale << "x";
                        ++kept;
                    }
                }
            }
        EXPECT_GT(drawn, 20 * scale * scale);
        rival_overlay_lift();
        int differ = 0;
        for (int y = 0; y < 480 * scale; ++y)
            for (int x = 0; x < 640 * scale; ++x)
                differ +=
                    surface_pixel(screen, x, y) != before[static_cast<size_t>(y * 640 * scale + x)];
        EXPECT_EQ(differ, 0) << "lifted at " << scale << "x";

        // An update of the whole window (a paint) draws it again with no rectangles to add.
        n = 0;
        rival_overlay_put(nullptr, n, true);
        EXPECT_EQ(n, 0);
        int grey = 0;
        for (int y = rects[0].y; y < rects[0].y + rects[0].h; ++y)
            for (int x = rects[0].x; x < rects[0].x + rects[0].w; ++x)
                grey += surface_pixel(screen, x, y) == RIVAL_COLOUR;
        EXPECT_EQ(grey, drawn) << "the same figure at " << scale << "x";
        rival_overlay_lift();

        // Switched off, the next update sends where it stood (the world there) and draws
        // nothing.
        rival_enabled = false;
        n = 0;
        rival_overlay_put(rects, n, false);
        EXPECT_EQ(n, 1);
        rival_overlay_lift();
        rival_enabled = true;

        screen_surface = old_screen;
        surface_destroy(screen);
        rival_reset();
        display_scale = 1;
    }
}

// ---- The long game ----

long rival_ticks_shown;

// What the shell does after each tick: the rival's step, and its figure put on the window for
// the update and lifted again.
void shell_after_tick() {
    rival_tick();
    run_frame f;
    if (rival_frame_shown(f)) ++rival_ticks_shown;
    screen_surface = window_surface;
    SDL_Rect rects[PAINTED_RECT_CAPACITY + 3];
    int n = 0;
    rival_overlay_put(rects, n, false);
    rival_overlay_lift();
}

// A best straight down the middle of a run's window, a minute long.
void straight_best(int course, int16_t x) {
    run_recording r;
    r.course = course;
    r.time = 60000;
    for (int t = 0; t < 1500; ++t)
        r.frames.push_back(run_frame{x, static_cast<int16_t>(START_Y + 1 + 6 * t), 0,
                                     appearance_sprite[POSE_DOWN]});
    ASSERT_TRUE(data_file_write(run_file_name(course), run_recording_format(r)));
}

// What a soak in a process of its own comes to, so that both games start from the same state
// of this one: the fingerprint, the ticks the rival was shown in, and the other checks.
struct soak_result {
    uint64_t fingerprint = 0;
    long shown = -1;
    long games = 0;
    long other_checks = -1;
};

// Starts a soak in a child process; the end of the pipe its result comes through, -1 when none
// could be started.
int soak_in_child(const soak_options &o) {
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) return -1;
    const size_t parents_directories = config_homes_made();
    if (fork() == 0) {
        close(pipe_ends[0]);
        const soak_report report = soak_run(o);
        config_homes_remove_after(parents_directories);
        const soak_result mine{report.fingerprint, rival_ticks_shown, report.games,
                               report.started && !report.out_of_time ? report.other_checks : -1};
        const bool sent = write(pipe_ends[1], &mine, sizeof mine) == sizeof mine;
        _exit(sent ? 0 : 1);
    }
    close(pipe_ends[1]);
    return pipe_ends[0];
}

soak_result soak_result_of(int from) {
    soak_result r;
    if (from >= 0 && read(from, &r, sizeof r) != sizeof r) r = soak_result{};
    if (from >= 0) close(from);
    while (wait(nullptr) > 0) {
    }
    return r;
}

TEST(RivalSoak, TwoHundredThousandTicksAreTheSameWithAndWithoutARival) {
    data_home_fresh();
    straight_best(COURSE_SLALOM, -448);
    straight_best(COURSE_TREE_SLALOM, 410);
    soak_options with;
    with.ticks = 200000;
    with.seed = 20261220;
    with.fingerprint = true;
    with.after_tick = shell_after_tick;
    soak_options without = with;
    without.after_tick = nullptr;

    // The two games side by side, each in a process of its own, so that both start from the
    // same state of this one; about a minute in the sanitizer build.
    test_deadline_extend(300);
    with.time_limit = without.time_limit = 240;
    testing::internal::CaptureStderr(); // each game says once that a run has no rival
    const int from_with = soak_in_child(with);
    const int from_without = soak_in_child(without);
    const soak_result a = soak_result_of(from_with);
    const soak_result b = soak_result_of(from_without);
    testing::internal::GetCapturedStderr();
    std::cout << "rival shown in " << a.shown << " of " << with.ticks << " ticks, " << a.games
              << " games\n";
    ASSERT_EQ(a.other_checks, 0) << "the game with a rival ran in time, without an internal check";
    ASSERT_EQ(b.other_checks, 0);
    EXPECT_GT(a.shown, 1000) << "the play raced a rival for a while";
    EXPECT_EQ(b.shown, 0);
    EXPECT_EQ(a.games, b.games);
    EXPECT_EQ(a.fingerprint, b.fingerprint);
}

} // namespace
