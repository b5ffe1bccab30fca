/*
 * Gives tests real files in throwaway directories and answers message boxes without showing them.
 * config_home_fresh points XDG_CONFIG_HOME at a new directory, and profile_path follows that
 * variable, so both the code under test and the file helpers reach the latest one. The list of
 * made directories drives the clean-up, whether at exit or through config_homes_remove_after.
 */
#include "support/scores_fixture.h"

#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "shell/platform.h"
#include "shell/shell.h"

std::vector<shown_box> boxes_shown;

namespace {

std::vector<std::string> made_directories;

void remove_made() {
    for (const std::string &d : made_directories) {
        // A test may have taken its own rights to the directory away, and without them the
        // contents could not be removed. Errors are ignored so that the remaining directories
        // still get their turn.
        std::error_code ignored;
        std::filesystem::permissions(d, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add, ignored);
        std::filesystem::remove_all(d, ignored);
    }
}

} // namespace

void strings_ready() {
    if (string_cache == nullptr) string_cache_allocate();
}

std::string config_home_fresh() {
    char dir[] = "/tmp/vokmar-config-XXXXXX";
    if (mkdtemp(dir) == nullptr) std::abort();
    if (made_directories.empty()) {
        // The handler reads the list when the process ends, so directories made later are covered
        // too.
        std::atexit(remove_made);
        std::at_quick_exit(remove_made); // a test stopped at its time limit leaves them too
    }
    made_directories.emplace_back(dir);
    setenv("XDG_CONFIG_HOME", dir, 1);
    return dir;
}

size_t config_homes_made() { return made_directories.size(); }

// Works back from the newest: with three made and kept 1, the third goes, then the second.
void config_homes_remove_after(size_t kept) {
    while (made_directories.size() > kept) {
        std::error_code ignored;
        std::filesystem::remove_all(made_directories.back(), ignored);
        made_directories.pop_back();
    }
}

// XDG_CONFIG_HOME must be set, since a string cannot be built from a null pointer.
std::string profile_path() {
    return std::string(std::getenv("XDG_CONFIG_HOME")) + "/zindle.ini";
}

std::string file_text(const std::string &path, bool *exists) {
    std::ifstream in(path, std::ios::binary);
    // Tells an empty file from one that cannot be opened, as both return "".
    if (exists != nullptr) *exists = static_cast<bool>(in);
    if (!in) return {};
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

void file_put(const std::string &path, const std::string &text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

std::vector<std::string> directory_names(const std::string &dir) {
    std::vector<std::string> names;
    // A directory that cannot be opened gives an empty list.
    if (DIR *d = opendir(dir.c_str()); d != nullptr) {
        while (const dirent *e = readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

void boxes_record() {
    boxes_shown.clear();
    message_box_answerer = [](const char *caption, const char *text, message_box_style) {
        boxes_shown.push_back({caption, text});
        // The caller carries on as if the user had pressed OK.
        return static_cast<int>(BOX_OK);
    };
}

void boxes_done() {
    message_box_answerer = nullptr;
}
