// Who owns what users create through a root daemon's allow_other mount (the caller, with the
// caller's groups, as on a local file system), and who may do what: every request is checked
// as its caller on the object that is really there. Each user's actions run through setpriv.

#include "mount_world.h"

#include <sys/stat.h>
#include <unistd.h>

#include <functional>

namespace {

const uid_t nobody = 65534;
const gid_t nogroup = 65534;
const gid_t team = 4321;

// A mount every user may use; the kernel's caching as cache_options say.
struct Ownership : MountTest {
    std::string cache_options = "attr_timeout=0,entry_timeout=0";
    void SetUp() override {
        MountTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_NO_FATAL_FAILURE(make_world(w, "size=4m"));
        ASSERT_EQ(chmod(w.dir.c_str(), 0755), 0);
        qvl_launch launch;
        launch.options = {"-o", "allow_other," + cache_options};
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
        return run_as(nobody, script, last_error, groups, w.mnt);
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

// ---- Who may do what ----------------------------------------------------------------------

const uid_t alice = 2001;
const uid_t bob = 2002;

// The kernel keeps names and attributes for a long time here, as a busy mount would: its own
// check then judges what it saw before, and only the check on the backing file system, made as
// the caller, sees what is there now.
struct CallersRights : Ownership {
    CallersRights() { cache_options = "attr_timeout=600,entry_timeout=600"; }
    bool as(uid_t uid, const std::string &script) { return run_as(uid, script, last_error, "", w.mnt); }
    void owned(const std::string &rel, uid_t uid, gid_t gid, mode_t mode) {
        ASSERT_EQ(chown(b(rel).c_str(), uid, gid), 0) << rel;
        ASSERT_EQ(chmod(b(rel).c_str(), mode), 0) << rel;
    }
    void setfacl(const std::string &entry, const std::string &rel) {
        std::string err;
        ASSERT_TRUE(exited_with(run_program({"/usr/bin/setfacl", "-m", entry, b(rel)}, err), 0))
            << err;
    }
    // In dir, a 0777 directory: alice makes her directory mine with her diary in it and reads
    // it through the mount; then, directly in the root, mine is moved away and bob's private
    // directory takes its name, holding his secret under the same name.
    void swap_under_alice(const std::string &dir) {
        ASSERT_TRUE(as(alice, "mkdir " + dir + "/mine; echo diary > " + dir + "/mine/diary; cat " +
                                  dir + "/mine/diary >/dev/null"))
            << last_error;
        ASSERT_EQ(mkdir(b(dir + "/bobs").c_str(), 0700), 0);
        write_file(b(dir + "/bobs/diary"), "secret", 0600);
        ASSERT_NO_FATAL_FAILURE(owned(dir + "/bobs/diary", bob, bob, 0600));
        ASSERT_NO_FATAL_FAILURE(owned(dir + "/bobs", bob, bob, 0700));
        ASSERT_EQ(rename(b(dir + "/mine").c_str(), b(dir + "/away").c_str()), 0);
        ASSERT_EQ(rename(b(dir + "/bobs").c_str(), b(dir + "/mine").c_str()), 0);
    }
};

struct rights_case {
    const char *name;
    std::function<void(CallersRights &, const std::string &dir)> setup; // as root, in the root
    uid_t user;
    std::string script; // through the mount; DIR stands for the case's directory
    bool allowed;
    std::function<void(CallersRights &, const std::string &dir)> check; // afterwards
};

void bobs_secret_untouched(CallersRights &t, const std::string &dir) {
    EXPECT_EQ(read_file(t.b(dir + "/mine/diary")), "secret");
    struct stat st = lstat_of(t.b(dir + "/mine/diary"));
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(st.st_uid, bob);
}

void alices_file(CallersRights &t, const std::string &dir) {
    write_file(t.b(dir + "/a"), "alice's");
    t.owned(dir + "/a", alice, alice, 0644);
}

void still_alices(CallersRights &t, const std::string &dir) {
    EXPECT_EQ(read_file(t.b(dir + "/a")), "alice's");
}

TEST_F(CallersRights, AreCheckedOnWhatIsReallyThere) {
    auto swap = [](CallersRights &t, const std::string &dir) { t.swap_under_alice(dir); };
    auto nothing = [](CallersRights &, const std::string &) {};
    const rights_case cases[] = {
        // The kernel saw alice's directory and file; what stands there now is bob's.
        {"swap_read", swap, alice, "cat DIR/mine/diary", false, bobs_secret_untouched},
        {"swap_chmod", swap, alice, "chmod 666 DIR/mine/diary", false, bobs_secret_untouched},
        {"swap_truncate", swap, alice, "truncate -s 0 DIR/mine/diary", false,
         bobs_secret_untouched},
        {"swap_unlink", swap, alice, "rm -f DIR/mine/diary", false, bobs_secret_untouched},
        {"swap_rename", swap, alice, "mv DIR/mine/diary DIR/taken", false, bobs_secret_untouched},
        {"swap_link", swap, alice, "ln DIR/mine/diary DIR/taken", false, bobs_secret_untouched},
        {"swap_touch", swap, alice, "touch -d 2000-01-01 DIR/mine/diary", false,
         [](CallersRights &t, const std::string &dir) {
             bobs_secret_untouched(t, dir);
             EXPECT_NE(lstat_of(t.b(dir + "/mine/diary")).st_mtime, 946684800);
         }},
        // An ACL that takes a right away holds through the mount.
        {"acl_deny",
         [](CallersRights &t, const std::string &dir) {
             write_file(t.b(dir + "/f"), "open to all but bob", 0644);
             t.setfacl("u:" + std::to_string(bob) + ":---", dir + "/f");
         },
         bob, "cat DIR/f", false, nothing},
        {"acl_deny_leaves_others",
         [](CallersRights &t, const std::string &dir) {
             write_file(t.b(dir + "/f"), "open to all but bob", 0644);
             t.setfacl("u:" + std::to_string(bob) + ":---", dir + "/f");
         },
         alice, "cat DIR/f", true, nothing},
        // One that grants more than the mode bits show is refused by the kernel's own check
        // of those bits, before the request reaches the daemon.
        {"acl_grant_beyond_the_mode",
         [](CallersRights &t, const std::string &dir) {
             write_file(t.b(dir + "/f"), "alice's, bob may read", 0600);
             t.owned(dir + "/f", alice, alice, 0600);
             t.setfacl("u:" + std::to_string(bob) + ":r--", dir + "/f");
         },
         bob, "cat DIR/f", false, nothing},
        // A sticky directory: bob may neither remove nor replace alice's file.
        {"sticky_unlink",
         [](CallersRights &t, const std::string &dir) {
             ASSERT_EQ(chmod(t.b(dir).c_str(), 01777), 0);
             alices_file(t, dir);
         },
         bob, "rm -f DIR/a", false, still_alices},
        {"sticky_replace",
         [](CallersRights &t, const std::string &dir) {
             ASSERT_EQ(chmod(t.b(dir).c_str(), 01777), 0);
             alices_file(t, dir);
         },
         bob, "echo bob > DIR/b; mv -f DIR/b DIR/a", false, still_alices},
        {"sticky_own_file",
         [](CallersRights &t, const std::string &dir) {
             ASSERT_EQ(chmod(t.b(dir).c_str(), 01777), 0);
             alices_file(t, dir);
         },
         alice, "rm DIR/a", true,
         [](CallersRights &t, const std::string &dir) { EXPECT_FALSE(exists(t.b(dir + "/a"))); }},
        // A setgid directory hands its group to what bob makes in it, though he is no member.
        {"setgid",
         [](CallersRights &t, const std::string &dir) { t.owned(dir, 0, team, 02777); }, bob,
         "touch DIR/f; mkdir DIR/d", true,
         [](CallersRights &t, const std::string &dir) {
             EXPECT_EQ(lstat_of(t.b(dir + "/f")).st_gid, team);
             EXPECT_EQ(lstat_of(t.b(dir + "/f")).st_uid, bob);
             EXPECT_TRUE(lstat_of(t.b(dir + "/d")).st_mode & S_ISGID);
         }},
    };
    for (const rights_case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string dir = c.name;
        ASSERT_EQ(mkdir(b(dir).c_str(), 0777), 0);
        ASSERT_EQ(chmod(b(dir).c_str(), 0777), 0);
        ASSERT_NO_FATAL_FAILURE(c.setup(*this, dir));
        std::string script = c.script;
        for (size_t at; (at = script.find("DIR")) != std::string::npos;)
            script.replace(at, 3, dir);
        EXPECT_EQ(as(c.user, script), c.allowed) << last_error;
        c.check(*this, dir);
    }
}

} // namespace
