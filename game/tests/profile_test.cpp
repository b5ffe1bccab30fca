// The INI profile on real files in a private configuration directory, and the line edit that
// keeps every byte of a profile but the key it sets.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "shell/platform.h"
#include "shell/profile.h"
#include "support/scores_fixture.h"

namespace {

using namespace std::string_literals;

std::string read_value(const char *section, const char *key, size_t size = 256) {
    std::string buffer(size, '#');
    const size_t n = profile_string_read("zindle.ini", section, key, buffer.data(), size);
    EXPECT_EQ(n, std::string(buffer.c_str()).size()) << "the length returned";
    return buffer.c_str();
}

class Profile : public testing::Test {
  protected:
    void SetUp() override { dir = config_home_fresh(); }
    std::string dir;
};

TEST_F(Profile, TheFileLivesInTheConfigurationDirectoryWhichIsMadeWhenMissing) {
    const char *home_before = std::getenv("HOME");
    const std::string saved_home = home_before != nullptr ? home_before : "";
    const struct {
        const char *xdg; // null: unset
        std::string expected_dir;
    } cases[] = {
        {nullptr, dir + "/home/.config"},
        {"", dir + "/home/.config"},
        {"relative/config", dir + "/home/.config"}, // only an absolute path counts
        {"/set", dir + "/xdg/deeper"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.xdg ? c.xdg : "(unset)");
        setenv("HOME", (dir + "/home").c_str(), 1);
        if (c.xdg == nullptr)
            unsetenv("XDG_CONFIG_HOME");
        else if (std::string(c.xdg) == "/set")
            setenv("XDG_CONFIG_HOME", (dir + "/xdg/deeper").c_str(), 1);
        else
            setenv("XDG_CONFIG_HOME", c.xdg, 1);
        EXPECT_EQ(profile_file_path("zindle.ini"), c.expected_dir + "/zindle.ini");
        ASSERT_TRUE(profile_string_write("zindle.ini", "Vok", "SS", "-1 "));
        EXPECT_EQ(file_text(c.expected_dir + "/zindle.ini"), "[Vok]\nSS=-1 \n");
        std::filesystem::remove_all(dir + "/home");
    }
    setenv("HOME", saved_home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
}

TEST_F(Profile, ReadingGivesTheValueOrNothingAndCutsAt255) {
    EXPECT_EQ(read_value("Vok", "SS"), "") << "no file";
    const std::string long_value(300, '7');
    file_put(profile_path(),
             "[Other]\nSS=1\n\n[vok]\nss =  -41100 -45230 \nFS=\nGS=" + long_value + "\n");
    EXPECT_EQ(read_value("Vok", "SS"), "-41100 -45230") << "names without case, value trimmed";
    EXPECT_EQ(read_value("Vok", "FS"), "");
    EXPECT_EQ(read_value("Vok", "XX"), "") << "no key";
    EXPECT_EQ(read_value("None", "SS"), "") << "no section";
    EXPECT_EQ(read_value("Vok", "GS"), long_value.substr(0, 255));
    EXPECT_EQ(read_value("Vok", "GS", 10), long_value.substr(0, 9));
}

TEST_F(Profile, AFileThatIsNotTextIsReadAsWellAsItCanBe) {
    // Bytes of every value, a NUL among them; the table after it is still found.
    std::string junk;
    for (int i = 0; i < 256; ++i)
        junk += static_cast<char>((i * 37) % 256);
    const std::string text = junk + "\0\n[Vok]\nSS=-5 \n"s + junk;
    file_put(profile_path(), text);
    EXPECT_EQ(read_value("Vok", "SS"), "-5");
    ASSERT_TRUE(profile_string_write("zindle.ini", "Vok", "SS", "-4 -5 "));
    EXPECT_EQ(read_value("Vok", "SS"), "-4 -5");
    const std::string after = file_text(profile_path());
    EXPECT_EQ(after.substr(0, junk.size()), junk) << "the bytes before are kept";
    EXPECT_EQ(after.substr(after.size() - junk.size()), junk) << "the bytes after are kept";
}

TEST(ProfileEdit, OnlyTheKeysLineChangesWhateverTheFileLooksLike) {
    const struct {
        std::string before;
        std::string after;
    } cases[] = {
        {"", "[Vok]\nSS=-1 \n"},
        {"[A]\nx=1", "[A]\nx=1\n\n[Vok]\nSS=-1 \n"},
        {"[Vok]", "[Vok]\nSS=-1 \n"},
        {"[Vok]\nFS=1 \n\n[B]\ny = 2  \n", "[Vok]\nFS=1 \nSS=-1 \n\n[B]\ny = 2  \n"},
        // A line written keeps the line ending the file uses: its own when it had one, else
        // the file's first.
        {"  [ vok ]  \r\nss = 7\r\n[B]\r\n", "  [ vok ]  \r\nss=-1 \r\n[B]\r\n"},
        {"[Vok]\r\nFS=1 \r\n", "[Vok]\r\nFS=1 \r\nSS=-1 \r\n"},
        {"[A]\r\nx=1\r\n", "[A]\r\nx=1\r\n\r\n[Vok]\r\nSS=-1 \r\n"},
        {"[A]\r\nx=1", "[A]\r\nx=1\r\n\r\n[Vok]\r\nSS=-1 \r\n"},
        {"[Vok]\r\nSS=7", "[Vok]\r\nSS=-1 \r\n"},
        {"[Vok]\r\nSS=7\nFS=1\r\n", "[Vok]\r\nSS=-1 \nFS=1\r\n"},
        {"[Vok]\rSS=7\r", "[Vok]\rSS=-1 \r"},
        {"; about\n[Vok]\n; the slalom\nSS=7\n# end\n",
         "; about\n[Vok]\n; the slalom\nSS=-1 \n# end\n"},
        // The parser takes the last of two equal keys, and merges two sections of one name.
        {"[Vok]\nSS=7\nSS=8\n", "[Vok]\nSS=7\nSS=-1 \n"},
        {"[Vok]\nFS=7\n\n[B]\nz=1\n[Vok]\nGS=8\n\n",
         "[Vok]\nFS=7\n\n[B]\nz=1\n[Vok]\nGS=8\nSS=-1 \n\n"},
        // Lines that are no keys stay as they are.
        {"[Vok]\nnot a key\n=no name\nSS=3", "[Vok]\nnot a key\n=no name\nSS=-1 \n"},
        {"\xEF\xBB\xBF[Vok]\nSS=3\n", "\xEF\xBB\xBF[Vok]\nSS=-1 \n"},
        {"junk\0[Vok]\nSS=3\n"s, "junk\0[Vok]\nSS=-1 \n"s},
        // An unfinished header at the end would take a section added after it for its name;
        // a comment line in between keeps them apart.
        {"A=1\n[   \n", "A=1\n[   \n;\n\n[Vok]\nSS=-1 \n"},
        // After a broken header the parser puts keys in a section no header names: a key
        // there is not the game's, even when called SS.
        {"[Vok]\nFS=1\n[\nx\nSS=2\n", "[Vok]\nFS=1\nSS=-1 \n[\nx\nSS=2\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.before);
        std::string text = c.before;
        ASSERT_TRUE(profile_text_update(text, "Vok", "SS", "-1 "));
        EXPECT_EQ(text, c.after);
        EXPECT_EQ(profile_text_value(text, "Vok", "SS"), "-1");
    }
}

TEST_F(Profile, AFileWithCrlfLinesKeepsThemThroughASave) {
    file_put(profile_path(), "[Other]\r\nk=v\r\n\r\n[Vok]\r\nSS=-50000 \r\nFS=9 \r\n");
    ASSERT_TRUE(profile_string_write("zindle.ini", "Vok", "SS", "-41100 -50000 "));
    ASSERT_TRUE(profile_string_write("zindle.ini", "Vok", "GS", "-1 "));
    EXPECT_EQ(file_text(profile_path()), "[Other]\r\nk=v\r\n\r\n[Vok]\r\nSS=-41100 -50000 "
                                         "\r\nFS=9 \r\nGS=-1 \r\n");
    EXPECT_EQ(read_value("Vok", "SS"), "-41100 -50000");
}

TEST(ProfileEdit, AValueOfMoreThanOneLineIsRefused) {
    std::string text = "[Vok]\nSS=1\n";
    EXPECT_FALSE(profile_text_update(text, "Vok", "SS", "2\n[Evil]"));
    EXPECT_FALSE(profile_text_update(text, "Vok", "SS", "2\r3"));
    EXPECT_EQ(text, "[Vok]\nSS=1\n");
}

TEST_F(Profile, ASaveKeepsTheFilesModeAndLinkAndLeavesNoTemporaryFile) {
    // A new file gets the ordinary mode for new files.
    const mode_t mask = umask(022);
    ASSERT_TRUE(profile_string_write("zindle.ini", "Vok", "SS", "-1 "));
    struct stat st;
    ASSERT_EQ(stat(profile_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    umask(mask);

    ASSERT_EQ(chmod(profile_path().c_str(), 0600), 0);
    ASSERT_TRUE(profile_string_write("zindle.ini", "Vok", "SS", "-2 "));
    ASSERT_EQ(stat(profile_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(directory_names(dir), std::vector<std::string>{"zindle.ini"});

    // A profile kept elsewhere through a link stays linked.
    const std::string elsewhere = dir + "/real.ini";
    std::rename(profile_path().c_str(), elsewhere.c_str());
    ASSERT_EQ(symlink(elsewhere.c_str(), profile_path().c_str()), 0);
    ASSERT_TRUE(profile_string_write("zindle.ini", "Vok", "SS", "-3 "));
    ASSERT_EQ(lstat(profile_path().c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(file_text(elsewhere), "[Vok]\nSS=-3 \n");
    EXPECT_EQ(directory_names(dir), (std::vector<std::string>{"real.ini", "zindle.ini"}));
}

TEST_F(Profile, AProfileThatCannotBeReadIsNotOverwritten) {
    // A directory where the file should be cannot be read as one, for root as for anyone.
    ASSERT_EQ(mkdir(profile_path().c_str(), 0700), 0);
    file_put(profile_path() + "/inside", "kept");
    EXPECT_FALSE(profile_string_write("zindle.ini", "Vok", "SS", "-1 "));
    EXPECT_EQ(file_text(profile_path() + "/inside"), "kept");
    EXPECT_EQ(directory_names(dir), std::vector<std::string>{"zindle.ini"});
    EXPECT_EQ(read_value("Vok", "SS"), "");
}

} // namespace
