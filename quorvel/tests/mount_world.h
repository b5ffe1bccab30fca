// A test's private world for real quorvel mounts: a unique temporary directory holding a
// size-limited tmpfs (the device), the backing root on it, a FUSE mount point and the
// daemon's standard error. Everything is torn down again, also after a failed check.
#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/types.h>

#include <atomic>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// Watches a running daemon's log: a daemon that writes more than its limit is stopped at once
// (its mount then fails every request), so a test whose daemon runs away fails in seconds
// and leaves a log of bounded size.
struct qvl_log_guard {
    std::thread thread;
    std::atomic<bool> stop{false};
    std::atomic<bool> tripped{false};
    ~qvl_log_guard() {
        stop = true;
        if (thread.joinable()) thread.join();
    }
};

struct qvl_world {
    std::string dir;  // unique temporary directory, never on the tmpfs
    std::string dev;  // tmpfs mount point: the device
    std::string root; // dev/root: the backing root directory
    std::string mnt;  // FUSE mount point
    std::string log;  // the daemon's standard error
    bool dev_mounted = false;
    pid_t pid = -1;    // the daemon, while it runs
    int status = -1;   // its wait status once it ended
    int idle_fds = -1; // descriptors the daemon holds with nothing open through the mount
    std::shared_ptr<qvl_log_guard> guard;
};

// How to start the daemon.
struct qvl_launch {
    std::string binary;                     // program to run (the shipped one by default)
    std::string root_arg;                   // rootDir argument as given ("" : the world's root)
    std::vector<std::string> options;       // FUSE options placed before rootDir mountPoint
    std::vector<std::string> options_after; // and after them
    mode_t umask_value = 022;               // file-creation mask the daemon inherits
    uint64_t fsize_limit = 0;               // RLIMIT_FSIZE for the daemon, 0: none
    uint64_t nofile_soft = 0, nofile_hard = 0; // RLIMIT_NOFILE for the daemon, 0: as inherited
    std::vector<std::string> env;           // NAME=VALUE settings added to the daemon's environment
    bool foreground = true;                 // pass -f
    size_t log_limit = 8 << 20;             // bytes of log before the daemon counts as runaway
};

const char *quorvel_binary();          // build/quorvel
const char *quorvel_plain_io_binary(); // variant whose reads and writes use qvl_read/qvl_write

// Skips the current test unless it can mount tmpfs and FUSE file systems.
bool mounts_possible(std::string &why);

// Creates dir, mounts a tmpfs with the given options (for example "size=1m") at dev and
// makes root and mnt. Fails the test on error.
void make_world(qvl_world &w, const std::string &tmpfs_options);

// The same with the device an ext4 file system of size_mb MiB in an image file on a loop
// device (reserve_percent of its blocks kept for root). False with why set where the machine
// cannot make or mount one (the test is then skipped); test failures otherwise.
bool make_ext4_world(qvl_world &w, int size_mb, int reserve_percent, std::string &why);

// Starts the daemon in the foreground on root and mnt and waits until the mount is live.
void start_quorvel(qvl_world &w, const qvl_launch &launch);

// Unmounts the FUSE mount and waits for the daemon; returns its wait status.
int stop_quorvel(qvl_world &w);

// Descriptors a process holds; -1 once it is gone.
int open_fds(pid_t pid);

// Waits, briefly, until the daemon holds no more than `open` descriptors beyond those it held
// when idle: the kernel hands it a release only after close() has returned.
void wait_released(const qvl_world &w, int open = 0);

// Stops the daemon if it runs, unmounts everything and removes dir.
void destroy_world(qvl_world &w);

// Runs a program to its end with standard error captured; returns the wait status, or -1 if
// it did not end within timeout_s (it is then killed).
int run_program(const std::vector<std::string> &argv, std::string &stderr_text,
                const std::string &cwd = "", int timeout_s = 30,
                std::string *stdout_text = nullptr);
// Runs a shell script as user and group uid (a bare number, no account needed) with the given
// supplementary groups (comma-separated, or none), in directory cwd; true if it succeeded.
bool run_as(uid_t uid, const std::string &script, std::string &stderr_text,
            const std::string &groups = "", const std::string &cwd = "/");
// True if a wait status is that of a normal exit with the given code.
bool exited_with(int status, int code);

// True while path is the mount point of some file system of type fstype ("" for any).
bool is_mounted(const std::string &path, const std::string &fstype = "");
// The super-block options that mountinfo shows for the mount at path.
std::string mount_options(const std::string &path);
// Waits up to timeout_s for a mount at path to appear (or, with gone, to disappear).
bool wait_mount(const std::string &path, bool gone, int timeout_s);

// Files.
std::string read_file(const std::string &path);
void write_file(const std::string &path, const std::string &data, mode_t mode = 0644);
void set_mtime(const std::string &path, time_t sec, long nsec = 0, bool follow = true);
std::string pattern(size_t size, unsigned seed); // deterministic, seed-dependent bytes
bool exists(const std::string &path);            // lstat succeeds
struct stat lstat_of(const std::string &path);   // lstat's record; a failure fails the test
// Makes the directory name in dirfd and opens it: the new descriptor, with dirfd closed, or
// -1 with errno set and dirfd left open.
int enter_new_dir(int dirfd, const std::string &name);
// Writes a file in 4 KiB pieces until the device is full; returns the bytes written.
size_t fill_device(const std::string &path);
uint64_t free_blocks(const std::string &path); // statvfs f_bfree
std::string slurp_log(const qvl_world &w);     // the daemon's standard error so far

// The two start-up lines every mount prints.
std::string startup_lines(const qvl_world &w);
// The log line of one deletion: the backing path, its size and modification time (local).
std::string deletion_line(const std::string &path, size_t size, time_t sec, long nsec = 0);

// The test's side of the daemon's pauses: between choosing a deletion candidate and deleting
// it (QVL_HOOK_BEFORE_DELETE names a FIFO), or between the walk's look at a subdirectory and
// its entering it (QVL_HOOK_BEFORE_DESCEND). Every pause runs the action with the pause's
// number (from 1) and the path concerned, then lets the daemon go on.
struct qvl_hook {
    std::string fifo;
    std::thread thread;
    std::atomic<int> pauses{0};
    std::function<void(int, const std::string &)> action;
    ~qvl_hook();
};
// Makes the FIFO in the world's directory, serves it, and adds the setting to launch.
void hook_start(qvl_hook &h, qvl_world &w, qvl_launch &launch,
                std::function<void(int, const std::string &)> action,
                const std::string &point = "QVL_HOOK_BEFORE_DELETE");
void hook_stop(qvl_hook &h);

// Test fixture: one world per test, always torn down.
struct MountTest : ::testing::Test {
    qvl_world w;
    void SetUp() override {
        std::string why;
        if (!mounts_possible(why)) GTEST_SKIP() << why;
    }
    void TearDown() override { destroy_world(w); }
    std::string m(const std::string &rel) { return w.mnt + "/" + rel; }  // through the mount
    std::string b(const std::string &rel) { return w.root + "/" + rel; } // backing file
};
