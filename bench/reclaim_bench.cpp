// Workloads for quorvel's reclamation at store sizes: a device filled exactly with old one-page
// files, then new one-page files written through the mount, each needing the room of one.
//
//   reclaim_bench populate DIR COUNT       COUNT one-page files with distinct old times in 300
//                                          directories, then the room left filled
//   reclaim_bench rotate DIR WARMUP SECONDS
//                                          writes new one-page files for WARMUP seconds (not
//                                          counted: the first need may wait for a walk), then
//                                          for SECONDS; prints "DELETIONS_PER_S MEDIAN_MS
//                                          P99_MS" of the counted part
//
// Deletions are counted from the device's inode use (files and directories), which takes no
// walk of its own: on the device nothing but the store and the writer change the count.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "bench_support.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

[[noreturn]] void fail(const std::string &what) {
    ::fail("reclaim_bench", what);
}

const time_t old_base = 1500000000;
const long directories = 300;

void write_page(const std::string &path, const std::vector<char> &page, time_t mtime) {
    int fd = open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    if (fd < 0) fail(path);
    if (write(fd, page.data(), page.size()) != static_cast<ssize_t>(page.size())) fail(path);
    struct timespec t[2] = {{mtime, 0}, {mtime, 0}};
    if (futimens(fd, t) != 0) fail(path);
    close(fd);
}

int populate(const char *dir, long count) {
    std::vector<char> page(4096, 'p');
    for (long d = 0; d < directories; d++) {
        std::string sub = std::string(dir) + "/d" + std::to_string(d);
        if (mkdir(sub.c_str(), 0755) != 0 && errno != EEXIST) fail(sub);
    }
    for (long i = 0; i < count; i++) {
        std::string path = std::string(dir) + "/d" + std::to_string(i % directories) + "/f" +
                           std::to_string(i);
        write_page(path, page, old_base + i);
    }
    std::string fill = std::string(dir) + "/fill";
    int fd = open(fill.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    if (fd < 0) fail(fill);
    while (write(fd, page.data(), page.size()) == static_cast<ssize_t>(page.size())) {
    }
    struct timespec t[2] = {{old_base + count, 0}, {old_base + count, 0}};
    futimens(fd, t);
    close(fd);
    return 0;
}

long inodes_used(const char *dir) {
    struct statvfs sv;
    if (statvfs(dir, &sv) != 0) fail(dir);
    return static_cast<long>(sv.f_files - sv.f_ffree);
}

// Writes one new page file; its write's duration in milliseconds.
double write_new(const char *dir, long n, const std::vector<char> &page) {
    std::string path = std::string(dir) + "/new-" + std::to_string(n);
    int fd = open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0644);
    if (fd < 0) fail(path);
    auto start = clock_type::now();
    if (write(fd, page.data(), page.size()) != static_cast<ssize_t>(page.size()))
        fail("write " + path);
    double ms = seconds_since(start) * 1000;
    close(fd);
    return ms;
}

int rotate(const char *dir, double warmup, double seconds) {
    std::vector<char> page(4096, 'n');
    long n = 0;
    for (auto start = clock_type::now(); seconds_since(start) < warmup;)
        write_new(dir, n++, page);
    long before = inodes_used(dir);
    long first = n;
    std::vector<double> latencies;
    auto start = clock_type::now();
    while (seconds_since(start) < seconds)
        latencies.push_back(write_new(dir, n++, page));
    double elapsed = seconds_since(start);
    long deleted = before + (n - first) - inodes_used(dir);
    std::sort(latencies.begin(), latencies.end());
    auto at = [&](double q) { return latencies[static_cast<size_t>(q * (latencies.size() - 1))]; };
    printf("%.1f %.2f %.2f\n", static_cast<double>(deleted) / elapsed, at(0.5), at(0.99));
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "populate" && argc == 4) return populate(argv[2], atol(argv[3]));
    if (mode == "rotate" && argc == 5) return rotate(argv[2], atof(argv[3]), atof(argv[4]));
    fprintf(stderr, "usage: reclaim_bench populate DIR COUNT | rotate DIR WARMUP SECONDS\n");
    return 2;
}
