// What the quorvel benchmark helpers share: the clock they time with and how they give up.
#pragma once

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

using clock_type = std::chrono::steady_clock;

inline double seconds_since(clock_type::time_point start) {
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

// The failing step and errno on standard error, then exit status 1.
[[noreturn]] inline void fail(const char *program, const std::string &what) {
    fprintf(stderr, "%s: %s: %s\n", program, what.c_str(), strerror(errno));
    exit(1);
}
