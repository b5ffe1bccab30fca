// Pass-through operations. Each resolves its path beneath the root and acts on the last name
// with the matching *at call, never following a symbolic link there either (the kernel has
// already followed every link the caller's path meant to follow), or uses the descriptor or
// directory handle that an earlier open stored in the request's file info. Every call by path
// runs as the request's caller, so the backing file system checks the caller's rights on what
// is really there; the calls that make a new name make room first when the device is full.

#include "operations.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "batch.h"
#include "beneath.h"
#include "file_handle.h"
#include "identity.h"
#include "kept_pages.h"
#include "kernel_names.h"
#include "reclaim.h"

// A system call's outcome as FUSE wants it: 0, or the negated errno it left.
static int sys_result(int rc) {
    return rc == -1 ? -errno : 0;
}

// Runs call() as the request's caller.
template <typename Call> static int as_caller_call(Call call) {
    qvl_identity id;
    if (int rc = as_caller(id)) return rc;
    int rc = call();
    as_daemon(id);
    return rc;
}

// Runs call(dirfd, name) as the caller on the object path names beneath the root (the caller
// must be able to search every directory on the way); call returns what the operation returns
// to FUSE.
template <typename Call> static int at_call(const char *path, Call call) {
    return as_caller_call([&] {
        qvl_at at;
        if (int rc = beneath(path, at)) return rc;
        int rc = call(at.dirfd, at.name);
        beneath_done(at);
        return rc;
    });
}

template <typename Call> static int at_call2(const char *from, const char *to, Call call) {
    return as_caller_call([&] {
        qvl_at a, b;
        if (int rc = beneath(from, a)) return rc;
        int rc = beneath(to, b);
        if (rc == 0) {
            rc = call(a.dirfd, a.name, b.dirfd, b.name);
            beneath_done(b);
        }
        beneath_done(a);
        return rc;
    });
}

// A system call that makes a new name, with room made for it while the device is full (of
// blocks or of inodes).
template <typename Call> static int making_room(Call call) {
    return with_room([&] { return sys_result(call()); });
}

// A descriptor opened for a request, unless it reaches into the descriptors kept back for the
// reclamation walk: then it is closed again and the caller hears that the daemon has too
// many files open, rather than every writer hearing that nothing can be deleted.
static int kept_below_reserve(int fd) {
    if (fd < 0 || fd < qvl_data()->fd_ceiling) return fd;
    close(fd);
    errno = EMFILE;
    return -1;
}

// An object opened without following a link and without reading or writing it (O_PATH),
// for the calls that have no *at form; closed again after call(fd).
template <typename Call> static int path_call(const char *path, Call call) {
    return at_call(path, [&](int dir, const char *name) {
        int fd = openat(dir, name, O_PATH | O_NOFOLLOW | O_CLOEXEC);
        if (fd == -1) return -errno;
        int rc = call(fd);
        close(fd);
        return rc;
    });
}

// ---- Attributes ---------------------------------------------------------------------------

// A file whose every name is gone while it is still open through the mount (deleted behind
// the mount's back) is described by its open descriptor, as fstat on a local file would: to
// the process that holds it open only. To everyone else the name is gone, and can be made
// again.
static int qvl_getattr(const char *path, struct stat *st) {
    int rc = at_call(path, [&](int dir, const char *name) {
        return sys_result(fstatat(dir, name, st, AT_SYMLINK_NOFOLLOW));
    });
    if (rc == -ENOENT)
        rc = open_files_stat_unlinked(qvl_data()->open_files, path, fuse_get_context()->pid, st);
    return rc;
}

static int qvl_fgetattr(const char *, struct stat *st, struct fuse_file_info *fi) {
    return sys_result(fstat(fd_of(fi), st));
}

static int qvl_access(const char *path, int mask) {
    return at_call(path, [&](int dir, const char *name) {
        // AT_EACCESS: the identity taken on for the caller, not the daemon's real one.
        return sys_result(faccessat(dir, name, mask, AT_SYMLINK_NOFOLLOW | AT_EACCESS));
    });
}

static int qvl_readlink(const char *path, char *link, size_t size) {
    if (size == 0) return -EINVAL;
    return at_call(path, [&](int dir, const char *name) {
        ssize_t len = readlinkat(dir, name, link, size - 1);
        if (len == -1) return -errno;
        link[len] = '\0';
        return 0;
    });
}

