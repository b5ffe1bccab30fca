// Who owns what users create through a root daemon's allow_other mount: the caller, with the
// caller's groups, as on a local file system. Each user's actions run through setpriv.

#include "mount_world.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

const uid_t nobody = 65534;
const gid_t nogroup = 65534;
const gid_t team = 4321;

struct Ownership : MountTest {
    void SetUp() override {
        MountTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_NO_FATAL_FAILURE(make_world(w, "size=4m"));
        ASSERT_EQ(chmod(w.dir.c_str(), 0755), 0);
        qvl_launch launch;
        launch.options = {"-o", "allow_other,attr_timeout=0,entry_timeout=0"};
        ASSERT_NO_FATAL_FAILURE(start_quorvel(w, launch));
    }
    void directory(const std::string &rel, mode_t mode, gid_t gid = 0) {
        ASSERT_EQ(mkdir(b(rel).c_str(), 0700), 0);
        ASSERT_EQ(chown(b(rel).c_str(), 0, gid), 0);
        ASSERT_EQ(chmod(b(rel).c_str(), mode), 0);
    }
    // Runs the shell script as nobody (in the mount point) with the given supplementary groups;
    // true if it succeeded.
    bool as_nobody(const std::string &script, const std::string &groups = "") {
        std::string err;
        int status = run_program({"/usr/bin/setpriv", "--reuid=65534", "--regid=65534",
                                  groups.empty() ? "--clear-groups" : "--groups=" + groups,
                                  "/bin/sh", "-c", "set -e; cd " + w.mnt + "; " + script},
                                 err);
        last_error = err;
        return exited_with(status, 0);
    }
    std::string last_error;
};

TEST_F(Ownership, NewNodesBelongToTheCaller) {
    ASSERT_NO_FATAL_FAILURE(directory("pub", 01777));
    ASSERT_TRUE(as_nobody("cd pub; touch file; mkdir dir; mkfifo fifo; ln -s file link; "
                          "echo more >> file; chmod 600 file; touch dir/inner; mkdir dir/sub"))
        << last_error;
    for (const char *rel :
         {"pub/file", "pub/dir", "pub/fifo", "pub/link", "pub/dir/inner", "pub/dir/sub"}) {
        struct stat st = lstat_of(b(rel));
        EXPECT_EQ(st.st_uid, nobody) << rel;
        EXPECT_EQ(st.st_gid, nogroup) << rel;
    }
    EXPECT_EQ(lstat_of(b("pub/file")).st_mode & 07777, 0600u);
    EXPECT_EQ(read_file(b("pub/file")), "more\n");
}

// A new name for an existing file is no new file: it keeps its owner.
TEST_F(Ownership, HardLinkKeepsTheOwner) {
    ASSERT_NO_FATAL_FAILURE(directory("pub", 01777));
    write_file(b("pub/roots"), "r");
    ASSERT_EQ(chmod(b("pub/roots").c_str(), 0666), 0); // a file others may link to
    ASSERT_TRUE(as_nobody("ln pub/roots pub/mine")) << last_error;
    EXPECT_EQ(lstat_of(b("pub/mine")).st_uid, 0u);
    EXPECT_EQ(lstat_of(b("pub/mine")).st_ino, lstat_of(b("pub/roots")).st_ino);
}

// The caller's supplementary groups count on the backing file system as in the kernel's own
// check, and a setgid directory hands its group down.
TEST_F(Ownership, CallersGroupsAndSetgidDirectories) {
    ASSERT_NO_FATAL_FAILURE(directory("team", 0770, team));
    ASSERT_NO_FATAL_FAILURE(directory("shared", 02777, team));
    ASSERT_TRUE(as_nobody("touch team/f; mkdir team/d; touch shared/g; mkdir shared/d",
                          std::to_string(team)))
        << last_error;
    EXPECT_EQ(lstat_of(b("team/f")).st_uid, nobody);
    EXPECT_EQ(lstat_of(b("team/f")).st_gid, nogroup);
    EXPECT_EQ(lstat_of(b("team/d")).st_gid, nogroup);
    EXPECT_EQ(lstat_of(b("shared/g")).st_gid, team);
    struct stat d = lstat_of(b("shared/d"));
    EXPECT_EQ(d.st_uid, nobody);
    EXPECT_EQ(d.st_gid, team);
    EXPECT_TRUE(d.st_mode & S_ISGID);

    EXPECT_FALSE(as_nobody("touch team/h"));
    EXPECT_FALSE(exists(b("team/h")));
}

} // namespace
