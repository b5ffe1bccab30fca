#include "reclaim.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "file_handle.h"
#include "identity.h"
#include "kernel_names.h"
#include "log.h"

int64_t device_size() {
    struct statvfs sv;
    if (fstatvfs(qvl_data()->root_fd, &sv) == -1) return -errno;
    // f_blocks counts fragments of f_frsize bytes.
    return static_cast<int64_t>(sv.f_frsize) * static_cast<int64_t>(sv.f_blocks);
}

// ---- The walk ---------------------------------------------------------------------------

struct qvl_file_id {
    dev_t dev;
    ino_t ino;
};

// The oldest file found so far, held by what it is rather than by a path: the directory
// that holds it (open; -1 while there is no candidate), its name there, and its device and
// inode, checked again before the deletion.
struct qvl_candidate {
    int dirfd = -1;
    unsigned dir_serial = 0; // which directory of the walk dirfd is a copy of
    std::string dir_path;    // that directory below the root, for the log
    std::string name;
    dev_t dev = 0;
    ino_t ino = 0;
    time_t mtime = 0;
};

struct qvl_walk {
    dev_t root_dev;
    const std::vector<qvl_file_id> *passed_over; // files this write already failed to delete
    qvl_open_files *open_files;
    qvl_candidate candidate;
    unsigned serial = 0; // numbers the directories as they are opened
    std::string path;    // the directory being read, below the root ("" or "/a/b")
};

static bool passed_over(const qvl_walk &walk, const struct stat &st) {
    for (const qvl_file_id &id : *walk.passed_over)
        if (id.dev == st.st_dev && id.ino == st.st_ino) return true;
    return false;
}

static bool is_open(qvl_walk &walk, const struct stat &st) {
    pthread_mutex_lock(&walk.open_files->lock);
    bool held = open_files_holds(*walk.open_files, st.st_dev, st.st_ino);
    pthread_mutex_unlock(&walk.open_files->lock);
    return held;
}

// Judges one object that is neither a directory nor a symbolic link: only a strictly older
// one displaces the candidate, so of equal seconds the one met first stays.
static void save_older(qvl_walk &walk, int dirfd, unsigned serial, const char *name,
                       const struct stat &st) {
    qvl_candidate &c = walk.candidate;
    if (c.dirfd >= 0 && st.st_mtime >= c.mtime) return;
    if (passed_over(walk, st) || is_open(walk, st)) return;
    if (c.dirfd < 0 || c.dir_serial != serial) {
        if (c.dirfd >= 0) close(c.dirfd);
        c.dirfd = fcntl(dirfd, F_DUPFD_CLOEXEC, 0);
        if (c.dirfd < 0) return; // out of descriptors: none can be held, a later pass will do
        c.dir_serial = serial;
        c.dir_path = walk.path;
    }
    c.name = name;
    c.dev = st.st_dev;
    c.ino = st.st_ino;
    c.mtime = st.st_mtime;
}

