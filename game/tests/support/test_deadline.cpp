/*
 * Runs one background thread that ends the whole program when an armed deadline passes. The tests'
 * thread and the watcher share a single record under its mutex: starting a test sets the name,
 * clears the note and arms a deadline, while extending or stopping changes that state and wakes
 * the watcher to read it anew. The first call of any kind makes the record and starts the thread.
 */
#include "support/test_deadline.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {

using clock_type = std::chrono::steady_clock;

struct watch {
    std::mutex lock;
    std::condition_variable changed;
    bool armed = false;
    clock_type::time_point deadline;
    double seconds = 0;
    std::string test_name;
    std::string note;
};

[[noreturn]] void stop_the_test(watch &w) {
    std::fflush(stdout);
    std::fprintf(stderr, "\n%s did not end within %.0f s and was stopped.\n", w.test_name.c_str(),
                 w.seconds);
    if (w.note.empty())
        std::fprintf(stderr, "It noted nothing about its progress.\n");
    else
        std::fprintf(stderr, "Last seen: %s\n", w.note.c_str());
    std::fflush(stderr);
    // No destructors run under the test still going; the quick-exit cleanups do.
    std::quick_exit(1);
}

void keep_watch(watch &w) {
    std::unique_lock<std::mutex> hold(w.lock);
    for (;;) {
        // Each wake reads the record anew, so a spurious one only leads to another wait. A timeout
        // alone does not stop the test: the lock is taken again after it, and by then the test may
        // have ended or got a later deadline, hence the second look at armed and at the clock.
        if (!w.armed) {
            w.changed.wait(hold);
        } else if (w.changed.wait_until(hold, w.deadline) == std::cv_status::timeout && w.armed &&
                   clock_type::now() >= w.deadline) {
            stop_the_test(w);
        }
    }
}

// Made once and never destroyed: the watching thread waits on it until the program ends.
watch &the_watch() {
    static watch *w = [] {
        watch *made = new watch;
        std::thread(keep_watch, std::ref(*made)).detach();
        return made;
    }();
    return *w;
}

} // namespace

void test_deadline_start(const std::string &test_name, double seconds) {
    {
        std::lock_guard<std::mutex> hold(the_watch().lock);
        the_watch().test_name = test_name;
        the_watch().note.clear();
    }
    // The block above has released the lock by now; extend takes the same mutex, which is not
    // recursive.
    test_deadline_extend(seconds);
}

void test_deadline_extend(double seconds) {
    watch &w = the_watch();
    {
        std::lock_guard<std::mutex> hold(w.lock);
        w.armed = true;
        w.seconds = seconds;
        w.deadline = clock_type::now() + std::chrono::duration_cast<clock_type::duration>(
                                             std::chrono::duration<double>(seconds));
    }
    w.changed.notify_one();
}

void test_deadline_stop() {
    watch &w = the_watch();
    {
        std::lock_guard<std::mutex> hold(w.lock);
        w.armed = false;
    }
    w.changed.notify_one();
}

void test_deadline_note(const std::string &note) {
    watch &w = the_watch();
    std::lock_guard<std::mutex> hold(w.lock);
    w.note = note;
}
