#include "batch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <unordered_map>

#include "beneath.h"
#include "state.h"

// A walk while files are being taken is due at least this often, so that what was changed
// directly in the root is seen within it.
static const time_t stale_seconds = 60;

void batch_init(qvl_batch &batch, size_t limit) {
    worker_init(batch.worker);
    batch.limit = std::max<size_t>(1, limit);
}

void batch_destroy(qvl_batch &batch) {
    worker_destroy(batch.worker);
}

// ---- Keeping the lists in order -------------------------------------------------------------

static bool newer_first(const qvl_found &a, const qvl_found &b) {
    return older(b, a);
}

static bool same_file(const qvl_found &f, dev_t dev, ino_t ino) {
    return f.dev == dev && f.ino == ino;
}

static size_t cap_of(const qvl_batch &batch, const qvl_found &f) {
    return f.frees_space ? batch.limit : std::max<size_t>(1, batch.limit / 4);
}

// Everything outside a list is newer than its newest file, so a file may join only if it is
// older than that one.
static void insert_in_order(const qvl_batch &batch, qvl_walk_result &lists, qvl_found f) {
    qvl_found_list &list = f.frees_space ? lists.holding : lists.empty;
    if (list.empty() || !older(f, list.front())) return;
    size_t cap = cap_of(batch, f);
    list.insert(std::lower_bound(list.begin(), list.end(), f, newer_first), std::move(f));
    if (list.size() > cap) list.erase(list.begin());
}

template <typename Match> static void remove_if(qvl_walk_result &lists, Match match) {
    for (qvl_found_list *list : {&lists.holding, &lists.empty})
        list->erase(std::remove_if(list->begin(), list->end(), match), list->end());
}

static bool at_path(const qvl_found &f, const std::string &path) {
    return f.name == last_name(path) && found_path(f) == path;
}

// A file found again under a new name (the old name stays for a link).
static qvl_found renamed_copy(const qvl_found &f, const std::string &path) {
    qvl_found copy = f;
    copy.dir = dir_of_path(path);
    copy.name = last_name(path);
    return copy;
}

// True for the entries under the directory from; each directory's answer is found once.
struct qvl_below {
    std::string prefix; // from + '/'
    std::unordered_map<const qvl_dir_node *, bool> seen;
    bool operator()(const qvl_found &f) {
        auto it = seen.find(f.dir.get());
        if (it != seen.end()) return it->second;
        std::string dir = dir_path(f.dir.get()) + "/";
        return seen[f.dir.get()] = dir.compare(0, prefix.size(), prefix) == 0;
    }
};

static void apply(const qvl_batch &batch, qvl_walk_result &lists, const qvl_batch_event &e) {
    switch (e.kind) {
    case qvl_batch_event::retimed: {
        if (e.now.dev == 0) return;
        std::vector<qvl_found> names;
        remove_if(lists, [&](const qvl_found &f) {
            if (!same_file(f, e.now.dev, e.now.ino)) return false;
            names.push_back(f);
            return true;
        });
        if (names.empty()) names.push_back(e.now);
        for (qvl_found &f : names) {
            qvl_found again = e.now;
            again.dir = f.dir;
            again.name = f.name;
            insert_in_order(batch, lists, std::move(again));
        }
        return;
    }
    case qvl_batch_event::renamed:
        // The name renamed over is gone; the file that had it may still be in the lists by
        // another name, which stays.
        remove_if(lists, [&](const qvl_found &f) { return at_path(f, e.to); });
        if (e.is_dir) {
            qvl_below below{e.path + "/", {}};
            for (qvl_found_list *list : {&lists.holding, &lists.empty})
                for (qvl_found &f : *list)
                    if (below(f)) f = renamed_copy(f, e.to + found_path(f).substr(e.path.size()));
            return;
        }
        if (e.now.dev == 0) return;
        for (qvl_found_list *list : {&lists.holding, &lists.empty})
            for (qvl_found &f : *list)
                if (same_file(f, e.now.dev, e.now.ino) && at_path(f, e.path))
                    f = renamed_copy(f, e.to); // same time: same place in the order
        return;
    case qvl_batch_event::linked: {
        if (e.now.dev == 0) return;
        std::vector<qvl_found> links;
        for (qvl_found_list *list : {&lists.holding, &lists.empty})
            for (const qvl_found &f : *list)
                if (same_file(f, e.now.dev, e.now.ino) && at_path(f, e.path))
                    links.push_back(renamed_copy(f, e.to));
        for (qvl_found &f : links)
            insert_in_order(batch, lists, std::move(f));
        return;
    }
    }
}

