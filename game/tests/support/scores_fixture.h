// Helpers for the tests of the runs, the high-score tables, the profile and the status panel:
// the string table ready without a window, a private configuration directory holding real
// files, and a record of the message boxes that would have been shown.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The string cache exists (the shell allocates it at start-up).
void strings_ready();

// A fresh empty directory, made XDG_CONFIG_HOME for this process; returns its path. Each call
// makes a new one (the old ones are removed at exit).
std::string config_home_fresh();
// How many directories config_home_fresh has made in this process so far, and the removal of
// those made after the first `kept`: a forked child ends with _exit, which runs no exit
// handlers, and must remove what it made without taking its parent's.
size_t config_homes_made();
void config_homes_remove_after(size_t kept);
// The profile "zindle.ini" in the current XDG_CONFIG_HOME.
std::string profile_path();

// Whole contents of a file; "" when it cannot be read. `exists` says whether it could.
std::string file_text(const std::string &path, bool *exists = nullptr);
void file_put(const std::string &path, const std::string &text);
// The names in a directory, sorted, without "." and "..".
std::vector<std::string> directory_names(const std::string &dir);

struct shown_box {
    std::string caption;
    std::string text;
};
// Boxes are recorded here instead of shown, from boxes_record() until boxes_done().
extern std::vector<shown_box> boxes_shown;
void boxes_record();
void boxes_done();