// The kernel resolves a link before it asks to change the mode, so what arrives names the
// target; a link standing there now was swapped in and is refused.
static int qvl_chmod(const char *path, mode_t mode) {
    return at_call(path, [&](int dir, const char *name) {
        return sys_result(fchmodat(dir, name, mode, AT_SYMLINK_NOFOLLOW));
    });
}

// A symbolic link's own owner is changed, never its target's.
static int qvl_chown(const char *path, uid_t uid, gid_t gid) {
    return at_call(path, [&](int dir, const char *name) {
        return sys_result(fchownat(dir, name, uid, gid, AT_SYMLINK_NOFOLLOW));
    });
}

// Nanoseconds, UTIME_NOW and UTIME_OMIT pass through as given.
static int qvl_utimens(const char *path, const struct timespec times[2]) {
    int rc = at_call(path, [&](int dir, const char *name) {
        return sys_result(utimensat(dir, name, times, AT_SYMLINK_NOFOLLOW));
    });
    if (rc == 0) batch_retimed(path);
    return rc;
}

// truncate has no *at form: the file is opened for writing, as the caller, which asks for the
// same right truncate does, and cut through the descriptor. It is looked at first without
// opening it, so that no device or FIFO is opened for a call that could never act on one.
static int qvl_truncate(const char *path, off_t size) {
    return at_call(path, [&](int dir, const char *name) {
        struct stat st;
        if (fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == -1) return -errno;
        if (S_ISLNK(st.st_mode)) return -ELOOP;
        if (S_ISDIR(st.st_mode)) return -EISDIR;
        if (!S_ISREG(st.st_mode)) return -EINVAL;
        int fd = openat(dir, name, O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd == -1) return -errno;
        struct stat opened;
        int rc = fstat(fd, &opened) == -1  ? -errno
                 : !S_ISREG(opened.st_mode) ? -EINVAL
                                            : sys_result(ftruncate(fd, size));
        close(fd);
        return rc;
    });
}

static int qvl_ftruncate(const char *, off_t size, struct fuse_file_info *fi) {
    return sys_result(ftruncate(fd_of(fi), size));
}

static int qvl_statfs(const char *path, struct statvfs *statv) {
    return path_call(path, [&](int fd) { return sys_result(fstatvfs(fd, statv)); });
}

// ---- Names --------------------------------------------------------------------------------

static int qvl_mknod(const char *path, mode_t mode, dev_t dev) {
    return at_call(path, [&](int dir, const char *name) {
        return making_room([&] {
            if ((mode & S_IFMT) == S_IFIFO) return mkfifoat(dir, name, mode);
            return mknodat(dir, name, mode, dev);
        });
    });
}

static int qvl_mkdir(const char *path, mode_t mode) {
    return at_call(path, [&](int dir, const char *name) {
        return making_room([&] { return mkdirat(dir, name, mode); });
    });
}

static int qvl_unlink(const char *path) {
    return at_call(path,
                   [&](int dir, const char *name) { return sys_result(unlinkat(dir, name, 0)); });
}

static int qvl_rmdir(const char *path) {
    return at_call(path, [&](int dir, const char *name) {
        return sys_result(unlinkat(dir, name, AT_REMOVEDIR));
    });
}

// The link's content is stored as given (a relative target stays relative); only the new
// link's own location is resolved beneath the root.
static int qvl_symlink(const char *content, const char *link) {
    return at_call(link, [&](int dir, const char *name) {
        return making_room([&] { return symlinkat(content, dir, name); });
    });
}

static int qvl_rename(const char *from, const char *to) {
    int rc = at_call2(from, to, [](int fdir, const char *fname, int tdir, const char *tname) {
        return making_room([&] { return renameat(fdir, fname, tdir, tname); });
    });
    if (rc == 0) open_files_renamed(qvl_data()->open_files, from, to);
    if (rc == 0) batch_renamed(from, to);
    return rc;
}

static int qvl_link(const char *from, const char *to) {
    int rc = at_call2(from, to, [](int fdir, const char *fname, int tdir, const char *tname) {
        return making_room([&] { return linkat(fdir, fname, tdir, tname, 0); });
    });
    if (rc == 0) batch_linked(from, to);
    return rc;
}

// ---- Open files ---------------------------------------------------------------------------

