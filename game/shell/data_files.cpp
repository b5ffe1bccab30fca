// The game's data files: its own directory under the user's data directory, read whole and
// replaced atomically like the profile.
#include <cerrno>
#include <cstring>

#include "shell/platform.h"
#include "shell/profile.h"

namespace {

std::string data_directory() {
    return user_directory("XDG_DATA_HOME", ".local/share") + "/vokmar";
}

} // namespace

bool data_file_read(const char *name, std::string &text, std::string &why) {
    switch (file_read(data_directory() + "/" + name, text)) {
    case READ_OK:
        return true;
    case READ_MISSING:
        why = "none saved yet";
        return false;
    case READ_FAILED:
        why = std::strerror(errno);
        return false;
    }
    return false;
}

bool data_file_write(const char *name, const std::string &text) {
    const std::string directory = data_directory();
    return directory_make(directory) && file_replace(directory + "/" + name, text, new_file_mode());
}
