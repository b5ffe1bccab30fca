#include "reserve.h"

#include <sys/statvfs.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "deletion.h"
#include "log.h"
#include "state.h"

bool parse_reserve(const char *text, qvl_reserve &reserve) {
    char *end;
    errno = 0;
    unsigned long long n = strtoull(text, &end, 10);
    if (end == text || errno != 0 || *text == '-') return false;
    reserve.percent = 0;
    if (strcmp(end, "%") == 0) {
        if (n > 99) return false;
        reserve.percent = static_cast<unsigned>(n);
        reserve.bytes = 0;
        return true;
    }
    static const char units[] = "KMGT";
    unsigned shift = 0;
    if (*end != '\0') {
        const char *unit = strchr(units, *end);
        if (unit == nullptr || end[1] != '\0') return false;
        shift = 10 * static_cast<unsigned>(unit - units + 1);
    }
    if (n > (UINT64_MAX >> shift)) return false;
    reserve.bytes = static_cast<uint64_t>(n) << shift;
    return true;
}

// What users may still write, and the device's size; false when the device cannot say.
static bool space_of(const qvl_state &state, uint64_t &available, uint64_t &size) {
    struct statvfs sv;
    if (fstatvfs(state.root_fd, &sv) != 0) return false;
    available = static_cast<uint64_t>(sv.f_bavail) * sv.f_frsize;
    size = static_cast<uint64_t>(sv.f_blocks) * sv.f_frsize;
    return true;
}

static bool below_reserve(const qvl_state &state) {
    uint64_t available, size;
    return space_of(state, available, size) && available < state.reserve.bytes;
}

// After a round that could not make the reserve, the next waits this long: nothing may be
// deletable for a while (everything open, or the device filled from outside the root), and
// each round walks the tree.
static const int retry_seconds = 10;

// One round: deletes the oldest files until the reserve is free. 0, or the error that ended it.
static int make_reserve(qvl_state &state) {
    std::vector<qvl_file_id> tried;
    int rc = 0;
    // The lock is taken for each deletion, so that a writer that meets a full device waits
    // for one deletion, not for the whole round.
    while (rc == 0 && below_reserve(state)) {
        pthread_mutex_lock(&state.reclaim_lock);
        rc = delete_oldest_in(state, tried);
        pthread_mutex_unlock(&state.reclaim_lock);
    }
    return rc;
}

static void *watcher(void *arg) {
    auto &state = *static_cast<qvl_state *>(arg);
    qvl_reserve &reserve = state.reserve;
    int last_error = 0; // a failure is logged when it is new, not once a round
    int wait_seconds = 1;
    pthread_mutex_lock(&reserve.worker.lock);
    while (!reserve.worker.stop) {
        // A failed round is not retried before its time, however often writes wake it.
        time_t until = monotonic_seconds() + wait_seconds;
        for (;;) {
            bool woken = worker_sleep(reserve.worker, until - monotonic_seconds());
            if (reserve.worker.stop || monotonic_seconds() >= until || (woken && wait_seconds == 1))
                break;
        }
        if (reserve.worker.stop) break;
        pthread_mutex_unlock(&reserve.worker.lock);
        int rc = below_reserve(state) ? make_reserve(state) : 0;
        if (rc != 0 && rc != last_error)
            qvl_log(LOG_WARNING, "cannot keep %llu bytes free: %s\n",
                    static_cast<unsigned long long>(reserve.bytes), strerror(-rc));
        last_error = rc;
        wait_seconds = rc == 0 ? 1 : retry_seconds;
        pthread_mutex_lock(&reserve.worker.lock);
    }
    pthread_mutex_unlock(&reserve.worker.lock);
    return nullptr;
}

bool reserve_prepare(qvl_state &state) {
    qvl_reserve &reserve = state.reserve;
    uint64_t available, size;
    if (!space_of(state, available, size)) size = 0;
    if (reserve.percent != 0) reserve.bytes = size / 100 * reserve.percent;
    if (reserve.bytes == 0 || reserve.bytes < size) return true;
    qvl_log(LOG_ERR, "quorvel: a reserve of %llu bytes leaves no room on a device of %llu bytes\n",
            static_cast<unsigned long long>(reserve.bytes), static_cast<unsigned long long>(size));
    return false;
}

void reserve_start(qvl_state &state) {
    qvl_reserve &reserve = state.reserve;
    if (reserve.bytes == 0) return;
    worker_init(reserve.worker);
    worker_start(reserve.worker, watcher, &state);
}

void reserve_stop(qvl_state &state) {
    worker_stop(state.reserve.worker);
    worker_destroy(state.reserve.worker);
}

void reserve_note_write(qvl_state &state) {
    qvl_reserve &reserve = state.reserve;
    if (!reserve.worker.running || !below_reserve(state)) return;
    pthread_mutex_lock(&reserve.worker.lock);
    pthread_cond_signal(&reserve.worker.wake);
    pthread_mutex_unlock(&reserve.worker.lock);
}
