// Every request runs as its caller. When the daemon runs as root, the thread that serves a
// request takes on the caller's file-system user and group and supplementary groups for that
// one call, and gives up the capability that lets root's writes into the blocks a file system
// keeps back for root: the backing file system then checks the caller's rights on the object
// that is really there (ACLs included), gives a setgid directory's group as it would to the
// caller, makes new nodes the caller's from the start, and keeps its reserve from users.
// setfsuid, setfsgid, capset and the raw setgroups system call act on the calling thread only,
// so the requests other threads serve at the same time are untouched. Reclamation's own
// deletions are the daemon's: identity_suspend and identity_resume bracket them.
#pragma once

#include <linux/capability.h>
#include <sys/types.h>

#include <vector>

struct qvl_identity {
    bool switched = false;
    uid_t uid = 0;
    gid_t gid = 0;
    std::vector<gid_t> groups; // the caller's supplementary groups
};

// The daemon's own identity, to return to.
struct qvl_daemon_identity {
    bool as_callers = false;        // only a root daemon can act as its callers
    std::vector<gid_t> groups;      // its supplementary groups
    __user_cap_data_struct caps[2]; // its capability sets
};

// At start-up, on the main thread: whether requests run as their callers, and the daemon's
// own identity. False if the capability sets cannot be read (they are then never changed).
bool identity_init(qvl_daemon_identity &daemon, bool as_callers);

// 0 with the thread acting as the request's caller, or minus errno (nothing changed then).
// Without groups the caller's supplementary groups are left out (fewer rights, never more):
// for writes to an open file, where they could only matter for a file system's reserve, and
// reading them from /proc would cost more than the write.
int as_caller(qvl_identity &id, bool groups = true);
// Back to the daemon's own identity.
void as_daemon(qvl_identity &id);

// Around work the daemon does for itself in the middle of a caller's request: the thread is
// the daemon's in between, and the caller's again after, without asking FUSE a second time.
void identity_suspend();
// 0, or minus errno when the caller's identity could not be taken on again.
int identity_resume();
