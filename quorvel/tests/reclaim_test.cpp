// Space reclamation on real full devices: which file goes, in what order, what never goes,
// what the writer sees and what the daemon logs. Every case runs with both write handlers:
// the buffer-vector one the shipped program uses and the plain one.

#include "mount_world.h"

#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>
#include <cstring>

namespace {

struct write_variant {
    const char *name;
    const char *(*binary)();
    bool plain; // qvl_write rather than qvl_write_buf
};

// Old modification times: far enough back that nothing the tests write now competes.
const time_t base = 1500000000;

struct Reclaim : MountTest, ::testing::WithParamInterface<write_variant> {
    void mount(const std::string &size, std::vector<std::string> options = {}) {
        ASSERT_NO_FATAL_FAILURE(make_world(w, size));
        ASSERT_NO_FATAL_FAILURE(start_quorvel(w, launch_with(options)));
    }
    qvl_launch launch_with(std::vector<std::string> options = {}) {
        qvl_launch launch;
        launch.binary = GetParam().binary();
        launch.options = options;
        launch.fsize_limit = fsize_limit;
        return launch;
    }
    // Creates rel through the mount and writes one page into it; 0, or the failing errno.
    int write_new(const std::string &rel, unsigned seed);

    // A backing file of one page (or more) with an old modification time.
    void old_file(const std::string &rel, time_t mtime, long nsec = 0, size_t size = 4096) {
        write_file(b(rel), pattern(size, static_cast<unsigned>(mtime)));
        set_mtime(b(rel), mtime, nsec);
    }

    // The log line of one reclamation pass.
    std::string pass_line(long device, long size) {
        return "device_size: " + std::to_string(device) +
               (GetParam().plain ? "; size: " : "; fuse_buf_size(buf): ") + std::to_string(size) +
               "\n";
    }
    // The log line of the deletion of a file made by old_file.
    std::string deleted(const std::string &rel, time_t mtime, long nsec = 0, size_t size = 4096) {
        return deletion_line(b(rel), size, mtime, nsec);
    }
    // Cut short where it runs long, so that a failed comparison stays readable.
    std::string log_after_startup() {
        std::string log = slurp_log(w);
        std::string head = startup_lines(w);
        EXPECT_EQ(log.substr(0, head.size()), head);
        std::string rest = log.size() >= head.size() ? log.substr(head.size()) : log;
        if (rest.size() > 16384)
            rest = rest.substr(0, 16384) + "... (" + std::to_string(rest.size()) + " bytes)";
        return rest;
    }
    // What the writer sees when a pass finds nothing to delete or fails to delete: the plain
    // handler reports the deletion's error, the buffer-vector handler ENOSPC.
    int deletion_failure(int deletion_errno) { return GetParam().plain ? deletion_errno : ENOSPC; }

    uint64_t fsize_limit = 0;
};

// Writes data at offset through fd; 0, or the errno of the failing write.
int write_at(int fd, const std::string &data, off_t offset) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = pwrite(fd, data.data() + done, data.size() - done, offset + done);
        if (n < 0) return errno;
        done += static_cast<size_t>(n);
    }
    return 0;
}

int Reclaim::write_new(const std::string &rel, unsigned seed) {
    int fd = open(m(rel).c_str(), O_CREAT | O_WRONLY, 0644);
    if (fd < 0) return errno;
    int rc = write_at(fd, pattern(4096, seed), 0);
    close(fd);
    return rc;
}

