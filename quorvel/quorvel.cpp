// quorvel: a FUSE pass-through file system that mirrors one root directory at a mount point
// and, when a write finds the device full, deletes the oldest plain file under the root and
// writes again, one file per pass. The mounted tree is a rotating store: it always keeps the
// newest data.

#define FUSE_USE_VERSION 29

#include <fuse.h>

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <malloc.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

// The one state record of a mount, handed to FUSE as its private data.
struct qvl_state {
  char *rootdir;                     // canonical absolute root, from realpath; read-only
  char candidate_path[PATH_MAX];     // oldest plain file found by the current walk
  int32_t candidate_count;           // 0: no candidate yet
  time_t candidate_mtime;            // its modification second
  pthread_mutex_t reclaim_lock;      // one reclamation (walk + deletion) at a time
  dev_t writing_dev;                 // the file the reclaiming write goes to: deleting it
  ino_t writing_ino;                 // would lose the data the retry reports as written
};

// An open directory: the stream and the entry FUSE could not take in its last reply.
struct qvl_dirp {
  DIR *dp;
  struct dirent *entry;
  off_t offset;  // position of the next entry to hand out
};

static qvl_state *qvl_data() {
  return static_cast<qvl_state *>(fuse_get_context()->private_data);
}

// A system call's outcome as FUSE wants it: 0, or the negated errno it left.
static int sys_result(int rc) { return rc == -1 ? -errno : 0; }

// The backing descriptor lives in fh, widened with its sign; the low 32 bits are the fd.
static int fd_of(const fuse_file_info *fi) { return static_cast<int>(fi->fh); }

static qvl_dirp *get_dirp(const fuse_file_info *fi) {
  return reinterpret_cast<qvl_dirp *>(static_cast<uintptr_t>(fi->fh));
}

// Maps a FUSE path (it always begins with '/') to the backing path: the root followed
// directly by the path. A result that would not fit is refused rather than cut short,
// because a truncated path can name a different file.
static int fullpath(char fpath[PATH_MAX], const char *path) {
  const char *root = qvl_data()->rootdir;
  size_t root_len = strlen(root);
  size_t path_len = strlen(path);
  if (root_len + path_len >= PATH_MAX) return -ENAMETOOLONG;
  memcpy(fpath, root, root_len);
  memcpy(fpath + root_len, path, path_len + 1);
  return 0;
}

// ---- Pass-through operations --------------------------------------------------------------

static int qvl_getattr(const char *path, struct stat *statbuf) {
  char fpath[PATH_MAX];
  if (int rc = fullpath(fpath, path)) return rc;
  return sys_result(lstat(fpath, statbuf));
}

static int qvl_fgetattr(const char *, struct stat *statbuf, struct fuse_file_info *fi) {
  return sys_result(fstat(fd_of(fi), statbuf));
}

static int qvl_access(const char *path, int mask) {
  char fpath[PATH_MAX];
  if (int rc = fullpath(fpath, path)) return rc;
  return sys_result(access(fpath, mask));
}

static int qvl_readlink(const char *path, char *link, size_t size) {
  char fpath[PATH_MAX];
  if (int rc = fullpath(fpath, path)) return rc;
  if (size == 0) return -EINVAL;
  ssize_t len = readlink(fpath, link, size - 1);
  if (len == -1) return -errno;
  link[len] = '\0';
  return 0;
}

static int qvl_mknod(const char *path, mode_t mode, dev_t dev) {
  char fpath[PATH_MAX];
  if (int rc = fullpath(fpath, path)) return rc;
  if ((mode & S_IFMT) == S_IFIFO) return sys_result(mkfifo(fpath, mode));
  return sys_result(mknod(fpath, mode, dev));
}

static int qvl_mkdir(const char *path, mode_t mode) {
  char fpath[PATH_MAX];
  if (int rc = fullpath(fpath, path)) return rc;
  return sys_result(mkdir(fpath, mode));
}

static int qvl_unlink(const char *path) {
  char fpath[PATH_MAX];
  if (int rc = fullpath(fpath, path)) return rc;
  return sys_result(unlink(fpath));
}

static int qvl_rmdir(const char *path) {
  char fpath[PATH_MAX];
  if (int rc = fullpath(fpath, path)) return rc;
  return sys_result(rmdir(fpath));
}

// The link's content is stored as given (a relative target stays relative); only the new
// link's own location is mapped under the root.
static int qvl_symlink(const char *content, const char *link) {
  char flink[PATH_MAX];
  if (int rc = fullpath(flink, link)) return rc;
  return sys_result(symlink(content, flink));
}

static int qvl_rename(const char *path, const char *newpath) {
  char fpath[PATH_MAX];
  char fnewpath[PATH_MAX];
  if (int rc = fullpath(fpath, path)) return rc;
  if (int rc = fullpath(fnewpath, newpath)) return rc;
  return sys_result(rename(fpath, fnewpath));
}

