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
#include <vector>

#include "beneath.h"
#include "log.h"
#include "operations.h"
#include "state.h"

qvl_state *qvl_data() {
    return static_cast<qvl_state *>(fuse_get_context()->private_data);
}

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

int main(int argc, char *argv[]) {
    umask(0); // the modes FUSE hands to create, mkdir and mknod already carry the caller's mask
    fprintf(stderr, "Fuse library version %d.%d\n", FUSE_USE_VERSION / 10, FUSE_USE_VERSION % 10);
    if (argc <= 2 || argv[argc - 2][0] == '-' || argv[argc - 1][0] == '-') qvl_usage();

    auto *state = new (std::nothrow) qvl_state();
    if (state == nullptr) {
        perror("main calloc");
        abort();
    }
    state->root_fd = -1;
    const char *root_arg = argv[argc - 2];
    if (int err = open_root(state, root_arg)) {
        fprintf(stderr, "quorvel: cannot use root directory '%s': %s\n", root_arg, strerror(err));
        if (state->root_fd >= 0) close(state->root_fd);
        free(state->rootdir);
        delete state;
        return 1;
    }
    state->have_openat2 = beneath_probe(state->root_fd);
    state->hook_fifo = getenv("QVL_HOOK_BEFORE_DELETE");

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
    pthread_mutex_init(&state->reclaim_lock, nullptr);
    open_files_init(state->open_files);

    // Every read that read_buf describes by descriptor is copied by FUSE into a page-aligned
    // buffer of up to 128 KiB, allocated and freed per request. Left to glibc's defaults such
    // a buffer is mapped and unmapped each time (page faults and TLB shootdowns on every
    // read); from the heap it is reused.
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
