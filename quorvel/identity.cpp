#include "identity.h"

#include <grp.h>
#include <sys/fsuid.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include "state.h"

void identity_init(qvl_state &state, bool as_callers) {
    state.nodes_as_callers = as_callers;
    int n = getgroups(0, nullptr);
    state.own_groups.resize(n > 0 ? n : 0);
    if (n > 0) state.own_groups.resize(getgroups(n, state.own_groups.data()) == n ? n : 0);
}

// glibc's setgroups changes every thread of the process; the system call itself, this one.
static int thread_setgroups(size_t n, const gid_t *groups) {
    return static_cast<int>(syscall(SYS_setgroups, n, groups));
}

int as_caller(qvl_identity &id) {
    id.switched = false;
    fuse_context *ctx = fuse_get_context();
    if (!qvl_data()->nodes_as_callers || (ctx->uid == 0 && ctx->gid == 0)) return 0;
    if (ctx->uid != 0) {
        // The caller's supplementary groups, as its request left them; if they cannot be
        // read, none (fewer rights, never more).
        std::vector<gid_t> groups(32);
        int n = fuse_getgroups(static_cast<int>(groups.size()), groups.data());
        if (n > static_cast<int>(groups.size())) {
            groups.resize(n);
            n = fuse_getgroups(n, groups.data());
        }
        if (n < 0 || n > static_cast<int>(groups.size())) n = 0;
        if (thread_setgroups(n, groups.data()) == -1) return -errno;
    }
    setfsgid(ctx->gid);
    setfsuid(ctx->uid);
    id.switched = true;
    return 0;
}

void as_daemon(qvl_identity &id) {
    if (!id.switched) return;
    setfsuid(geteuid());
    setfsgid(getegid());
    const std::vector<gid_t> &own = qvl_data()->own_groups;
    thread_setgroups(own.size(), own.data());
    id.switched = false;
}
