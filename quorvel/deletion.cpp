#include "deletion.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>

#include "batch.h"
#include "beneath.h"
#include "kernel_names.h"
#include "log.h"
#include "state.h"
#include "test_pause.h"

// Inodes rather than blocks are short: then an empty file frees what is wanted, too.
static bool inodes_short(const qvl_state &state) {
    struct statvfs sv;
    return fstatvfs(state.root_fd, &sv) == 0 && sv.f_files > 0 && sv.f_ffree == 0;
}

// The name still holds the file the walk found, unchanged, on the root's own mount. The
// cached attributes do: a mount point put on the name cannot hold the deletion up.
static bool still_the_one(const qvl_state &state, int dirfd, const qvl_found &c,
                          struct statx &sx) {
    int flags = AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC;
    if (statx(dirfd, c.name.c_str(), flags, STATX_BASIC_STATS | STATX_MNT_ID, &sx) != 0)
        return false;
    return makedev(sx.stx_dev_major, sx.stx_dev_minor) == c.dev && sx.stx_ino == c.ino &&
           sx.stx_mtime.tv_sec == c.mtime.tv_sec && sx.stx_mtime.tv_nsec == c.mtime.tv_nsec &&
           (state.root_mnt == 0 || sx.stx_mnt_id == state.root_mnt) && !S_ISDIR(sx.stx_mode) &&
           !S_ISLNK(sx.stx_mode);
}

static const int candidate_changed = 1;

// 0 when deleted, candidate_changed when the name no longer holds the candidate or it was
// opened since, otherwise minus the errno of the deletion.
static int delete_candidate(qvl_state &state, const qvl_found &c, struct statx &sx) {
    int dirfd = open_dir_beneath(state, dir_path(c.dir.get()));
    if (dirfd < 0) return candidate_changed;
    // Under the table's lock an open through the mount either is seen here or comes after the
    // deletion, and then finds the name gone.
    pthread_mutex_lock(&state.open_files.lock);
    int rc = open_files_holds(state.open_files, c.dev, c.ino) || !still_the_one(state, dirfd, c, sx)
                 ? candidate_changed
             : unlinkat(dirfd, c.name.c_str(), 0) == -1 ? -errno
                                                        : 0;
    pthread_mutex_unlock(&state.open_files.lock);
    close(dirfd);
    return rc;
}

static void log_deleted(const std::string &path, const struct statx &sx) {
    time_t sec = static_cast<time_t>(sx.stx_mtime.tv_sec);
    struct tm local;
    localtime_r(&sec, &local);
    char when[64], zone[8];
    strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
    strftime(zone, sizeof zone, "%z", &local);
    qvl_log(LOG_INFO, "deleted %s (%llu bytes, modified %s.%09u %s)\n", path.c_str(),
            static_cast<unsigned long long>(sx.stx_size), when, sx.stx_mtime.tv_nsec, zone);
}

int delete_oldest(std::vector<qvl_file_id> &tried) {
    return delete_oldest_in(*qvl_data(), tried);
}

int delete_oldest_in(qvl_state &state, std::vector<qvl_file_id> &tried) {
    bool space = !inodes_short(state);
    int result = -ENOENT;
    // An empty batch first waits for the walk under way, then asks for one that starts after
    // this call: when that finds nothing left to try, nothing is.
    int walks = 0;
    for (;;) {
        qvl_found c;
        if (!batch_take(state, space, tried, c)) {
            if (walks == 2) return result;
            int err = batch_walk(state, walks++ == 1);
            if (err != 0) {
                qvl_log(LOG_ERR, "error ocurred: : %s\n", strerror(err));
                return -err;
            }
            continue;
        }
        std::string path = state.rootdir + found_path(c);
        test_pause(state.hook_fifo, path);
        struct statx sx;
        int rc = delete_candidate(state, c, sx);
        if (rc == 0) {
            batch_deleted(state, c);
            qvl_forget_name(state, found_path(c).c_str());
            log_deleted(path, sx);
            return 0;
        }
        if (rc < 0) {
            tried.push_back({c.dev, c.ino});
            qvl_log(LOG_WARNING, "cannot delete %s: %s\n", path.c_str(), strerror(-rc));
            result = rc;
        }
    }
}
