#include "beneath.h"

#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "state.h"
#include "walk.h"

static const int dir_flags = O_PATH | O_DIRECTORY | O_CLOEXEC;

static int openat2_beneath(int dirfd, const char *dir, uint64_t resolve = 0) {
    open_how how = {};
    how.flags = dir_flags;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_SYMLINKS | resolve;
    long fd;
    // EAGAIN: a concurrent rename made the kernel give up its lockless attempt; try again.
    for (int tries = 0; tries < 8; tries++) {
        fd = syscall(SYS_openat2, dirfd, dir, &how, sizeof how);
        if (fd >= 0 || errno != EAGAIN) break;
    }
    return static_cast<int>(fd);
}

bool beneath_probe(int root_fd) {
    int fd = openat2_beneath(root_fd, ".");
    if (fd < 0) return false;
    close(fd);
    return true;
}

// One directory at a time, none of them a symbolic link: for kernels without openat2 and
// for directory parts longer than one system call takes. dir is len bytes, without a NUL.
// With root_mnt set, every directory must be on that mount.
static int walk_components(int root_fd, const char *dir, size_t len, uint64_t root_mnt = 0) {
    int fd = root_fd;
    char name[NAME_MAX + 1];
    for (size_t pos = 0; pos < len;) {
        size_t end = pos;
        while (end < len && dir[end] != '/')
            end++;
        size_t n = end - pos;
        int next;
        if (n > NAME_MAX) {
            next = -1;
            errno = ENAMETOOLONG;
        } else if ((n == 1 && dir[pos] == '.') ||
                   (n == 2 && dir[pos] == '.' && dir[pos + 1] == '.')) {
            next = -1; // the kernel never sends these; refuse rather than step outside
            errno = ENOENT;
        } else {
            memcpy(name, dir + pos, n);
            name[n] = '\0';
            next = openat(fd, name, dir_flags | O_NOFOLLOW);
            if (next >= 0 && root_mnt != 0 && mount_id(next, "") != root_mnt) {
                close(next);
                next = -1;
                errno = EXDEV;
            }
        }
        int err = errno;
        if (fd != root_fd) close(fd);
        if (next < 0) return -err;
        fd = next;
        pos = end + 1;
    }
    return fd;
}

int beneath(const char *path, qvl_at &at) {
    qvl_state *state = qvl_data();
    while (*path == '/')
        path++;
    const char *slash = strrchr(path, '/');
    at.owned = false;
    at.dirfd = state->root_fd;
    at.name = *path == '\0' ? "." : path;
    if (slash == nullptr) return 0;
    at.name = slash + 1;
    size_t len = static_cast<size_t>(slash - path);
    int fd;
    if (state->have_openat2 && len < PATH_MAX) {
        char dir[PATH_MAX];
        memcpy(dir, path, len);
        dir[len] = '\0';
        fd = openat2_beneath(state->root_fd, dir);
        if (fd < 0) fd = -errno;
    } else {
        fd = walk_components(state->root_fd, path, len);
    }
    if (fd < 0) return fd;
    at.dirfd = fd;
    at.owned = true;
    return 0;
}

void beneath_done(qvl_at &at) {
    if (at.owned) close(at.dirfd);
    at.owned = false;
}

int open_dir_beneath(const qvl_state &state, const std::string &dir) {
    size_t skip = dir.find_first_not_of('/');
    if (skip == std::string::npos) return openat(state.root_fd, ".", dir_flags);
    const char *rel = dir.c_str() + skip;
    size_t len = dir.size() - skip;
    if (state.have_openat2 && len < PATH_MAX) return openat2_beneath(state.root_fd, rel, RESOLVE_NO_XDEV);
    int fd = walk_components(state.root_fd, rel, len, state.root_mnt);
    if (fd < 0) errno = -fd;
    return fd < 0 ? -1 : fd;
}
