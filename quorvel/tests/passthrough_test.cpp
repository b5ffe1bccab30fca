// Every pass-through operation of the table, driven through the kernel on a real mount and
// checked on the backing tree.

#include "mount_world.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <thread>

namespace {

// Attribute and entry caching off, so every check goes to the daemon.
const std::vector<std::string> no_cache = {"-o", "attr_timeout=0,entry_timeout=0"};

struct PassThrough : MountTest {
    void mount(const std::string &size = "size=4m", qvl_launch launch = {}) {
        ASSERT_NO_FATAL_FAILURE(make_world(w, size));
        if (launch.options.empty()) launch.options = no_cache;
        ASSERT_NO_FATAL_FAILURE(start_quorvel(w, launch));
    }
};

int errno_of(int rc) {
    return rc == -1 ? errno : 0;
}

// ---- Reading and writing ------------------------------------------------------------------

struct io_variant {
    const char *name;
    const char *(*binary)();
    const char *splice; // FUSE's splice options, or null for the defaults
};

struct ReadWrite : PassThrough, ::testing::WithParamInterface<io_variant> {};

TEST_P(ReadWrite, DataReachesTheBackingFileAndReadsBack) {
    qvl_launch launch;
    launch.binary = GetParam().binary();
    launch.options = no_cache;
    if (GetParam().splice != nullptr)
        launch.options.insert(launch.options.end(), {"-o", GetParam().splice});
    ASSERT_NO_FATAL_FAILURE(mount("size=4m", launch));

    std::string data = pattern(100000, 1);
    int fd = open(m("f").c_str(), O_CREAT | O_EXCL | O_RDWR, 0600);
    ASSERT_GE(fd, 0) << strerror(errno);
    ASSERT_EQ(write(fd, data.data(), data.size()), static_cast<ssize_t>(data.size()));
    EXPECT_EQ(read_file(b("f")), data);

    // Reads at offsets, across the end and past it.
    struct {
        off_t offset;
        size_t size;
        size_t expect;
    } reads[] = {{0, 4096, 4096}, {12345, 50000, 50000}, {99000, 4096, 1000}, {100000, 10, 0}};
    for (auto r : reads) {
        std::string buf(r.size, '\0');
        ssize_t n = pread(fd, buf.data(), r.size, r.offset);
        ASSERT_EQ(n, static_cast<ssize_t>(r.expect)) << "offset " << r.offset;
        EXPECT_EQ(buf.substr(0, r.expect), data.substr(r.offset, r.expect))
            << "offset " << r.offset;
    }
    close(fd);

    // A file written behind the mount's back reads through it unchanged.
    std::string other = pattern(70000, 2);
    write_file(b("g"), other);
    EXPECT_EQ(read_file(m("g")), other);
}

INSTANTIATE_TEST_SUITE_P(
    Handlers, ReadWrite,
    ::testing::Values(io_variant{"buffer_vectors", quorvel_binary, "no_splice_write"},
                      io_variant{"spliced_replies", quorvel_binary, nullptr},
                      io_variant{"spliced", quorvel_binary, "splice_read,splice_write,splice_move"},
                      io_variant{"plain", quorvel_plain_io_binary, nullptr}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- Files by descriptor and by path ------------------------------------------------------

// fgetattr and ftruncate must act on the open file even after its path names another one.
// Seeking to the end asks the daemon for the size of the open file (fgetattr); stat asks
// for the file at the path (getattr).
TEST_F(PassThrough, DescriptorOperationsActOnTheOpenFile) {
    ASSERT_NO_FATAL_FAILURE(mount());
    write_file(b("x"), "old-content");
    int fd = open(m("x").c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    write_file(b("y"), "new");
    ASSERT_EQ(rename(b("y").c_str(), b("x").c_str()), 0);

    EXPECT_EQ(lseek(fd, 0, SEEK_END), 11);
    EXPECT_EQ(lstat_of(m("x")).st_size, 3);

    ASSERT_EQ(ftruncate(fd, 4), 0);
    EXPECT_EQ(lseek(fd, 0, SEEK_END), 4);
    ASSERT_EQ(pwrite(fd, "Z", 1, 0), 1);
    char buf[16] = {};
    ASSERT_EQ(pread(fd, buf, sizeof buf, 0), 4);
    EXPECT_STREQ(buf, "Zld-");
    EXPECT_EQ(read_file(b("x")), "new");
    close(fd);
}

TEST_F(PassThrough, NamespaceOperationsChangeTheBackingTree) {
    ASSERT_NO_FATAL_FAILURE(mount());
    write_file(b("a"), "0123456789");

    ASSERT_EQ(truncate(m("a").c_str(), 5), 0);
    EXPECT_EQ(read_file(b("a")), "01234");

    int fd = open(m("a").c_str(), O_WRONLY | O_TRUNC);
    ASSERT_GE(fd, 0);
    close(fd);
    EXPECT_EQ(lstat_of(b("a")).st_size, 0);
    write_file(b("a"), "content");

    ASSERT_EQ(rename(m("a").c_str(), m("b").c_str()), 0);
    EXPECT_FALSE(exists(b("a")));
    EXPECT_EQ(read_file(b("b")), "content");

    ASSERT_EQ(link(m("b").c_str(), m("c").c_str()), 0);
    EXPECT_EQ(lstat_of(b("c")).st_ino, lstat_of(b("b")).st_ino);
    EXPECT_EQ(lstat_of(b("b")).st_nlink, 2u);

    ASSERT_EQ(unlink(m("b").c_str()), 0);
    EXPECT_FALSE(exists(b("b")));
    EXPECT_EQ(read_file(b("c")), "content");

    // Errors of the backing calls come back unchanged.
    EXPECT_EQ(errno_of(unlink(m("missing").c_str())), ENOENT);
    EXPECT_EQ(errno_of(open(m("missing").c_str(), O_RDONLY)), ENOENT);
    EXPECT_EQ(errno_of(link(m("c").c_str(), m("c").c_str())), EEXIST);
    ASSERT_EQ(mkdir(m("dir").c_str(), 0755), 0);
    EXPECT_EQ(errno_of(rename(m("c").c_str(), m("dir").c_str())), EISDIR);
}

TEST_F(PassThrough, DirectoriesAndEntryTypes) {
    ASSERT_NO_FATAL_FAILURE(mount());
    ASSERT_EQ(mkdir(m("d").c_str(), 0750), 0);
    EXPECT_TRUE(S_ISDIR(lstat_of(b("d")).st_mode));
    write_file(b("d/file"), "x");
    ASSERT_EQ(mkdir(b("d/sub").c_str(), 0755), 0);
    ASSERT_EQ(symlink("file", b("d/link").c_str()), 0);
    ASSERT_EQ(mkfifo(b("d/fifo").c_str(), 0644), 0);

    EXPECT_EQ(errno_of(rmdir(m("d").c_str())), ENOTEMPTY);
    EXPECT_EQ(errno_of(mkdir(m("d").c_str(), 0755)), EEXIST);
    EXPECT_EQ(opendir(m("nowhere").c_str()), nullptr);
    EXPECT_EQ(errno, ENOENT);

    std::map<std::string, unsigned char> types;
    DIR *dir = opendir(m("d").c_str());
    ASSERT_NE(dir, nullptr);
    while (struct dirent *e = readdir(dir))
        types[e->d_name] = e->d_type;
    closedir(dir);
    std::map<std::string, unsigned char> expected = {{".", DT_DIR},    {"..", DT_DIR},
                                                     {"file", DT_REG}, {"sub", DT_DIR},
                                                     {"link", DT_LNK}, {"fifo", DT_FIFO}};
    EXPECT_EQ(types, expected);

    ASSERT_EQ(rmdir(m("d/sub").c_str()), 0);
    EXPECT_FALSE(exists(b("d/sub")));
}

// ---- Listing a large directory ------------------------------------------------------------

std::string entry_name(int i) {
    char head[32];
    snprintf(head, sizeof head, "entry-%05d-", i);
    return std::string(head) + std::string(100, 'n'); // long names: few entries per reply
}

std::vector<std::string> read_names(DIR *dir, size_t limit = SIZE_MAX) {
    std::vector<std::string> names;
    while (names.size() < limit) {
        struct dirent *e = readdir(dir);
        if (e == nullptr) break;
        names.push_back(e->d_name);
    }
    return names;
}

void expect_each_once(const std::vector<std::string> &names, int count) {
    std::multiset<std::string> seen(names.begin(), names.end());
    std::multiset<std::string> expected = {".", ".."};
    for (int i = 0; i < count; i++)
        expected.insert(entry_name(i));
    EXPECT_EQ(names.size(), expected.size());
    EXPECT_TRUE(seen == expected) << "entries lost or repeated";
}

TEST_F(PassThrough, LargeDirectoryListsEveryEntryOnceAcrossReplies) {
    ASSERT_NO_FATAL_FAILURE(mount());
    const int count = 3000; // about 30 entries fit in one reply
    ASSERT_EQ(mkdir(b("big").c_str(), 0755), 0);
    for (int i = 0; i < count; i++)
        write_file(b("big/" + entry_name(i)), "");

    DIR *dir = opendir(m("big").c_str());
    ASSERT_NE(dir, nullptr);
    expect_each_once(read_names(dir), count);

    // Rewinding part-way through starts the listing over.
    rewinddir(dir);
    read_names(dir, 1234);
    rewinddir(dir);
    expect_each_once(read_names(dir), count);

    // Seeking back to a position in the middle hands out the same entries again.
    rewinddir(dir);
    read_names(dir, 1500);
    long pos = telldir(dir);
    std::vector<std::string> first = read_names(dir, 100);
    seekdir(dir, pos);
    std::vector<std::string> again = read_names(dir, 100);
    EXPECT_EQ(first.size(), 100u);
    EXPECT_EQ(first, again);
    closedir(dir);
}

// ---- Symbolic links -----------------------------------------------------------------------

TEST_F(PassThrough, SymlinkContentIsKeptExactly) {
    ASSERT_NO_FATAL_FAILURE(mount());
    ASSERT_EQ(symlink("../x", m("rel").c_str()), 0);
    char buf[PATH_MAX + 16];
    ssize_t n = readlink(b("rel").c_str(), buf, sizeof buf);
    EXPECT_EQ(std::string(buf, n > 0 ? n : 0), "../x"); // stored as given, not mapped
    n = readlink(m("rel").c_str(), buf, sizeof buf);
    EXPECT_EQ(std::string(buf, n > 0 ? n : 0), "../x");

    // The longest content a link can hold comes back whole; a short buffer gets its head.
    std::string longest(PATH_MAX - 1, 'L');
    ASSERT_EQ(symlink(longest.c_str(), m("long").c_str()), 0) << strerror(errno);
    n = readlink(m("long").c_str(), buf, sizeof buf);
    EXPECT_EQ(std::string(buf, n > 0 ? n : 0), longest);
    n = readlink(m("long").c_str(), buf, 10);
    EXPECT_EQ(std::string(buf, n > 0 ? n : 0), std::string(10, 'L'));

    EXPECT_EQ(readlink(m("missing").c_str(), buf, sizeof buf), -1);
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(PassThrough, ChmodFollowsALinkButChownChangesTheLinkItself) {
    ASSERT_NO_FATAL_FAILURE(mount());
    write_file(b("target"), "t", 0600);
    ASSERT_EQ(symlink("target", b("link").c_str()), 0);

    ASSERT_EQ(chmod(m("link").c_str(), 0640), 0);
    EXPECT_EQ(lstat_of(b("target")).st_mode & 07777, 0640u);
    EXPECT_TRUE(S_ISLNK(lstat_of(b("link")).st_mode));

    ASSERT_EQ(lchown(m("link").c_str(), 1234, 5678), 0);
    EXPECT_EQ(lstat_of(b("link")).st_uid, 1234u);
    EXPECT_EQ(lstat_of(b("link")).st_gid, 5678u);
    EXPECT_EQ(lstat_of(b("target")).st_uid, 0u);

    // chown through the link: the kernel resolves it, so the target changes.
    ASSERT_EQ(chown(m("link").c_str(), 4321, 8765), 0);
    EXPECT_EQ(lstat_of(b("target")).st_uid, 4321u);
    EXPECT_EQ(lstat_of(b("link")).st_uid, 1234u);
}

// ---- Special files and modes --------------------------------------------------------------

TEST_F(PassThrough, MknodMakesFifosAndDeviceNodes) {
    ASSERT_NO_FATAL_FAILURE(mount());
    mode_t old_mask = umask(0);
    EXPECT_EQ(mknod(m("fifo").c_str(), S_IFIFO | 0640, 0), 0);
    EXPECT_EQ(mknod(m("null").c_str(), S_IFCHR | 0600, makedev(1, 3)), 0);
    umask(old_mask);

    struct stat fifo = lstat_of(b("fifo"));
    EXPECT_TRUE(S_ISFIFO(fifo.st_mode));
    EXPECT_EQ(fifo.st_mode & 07777, 0640u);
    struct stat dev = lstat_of(b("null"));
    EXPECT_TRUE(S_ISCHR(dev.st_mode));
    EXPECT_EQ(dev.st_rdev, makedev(1, 3));
    EXPECT_EQ(dev.st_mode & 07777, 0600u);
    EXPECT_EQ(errno_of(mknod(m("fifo").c_str(), S_IFIFO | 0640, 0)), EEXIST);
}

// The daemon's own file-creation mask must not strip the modes the caller asked for.
TEST_F(PassThrough, CreationModesAreNotMaskedByTheDaemon) {
    qvl_launch launch;
    launch.umask_value = 077;
    ASSERT_NO_FATAL_FAILURE(mount("size=4m", launch));
    mode_t old_mask = umask(0);
    EXPECT_EQ(mkdir(m("dir").c_str(), 01777), 0);
    EXPECT_EQ(mknod(m("fifo").c_str(), S_IFIFO | 0666, 0), 0);
    int fd = open(m("file").c_str(), O_CREAT | O_WRONLY, 0666);
    EXPECT_GE(fd, 0);
    close(fd);
    umask(old_mask);
    EXPECT_EQ(lstat_of(b("dir")).st_mode & 07777, 01777u);
    EXPECT_EQ(lstat_of(b("fifo")).st_mode & 07777, 0666u);
    EXPECT_EQ(lstat_of(b("file")).st_mode & 07777, 0666u);
}

TEST_F(PassThrough, AccessChecksTheBackingFile) {
    ASSERT_NO_FATAL_FAILURE(mount());
    write_file(b("plain"), "", 0644);
    write_file(b("tool"), "", 0755);
    EXPECT_EQ(errno_of(access(m("missing").c_str(), F_OK)), ENOENT);
    EXPECT_EQ(errno_of(access(m("plain").c_str(), X_OK)), EACCES);
    EXPECT_EQ(access(m("tool").c_str(), X_OK), 0);
    EXPECT_EQ(access(m("plain").c_str(), R_OK | W_OK), 0);
}

bool same_time(const struct timespec &a, const struct timespec &b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// Times are set to the nanosecond; UTIME_OMIT leaves one alone, UTIME_NOW takes the clock; a
// link's own times are set, never its target's. The tools that keep times work.
TEST_F(PassThrough, TimestampsAreSet) {
    ASSERT_NO_FATAL_FAILURE(mount());
    write_file(b("f"), "x");
    set_mtime(b("f"), 1000000000);

    struct timespec times[2] = {{1100000000, 123456789}, {1200000000, 987654321}};
    ASSERT_EQ(utimensat(AT_FDCWD, m("f").c_str(), times, 0), 0) << strerror(errno);
    struct stat st = lstat_of(b("f"));
    EXPECT_TRUE(same_time(st.st_atim, times[0]));
    EXPECT_TRUE(same_time(st.st_mtim, times[1]));

    struct timespec omit_atime[2] = {{0, UTIME_OMIT}, {1300000000, 5}};
    ASSERT_EQ(utimensat(AT_FDCWD, m("f").c_str(), omit_atime, 0), 0) << strerror(errno);
    st = lstat_of(b("f"));
    EXPECT_TRUE(same_time(st.st_atim, times[0]));
    EXPECT_TRUE(same_time(st.st_mtim, omit_atime[1]));

    struct timespec now_mtime[2] = {{0, UTIME_OMIT}, {0, UTIME_NOW}};
    ASSERT_EQ(utimensat(AT_FDCWD, m("f").c_str(), now_mtime, 0), 0) << strerror(errno);
    st = lstat_of(b("f"));
    EXPECT_TRUE(same_time(st.st_atim, times[0]));
    EXPECT_LE(std::abs(st.st_mtime - time(nullptr)), 5);

    std::string err;
    EXPECT_EQ(run_program({"/usr/bin/touch", "-d", "2001-02-03 04:05:06 UTC", m("f")}, err), 0)
        << err;
    EXPECT_EQ(lstat_of(b("f")).st_mtime, 981173106);
    EXPECT_EQ(run_program({"/bin/cp", "-p", m("f"), m("copy")}, err), 0) << err;
    EXPECT_TRUE(same_time(lstat_of(b("copy")).st_mtim, lstat_of(b("f")).st_mtim));

    ASSERT_EQ(symlink("f", b("link").c_str()), 0);
    struct timespec f_mtime = lstat_of(b("f")).st_mtim;
    ASSERT_EQ(utimensat(AT_FDCWD, m("link").c_str(), times, AT_SYMLINK_NOFOLLOW), 0)
        << strerror(errno);
    EXPECT_TRUE(same_time(lstat_of(b("link")).st_mtim, times[1]));
    EXPECT_TRUE(same_time(lstat_of(b("f")).st_mtim, f_mtime));
}

// stat and readdir through the mount show the device's inode numbers: two hard links of one
// file have one number.
TEST_F(PassThrough, InodeNumbersAreTheDevices) {
    ASSERT_NO_FATAL_FAILURE(mount());
    write_file(b("a"), "x");
    ASSERT_EQ(link(b("a").c_str(), b("b").c_str()), 0);
    ino_t device_ino = lstat_of(b("a")).st_ino;
    EXPECT_EQ(lstat_of(m("a")).st_ino, device_ino);
    EXPECT_EQ(lstat_of(m("b")).st_ino, device_ino);
    std::map<std::string, ino_t> listed;
    DIR *dir = opendir(w.mnt.c_str());
    ASSERT_NE(dir, nullptr);
    while (struct dirent *e = readdir(dir))
        listed[e->d_name] = e->d_ino;
    closedir(dir);
    EXPECT_EQ(listed["a"], device_ino);
    EXPECT_EQ(listed["b"], device_ino);
}

TEST_F(PassThrough, StatfsReportsTheBackingDevice) {
    ASSERT_NO_FATAL_FAILURE(mount("size=2m"));
    write_file(b("some"), pattern(300000, 3));
    struct statvfs through, backing;
    ASSERT_EQ(statvfs(w.mnt.c_str(), &through), 0);
    ASSERT_EQ(statvfs(w.dev.c_str(), &backing), 0);
    EXPECT_EQ(through.f_blocks * through.f_frsize, 2u * 1024 * 1024);
    EXPECT_EQ(through.f_blocks * through.f_frsize, backing.f_blocks * backing.f_frsize);
    EXPECT_EQ(through.f_bfree * through.f_frsize, backing.f_bfree * backing.f_frsize);
    EXPECT_EQ(through.f_files, backing.f_files);
    EXPECT_EQ(through.f_ffree, backing.f_ffree);
}

// ---- Open-file operations -----------------------------------------------------------------

TEST_F(PassThrough, FlockLocksTheBackingFile) {
    ASSERT_NO_FATAL_FAILURE(mount());
    write_file(b("f"), "x");
    int through = open(m("f").c_str(), O_RDWR);
    int direct = open(b("f").c_str(), O_RDWR);
    ASSERT_GE(through, 0);
    ASSERT_GE(direct, 0);
    ASSERT_EQ(flock(through, LOCK_EX), 0);
    EXPECT_EQ(errno_of(flock(direct, LOCK_EX | LOCK_NB)), EWOULDBLOCK);
    ASSERT_EQ(flock(through, LOCK_UN), 0);
    EXPECT_EQ(flock(direct, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(errno_of(flock(through, LOCK_SH | LOCK_NB)), EWOULDBLOCK);
    close(direct);
    close(through);
}

// Each close of a user descriptor flushes; the backing descriptor must survive it.
TEST_F(PassThrough, FlushKeepsTheFileOpen) {
    ASSERT_NO_FATAL_FAILURE(mount());
    int fd = open(m("f").c_str(), O_CREAT | O_RDWR, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "one", 3), 3);
    int copy = dup(fd);
    ASSERT_EQ(close(copy), 0);
    ASSERT_EQ(write(fd, "two", 3), 3);
    char buf[8] = {};
    EXPECT_EQ(pread(fd, buf, sizeof buf, 0), 6);
    EXPECT_EQ(close(fd), 0);
    EXPECT_EQ(read_file(b("f")), "onetwo");
}

// A close on a root whose file system never reports an error at close reaches the daemon
// once (it answers that it has no flush, and the kernel stops asking); with another file
// system mounted inside the root, whose closes might report one, every close does.
TEST_F(PassThrough, ClosesReachTheDaemonOnlyWhereTheyCanFail) {
    for (bool inner_mount : {false, true}) {
        SCOPED_TRACE(inner_mount ? "a file system mounted inside the root" : "a tmpfs root");
        ASSERT_NO_FATAL_FAILURE(make_world(w, "size=4m"));
        if (inner_mount) {
            ASSERT_EQ(mkdir(b("inner").c_str(), 0755), 0);
            ASSERT_EQ(::mount("tmpfs", b("inner").c_str(), "tmpfs", 0, "size=64k"), 0)
                << strerror(errno);
        }
        qvl_launch launch;
        launch.options = {"-d"}; // FUSE prints every request it answers
        ASSERT_NO_FATAL_FAILURE(start_quorvel(w, launch));
        const int closes = 5;
        for (int i = 0; i < closes; i++) {
            int fd = open(m("f").c_str(), O_CREAT | O_WRONLY, 0644);
            ASSERT_GE(fd, 0) << strerror(errno);
            ASSERT_EQ(write(fd, "x", 1), 1);
            EXPECT_EQ(close(fd), 0);
        }
        EXPECT_EQ(read_file(b("f")), "x");
        std::string log = slurp_log(w);
        size_t flushes = 0;
        for (size_t at = log.find("opcode: FLUSH"); at != std::string::npos;
             at = log.find("opcode: FLUSH", at + 1))
            flushes++;
        EXPECT_EQ(flushes, inner_mount ? closes : 1);
        destroy_world(w);
        w = qvl_world();
    }
}

// Where the kernel can send requests of 1 MiB (its protocol 7.28 on), a 1 MiB write reaches
// the daemon whole, also with eight writers at once, so that threads started for later
// requests read them whole too; a thread that could not would fail the write. The same with a
// device that is full, where each such request waits for a deletion. With -s the daemon keeps
// libfuse's 128 KiB requests.
TEST_F(PassThrough, LargeWritesArriveWhole) {
    const size_t mib = 1 << 20;
    const int writers = 8, writes_each = 4;
    for (bool single : {false, true}) {
        for (bool full : {false, true}) {
            SCOPED_TRACE(std::string(single ? "-s" : "multi-threaded") + (full ? ", full" : ""));
            ASSERT_NO_FATAL_FAILURE(make_world(w, "size=40m"));
            if (full) {
                // Old files of 1 MiB fill the device: every new mebibyte needs one to go.
                for (int i = 0; (i == 0 || free_blocks(w.dev) > 0) && i < 40; i++) {
                    std::string old = b("old" + std::to_string(i));
                    int fd = open(old.c_str(), O_CREAT | O_WRONLY, 0644);
                    ASSERT_GE(fd, 0);
                    std::string data = pattern(mib, 100 + i);
                    (void)!write(fd, data.data(), data.size()); // the last one fills what is left
                    close(fd);
                    set_mtime(old, 1000000000 + i);
                }
                ASSERT_EQ(free_blocks(w.dev), 0u);
            }
            qvl_launch launch;
            launch.options = {"-d"}; // FUSE prints every request with its size
            if (single) launch.options.push_back("-s");
            ASSERT_NO_FATAL_FAILURE(start_quorvel(w, launch));
            std::vector<std::thread> threads;
            std::vector<int> failures(writers, 0);
            for (int t = 0; t < writers; t++)
                threads.emplace_back([&, t] {
                    std::string data = pattern(writes_each * mib, t);
                    int fd = open(m("w" + std::to_string(t)).c_str(), O_CREAT | O_WRONLY, 0644);
                    for (int k = 0; k < writes_each; k++) {
                        if (fd < 0 || write(fd, data.data() + k * mib, mib) != ssize_t(mib))
                            failures[t] = errno != 0 ? errno : EIO;
                    }
                    if (fd >= 0 && close(fd) != 0) failures[t] = errno;
                });
            for (auto &thread : threads)
                thread.join();
            for (int t = 0; t < writers; t++) {
                EXPECT_EQ(failures[t], 0) << "writer " << t << ": " << strerror(failures[t]);
                EXPECT_TRUE(read_file(b("w" + std::to_string(t))) == pattern(writes_each * mib, t))
                    << "writer " << t << "'s file differs";
            }
            if (full) {
                EXPECT_FALSE(exists(b("old0")));
            }
            std::string log = slurp_log(w);
            size_t init = log.find("INIT: 7.");
            ASSERT_NE(init, std::string::npos) << log.substr(0, 2000);
            bool offered = std::atoi(log.c_str() + init + 8) >= 28;
            size_t requests = 0;
            for (size_t at = log.find("opcode: WRITE"); at != std::string::npos;
                 at = log.find("opcode: WRITE", at + 1))
                requests++;
            size_t per_mib = single || !offered ? 8 : 1;
            EXPECT_EQ(requests, size_t(writers * writes_each) * per_mib);
            destroy_world(w);
            w = qvl_world();
        }
    }
}

TEST_F(PassThrough, ReleaseClosesTheBackingDescriptor) {
    ASSERT_NO_FATAL_FAILURE(mount());
    write_file(b("f"), "x");
    int base = open_fds(w.pid);
    std::vector<int> fds;
    for (int i = 0; i < 20; i++)
        fds.push_back(open(m("f").c_str(), O_RDONLY));
    EXPECT_GE(open_fds(w.pid), base + 20);
    for (int fd : fds)
        close(fd);
    for (int i = 0; i < 100; i++) {
        int fd = open(m("f").c_str(), O_RDONLY);
        close(fd);
    }
    // Releases reach the daemon after the closes return.
    int now = 0;
    for (int i = 0; i < 500 && (now = open_fds(w.pid)) > base; i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_LE(now, base);
}

// fsync has no visible effect on a tmpfs; FUSE's debug trace shows whether the daemon
// answered the requests itself (an empty slot would be answered "Function not implemented").
TEST_F(PassThrough, FsyncIsAnsweredByTheDaemon) {
    qvl_launch launch;
    launch.options = {"-d"};
    ASSERT_NO_FATAL_FAILURE(mount("size=4m", launch));
    int fd = open(m("f").c_str(), O_CREAT | O_RDWR, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "x", 1), 1);
    EXPECT_EQ(fsync(fd), 0);
    EXPECT_EQ(fdatasync(fd), 0);
    close(fd);
    ASSERT_EQ(stop_quorvel(w), 0);

    // Request lines read "unique: N, opcode: FSYNC (20), ...", replies "   unique: N, success,".
    std::istringstream log(slurp_log(w));
    std::set<std::string> requests, successes;
    for (std::string line; std::getline(log, line);) {
        if (line.rfind("unique: ", 0) == 0 && line.find(", opcode: FSYNC ") != std::string::npos)
            requests.insert(line.substr(8, line.find(',') - 8));
        if (line.rfind("   unique: ", 0) == 0 && line.find(", success,") != std::string::npos)
            successes.insert(line.substr(11, line.find(',') - 11));
    }
    int answered = 0;
    for (const std::string &id : requests) {
        EXPECT_TRUE(successes.count(id)) << "FSYNC request " << id << " failed";
        answered++;
    }
    EXPECT_EQ(answered, 2);
}

// ---- Paths beneath the root ----------------------------------------------------------------

// The kernel has d and d/f cached as a directory and a file (long entry and attribute times);
// then, behind the mount's back, d is moved away and a symbolic link to a directory outside
// the root takes its name. A request the kernel sends for d/... must fail, never reach the
// link's target.
struct swap_case {
    const char *name;
    int (*act)(const std::string &d); // acts on the mount's d; 0, or the errno it failed with
};

int act_chmod(const std::string &d) {
    return errno_of(chmod((d + "/f").c_str(), 0777));
}
int act_truncate(const std::string &d) {
    return errno_of(truncate((d + "/f").c_str(), 0));
}
int act_open_trunc(const std::string &d) {
    int fd = open((d + "/f").c_str(), O_WRONLY | O_TRUNC);
    if (fd < 0) return errno;
    close(fd);
    return 0;
}
int act_unlink(const std::string &d) {
    return errno_of(unlink((d + "/f").c_str()));
}
int act_rename(const std::string &d) {
    return errno_of(rename((d + "/f").c_str(), (d + "/g").c_str()));
}
int act_create(const std::string &d) {
    int fd = open((d + "/new").c_str(), O_CREAT | O_WRONLY, 0644);
    if (fd < 0) return errno;
    close(fd);
    return 0;
}
int act_mkdir(const std::string &d) {
    return errno_of(mkdir((d + "/sub").c_str(), 0755));
}
int act_symlink(const std::string &d) {
    return errno_of(symlink("x", (d + "/l").c_str()));
}
int act_utimens(const std::string &d) {
    struct timespec times[2] = {{1, 0}, {1, 0}};
    return errno_of(utimensat(AT_FDCWD, (d + "/f").c_str(), times, 0));
}
int act_list(const std::string &d) {
    DIR *dir = opendir(d.c_str());
    if (dir == nullptr) return errno;
    closedir(dir);
    return 0;
}

TEST_F(PassThrough, SymlinkSwappedIntoTheDirectoryPartIsNeverFollowed) {
    const swap_case cases[] = {{"chmod", act_chmod},     {"truncate", act_truncate},
                               {"open", act_open_trunc}, {"unlink", act_unlink},
                               {"rename", act_rename},   {"create", act_create},
                               {"mkdir", act_mkdir},     {"symlink", act_symlink},
                               {"opendir", act_list},    {"utimens", act_utimens}};
    qvl_launch launch;
    launch.options = {"-o", "entry_timeout=600,attr_timeout=600"};
    ASSERT_NO_FATAL_FAILURE(mount("size=4m", launch));
    std::string outside = w.dir + "/outside";
    ASSERT_EQ(mkdir(outside.c_str(), 0755), 0);
    write_file(outside + "/f", "outside", 0600);
    for (const swap_case &c : cases) {
        std::string d = std::string("d-") + c.name;
        ASSERT_EQ(mkdir(b(d).c_str(), 0755), 0);
        write_file(b(d + "/f"), "inside", 0600);
        struct stat st;
        ASSERT_EQ(stat(m(d + "/f").c_str(), &st), 0); // both names now in the kernel's cache
        ASSERT_EQ(rename(b(d).c_str(), b(d + "-away").c_str()), 0);
        ASSERT_EQ(symlink(outside.c_str(), b(d).c_str()), 0);
        int err = c.act(m(d));
        EXPECT_TRUE(err == ELOOP || err == ENOENT || err == ENOTDIR)
            << c.name << ": " << strerror(err);
    }
    struct stat st = lstat_of(outside + "/f");
    EXPECT_NE(st.st_mtime, 1);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(read_file(outside + "/f"), "outside");
    std::set<std::string> names;
    for (auto &e : std::filesystem::directory_iterator(outside))
        names.insert(e.path().filename());
    EXPECT_EQ(names, std::set<std::string>{"f"});
}

// The same for the last name: the kernel has f cached as a file; behind the mount's back it
// becomes a symbolic link to a file outside the root. Opening f through the mount must fail,
// never read or cut the outside file.
TEST_F(PassThrough, SymlinkSwappedInForTheLastNameIsNeverFollowed) {
    qvl_launch launch;
    launch.options = {"-o", "entry_timeout=600,attr_timeout=600"};
    ASSERT_NO_FATAL_FAILURE(mount("size=4m", launch));
    std::string outside = w.dir + "/outside";
    write_file(outside, "outside", 0644);
    const int flags[] = {O_RDONLY, O_WRONLY | O_TRUNC, O_RDWR | O_APPEND};
    for (int i = 0; i < 3; i++) {
        std::string f = "f" + std::to_string(i);
        write_file(b(f), "inside");
        EXPECT_EQ(read_file(m(f)), "inside"); // the name and the file now in the kernel's cache
        ASSERT_EQ(unlink(b(f).c_str()), 0);
        ASSERT_EQ(symlink(outside.c_str(), b(f).c_str()), 0);
        int fd = open(m(f).c_str(), flags[i]);
        int err = errno;
        char buf[16] = {};
        if (fd >= 0) {
            EXPECT_LT(read(fd, buf, sizeof buf - 1), 1) << "read through a swapped-in link";
            close(fd);
        }
        EXPECT_LT(fd, 0) << "flags " << flags[i];
        EXPECT_TRUE(fd >= 0 || err == ELOOP || err == ENOENT) << strerror(err);
    }
    EXPECT_EQ(read_file(outside), "outside");
}

// The root stays the directory that was mounted: renamed, it is still served, and a new
// directory at its old path is not.
TEST_F(PassThrough, RenamedRootIsStillServed) {
    ASSERT_NO_FATAL_FAILURE(mount());
    write_file(b("hello"), "hello\n");
    std::string moved = w.dev + "/moved";
    ASSERT_EQ(rename(w.root.c_str(), moved.c_str()), 0);
    ASSERT_EQ(mkdir(w.root.c_str(), 0755), 0);
    write_file(b("decoy"), "decoy");

    EXPECT_EQ(read_file(m("hello")), "hello\n");
    EXPECT_FALSE(exists(m("decoy")));
    write_file(m("new"), "new");
    EXPECT_EQ(read_file(moved + "/new"), "new");
    EXPECT_FALSE(exists(b("new")));
    struct statvfs sv;
    EXPECT_EQ(statvfs(w.mnt.c_str(), &sv), 0);
}

// fstat asks for the attributes by path; once the name is gone (removed behind the mount's
// back) the answer comes from the open file.
TEST_F(PassThrough, FstatWorksAfterTheNameIsGone) {
    ASSERT_NO_FATAL_FAILURE(mount());
    int fd = open(m("f").c_str(), O_CREAT | O_RDWR, 0640);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(write(fd, "abc", 3), 3);
    ASSERT_EQ(unlink(b("f").c_str()), 0);
    struct stat st;
    ASSERT_EQ(fstat(fd, &st), 0) << strerror(errno);
    EXPECT_EQ(st.st_size, 3);
    EXPECT_EQ(st.st_nlink, 0u);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(lseek(fd, 0, SEEK_END), 3);
    ASSERT_EQ(pwrite(fd, "de", 2, 3), 2);
    ASSERT_EQ(fstat(fd, &st), 0);
    EXPECT_EQ(st.st_size, 5);
    close(fd);
    // The kernel sends the release after close returns; until the daemon has it, the open
    // file still answers for its old name. Once released, the name is gone for good.
    bool gone = false;
    for (int i = 0; i < 200 && !gone; i++) {
        gone = !exists(m("f"));
        if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(gone) << "the name of a closed, deleted file still resolves";
}

// Two files open under one name: the first was moved away behind the mount's back and keeps
// its new name, the second took the old name and then lost it. The name's attributes come
// from the second, the open file that has no name left, whichever was opened first.
TEST_F(PassThrough, FstatAfterTheNameIsGoneFindsTheFileThatLostIt) {
    ASSERT_NO_FATAL_FAILURE(mount());
    write_file(b("f"), "first");
    int first = open(m("f").c_str(), O_RDONLY);
    ASSERT_GE(first, 0);
    ASSERT_EQ(rename(b("f").c_str(), b("moved").c_str()), 0);
    write_file(b("f"), "second!", 0640);
    int second = open(m("f").c_str(), O_RDONLY);
    EXPECT_GE(second, 0);
    EXPECT_EQ(unlink(b("f").c_str()), 0);
    struct stat st;
    int rc = fstat(second, &st);
    int err = errno;
    close(second); // before any check can end the test: an open file keeps the mount busy
    close(first);
    ASSERT_EQ(rc, 0) << strerror(err);
    EXPECT_EQ(st.st_nlink, 0u);
    EXPECT_EQ(st.st_size, 7);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// An open file answers for the name it has after renames through the mount, of itself and of
// its directory; neighbours whose names only begin with the directory's keep their own, those
// that sort before "d/" (d-x) and after it (dx).
TEST_F(PassThrough, FstatAfterTheNameIsGoneFollowsRenamesThroughTheMount) {
    ASSERT_NO_FATAL_FAILURE(mount());
    ASSERT_EQ(mkdir(b("d").c_str(), 0755), 0);
    write_file(b("d/f"), "abc");
    const char *neighbours[] = {"d-x", "dx"};
    int held[2];
    for (int i = 0; i < 2; i++) {
        write_file(b(neighbours[i]), std::string(9 + i, 'n'));
        held[i] = open(m(neighbours[i]).c_str(), O_RDONLY);
        EXPECT_GE(held[i], 0);
    }
    int fd = open(m("d/f").c_str(), O_RDONLY);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(rename(m("d/f").c_str(), m("d/g").c_str()), 0);
    EXPECT_EQ(rename(m("d").c_str(), m("e").c_str()), 0);
    EXPECT_EQ(unlink(b("e/g").c_str()), 0);
    struct stat st, nst[2];
    int rc = fstat(fd, &st);
    int err = errno;
    int nrc[2], nerr[2];
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(unlink(b(neighbours[i]).c_str()), 0);
        nrc[i] = fstat(held[i], &nst[i]);
        nerr[i] = errno;
    }
    close(fd); // before any check can end the test: an open file keeps the mount busy
    for (int h : held)
        close(h);
    ASSERT_EQ(rc, 0) << strerror(err);
    EXPECT_EQ(st.st_size, 3);
    EXPECT_EQ(st.st_nlink, 0u);
    for (int i = 0; i < 2; i++) {
        SCOPED_TRACE(neighbours[i]);
        ASSERT_EQ(nrc[i], 0) << strerror(nerr[i]);
        EXPECT_EQ(nst[i].st_size, 9 + i);
        EXPECT_EQ(nst[i].st_nlink, 0u);
    }
}

// A name removed directly in the root while its file is open through the mount: the holder's
// fstat still describes the open file, but to every other process the name is gone, and it
// can be made again at once.
TEST_F(PassThrough, NameRemovedBehindTheMountIsGoneForOthersWhileOpen) {
    ASSERT_NO_FATAL_FAILURE(mount());
    write_file(b("f"), "held");
    int fd = open(m("f").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(unlink(b("f").c_str()), 0);
    struct stat st;
    int rc = fstat(fd, &st);
    std::string err;
    int status = run_program({"/bin/sh", "-c", "! test -e f && echo new > f && test -s f"}, err,
                             w.mnt);
    close(fd);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(st.st_size, 4);
    EXPECT_EQ(st.st_nlink, 0u);
    EXPECT_TRUE(exited_with(status, 0)) << "another process still saw the removed name: " << err;
    EXPECT_EQ(read_file(b("f")), "new\n");
}

// Any path the kernel accepts through the mount works: the root's own path does not count
// against PATH_MAX (here the root's path is long), and paths longer than PATH_MAX reached from
// deep directories work too.
TEST_F(PassThrough, LongPathsWork) {
    ASSERT_NO_FATAL_FAILURE(make_world(w, "size=4m"));
    std::string long_root = w.root + "/" + std::string(200, 'r');
    ASSERT_EQ(mkdir(long_root.c_str(), 0755), 0);
    qvl_launch launch;
    launch.root_arg = long_root;
    launch.options = no_cache;
    ASSERT_NO_FATAL_FAILURE(start_quorvel(w, launch));

    // 4,000 bytes of path under the mount, made component by component.
    const std::string component(199, 'd');
    std::string rel;
    int fd = open(w.mnt.c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(fd, 0);
    while (rel.size() + 1 + component.size() < 4000 - 60) {
        int next = enter_new_dir(fd, component);
        ASSERT_GE(next, 0) << rel.size() << ": " << strerror(errno);
        fd = next;
        rel += "/" + component;
    }
    size_t dir_len = rel.size(); // length of fd's path under the mount
    std::string name(4000 - rel.size() - 1, 'f');
    rel += "/" + name;
    ASSERT_EQ(rel.size(), 4000u);
    write_file(w.mnt + rel, "deep");
    EXPECT_EQ(read_file(w.mnt + rel), "deep");
    EXPECT_EQ(lstat_of(w.mnt + rel).st_size, 4);
    EXPECT_EQ(rename((w.mnt + rel).c_str(), (w.mnt + rel.substr(0, rel.size() - 1) + "g").c_str()),
              0);
    EXPECT_EQ(unlinkat(fd, (name.substr(0, name.size() - 1) + "g").c_str(), 0), 0);

    // Further down, past PATH_MAX under the mount.
    for (int i = 0; i < 5; i++) {
        int next = enter_new_dir(fd, component);
        ASSERT_GE(next, 0) << strerror(errno);
        fd = next;
        dir_len += 1 + component.size();
    }
    ASSERT_GT(dir_len + 2, static_cast<size_t>(PATH_MAX));
    int file = openat(fd, "x", O_CREAT | O_RDWR, 0644);
    ASSERT_GE(file, 0) << strerror(errno);
    EXPECT_EQ(write(file, "far", 3), 3);
    close(file);
    struct stat st;
    EXPECT_EQ(fstatat(fd, "x", &st, AT_SYMLINK_NOFOLLOW), 0);
    EXPECT_EQ(st.st_size, 3);
    EXPECT_EQ(fchmodat(fd, "x", 0600, 0), 0);
    EXPECT_EQ(unlinkat(fd, "x", 0), 0);
    close(fd);
}

// Goes down the names under dirfd one inside the other, making each (make) or opening it as a
// user walking down would, so the kernel holds every entry: the innermost's descriptor (dirfd
// closed), or -1.
int chain(int dirfd, const std::vector<std::string> &names, bool make) {
    for (const std::string &name : names) {
        if (make && mkdirat(dirfd, name.c_str(), 0755) != 0) {
            close(dirfd);
            return -1;
        }
        int next = openat(dirfd, name.c_str(), O_RDONLY | O_DIRECTORY);
        close(dirfd);
        if (next < 0) return -1;
        dirfd = next;
    }
    return dirfd;
}

// Directory parts right at the bound where resolution moves from one call to a walk of the
// components: 4095, 4096 and 4097 bytes below the root.
TEST_F(PassThrough, DirectoryPartsAroundPathMax) {
    ASSERT_NO_FATAL_FAILURE(mount());
    std::vector<std::string> prefix(20, std::string(199, 'p')); // 3999 bytes with the slashes
    int fd = chain(open(w.mnt.c_str(), O_RDONLY | O_DIRECTORY), prefix, true);
    ASSERT_GE(fd, 0) << strerror(errno);
    for (size_t len : {4095u, 4096u, 4097u}) {
        SCOPED_TRACE(len);
        std::string last(len - 3999 - 1, 'l');
        ASSERT_EQ(mkdirat(fd, last.c_str(), 0755), 0) << strerror(errno);
        std::string file = last + "/f";
        int f = openat(fd, file.c_str(), O_CREAT | O_RDWR, 0644);
        ASSERT_GE(f, 0) << strerror(errno);
        EXPECT_EQ(write(f, "bound", 5), 5);
        close(f);
        struct stat st;
        EXPECT_EQ(fstatat(fd, file.c_str(), &st, AT_SYMLINK_NOFOLLOW), 0) << strerror(errno);
        EXPECT_EQ(st.st_size, 5);
        EXPECT_EQ(fchmodat(fd, file.c_str(), 0600, 0), 0) << strerror(errno);
        EXPECT_EQ(unlinkat(fd, file.c_str(), 0), 0) << strerror(errno);
        EXPECT_EQ(unlinkat(fd, last.c_str(), AT_REMOVEDIR), 0) << strerror(errno);
    }
    close(fd);
}

// Past PATH_MAX the directory part is walked one component at a time: a directory in the middle
// swapped for a link to an outside tree of the same names must stop the walk, never lead out.
TEST_F(PassThrough, SymlinkSwappedIntoAPathBeyondPathMaxIsNeverFollowed) {
    qvl_launch launch;
    launch.options = {"-o", "entry_timeout=600,attr_timeout=600"};
    ASSERT_NO_FATAL_FAILURE(mount("size=4m", launch));
    std::vector<std::string> names;
    for (int i = 0; i < 21; i++) // 4199 bytes
        names.push_back(std::string(198, 'a' + i % 26) + std::to_string(i % 10));
    std::vector<std::string> below(names.begin() + 2, names.end());
    std::string outside = w.dir + "/outside";
    ASSERT_EQ(mkdir(outside.c_str(), 0755), 0);
    // The same names below the root and, from the third on, outside; f at the bottom of each.
    auto tree = [](const std::string &top, const std::vector<std::string> &dirs,
                   const std::string &content) {
        int bottom = chain(open(top.c_str(), O_RDONLY | O_DIRECTORY), dirs, true);
        ASSERT_GE(bottom, 0) << strerror(errno);
        int f = openat(bottom, "f", O_CREAT | O_WRONLY, 0644);
        close(bottom);
        ASSERT_GE(f, 0);
        EXPECT_EQ(write(f, content.data(), content.size()), static_cast<ssize_t>(content.size()));
        close(f);
    };
    ASSERT_NO_FATAL_FAILURE(tree(outside, below, "outside"));
    ASSERT_NO_FATAL_FAILURE(tree(w.root, names, "inside"));
    int f;

    int deep = chain(open(w.mnt.c_str(), O_RDONLY | O_DIRECTORY), names, false);
    ASSERT_GE(deep, 0) << strerror(errno);
    char buf[16] = {};
    f = openat(deep, "f", O_RDONLY);
    ASSERT_GE(f, 0) << strerror(errno);
    EXPECT_EQ(read(f, buf, sizeof buf), 6);
    close(f);

    // Directly in the root: the second directory moves away, a link to outside takes its name.
    int first = chain(open(w.root.c_str(), O_RDONLY | O_DIRECTORY), {names[0]}, false);
    ASSERT_GE(first, 0);
    ASSERT_EQ(renameat(first, names[1].c_str(), first, "away"), 0);
    ASSERT_EQ(symlinkat(outside.c_str(), first, names[1].c_str()), 0);
    close(first);

    memset(buf, 0, sizeof buf);
    f = openat(deep, "f", O_RDONLY);
    int err = errno;
    if (f >= 0) {
        EXPECT_LT(read(f, buf, sizeof buf), 1) << "read " << buf;
        close(f);
    }
    EXPECT_LT(f, 0);
    EXPECT_TRUE(f >= 0 || err == ELOOP || err == ENOENT || err == ENOTDIR) << strerror(err);
    struct stat st;
    EXPECT_FALSE(fstatat(deep, "f", &st, 0) == 0 && st.st_size == 7) << "stat reached outside";
    close(deep);
}

} // namespace