// A reclamation can delete the file between its opening and its entry in the open-file
// table; the table then refuses it. An existing file is gone, as if deleted just before; a
// file being created is simply created again.
static int open_beneath(const char *path, int flags, mode_t mode, struct fuse_file_info *fi) {
    return at_call(path, [&](int dir, const char *name) {
        for (int tries = 0;; tries++) {
            int fd = -1;
            int rc = with_room([&] {
                fd = kept_below_reserve(openat(dir, name, flags | O_NOFOLLOW | O_CLOEXEC, mode));
                return fd == -1 ? -errno : 0;
            });
            if (rc != 0) return rc;
            struct stat st;
            rc = open_files_add(qvl_data()->open_files, fd, path, fuse_get_context()->pid, st);
            if (rc == 0) {
                fi->fh = handle_of(fd);
                // FUSE's own judgement may keep the pages as well; it never drops them here.
                if (qvl_data()->keep_pages && unchanged_since_last_open(path, st))
                    fi->keep_cache = 1;
                return 0;
            }
            close(fd);
            if (rc != -ENOENT || (flags & O_CREAT) == 0 || tries == 3) return rc;
        }
    });
}

static int qvl_open(const char *path, struct fuse_file_info *fi) {
    return open_beneath(path, fi->flags, 0, fi);
}

static int qvl_create(const char *path, mode_t mode, struct fuse_file_info *fi) {
    return open_beneath(path, fi->flags, mode, fi);
}

static int qvl_read(const char *, char *buf, size_t size, off_t offset, struct fuse_file_info *fi) {
    ssize_t n = pread(fd_of(fi), buf, size, offset);
    return n == -1 ? -errno : static_cast<int>(n);
}

// With splicing on, FUSE is handed a description of the read instead of the data and moves
// it from the descriptor itself. Otherwise the data is read here into a plain buffer that FUSE
// sends as it is and frees: for FUSE to read the descriptor itself costs it a page-aligned
// buffer per request, which measured dearer than this read.
[[maybe_unused]] static int qvl_read_buf(const char *, struct fuse_bufvec **bufp, size_t size,
                                         off_t offset, struct fuse_file_info *fi) {
    auto *src = static_cast<fuse_bufvec *>(malloc(sizeof(fuse_bufvec)));
    if (src == nullptr) return -ENOMEM;
    if (qvl_data()->splice_replies) {
        *src = descriptor_bufvec(fd_of(fi), size, offset);
        *bufp = src;
        return 0;
    }
    void *mem = malloc(size);
    ssize_t n = mem == nullptr ? -1 : pread(fd_of(fi), mem, size, offset);
    if (n == -1) {
        int err = mem == nullptr ? ENOMEM : errno;
        free(mem);
        free(src);
        return -err;
    }
    *src = FUSE_BUFVEC_INIT(static_cast<size_t>(n));
    src->buf[0].mem = mem;
    *bufp = src;
    return 0;
}

// Called at every close of a user descriptor; the backing descriptor must stay open until
// release, so only a duplicate is closed, to surface errors a close would report. Where no
// close can report one, the kernel is told that there is no flush: it then stops sending
// them, and a close through the mount costs its caller one round trip less.
static int qvl_flush(const char *, struct fuse_file_info *fi) {
    if (!qvl_data()->flush_needed) return -ENOSYS;
    int dupfd = dup(fd_of(fi));
    if (dupfd == -1) return -errno;
    return sys_result(close(dupfd));
}

static int qvl_release(const char *, struct fuse_file_info *fi) {
    open_files_remove(qvl_data()->open_files, fd_of(fi));
    close(fd_of(fi));
    return 0;
}

static int qvl_fsync(const char *, int, struct fuse_file_info *fi) {
    return sys_result(fsync(fd_of(fi)));
}

static int qvl_flock(const char *, struct fuse_file_info *fi, int op) {
    return sys_result(flock(fd_of(fi), op));
}

// ---- Directories --------------------------------------------------------------------------

// An open directory: the stream and the entry FUSE could not take in its last reply.
struct qvl_dirp {
    DIR *dp;
    struct dirent *entry;
    off_t offset; // position of the next entry to hand out
};

static qvl_dirp *get_dirp(const fuse_file_info *fi) {
    return reinterpret_cast<qvl_dirp *>(static_cast<uintptr_t>(fi->fh));
}

static int qvl_opendir(const char *path, struct fuse_file_info *fi) {
    auto *d = static_cast<qvl_dirp *>(malloc(sizeof(qvl_dirp)));
    if (d == nullptr) return -ENOMEM;
    int rc = at_call(path, [&](int dir, const char *name) {
        int fd = kept_below_reserve(
            openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (fd == -1) return -errno;
        d->dp = fdopendir(fd);
        if (d->dp != nullptr) return 0;
        int err = errno;
        close(fd);
        return -err;
    });
    if (rc != 0) {
        free(d);
        return rc;
    }
    d->offset = 0;
    d->entry = nullptr;
    fi->fh = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(d));
    return 0;
}