static int qvl_link(const char *path, const char *newpath) {
  char fpath[PATH_MAX];
  char fnewpath[PATH_MAX];
  if (int rc = fullpath(fpath, path)) return rc;
  if (int rc = fullpath(fnewpath, newpath)) return rc;
  return sys_result(link(fpath, fnewpath));
}

static int qvl_chmod(const char *path, mode_t mode) {
  char fpath[PATH_MAX];
  if (int rc = fullpath(fpath, path)) return rc;
  return sys_result(chmod(fpath, mode));
}

// A symbolic link's own owner is changed, never its target's.
static int qvl_chown(const char *path, uid_t uid, gid_t gid) {
  char fpath[PATH_MAX];
  if (int rc = fullpath(fpath, path)) return rc;
  return sys_result(lchown(fpath, uid, gid));
}

static int qvl_truncate(const char *path, off_t newsize) {
  char fpath[PATH_MAX];
  if (int rc = fullpath(fpath, path)) return rc;
  return sys_result(truncate(fpath, newsize));
}

static int qvl_ftruncate(const char *, off_t newsize, struct fuse_file_info *fi) {
  return sys_result(ftruncate(fd_of(fi), newsize));
}

static int qvl_open(const char *path, struct fuse_file_info *fi) {
  char fpath[PATH_MAX];
  if (int rc = fullpath(fpath, path)) return rc;
  int fd = open(fpath, fi->flags);
  if (fd == -1) return -errno;
  fi->fh = static_cast<uint64_t>(static_cast<int64_t>(fd));
  return 0;
}

static int qvl_create(const char *path, mode_t mode, struct fuse_file_info *fi) {
  char fpath[PATH_MAX];
  if (int rc = fullpath(fpath, path)) return rc;
  int fd = open(fpath, fi->flags, mode);
  if (fd == -1) return -errno;
  fi->fh = static_cast<uint64_t>(static_cast<int64_t>(fd));
  return 0;
}

static int qvl_read(const char *, char *buf, size_t size, off_t offset,
                    struct fuse_file_info *fi) {
  ssize_t n = pread(fd_of(fi), buf, size, offset);
  return n == -1 ? -errno : static_cast<int>(n);
}

// Hands FUSE a description of the read instead of the data: FUSE reads from the descriptor
// itself (and can splice), and frees the vector.
[[maybe_unused]] static int qvl_read_buf(const char *, struct fuse_bufvec **bufp, size_t size,
                                         off_t offset, struct fuse_file_info *fi) {
  auto *src = static_cast<fuse_bufvec *>(malloc(sizeof(fuse_bufvec)));
  if (src == nullptr) return -ENOMEM;
  src->count = 1;
  src->idx = 0;
  src->off = 0;
  src->buf[0].size = size;
  src->buf[0].flags = static_cast<fuse_buf_flags>(FUSE_BUF_IS_FD | FUSE_BUF_FD_SEEK);
  src->buf[0].mem = nullptr;
  src->buf[0].fd = fd_of(fi);
  src->buf[0].pos = offset;
  *bufp = src;
  return 0;
}

static int qvl_statfs(const char *path, struct statvfs *statv) {
  char fpath[PATH_MAX];
  if (int rc = fullpath(fpath, path)) return rc;
  return sys_result(statvfs(fpath, statv));
}

// Called at every close of a user descriptor; the backing descriptor must stay open until
// release, so only a duplicate is closed, to surface errors a close would report.
static int qvl_flush(const char *, struct fuse_file_info *fi) {
  int dupfd = dup(fd_of(fi));
  if (dupfd == -1) return -errno;
  return sys_result(close(dupfd));
}

static int qvl_release(const char *, struct fuse_file_info *fi) {
  close(fd_of(fi));
  return 0;
}

static int qvl_fsync(const char *, int, struct fuse_file_info *fi) {
  return sys_result(fsync(fd_of(fi)));
}

static int qvl_flock(const char *, struct fuse_file_info *fi, int op) {
  return sys_result(flock(fd_of(fi), op));
}

