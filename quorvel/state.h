// The one state record of a mount, handed to FUSE as its private data, and how a request
// finds it.
#pragma once

#define FUSE_USE_VERSION 29

#include <fuse.h>

#include <pthread.h>
#include <sys/types.h>

#include <vector>

#include "batch.h"
#include "open_files.h"
#include "reserve.h"

struct qvl_state {
    char *rootdir;                 // canonical absolute root, from realpath: for the log only
    int root_fd;                   // the root, opened once: every backing path starts here
    bool have_openat2;             // the kernel resolves beneath a descriptor in one call
    bool splice_replies;           // FUSE may splice a reply's data from a descriptor
    pthread_mutex_t reclaim_lock;  // one deletion (take, check, unlink) at a time
    qvl_open_files open_files;     // files open through the mount
    uint64_t root_mnt;             // the root's mount: nothing across another is deleted
    qvl_batch batch;               // the oldest files, taken one by one
    qvl_reserve reserve;           // free space kept by deleting in the background
    const char *hook_fifo;         // tests only: pause before each deletion, or null
    const char *hook_descend_fifo; // tests only: pause before the walk enters a directory
    bool nodes_as_callers;         // a root daemon makes new nodes as their callers
    std::vector<gid_t> own_groups; // the daemon's supplementary groups, to return to
};

qvl_state *qvl_data();