TEST_P(Reclaim, FullDeviceDeletesTheOldestFileAndTheWriteSucceeds) {
    ASSERT_NO_FATAL_FAILURE(mount("size=1m"));
    ASSERT_EQ(mkdir(b("sub").c_str(), 0755), 0);
    old_file("sub/oldest", base);
    old_file("second", base + 100);
    old_file("sub/third", base + 200);
    ASSERT_GT(fill_device(b("fill")), 0u);
    ASSERT_EQ(free_blocks(w.dev), 0u);

    int fd = open(m("new").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    std::string data = pattern(4096, 11);
    EXPECT_EQ(write_at(fd, data, 0), 0);
    close(fd);

    EXPECT_FALSE(exists(b("sub/oldest")));
    EXPECT_TRUE(exists(b("second")));
    EXPECT_TRUE(exists(b("sub/third")));
    EXPECT_TRUE(exists(b("fill")));
    EXPECT_EQ(read_file(b("new")), data);
    EXPECT_EQ(log_after_startup(), pass_line(1048576, 4096) + deleted("sub/oldest", base));
}

TEST_P(Reclaim, SeveralPassesDeleteOldestFirstAtAnyDepth) {
    ASSERT_NO_FATAL_FAILURE(mount("size=1m"));
    ASSERT_EQ(mkdir(b("d1").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(b("d1/d2").c_str(), 0755), 0);
    old_file("d1/d2/x1", base);
    old_file("x2", base + 10);
    old_file("d1/x3", base + 20);
    old_file("d1/d2/y1", base + 30);
    old_file("y2", base + 40);
    ASSERT_GT(fill_device(b("fill")), 0u);

    int fd = open(m("new").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    const char *order[] = {"d1/d2/x1", "x2", "d1/x3"};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(write_at(fd, pattern(4096, i), i * 4096), 0);
        for (int j = 0; j < 3; j++)
            EXPECT_EQ(exists(b(order[j])), j > i) << order[j] << " after pass " << i;
    }
    close(fd);
    EXPECT_TRUE(exists(b("d1/d2/y1")));
    EXPECT_TRUE(exists(b("y2")));
    EXPECT_TRUE(exists(b("fill")));
    EXPECT_EQ(read_file(b("new")), pattern(4096, 0) + pattern(4096, 1) + pattern(4096, 2));
    std::string line = pass_line(1048576, 4096);
    EXPECT_EQ(log_after_startup(), line + deleted("d1/d2/x1", base) + line +
                                       deleted("x2", base + 10) + line +
                                       deleted("d1/x3", base + 20));
}

// The whole timestamp counts: of two files in the same second the older by its nanoseconds
// goes, though the directory lists the other one first; files with equal timestamps go in
// the order of their paths, wherever the walk meets them.
TEST_P(Reclaim, OrderIsByFullTimestampThenByPath) {
    ASSERT_NO_FATAL_FAILURE(mount("size=1m"));
    old_file("tie-a", base);
    old_file("tie-b", base);
    std::string first, second;
    DIR *dir = opendir(w.root.c_str());
    ASSERT_NE(dir, nullptr);
    while (struct dirent *e = readdir(dir)) {
        std::string name = e->d_name;
        if (name.rfind("tie-", 0) != 0) continue;
        (first.empty() ? first : second) = name;
    }
    closedir(dir);
    ASSERT_FALSE(second.empty());
    set_mtime(b(first), base, 900000000);
    set_mtime(b(second), base, 100000000);
    ASSERT_EQ(mkdir(b("y").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(b("z").c_str(), 0755), 0);
    for (const char *rel : {"z/e", "e", "y/e"})
        old_file(rel, base + 1, 500);
    old_file("later", base + 2);
    ASSERT_GT(fill_device(b("fill")), 0u);

    const std::string order[] = {second, first, "e", "y/e", "z/e"};
    for (size_t i = 0; i < 5; i++) {
        EXPECT_EQ(write_new("new" + std::to_string(i), 1), 0);
        for (size_t j = 0; j < 5; j++)
            EXPECT_EQ(exists(b(order[j])), j > i) << order[j] << " after write " << i;
    }
    EXPECT_TRUE(exists(b("later")));
}

// Another file system mounted inside the root, a symbolic link (whose target is old too)
// and an empty directory are no candidates, however old.
TEST_P(Reclaim, OtherFileSystemsLinksAndDirectoriesAreNeverDeleted) {
    ASSERT_NO_FATAL_FAILURE(mount("size=1m"));
    const time_t ancient = 1000000000;
    ASSERT_EQ(mkdir(b("other").c_str(), 0755), 0);
    ASSERT_EQ(::mount("tmpfs", b("other").c_str(), "tmpfs", 0, "size=64k"), 0) << strerror(errno);
    old_file("other/foreign", ancient);
    write_file(w.dev + "/outside", "target");
    set_mtime(w.dev + "/outside", ancient);
    ASSERT_EQ(symlink("../outside", b("link").c_str()), 0);
    set_mtime(b("link"), ancient, 0, false);
    ASSERT_EQ(mkdir(b("empty").c_str(), 0755), 0);
    set_mtime(b("empty"), ancient);
    set_mtime(b("other"), ancient);
    old_file("regular", base);
    ASSERT_GT(fill_device(b("fill")), 0u);

    EXPECT_EQ(write_new("new", 1), 0);
    EXPECT_FALSE(exists(b("regular")));
    EXPECT_TRUE(exists(b("other/foreign")));
    EXPECT_TRUE(exists(b("link")));
    EXPECT_TRUE(exists(w.dev + "/outside"));
    EXPECT_TRUE(exists(b("empty")));
    EXPECT_TRUE(exists(b("fill")));
    EXPECT_EQ(log_after_startup(), pass_line(1048576, 4096) + deleted("regular", base));
    umount2(b("other").c_str(), MNT_DETACH);
}

// One write request larger than the whole device: one line, nothing deleted, ENOSPC. A
// 128 KiB write reaches the daemon as one request, with big_writes and without options alike
// (it is on by default).
TEST_P(Reclaim, WriteLargerThanTheDeviceDeletesNothing) {
    const std::vector<std::string> option_sets[] = {{"-o", "big_writes"}, {}};
    for (const auto &options : option_sets) {
        SCOPED_TRACE(options.empty() ? "without options" : "with -o big_writes");
        ASSERT_NO_FATAL_FAILURE(mount("size=64k", options));
        ASSERT_GT(fill_device(b("old")), 0u);
        set_mtime(b("old"), base);

        int fd = open(m("new").c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        std::string data = pattern(131072, 1);
        EXPECT_EQ(write(fd, data.data(), data.size()), -1);
        EXPECT_EQ(errno, ENOSPC);
        close(fd);
        EXPECT_EQ(read_file(b("old")).size(), 65536u);
        EXPECT_EQ(log_after_startup(), pass_line(65536, 131072));
        destroy_world(w);
        w = qvl_world();
    }
}

// The device is full of data outside the root; the only plain file under the root is the
// one being written, which must not be taken.
TEST_P(Reclaim, DeviceFilledFromOutsideTheRoot) {
    ASSERT_NO_FATAL_FAILURE(mount("size=1m"));
    ASSERT_GT(fill_device(w.dev + "/outside"), 0u);
    set_mtime(w.dev + "/outside", base);

    EXPECT_EQ(write_new("new", 1), deletion_failure(ENOENT));
    EXPECT_TRUE(exists(b("new")));
    EXPECT_TRUE(exists(w.dev + "/outside"));
    EXPECT_EQ(log_after_startup(), pass_line(1048576, 4096));
}

// Any other write error goes straight back to the writer: here the daemon's file-size limit.
TEST_P(Reclaim, OtherWriteErrorsPassThroughWithoutDeletion) {
    fsize_limit = 16384;
    ASSERT_NO_FATAL_FAILURE(mount("size=1m"));
    old_file("old", base);
    ASSERT_GT(fill_device(b("fill")), 0u);

    int fd = open(m("new").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(write_at(fd, pattern(4096, 1), 16384), EFBIG);
    close(fd);
    EXPECT_TRUE(exists(b("old")));
    EXPECT_EQ(log_after_startup(), "");
}

// An oldest file that cannot be deleted does not stop rotation: the write that meets it logs
// why and takes the next-oldest file instead; the file is tried again only after the next
// walk, so it costs one line per walk, not one per write. When nothing else is left, the
// write fails after one line: the refused file is not tried again and again.
void set_immutable(const std::string &path, bool on) {
    int fd = open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0) << path;
    int flags = on ? FS_IMMUTABLE_FL : 0;
    ASSERT_EQ(ioctl(fd, FS_IOC_SETFLAGS, &flags), 0) << strerror(errno);
    close(fd);
}

TEST_P(Reclaim, UndeletableOldestFileIsPassedOver) {
    ASSERT_NO_FATAL_FAILURE(make_world(w, "size=1m"));
    old_file("immutable", base);
    ASSERT_NO_FATAL_FAILURE(set_immutable(b("immutable"), true));
    old_file("next", base + 100);
    old_file("third", base + 200);
    for (int i = 0; i < 10; i++) // enough that the batch lasts both writes without a walk
        old_file("more" + std::to_string(i), base + 300 + i);
    ASSERT_GT(fill_device(b("fill")), 0u);
    ASSERT_NO_FATAL_FAILURE(start_quorvel(w, launch_with()));

    std::string refusal = "cannot delete " + b("immutable") + ": " + strerror(EPERM) + "\n";
    std::string line = pass_line(1048576, 4096);
    EXPECT_EQ(write_new("new0", 0), 0);
    EXPECT_FALSE(exists(b("next")));
    EXPECT_EQ(write_new("new1", 1), 0);
    EXPECT_FALSE(exists(b("third")));
    EXPECT_TRUE(exists(b("immutable")));
    EXPECT_TRUE(exists(b("fill")));
    EXPECT_EQ(log_after_startup(), line + refusal + deleted("next", base + 100) + line +
                                       deleted("third", base + 200));

    ASSERT_NO_FATAL_FAILURE(set_immutable(b("immutable"), false));
}

TEST_P(Reclaim, OnlyUndeletableFilesLeftFailsTheWriteAfterOneLine) {
    ASSERT_NO_FATAL_FAILURE(mount("size=1m"));
    old_file("immutable", base);
    ASSERT_NO_FATAL_FAILURE(set_immutable(b("immutable"), true));
    ASSERT_GT(fill_device(w.dev + "/outside"), 0u);

    EXPECT_EQ(write_new("new", 1), deletion_failure(EPERM));
    EXPECT_TRUE(exists(b("immutable")));
    EXPECT_EQ(log_after_startup(), pass_line(1048576, 4096) + "cannot delete " + b("immutable") +
                                       ": " + strerror(EPERM) + "\n");
    ASSERT_NO_FATAL_FAILURE(set_immutable(b("immutable"), false));
}

// A file open through the mount is no candidate, whether held for writing or for reading:
// deleting it would lose what its holder writes later, and would free nothing until it is
// closed. Once closed it takes its turn.
TEST_P(Reclaim, OpenFilesAreSpared) {
    ASSERT_NO_FATAL_FAILURE(mount("size=1m"));
    old_file("index.dat", base);
    old_file("reading", base + 10);
    old_file("next", base + 20);
    old_file("after", base + 30);
    ASSERT_GT(fill_device(b("fill")), 0u);
    int writer = open(m("index.dat").c_str(), O_WRONLY | O_APPEND);
    int reader = open(m("reading").c_str(), O_RDONLY);
    ASSERT_GE(writer, 0);
    ASSERT_GE(reader, 0);

    int fd = open(m("new").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(write_at(fd, pattern(4096, 1), 0), 0);
    EXPECT_TRUE(exists(b("index.dat")));
    EXPECT_TRUE(exists(b("reading")));
    EXPECT_FALSE(exists(b("next")));

    // The holder writes again on the full device: the next file that is not open goes.
    std::string more = pattern(4096, 2);
    ASSERT_EQ(write(writer, more.data(), more.size()), 4096);
    EXPECT_FALSE(exists(b("after")));
    EXPECT_TRUE(read_file(b("index.dat")) == pattern(4096, static_cast<unsigned>(base)) + more);

    close(writer);
    close(reader);
    wait_released(w, 1);
    set_mtime(m("index.dat"), base); // the holder's write made it new; dated back, it is next
    EXPECT_EQ(write_at(fd, pattern(4096, 3), 4096), 0);
    close(fd);
    EXPECT_FALSE(exists(b("index.dat")));
    EXPECT_TRUE(exists(b("reading")));
    EXPECT_TRUE(exists(b("fill")));
}

// A write request that only partly fits is completed after reclamation, not answered with a
// short count: the kernel's writeback of a shared mapping takes a short count as done.
TEST_P(Reclaim, PartlyFittingRequestIsWrittenWhole) {
    // Also with the data arriving through a pipe, where each copy consumes what it wrote.
    const std::vector<std::string> option_sets[] = {{"-o", "big_writes"},
                                                    {"-o", "splice_write,splice_move"}};
    for (const auto &options : option_sets) {
        SCOPED_TRACE(options[1]);
        ASSERT_NO_FATAL_FAILURE(mount("size=1m", options));
        for (int i = 0; i < 4; i++)
            old_file("old" + std::to_string(i), base + i, 0, 65536);
        ASSERT_GT(fill_device(b("fill")), 0u);

        // 128 KiB in one request; each pass frees 64 KiB.
        int fd = open(m("new").c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0);
        std::string data = pattern(131072, 5);
        EXPECT_EQ(pwrite(fd, data.data(), data.size(), 0), 131072);
        close(fd);
        EXPECT_TRUE(read_file(b("new")) == data);
        EXPECT_FALSE(exists(b("old0")));
        EXPECT_FALSE(exists(b("old1")));
        EXPECT_TRUE(exists(b("old2")));
        std::string line = pass_line(1048576, 131072);
        EXPECT_EQ(log_after_startup(), line + deleted("old0", base, 0, 65536) + line +
                                           deleted("old1", base + 1, 0, 65536));
        destroy_world(w);
        w = qvl_world();
    }
}

// Writes through a shared mapping reach the daemon only as writeback; every page must be on
// the device once msync, fsync and close have succeeded.
TEST_P(Reclaim, SharedMappingWrittenOnAFullDeviceKeepsEveryPage) {
    ASSERT_NO_FATAL_FAILURE(mount("size=4m", {"-o", "big_writes"}));
    for (int i = 0; i < 48; i++)
        old_file("old" + std::to_string(i), base + i, 0, 65536);
    ASSERT_GT(fill_device(b("fill")), 0u);

    const size_t size = 2 << 20;
    int fd = open(m("mapped").c_str(), O_CREAT | O_RDWR, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, size), 0);
    void *map = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ASSERT_NE(map, MAP_FAILED) << strerror(errno);
    std::string data = pattern(size, 9);
    memcpy(map, data.data(), size);
    EXPECT_EQ(msync(map, size, MS_SYNC), 0) << strerror(errno);
    EXPECT_EQ(munmap(map, size), 0);
    EXPECT_EQ(fsync(fd), 0) << strerror(errno);
    EXPECT_EQ(close(fd), 0);

    std::string stored = read_file(b("mapped"));
    ASSERT_EQ(stored.size(), size);
    int bad_pages = 0;
    for (size_t page = 0; page < size / 4096; page++)
        if (stored.compare(page * 4096, 4096, data, page * 4096, 4096) != 0) bad_pages++;
    EXPECT_EQ(bad_pages, 0) << "of " << size / 4096 << " pages";
}

// The walk chose pub/u/secret; before the deletion the directory is moved away and a
// symbolic link to a directory outside the root takes its name. The chosen file is no longer
// where it was found, so it waits for the next walk and the next-oldest file goes; nothing
// outside the root is touched.
TEST_P(Reclaim, DirectorySwappedForALinkDuringAPassDeletesNothingOutside) {
    ASSERT_NO_FATAL_FAILURE(make_world(w, "size=1m"));
    std::string outside = w.dir + "/outside";
    ASSERT_EQ(mkdir(outside.c_str(), 0755), 0);
    write_file(outside + "/secret", "not under the root");
    ASSERT_EQ(mkdir(b("pub").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(b("pub/u").c_str(), 0755), 0);
    old_file("pub/u/secret", base);
    old_file("later", base + 100);
    ASSERT_GT(fill_device(b("fill")), 0u);
    qvl_hook hook;
    qvl_launch launch = launch_with();
    hook_start(hook, w, launch, [&](int pause, const std::string &) {
        if (pause != 1) return;
        EXPECT_EQ(rename(b("pub/u").c_str(), b("pub/u-away").c_str()), 0);
        EXPECT_EQ(symlink(outside.c_str(), b("pub/u").c_str()), 0);
    });
    ASSERT_NO_FATAL_FAILURE(start_quorvel(w, launch));

    EXPECT_EQ(write_new("new", 1), 0);
    hook_stop(hook);
    EXPECT_EQ(hook.pauses, 2);
    EXPECT_EQ(read_file(outside + "/secret"), "not under the root");
    EXPECT_TRUE(exists(b("pub/u-away/secret")));
    EXPECT_FALSE(exists(b("later")));
}

// At the pause before the deletion the candidate's name is taken over: a newer file renamed
// onto it, or the candidate opened through the mount. Either way the candidate is no longer
// what the walk chose, so it stays, and the next-oldest file goes instead.
struct last_moment {
    const char *name;
    bool open_it; // open the candidate; otherwise rename a newer file over its name
};

TEST_P(Reclaim, CandidateChangedAtTheLastMomentSurvives) {
    for (const last_moment c : {last_moment{"renamed over", false}, last_moment{"opened", true}}) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(make_world(w, "size=1m"));
        old_file("old", base);
        old_file("next", base + 100);
        write_file(b("newer"), "newer data");
        ASSERT_GT(fill_device(b("fill")), 0u);
        int held = -1;
        qvl_hook hook;
        qvl_launch launch = launch_with();
        hook_start(hook, w, launch, [&](int pause, const std::string &path) {
            if (pause != 1) return;
            EXPECT_EQ(path, b("old"));
            if (c.open_it)
                held = open(m("old").c_str(), O_RDONLY);
            else
                EXPECT_EQ(rename(b("newer").c_str(), b("old").c_str()), 0);
        });
        ASSERT_NO_FATAL_FAILURE(start_quorvel(w, launch));

        EXPECT_EQ(write_new("new", 1), 0);
        hook_stop(hook);
        EXPECT_EQ(hook.pauses, 2);
        EXPECT_TRUE(exists(b("old")));
        EXPECT_FALSE(exists(b("next")));
        if (c.open_it) {
            EXPECT_GE(held, 0);
            EXPECT_EQ(read_file(b("old")), pattern(4096, static_cast<unsigned>(base)));
            close(held);
        } else {
            EXPECT_EQ(read_file(b("old")), "newer data");
        }
        destroy_world(w);
        w = qvl_world();
    }
}

// Between the walk's look at a directory and its entering it, the directory is covered by a
// bind mount of a directory outside the root (on the same device) that holds a very old file.
// The walk must notice that what it entered is not what it looked at: the outside file is
// never even offered for deletion.
TEST_P(Reclaim, DirectoryCoveredByABindMountBeforeTheWalkEntersIsNotEntered) {
    ASSERT_NO_FATAL_FAILURE(make_world(w, "size=1m"));
    std::string outside = w.dev + "/outside";
    ASSERT_EQ(mkdir(outside.c_str(), 0755), 0);
    write_file(outside + "/secret", pattern(4096, 3));
    set_mtime(outside + "/secret", base - 1000);
    ASSERT_EQ(mkdir(b("d").c_str(), 0755), 0);
    old_file("d/inside", base);
    old_file("later", base + 100);
    ASSERT_GT(fill_device(b("fill")), 0u);
    qvl_hook descend, before_delete;
    std::vector<std::string> offered;
    qvl_launch launch = launch_with();
    hook_start(
        descend, w, launch,
        [&](int pause, const std::string &path) {
            EXPECT_EQ(path, b("d"));
            if (pause == 1) {
                EXPECT_EQ(::mount(outside.c_str(), b("d").c_str(), nullptr, MS_BIND, nullptr), 0)
                    << strerror(errno);
            }
        },
        "QVL_HOOK_BEFORE_DESCEND");
    hook_start(before_delete, w, launch,
               [&](int, const std::string &path) { offered.push_back(path); });
    ASSERT_NO_FATAL_FAILURE(start_quorvel(w, launch));

    EXPECT_EQ(write_new("new", 1), 0);
    hook_stop(descend);
    hook_stop(before_delete);
    EXPECT_GE(descend.pauses, 1);
    EXPECT_EQ(offered, std::vector<std::string>{b("later")});
    EXPECT_TRUE(exists(outside + "/secret"));
    EXPECT_FALSE(exists(b("later")));
    // The daemon goes first: uncovered, the directory would be entered by the next walk, with
    // nobody left to end its pause.
    EXPECT_TRUE(exited_with(stop_quorvel(w), 0));
    umount2(b("d").c_str(), MNT_DETACH);
    EXPECT_TRUE(exists(b("d/inside")));
}

// The file being written is the oldest: deleting it would make the retry report success for
// data that is already lost, so the next-oldest file goes instead.
TEST_P(Reclaim, TheFileBeingWrittenIsNeverDeleted) {
    ASSERT_NO_FATAL_FAILURE(mount("size=1m"));
    old_file("written", base);
    old_file("other", base + 100);
    ASSERT_GT(fill_device(b("fill")), 0u);

    int fd = open(m("written").c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    std::string more = pattern(4096, 99);
    EXPECT_EQ(write_at(fd, more, 4096), 0);
    close(fd);
    EXPECT_EQ(read_file(b("written")), pattern(4096, static_cast<unsigned>(base)) + more);
    EXPECT_FALSE(exists(b("other")));
    EXPECT_TRUE(exists(b("fill")));
    EXPECT_EQ(log_after_startup(), pass_line(1048576, 4096) + deleted("other", base + 100));
}

// The root stays the directory that was mounted when its path is renamed, and a new directory
// at the old path is not used: the walk deletes in the moved root, never in the newcomer.
TEST_P(Reclaim, RenamedRootIsStillTheOneReclaimed) {
    ASSERT_NO_FATAL_FAILURE(mount("size=1m"));
    old_file("old", base);
    std::string newcomer = w.dev + "/newcomer";
    ASSERT_EQ(mkdir(newcomer.c_str(), 0755), 0);
    write_file(newcomer + "/decoy", pattern(4096, 1));
    set_mtime(newcomer + "/decoy", base - 100);
    ASSERT_GT(fill_device(b("fill")), 0u);
    std::string moved = w.dev + "/moved";
    ASSERT_EQ(rename(w.root.c_str(), moved.c_str()), 0);
    ASSERT_EQ(rename(newcomer.c_str(), w.root.c_str()), 0);

    EXPECT_EQ(write_new("new", 1), 0);
    EXPECT_FALSE(exists(moved + "/old"));
    EXPECT_EQ(read_file(moved + "/new"), pattern(4096, 1));
    EXPECT_TRUE(exists(b("decoy")));
    EXPECT_FALSE(exists(b("new")));
    // The log names the root by the path it was mounted under.
    EXPECT_EQ(log_after_startup(), pass_line(1048576, 4096) + deleted("old", base));
}

// The walk fails when the root itself can no longer be read (it was emptied and removed):
// the walk's error is printed and nothing is deleted.
TEST_P(Reclaim, FailedWalkIsReported) {
    ASSERT_NO_FATAL_FAILURE(mount("size=1m"));
    ASSERT_GT(fill_device(w.dev + "/outside"), 0u);
    int fd = open(m("new").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(unlink(b("new").c_str()), 0);
    ASSERT_EQ(rmdir(w.root.c_str()), 0);

    EXPECT_EQ(write_at(fd, pattern(4096, 1), 0), deletion_failure(ENOENT));
    close(fd);
    EXPECT_TRUE(exists(w.dev + "/outside"));
    EXPECT_EQ(log_after_startup(),
              pass_line(1048576, 4096) + "error ocurred: : No such file or directory\n");
}

// Depth is no special case: the oldest file goes even where its path is longer than PATH_MAX,
// and nothing else does (cut short, its path here would name the newer victim).
TEST_P(Reclaim, OldestFileBeyondPathMaxIsDeleted) {
    ASSERT_NO_FATAL_FAILURE(mount("size=1m"));
    int fd = open(w.root.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    size_t len = w.root.size();               // length of the backing path of fd
    const size_t target = PATH_MAX - 1 - 100; // the directory holding both files
    while (len < target) {
        size_t left = target - len; // each level adds a slash and its name
        std::string name(left > 201 ? std::min<size_t>(200, left - 3) : left - 1, 'd');
        int next = enter_new_dir(fd, name);
        ASSERT_GE(next, 0) << strerror(errno);
        fd = next;
        len += 1 + name.size();
    }
    ASSERT_EQ(len, target);
    // victim's path is exactly PATH_MAX - 1 bytes long: the first PATH_MAX - 1 of the oldest's.
    const std::string oldest(150, 'v'), victim(99, 'v');
    struct timespec ancient[2] = {{base - 1000, 0}, {base - 1000, 0}};
    int f = openat(fd, oldest.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(f, 0);
    ASSERT_EQ(write(f, "x", 1), 1);
    ASSERT_EQ(futimens(f, ancient), 0);
    close(f);
    f = openat(fd, victim.c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(f, 0);
    ASSERT_EQ(write(f, "x", 1), 1);
    close(f);
    old_file("old", base);
    ASSERT_GT(fill_device(b("fill")), 0u);

    EXPECT_EQ(write_new("new", 1), 0);
    struct stat st;
    EXPECT_EQ(fstatat(fd, oldest.c_str(), &st, 0), -1);
    EXPECT_EQ(fstatat(fd, victim.c_str(), &st, 0), 0);
    EXPECT_TRUE(exists(b("old")));
    close(fd);
}

// Appending through a pipe on a full device (-o splice_read puts each request's data into a
// pipe, and an O_APPEND file takes no splice): every byte lands once, in order.
TEST_P(Reclaim, AppendedDataFromAPipeIsKeptWholeOnAFullDevice) {
    ASSERT_NO_FATAL_FAILURE(mount("size=4m", {"-o", "splice_read,splice_write,splice_move"}));
    for (int i = 0; i < 14; i++)
        old_file("old" + std::to_string(i), base + i, 0, 262144);
    ASSERT_GT(fill_device(b("fill")), 0u);
    set_mtime(b("fill"), base + 100);

    std::string data = pattern(2 << 20, 9);
    int fd = open(m("log").c_str(), O_CREAT | O_WRONLY | O_APPEND, 0644);
    ASSERT_GE(fd, 0);
    for (size_t done = 0; done < data.size();) {
        ssize_t n = write(fd, data.data() + done, std::min<size_t>(131072, data.size() - done));
        ASSERT_GT(n, 0) << "at " << done << ": " << strerror(errno);
        done += static_cast<size_t>(n);
    }
    close(fd);
    std::string kept = read_file(b("log"));
    EXPECT_EQ(kept.size(), data.size());
    EXPECT_TRUE(kept == data) << "the appended data differs from what was written";
    EXPECT_FALSE(exists(b("old0")));
}

// A request of which only a part fits, with nothing left to delete: the writer is told the
// part that is on the device, as a local file system would, and hears of the full device at
// its next write.
TEST_P(Reclaim, PartOfARequestOnTheDeviceIsReported) {
    ASSERT_NO_FATAL_FAILURE(mount("size=1m"));
    ASSERT_GT(fill_device(b("hold")), 0u);
    int hold = open(m("hold").c_str(), O_RDWR); // open: never a candidate
    ASSERT_GE(hold, 0);
    ASSERT_EQ(ftruncate(hold, lstat_of(b("hold")).st_size - 8192), 0);

    int fd = open(m("new").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(fd, 0);
    std::string data = pattern(65536, 3);
    ssize_t n = pwrite(fd, data.data(), data.size(), 0);
    int err = errno;
    EXPECT_EQ(n, 8192) << strerror(err);
    EXPECT_EQ(lstat_of(b("new")).st_size, 8192);
    EXPECT_TRUE(read_file(b("new")) == data.substr(0, 8192));
    EXPECT_EQ(pwrite(fd, data.data() + 8192, data.size() - 8192, 8192), -1);
    close(fd);
    close(hold);
}

INSTANTIATE_TEST_SUITE_P(Handlers, Reclaim,
                         ::testing::Values(write_variant{"write_buf", quorvel_binary, false},
                                           write_variant{"write", quorvel_plain_io_binary, true}),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- Room for new names, the root's reserve, descriptors -------------------------------------

struct MakingRoom : MountTest {
    void old_file(const std::string &rel, time_t mtime, size_t size = 4096) {
        write_file(b(rel), pattern(size, static_cast<unsigned>(mtime)));
        set_mtime(b(rel), mtime);
    }
};

// One creating call through the mount; 0, or the errno it failed with.
struct creating_call {
    const char *name;
    int (*make)(const std::string &mnt, int i);
};

int errno_of(int rc) {
    return rc == -1 ? errno : 0;
}

const creating_call creating_calls[] = {
    {"mkdir", [](const std::string &m, int i) {
         return errno_of(mkdir((m + "/dir" + std::to_string(i)).c_str(), 0755));
     }},
    {"symlink", [](const std::string &m, int i) {
         // Long enough to need a block of its own.
         return errno_of(symlink(std::string(300, 't').c_str(),
                                 (m + "/link" + std::to_string(i)).c_str()));
     }},
    {"mknod", [](const std::string &m, int i) {
         return errno_of(mknod((m + "/fifo" + std::to_string(i)).c_str(), S_IFIFO | 0644, 0));
     }},
    {"create", [](const std::string &m, int i) {
         int fd = open((m + "/file" + std::to_string(i)).c_str(), O_CREAT | O_EXCL | O_WRONLY, 0644);
         if (fd < 0) return errno;
         close(fd);
         return 0;
     }},
    {"link", [](const std::string &m, int i) {
         return errno_of(link((m + "/keep").c_str(), (m + "/hard" + std::to_string(i)).c_str()));
     }},
};

// Each call finds the device out of what it needs and makes room by deleting old files, as a
// write does: oldest first, and one each where one frees exactly what a call needs (an inode;
// ext4's blocks come back to it in its own time, so there only the order is certain).
void expect_room_made(MakingRoom &t, const std::vector<const creating_call *> &calls, int olds,
                      bool one_each) {
    int i = 0;
    for (const creating_call *c : calls) {
        SCOPED_TRACE(c->name);
        int err = c->make(t.w.mnt, i);
        EXPECT_EQ(err, 0) << strerror(err);
        int gone = 0;
        while (gone < olds && !exists(t.b("old" + std::to_string(gone))))
            gone++;
        for (int k = gone; k < olds; k++)
            EXPECT_TRUE(exists(t.b("old" + std::to_string(k)))) << "old" << k << " went before older ones";
        EXPECT_GE(gone, 1);
        if (one_each) {
            EXPECT_EQ(gone, i + 1);
        }
        i++;
    }
}

TEST_F(MakingRoom, CreatingCallsOnATmpfsOutOfInodes) {
    ASSERT_NO_FATAL_FAILURE(make_world(w, "size=4m,nr_inodes=48"));
    ASSERT_NO_FATAL_FAILURE(start_quorvel(w, {}));
    write_file(b("keep"), "k");
    int n = 0;
    for (;; n++) {
        int fd = open(b("old" + std::to_string(n)).c_str(), O_CREAT | O_WRONLY, 0644);
        if (fd < 0) break;
        close(fd);
        set_mtime(b("old" + std::to_string(n)), base + n);
    }
    ASSERT_EQ(errno, ENOSPC);
    ASSERT_GT(n, 8);
    std::vector<const creating_call *> calls;
    for (const creating_call &c : creating_calls)
        calls.push_back(&c);
    expect_room_made(*this, calls, n, true);
}

TEST_F(MakingRoom, CreatingCallsOnAnExt4OutOfBlocks) {
    std::string why;
    if (!make_ext4_world(w, 8, 0, why)) GTEST_SKIP() << why;
    ASSERT_NO_FATAL_FAILURE(start_quorvel(w, {}));
    for (int i = 0; i < 8; i++)
        old_file("old" + std::to_string(i), base + i);
    ASSERT_GT(fill_device(b("fill")), 0u);
    set_mtime(b("fill"), base + 100);
    // What ext4 keeps for its own bookkeeping too, so that a new directory finds no block.
    ASSERT_EQ(mkdir(b("dirs").c_str(), 0755), 0);
    for (int i = 0; i < 100000 && mkdir(b("dirs/" + std::to_string(i)).c_str(), 0755) == 0; i++) {
    }
    ASSERT_EQ(errno, ENOSPC);
    // Those that need a block: a directory's first, a long link's target.
    expect_room_made(*this, {&creating_calls[0], &creating_calls[1], &creating_calls[0]}, 8, false);
}

// What ext4 keeps back for root stays root's: a user fills the device through the mount only
// up to what the user could fill directly; root, through the mount too, still has the reserve.
TEST_F(MakingRoom, UsersWritesLeaveRootsReserve) {
    std::string why;
    if (!make_ext4_world(w, 16, 10, why)) GTEST_SKIP() << why;
    ASSERT_EQ(chmod(w.dir.c_str(), 0755), 0);
    ASSERT_EQ(chmod(w.root.c_str(), 0777), 0);
    qvl_launch launch;
    launch.options = {"-o", "allow_other"};
    ASSERT_NO_FATAL_FAILURE(start_quorvel(w, launch));
    struct statvfs empty;
    ASSERT_EQ(statvfs(w.dev.c_str(), &empty), 0);
    uint64_t reserved = (empty.f_bfree - empty.f_bavail) * empty.f_bsize;
    ASSERT_GT(reserved, 1u << 20);

    std::string err;
    EXPECT_FALSE(run_as(2001, "head -c 32M /dev/zero > mine", err, "", w.mnt));
    EXPECT_NE(err.find("No space left on device"), std::string::npos) << err;
    sync();
    struct statvfs full;
    ASSERT_EQ(statvfs(w.dev.c_str(), &full), 0);
    uint64_t left = full.f_bfree * full.f_bsize;
    EXPECT_GE(left, reserved * 9 / 10) << "the user's writes took " << (reserved - std::min(left, reserved))
                                       << " of the " << reserved << " bytes kept for root";
    write_file(m("roots"), pattern(262144, 1));
    EXPECT_EQ(lstat_of(b("roots")).st_size, 262144);
}

// A file reclaimed directly in the root: the kernel, which keeps names for a long time here,
// is told to drop the name, so that a program can make it again (a ring of fixed names).
TEST_F(MakingRoom, ReclaimedNameInTheRootCanBeMadeAgain) {
    ASSERT_NO_FATAL_FAILURE(make_world(w, "size=1m"));
    qvl_launch launch;
    launch.options = {"-o", "entry_timeout=600,attr_timeout=600"};
    ASSERT_NO_FATAL_FAILURE(start_quorvel(w, launch));
    old_file("cam-0", base);
    old_file("cam-1", base + 1);
    ASSERT_GT(fill_device(b("fill")), 0u);
    EXPECT_EQ(lstat_of(m("cam-0")).st_size, 4096); // now in the kernel's cache
    write_file(m("cam-2"), pattern(4096, 2));
    ASSERT_FALSE(exists(b("cam-0")));
    // The kernel hears of it from another thread of the daemon, a moment later.
    int fd = -1, err = 0;
    for (int i = 0; i < 500 && fd < 0; i++) {
        fd = open(m("cam-0").c_str(), O_CREAT | O_WRONLY, 0644);
        err = errno;
        if (fd < 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_GE(fd, 0) << "the name still could not be made after 5 s: " << strerror(err);
    if (fd >= 0) close(fd);
    EXPECT_TRUE(exists(b("cam-0")));
}

// A daemon started with a low soft limit on descriptors raises it, and keeps some back: many
// files held open through the mount leave the walk enough to make room.
TEST_F(MakingRoom, ManyOpenFilesLeaveTheWalkItsDescriptors) {
    ASSERT_NO_FATAL_FAILURE(make_world(w, "size=2m"));
    qvl_launch launch;
    launch.nofile_soft = 256;
    launch.nofile_hard = 1024;
    ASSERT_NO_FATAL_FAILURE(start_quorvel(w, launch));
    std::vector<int> held;
    for (int i = 0; i < 400; i++) {
        int fd = open(m("open" + std::to_string(i)).c_str(), O_CREAT | O_RDWR, 0644);
        ASSERT_GE(fd, 0) << "file " << i << ": " << strerror(errno);
        held.push_back(fd);
    }
    for (int fd : held)
        close(fd);
    wait_released(w);

    // Now the hard limit is the limit: open files until the daemon says no, then need room.
    destroy_world(w);
    w = qvl_world();
    ASSERT_NO_FATAL_FAILURE(make_world(w, "size=1m"));
    launch.nofile_soft = launch.nofile_hard = 256;
    ASSERT_NO_FATAL_FAILURE(start_quorvel(w, launch));
    ASSERT_EQ(mkdir(b("a").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(b("a/b").c_str(), 0755), 0);
    old_file("a/b/old", base);
    ASSERT_GT(fill_device(b("fill")), 0u);
    int writer = open(m("new").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(writer, 0);
    held.clear();
    int err = 0;
    for (int i = 0; i < 300 && err == 0; i++) {
        int fd = open(m("fill").c_str(), O_RDONLY);
        if (fd < 0)
            err = errno;
        else
            held.push_back(fd);
    }
    EXPECT_EQ(err, EMFILE);
    EXPECT_GT(held.size(), 100u);
    std::string data = pattern(4096, 4);
    EXPECT_EQ(pwrite(writer, data.data(), data.size(), 0), 4096) << strerror(errno);
    EXPECT_FALSE(exists(b("a/b/old")));
    for (int fd : held)
        close(fd);
    close(writer);
}

} // namespace
