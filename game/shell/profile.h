// Inside the profile operations: where the file lives, and the INI text handling that
// profile_string_read and profile_string_write are built from, without the file system (the
// fuzz target drives these directly).
#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

// ${XDG_CONFIG_HOME:-$HOME/.config}/file (an XDG_CONFIG_HOME that is not absolute is ignored).
std::string profile_file_path(const char *file);

// The value of key in section of an INI text (any bytes), whole; "" when there is none.
std::string profile_text_value(const std::string &text, const char *section, const char *key);
// The INI text with key in section set to value and everything else kept. False when value
// cannot be stored on one line.
bool profile_text_update(std::string &text, const char *section, const char *key,
                         const char *value);

// ---- The user's files, for the profile and the game's data files ----

// $variable when it is an absolute path, else $HOME/under_home (the password entry's home
// directory without HOME).
std::string user_directory(const char *variable, const char *under_home);
std::string config_directory();
// Creates the directory and its missing parents.
bool directory_make(const std::string &path);
enum read_result { READ_OK, READ_MISSING, READ_FAILED };
read_result file_read(const std::string &path, std::string &text);
// The mode a new file gets: 0666 less the umask.
mode_t new_file_mode();
// Writes text to a new file beside path, flushes it to the disk and renames it over path.
// On any failure the temporary file goes and path is untouched.
bool file_replace(const std::string &path, const std::string &text, mode_t mode);
// Tests stand in for a crash here: called once the new text is on the disk, before the rename.
extern void (*file_replace_before_rename)();

// Every key of a section of the per-user INI file `file` with its value, in file order; none
// when the file or the section is missing.
std::vector<std::pair<std::string, std::string>> profile_section_entries(const char *file,
                                                                         const char *section);
