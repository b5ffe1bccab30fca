// Tests' pauses inside the reclamation, where a test must change the tree at one exact moment
// (between a look at a name and the act on it). Each is a FIFO that the test names in the
// daemon's environment; without one nothing pauses.
#pragma once

#include <string>

// Writes message (a path) into the FIFO, then waits until the test closes it again.
void test_pause(const char *fifo, const std::string &message);
