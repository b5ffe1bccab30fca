/*
 * Callers queue bare names under the lock and signal. One thread takes them off in order and has
 * the kernel drop each. Start needs FUSE's context to find the channel, and stop joins the thread
 * before destroying the lock it uses.
 */
#include "kernel_names.h"

#include <cstring>

#include "state.h"

static void *tell_kernel(void *arg) {
    qvl_kernel_names &k = *static_cast<qvl_kernel_names *>(arg);
    pthread_mutex_lock(&k.lock);
    for (;;) {
        while (k.names.empty() && !k.stopping)
            pthread_cond_wait(&k.wake, &k.lock);
        if (k.stopping) break;
        std::string name = std::move(k.names.front());
        k.names.pop_front();
        // Released for the call, which may wait on a directory's lock, so that threads queueing
        // names don't wait with it.
        pthread_mutex_unlock(&k.lock);
        // ENOENT: the kernel held no such name; nothing to do then.
        fuse_lowlevel_notify_inval_entry(k.channel, FUSE_ROOT_ID, name.data(), name.size());
        pthread_mutex_lock(&k.lock);
    }
    pthread_mutex_unlock(&k.lock);
    return nullptr;
}

void kernel_names_start(qvl_state &state) {
    qvl_kernel_names &k = state.kernel_names;
    pthread_mutex_init(&k.lock, nullptr);
    pthread_cond_init(&k.wake, nullptr);
    k.started = true;
    k.stopping = false;
    fuse_session *session = fuse_get_session(fuse_get_context()->fuse);
    k.channel = session != nullptr ? fuse_session_next_chan(session, nullptr) : nullptr;
    // Without a channel or a thread, running is false and later names are discarded, not piled up
    // unread.
    k.running = k.channel != nullptr && pthread_create(&k.thread, nullptr, tell_kernel, &k) == 0;
}

void kernel_names_stop(qvl_state &state) {
    qvl_kernel_names &k = state.kernel_names;
    if (!k.started) return; // the file system never came up
    k.started = false;
    pthread_mutex_lock(&k.lock);
    k.stopping = true;
    // Names still queued are given up; a notification already under way finishes before the join
    // returns.
    k.names.clear();
    pthread_cond_signal(&k.wake);
    pthread_mutex_unlock(&k.lock);
    if (k.running) pthread_join(k.thread, nullptr);
    k.running = false;
    pthread_cond_destroy(&k.wake);
    pthread_mutex_destroy(&k.lock);
}

void qvl_forget_name(const char *path) {
    qvl_forget_name(*qvl_data(), path);
}

void qvl_forget_name(qvl_state &state, const char *path) {
    // "/a" becomes "a" and is queued; "/dir/a" and "/" go no further.
    while (*path == '/')
        path++;
    if (*path == '\0' || strchr(path, '/') != nullptr) return; // not in the root: see the header
    qvl_kernel_names &k = state.kernel_names;
    pthread_mutex_lock(&k.lock);
    if (k.running && !k.stopping) {
        k.names.emplace_back(path);
        pthread_cond_signal(&k.wake);
    }
    pthread_mutex_unlock(&k.lock);
}