// Reads one directory (fd, which it closes) in its own order, entering subdirectories as it
// meets them. Never follows a symbolic link and never leaves the root's file system. A
// subdirectory that vanishes or cannot be read is passed over; the result is the error that
// stopped reading this directory itself, or 0.
static int walk_dir(qvl_walk &walk, int fd) {
    unsigned serial = ++walk.serial;
    DIR *dir = fdopendir(fd);
    if (dir == nullptr) {
        int err = errno;
        close(fd);
        return err;
    }
    int dfd = dirfd(dir);
    errno = 0;
    while (struct dirent *e = readdir(dir)) {
        const char *name = e->d_name;
        struct stat st;
        if (strcmp(name, ".") == 0 || strcmp(name, "..") == 0 || e->d_type == DT_LNK ||
            fstatat(dfd, name, &st, AT_SYMLINK_NOFOLLOW) == -1 || st.st_dev != walk.root_dev ||
            S_ISLNK(st.st_mode)) {
            errno = 0;
            continue;
        }
        if (!S_ISDIR(st.st_mode)) {
            save_older(walk, dfd, serial, name, st);
        } else {
            int sub = openat(dfd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            struct stat opened;
            // The name may have been given to another directory since it was looked at.
            if (sub >= 0 && fstat(sub, &opened) == 0 && opened.st_dev == st.st_dev &&
                opened.st_ino == st.st_ino) {
                size_t len = walk.path.size();
                walk.path += '/';
                walk.path += name;
                walk_dir(walk, sub);
                walk.path.resize(len);
            } else if (sub >= 0) {
                close(sub);
            }
        }
        errno = 0;
    }
    int err = errno;
    closedir(dir);
    return err;
}

static void drop_candidate(qvl_candidate &c) {
    if (c.dirfd >= 0) close(c.dirfd);
    c = qvl_candidate();
}

// A test's pause between choosing the candidate and deleting it: the daemon writes the
// candidate's path into the FIFO, then waits until the test closes it again.
static void hook_before_delete(const char *fifo, const std::string &path) {
    if (fifo == nullptr) return;
    int fd = open(fifo, O_WRONLY | O_CLOEXEC);
    if (fd < 0) return;
    dprintf(fd, "%s\n", path.c_str());
    close(fd);
    fd = open(fifo, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    char buf[64];
    while (read(fd, buf, sizeof buf) > 0) {
    }
    close(fd);
}

static const int candidate_changed = 1;

// Deletes the candidate if its name still holds the same file and nobody opened it since
// the walk. 0 when deleted, candidate_changed when it is no longer the candidate, otherwise
// minus the errno of the deletion.
static int delete_candidate(qvl_open_files &files, const qvl_candidate &c) {
    pthread_mutex_lock(&files.lock);
    struct stat st;
    int rc = open_files_holds(files, c.dev, c.ino) ? candidate_changed
             : fstatat(c.dirfd, c.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == -1 ||
                     st.st_dev != c.dev || st.st_ino != c.ino
                 ? candidate_changed
             : unlinkat(c.dirfd, c.name.c_str(), 0) == -1 ? -errno
                                                          : 0;
    pthread_mutex_unlock(&files.lock);
    return rc;
}

// Deletes the oldest file under the root that this write has not yet failed to delete.
// Runs under reclaim_lock. Returns 0 after a deletion, otherwise minus errno: ENOENT when
// nothing was left to try, the last deletion's error when every try failed, or the error of
// a walk that could not read the root.
static int delete_oldest(std::vector<qvl_file_id> &tried) {
    qvl_state *state = qvl_data();
    struct stat root_st;
    int result = -ENOENT;
    for (;;) {
        qvl_walk walk;
        walk.passed_over = &tried;
        walk.open_files = &state->open_files;
        // A removed root lists as empty; it cannot be walked, and that is what the log says.
        int err = fstat(state->root_fd, &root_st) == -1 ? errno
                  : root_st.st_nlink == 0               ? ENOENT
                                                        : 0;
        walk.root_dev = root_st.st_dev;
        if (err == 0) {
            int fd = openat(state->root_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            err = fd < 0 ? errno : walk_dir(walk, fd);
        }
        qvl_candidate &c = walk.candidate;
        if (err != 0) {
            drop_candidate(c);
            qvl_log(LOG_ERR, "error ocurred: : %s\n", strerror(err));
            return -err;
        }
        if (c.dirfd < 0) return result;
        std::string path = std::string(state->rootdir) + c.dir_path + "/" + c.name;
        hook_before_delete(state->hook_fifo, path);
        int rc = delete_candidate(state->open_files, c);
        tried.push_back({c.dev, c.ino});
        if (rc == 0) qvl_forget_name((c.dir_path + "/" + c.name).c_str());
        drop_candidate(c);
        if (rc == 0) return 0;
        if (rc < 0) {
            qvl_log(LOG_WARNING, "cannot delete %s: %s\n", path.c_str(), strerror(-rc));
            result = rc;
        }
    }
}

// ---- Making room --------------------------------------------------------------------------

int with_room(const std::function<int()> &attempt, const std::function<bool()> &before_pass,
              bool deletion_errors) {
    int rc = attempt();
    if (rc != -ENOSPC) return rc;
    qvl_state *state = qvl_data();
    std::vector<qvl_file_id> tried; // for the rest of this request only
    pthread_mutex_lock(&state->reclaim_lock);
    // Another request's pass may have made room while this one waited for the lock: try
    // again before walking, so that each need costs one pass.
    while ((rc = attempt()) == -ENOSPC) {
        if (before_pass && !before_pass()) break;
        // The deletion is the daemon's own, whoever the request is for.
        identity_suspend();
        int deleted = delete_oldest(tried);
        if (int err = identity_resume()) {
            rc = err;
            break;
        }
        if (deleted != 0) {
            if (deletion_errors) rc = deleted;
            break;
        }
    }
    pthread_mutex_unlock(&state->reclaim_lock);
    return rc;
}

// ---- Writing ------------------------------------------------------------------------------

// What is left of one write request: data at offset, size bytes of which done are already on
// the device.
struct qvl_write_job {
    int fd;
    size_t size;
    size_t done;
    const char *mem;
    off_t offset;
};

// Writes what is left; 0 when all of it is on the device, otherwise minus the errno that
// stopped it. A short count is no answer: the write goes on until it fails.
static int write_rest(qvl_write_job &job) {
    while (job.done < job.size) {
        ssize_t n = pwrite(job.fd, job.mem + job.done, job.size - job.done,
                           job.offset + static_cast<off_t>(job.done));
        if (n == -1) return -errno;
        if (n == 0) return -EIO; // neither progress nor a reason: do not spin on it
        job.done += static_cast<size_t>(n);
    }
    return 0;
}

// Writes the whole request as its caller, reclaiming while the device is full; returns the
// byte count or minus errno. A pass that gives up (the request is larger than the device, or
// nothing could be deleted) ends the write with ENOSPC, or with the deletion's own result when
// deletion_errors is set; any other write error is returned as it is. Where part of the
// request is on the device, the writer is told that part, as a local write would: except for
// the kernel's write-back of mapped pages, which has no way to hear a short count and must
// see the error.
static int write_reclaiming(qvl_write_job &job, const fuse_file_info *fi, const char *pass_format,
                            bool deletion_errors) {
    qvl_identity id;
    if (int rc = as_caller(id, false)) return rc;
    int rc = with_room([&] { return write_rest(job); },
                       [&] {
                           qvl_log(LOG_INFO, pass_format, static_cast<long>(device_size()),
                                   static_cast<long>(job.size));
                           return static_cast<uint64_t>(job.size) <=
                                  static_cast<uint64_t>(device_size());
                       },
                       deletion_errors);
    as_daemon(id);
    if (rc == 0 || (job.done > 0 && !fi->writepage)) return static_cast<int>(job.done);
    return rc;
}

int qvl_write(const char *, const char *buf, size_t size, off_t offset, struct fuse_file_info *fi) {
    qvl_write_job job = {fd_of(fi), size, 0, buf, offset};
    return write_reclaiming(job, fi, "device_size: %ld; size: %ld\n", true);
}

// The request's data may still sit in the pipe FUSE read it into (with -o splice_read). Read
// from a pipe is gone from it, so a write that must be tried again after a pass could not get
// it back: such data is first taken into memory, and every try writes from there.
int qvl_write_buf(const char *, struct fuse_bufvec *buf, off_t offset, struct fuse_file_info *fi) {
    size_t size = fuse_buf_size(buf);
    const fuse_buf &first = buf->buf[0];
    if (buf->count == 1 && buf->idx == 0 && buf->off == 0 && (first.flags & FUSE_BUF_IS_FD) == 0) {
        qvl_write_job job = {fd_of(fi), size, 0, static_cast<const char *>(first.mem), offset};
        return write_reclaiming(job, fi, "device_size: %ld; fuse_buf_size(buf): %ld\n", false);
    }
    char *copy = static_cast<char *>(malloc(size > 0 ? size : 1));
    if (copy == nullptr) return -ENOMEM;
    fuse_bufvec dst = FUSE_BUFVEC_INIT(size);
    dst.buf[0].mem = copy;
    size_t taken = 0;
    while (taken < size) {
        ssize_t n = fuse_buf_copy(&dst, buf, static_cast<fuse_buf_copy_flags>(0));
        if (n <= 0) break;
        taken += static_cast<size_t>(n);
    }
    int rc = -EIO;
    if (taken > 0 || size == 0) {
        qvl_write_job job = {fd_of(fi), taken, 0, copy, offset};
        rc = write_reclaiming(job, fi, "device_size: %ld; fuse_buf_size(buf): %ld\n", false);
    }
    free(copy);
    return rc;
}
