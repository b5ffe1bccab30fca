// The one state record of a mount, handed to FUSE as its private data, and how a request
// finds it.
#pragma once

#define FUSE_USE_VERSION 29

#include <fuse.h>
#include <fuse/fuse_lowlevel.h>

#include <pthread.h>
#include <sys/types.h>

#include <deque>
#include <string>

#include "batch.h"
#include "identity.h"
#include "open_files.h"
#include "reserve.h"

// Names in the root to drop from the kernel's cache, and the thread that drops them.
struct qvl_kernel_names {
    pthread_mutex_t lock;
    pthread_cond_t wake;
    std::deque<std::string> names;
    bool started; // lock and wake are set up
    bool stopping;
    bool running; // thread runs
    pthread_t thread;
    fuse_chan *channel;
};

struct qvl_state {
    char *rootdir;                 // canonical absolute root, from realpath: for the log only
    int root_fd;                   // the root, opened once: every backing path starts here
    bool have_openat2;             // the kernel resolves beneath a descriptor in one call
    bool splice_replies;           // FUSE may splice a reply's data from a descriptor
    bool flush_needed;             // a close of a backing file can report an error
    bool keep_pages;               // pages of a file unchanged since its last open are kept
    pthread_mutex_t reclaim_lock;  // one deletion (take, check, unlink) at a time
    qvl_open_files open_files;     // files open through the mount
    uint64_t root_mnt;             // the root's mount: nothing across another is deleted
    qvl_batch batch;               // the oldest files, taken one by one
    qvl_reserve reserve;           // free space kept by deleting in the background
    qvl_kernel_names kernel_names; // names reclamation deleted, for the kernel to drop
    const char *hook_fifo;         // tests only: pause before each deletion, or null
    const char *hook_descend_fifo; // tests only: pause before the walk enters a directory
    int fd_ceiling;                // descriptors from here on are kept for the walk
    qvl_daemon_identity daemon;    // requests run as their callers: what to return to
};

qvl_state *qvl_data();