// Offset mode: each entry goes to FUSE with the position of the entry after it. An entry
// that does not fit into the reply stays pending and opens the next reply, so a listing
// larger than one reply loses and repeats nothing.
static int qvl_readdir(const char *, void *buf, fuse_fill_dir_t filler, off_t offset,
                       struct fuse_file_info *fi) {
    qvl_dirp *d = get_dirp(fi);
    if (offset != d->offset) {
        seekdir(d->dp, offset);
        d->entry = nullptr;
        d->offset = offset;
    }
    for (;;) {
        if (d->entry == nullptr) {
            d->entry = readdir(d->dp);
            if (d->entry == nullptr) break;
        }
        struct stat st;
        memset(&st, 0, sizeof st);
        st.st_ino = d->entry->d_ino;
        st.st_mode = static_cast<mode_t>(d->entry->d_type) << 12;
        off_t next = telldir(d->dp);
        if (filler(buf, d->entry->d_name, &st, next) != 0) break;
        d->entry = nullptr;
        d->offset = next;
    }
    return 0;
}

static int qvl_releasedir(const char *, struct fuse_file_info *fi) {
    qvl_dirp *d = get_dirp(fi);
    closedir(d->dp);
    free(d);
    return 0;
}

// Keeps the state record given to fuse_setup as the private data of every request.
static void *qvl_init(struct fuse_conn_info *conn) {
    auto *state = static_cast<qvl_state *>(fuse_get_context()->private_data);
    // Set by -o splice_write, before the first request.
    state->splice_replies = (conn->want & FUSE_CAP_SPLICE_WRITE) != 0;
    kernel_names_start(*state);
    batch_start(*state);
    reserve_start(*state);
    return state;
}


// ---- Operations table ---------------------------------------------------------------------

// Every slot is listed, in the structure's order: under -Wextra gcc 12 reports each slot a
// designated initializer leaves out (missing-field-initializers), and C++ wants the order.
//
// The handlers that take a file handle never use their path: FUSE may pass none
// (flag_nullpath_ok, for a file whose name went while it was open) and need not build one
// (flag_nopath).
//
// Tests build a variant without the buffer-vector slots: FUSE then routes every read and
// write through qvl_read and qvl_write, which it never calls while read_buf and write_buf
// are filled.
const struct fuse_operations qvl_oper = {
    .getattr = qvl_getattr,
    .readlink = qvl_readlink,
    .getdir = nullptr,
    .mknod = qvl_mknod,
    .mkdir = qvl_mkdir,
    .unlink = qvl_unlink,
    .rmdir = qvl_rmdir,
    .symlink = qvl_symlink,
    .rename = qvl_rename,
    .link = qvl_link,
    .chmod = qvl_chmod,
    .chown = qvl_chown,
    .truncate = qvl_truncate,
    .utime = nullptr,
    .open = qvl_open,
    .read = qvl_read,
    .write = qvl_write,
    .statfs = qvl_statfs,
    .flush = qvl_flush,
    .release = qvl_release,
    .fsync = qvl_fsync,
    .setxattr = nullptr,
    .getxattr = nullptr,
    .listxattr = nullptr,
    .removexattr = nullptr,
    .opendir = qvl_opendir,
    .readdir = qvl_readdir,
    .releasedir = qvl_releasedir,
    .fsyncdir = nullptr,
    .init = qvl_init,
    .destroy = nullptr,
    .access = qvl_access,
    .create = qvl_create,
    .ftruncate = qvl_ftruncate,
    .fgetattr = qvl_fgetattr,
    .lock = nullptr,
    .utimens = qvl_utimens,
    .bmap = nullptr,
    .flag_nullpath_ok = 1,
    .flag_nopath = 1,
    .flag_utime_omit_ok = 1,
    .flag_reserved = 0,
    .ioctl = nullptr,
    .poll = nullptr,
#ifdef QVL_WITHOUT_BUF_OPS
    .write_buf = nullptr,
    .read_buf = nullptr,
#else
    .write_buf = qvl_write_buf,
    .read_buf = qvl_read_buf,
#endif
    .flock = qvl_flock,
    .fallocate = nullptr,
};
