#include "kept_pages.h"

#include <mutex>
#include <string>
#include <unordered_map>

namespace {

struct file_state {
    dev_t dev;
    ino_t ino;
    off_t size;
    struct timespec mtime;

    bool operator==(const file_state &o) const {
        return dev == o.dev && ino == o.ino && size == o.size && mtime.tv_sec == o.mtime.tv_sec &&
               mtime.tv_nsec == o.mtime.tv_nsec;
    }
};

// The table is emptied when it holds this many paths (about 3 MiB): each path in it then costs
// no more than one read through the daemon, and its memory stays bounded in a store of
// millions of files.
constexpr size_t most_paths = 16384;

std::mutex lock;
std::unordered_map<std::string, file_state> at_last_open;

} // namespace

bool unchanged_since_last_open(const char *path, const struct stat &st) {
    file_state now = {st.st_dev, st.st_ino, st.st_size, st.st_mtim};
    std::lock_guard<std::mutex> hold(lock);
    auto it = at_last_open.find(path);
    if (it != at_last_open.end()) {
        bool unchanged = it->second == now;
        it->second = now;
        return unchanged;
    }
    if (at_last_open.size() >= most_paths) at_last_open.clear();
    at_last_open.emplace(path, now);
    return false;
}
