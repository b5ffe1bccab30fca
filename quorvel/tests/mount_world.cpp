/*
 * Creates the directory, device and mount a test works on, runs the daemon on them and takes it
 * all down again. A world is laid out first, then start_quorvel forks the daemon and polls
 * mountinfo until the mount shows, and destroy_world undoes the steps in reverse. The qvl_world
 * record carries the state between these calls: pid is non-negative while a daemon is still to be
 * reaped, and dev_mounted tells whether the device needs unmounting. Two helper threads may run
 * beside the test, one watching the size of the log and one answering the daemon's pauses through
 * a FIFO, and both must be joined before their records go away.
 */
#include "mount_world.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

const char *quorvel_binary() {
    return QVL_BINARY;
}
const char *quorvel_plain_io_binary() {
    return QVL_PLAIN_IO_BINARY;
}

static void sleep_ms(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// Counts the entries of the process's fd directory, so descriptors 0, 1 and 2 alone give five
// entries and a result of 3. Asked about the calling process itself, it also counts the descriptor
// opendir holds.
int open_fds(pid_t pid) {
    DIR *d = opendir(("/proc/" + std::to_string(pid) + "/fd").c_str());
    if (d == nullptr) return -1;
    int n = 0;
    while (readdir(d) != nullptr)
        n++;
    closedir(d);
    return n - 2; // . and ..
}

bool mounts_possible(std::string &why) {
    if (geteuid() != 0) {
        why = "needs root: the test mounts a tmpfs and a FUSE file system";
        return false;
    }
    if (access("/dev/fuse", R_OK | W_OK) != 0) {
        why = std::string("/dev/fuse is not usable: ") + strerror(errno);
        return false;
    }
    static int probe = -1; // mounting a tmpfs is allowed here: 1, or 0 with probe_error
    static int probe_error = 0;
    // The mount is tried once per test process, and later calls reuse the answer kept in the
    // static variables.
    if (probe < 0) {
        char dir[] = "/tmp/qvl-probe-XXXXXX";
        probe = 0;
        if (mkdtemp(dir) != nullptr) {
            if (mount("tmpfs", dir, "tmpfs", 0, "size=64k") == 0) {
                probe = 1;
                umount2(dir, MNT_DETACH);
            } else {
                // errno is saved at once because the rmdir below may change it, and later calls
                // still report this error.
                probe_error = errno;
            }
            rmdir(dir);
        } else {
            probe_error = errno;
        }
    }
    if (probe == 0) {
        why = std::string("cannot mount a tmpfs: ") + strerror(probe_error);
        return false;
    }
    return true;
}

// The world's directory and the paths in it, with the device's mount point made.
static void lay_out_world(qvl_world &w) {
    char dir[] = "/tmp/qvl-test-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr) << strerror(errno);
    // Mountinfo lists resolved paths and is_mounted compares strings, so with a symbolic link in
    // the path no mount would ever be found.
    char *canonical = realpath(dir, nullptr);
    ASSERT_NE(canonical, nullptr);
    w.dir = canonical;
    free(canonical);
    w.dev = w.dir + "/dev";
    w.root = w.dev + "/root";
    w.mnt = w.dir + "/mnt";
    w.log = w.dir + "/quorvel.log";
    ASSERT_EQ(mkdir(w.dev.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(w.mnt.c_str(), 0755), 0);
}

void make_world(qvl_world &w, const std::string &tmpfs_options) {
    ASSERT_NO_FATAL_FAILURE(lay_out_world(w));
    // "size=4m" becomes "size=4m,mode=0755"; without a mode, a tmpfs root is world-writable and
    // sticky.
    ASSERT_EQ(mount("tmpfs", w.dev.c_str(), "tmpfs", 0, (tmpfs_options + ",mode=0755").c_str()), 0)
        << strerror(errno);
    // Set before the next check, so that destroy_world unmounts the device even if making root
    // fails. root is made only now because the mount would hide a directory made earlier.
    w.dev_mounted = true;
    ASSERT_EQ(mkdir(w.root.c_str(), 0755), 0);
}

bool make_ext4_world(qvl_world &w, int size_mb, int reserve_percent, std::string &why) {
    lay_out_world(w);
    // False would make the caller skip the test; a failure already recorded must stay a failure,
    // hence true.
    if (::testing::Test::HasFatalFailure()) return true;
    std::string image = w.dir + "/ext4.img";
    std::string err;
    int status = run_program({"/sbin/mkfs.ext4", "-q", "-F", "-m", std::to_string(reserve_percent),
                              image, std::to_string(size_mb) + "M"},
                             err);
    if (!exited_with(status, 0)) {
        why = "cannot make an ext4 image: " + err;
        return false;
    }
    // mount(8) sets the loop device up and lets it go again once the file system is unmounted.
    status = run_program({"/bin/mount", "-t", "ext4", "-o", "loop", image, w.dev}, err);
    if (!exited_with(status, 0)) {
        why = "cannot mount an ext4 image through a loop device: " + err;
        return false;
    }
    w.dev_mounted = true;
    EXPECT_EQ(chmod(w.dev.c_str(), 0755), 0);
    EXPECT_EQ(mkdir(w.root.c_str(), 0755), 0);
    return true;
}

// Mountinfo writes a space, tab, newline or backslash in a path as a backslash and three octal
// digits: "\040" is 32, a space. A backslash with fewer than three characters after it is copied
// as it stands.
static std::string unescape_mount_path(const std::string &s) {
    std::string out;
    for (size_t i = 0; i < s.size(); i++) {
        if (s[i] == '\\' && i + 3 < s.size()) {
            out += static_cast<char>(std::stoi(s.substr(i + 1, 3), nullptr, 8));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Finds the mountinfo line of the mount at path; fills fstype and super-block options.
static bool find_mount(const std::string &path, std::string &fstype, std::string &options) {
    std::ifstream in("/proc/self/mountinfo");
    std::string line;
    bool found = false;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string id, parent, devno, mroot, point;
        fields >> id >> parent >> devno >> mroot >> point;
        if (unescape_mount_path(point) != path) continue;
        // A varying number of optional fields follows the mount point, so the type can't be found
        // by counting; the lone dash marks where they end.
        size_t dash = line.find(" - ");
        if (dash == std::string::npos) continue;
        std::istringstream tail(line.substr(dash + 3));
        std::string source;
        tail >> fstype >> source >> options;
        found = true; // the last matching line is the topmost mount
    }
    return found;
}

bool is_mounted(const std::string &path, const std::string &fstype) {
    std::string type, options;
    if (!find_mount(path, type, options)) return false;
    // A prefix is enough: "fuse" also matches a type with a subtype, such as "fuse.name". Only the
    // topmost mount at the path is judged.
    return fstype.empty() || type.rfind(fstype, 0) == 0;
}

std::string mount_options(const std::string &path) {
    std::string type, options;
    find_mount(path, type, options);
    return options;
}

bool wait_mount(const std::string &path, bool gone, int timeout_s) {
    // One hundred looks of 10 ms make a second, so a timeout of 2 gives 200 looks; 0 returns false
    // without looking.
    for (int i = 0; i < timeout_s * 100; i++) {
        if (is_mounted(path, "fuse") != gone) return true;
        sleep_ms(10);
    }
    return false;
}

static void guard_log(qvl_world &w, size_t limit) {
    auto guard = std::make_shared<qvl_log_guard>();
    pid_t pid = w.pid;
    std::string log = w.log;
    // The thread gets its own copies of pid and log, so it never reads the world while the test
    // changes it. It holds a plain pointer to the guard, since a shared one would keep the guard
    // alive from within its own thread.
    guard->thread = std::thread([guard = guard.get(), pid, log, limit] {
        while (!guard->stop) {
            struct stat st;
            if (stat(log.c_str(), &st) == 0 && static_cast<size_t>(st.st_size) > limit) {
                kill(pid, SIGKILL);
                guard->tripped = true;
                return;
            }
            sleep_ms(20);
        }
    });
    w.guard = guard;
}

// Ends the watch; a daemon it had to stop fails the test with the start of its log.
static void end_guard(qvl_world &w) {
    if (w.guard == nullptr) return;
    w.guard->stop = true;
    // Joining first makes tripped final before it is read.
    w.guard->thread.join();
    if (w.guard->tripped) {
        std::string log = slurp_log(w);
        ADD_FAILURE() << "quorvel wrote more than its log limit (" << log.size()
                      << " bytes) and was stopped; its log begins:\n"
                      << log.substr(0, 2000);
    }
    w.guard = nullptr;
}

void start_quorvel(qvl_world &w, const qvl_launch &launch) {
    std::vector<std::string> args = {launch.binary.empty() ? quorvel_binary() : launch.binary};
    if (launch.foreground) args.push_back("-f");
    args.insert(args.end(), launch.options.begin(), launch.options.end());
    args.push_back(launch.root_arg.empty() ? w.root : launch.root_arg);
    args.push_back(w.mnt);
    args.insert(args.end(), launch.options_after.begin(), launch.options_after.end());
    // These pointers lead into the strings of args, which must not change from here until execv.
    std::vector<char *> argv;
    for (auto &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // Truncation gives each start a log of its own. The close-on-exec flag leaves the daemon just
    // the copy dup2 makes on standard error.
    int log_fd = open(w.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(log_fd, 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dup2(log_fd, STDERR_FILENO);
        int null_fd = open("/dev/null", O_RDWR);
        dup2(null_fd, STDIN_FILENO);
        dup2(null_fd, STDOUT_FILENO);
        umask(launch.umask_value);
        for (const std::string &setting : launch.env)
            putenv(strdup(setting.c_str()));
        // An ignored signal stays ignored across execv, while a handler would be reset.
        signal(SIGXFSZ, SIG_IGN); // a file-size limit must show as EFBIG, not kill the daemon
        if (launch.fsize_limit != 0) {
            struct rlimit lim = {launch.fsize_limit, launch.fsize_limit};
            setrlimit(RLIMIT_FSIZE, &lim);
        }
        if (launch.nofile_soft != 0) {
            struct rlimit lim = {launch.nofile_soft, launch.nofile_hard};
            setrlimit(RLIMIT_NOFILE, &lim);
        }
        execv(argv[0], argv.data());
        // _exit keeps the forked copy of the test from running exit handlers or flushing buffered
        // output a second time.
        _exit(127);
    }
    close(log_fd);
    // Stored before the wait, so that destroy_world can still stop a daemon that never mounts.
    w.pid = pid;
    guard_log(w, launch.log_limit);
    for (int i = 0; i < 3000; i++) { // up to 30 s: a sanitizer build starts slowly
        if (is_mounted(w.mnt, "fuse")) {
            // Taken before the test opens anything through the mount; wait_released measures
            // against this number.
            w.idle_fds = open_fds(pid);
            return;
        }
        int status;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            end_guard(w);
            w.pid = -1;
            w.status = status;
            FAIL() << "quorvel ended before mounting, status " << status << ":\n" << slurp_log(w);
        }
        sleep_ms(10);
    }
    FAIL() << "quorvel did not mount within 30 s:\n" << slurp_log(w);
}

void wait_released(const qvl_world &w, int open) {
    // Gives up silently after about 2 s. With 5 idle descriptors and open at 1, it waits while the
    // daemon holds 7 or more. It returns at once if no idle count was taken, or if the daemon is
    // gone, as open_fds is then -1.
    for (int i = 0; i < 200 && w.idle_fds >= 0 && open_fds(w.pid) > w.idle_fds + open; i++)
        sleep_ms(10);
}

int stop_quorvel(qvl_world &w) {
    // The watch must end before the daemon is reaped: it kills by pid, and the kernel may give
    // that number to another process after waitpid.
    end_guard(w);
    // A repeated call returns the stored status and does not wait again.
    if (w.pid < 0) return w.status;
    if (is_mounted(w.mnt, "fuse")) {
        // Unmounting before the pending releases arrive would end the daemon with handles still
        // open (a leak at exit, through no fault of its own).
        wait_released(w);
        bool done = false;
        for (int i = 0; i < 100 && !done; i++) { // a descriptor may still be closing
            // Only EBUSY is worth another try; any other error ends the loop. After 100 tries,
            // about 5 s, the mount is detached lazily instead.
            done = umount2(w.mnt.c_str(), 0) == 0 || errno != EBUSY;
            if (!done) sleep_ms(50);
        }
        if (!done) umount2(w.mnt.c_str(), MNT_DETACH);
    }
    int status = -1;
    for (int i = 0; i < 3000; i++) {
        if (waitpid(w.pid, &status, WNOHANG) == w.pid) {
            w.pid = -1;
            w.status = status;
            return status;
        }
        sleep_ms(10);
    }
    kill(w.pid, SIGKILL);
    waitpid(w.pid, &status, 0);
    ADD_FAILURE() << "quorvel did not end within 30 s of its unmount";
    w.pid = -1;
    w.status = status;
    return status;
}

static int remove_entry(const char *path, const struct stat *, int type, struct FTW *) {
    // With FTW_DEPTH a directory is reported as FTW_DP after its contents, so rmdir finds it
    // empty. FTW_PHYS reports symbolic links themselves, and unlink removes the link, not its
    // target.
    return type == FTW_DP ? rmdir(path) : unlink(path);
}

void destroy_world(qvl_world &w) {
    // Also works on a world that was never laid out, as after a skipped test: pid is -1 and the
    // paths are empty, so every step is passed over.
    if (w.pid >= 0) {
        int status = stop_quorvel(w);
        EXPECT_TRUE(exited_with(status, 0)) << "quorvel ended with wait status " << status << ":\n"
                                            << slurp_log(w);
    }
    if (!w.mnt.empty() && is_mounted(w.mnt)) umount2(w.mnt.c_str(), MNT_DETACH);
    if (w.dev_mounted) {
        umount2(w.dev.c_str(), MNT_DETACH); // takes any mount below it along
        w.dev_mounted = false;
    }
    // FTW_MOUNT: should an unmount have failed, never reach into a live file system.
    if (!w.dir.empty()) nftw(w.dir.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS | FTW_MOUNT);
}

// Output goes to temporary files, not pipes: the parent only polls for the end, and a child
// filling a pipe nobody reads would block until the timeout. execv searches no PATH, so the first
// argument must be a path. Exit code 126 means cwd could not be entered, 127 that the program
// could not be started.
int run_program(const std::vector<std::string> &args, std::string &stderr_text,
                const std::string &cwd, int timeout_s, std::string *stdout_text) {
    char path[] = "/tmp/qvl-stderr-XXXXXX";
    char out_path[] = "/tmp/qvl-stdout-XXXXXX";
    int err_fd = mkstemp(path);
    if (err_fd < 0) return -1;
    int out_fd = mkstemp(out_path);
    std::vector<std::string> copy = args;
    std::vector<char *> argv;
    for (auto &a : copy)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(err_fd, STDERR_FILENO);
        int null_fd = open("/dev/null", O_RDWR);
        dup2(null_fd, STDIN_FILENO);
        dup2(stdout_text != nullptr ? out_fd : null_fd, STDOUT_FILENO);
        if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(err_fd);
    if (out_fd >= 0) close(out_fd);
    int status = -1;
    bool ended = false;
    for (int i = 0; i < timeout_s * 100 && pid > 0; i++) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            ended = true;
            break;
        }
        sleep_ms(10);
    }
    if (!ended && pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        // Replaces the status of the kill; exited_with is false for -1 whatever the code.
        status = -1;
    }
    stderr_text = read_file(path);
    unlink(path);
    if (stdout_text != nullptr) *stdout_text = read_file(out_path);
    unlink(out_path);
    return status;
}

bool run_as(uid_t uid, const std::string &script, std::string &stderr_text,
            const std::string &groups, const std::string &cwd) {
    std::string id = std::to_string(uid);
    // "set -e" makes the first failing command fail the script; otherwise only the last one would
    // count. Without named groups, --clear-groups drops those inherited from the root test
    // process.
    int status = run_program({"/usr/bin/setpriv", "--reuid=" + id, "--regid=" + id,
                              groups.empty() ? "--clear-groups" : "--groups=" + groups, "/bin/sh",
                              "-c", "set -e; " + script},
                             stderr_text, cwd);
    return exited_with(status, 0);
}

bool exited_with(int status, int code) {
    return WIFEXITED(status) && WEXITSTATUS(status) == code;
}

std::string read_file(const std::string &path) {
    // A file that cannot be opened reads as an empty string, with no failure reported.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void write_file(const std::string &path, const std::string &data, mode_t mode) {
    // The mode counts only when the file is created, and the umask applies: 0666 under 022 gives
    // 0644. Tests that need exact bits call chmod afterwards.
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
    ASSERT_GE(fd, 0) << path << ": " << strerror(errno);
    ASSERT_EQ(write(fd, data.data(), data.size()), static_cast<ssize_t>(data.size()))
        << path << ": " << strerror(errno);
    close(fd);
}

void set_mtime(const std::string &path, time_t sec, long nsec, bool follow) {
    // The access time is set to the same moment.
    struct timespec times[2] = {{sec, nsec}, {sec, nsec}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, follow ? 0 : AT_SYMLINK_NOFOLLOW), 0)
        << path << ": " << strerror(errno);
}

// Unsigned arithmetic wraps modulo 2^32, and the top byte is used because the low bits of such a
// generator repeat after short periods. Seed 0 starts x at 12345, the first step gives 3554416254,
// and the first byte is 211. With the same seed, a shorter pattern is the beginning of a longer
// one.
std::string pattern(size_t size, unsigned seed) {
    std::string s(size, '\0');
    uint32_t x = seed * 2654435761u + 12345u;
    for (size_t i = 0; i < size; i++) {
        x = x * 1103515245u + 12345u;
        s[i] = static_cast<char>(x >> 24);
    }
    return s;
}

bool exists(const std::string &path) {
    struct stat st;
    // A symbolic link counts as existing even if its target does not.
    return lstat(path.c_str(), &st) == 0;
}

struct stat lstat_of(const std::string &path) {
    struct stat st;
    memset(&st, 0, sizeof st);
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path << ": " << strerror(errno);
    return st;
}

int enter_new_dir(int dirfd, const std::string &name) {
    if (mkdirat(dirfd, name.c_str(), 0755) != 0) return -1;
    int fd = openat(dirfd, name.c_str(), O_RDONLY | O_DIRECTORY);
    // The parent is closed only once the child is open, so a caller can descend many levels while
    // holding one descriptor.
    if (fd >= 0) close(dirfd);
    return fd;
}

size_t fill_device(const std::string &path) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return 0;
    std::string block = pattern(4096, 7);
    size_t total = 0;
    for (;;) {
        ssize_t n = write(fd, block.data(), block.size());
        if (n <= 0) break;
        // A short write counts for what it wrote, and the next round meets the error. The file is
        // left in place, so the device stays full.
        total += static_cast<size_t>(n);
    }
    close(fd);
    return total;
}

uint64_t free_blocks(const std::string &path) {
    struct statvfs sv;
    if (statvfs(path.c_str(), &sv) != 0) return UINT64_MAX;
    // Includes blocks reserved for root, unlike f_bavail. UINT64_MAX marks a failed call.
    return sv.f_bfree;
}

std::string slurp_log(const qvl_world &w) {
    return read_file(w.log);
}

std::string startup_lines(const qvl_world &w) {
    return "Fuse library version 2.9\nrootdir: " + w.root + "\n";
}

// For "/r/a", 3 bytes, second 0 and nanosecond 5 in UTC, the line is "deleted /r/a (3 bytes,
// modified 1970-01-01 00:00:00.000000005 +0000)". The zone is that of the test process.
std::string deletion_line(const std::string &path, size_t size, time_t sec, long nsec) {
    struct tm local;
    localtime_r(&sec, &local);
    char when[64], zone[8];
    strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S", &local);
    strftime(zone, sizeof zone, "%z", &local);
    char stamp[128];
    snprintf(stamp, sizeof stamp, "%s.%09ld %s", when, nsec, zone);
    return "deleted " + path + " (" + std::to_string(size) + " bytes, modified " + stamp + ")\n";
}

// The daemon opens the FIFO for writing, writes the candidate's path and closes; then opens it
// for reading and waits for the end of file that our close of the write end gives it.
static void hook_serve(qvl_hook &h) {
    for (;;) {
        // Blocks until the daemon, or hook_stop, opens the other end.
        int fd = open(h.fifo.c_str(), O_RDONLY);
        if (fd < 0) return;
        std::string message;
        char buf[4096];
        for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;)
            message.append(buf, n);
        // Our read end must be closed before the write open below, which is meant to wait for the
        // daemon as the reader.
        close(fd);
        if (message.empty()) return; // hook_stop's empty open and close
        if (message.back() == '\n') message.pop_back();
        int pause = ++h.pauses;
        // Runs on this thread while the daemon is held, so whatever it shares with the test body
        // needs care.
        h.action(pause, message);
        fd = open(h.fifo.c_str(), O_WRONLY);
        if (fd >= 0) close(fd);
    }
}

