// The walk on trees built to break it: mounts inside the root (a bind mount of the same device,
// a file mounted over a name, a file system whose daemon is stopped), a very deep tree under a
// high descriptor limit, and thousands of old empty files that free no space.

#include "mount_world.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <future>
#include <thread>

namespace {

const time_t base = 1500000000;     // old modification times
const time_t ancient = 946684800;   // 2000-01-01: older than anything else here

struct Walk : MountTest {
    void old_file(const std::string &rel, time_t mtime, size_t size = 4096) {
        write_file(b(rel), pattern(size, static_cast<unsigned>(mtime)));
        set_mtime(b(rel), mtime);
    }
    // Creates rel through the mount and writes size bytes into it in 128 KiB requests; 0, or
    // the failing errno.
    int write_new(const std::string &rel, size_t size = 4096) {
        int fd = open(m(rel).c_str(), O_CREAT | O_WRONLY, 0644);
        if (fd < 0) return errno;
        std::string data = pattern(size, 5);
        int rc = 0;
        for (size_t done = 0; done < size && rc == 0;) {
            ssize_t n = write(fd, data.data() + done, std::min<size_t>(131072, size - done));
            if (n < 0) rc = errno;
            else done += static_cast<size_t>(n);
        }
        close(fd);
        return rc;
    }
    size_t passes() {
        std::string log = slurp_log(w);
        size_t n = 0;
        for (size_t at = 0; (at = log.find("device_size: ", at)) != std::string::npos; at++)
            n++;
        return n;
    }
};

// A directory outside the root on the same device, bind-mounted inside it, and a file
// mounted over a name in the root: neither is entered or deleted, however old, though the
// device numbers are the root's own.
TEST_F(Walk, BindMountsOfTheSameDeviceAreNeitherEnteredNorDeleted) {
    ASSERT_NO_FATAL_FAILURE(make_world(w, "size=1m"));
    std::string outside = w.dev + "/outside";
    ASSERT_EQ(mkdir(outside.c_str(), 0755), 0);
    write_file(outside + "/precious", pattern(4096, 1));
    set_mtime(outside + "/precious", ancient);
    write_file(w.dev + "/pin", "pinned");
    set_mtime(w.dev + "/pin", ancient);
    ASSERT_EQ(mkdir(b("bm").c_str(), 0755), 0);
    ASSERT_EQ(mount(outside.c_str(), b("bm").c_str(), nullptr, MS_BIND, nullptr), 0)
        << strerror(errno);
    write_file(b("pinned"), "");
    ASSERT_EQ(mount((w.dev + "/pin").c_str(), b("pinned").c_str(), nullptr, MS_BIND, nullptr), 0)
        << strerror(errno);
    old_file("regular", base);
    old_file("later", base + 100);
    ASSERT_GT(fill_device(b("fill")), 0u);
    ASSERT_NO_FATAL_FAILURE(start_quorvel(w, {}));

    EXPECT_EQ(write_new("new"), 0);
    EXPECT_TRUE(exists(outside + "/precious"));
    EXPECT_EQ(read_file(b("pinned")), "pinned");
    EXPECT_FALSE(exists(b("regular")));
    EXPECT_TRUE(exists(b("later")));
    std::string log = slurp_log(w);
    EXPECT_EQ(log.find("cannot delete"), std::string::npos) << log;
    umount2(b("pinned").c_str(), MNT_DETACH);
    umount2(b("bm").c_str(), MNT_DETACH);
}

// Another FUSE file system mounted inside the root whose daemon is stopped answers nothing;
// the pass must not ask it (it would wait for ever, holding every writer up).
TEST_F(Walk, StoppedFileSystemInsideTheRootDoesNotHoldThePass) {
    ASSERT_NO_FATAL_FAILURE(make_world(w, "size=2m"));
    struct stopped_world { // the inner mount, ended whatever happens
        qvl_world w;
        ~stopped_world() {
            if (w.pid >= 0) kill(w.pid, SIGCONT);
            destroy_world(w);
        }
    } stopped;
    qvl_world &inner = stopped.w;
    inner.root = w.dev + "/inner-root";
    inner.mnt = b("inner");
    inner.log = w.dir + "/inner.log";
    ASSERT_EQ(mkdir(inner.root.c_str(), 0755), 0);
    ASSERT_EQ(mkdir(inner.mnt.c_str(), 0755), 0);
    ASSERT_NO_FATAL_FAILURE(start_quorvel(inner, {}));
    old_file("old", base);
    ASSERT_GT(fill_device(b("fill")), 0u);
    ASSERT_NO_FATAL_FAILURE(start_quorvel(w, {}));
    ASSERT_EQ(kill(inner.pid, SIGSTOP), 0);

    auto write = std::async(std::launch::async, [&] { return write_new("new"); });
    bool done = write.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    kill(inner.pid, SIGCONT); // lets a hung pass go on, so that the test can end
    EXPECT_TRUE(done) << "the write was still waiting after 20 s";
    EXPECT_EQ(write.get(), 0);
    EXPECT_FALSE(exists(b("old")));
}

// 30,000 nested directories with the oldest file at the bottom, under a descriptor limit
// that a walk holding one descriptor per level would not hit: the walk neither runs out of
// stack nor holds more than a few descriptors, and finds the deepest file.
TEST_F(Walk, VeryDeepTreeIsWalkedWithFewDescriptors) {
    ASSERT_NO_FATAL_FAILURE(make_world(w, "size=8m,nr_inodes=40000"));
    const int depth = 30000;
    int fd = open(w.root.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    for (int i = 0; i < depth; i++) {
        int next = enter_new_dir(fd, "d");
        ASSERT_GE(next, 0) << "level " << i << ": " << strerror(errno);
        fd = next;
    }
    int f = openat(fd, "deepest", O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(f, 0);
    std::string page = pattern(4096, 1);
    ASSERT_EQ(write(f, page.data(), page.size()), 4096);
    struct timespec times[2] = {{ancient, 0}, {ancient, 0}};
    ASSERT_EQ(futimens(f, times), 0);
    close(f);
    old_file("shallow", base);
    ASSERT_GT(fill_device(b("fill")), 0u);
    qvl_launch launch;
    launch.nofile_soft = launch.nofile_hard = 40000;
    ASSERT_NO_FATAL_FAILURE(start_quorvel(w, launch));

    std::atomic<bool> writing{true};
    int most_fds = 0;
    std::thread watch([&] {
        while (writing) {
            most_fds = std::max(most_fds, open_fds(w.pid));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    EXPECT_EQ(write_new("new"), 0);
    writing = false;
    watch.join();
    struct stat st;
    EXPECT_EQ(fstatat(fd, "deepest", &st, 0), -1) << "the deepest file is still there";
    EXPECT_TRUE(exists(b("shallow")));
    EXPECT_LE(most_fds, w.idle_fds + 16);
    close(fd);
    int status;
    EXPECT_EQ(waitpid(w.pid, &status, WNOHANG), 0) << "quorvel died";
}

// 3,000 empty files older than everything else free no space: a write that needs the room of
// 16 files makes about as many passes, not one per empty file, and the empty files stay.
TEST_F(Walk, OldEmptyFilesCostNoPassWhenSpaceIsWanted) {
    ASSERT_NO_FATAL_FAILURE(make_world(w, "size=4m"));
    ASSERT_EQ(mkdir(b("empty").c_str(), 0755), 0);
    for (int i = 0; i < 3000; i++) {
        std::string rel = "empty/e" + std::to_string(i);
        write_file(b(rel), "");
        set_mtime(b(rel), ancient + i);
    }
    for (int i = 0; i < 24; i++)
        old_file("old" + std::to_string(i), base + i, 65536);
    ASSERT_GT(fill_device(b("fill")), 0u);
    ASSERT_NO_FATAL_FAILURE(start_quorvel(w, {}));

    EXPECT_EQ(write_new("new", 1 << 20), 0);
    // 16 files make the room; each of the 8 requests may meet a full device once more.
    EXPECT_LE(passes(), 16u + 8u);
    EXPECT_GE(passes(), 16u);
    int empty_left = 0;
    for (int i = 0; i < 3000; i++)
        empty_left += exists(b("empty/e" + std::to_string(i)));
    EXPECT_EQ(empty_left, 3000);
    EXPECT_TRUE(exists(b("old23")));
}

// When inodes are what is short, an empty file frees what is wanted: the oldest one goes to
// make room for a new name, before any file that holds data.
TEST_F(Walk, OldEmptyFilesGoWhenInodesAreShort) {
    ASSERT_NO_FATAL_FAILURE(make_world(w, "size=1m,nr_inodes=64"));
    old_file("data", base);
    ASSERT_EQ(mkdir(b("empty").c_str(), 0755), 0);
    int made = 0;
    for (;; made++) {
        std::string rel = "empty/e" + std::to_string(made);
        int fd = open(b(rel).c_str(), O_CREAT | O_WRONLY, 0644);
        if (fd < 0) break;
        close(fd);
        set_mtime(b(rel), ancient + made);
    }
    ASSERT_EQ(errno, ENOSPC);
    ASSERT_GT(made, 10);
    ASSERT_NO_FATAL_FAILURE(start_quorvel(w, {}));

    EXPECT_EQ(mkdir(m("newdir").c_str(), 0755), 0) << strerror(errno);
    EXPECT_FALSE(exists(b("empty/e0")));
    EXPECT_TRUE(exists(b("empty/e1")));
    EXPECT_TRUE(exists(b("data")));
}

} // namespace
