// What the kernel keeps of a file read through the mount: its pages are served again at the
// next open only while the backing file keeps its size and modification time, so a file
// changed directly in the root is never read stale. The mount runs with its default options,
// attributes and names cached by the kernel as an administrator's mount would.

#include "mount_world.h"

#include <stdio.h>

#include <cerrno>
#include <cstring>

namespace {

struct backing_change {
    const char *name;
    bool replace; // a new file renamed over the old one, else the old one rewritten in place
    long step_ns; // how much later the new modification time is than the old one
    bool kept;    // the old pages are still what the mount shows
};

const backing_change changes[] = {
    {"rewritten_a_second_later", false, 1000000000, false},
    {"rewritten_a_nanosecond_later", false, 1, false},
    {"replaced_a_second_later", true, 1000000000, false},
    {"rewritten_keeping_size_and_time", false, 0, true},
};

struct PageCache : MountTest {};

TEST_F(PageCache, KeptOnlyWhileSizeAndModificationTimeStay) {
    ASSERT_NO_FATAL_FAILURE(make_world(w, "size=8m"));
    ASSERT_NO_FATAL_FAILURE(start_quorvel(w, {}));
    const time_t base = 1600000000;
    unsigned seed = 1;
    for (const backing_change &c : changes) {
        SCOPED_TRACE(c.name);
        std::string name = c.name;
        std::string old_data = pattern(300000, seed++), new_data = pattern(300000, seed++);
        ASSERT_NO_FATAL_FAILURE(write_file(b(name), old_data));
        ASSERT_NO_FATAL_FAILURE(set_mtime(b(name), base, 500));
        // Two opens, each read to the end: the first fills the pages, the second may use them.
        ASSERT_EQ(read_file(m(name)), old_data);
        ASSERT_EQ(read_file(m(name)), old_data);

        std::string target = c.replace ? name + ".new" : name;
        ASSERT_NO_FATAL_FAILURE(write_file(b(target), new_data));
        ASSERT_NO_FATAL_FAILURE(set_mtime(b(target), base + (500 + c.step_ns) / 1000000000,
                                          (500 + c.step_ns) % 1000000000));
        if (c.replace) {
            ASSERT_EQ(rename(b(target).c_str(), b(name).c_str()), 0) << strerror(errno);
        }

        std::string seen = read_file(m(name));
        ASSERT_EQ(seen.size(), new_data.size());
        EXPECT_TRUE(seen == (c.kept ? old_data : new_data))
            << (seen == old_data ? "the old pages were served" : "the new content was read");
    }
}

// A recording written through the mount and played back twice: the first playback reads it
// through the daemon (it changed since its creation), the second is served from the pages
// the first left. Which of the two it was shows in what a rewrite directly in the root between
// them, with the same size and time, leaves visible; a rewrite a nanosecond later is read anew.
// With -o noauto_cache nothing is kept.
TEST_F(PageCache, AFileWrittenThroughTheMountIsKeptFromItsFirstReadOn) {
    for (bool keeping : {true, false}) {
        SCOPED_TRACE(keeping ? "default options" : "-o noauto_cache");
        ASSERT_NO_FATAL_FAILURE(make_world(w, "size=8m"));
        qvl_launch launch;
        if (!keeping) launch.options = {"-o", "noauto_cache"};
        ASSERT_NO_FATAL_FAILURE(start_quorvel(w, launch));
        unsigned seed = 1;
        for (const backing_change &c : changes) {
            if (c.replace) continue; // a file renamed over it is another file, covered above
            SCOPED_TRACE(c.name);
            std::string name = c.name;
            std::string old_data = pattern(300000, seed++), new_data = pattern(300000, seed++);
            ASSERT_NO_FATAL_FAILURE(write_file(m(name), old_data));
            ASSERT_EQ(read_file(m(name)), old_data);

            struct stat before = lstat_of(b(name));
            ASSERT_NO_FATAL_FAILURE(write_file(b(name), new_data));
            long ns = before.st_mtim.tv_nsec + c.step_ns;
            ASSERT_NO_FATAL_FAILURE(
                set_mtime(b(name), before.st_mtim.tv_sec + ns / 1000000000, ns % 1000000000));

            std::string seen = read_file(m(name));
            ASSERT_EQ(seen.size(), new_data.size());
            EXPECT_TRUE(seen == (keeping && c.kept ? old_data : new_data))
                << (seen == old_data ? "the old pages were served" : "the new content was read");
        }
        destroy_world(w);
        w = qvl_world();
    }
}

} // namespace
