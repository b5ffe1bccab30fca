// Many writers on a full device at once: reclamations overlap in time and must stay
// serialised and correct.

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

struct written_file {
  std::string name;
  unsigned seed;
  size_t bytes;  // what the writer was told was written
};

struct writer_result {
  std::vector<written_file> files;
  std::vector<int> errors;  // errno of every failed write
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
  for (auto &t : threads) t.join();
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
    for (int e : r.errors) EXPECT_EQ(e, ENOSPC) << strerror(e);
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
  std::vector<old_file> before;  // oldest first
  for (int d = 0; d < 5; d++) ASSERT_EQ(mkdir((w.root + "/p" + std::to_string(d)).c_str(), 0755), 0);
  const time_t base = 1500000000;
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
  for (auto &r : run) written += r.files.size();
  std::string log = slurp_log(w);
  size_t passes = static_cast<size_t>(std::count(log.begin(), log.end(), '\n')) - 2;
  EXPECT_GE(passes, old_deleted + new_deleted);
  std::cout << written << " files written in 3 s; " << old_deleted << " old and " << new_deleted
            << " new files deleted in " << passes << " passes\n";
}

}  // namespace
