// quorvel: a FUSE pass-through file system that mirrors one root directory at a mount point
// and, when a write finds the device full, deletes the oldest file under the root and writes
// again, one file per pass. The mounted tree is a rotating store: it always keeps the newest
// data.
//
// This file is the start-up: the command line, the state record and the hand-over to FUSE.

#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "beneath.h"
#include "command_line.h"
#include "identity.h"
#include "log.h"
#include "operations.h"
#include "state.h"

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

// What FUSE is given: quorvel's defaults, then its options as the user placed them, with
// default_permissions added to allow_other, and the mount point last. The defaults:
// - true inode numbers in stat and readdir;
// - write requests of up to 128 KiB (in 4 KiB requests writing costs many times more; FUSE
//   has no option to turn this off again);
// - a file's pages kept by the kernel from one open to the next while the file's size and
//   modification time stay the same, both taken from the newly opened descriptor at every
//   open (ac_attr_timeout=0), so that a file changed directly in the root is read anew at
//   its next open, never from the pages of its old content;
// - read replies spliced from the backing file to the kernel: the data is not copied
//   through the daemon, which saves it one copy of the data per read request.
// With allow_other every local user reaches the files through this daemon, so the kernel
// must check each caller's rights first.
static std::vector<char *> fuse_arguments(char *program, qvl_command_line &cl) {
    static char opt_flag[] = "-o";
    static char opt_defaults[] =
        "use_ino,readdir_ino,big_writes,auto_cache,ac_attr_timeout=0,splice_write";
    static char opt_default_permissions[] = "default_permissions";
    std::vector<char *> args = {program, opt_flag, opt_defaults};
    args.insert(args.end(), cl.options.begin(), cl.options.end());
    if (cl.allow_other) {
        args.push_back(opt_flag);
        args.push_back(opt_default_permissions);
    }
    args.push_back(const_cast<char *>(cl.mount_point));
    return args;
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
    state->have_openat2 = beneath_probe(state->root_fd);
    state->hook_fifo = getenv("QVL_HOOK_BEFORE_DELETE");
    identity_init(*state, geteuid() == 0);

    std::vector<char *> fuse_args = fuse_arguments(argv[0], cl);
    int fuse_argc = static_cast<int>(fuse_args.size());
    fuse_args.push_back(nullptr);

    qvl_log(LOG_INFO, "rootdir: %s\n", state->rootdir);
    pthread_mutex_init(&state->reclaim_lock, nullptr);
    open_files_init(state->open_files);

    // Every read that is not spliced takes a buffer of up to 128 KiB from malloc and frees it
    // once FUSE has sent it (qvl_read_buf's own, or FUSE's page-aligned one where it reads the
    // descriptor itself). Left to glibc's defaults such a buffer is mapped and unmapped each
    // time (page faults and TLB shootdowns on every read); from the heap it is reused.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    mallopt(M_TRIM_THRESHOLD, 8 << 20);

    int rc = fuse_main_real(fuse_argc, fuse_args.data(), &qvl_oper, sizeof(qvl_oper), state);

    // The request loop is over; release what the mount used so a leak checker sees no loss.
    open_files_destroy(state->open_files);
    pthread_mutex_destroy(&state->reclaim_lock);
    close(state->root_fd);
    free(state->rootdir);
    delete state;
    return rc;
}
