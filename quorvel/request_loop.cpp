// Each request costs its caller the wake-up of the thread that serves it. FUSE's own pool
// hands every request to the thread that has waited longest: a cold thread, often on another
// CPU, and on a busy host that wake-up costs more than most requests. Here one thread at a
// time reads from the kernel and serves what it read itself, so a caller that waits for each
// answer (a program creating files one by one, a sequential read) talks to one warm thread,
// as with a single-threaded daemon. Another thread takes over the reading as soon as more
// requests are queued behind one that its caller waits for, or once the request being served
// has run for a while (a reclamation pass, a slow backing disk), so concurrent callers are
// served side by side and nobody waits long behind a slow request. A watch thread that ticks
// only while requests are served tells a long request; a timer per request would cost every
// request two more system calls.

#include "request_loop.h"

#include <linux/fuse.h>
#include <poll.h>
#include <pthread.h>
#include <semaphore.h>
#include <signal.h>
#include <time.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "request_size.h"

namespace {

// The watch's tick: a request still running after one to two ticks gets another thread to read
// beside it. After idle_ticks without a request the watch sleeps until the next one.
constexpr long tick_ns = 2 * 1000 * 1000;
constexpr int idle_ticks = 50;
// Threads that serve at once; a request beyond them waits for the first to finish.
constexpr size_t max_threads = 64;

struct qvl_loop {
    fuse_session *se = nullptr;
    fuse_chan *ch = nullptr;
    size_t bufsize = 0; // what reading any request takes; larger once the session is set up
    pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t turn = PTHREAD_COND_INITIALIZER; // parked threads wait here to be called
    pthread_cond_t watch;                           // the watch's tick, on the monotonic clock
    sem_t finished;       // posted once the kernel ends the session
    bool reading = false; // a thread reads from the kernel, or has been called to
    int calls = 0;        // parked threads called to read that have not woken yet
    int parked = 0;
    bool ended = false;
    bool failed = false; // reading from the kernel failed
    int serving = 0;      // requests being served
    uint64_t started = 0; // requests begun, ever
    bool watch_asleep = false;
    std::vector<pthread_t> threads;
};

// One mount per process.
qvl_loop loop;

void *serve(void *);

// The signals that end the daemon go to the thread that waits for the end, not to these.
bool start_thread(pthread_t &thread, void *(*run)(void *), void *arg) {
    sigset_t ending, old;
    sigemptyset(&ending);
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT})
        sigaddset(&ending, sig);
    pthread_sigmask(SIG_BLOCK, &ending, &old);
    bool started = pthread_create(&thread, nullptr, run, arg) == 0;
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return started;
}

// With the lock held: makes sure that some thread reads next.
void call_reader(qvl_loop &l) {
    if (l.reading || l.ended) return;
    if (l.parked > l.calls) {
        l.reading = true;
        l.calls++;
        pthread_cond_signal(&l.turn);
        return;
    }
    if (l.threads.size() >= max_threads) return; // the first thread to finish reads
    pthread_t thread;
    if (start_thread(thread, serve, &l)) {
        l.reading = true;
        l.threads.push_back(thread);
    }
}

// With the lock held.
void end_loop(qvl_loop &l) {
    if (l.ended) return;
    l.ended = true;
    pthread_cond_broadcast(&l.turn);
    pthread_cond_signal(&l.watch);
    sem_post(&l.finished);
}

// The request's kind; 0 for one that is not in memory.
uint32_t opcode_of(const fuse_buf &buf) {
    fuse_in_header header;
    if ((buf.flags & FUSE_BUF_IS_FD) != 0 || buf.size < sizeof header) return 0;
    memcpy(&header, buf.mem, sizeof header);
    return header.opcode;
}

// Requests whose callers do not wait for the answer: the kernel forgetting names, and the last
// close of a file or directory (close() has returned by then). Served on the spot they cost a
// few microseconds; calling another thread to read past them would cost more than that.
bool nobody_waits(uint32_t opcode) {
    switch (opcode) {
    case FUSE_FORGET:
    case FUSE_BATCH_FORGET:
    case FUSE_RELEASE:
    case FUSE_RELEASEDIR:
        return true;
    default:
        return false;
    }
}

// More requests are queued in the kernel.
bool requests_waiting(const qvl_loop &l) {
    struct pollfd p = {fuse_chan_fd(l.ch), POLLIN, 0};
    return poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0;
}

