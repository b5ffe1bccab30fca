// Workloads for comparing quorvel with a peer pass-through file system and the bare tmpfs.
// Each run does one workload on one directory and prints one figure on standard output.
//
//   quorvel_bench seqwrite FILE MIB          sequential 1 MiB writes   -> MiB/s
//   quorvel_bench seqread FILE               sequential 1 MiB reads    -> MiB/s
//   quorvel_bench smallfiles DIR COUNT       create+stat+unlink        -> files/s

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "bench_support.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

[[noreturn]] void fail(const std::string &what) {
    ::fail("quorvel_bench", what);
}

int seq_write(const char *file, long mib) {
    std::vector<char> block(1 << 20, 'q');
    auto start = clock_type::now();
    int fd = open(file, O_CREAT | O_TRUNC | O_WRONLY, 0644);
    if (fd < 0) fail(file);
    for (long i = 0; i < mib; i++)
        if (write(fd, block.data(), block.size()) != static_cast<ssize_t>(block.size()))
            fail("write");
    if (close(fd) != 0) fail("close");
    printf("%.1f\n", static_cast<double>(mib) / seconds_since(start));
    return 0;
}

// One open, the whole file in 1 MiB reads, and the close; MiB/s.
int seq_read(const char *file) {
    std::vector<char> block(1 << 20);
    auto start = clock_type::now();
    int fd = open(file, O_RDONLY);
    if (fd < 0) fail(file);
    long total = 0;
    for (;;) {
        ssize_t n = read(fd, block.data(), block.size());
        if (n < 0) fail("read");
        if (n == 0) break;
        total += n;
    }
    close(fd);
    printf("%.1f\n", static_cast<double>(total) / (1 << 20) / seconds_since(start));
    return 0;
}

int small_files(const char *dir, long count) {
    auto start = clock_type::now();
    for (long i = 0; i < count; i++) {
        std::string path = std::string(dir) + "/small-" + std::to_string(i);
        int fd = open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0644);
        if (fd < 0) fail(path);
        close(fd);
        struct stat st;
        if (stat(path.c_str(), &st) != 0) fail("stat");
        if (unlink(path.c_str()) != 0) fail("unlink");
    }
    printf("%.0f\n", static_cast<double>(count) / seconds_since(start));
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "seqwrite" && argc == 4) return seq_write(argv[2], atol(argv[3]));
    if (mode == "seqread" && argc == 3) return seq_read(argv[2]);
    if (mode == "smallfiles" && argc == 4) return small_files(argv[2], atol(argv[3]));
    fprintf(stderr, "usage: quorvel_bench seqwrite FILE MIB | seqread FILE | smallfiles DIR N\n");
    return 2;
}
