// A background thread of the daemon: it sleeps on a condition until woken or until a deadline
// on the monotonic clock (which setting the wall clock cannot move), and ends on request.
#pragma once

#include <pthread.h>

#include <ctime>

struct qvl_worker {
    pthread_mutex_t lock; // also guards what the thread works on
    pthread_cond_t wake;
    bool ready = false; // lock and wake are set up
    bool stop = false;
    bool running = false;
    pthread_t thread;
};

void worker_init(qvl_worker &worker);
// Also for a worker that was never set up (the mount failed before its first request).
void worker_destroy(qvl_worker &worker);
void worker_start(qvl_worker &worker, void *(*run)(void *), void *arg);
// Asks the thread to end, wakes it and waits for it.
void worker_stop(qvl_worker &worker);
// With the lock held: sleeps until woken or until seconds have passed; false on the deadline.
bool worker_sleep(qvl_worker &worker, time_t seconds);

time_t monotonic_seconds();
