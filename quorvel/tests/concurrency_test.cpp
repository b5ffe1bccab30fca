// Many writers on a full device at once, and a tree that changes under the walk:
// reclamations overlap in time and must stay serialised, correct and sparing.

#include "mount_world.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <iostream>
#include <thread>

namespace {

using clock_type = std::chrono::steady_clock;

const int writers = 8;
const size_t file_size = 8 * 4096;
const time_t base = 1500000000; // old modification times, older than anything written now

struct written_file {
    std::string name;
    unsigned seed;
    size_t bytes; // what the writer was told was written
};

struct writer_result {
    std::vector<written_file> files;
    std::vector<int> errors; // errno of every failed write
};

// Writes files of 8 pages, one page per write, until the deadline or until the pages shared
// by all writers are used up.
void writer(const std::string &mnt, const std::string &tag, clock_type::time_point deadline,
            std::atomic<int> &pages_left, writer_result &out) {
    for (int n = 0; clock_type::now() < deadline && pages_left > 0; n++) {
        std::string name = tag + "-" + std::to_string(n);
        written_file f{name, static_cast<unsigned>(std::hash<std::string>{}(name)), 0};
        int fd = open((mnt + "/" + f.name).c_str(), O_CREAT | O_EXCL | O_WRONLY, 0644);
        if (fd < 0) {
            out.errors.push_back(errno);
            continue;
        }
        std::string data = pattern(file_size, f.seed);
        while (f.bytes < data.size() && pages_left-- > 0) {
            ssize_t got = pwrite(fd, data.data() + f.bytes, 4096, static_cast<off_t>(f.bytes));
            if (got < 0) {
                out.errors.push_back(errno);
                break;
            }
            f.bytes += static_cast<size_t>(got);
        }
        if (close(fd) != 0) out.errors.push_back(errno);
        out.files.push_back(f);
    }
}

// Runs all writers at once; false if they did not all come back within a minute after the
// deadline (a hang: the daemon is then killed, which releases them).
bool run_writers(qvl_world &w, const std::string &phase, int pages, int seconds,
                 std::vector<writer_result> &results) {
    std::vector<std::thread> threads;
    std::atomic<int> finished{0};
    std::atomic<int> pages_left{pages};
    auto deadline = clock_type::now() + std::chrono::seconds(seconds);
    for (int i = 0; i < writers; i++)
        threads.emplace_back([&, i] {
            writer(w.mnt, phase + std::to_string(i), deadline, pages_left, results[i]);
            finished++;
        });
    auto limit = deadline + std::chrono::seconds(60);
    while (finished < writers && clock_type::now() < limit)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    bool hung = finished < writers;
    if (hung) kill(w.pid, SIGKILL);
    for (auto &t : threads)
        t.join();
    return !hung;
}

struct old_file {
    std::string rel;
    unsigned seed;
};

// Counts the files from before the run that are gone, and checks that they are the oldest
// ones and that the rest are intact.
size_t check_old_files(const qvl_world &w, const std::vector<old_file> &before) {
    size_t deleted = 0;
    bool survivor_seen = false;
    for (auto &f : before) {
        std::string path = w.root + "/" + f.rel;
        if (!exists(path)) {
            EXPECT_FALSE(survivor_seen) << f.rel << " was deleted although an older file survived";
            deleted++;
            continue;
        }
        survivor_seen = true;
        EXPECT_EQ(read_file(path), pattern(16384, f.seed)) << f.rel;
    }
    return deleted;
}

// Counts the files written by the writers that are gone; the others hold what was written.
size_t check_written_files(const qvl_world &w, const std::vector<writer_result> &results) {
    size_t deleted = 0;
    for (auto &r : results) {
        for (int e : r.errors)
            EXPECT_EQ(e, ENOSPC) << strerror(e);
        for (auto &f : r.files) {
            std::string path = w.root + "/" + f.name;
            if (!exists(path)) {
                deleted++;
                continue;
            }
            EXPECT_EQ(read_file(path), pattern(file_size, f.seed).substr(0, f.bytes)) << f.name;
        }
    }
    return deleted;
}

struct Concurrency : MountTest {};

TEST_F(Concurrency, EightWritersOnAFullDevice) {
    ASSERT_NO_FATAL_FAILURE(make_world(w, "size=4m"));

    // 250 files of 4 pages with distinct old seconds over a few directories, the last of them
    // filling the device.
    std::vector<old_file> before; // oldest first
    for (int d = 0; d < 5; d++)
        ASSERT_EQ(mkdir((w.root + "/p" + std::to_string(d)).c_str(), 0755), 0);
    for (int i = 0; i < 250; i++) {
        char rel[32];
        snprintf(rel, sizeof rel, "p%d/old%d", i % 5, i);
        old_file f{rel, static_cast<unsigned>(i)};
        write_file(w.root + "/" + f.rel, pattern(16384, f.seed));
        set_mtime(w.root + "/" + f.rel, base + i * 5);
        before.push_back(f);
    }
    ASSERT_GT(fill_device(w.root + "/fill"), 0u);
    set_mtime(w.root + "/fill", base + 250 * 5);
    ASSERT_EQ(free_blocks(w.dev), 0u);
    ASSERT_NO_FATAL_FAILURE(start_quorvel(w, {}));

    // First a burst that needs about half the room the old files hold: the oldest of them go,
    // the rest and every new file stay.
    std::vector<writer_result> burst(writers);
    ASSERT_TRUE(run_writers(w, "a", 500, 30, burst)) << "writers hung";
    size_t old_deleted = check_old_files(w, before);
    EXPECT_GT(old_deleted, 0u);
    EXPECT_LT(old_deleted, before.size());
    EXPECT_EQ(check_written_files(w, burst), 0u) << "a new file went while old ones were left";

    // Then writers for three seconds, far past the point where all old files are gone.
    std::vector<writer_result> run(writers);
    ASSERT_TRUE(run_writers(w, "b", 1 << 30, 3, run)) << "writers hung";
    int status;
    ASSERT_EQ(waitpid(w.pid, &status, WNOHANG), 0) << "quorvel died during the run";
    old_deleted = check_old_files(w, before);
    size_t new_deleted = check_written_files(w, burst) + check_written_files(w, run);
    if (new_deleted > 0) {
        EXPECT_EQ(old_deleted, before.size()) << "a new file went while old ones were left";
        EXPECT_FALSE(exists(w.root + "/fill")) << "a new file went while old ones were left";
    }
    size_t written = 0;
    for (auto &r : run)
        written += r.files.size();
    std::string log = slurp_log(w);
    auto lines_starting = [&](const std::string &start) {
        size_t n = log.rfind(start, 0) == 0;
        for (size_t at = 0; (at = log.find("\n" + start, at)) != std::string::npos; at++)
            n++;
        return n;
    };
    size_t passes = lines_starting("device_size: ");
    EXPECT_GE(passes, old_deleted + new_deleted);
    // Every file that went is named once in the log.
    EXPECT_EQ(lines_starting("deleted "),
              old_deleted + new_deleted + (exists(w.root + "/fill") ? 0 : 1));
    std::cout << written << " files written in 3 s; " << old_deleted << " old and " << new_deleted
              << " new files deleted in " << passes << " passes\n";
}

// Writers that queue for the reclamation lock while another writer's pass runs first try
// again, and walk only if their write still does not fit: one old file frees room for all of
// them here, so one goes. The first pass is held for half a second so that all queue.
TEST_F(Concurrency, QueuedWritersRetryBeforeWalking) {
    ASSERT_NO_FATAL_FAILURE(make_world(w, "size=1m"));
    for (int i = 0; i < 8; i++) {
        std::string path = w.root + "/old" + std::to_string(i);
        write_file(path, pattern(65536, i));
        set_mtime(path, base + i);
    }
    ASSERT_GT(fill_device(w.root + "/fill"), 0u);
    qvl_hook hook;
    qvl_launch launch;
    hook_start(hook, w, launch, [](int pause, const std::string &) {
        if (pause == 1) std::this_thread::sleep_for(std::chrono::milliseconds(500));
    });
    ASSERT_NO_FATAL_FAILURE(start_quorvel(w, launch));

    std::vector<int> fds;
    for (int i = 0; i < writers; i++) {
        fds.push_back(open((w.mnt + "/new" + std::to_string(i)).c_str(), O_CREAT | O_WRONLY, 0644));
        ASSERT_GE(fds.back(), 0);
    }
    std::atomic<bool> go{false};
    std::vector<ssize_t> results(writers);
    std::vector<std::thread> threads;
    for (int i = 0; i < writers; i++)
        threads.emplace_back([&, i] {
            while (!go)
                std::this_thread::yield();
            std::string page = pattern(4096, 100 + i);
            results[i] = pwrite(fds[i], page.data(), page.size(), 0);
        });
    go = true;
    for (auto &t : threads)
        t.join();
    for (int fd : fds)
        close(fd);
    hook_stop(hook);

    for (int i = 0; i < writers; i++)
        EXPECT_EQ(results[i], 4096) << "writer " << i;
    int deleted = 0;
    for (int i = 0; i < 8; i++)
        deleted += !exists(w.root + "/old" + std::to_string(i));
    EXPECT_EQ(deleted, 1);
    EXPECT_FALSE(exists(w.root + "/old0"));
    EXPECT_EQ(hook.pauses, 1);
}

// A request held up inside the daemon (here a write paused before its deletion) must not hold
// up the requests of other callers that arrive while it waits, whatever they are.
TEST_F(Concurrency, ARequestHeldUpHoldsUpNobodyElse) {
    ASSERT_NO_FATAL_FAILURE(make_world(w, "size=1m"));
    write_file(w.root + "/old", pattern(65536, 1));
    set_mtime(w.root + "/old", base);
    write_file(w.root + "/other", "other data");
    ASSERT_GT(fill_device(w.root + "/fill"), 0u);
    // Another caller's stat, read and listing while the write waits in the pause, made by a
    // child process: a daemon that served them only after the write would keep the child
    // waiting until the pause ends, and the pause must be able to end whatever the child does.
    pid_t child = -1;
    bool served = false;
    qvl_hook hook;
    qvl_launch launch;
    hook_start(hook, w, launch, [&](int pause, const std::string &) {
        if (pause != 1) return;
        child = fork();
        if (child == 0) {
            struct stat st;
            bool ok = stat((w.mnt + "/other").c_str(), &st) == 0 && st.st_size == 10 &&
                      access((w.mnt + "/old").c_str(), F_OK) == 0;
            int fd = open((w.mnt + "/other").c_str(), O_RDONLY);
            char buf[16] = {};
            ok = ok && fd >= 0 && read(fd, buf, sizeof buf) == 10;
            _exit(ok ? 0 : 1);
        }
        for (int i = 0; i < 500 && !served; i++) {
            int status;
            if (waitpid(child, &status, WNOHANG) == child) {
                EXPECT_TRUE(exited_with(status, 0)) << "the other caller's requests failed";
                served = true;
                child = -1;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(served) << "another caller was not served within 5 s of a request held up";
    });
    ASSERT_NO_FATAL_FAILURE(start_quorvel(w, launch));

    int fd = open((w.mnt + "/new").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    std::string page = pattern(4096, 2);
    EXPECT_EQ(pwrite(fd, page.data(), page.size(), 0), 4096);
    close(fd);
    hook_stop(hook);
    if (child > 0) waitpid(child, nullptr, 0); // served at last once the pause was over
    EXPECT_TRUE(served);
    EXPECT_EQ(hook.pauses, 1);
    EXPECT_FALSE(exists(w.root + "/old"));
}

// Directories made and removed all the time beside the old files: a directory that vanishes
// under the walk is passed over, so no write fails while old files are left.
TEST_F(Concurrency, DirectoryChurnFailsNoWrite) {
    ASSERT_NO_FATAL_FAILURE(make_world(w, "size=8m"));
    for (int d = 0; d < 10; d++) {
        std::string dir = w.root + "/p" + std::to_string(d);
        ASSERT_EQ(mkdir(dir.c_str(), 0755), 0);
        for (int i = 0; i < 100; i++) {
            std::string path = dir + "/old" + std::to_string(i);
            write_file(path, pattern(4096, d * 100 + i));
            set_mtime(path, base + d * 100 + i);
        }
    }
    ASSERT_GT(fill_device(w.root + "/fill"), 0u);
    ASSERT_NO_FATAL_FAILURE(start_quorvel(w, {}));

    std::atomic<bool> stop{false};
    std::thread churn([&] {
        while (!stop) {
            for (int i = 0; i < 64; i++)
                mkdir((w.root + "/churn" + std::to_string(i)).c_str(), 0755);
            for (int i = 0; i < 64; i++)
                rmdir((w.root + "/churn" + std::to_string(i)).c_str());
        }
    });
    std::vector<int> errors;
    for (int i = 0; i < 800; i++) {
        int fd = open((w.mnt + "/new" + std::to_string(i)).c_str(), O_CREAT | O_WRONLY, 0644);
        if (fd < 0) {
            errors.push_back(errno);
            continue;
        }
        std::string page = pattern(4096, i);
        if (pwrite(fd, page.data(), page.size(), 0) != 4096) errors.push_back(errno);
        close(fd);
    }
    stop = true;
    churn.join();
    EXPECT_TRUE(errors.empty()) << errors.size()
                                << " writes failed, first: " << strerror(errors[0]);
    std::string log = slurp_log(w);
    EXPECT_EQ(log.find("error ocurred"), std::string::npos) << log.substr(0, 2000);
}

} // namespace
