// A long game with random play, for the soak test and its benchmark: random controls and
// pointer moves steering toward a heading chosen per game, now and then a new window size, a
// new game or a crowd of actors dropped into the view (enough to run the pool dry), the whole
// frame tick drawing into a memory window with the real sprites. After every tick the actor
// pool must be whole; every internal check is counted by its source line.
#pragma once

#include <cstdint>
#include <string>

struct soak_report;

struct soak_options {
    long ticks = 100000;
    uint32_t seed = 20240611;
    int min_width = 320, max_width = 1280;
    int min_height = 300, max_height = 1024;
    // Called after every tick (the shell's work after the world's); none when null.
    void (*after_tick)() = nullptr;
    // Folds the world after every tick into soak_report::fingerprint: the random state, the
    // camera, every actor in list order with its pool slot and every field, every placement,
    // the run state and the rectangles the tick painted (cleared after each tick, as the
    // shell's update does).
    bool fingerprint = false;
    // Play stops early once this many seconds have passed (0: no limit), so that a world made
    // slow by a fault ends with its figures instead of running on.
    double time_limit = 0;
    // Called every progress_every ticks with the figures so far, when set.
    void (*progress)(const soak_report &r) = nullptr;
    long progress_every = 100;
};

struct soak_report {
    bool started = false; // the sprites loaded and the first game began
    long ticks = 0;
    long games = 0;
    long resizes = 0;
    long crowds = 0;
    long pool_exhausted = 0; // internal checks of the full actor pool
    long other_checks = 0;   // any other internal check
    unsigned first_other_line = 0;
    long first_other_tick = -1;
    long invariant_breaks = 0; // ticks after which pool_invariant_violation() was not empty
    std::string first_invariant_break;
    long first_invariant_tick = -1;
    long sounds[10] = {};  // requests by sound id
    int most_actors = 0;   // longest world list seen after a tick
    long max_distance = 0; // farthest the player got from the start, in pixels along one axis
    double seconds = 0;
    uint64_t fingerprint = 0;
    bool out_of_time = false; // stopped at the time limit
};

soak_report soak_run(const soak_options &options);
// One line per figure, for the test's log and the benchmark's output.
std::string soak_summary(const soak_report &r);