// ---- The walker thread ----------------------------------------------------------------------

static void set_in_use(qvl_batch &batch) {
    batch.in_use = batch.walking || !batch.lists.holding.empty() || !batch.lists.empty.empty();
}

// Of the files a walk kept, those modified while it ran may stand beside newer files it did
// not meet (a directory already read gets no second look): they wait for the next walk,
// unless nothing older is left.
static void drop_while_walking(qvl_found_list &list, const struct timespec &start,
                               const struct timespec &end) {
    auto during = [&](const qvl_found &f) {
        auto key = [](const struct timespec &t) { return std::make_pair(t.tv_sec, t.tv_nsec); };
        return key(f.mtime) >= key(start) && key(f.mtime) <= key(end);
    };
    if (std::all_of(list.begin(), list.end(), during)) return;
    list.erase(std::remove_if(list.begin(), list.end(), during), list.end());
}

static void install(qvl_state &state, qvl_walk_result &result, const struct timespec &start,
                    const struct timespec &end) {
    qvl_batch &batch = state.batch;
    drop_while_walking(result.holding, start, end);
    drop_while_walking(result.empty, start, end);
    for (const qvl_file_id &id : batch.deleted)
        remove_if(result, [&](const qvl_found &f) { return same_file(f, id.dev, id.ino); });
    for (const qvl_batch_event &e : batch.events)
        apply(batch, result, e);
    batch.lists = std::move(result);
    batch.walked = batch.lists.holding.size() + batch.lists.empty.size();
    batch.taken = 0;
}

static bool walk_due(const qvl_batch &batch) {
    return batch.want_walk ||
           (batch.taken > 0 && monotonic_seconds() - batch.walked_at >= stale_seconds);
}

static void *walker(void *arg) {
    auto &state = *static_cast<qvl_state *>(arg);
    qvl_batch &batch = state.batch;
    pthread_mutex_lock(&batch.worker.lock);
    for (;;) {
        while (!batch.worker.stop && !walk_due(batch))
            worker_sleep(batch.worker, 1);
        if (batch.worker.stop) break;
        batch.want_walk = false;
        batch.walking = true;
        batch.events.clear();
        batch.deleted.clear();
        set_in_use(batch);
        pthread_mutex_unlock(&batch.worker.lock);

        // File times are taken from the coarse clock, or finer: no file changed during the walk
        // has a time before the coarse clock's start or after the fine clock's end.
        struct timespec start, end;
        clock_gettime(CLOCK_REALTIME_COARSE, &start);
        qvl_walk_result result;
        int err = walk_oldest(state, batch.limit, result);
        clock_gettime(CLOCK_REALTIME, &end);

        pthread_mutex_lock(&batch.worker.lock);
        if (err == 0) install(state, result, start, end);
        batch.walk_error = err;
        batch.walking = false;
        batch.walks++;
        batch.walked_at = monotonic_seconds();
        batch.events.clear();
        batch.deleted.clear();
        set_in_use(batch);
        pthread_cond_broadcast(&batch.worker.wake);
    }
    pthread_mutex_unlock(&batch.worker.lock);
    return nullptr;
}

void batch_start(qvl_state &state) {
    state.batch.walked_at = monotonic_seconds();
    worker_start(state.batch.worker, walker, &state);
}

void batch_stop(qvl_state &state) {
    worker_stop(state.batch.worker);
}

// ---- Taking from the batch --------------------------------------------------------------------

static bool was_tried(const std::vector<qvl_file_id> &tried, const qvl_found &f) {
    for (const qvl_file_id &id : tried)
        if (same_file(f, id.dev, id.ino)) return true;
    return false;
}

// The oldest entry of the list that is not in tried: its position from the back, or -1.
static long oldest_untried(const qvl_found_list &list, const std::vector<qvl_file_id> &tried) {
    for (size_t i = list.size(); i-- > 0;)
        if (!was_tried(tried, list[i])) return static_cast<long>(i);
    return -1;
}

