#include "walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "beneath.h"
#include "state.h"
#include "test_pause.h"

// Attributes as the directory's own file system has them: on a mount point the mounted file
// system's cached attributes are taken, never asked for, so that one that no longer answers
// cannot hold the walk; the mount's identity alone shows that the name is not the root's.
static const int stat_flags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC;
static const unsigned stat_mask =
    STATX_TYPE | STATX_MODE | STATX_INO | STATX_MTIME | STATX_SIZE | STATX_BLOCKS | STATX_MNT_ID;

std::string dir_path(const qvl_dir_node *dir) {
    std::vector<const std::string *> names;
    size_t len = 0;
    for (; dir != nullptr && dir->parent != nullptr; dir = dir->parent.get()) {
        names.push_back(&dir->name);
        len += 1 + dir->name.size();
    }
    std::string path;
    path.reserve(len);
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        path += '/';
        path += **it;
    }
    return path;
}

std::string found_path(const qvl_found &f) {
    return dir_path(f.dir.get()) + "/" + f.name;
}

const char *last_name(const std::string &path) {
    size_t slash = path.rfind('/');
    return path.c_str() + (slash == std::string::npos ? 0 : slash + 1);
}

std::shared_ptr<qvl_dir_node> dir_of_path(const std::string &path) {
    auto node = std::make_shared<qvl_dir_node>();
    size_t end = path.rfind('/');
    for (size_t pos = 0; end != std::string::npos && pos < end;) {
        size_t next = path.find('/', pos);
        if (next > pos) node = std::make_shared<qvl_dir_node>(qvl_dir_node{node, path.substr(pos, next - pos)});
        pos = next + 1;
    }
    return node;
}

static int compare_times(const struct timespec &a, const struct timespec &b) {
    if (a.tv_sec != b.tv_sec) return a.tv_sec < b.tv_sec ? -1 : 1;
    if (a.tv_nsec != b.tv_nsec) return a.tv_nsec < b.tv_nsec ? -1 : 1;
    return 0;
}

bool older(const qvl_found &a, const qvl_found &b) {
    int by_time = compare_times(a.mtime, b.mtime);
    if (by_time != 0) return by_time < 0;
    return found_path(a) < found_path(b);
}

uint64_t mount_id(int dirfd, const char *name) {
    struct statx sx;
    int flags = stat_flags | (*name == '\0' ? AT_EMPTY_PATH : 0);
    if (statx(dirfd, name, flags, STATX_MNT_ID, &sx) != 0 || (sx.stx_mask & STATX_MNT_ID) == 0)
        return 0;
    return sx.stx_mnt_id;
}

// ---- One walk -------------------------------------------------------------------------------

struct qvl_subdir {
    std::string name;
    dev_t dev;
    ino_t ino;
};

// A directory on the way down from the root, with its subdirectories still to visit. Its
// mount was checked once, when it was entered; a name on another mount is a mount point.
struct qvl_level {
    std::shared_ptr<qvl_dir_node> node;
    dev_t dev;
    ino_t ino;
    uint64_t mnt;
    std::vector<qvl_subdir> pending;
};

// The kept files are max-heaps by age: the newest of them on top, the first to make way.
struct qvl_walker {
    qvl_state &state;
    dev_t root_dev;
    uint64_t root_mnt;
    size_t limit;
    qvl_walk_result &result;
};

static bool held_open(qvl_state &state, dev_t dev, ino_t ino) {
    pthread_mutex_lock(&state.open_files.lock);
    bool held = open_files_holds(state.open_files, dev, ino);
    pthread_mutex_unlock(&state.open_files.lock);
    return held;
}

static void keep_if_old(qvl_walker &w, const qvl_level &level, const char *name,
                        const struct statx &sx) {
    bool holds = sx.stx_blocks > 0;
    qvl_found_list &kept = holds ? w.result.holding : w.result.empty;
    size_t cap = holds ? w.limit : std::max<size_t>(1, w.limit / 4);
    struct timespec mtime = {static_cast<time_t>(sx.stx_mtime.tv_sec),
                             static_cast<long>(sx.stx_mtime.tv_nsec)};
    if (kept.size() >= cap && compare_times(mtime, kept.front().mtime) > 0) return;
    qvl_found f;
    f.dir = level.node;
    f.name = name;
    f.dev = makedev(sx.stx_dev_major, sx.stx_dev_minor);
    f.ino = static_cast<ino_t>(sx.stx_ino);
    f.mtime = mtime;
    f.size = static_cast<off_t>(sx.stx_size);
    f.frees_space = holds;
    if (kept.size() >= cap && !older(f, kept.front())) return;
    if (held_open(w.state, f.dev, f.ino)) return;
    kept.push_back(std::move(f));
    std::push_heap(kept.begin(), kept.end(), older);
    if (kept.size() > cap) {
        std::pop_heap(kept.begin(), kept.end(), older);
        kept.pop_back();
    }
}

