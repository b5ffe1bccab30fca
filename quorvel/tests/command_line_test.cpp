// The command line: usage errors, help and version, options anywhere, mounting from fstab,
// the foreground flag, how the root is resolved, refusal of a root that cannot be used or of a
// mount point inside it, the kernel's permission checks always on, allow_other turning
// set-user-ID programs and device nodes off, start-up without /proc, and where the log goes.

#include "mount_world.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "version.h"

namespace {

const std::string usage = "usage:  quorvel [FUSE and mount options] rootDir mountPoint\n";
const std::string version_line = "Fuse library version 2.9\n";

struct CommandLine : MountTest {
    void SetUp() override {
        MountTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_NO_FATAL_FAILURE(make_world(w, "size=1m"));
        write_file(w.root + "/hello", "hello\n");
    }
    // Runs quorvel with args; $ROOT and $MNT stand for the world's directories.
    int run(std::vector<std::string> args, std::string &err, const std::string &cwd = "") {
        for (auto &a : args) {
            if (a == "$ROOT") a = w.root;
            if (a == "$MNT") a = w.mnt;
        }
        args.insert(args.begin(), quorvel_binary());
        return run_program(args, err, cwd, 30, out);
    }
    std::string *out = nullptr; // where run puts standard output, if anywhere
};

struct bad_line {
    const char *name;
    std::vector<std::string> args;
};

struct BadCommandLine : CommandLine, ::testing::WithParamInterface<bad_line> {};

TEST_P(BadCommandLine, PrintsUsageAndExitsWithStatusOne) {
    std::string err;
    int status = run(GetParam().args, err);
    EXPECT_TRUE(exited_with(status, 1)) << "wait status " << status;
    EXPECT_EQ(err, version_line + usage);
    EXPECT_FALSE(is_mounted(w.mnt));
}

INSTANTIATE_TEST_SUITE_P(Cases, BadCommandLine,
                         ::testing::Values(bad_line{"no_arguments", {}},
                                           bad_line{"root_only", {"$ROOT"}},
                                           bad_line{"last_is_an_option", {"$ROOT", "-f"}},
                                           bad_line{"next_to_last_is_an_option", {"-f", "$MNT"}},
                                           bad_line{"options_only", {"-f", "-d"}}),
                         [](const auto &info) { return std::string(info.param.name); });

// With -f the program serves the mount itself until it is unmounted.
TEST_F(CommandLine, ForegroundServesUntilUnmounted) {
    ASSERT_NO_FATAL_FAILURE(start_quorvel(w, {}));
    EXPECT_EQ(read_file(w.mnt + "/hello"), "hello\n");
    EXPECT_FALSE(is_mounted(w.root, "fuse"));
    int status;
    EXPECT_EQ(waitpid(w.pid, &status, WNOHANG), 0) << "ended while mounted";
    EXPECT_EQ(stop_quorvel(w), 0);
    EXPECT_EQ(slurp_log(w), startup_lines(w));
}

// Told to end by a signal (a service manager's stop, Ctrl-C in a terminal), the daemon
// unmounts and ends with status 0, also while a caller holds a file open and others have
// just been served.
TEST_F(CommandLine, EndsCleanlyOnASignal) {
    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(sig));
        ASSERT_NO_FATAL_FAILURE(start_quorvel(w, {}));
        for (int i = 0; i < 20; i++)
            write_file(w.mnt + "/f" + std::to_string(i), "data");
        int held = open((w.mnt + "/hello").c_str(), O_RDONLY);
        ASSERT_GE(held, 0);
        ASSERT_EQ(kill(w.pid, sig), 0);
        int status = -1;
        for (int i = 0; i < 1000 && waitpid(w.pid, &status, WNOHANG) != w.pid; i++)
            usleep(10000);
        EXPECT_TRUE(exited_with(status, 0)) << "wait status " << status << ":\n" << slurp_log(w);
        if (status != -1) w.pid = -1;
        close(held);
        EXPECT_FALSE(is_mounted(w.mnt, "fuse"));
        destroy_world(w);
        w = qvl_world();
        ASSERT_NO_FATAL_FAILURE(SetUp());
    }
}

