/*
 * Runs one background thread around a lock and a condition; stop must join it before destroy tears
 * them down.
 */
#include "worker.h"

void worker_init(qvl_worker &worker) {
    pthread_mutex_init(&worker.lock, nullptr);
    pthread_condattr_t attr;
    pthread_condattr_init(&attr);
    // Must match the clock worker_sleep reads for its deadline.
    pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
    pthread_cond_init(&worker.wake, &attr);
    pthread_condattr_destroy(&attr);
    worker.ready = true;
}

void worker_destroy(qvl_worker &worker) {
    if (!worker.ready) return;
    pthread_cond_destroy(&worker.wake);
    pthread_mutex_destroy(&worker.lock);
    worker.ready = false;
}

void worker_start(qvl_worker &worker, void *(*run)(void *), void *arg) {
    // If creation fails, running is false and worker_stop joins nothing.
    worker.running = pthread_create(&worker.thread, nullptr, run, arg) == 0;
}

void worker_stop(qvl_worker &worker) {
    if (!worker.running) return;
    pthread_mutex_lock(&worker.lock);
    // Set under the lock, so a thread that checks it before sleeping cannot miss the broadcast.
    worker.stop = true;
    pthread_cond_broadcast(&worker.wake);
    pthread_mutex_unlock(&worker.lock);
    pthread_join(worker.thread, nullptr);
    worker.running = false;
}

bool worker_sleep(qvl_worker &worker, time_t seconds) {
    struct timespec until;
    clock_gettime(CLOCK_MONOTONIC, &until);
    until.tv_sec += seconds;
    // A spurious wakeup also returns true, so the caller must recheck its condition.
    return pthread_cond_timedwait(&worker.wake, &worker.lock, &until) == 0;
}

time_t monotonic_seconds() {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec;
}