// Reads the directory open at fd to its end: files are judged at once, subdirectories are
// noted for later. 0, or the errno that stopped the reading.
static int read_dir(qvl_walker &w, int fd, qvl_level &level) {
    int own = openat(fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *dir = own < 0 ? nullptr : fdopendir(own);
    if (dir == nullptr) {
        int err = errno;
        if (own >= 0) close(own);
        return err;
    }
    int dfd = dirfd(dir);
    errno = 0;
    while (struct dirent *e = readdir(dir)) {
        const char *name = e->d_name;
        struct statx sx;
        if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0 || e->d_type == DT_LNK ||
            statx(dfd, name, stat_flags, stat_mask, &sx) != 0 ||
            makedev(sx.stx_dev_major, sx.stx_dev_minor) != w.root_dev ||
            (w.root_mnt != 0 && sx.stx_mnt_id != level.mnt) || S_ISLNK(sx.stx_mode)) {
            errno = 0;
            continue;
        }
        if (S_ISDIR(sx.stx_mode))
            level.pending.push_back({name, w.root_dev, static_cast<ino_t>(sx.stx_ino)});
        else
            keep_if_old(w, level, name, sx);
        errno = 0;
    }
    int err = errno;
    closedir(dir);
    return err;
}

// The directory open at fd is the one that was looked at, on the root's own mount; mnt is set
// to the mount it is on.
static bool is_directory(const qvl_walker &w, int fd, dev_t dev, ino_t ino, uint64_t &mnt) {
    struct statx sx;
    if (statx(fd, "", stat_flags | AT_EMPTY_PATH, STATX_INO | STATX_MNT_ID, &sx) != 0) return false;
    mnt = w.root_mnt == 0 ? 0 : sx.stx_mnt_id;
    return makedev(sx.stx_dev_major, sx.stx_dev_minor) == dev && sx.stx_ino == ino &&
           mnt == w.root_mnt;
}

// Back up to the directory on top of the stack from its child at fd (closed here): through
// "..", or, where the child was moved meanwhile, from the root by its path. -1 when the
// directory is gone from where it was; the rest of it waits for the next walk then.
static int climb(qvl_walker &w, int fd, const qvl_level &level) {
    uint64_t mnt;
    int up = fd < 0 ? -1 : openat(fd, "..", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) close(fd);
    if (up >= 0 && is_directory(w, up, level.dev, level.ino, mnt)) return up;
    if (up >= 0) close(up);
    up = open_dir_beneath(w.state, dir_path(level.node.get()));
    if (up >= 0 && is_directory(w, up, level.dev, level.ino, mnt)) return up;
    if (up >= 0) close(up);
    return -1;
}

static void order_oldest_last(qvl_found_list &list) {
    std::sort(list.begin(), list.end(), [](const qvl_found &a, const qvl_found &b) {
        return older(b, a);
    });
}

int walk_oldest(qvl_state &state, size_t limit, qvl_walk_result &result) {
    result = qvl_walk_result();
    struct stat root_st;
    // A removed root lists as empty; it cannot be walked, and that is what the log says.
    if (fstat(state.root_fd, &root_st) == -1) return errno;
    if (root_st.st_nlink == 0) return ENOENT;
    int fd = openat(state.root_fd, ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return errno;
    qvl_walker w = {state, root_st.st_dev, state.root_mnt, limit, result};
    std::vector<qvl_level> stack;
    stack.push_back(
        {std::make_shared<qvl_dir_node>(), root_st.st_dev, root_st.st_ino, state.root_mnt, {}});
    if (int err = read_dir(w, fd, stack.back())) {
        close(fd);
        return err;
    }
    while (!stack.empty()) {
        qvl_level &top = stack.back();
        if (top.pending.empty()) {
            stack.pop_back();
            if (stack.empty()) break;
            fd = climb(w, fd, stack.back());
            if (fd < 0) stack.back().pending.clear();
            continue;
        }
        qvl_subdir sub = std::move(top.pending.back());
        top.pending.pop_back();
        if (fd < 0) continue; // the directory holding sub is gone from its place
        auto node = std::make_shared<qvl_dir_node>(qvl_dir_node{top.node, sub.name});
        if (state.hook_descend_fifo != nullptr)
            test_pause(state.hook_descend_fifo, state.rootdir + dir_path(node.get()));
        int subfd = openat(fd, sub.name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (subfd < 0) continue;
        // The name may have been given to another directory, or a mount point, since it was
        // looked at.
        uint64_t mnt;
        if (!is_directory(w, subfd, sub.dev, sub.ino, mnt)) {
            close(subfd);
            continue;
        }
        close(fd);
        fd = subfd;
        stack.push_back({std::move(node), sub.dev, sub.ino, mnt, {}});
        read_dir(w, fd, stack.back()); // what it could read counts; the rest waits
    }
    if (fd >= 0) close(fd);
    order_oldest_last(result.holding);
    order_oldest_last(result.empty);
    return 0;
}