bool batch_take(qvl_state &state, bool space, const std::vector<qvl_file_id> &tried,
                qvl_found &next) {
    qvl_batch &batch = state.batch;
    pthread_mutex_lock(&batch.worker.lock);
    long h = oldest_untried(batch.lists.holding, tried);
    long e = space ? -1 : oldest_untried(batch.lists.empty, tried);
    bool from_empty = e >= 0 && (h < 0 || older(batch.lists.empty[e], batch.lists.holding[h]));
    bool found = h >= 0 || from_empty;
    if (found) {
        qvl_found_list &list = from_empty ? batch.lists.empty : batch.lists.holding;
        long at = from_empty ? e : h;
        next = std::move(list[at]);
        list.erase(list.begin() + at);
        batch.taken++;
        // Half of the last walk used up: the next walk runs while the rest is taken.
        if (batch.taken * 2 >= batch.walked && !batch.walking) {
            batch.want_walk = true;
            pthread_cond_broadcast(&batch.worker.wake);
        }
    }
    set_in_use(batch);
    pthread_mutex_unlock(&batch.worker.lock);
    return found;
}

int batch_walk(qvl_state &state, bool fresh) {
    qvl_batch &batch = state.batch;
    pthread_mutex_lock(&batch.worker.lock);
    unsigned target = batch.walks + (batch.walking && fresh ? 2 : 1);
    if (!batch.walking || fresh) batch.want_walk = true;
    pthread_cond_broadcast(&batch.worker.wake);
    while (batch.walks < target && !batch.worker.stop && batch.worker.running)
        pthread_cond_wait(&batch.worker.wake, &batch.worker.lock);
    int err = batch.walks < target ? ENOENT : batch.walk_error;
    pthread_mutex_unlock(&batch.worker.lock);
    return err;
}

void batch_deleted(qvl_state &state, const qvl_found &gone) {
    qvl_batch &batch = state.batch;
    pthread_mutex_lock(&batch.worker.lock);
    remove_if(batch.lists, [&](const qvl_found &f) {
        return same_file(f, gone.dev, gone.ino) && f.name == gone.name;
    });
    if (batch.walking) batch.deleted.push_back({gone.dev, gone.ino});
    set_in_use(batch);
    pthread_mutex_unlock(&batch.worker.lock);
}

// ---- Operations through the mount ---------------------------------------------------------

// What the name holds now: a file's identity and time, or a directory; nothing for anything
// else or a name that is gone.
static void look_at(qvl_state &state, const std::string &path, qvl_batch_event &e) {
    std::string dir = path.substr(0, path.rfind('/'));
    int fd = open_dir_beneath(state, dir);
    if (fd < 0) return;
    struct stat st;
    if (fstatat(fd, last_name(path), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        e.is_dir = S_ISDIR(st.st_mode);
        if (!e.is_dir && !S_ISLNK(st.st_mode)) {
            e.now.dir = dir_of_path(path);
            e.now.name = last_name(path);
            e.now.dev = st.st_dev;
            e.now.ino = st.st_ino;
            e.now.mtime = st.st_mtim;
            e.now.size = st.st_size;
            e.now.frees_space = st.st_blocks > 0;
        }
    }
    close(fd);
}

// Only a file older than the newest of the batch can be in it or join it; a batch file that
// became newer is left to the check before its deletion, which drops it.
static bool may_concern(const qvl_walk_result &lists, const qvl_batch_event &e) {
    if (e.is_dir) return true;
    if (e.now.dev == 0) return false;
    for (const qvl_found_list *list : {&lists.holding, &lists.empty})
        if (!list->empty() && older(e.now, list->front())) return true;
    return false;
}

static void note(qvl_batch_event::kind_type kind, const char *path, const char *to) {
    qvl_state &state = *qvl_data();
    qvl_batch &batch = state.batch;
    if (!batch.in_use) return; // nothing to keep right, and no walk to tell
    qvl_batch_event e{kind, path, to != nullptr ? to : "", {}, false};
    look_at(state, to != nullptr ? e.to : e.path, e);
    pthread_mutex_lock(&batch.worker.lock);
    if (may_concern(batch.lists, e)) apply(batch, batch.lists, e);
    if (batch.walking) batch.events.push_back(std::move(e));
    set_in_use(batch);
    pthread_mutex_unlock(&batch.worker.lock);
}

void batch_retimed(const char *path) {
    note(qvl_batch_event::retimed, path, nullptr);
}
void batch_renamed(const char *from, const char *to) {
    note(qvl_batch_event::renamed, from, to);
}
void batch_linked(const char *from, const char *to) {
    note(qvl_batch_event::linked, from, to);
}
