#include "open_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

void open_files_init(qvl_open_files &files) {
    pthread_mutex_init(&files.lock, nullptr);
}

void open_files_destroy(qvl_open_files &files) {
    pthread_mutex_destroy(&files.lock);
}

int open_files_add(qvl_open_files &files, int fd, const char *path, pid_t opener,
                   struct stat &st) {
    pthread_mutex_lock(&files.lock);
    // Under the lock a deletion either saw this file open or is complete: then the count of
    // names shows it, and the opener must not write into a file that is gone.
    int rc = fstat(fd, &st) == -1 ? -errno : st.st_nlink == 0 && S_ISREG(st.st_mode) ? -ENOENT : 0;
    if (rc == 0) {
        files.counts[{st.st_dev, st.st_ino}]++;
        files.handles[fd] = {st.st_dev, st.st_ino, opener, files.paths.emplace(path, fd)};
    }
    pthread_mutex_unlock(&files.lock);
    return rc;
}

void open_files_remove(qvl_open_files &files, int fd) {
    pthread_mutex_lock(&files.lock);
    auto handle = files.handles.find(fd);
    if (handle != files.handles.end()) {
        auto count = files.counts.find({handle->second.dev, handle->second.ino});
        if (count != files.counts.end() && --count->second == 0) files.counts.erase(count);
        files.paths.erase(handle->second.entry);
        files.handles.erase(handle);
    }
    pthread_mutex_unlock(&files.lock);
}

void open_files_renamed(qvl_open_files &files, const char *from, const char *to) {
    size_t from_len = strlen(from);
    std::string below = std::string(from) + '/';
    pthread_mutex_lock(&files.lock);
    std::vector<qvl_open_paths::iterator> moved; // from itself, then everything below it
    for (auto it = files.paths.lower_bound(from); it != files.paths.end() && it->first == from;
         ++it)
        moved.push_back(it);
    for (auto it = files.paths.lower_bound(below);
         it != files.paths.end() && it->first.compare(0, below.size(), below) == 0; ++it)
        moved.push_back(it);
    for (auto it : moved) {
        auto entry = files.paths.extract(it);
        entry.key().replace(0, from_len, to);
        files.handles[entry.mapped()].entry = files.paths.insert(std::move(entry));
    }
    pthread_mutex_unlock(&files.lock);
}

// The process a thread belongs to, from its status in /proc; the thread's own id where that
// cannot be read (the thread is gone, or /proc is not there).
static pid_t process_of(pid_t thread) {
    FILE *status = fopen(("/proc/" + std::to_string(thread) + "/status").c_str(), "re");
    if (status == nullptr) return thread;
    pid_t process = thread;
    char line[256];
    while (fgets(line, sizeof line, status) != nullptr) {
        if (sscanf(line, "Tgid: %d", &process) == 1) break;
    }
    fclose(status);
    return process;
}

int open_files_stat_unlinked(qvl_open_files &files, const char *path, pid_t asker,
                             struct stat *st) {
    int rc = -ENOENT;
    pthread_mutex_lock(&files.lock);
    // Several handles may carry the name, some of them for a file that was moved away behind
    // the mount's back and still has a name: the answer is the one whose file has none. The
    // processes are compared only when such a file is there: it costs a look into /proc.
    auto [first, last] = files.paths.equal_range(path);
    pid_t asking_process = 0;
    for (auto it = first; it != last; ++it) {
        if (fstat(it->second, st) != 0 || st->st_nlink != 0) continue;
        pid_t opener = files.handles[it->second].opener;
        if (opener != asker) {
            if (asking_process == 0) asking_process = process_of(asker);
            if (process_of(opener) != asking_process) continue;
        }
        rc = 0;
        break;
    }
    pthread_mutex_unlock(&files.lock);
    return rc;
}

bool open_files_holds(const qvl_open_files &files, dev_t dev, ino_t ino) {
    return files.counts.count({dev, ino}) != 0;
}
