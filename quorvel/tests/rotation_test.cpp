// Rotation at the pace and size of a recording store: the batch of oldest files kept right by
// what happens through the mount, files added directly in the root, the true oldest first
// under fast writers, many writers on a store of 100,000 files, and the free-space reserve.

#include "mount_world.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <iostream>
#include <map>
#include <thread>

namespace {

using clock_type = std::chrono::steady_clock;

const time_t base = 1500000000; // old modification times

struct Rotation : MountTest {
    void old_file(const std::string &rel, time_t mtime, long nsec = 0) {
        write_file(b(rel), pattern(4096, static_cast<unsigned>(mtime + nsec)));
        set_mtime(b(rel), mtime, nsec);
    }
    // Creates rel through the mount and writes one page; 0, or the failing errno.
    int write_new(const std::string &rel) {
        int fd = open(m(rel).c_str(), O_CREAT | O_EXCL | O_WRONLY, 0644);
        if (fd < 0) return errno;
        std::string page = pattern(4096, 1);
        int rc = write(fd, page.data(), page.size()) == 4096 ? 0 : errno;
        close(fd);
        return rc;
    }
    // Which of the names exist, as a string of 0 and 1, for readable comparisons.
    std::string present(const std::vector<std::string> &rels) {
        std::string s;
        for (const std::string &rel : rels)
            s += exists(b(rel)) ? '1' : '0';
        return s;
    }
};

// Each write below needs the room of one file and takes it from the batch that the first
// write's walk made; what was done through the mount in between must be seen.
TEST_F(Rotation, BatchFollowsWhatIsDoneThroughTheMount) {
    ASSERT_NO_FATAL_FAILURE(make_world(w, "size=1m"));
    for (const char *rel : {"a", "b", "c", "d", "e", "f", "g"})
        old_file(rel, base + 10 * (*rel - 'a'));
    for (int i = 0; i < 20; i++) // the batch lasts all the writes without another walk
        old_file("more" + std::to_string(i), base + 1000 + i);
    ASSERT_GT(fill_device(b("fill")), 0u);
    ASSERT_NO_FATAL_FAILURE(start_quorvel(w, {}));
    const std::vector<std::string> names = {"a", "sub/b2", "c", "d", "e", "f", "f-link", "g"};

    ASSERT_EQ(mkdir(m("sub").c_str(), 0755), 0);
    EXPECT_EQ(write_new("new1"), 0);
    EXPECT_FALSE(exists(b("a")));

    // A batch file renamed goes under its new name.
    ASSERT_EQ(rename(m("b").c_str(), m("sub/b2").c_str()), 0);
    EXPECT_EQ(write_new("new2"), 0);
    EXPECT_EQ(present(names), "00111101") << "after the rename";

    // Dated back it goes first; dated forward it waits.
    struct timespec older[2] = {{base - 5, 0}, {base - 5, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, m("e").c_str(), older, 0), 0);
    ASSERT_EQ(utimensat(AT_FDCWD, m("c").c_str(), nullptr, 0), 0);
    EXPECT_EQ(write_new("new3"), 0);
    EXPECT_EQ(present(names), "00110101") << "after dating e back";
    EXPECT_EQ(write_new("new4"), 0);
    EXPECT_EQ(present(names), "00100101") << "after dating c forward";

    // A link made through the mount is a second name of the same old file: deleting one name
    // frees nothing, so the same write deletes the other next, before any newer file.
    ASSERT_EQ(link(m("f").c_str(), m("f-link").c_str()), 0);
    EXPECT_EQ(write_new("new5"), 0);
    EXPECT_EQ(present(names), "00100001") << "after the link";

    // Opened before its turn it is passed over, and it stays.
    int held = open(m("g").c_str(), O_RDONLY);
    ASSERT_GE(held, 0);
    EXPECT_EQ(write_new("new6"), 0);
    EXPECT_EQ(present(names), "00100001") << "while g is open";
    EXPECT_FALSE(exists(b("more0")));
    close(held);
    EXPECT_TRUE(exists(b("more1")));
}

// A directory renamed through the mount takes its batch files along, also those deeper down.
TEST_F(Rotation, BatchFollowsADirectoryRenamedThroughTheMount) {
    ASSERT_NO_FATAL_FAILURE(make_world(w, "size=1m"));
    ASSERT_EQ(mkdir(b("box").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(b("box/in").c_str(), 0755), 0);
    old_file("first", base);
    old_file("box/x", base + 10);
    old_file("box/in/z", base + 20);
    for (int i = 0; i < 10; i++)
        old_file("later" + std::to_string(i), base + 100 + i);
    ASSERT_GT(fill_device(b("fill")), 0u);
    ASSERT_NO_FATAL_FAILURE(start_quorvel(w, {}));

    EXPECT_EQ(write_new("new1"), 0);
    EXPECT_FALSE(exists(b("first")));
    ASSERT_EQ(rename(m("box").c_str(), m("crate").c_str()), 0);
    EXPECT_EQ(write_new("new2"), 0);
    EXPECT_EQ(write_new("new3"), 0);
    EXPECT_EQ(present({"crate/x", "crate/in/z", "later0"}), "001");
}

// A file put directly into the root (not through the mount) after the batch was made is not
// in it: it goes once the next walk has seen it, which is no later than when the batch runs
// low, so before any file newer than those the batch held.
TEST_F(Rotation, FileAddedDirectlyInTheRootIsSeenAtTheNextWalk) {
    ASSERT_NO_FATAL_FAILURE(make_world(w, "size=1m"));
    for (int i = 0; i < 12; i++)
        old_file("o" + std::to_string(i), base + i);
    ASSERT_GT(fill_device(b("fill")), 0u);
    qvl_launch launch;
    launch.env = {"QVL_BATCH_SIZE=4"};
    ASSERT_NO_FATAL_FAILURE(start_quorvel(w, launch));

    EXPECT_EQ(write_new("new0"), 0);
    EXPECT_FALSE(exists(b("o0")));
    ASSERT_EQ(unlink(b("o11").c_str()), 0); // its room for the newcomer
    old_file("direct", base - 100);
    int writes = 1;
    while (exists(b("direct")) && writes < 8)
        EXPECT_EQ(write_new("new" + std::to_string(writes++)), 0);
    EXPECT_FALSE(exists(b("direct"))) << "still there after " << writes << " writes";
    // Only the files of the first batch (o0 to o3) may have gone before it.
    EXPECT_TRUE(exists(b("o4")));
    EXPECT_LE(writes, 5);
}

// The whole timestamp decides, also while writers add files fast: 400 old files within two
// seconds (their nanoseconds in no relation to their names or directories), four writers
// writing 200 new files at once. The old files that go are exactly the oldest ones; no new
// file goes while old ones are left. Then the writers go on past the old files: of each
// writer's own files, written one after the other, only the earliest go (no holes).
TEST_F(Rotation, OldestFirstByFullTimestampUnderFastWriters) {
    ASSERT_NO_FATAL_FAILURE(make_world(w, "size=4m"));
    for (int d = 0; d < 4; d++)
        ASSERT_EQ(mkdir(b("p" + std::to_string(d)).c_str(), 0755), 0);
    std::vector<std::pair<std::pair<time_t, long>, std::string>> old; // (time, rel)
    for (int i = 0; i < 400; i++) {
        unsigned mix = static_cast<unsigned>(i) * 2654435761u;
        std::string rel = "p" + std::to_string(mix % 4) + "/old" + std::to_string(i);
        time_t sec = base + (mix >> 8) % 2;
        long nsec = static_cast<long>((mix >> 4) % 1000000000);
        old_file(rel, sec, nsec);
        old.push_back({{sec, nsec}, rel});
    }
    std::sort(old.begin(), old.end());
    ASSERT_GT(fill_device(b("fill")), 0u);
    set_mtime(b("fill"), base + 10);
    ASSERT_NO_FATAL_FAILURE(start_quorvel(w, {}));

    auto run_writers = [&](const std::string &phase, int per_writer) {
        std::vector<std::thread> writers;
        std::atomic<int> failed{0};
        for (int t = 0; t < 4; t++)
            writers.emplace_back([&, t] {
                for (int n = 0; n < per_writer; n++)
                    if (write_new(phase + std::to_string(t) + "-" + std::to_string(n)) != 0)
                        failed++;
            });
        for (auto &t : writers)
            t.join();
        EXPECT_EQ(failed, 0) << phase;
    };
    run_writers("a", 50);
    size_t gone = 0;
    while (gone < old.size() && !exists(b(old[gone].second)))
        gone++;
    EXPECT_GE(gone, 200u);
    for (size_t i = gone; i < old.size(); i++)
        EXPECT_TRUE(exists(b(old[i].second))) << old[i].second << " went, though "
                                              << old[gone].second << " is older and stays";
    for (int t = 0; t < 4; t++)
        for (int n = 0; n < 50; n++)
            EXPECT_TRUE(exists(b("a" + std::to_string(t) + "-" + std::to_string(n))));

    run_writers("b", 300); // 1,200 pages: far more than the old files hold
    for (int t = 0; t < 4; t++) {
        std::string seen;
        for (int n = 0; n < 300; n++)
            seen += exists(b("b" + std::to_string(t) + "-" + std::to_string(n))) ? '1' : '0';
        size_t first_kept = seen.find('1');
        ASSERT_NE(first_kept, std::string::npos);
        EXPECT_EQ(seen.find('0', first_kept), std::string::npos) << "writer " << t << ": " << seen;
    }
}

// Eight writers on a full store of 100,000 one-page files, every write needing the room of
// one: none fails, and each deletion costs about the same as in a small store, so that the
// run ends well within its deadline (a walk of the whole store per deletion would not).
TEST_F(Rotation, EightWritersOnAFullStoreOf100000Files) {
    const int files = 100000, writers = 8, per_writer = 250;
    ASSERT_NO_FATAL_FAILURE(make_world(w, "size=" + std::to_string(files * 4 + 64) + "k"));
    std::string page = pattern(4096, 1);
    for (int d = 0; d < 300; d++)
        ASSERT_EQ(mkdir(b("d" + std::to_string(d)).c_str(), 0755), 0);
    for (int i = 0; i < files; i++) {
        std::string path = b("d" + std::to_string(i % 300) + "/f" + std::to_string(i));
        int fd = open(path.c_str(), O_CREAT | O_WRONLY, 0644);
        ASSERT_GE(fd, 0) << path << ": " << strerror(errno);
        ASSERT_EQ(write(fd, page.data(), page.size()), 4096);
        struct timespec t[2] = {{base + i, 0}, {base + i, 0}};
        futimens(fd, t);
        close(fd);
    }
    fill_device(b("fill"));
    set_mtime(b("fill"), base + files);
    ASSERT_NO_FATAL_FAILURE(start_quorvel(w, {}));

    auto deadline = clock_type::now() + std::chrono::seconds(60);
    std::atomic<int> done{0}, failed{0};
    std::atomic<int> first_errno{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < writers; t++)
        threads.emplace_back([&, t] {
            for (int n = 0; n < per_writer && clock_type::now() < deadline; n++) {
                int rc = write_new("new" + std::to_string(t) + "-" + std::to_string(n));
                if (rc != 0) {
                    failed++;
                    first_errno = rc;
                }
                done++;
            }
        });
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(done, writers * per_writer) << "only " << done << " writes in 60 s";
    EXPECT_EQ(failed, 0) << "first failure: " << strerror(first_errno);
    // The oldest files went, in order.
    EXPECT_FALSE(exists(b("d0/f0")));
    EXPECT_TRUE(exists(b("d0/f" + std::to_string(300 * 30))));
    int status;
    EXPECT_EQ(waitpid(w.pid, &status, WNOHANG), 0) << "quorvel died";
}

uint64_t available_bytes(const std::string &path) {
    struct statvfs sv;
    if (statvfs(path.c_str(), &sv) != 0) return 0;
    return static_cast<uint64_t>(sv.f_bavail) * sv.f_frsize;
}

// With a reserve the oldest files go in the background before the device is full: a steady
// writer through the mount never meets a full device (no pass in the log), free space stays
// about the reserve, and a program writing directly beside the root never sees ENOSPC.
TEST_F(Rotation, ReserveKeepsSpaceFreeUnderASteadyWriter) {
    ASSERT_NO_FATAL_FAILURE(make_world(w, "size=8m"));
    for (int i = 0; i < 100; i++) {
        write_file(b("old" + std::to_string(i)), pattern(65536, i));
        set_mtime(b("old" + std::to_string(i)), base + i);
    }
    fill_device(b("fill"));
    set_mtime(b("fill"), base + 100);
    const uint64_t reserve = 2 << 20;
    qvl_launch launch;
    launch.options = {"-o", "reserve=2M"};
    ASSERT_NO_FATAL_FAILURE(start_quorvel(w, launch));

    auto made = clock_type::now() + std::chrono::seconds(20);
    while (available_bytes(w.dev) < reserve && clock_type::now() < made)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_GE(available_bytes(w.dev), reserve) << "the reserve was not made within 20 s";

    std::atomic<bool> stop{false};
    std::atomic<int> other_failures{0};
    std::thread other([&] { // beside the root, on the same device
        std::string chunk = pattern(65536, 9);
        for (int n = 0; !stop; n++) {
            std::string path = w.dev + "/other" + std::to_string(n % 4);
            int fd = open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
            if (fd < 0 || write(fd, chunk.data(), chunk.size()) != 65536) other_failures++;
            if (fd >= 0) close(fd);
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    uint64_t least = UINT64_MAX;
    int failed = 0;
    std::string chunk = pattern(65536, 3);
    for (int i = 0; i < 200; i++) { // 12.5 MiB, more than the device holds
        int fd = open(m("rec" + std::to_string(i)).c_str(), O_CREAT | O_WRONLY, 0644);
        if (fd < 0 || write(fd, chunk.data(), chunk.size()) != 65536) failed++;
        if (fd >= 0) close(fd);
        least = std::min(least, available_bytes(w.dev));
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    stop = true;
    other.join();
    EXPECT_EQ(failed, 0);
    EXPECT_EQ(other_failures, 0);
    // Between the watcher's rounds a few writes may land: half the reserve is left at least.
    EXPECT_GE(least, reserve / 2);
    std::cout << "least free while writing: " << least << " bytes, reserve " << reserve << "\n";
    std::string log = slurp_log(w);
    EXPECT_EQ(log.find("device_size"), std::string::npos) << "a writer met a full device";
    EXPECT_NE(log.find("deleted "), std::string::npos);
}

// A reserve that cannot be made (the device is filled from outside the root, and the only file
// under it is open) is said once, however many writes wake the watcher meanwhile, and writes
// that fit go on.
TEST_F(Rotation, ReserveThatCannotBeMadeIsReportedOnce) {
    ASSERT_NO_FATAL_FAILURE(make_world(w, "size=1m"));
    ASSERT_GT(fill_device(w.dev + "/outside"), 0u);
    ASSERT_EQ(truncate((w.dev + "/outside").c_str(), 1048576 - 128 * 1024), 0);
    qvl_launch launch;
    launch.options = {"-o", "reserve=256K"};
    ASSERT_NO_FATAL_FAILURE(start_quorvel(w, launch));

    // One file held open through the mount, which is no candidate while it is.
    int fd = open(m("log").c_str(), O_CREAT | O_WRONLY | O_APPEND, 0644);
    ASSERT_GE(fd, 0);
    std::string page = pattern(4096, 2);
    for (int i = 0; i < 20; i++) {
        EXPECT_EQ(write(fd, page.data(), page.size()), 4096) << i;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    close(fd);
    std::string log = slurp_log(w);
    std::string line = "cannot keep 262144 bytes free: " + std::string(strerror(ENOENT)) + "\n";
    size_t first = log.find(line);
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(line, first + 1), std::string::npos) << log;
    EXPECT_EQ(log.find("deleted "), std::string::npos) << log;
}

} // namespace
