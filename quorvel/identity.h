// New nodes belong to the caller. When the daemon runs as root, the thread that makes a file,
// directory, node or link takes on the caller's file-system user and group and supplementary
// groups for that one call: the backing file system then checks the caller's rights, gives a
// setgid directory's group as it would to the caller, and the node is the caller's from the
// start. setfsuid, setfsgid and the raw setgroups system call act on the calling thread
// only, so the requests other threads serve at the same time are untouched.
#pragma once

#include <sys/types.h>

#include <vector>

struct qvl_identity {
    bool switched = false;
};

struct qvl_state;

// At start-up: whether new nodes are made as their callers (only a root daemon can), and the
// daemon's own groups, to return to.
void identity_init(qvl_state &state, bool as_callers);

// 0 with the thread acting as the request's caller, or minus errno (nothing changed then).
int as_caller(qvl_identity &id);
// Back to the daemon's own identity.
void as_daemon(qvl_identity &id);