static int qvl_opendir(const char *path, struct fuse_file_info *fi) {
  char fpath[PATH_MAX];
  if (int rc = fullpath(fpath, path)) return rc;
  auto *d = static_cast<qvl_dirp *>(malloc(sizeof(qvl_dirp)));
  if (d == nullptr) return -ENOMEM;
  d->dp = opendir(fpath);
  if (d->dp == nullptr) {
    int rc = -errno;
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

// Keeps the state record given to fuse_main_real as the private data of every request.
static void *qvl_init(struct fuse_conn_info *) { return fuse_get_context()->private_data; }

// ---- Space reclamation --------------------------------------------------------------------

// Capacity of the device that holds the root (not its free space), or minus errno.
// f_blocks counts fragments of f_frsize bytes.
static int64_t device_size() {
  struct statvfs sv;
  if (statvfs(qvl_data()->rootdir, &sv) == -1) return -errno;
  return static_cast<int64_t>(sv.f_frsize) * static_cast<int64_t>(sv.f_blocks);
}

// Walk visitor: keeps the strictly oldest plain file, by modification second; of equal
// seconds the one visited first stays. Never cuts the walk short.
static int save_older(const char *fpath, const struct stat *sb, int typeflag, struct FTW *) {
  if (typeflag != FTW_F) return 0;
  qvl_state *state = qvl_data();
  if (sb->st_dev == state->writing_dev && sb->st_ino == state->writing_ino) return 0;
  if (state->candidate_count != 0 && sb->st_mtime >= state->candidate_mtime) return 0;
  size_t len = strlen(fpath);
  if (len >= sizeof state->candidate_path) return 0;  // would be cut short: skip, never guess
  memcpy(state->candidate_path, fpath, len + 1);
  state->candidate_mtime = sb->st_mtime;
  state->candidate_count++;
  return 0;
}

static const char *hook_fifo;

// A test's pause between choosing the candidate and deleting it.
static void hook_before_delete(const char *path) {
  if (hook_fifo == nullptr) return;
  int fd = open(hook_fifo, O_WRONLY);
  if (fd < 0) return;
  dprintf(fd, "%s\n", path);
  close(fd);
  fd = open(hook_fifo, O_RDONLY);
  if (fd < 0) return;
  char buf[64];
  while (read(fd, buf, sizeof buf) > 0) {
  }
  close(fd);
}

// Deletes the oldest plain file on the root's file system. Runs under reclaim_lock.
static int delete_oldest() {
  qvl_state *state = qvl_data();
  // A candidate kept from a failed pass may have vanished since; starting from it would
  // make every later pass retry the same dead path.
  state->candidate_count = 0;
  if (nftw(state->rootdir, save_older, 16, FTW_PHYS | FTW_MOUNT) != 0) {
    int err = errno;
    perror("error ocurred: ");
    return -err;
  }
  if (state->candidate_count == 0) return -ENOENT;
  hook_before_delete(state->candidate_path);
  if (unlink(state->candidate_path) == -1) return -errno;
  state->candidate_count = 0;
  return 0;
}

// One reclamation pass on behalf of a write to fd. Writes that do not reclaim never take
// the lock.
static int reclaim_for(int fd) {
  qvl_state *state = qvl_data();
  struct stat st;
  pthread_mutex_lock(&state->reclaim_lock);
  if (fstat(fd, &st) == 0) {
    state->writing_dev = st.st_dev;
    state->writing_ino = st.st_ino;
  } else {
    state->writing_dev = 0;
    state->writing_ino = 0;  // no file has inode 0: nothing excluded
  }
  int rc = delete_oldest();
  pthread_mutex_unlock(&state->reclaim_lock);
  return rc;
}

[[maybe_unused]] static int qvl_write(const char *, const char *buf, size_t size, off_t offset,
                                      struct fuse_file_info *fi) {
  int fd = fd_of(fi);
  ssize_t n = pwrite(fd, buf, size, offset);
  while (n == -1 && errno == ENOSPC) {
    fprintf(stderr, "device_size: %ld; size: %ld\n", static_cast<long>(device_size()),
            static_cast<long>(size));
    if (static_cast<uint64_t>(size) > static_cast<uint64_t>(device_size())) return -ENOSPC;
    if (int rc = reclaim_for(fd)) return rc;
    n = pwrite(fd, buf, size, offset);
  }
  return n == -1 ? -errno : static_cast<int>(n);
}

[[maybe_unused]] static int qvl_write_buf(const char *, struct fuse_bufvec *buf, off_t offset,
                                          struct fuse_file_info *fi) {
  int fd = fd_of(fi);
  size_t size = fuse_buf_size(buf);
  fuse_bufvec dst;
  dst.count = 1;
  dst.idx = 0;
  dst.off = 0;
  dst.buf[0].size = size;
  dst.buf[0].flags = static_cast<fuse_buf_flags>(FUSE_BUF_IS_FD | FUSE_BUF_FD_SEEK);
  dst.buf[0].mem = nullptr;
  dst.buf[0].fd = fd;
  dst.buf[0].pos = offset;
  // A copy that fails before moving a byte leaves both vectors as they were, so the same
  // pair is simply copied again after a deletion.
  ssize_t n = fuse_buf_copy(&dst, buf, FUSE_BUF_SPLICE_NONBLOCK);
  while (n == -ENOSPC) {
    fprintf(stderr, "device_size: %ld; fuse_buf_size(buf): %ld\n",
            static_cast<long>(device_size()), static_cast<long>(size));
    if (static_cast<uint64_t>(device_size()) < static_cast<uint64_t>(size)) break;
    if (reclaim_for(fd) != 0) break;
    n = fuse_buf_copy(&dst, buf, FUSE_BUF_SPLICE_NONBLOCK);
  }
  return static_cast<int>(n);
}

// ---- Operations table ---------------------------------------------------------------------

// Tests build a variant without the buffer-vector slots: FUSE then routes every read and
// write through qvl_read and qvl_write, which it never calls while read_buf and write_buf
// are filled.
static const struct fuse_operations qvl_oper = {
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
    .utimens = nullptr,
    .bmap = nullptr,
    .flag_nullpath_ok = 0,
    .flag_nopath = 0,
    .flag_utime_omit_ok = 0,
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

// ---- Entry --------------------------------------------------------------------------------

[[noreturn]] static void qvl_usage() {
  fputs("usage:  quorvel [FUSE and mount options] rootDir mountPoint\n", stderr);
  exit(1);
}

// True if the FUSE options among args[first, last) ask for allow_other ("-o a,b" or "-oa,b").
static bool wants_allow_other(char **args, int first, int last) {
  for (int i = first; i < last; i++) {
    const char *list = nullptr;
    if (strcmp(args[i], "-o") == 0 && i + 1 < last)
      list = args[++i];
    else if (strncmp(args[i], "-o", 2) == 0)
      list = args[i] + 2;
    if (list == nullptr) continue;
    for (const char *p = list; *p != '\0';) {
      size_t len = strcspn(p, ",");
      if (len == strlen("allow_other") && strncmp(p, "allow_other", len) == 0) return true;
      p += len;
      if (*p == ',') p++;
    }
  }
  return false;
}

int main(int argc, char *argv[]) {
  hook_fifo = getenv("QVL_HOOK_BEFORE_DELETE");
  umask(0);  // the modes FUSE hands to create, mkdir and mknod already carry the caller's mask
  fprintf(stderr, "Fuse library version %d.%d\n", FUSE_USE_VERSION / 10, FUSE_USE_VERSION % 10);
  if (argc <= 2 || argv[argc - 2][0] == '-' || argv[argc - 1][0] == '-') qvl_usage();

  auto *state = static_cast<qvl_state *>(calloc(1, sizeof(qvl_state)));
  if (state == nullptr) {
    perror("main calloc");
    abort();
  }
  const char *root_arg = argv[argc - 2];
  state->rootdir = realpath(root_arg, nullptr);
  struct stat root_stat;
  int root_err = state->rootdir == nullptr                ? errno
                 : stat(state->rootdir, &root_stat) == -1 ? errno
                 : !S_ISDIR(root_stat.st_mode)            ? ENOTDIR
                                                          : 0;
  if (root_err != 0) {
    fprintf(stderr, "quorvel: cannot use root directory '%s': %s\n", root_arg,
            strerror(root_err));
    free(state->rootdir);
    free(state);
    return 1;
  }

  // FUSE sees the options followed by the mount point only. With allow_other every local
  // user reaches the files through this daemon's rights, so the kernel must check the
  // caller's permissions first.
  std::vector<char *> fuse_args(argv, argv + argc - 2);
  static char opt_flag[] = "-o";
  static char opt_default_permissions[] = "default_permissions";
  if (wants_allow_other(argv, 1, argc - 2)) {
    fuse_args.push_back(opt_flag);
    fuse_args.push_back(opt_default_permissions);
  }
  fuse_args.push_back(argv[argc - 1]);
  int fuse_argc = static_cast<int>(fuse_args.size());
  fuse_args.push_back(nullptr);

  fprintf(stderr, "rootdir: %s\n", state->rootdir);
  state->candidate_count = 0;
  pthread_mutex_init(&state->reclaim_lock, nullptr);

  // Every read that read_buf describes by descriptor is copied by FUSE into a page-aligned
  // buffer of up to 128 KiB, allocated and freed per request. Left to glibc's defaults such
  // a buffer is mapped and unmapped each time (page faults and TLB shootdowns on every
  // read); from the heap it is reused.
  mallopt(M_MMAP_THRESHOLD, 1 << 20);
  mallopt(M_TRIM_THRESHOLD, 8 << 20);

  int rc = fuse_main_real(fuse_argc, fuse_args.data(), &qvl_oper, sizeof(qvl_oper), state);

  // The request loop is over; release what the mount used so a leak checker sees no loss.
  pthread_mutex_destroy(&state->reclaim_lock);
  free(state->rootdir);
  free(state);
  return rc;
}
