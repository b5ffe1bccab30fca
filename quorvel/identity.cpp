#include "identity.h"

#include <sys/fsuid.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>

#include "state.h"

// The identity the calling thread has taken on, if any: what identity_resume returns to.
static thread_local qvl_identity *active;

static int capabilities(cap_user_data_t data, bool set) {
    __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0}; // 0: this thread
    return static_cast<int>(syscall(set ? SYS_capset : SYS_capget, &header, data));
}

bool identity_init(qvl_daemon_identity &daemon, bool as_callers) {
    daemon.as_callers = as_callers && capabilities(daemon.caps, false) == 0;
    int n = getgroups(0, nullptr);
    daemon.groups.resize(n > 0 ? n : 0);
    if (n > 0) daemon.groups.resize(getgroups(n, daemon.groups.data()) == n ? n : 0);
    return daemon.as_callers == as_callers;
}

// glibc's setgroups changes every thread of the process; the system call itself, this one.
static int thread_setgroups(size_t n, const gid_t *groups) {
    return static_cast<int>(syscall(SYS_setgroups, n, groups));
}

// Takes on id. A caller other than root neither overrides permissions (setfsuid drops those
// capabilities itself) nor writes into root's reserve.
static int apply(const qvl_identity &id) {
    if (id.uid != 0) {
        if (thread_setgroups(id.groups.size(), id.groups.data()) == -1) return -errno;
        __user_cap_data_struct caps[2];
        const __user_cap_data_struct *own = qvl_data()->daemon.caps;
        for (int i = 0; i < 2; i++) {
            caps[i] = own[i];
            if (CAP_TO_INDEX(CAP_SYS_RESOURCE) == i) caps[i].effective &= ~CAP_TO_MASK(CAP_SYS_RESOURCE);
        }
        if (capabilities(caps, true) == -1) {
            int err = errno;
            const std::vector<gid_t> &own_groups = qvl_data()->daemon.groups;
            thread_setgroups(own_groups.size(), own_groups.data());
            return -err;
        }
    }
    setfsgid(id.gid);
    setfsuid(id.uid);
    return 0;
}

static void restore_daemon(const qvl_identity &id) {
    setfsuid(geteuid());
    setfsgid(getegid());
    if (id.uid != 0) {
        qvl_daemon_identity &daemon = qvl_data()->daemon;
        capabilities(daemon.caps, true);
        thread_setgroups(daemon.groups.size(), daemon.groups.data());
    }
}

int as_caller(qvl_identity &id, bool groups) {
    id.switched = false;
    fuse_context *ctx = fuse_get_context();
    if (!qvl_data()->daemon.as_callers || (ctx->uid == 0 && ctx->gid == 0)) return 0;
    id.uid = ctx->uid;
    id.gid = ctx->gid;
    id.groups.clear();
    if (ctx->uid != 0 && groups) {
        // The caller's supplementary groups, as its request left them; if they cannot be
        // read, none (fewer rights, never more).
        id.groups.resize(32);
        int n = fuse_getgroups(static_cast<int>(id.groups.size()), id.groups.data());
        if (n > static_cast<int>(id.groups.size())) {
            id.groups.resize(n);
            n = fuse_getgroups(n, id.groups.data());
        }
        id.groups.resize(n < 0 || n > static_cast<int>(id.groups.size()) ? 0 : n);
    }
    if (int rc = apply(id)) return rc;
    id.switched = true;
    active = &id;
    return 0;
}

void as_daemon(qvl_identity &id) {
    if (!id.switched) return;
    restore_daemon(id);
    id.switched = false;
    active = nullptr;
}

void identity_suspend() {
    if (active != nullptr) restore_daemon(*active);
}

int identity_resume() {
    return active != nullptr ? apply(*active) : 0;
}
