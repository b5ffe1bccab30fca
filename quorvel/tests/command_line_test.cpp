// The command line: usage errors, the foreground flag, how the root is resolved, refusal of
// a root that cannot be used, and allow_other bringing the kernel's permission checks.

#include "mount_world.h"

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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
        return run_program(args, err, cwd);
    }
};

bool exited_with(int status, int code) {
    return WIFEXITED(status) && WEXITSTATUS(status) == code;
}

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

INSTANTIATE_TEST_SUITE_P(OptionForms, AllowOther,
                         ::testing::Values(std::vector<std::string>{"-o", "allow_other"},
                                           std::vector<std::string>{"-oallow_other"},
                                           std::vector<std::string>{"-o",
                                                                    "big_writes,allow_other"}));

TEST_F(CommandLine, WithoutAllowOtherNoPermissionOptionIsAdded) {
    qvl_launch launch;
    launch.options = {"-o", "big_writes"};
    ASSERT_NO_FATAL_FAILURE(start_quorvel(w, launch));
    std::string options = mount_options(w.mnt);
    EXPECT_EQ(options.find("default_permissions"), std::string::npos) << options;
    EXPECT_EQ(options.find("allow_other"), std::string::npos) << options;
}

} // namespace
