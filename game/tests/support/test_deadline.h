// A time limit for each test of a test program: a test that has not ended when its limit
// passes is stopped with its name and the last thing it noted about its progress, so that a
// hang (a loop that never ends, a tick that never returns) fails at once with what was seen
// instead of running into the test runner's timeout.
#pragma once

#include <string>

// Starts the watch for the test named; a test that runs longer than the limit is stopped and
// the program exits with status 1 through quick_exit, so only what was registered with
// at_quick_exit is cleaned up.
void test_deadline_start(const std::string &test_name, double seconds);
// For a test that needs longer: a new limit from now for the test being watched.
void test_deadline_extend(double seconds);
// The test ended in time.
void test_deadline_stop();
// What the test has seen so far, shown if it is stopped.
void test_deadline_note(const std::string &note);

// The limit of every test that sets none of its own; the slowest take a few seconds.
constexpr double TEST_DEADLINE_SECONDS = 30;
