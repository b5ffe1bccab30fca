// Workloads for comparing quorvel with a peer pass-through file system and the bare tmpfs.
// Each run does one workload on one directory and prints one figure on standard output.
//
//   quorvel_bench seqwrite FILE MIB          sequential 1 MiB writes   -> MiB/s
//   quorvel_bench seqread FILE               sequential 1 MiB reads    -> MiB/s
//   quorvel_bench warmread FILE              the same, of a file just read once -> MiB/s
//   quorvel_bench smallfiles DIR COUNT       create+stat+unlink        -> files/s
//   quorvel_bench populate DIR COUNT         one-page files with old, distinct mtimes,
//                                            then whatever room is left filled
//   quorvel_bench reclaim DIR SECONDS        new one-page files on a full quorvel mount, each
//                                            making room with one pass -> passes/s

#include <fcntl.h>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using clock_type = std::chrono::steady_clock;

double seconds_since(clock_type::time_point start) {
    return std::chrono::duration<double>(clock_type::now() - start).count();
}

[[noreturn]] void fail(const std::string &what) {
    fprintf(stderr, "quorvel_bench: %s: %s\n", what.c_str(), strerror(errno));
    exit(1);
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
double read_through(const char *file) {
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
    return static_cast<double>(total) / (1 << 20) / seconds_since(start);
}

int seq_read(const char *file) {
    printf("%.1f\n", read_through(file));
    return 0;
}

// A file read again, as a recording is played back more than once: the first read brings
// it into whatever cache the file system keeps, the second is timed.
int warm_read(const char *file) {
    read_through(file);
    printf("%.1f\n", read_through(file));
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

const time_t old_base = 1500000000;

int populate(const char *dir, long count) {
    std::vector<char> page(4096, 'p');
    for (long i = 0; i < count; i++) {
        std::string sub = std::string(dir) + "/d" + std::to_string(i / 100);
        if (i % 100 == 0 && mkdir(sub.c_str(), 0755) != 0 && errno != EEXIST) fail(sub);
        std::string path = sub + "/f" + std::to_string(i);
        int fd = open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
        if (fd < 0) fail(path);
        if (write(fd, page.data(), page.size()) != 4096) fail(path);
        struct timespec t[2] = {{old_base + i, 0}, {old_base + i, 0}};
        futimens(fd, t);
        close(fd);
    }
    std::string fill = std::string(dir) + "/fill";
    int fd = open(fill.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
    if (fd < 0) fail(fill);
    while (write(fd, page.data(), page.size()) == 4096) {
    }
    struct timespec t[2] = {{old_base + count, 0}, {old_base + count, 0}};
    futimens(fd, t);
    close(fd);
    return 0;
}

long count_files(const char *dir) {
    static long files;
    files = 0;
    nftw(
        dir,
        [](const char *, const struct stat *, int type, struct FTW *) {
            if (type == FTW_F) files++;
            return 0;
        },
        16, FTW_PHYS | FTW_MOUNT);
    return files;
}

// Each new page needs the room of one old page-sized file: one pass, one deletion, so the
// deletions counted afterwards are the passes.
int reclaim(const char *dir, double seconds) {
    std::vector<char> page(4096, 'n');
    long before = count_files(dir);
    long written = 0;
    auto start = clock_type::now();
    while (seconds_since(start) < seconds) {
        std::string path = std::string(dir) + "/new-" + std::to_string(written);
        int fd = open(path.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0644);
        if (fd < 0) fail(path);
        if (write(fd, page.data(), page.size()) != 4096) fail("write " + path);
        close(fd);
        written++;
    }
    double elapsed = seconds_since(start);
    long deleted = before + written - count_files(dir);
    printf("%.1f\n", static_cast<double>(deleted) / elapsed);
    return 0;
}

} // namespace

int main(int argc, char **argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "seqwrite" && argc == 4) return seq_write(argv[2], atol(argv[3]));
    if (mode == "seqread" && argc == 3) return seq_read(argv[2]);
    if (mode == "warmread" && argc == 3) return warm_read(argv[2]);
    if (mode == "smallfiles" && argc == 4) return small_files(argv[2], atol(argv[3]));
    if (mode == "populate" && argc == 4) return populate(argv[2], atol(argv[3]));
    if (mode == "reclaim" && argc == 4) return reclaim(argv[2], atof(argv[3]));
    fprintf(stderr, "usage: quorvel_bench seqwrite FILE MIB | seqread FILE | warmread FILE |\n"
                    "       smallfiles DIR N | populate DIR N | reclaim DIR SECONDS\n");
    return 2;
}