// Without -f the program returns once the mount is up and a daemon serves it. The root is
// given relative to the starting directory: the daemon changes to / later, so the root must
// have been resolved before.
TEST_F(CommandLine, BackgroundWithRelativeRoot) {
    std::string err;
    int status = run({"./dev/root", "$MNT"}, err, w.dir);
    EXPECT_TRUE(exited_with(status, 0)) << err;
    ASSERT_TRUE(wait_mount(w.mnt, false, 10));
    EXPECT_EQ(read_file(w.mnt + "/hello"), "hello\n");
    write_file(w.mnt + "/from-mount", "x");
    EXPECT_TRUE(exists(w.root + "/from-mount"));
    EXPECT_EQ(err, startup_lines(w));
    ASSERT_EQ(umount2(w.mnt.c_str(), 0), 0);
    EXPECT_TRUE(wait_mount(w.mnt, true, 10));
}

TEST_F(CommandLine, SymlinkedRootResolvesToItsTarget) {
    std::string alias = w.dir + "/alias";
    ASSERT_EQ(symlink("dev/root", alias.c_str()), 0);
    qvl_launch launch;
    launch.root_arg = alias;
    ASSERT_NO_FATAL_FAILURE(start_quorvel(w, launch));
    EXPECT_EQ(read_file(w.mnt + "/hello"), "hello\n");
    EXPECT_EQ(slurp_log(w), version_line + "rootdir: " + w.root + "\n");
}

struct bad_root {
    const char *name;
    const char *path; // relative to the world's directory
    int error;
};

struct UnusableRoot : CommandLine, ::testing::WithParamInterface<bad_root> {};

TEST_P(UnusableRoot, IsRefusedWithOneLineAndNothingMounted) {
    write_file(w.dir + "/plain-file", "");
    ASSERT_EQ(symlink("loop-b", (w.dir + "/loop-a").c_str()), 0);
    ASSERT_EQ(symlink("loop-a", (w.dir + "/loop-b").c_str()), 0);
    std::string root = w.dir + "/" + GetParam().path;
    std::string err;
    int status = run({"-f", root, "$MNT"}, err);
    EXPECT_TRUE(exited_with(status, 1)) << "wait status " << status;
    EXPECT_EQ(err, version_line + "quorvel: cannot use root directory '" + root +
                       "': " + strerror(GetParam().error) + "\n");
    EXPECT_FALSE(is_mounted(w.mnt));
}

INSTANTIATE_TEST_SUITE_P(Cases, UnusableRoot,
                         ::testing::Values(bad_root{"missing", "no/such/dir", ENOENT},
                                           bad_root{"not_a_directory", "plain-file", ENOTDIR},
                                           bad_root{"symlink_loop", "loop-a", ELOOP}),
                         [](const auto &info) { return std::string(info.param.name); });

// With allow_other, other users reach the files; the kernel must check their rights, not
// the daemon's. A child running as nobody tries both files.
struct AllowOther : CommandLine, ::testing::WithParamInterface<std::vector<std::string>> {};

