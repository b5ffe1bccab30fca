// Inside the profile operations: where the file lives, and the INI text handling that
// profile_string_read and profile_string_write are built from, without the file system (the
// fuzz target drives these directly).
#pragma once

#include <string>

// ${XDG_CONFIG_HOME:-$HOME/.config}/file (an XDG_CONFIG_HOME that is not absolute is ignored).
std::string profile_file_path(const char *file);

// The value of key in section of an INI text (any bytes), whole; "" when there is none.
std::string profile_text_value(const std::string &text, const char *section, const char *key);
// The INI text with key in section set to value and everything else kept. False when value
// cannot be stored on one line.
bool profile_text_update(std::string &text, const char *section, const char *key,
                         const char *value);
