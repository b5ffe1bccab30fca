// The batch of oldest files: one walk yields the oldest files of the whole tree, oldest
// first, and later needs take the next one from it instead of walking again. A background
// thread walks again ahead of need, when half of what the last walk found has been taken,
// or once a minute while files are being taken, so in the steady state no writer waits for a
// walk. What is done through the mount keeps the batch right (a time set older, a rename, a
// link); a file that changed otherwise (removed, written, dated forward) fails the check before
// its deletion and is dropped; what is done directly in the root is seen at the next walk.
#pragma once

#include <atomic>
#include <ctime>
#include <string>
#include <vector>

#include "walk.h"
#include "worker.h"

// Files that hold blocks kept by one walk (and a quarter as many empty ones): a few MiB, see
// the README.
const size_t default_batch_size = 32768;

// What happened through the mount to a name while a walk ran, replayed on its result.
struct qvl_batch_event {
    enum kind_type { retimed, renamed, linked } kind;
    std::string path; // the name acted on (a rename's or a link's source)
    std::string to;   // a rename's or a link's new name
    qvl_found now;    // what the name holds afterwards, if it is a file (dev 0 otherwise)
    bool is_dir = false;
};

struct qvl_batch {
    qvl_worker worker;      // the walker; its lock guards all below, it wakes when a walk is
                            // wanted or one ended
    size_t limit;           // files that hold blocks kept by one walk
    qvl_walk_result lists;  // oldest last
    bool complete = false;  // the last walk kept every file it met (the tree is smaller)
    size_t walked = 0;      // files the last walk yielded
    size_t taken = 0;       // taken since
    time_t walked_at = 0;
    bool want_walk = false;
    bool walking = false;
    unsigned walks = 0;    // walks completed
    int walk_error = 0;    // the last one's: 0 or an errno
    std::atomic<bool> in_use{false}; // anything in the lists, or a walk running: hooks matter
    std::vector<qvl_batch_event> events;     // while a walk runs
    std::vector<qvl_file_id> deleted;        // while a walk runs
};

struct qvl_state;

void batch_init(qvl_batch &batch, size_t limit);
void batch_destroy(qvl_batch &batch);
// The background walker, from the first request on, until the mount ends.
void batch_start(qvl_state &state);
void batch_stop(qvl_state &state);

// Takes the oldest file that is not in tried: when space is wanted, only a file that holds
// blocks; otherwise the older of both kinds. False when the batch has none.
bool batch_take(qvl_state &state, bool space, const std::vector<qvl_file_id> &tried,
                qvl_found &next);
// Waits for a walk to end: the one running, or with fresh set one that starts after this
// call. The walk's error, or 0.
int batch_walk(qvl_state &state, bool fresh);
// A file the reclamation deleted.
void batch_deleted(qvl_state &state, const qvl_found &gone);

// Operations done through the mount, after they succeeded (FUSE paths).
void batch_retimed(const char *path);
void batch_renamed(const char *from, const char *to);
void batch_linked(const char *from, const char *to);