// Exit code of a child that opens path as user and group nobody: 0 readable, else errno.
int open_as_nobody(const std::string &path) {
    pid_t pid = fork();
    if (pid == 0) {
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(100);
        int fd = open(path.c_str(), O_RDONLY);
        _exit(fd >= 0 ? 0 : errno);
    }
    int status;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_P(AllowOther, AddsDefaultPermissions) {
    ASSERT_EQ(chmod(w.dir.c_str(), 0755), 0);
    write_file(w.root + "/secret", "s", 0600);
    write_file(w.root + "/public", "p", 0644);
    qvl_launch launch;
    launch.options = GetParam();
    ASSERT_NO_FATAL_FAILURE(start_quorvel(w, launch));
    std::string options = mount_options(w.mnt);
    EXPECT_NE(options.find("allow_other"), std::string::npos) << options;
    EXPECT_NE(options.find("default_permissions"), std::string::npos) << options;
    EXPECT_EQ(open_as_nobody(w.mnt + "/public"), 0);
    EXPECT_EQ(open_as_nobody(w.mnt + "/secret"), EACCES);
}

// FUSE takes a backslash as "the next character as it is": those spellings count too.
INSTANTIATE_TEST_SUITE_P(OptionForms, AllowOther,
                         ::testing::Values(std::vector<std::string>{"-o", "allow_other"},
                                           std::vector<std::string>{"-oallow_other"},
                                           std::vector<std::string>{"-o", "big_writes,allow_other"},
                                           std::vector<std::string>{"-o", "allow_\\other"},
                                           std::vector<std::string>{"-o", "big_writes,\\allow_other"}));

TEST_F(CommandLine, WithoutAllowOtherTheKernelChecksAllTheSame) {
    qvl_launch launch;
    launch.options = {"-o", "big_writes"};
    ASSERT_NO_FATAL_FAILURE(start_quorvel(w, launch));
    std::string options = mount_options(w.mnt);
    EXPECT_NE(options.find("default_permissions"), std::string::npos) << options;
    EXPECT_EQ(options.find("allow_other"), std::string::npos) << options;
}

// A set-user-ID root program under the root, run by nobody through a mount every user may use:
// it runs as nobody, and device nodes stay shut, unless the administrator allows both with
// quorvel's own options. FUSE's suid and dev do not count: mount.fuse adds them to every line
// of fstab that does not say otherwise.
struct shared_mount_case {
    const char *name;
    std::string options;
    bool setuid_and_devices;
};

struct SharedMount : CommandLine, ::testing::WithParamInterface<shared_mount_case> {};

TEST_P(SharedMount, RunsSetuidProgramsAndOpensDevicesOnlyWhenAsked) {
    ASSERT_EQ(chmod(w.dir.c_str(), 0755), 0);
    write_file(w.root + "/id", read_file("/usr/bin/id"), 0755);
    ASSERT_EQ(chmod((w.root + "/id").c_str(), 04755), 0);
    qvl_launch launch;
    launch.options = {"-o", GetParam().options};
    ASSERT_NO_FATAL_FAILURE(start_quorvel(w, launch));
    struct statvfs sv;
    ASSERT_EQ(statvfs(w.mnt.c_str(), &sv), 0);
    EXPECT_EQ((sv.f_flag & ST_NOSUID) == 0, GetParam().setuid_and_devices);
    EXPECT_EQ((sv.f_flag & ST_NODEV) == 0, GetParam().setuid_and_devices);
    std::string err;
    EXPECT_EQ(run_as(65534, "[ \"$(./id -u)\" = 0 ]", err, "", w.mnt),
              GetParam().setuid_and_devices)
        << err;
}

INSTANTIATE_TEST_SUITE_P(
    Options, SharedMount,
    ::testing::Values(shared_mount_case{"allow_other", "allow_other", false},
                      shared_mount_case{"as_from_fstab", "rw,allow_other,dev,suid", false},
                      shared_mount_case{"allowed", "allow_other,allow_suid,allow_dev", true},
                      shared_mount_case{"allowed_from_fstab", "allow_suid,allow_dev,allow_other,dev,suid",
                                        true},
                      shared_mount_case{"escaped", "allow_\\other,suid", false}),
    [](const auto &info) { return std::string(info.param.name); });

// A mount point inside the root would show the mount inside itself: refused before mounting.
TEST_F(CommandLine, MountPointInsideTheRootIsRefused) {
    std::string inner = w.root + "/inner/mnt";
    ASSERT_EQ(mkdir((w.root + "/inner").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(inner.c_str(), 0755), 0);
    std::string err;
    int status = run({"-f", "$ROOT", inner}, err);
    EXPECT_TRUE(exited_with(status, 1)) << "wait status " << status;
    EXPECT_EQ(err, version_line + "quorvel: the mount point '" + inner +
                       "' lies inside the root directory '" + w.root + "'\n");
    EXPECT_FALSE(is_mounted(inner));
    // A neighbour whose name only begins like the root is no part of it.
    std::string beside = w.root + "-beside";
    ASSERT_EQ(mkdir(beside.c_str(), 0755), 0);
    w.mnt = beside;
    ASSERT_NO_FATAL_FAILURE(start_quorvel(w, {}));
    EXPECT_EQ(read_file(beside + "/hello"), "hello\n");
}

// Without /proc: a root daemon that admits other users cannot know their groups and says so;
// one that serves root alone works, truncate by path included. Each runs in a mount namespace
// of its own, where /proc is taken away.
TEST_F(CommandLine, WithoutProc) {
    std::string bin = quorvel_binary();
    write_file(w.root + "/f", "0123456789");
    std::string err, text;
    int status = run_program({"/usr/bin/unshare", "-m", "--propagation", "private", "/bin/sh", "-c",
                              "umount -l /proc && exec " + bin + " -f -o allow_other " + w.root +
                                  " " + w.mnt},
                             err);
    EXPECT_TRUE(exited_with(status, 1)) << "wait status " << status << ": " << err;
    EXPECT_NE(err.find("quorvel: /proc is not mounted: the groups of the users that allow_other "
                       "admits cannot be read"),
              std::string::npos)
        << err;
    EXPECT_FALSE(is_mounted(w.mnt));

    status = run_program(
        {"/usr/bin/unshare", "-m", "--propagation", "private", "/bin/sh", "-c",
         // The mount lives in the namespace alone: it is always unmounted there, which ends
         // the daemon.
         "umount -l /proc && " + bin + " " + w.root + " " + w.mnt + " || exit 1; perl -e 'truncate(\"" +
             w.mnt + "/f\", 4) or die \"$!\\n\"'; rc=$?; umount " + w.mnt + "; exit $rc"},
        err, "", 30, &text);
    EXPECT_TRUE(exited_with(status, 0)) << "wait status " << status << ": " << err;
    EXPECT_EQ(read_file(w.root + "/f"), "0123");
}

// -h and --help print the usage line, what quorvel adds, and FUSE's own option list; -V and
// --version print quorvel's version and the FUSE library's. Both succeed and mount nothing.
struct information_case {
    const char *flag;
    std::vector<std::string> expected; // pieces of standard output
};

struct Information : CommandLine, ::testing::WithParamInterface<information_case> {};

TEST_P(Information, IsPrintedAndSucceeds) {
    std::string err, text;
    out = &text;
    int status = run({GetParam().flag}, err);
    EXPECT_TRUE(exited_with(status, 0)) << "wait status " << status << ": " << err;
    for (const std::string &piece : GetParam().expected)
        EXPECT_NE(text.find(piece), std::string::npos) << piece << " not in:\n" << text;
    EXPECT_FALSE(is_mounted(w.mnt));
}

const std::vector<std::string> help_text = {usage, "-o allow_other", "FUSE options:"};
const std::vector<std::string> version_text = {std::string("quorvel ") + TREE_VERSION + "\n",
                                               "FUSE library version: 2.9"};

INSTANTIATE_TEST_SUITE_P(Flags, Information,
                         ::testing::Values(information_case{"-h", help_text},
                                           information_case{"--help", help_text},
                                           information_case{"-V", version_text},
                                           information_case{"--version", version_text}),
                         [](const auto &info) {
                             std::string name = info.param.flag;
                             return name.substr(name.find_first_not_of('-'));
                         });

// FUSE's options may stand before, between or after the two paths, as mount.fuse and fstab
// place them after. The daemon goes to the background; allow_other must take effect.
struct OptionsAnywhere : CommandLine, ::testing::WithParamInterface<std::vector<std::string>> {};

TEST_P(OptionsAnywhere, AreTakenWherever) {
    ASSERT_EQ(chmod(w.dir.c_str(), 0755), 0);
    std::string err;
    int status = run(GetParam(), err);
    EXPECT_TRUE(exited_with(status, 0)) << "wait status " << status << ": " << err;
    ASSERT_TRUE(wait_mount(w.mnt, false, 10)) << err;
    EXPECT_EQ(read_file(w.mnt + "/hello"), "hello\n");
    std::string options = mount_options(w.mnt);
    EXPECT_NE(options.find("allow_other"), std::string::npos) << options;
    EXPECT_NE(options.find("default_permissions"), std::string::npos) << options;
    ASSERT_EQ(umount2(w.mnt.c_str(), 0), 0);
    EXPECT_TRUE(wait_mount(w.mnt, true, 10));
}

INSTANTIATE_TEST_SUITE_P(
    Places, OptionsAnywhere,
    ::testing::Values(std::vector<std::string>{"-o", "allow_other", "$ROOT", "$MNT"},
                      std::vector<std::string>{"$ROOT", "-o", "allow_other", "$MNT"},
                      std::vector<std::string>{"$ROOT", "$MNT", "-o", "allow_other"},
                      std::vector<std::string>{"$ROOT", "$MNT", "-oallow_other"},
                      // quorvel's own reserve is taken out of the list FUSE gets
                      std::vector<std::string>{"$ROOT", "$MNT", "-o", "allow_other,reserve=10%"},
                      std::vector<std::string>{"-oreserve=64K,allow_other", "$ROOT", "$MNT"},
                      std::vector<std::string>{"-o", "reserve=0", "$ROOT", "$MNT", "-o",
                                               "allow_other"}));

// A reserve that is no size or percentage is a usage error; one that leaves no room on the
// device is refused before anything is mounted.
struct bad_reserve {
    const char *name;
    const char *option;
    std::string says; // the line before the usage line, or the only one
};

struct BadReserve : CommandLine, ::testing::WithParamInterface<bad_reserve> {};

TEST_P(BadReserve, IsRefusedWithOneLine) {
    std::string err;
    int status = run({"-o", GetParam().option, "$ROOT", "$MNT"}, err);
    EXPECT_TRUE(exited_with(status, 1)) << "wait status " << status;
    EXPECT_EQ(err, version_line + GetParam().says);
    EXPECT_FALSE(is_mounted(w.mnt));
}

#define BAD_VALUE(value)                                                                       \
    "quorvel: bad reserve=" value ": give a size (8G, 512M) or a percentage (10%)\n" + usage
INSTANTIATE_TEST_SUITE_P(
    Cases, BadReserve,
    ::testing::Values(
        bad_reserve{"empty", "reserve=", BAD_VALUE("")},
        bad_reserve{"word", "allow_other,reserve=ten", BAD_VALUE("ten")},
        bad_reserve{"all", "reserve=100%", BAD_VALUE("100%")},
        bad_reserve{"unit", "reserve=5X", BAD_VALUE("5X")},
        bad_reserve{"negative", "reserve=-1", BAD_VALUE("-1")},
        bad_reserve{"whole_device", "reserve=1M",
                    "quorvel: a reserve of 1048576 bytes leaves no room on a device of 1048576 "
                    "bytes\n"}),
    [](const auto &info) { return std::string(info.param.name); });

// What an fstab line does: mount(8) hands "ROOT MNT -o OPTIONS -t fuse.quorvel" to
// mount.fuse, which runs "quorvel ROOT MNT -o OPTIONS" through the shell from the PATH (mount(8)
// itself would look for quorvel in the system's directories only, so mount.fuse is run here
// as mount(8) runs it).
TEST_F(CommandLine, MountsThroughMountFuse) {
    ASSERT_EQ(chmod(w.dir.c_str(), 0755), 0);
    std::string bin = quorvel_binary();
    std::string path = "PATH=" + bin.substr(0, bin.rfind('/')) + ":/usr/sbin:/usr/bin:/sbin:/bin";
    std::string err;
    int status = run_program({"/usr/bin/env", path, "/sbin/mount.fuse", w.root, w.mnt, "-o",
                              "rw,allow_other", "-t", "fuse.quorvel"},
                             err);
    EXPECT_TRUE(exited_with(status, 0)) << "wait status " << status << ": " << err;
    ASSERT_TRUE(wait_mount(w.mnt, false, 10)) << err;
    EXPECT_TRUE(is_mounted(w.mnt, "fuse.quorvel"));
    EXPECT_EQ(read_file(w.mnt + "/hello"), "hello\n");
    std::string options = mount_options(w.mnt);
    EXPECT_NE(options.find("allow_other"), std::string::npos) << options;
    struct statvfs sv;
    ASSERT_EQ(statvfs(w.mnt.c_str(), &sv), 0);
    EXPECT_TRUE(sv.f_flag & ST_NOSUID);
    EXPECT_TRUE(sv.f_flag & ST_NODEV);
    ASSERT_EQ(umount2(w.mnt.c_str(), 0), 0);
    EXPECT_TRUE(wait_mount(w.mnt, true, 10));
}

// A syslog receiver of the test's own: a datagram socket the daemon is pointed at.
struct log_socket {
    std::string path;
    int fd = -1;
    ~log_socket() {
        if (fd >= 0) close(fd);
    }
};

void open_log_socket(log_socket &s, const std::string &path) {
    s.path = path;
    s.fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(s.fd, 0);
    sockaddr_un addr = {};
    addr.sun_family = AF_UNIX;
    ASSERT_LT(path.size(), sizeof addr.sun_path);
    strcpy(addr.sun_path, path.c_str());
    ASSERT_EQ(bind(s.fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr), 0) << strerror(errno);
}

// Messages received within timeout_ms of the last one.
std::vector<std::string> received(const log_socket &s, int timeout_ms) {
    std::vector<std::string> messages;
    pollfd p = {s.fd, POLLIN, 0};
    while (poll(&p, 1, timeout_ms) == 1) {
        char buf[8192];
        ssize_t n = recv(s.fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        messages.emplace_back(buf, n);
    }
    return messages;
}

// A receiver in the world's directory, and a full device whose oldest file is hello: the next
// write through the mount makes one pass, which logs its line.
void log_socket_and_full_device(qvl_world &w, log_socket &sock) {
    ASSERT_NO_FATAL_FAILURE(open_log_socket(sock, w.dir + "/log"));
    set_mtime(w.root + "/hello", 1500000000);
    ASSERT_GT(fill_device(w.root + "/fill"), 0u);
}

bool has_message(const std::vector<std::string> &messages, const std::string &text) {
    for (const std::string &m : messages) {
        // <daemon.info>TIMESTAMP quorvel[PID]: TEXT
        if (m.rfind("<30>", 0) == 0 && m.find(" quorvel[") != std::string::npos &&
            m.size() >= text.size() + 3 && m.compare(m.size() - text.size() - 3, 3, "]: ") == 0 &&
            m.compare(m.size() - text.size(), text.size(), text) == 0)
            return true;
    }
    return false;
}

// In the background every log line goes to the system log (facility daemon, ident quorvel).
TEST_F(CommandLine, BackgroundLogReachesTheSystemLog) {
    log_socket sock;
    ASSERT_NO_FATAL_FAILURE(log_socket_and_full_device(w, sock));
    std::string err;
    int status = run_program(
        {"/usr/bin/env", "QVL_SYSLOG_SOCKET=" + sock.path, quorvel_binary(), w.root, w.mnt}, err);
    EXPECT_TRUE(exited_with(status, 0)) << "wait status " << status << ": " << err;
    ASSERT_TRUE(wait_mount(w.mnt, false, 10)) << err;
    write_file(w.mnt + "/new", pattern(4096, 1));
    EXPECT_FALSE(exists(w.root + "/hello"));
    std::vector<std::string> messages = received(sock, 2000);
    EXPECT_TRUE(has_message(messages, "rootdir: " + w.root));
    EXPECT_TRUE(has_message(messages, "device_size: 1048576; fuse_buf_size(buf): 4096"));
    std::string all;
    for (const std::string &m : messages)
        all += m + "\n";
    std::string deletion = deletion_line(w.root + "/hello", 6, 1500000000);
    EXPECT_TRUE(has_message(messages, deletion.substr(0, deletion.size() - 1))) << all;
    EXPECT_EQ(messages.size(), 4u) << all;
    ASSERT_EQ(umount2(w.mnt.c_str(), 0), 0);
    EXPECT_TRUE(wait_mount(w.mnt, true, 10));
}

// With -f the log stays on standard error.
TEST_F(CommandLine, ForegroundLogStaysOnStandardError) {
    log_socket sock;
    ASSERT_NO_FATAL_FAILURE(log_socket_and_full_device(w, sock));
    qvl_launch launch;
    launch.env = {"QVL_SYSLOG_SOCKET=" + sock.path};
    ASSERT_NO_FATAL_FAILURE(start_quorvel(w, launch));
    write_file(w.mnt + "/new", pattern(4096, 1));
    EXPECT_EQ(slurp_log(w), startup_lines(w) + "device_size: 1048576; fuse_buf_size(buf): 4096\n" +
                                deletion_line(w.root + "/hello", 6, 1500000000));
    EXPECT_TRUE(received(sock, 500).empty());
}

} // namespace