// Ticks while requests are served. A tick that finds nobody reading and no request begun since
// the tick before knows that the requests being served have run for at least a tick.
void *watch_requests(void *arg) {
    qvl_loop &l = *static_cast<qvl_loop *>(arg);
    pthread_mutex_lock(&l.lock);
    uint64_t seen = l.started;
    int idle = 0;
    while (!l.ended) {
        if (l.watch_asleep) {
            pthread_cond_wait(&l.watch, &l.lock);
            seen = l.started;
            idle = 0;
            continue;
        }
        struct timespec until;
        clock_gettime(CLOCK_MONOTONIC, &until);
        until.tv_nsec += tick_ns;
        if (until.tv_nsec >= 1000000000) {
            until.tv_sec++;
            until.tv_nsec -= 1000000000;
        }
        pthread_cond_timedwait(&l.watch, &l.lock, &until);
        if (l.serving > 0 && !l.reading && l.started == seen) call_reader(l);
        idle = l.serving == 0 && l.started == seen ? idle + 1 : 0;
        if (idle >= idle_ticks) l.watch_asleep = true;
        seen = l.started;
    }
    pthread_mutex_unlock(&l.lock);
    return nullptr;
}

void *serve(void *arg) {
    qvl_loop &l = *static_cast<qvl_loop *>(arg);
    // Cancelled only while it waits for the kernel, when the daemon is told to end.
    pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, nullptr);
    // Left uninitialised: a thread's memory grows only by the largest request it has read.
    std::unique_ptr<char[]> buf;
    size_t bufsize = 0;
    pthread_mutex_lock(&l.lock);
    bool reader = true; // a thread is started to read
    while (!l.ended) {
        if (!reader) {
            if (l.reading) {
                l.parked++;
                while (l.calls == 0 && !l.ended)
                    pthread_cond_wait(&l.turn, &l.lock);
                l.parked--;
                if (l.ended) break;
                l.calls--;
            } else {
                l.reading = true; // nobody reads: this thread goes on doing so
            }
            reader = true;
        }
        if (bufsize < l.bufsize) {
            bufsize = l.bufsize;
            buf.reset(new char[bufsize]);
        }
        pthread_mutex_unlock(&l.lock);
        fuse_chan *ch = l.ch;
        fuse_buf fbuf = {};
        fbuf.mem = buf.get();
        fbuf.size = bufsize;
        pthread_setcancelstate(PTHREAD_CANCEL_ENABLE, nullptr);
        int res = fuse_session_receive_buf(l.se, &fbuf, &ch);
        pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, nullptr);
        // While the session is set up nobody else reads: a thread that began to wait for a
        // request before larger requests were agreed could not take one.
        uint32_t opcode = res > 0 ? opcode_of(fbuf) : 0;
        bool init = opcode == FUSE_INIT;
        bool more = res > 0 && !init && !nobody_waits(opcode) && requests_waiting(l);
        pthread_mutex_lock(&l.lock);
        l.reading = init;
        reader = false;
        if (res == -EINTR) continue;
        if (res <= 0 || fuse_session_exited(l.se)) {
            l.failed = res < 0;
            end_loop(l);
            break;
        }
        if (more) call_reader(l);
        l.serving++;
        l.started++;
        if (l.watch_asleep) {
            l.watch_asleep = false;
            pthread_cond_signal(&l.watch);
        }
        pthread_mutex_unlock(&l.lock);
        if (init) {
            size_t larger = serve_init_request(l.se, ch, fbuf);
            pthread_mutex_lock(&l.lock);
            l.bufsize = larger;
            l.reading = false;
        } else {
            fuse_session_process_buf(l.se, &fbuf, ch);
            pthread_mutex_lock(&l.lock);
        }
        l.serving--;
    }
    pthread_mutex_unlock(&l.lock);
    return nullptr;
}

} // namespace

int serve_requests(fuse *f) {
    qvl_loop &l = loop;
    l.se = fuse_get_session(f);
    l.ch = fuse_session_next_chan(l.se, nullptr);
    l.bufsize = fuse_chan_bufsize(l.ch);
    sem_init(&l.finished, 0, 0);
    pthread_condattr_t attr;
    pthread_condattr_init(&attr);
    pthread_condattr_setclock(&attr, CLOCK_MONOTONIC);
    pthread_cond_init(&l.watch, &attr);
    pthread_condattr_destroy(&attr);
    pthread_t watch;
    bool watching = start_thread(watch, watch_requests, &l);
    bool cleaning = watching && fuse_start_cleanup_thread(f) == 0;
    bool started = cleaning;

    pthread_mutex_lock(&l.lock);
    if (started) call_reader(l);
    started = started && !l.threads.empty();
    pthread_mutex_unlock(&l.lock);
    // A signal that ends the daemon interrupts the wait; the session then counts as exited.
    while (started && !fuse_session_exited(l.se) && sem_wait(&l.finished) != 0) {
    }

    pthread_mutex_lock(&l.lock);
    end_loop(l);
    std::vector<pthread_t> threads = l.threads;
    pthread_mutex_unlock(&l.lock);
    for (pthread_t thread : threads)
        pthread_cancel(thread); // only one waiting for the kernel takes it
    for (pthread_t thread : threads)
        pthread_join(thread, nullptr);
    if (watching) pthread_join(watch, nullptr);
    if (cleaning) fuse_stop_cleanup_thread(f);
    pthread_cond_destroy(&l.watch);
    sem_destroy(&l.finished);
    return started && !l.failed ? 0 : -1;
}
