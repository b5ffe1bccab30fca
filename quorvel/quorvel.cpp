// quorvel: a FUSE pass-through file system that mirrors one root directory at a mount point
// and, when a write finds the device full, deletes the oldest file under the root and writes
// again, one file per pass. The mounted tree is a rotating store: it always keeps the newest
// data.
//
// This file is the start-up: the command line, the state record and the hand-over to FUSE.

#include <fcntl.h>
#include <linux/magic.h>
#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "beneath.h"
#include "command_line.h"
#include "identity.h"
#include "kernel_names.h"
#include "log.h"
#include "operations.h"
#include "request_loop.h"
#include "state.h"
#include "walk.h"

qvl_state *qvl_data() {
    return static_cast<qvl_state *>(fuse_get_context()->private_data);
}

// Resolves and opens the root; 0, or the errno that makes it unusable.
static int open_root(qvl_state *state, const char *root_arg) {
    state->rootdir = realpath(root_arg, nullptr);
    if (state->rootdir == nullptr) return errno;
    state->root_fd = open(state->rootdir, O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (state->root_fd == -1) {
        struct stat st;
        return stat(state->rootdir, &st) == 0 && !S_ISDIR(st.st_mode) ? ENOTDIR : errno;
    }
    return 0;
}

// What FUSE is given: quorvel's defaults, then its options as the user placed them, and the
// mount point last. The defaults:
// - the kernel checks each caller's rights against the attributes it knows before a request
//   reaches the daemon (default_permissions, whatever the options say, so that no spelling of
//   allow_other goes without it);
// - true inode numbers in stat and readdir;
// - write requests of more than 4 KiB (in 4 KiB requests writing costs many times more; FUSE
//   has no option to turn this off again): 128 KiB, and up to 1 MiB where the request loop
//   agrees larger requests with the kernel;
// - a file's pages kept by the kernel from one open to the next while the file's size and
//   modification time stay the same, both taken from the newly opened descriptor at every
//   open (ac_attr_timeout=0), so that a file changed directly in the root is read anew at
//   its next open, never from the pages of its old content;
// - read replies spliced from the backing file to the kernel: the data is not copied
//   through the daemon, which saves it one copy of the data per read request.
// With allow_other every local user reaches the files through a daemon that often runs as
// root: set-user-ID programs and device nodes under the root then act for nobody unless the
// administrator allows them with quorvel's own options. They come last, so that FUSE's suid
// and dev (which mount.fuse adds to every fstab line) do not undo them.
static std::vector<char *> fuse_arguments(char *program, qvl_command_line &cl) {
    static char opt_flag[] = "-o";
    static char opt_defaults[] = "default_permissions,use_ino,readdir_ino,big_writes,auto_cache,"
                                 "ac_attr_timeout=0,splice_write";
    static char opt_suid[] = "suid", opt_nosuid[] = "nosuid";
    static char opt_dev[] = "dev", opt_nodev[] = "nodev";
    std::vector<char *> args = {program, opt_flag, opt_defaults};
    args.insert(args.end(), cl.options.begin(), cl.options.end());
    if (cl.allow_suid || cl.allow_other)
        args.insert(args.end(), {opt_flag, cl.allow_suid ? opt_suid : opt_nosuid});
    if (cl.allow_dev || cl.allow_other)
        args.insert(args.end(), {opt_flag, cl.allow_dev ? opt_dev : opt_nodev});
    args.push_back(const_cast<char *>(cl.mount_point));
    return args;
}

// A mount point inside the root would show the mount inside itself: every request that reaches
// it comes back to this daemon.
// True if the absolute, canonical path lies below the root (the root itself does not).
static bool below_root(const qvl_state *state, const std::string &path) {
    std::string root = state->rootdir;
    if (root.back() != '/') root += '/';
    return path.compare(0, root.size(), root) == 0;
}

static bool mount_point_inside_root(const qvl_state *state, const char *mount_point) {
    char *point = realpath(mount_point, nullptr);
    if (point == nullptr) return false; // FUSE says what is wrong with it
    bool inside = below_root(state, point);
    free(point);
    return inside;
}

// A root daemon that lets other users in runs each request with the caller's groups, which
// only /proc tells.
static bool callers_groups_readable() {
    return access("/proc/self/task", R_OK | X_OK) == 0;
}

// mountinfo writes a space, tab, newline or backslash in a path as a backslash and three
// octal digits.
static std::string mountinfo_path(const char *field) {
    std::string path;
    for (const char *p = field; *p != '\0'; p++) {
        if (p[0] == '\\' && p[1] >= '0' && p[1] <= '3' && p[2] >= '0' && p[2] <= '7' &&
            p[3] >= '0' && p[3] <= '7') {
            path += static_cast<char>((p[1] - '0') * 64 + (p[2] - '0') * 8 + (p[3] - '0'));
            p += 3;
        } else {
            path += *p;
        }
    }
    return path;
}

// True if some file system is mounted inside the root, or if that cannot be told.
static bool mounts_inside_root(const qvl_state *state) {
    FILE *info = fopen("/proc/self/mountinfo", "re");
    if (info == nullptr) return true;
    bool inside = false;
    char *line = nullptr;
    size_t cap = 0;
    while (!inside && getline(&line, &cap, info) != -1) {
        // Fields: mount id, parent id, major:minor, root within the file system, mount point.
        char *point = line;
        for (int i = 0; i < 4 && point != nullptr; i++)
            if ((point = strchr(point, ' ')) != nullptr) point++;
        if (point == nullptr) continue;
        point[strcspn(point, " \n")] = '\0';
        inside = below_root(state, mountinfo_path(point));
    }
    free(line);
    fclose(info);
    return inside;
}

// A close of a file on a network file system can report a write error that came late; on
// the local file systems named here a close never reports anything. A file system mounted
// inside the root later than this look is not seen by it.
static bool closes_report_errors(const qvl_state *state) {
    struct statfs sf;
    if (fstatfs(state->root_fd, &sf) != 0) return true;
    switch (static_cast<unsigned long>(sf.f_type)) {
    case TMPFS_MAGIC:
    case RAMFS_MAGIC:
    case EXT4_SUPER_MAGIC: // ext2 and ext3 too
    case XFS_SUPER_MAGIC:
        return mounts_inside_root(state);
    default:
        return true;
    }
}

// Each file open through the mount holds a descriptor: as many as the system lets the daemon
// have, less a reserve that the reclamation walk can always count on.
static int descriptor_ceiling() {
    struct rlimit lim;
    if (getrlimit(RLIMIT_NOFILE, &lim) != 0) return INT_MAX;
    if (lim.rlim_cur < lim.rlim_max) {
        lim.rlim_cur = lim.rlim_max;
        setrlimit(RLIMIT_NOFILE, &lim);
        getrlimit(RLIMIT_NOFILE, &lim);
    }
    const rlim_t reserve = 64;
    if (lim.rlim_cur == RLIM_INFINITY || lim.rlim_cur > static_cast<rlim_t>(INT_MAX)) return INT_MAX;
    return lim.rlim_cur > 2 * reserve ? static_cast<int>(lim.rlim_cur - reserve)
                                      : static_cast<int>(lim.rlim_cur / 2);
}

// Mounts, serves until the file system is unmounted, and unmounts; the exit status. What
// fuse_main would do, with one step between the end of the request loop and the release of
// the channel to the kernel: the thread that tells the kernel of reclaimed names is stopped
// while the channel it writes to still exists, and after the reserve's, which feeds it.
static int serve(int argc, char **argv, qvl_state *state) {
    char *mount_point = nullptr;
    int multithreaded = 0;
    fuse *f = fuse_setup(argc, argv, &qvl_oper, sizeof(qvl_oper), &mount_point, &multithreaded,
                         state);
    if (f == nullptr) return 1;
    int rc = multithreaded ? serve_requests(f) : fuse_loop(f);
    reserve_stop(*state); // its deletions tell the kernel of names too
    kernel_names_stop(*state);
    fuse_teardown(f, mount_point);
    return rc == -1 ? 1 : 0;
}

int main(int argc, char *argv[]) {
    qvl_command_line cl;
    bool complete = parse_command_line(argc, argv, cl);
    if (cl.help || cl.version) {
        if (cl.help)
            print_help(argv[0]);
        else
            print_version(argv[0]);
        return 0;
    }
    umask(0); // the modes FUSE hands to create, mkdir and mknod already carry the caller's mask
    // In the background standard error goes to /dev/null: the log goes to the system log too.
    if (!cl.foreground) {
        const char *socket = getenv("QVL_SYSLOG_SOCKET"); // tests point it at their own
        log_to_system(socket != nullptr ? socket : "/dev/log");
    }
    qvl_log(LOG_INFO, "Fuse library version %d.%d\n", FUSE_USE_VERSION / 10, FUSE_USE_VERSION % 10);
    if (cl.bad_reserve != nullptr)
        qvl_log(LOG_ERR, "quorvel: bad %.*s: give a size (8G, 512M) or a percentage (10%%)\n",
                static_cast<int>(strcspn(cl.bad_reserve, ",")), cl.bad_reserve);
    if (!complete) qvl_usage();

    auto *state = new (std::nothrow) qvl_state();
    if (state == nullptr) {
        perror("main calloc");
        abort();
    }
    if (int err = open_root(state, cl.root)) {
        qvl_log(LOG_ERR, "quorvel: cannot use root directory '%s': %s\n", cl.root, strerror(err));
        free(state->rootdir); // a failed open_root leaves no descriptor open
        delete state;
        return 1;
    }
    const char *refusal = nullptr;
    if (mount_point_inside_root(state, cl.mount_point))
        refusal = "quorvel: the mount point '%s' lies inside the root directory '%s'\n";
    else if (geteuid() == 0 && cl.allow_other && !callers_groups_readable())
        refusal = "quorvel: /proc is not mounted: the groups of the users that allow_other admits "
                  "cannot be read (mount point '%s', root directory '%s')\n";
    else if (!identity_init(state->daemon, geteuid() == 0))
        refusal = "quorvel: cannot read the daemon's capabilities (mount point '%s', root "
                  "directory '%s')\n";
    if (refusal != nullptr) {
        qvl_log(LOG_ERR, refusal, cl.mount_point, state->rootdir);
        close(state->root_fd);
        free(state->rootdir);
        delete state;
        return 1;
    }
    state->have_openat2 = beneath_probe(state->root_fd);
    state->root_mnt = mount_id(state->root_fd, "");
    state->hook_fifo = getenv("QVL_HOOK_BEFORE_DELETE");
    state->hook_descend_fifo = getenv("QVL_HOOK_BEFORE_DESCEND");
    state->reserve = cl.reserve;
    if (!reserve_prepare(*state)) {
        close(state->root_fd);
        free(state->rootdir);
        delete state;
        return 1;
    }
    state->fd_ceiling = descriptor_ceiling();
    state->flush_needed = closes_report_errors(state);
    state->keep_pages = cl.keep_pages;

    std::vector<char *> fuse_args = fuse_arguments(argv[0], cl);
    int fuse_argc = static_cast<int>(fuse_args.size());
    fuse_args.push_back(nullptr);

    qvl_log(LOG_INFO, "rootdir: %s\n", state->rootdir);
    pthread_mutex_init(&state->reclaim_lock, nullptr);
    open_files_init(state->open_files);
    const char *batch_size = getenv("QVL_BATCH_SIZE"); // tests: a small batch walks often
    batch_init(state->batch, batch_size != nullptr ? strtoul(batch_size, nullptr, 10)
                                                   : default_batch_size);

    // Every read that is not spliced takes a buffer of up to 128 KiB from malloc and frees it
    // once FUSE has sent it (qvl_read_buf's own, or FUSE's page-aligned one where it reads the
    // descriptor itself). Left to glibc's defaults such a buffer is mapped and unmapped each
    // time (page faults and TLB shootdowns on every read); from the heap it is reused.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    mallopt(M_TRIM_THRESHOLD, 8 << 20);

    int rc = serve(fuse_argc, fuse_args.data(), state);

    // The request loop is over; release what the mount used so a leak checker sees no loss.
    batch_stop(*state);
    batch_destroy(state->batch);
    open_files_destroy(state->open_files);
    pthread_mutex_destroy(&state->reclaim_lock);
    close(state->root_fd);
    free(state->rootdir);
    delete state;
    return rc;
}