// Call this after the world is made and before start_quorvel, which hands launch.env to the
// daemon. The thread keeps a reference to h, so h must stay in place until hook_stop.
void hook_start(qvl_hook &h, qvl_world &w, qvl_launch &launch,
                std::function<void(int, const std::string &)> action, const std::string &point) {
    h.fifo = w.dir + "/hook-" + point;
    ASSERT_EQ(mkfifo(h.fifo.c_str(), 0600), 0) << strerror(errno);
    h.action = std::move(action);
    launch.env.push_back(point + "=" + h.fifo);
    h.thread = std::thread(hook_serve, std::ref(h));
}

void hook_stop(qvl_hook &h) {
    // Makes a second call harmless, such as the destructor's after an explicit stop.
    if (!h.thread.joinable()) return;
    // Without a reader the open fails at once: the thread is then busy with a pause; try again.
    for (int i = 0; i < 3000; i++) {
        // The FIFO must still exist here, so the hook has to be stopped before destroy_world
        // removes the directory. A successful open and close sends an empty message, which ends
        // hook_serve.
        int fd = open(h.fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) {
            close(fd);
            break;
        }
        sleep_ms(10);
    }
    h.thread.join();
}

// Destroying a std::thread that is still joinable would terminate the test program.
qvl_hook::~qvl_hook() {
    hook_stop(*this);
}
