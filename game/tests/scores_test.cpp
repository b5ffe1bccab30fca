// The high-score tables against real profile files in a private configuration directory.
#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <string>
#include <vector>

#include "play/scores.h"
#include "support/scores_fixture.h"

namespace {

class Scores : public testing::Test {
  protected:
    void SetUp() override {
        strings_ready();
        dir = config_home_fresh();
        boxes_record();
    }
    void TearDown() override { boxes_done(); }

    // The profile holding just a Vok section with these lines.
    void profile_with(const std::string &vok_lines) {
        file_put(profile_path(), "[Vok]\n" + vok_lines);
    }
    std::string box() const { return boxes_shown.empty() ? "(no box)" : boxes_shown.back().text; }

    std::string dir;
};

std::string time_text(int32_t ms) {
    char text[TIME_TEXT_SIZE];
    const int n = format_time(ms, text);
    EXPECT_EQ(n, static_cast<int>(std::string(text).size()));
    return text;
}

// Ten slalom times 40.00 s .. 49.00 s, as stored.
const char *const TEN_TIMES =
    "SS=-40000 -41000 -42000 -43000 -44000 -45000 -46000 -47000 -48000 -49000 \n";

std::string ten_time_lines() {
    std::string lines;
    for (int i = 0; i < 10; ++i)
        lines += (i ? "\n" : "") + time_text(40000 + 1000 * i);
    return lines;
}

TEST(FormatTime, HoursMinutesSecondsAndTruncatedHundredths) {
    strings_ready();
    const struct {
        int32_t ms;
        const char *text;
    } cases[] = {
        {0, " 0:00:00.00"},
        {83456, " 0:01:23.45"},
        {3723010, " 1:02:03.01"},
        {3600000, " 1:00:00.00"},
        {45239, " 0:00:45.23"}, // hundredths truncated, not rounded
        {59999, " 0:00:59.99"},
        {36000000, "10:00:00.00"}, // the hours field grows past two characters
        {INT32_MAX, "596:31:23.64"},
        // Negative times only come from hand-edited files: the fields are shown as unsigned
        // 16-bit values, remainders taking the sign of the time.
        {-1500, " 0:00:65535.6503"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(time_text(c.ms), c.text) << c.ms;
}

TEST(ScoreValue, TokensAreSeparatedBySpacesOnlyAndReadLeniently) {
    const struct {
        const char *value;
        std::vector<int32_t> entries;
    } cases[] = {
        {"", {}},
        {"    ", {}},
        {"-41100 -45230 ", {-41100, -45230}},
        {"  -1    -2", {-1, -2}},
        {"-41100\t-45230 ", {-41100}}, // the tab ends the number but separates nothing
        {"\t\v7 \r-8", {7, -8}},       // white space before the number is passed over
        {"12abc x - + -0 +5", {12, 0, 0, 0, 0, 5}},
        {"--3 +-3 3-3", {0, 0, 3}},
        {"2147483647 2147483648 -2147483648 4294967297", {INT32_MAX, INT32_MIN, INT32_MIN, 1}},
        {"1 2 3 4 5 6 7 8 9 10 11 12", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    };
    for (const auto &c : cases) {
        const score_table t = score_table_parse(c.value);
        EXPECT_EQ(std::vector<int32_t>(t.entry, t.entry + t.count), c.entries) << c.value;
    }
}

TEST(ScoreValue, OnlyTheFirst255CharactersCount) {
    // 63 four-character tokens fill 252 characters; the next token is cut after 3 digits.
    std::string value;
    for (int i = 0; i < 63; ++i)
        value += "    ";
    value += "123456";
    const score_table t = score_table_parse(value.c_str());
    ASSERT_EQ(t.count, 1);
    EXPECT_EQ(t.entry[0], 123);
}

TEST_F(Scores, AnEmptyOrMissingTableTakesTheResultAsItsOnlyEntry) {
    for (const char *existing : {"(no file)", "[Other]\nSS=-1 \n", "[Vok]\nSS=\n"}) {
        SCOPED_TRACE(existing);
        dir = config_home_fresh();
        if (existing[0] == '[') file_put(profile_path(), existing);
        boxes_shown.clear();
        high_score_enter("SS", 45230, true);
        EXPECT_NE(file_text(profile_path()).find("[Vok]\nSS=-45230 \n"), std::string::npos)
            << file_text(profile_path());
        ASSERT_EQ(boxes_shown.size(), 1u);
        EXPECT_EQ(boxes_shown[0].caption, "High Scores");
        EXPECT_EQ(boxes_shown[0].text, " 0:00:45.23 <-- that's you!");
    }
}

TEST_F(Scores, ANewTimeGoesBetweenTheOldOnes) {
    profile_with("SS=-41100 -45230 \n");
    high_score_enter("SS", 43000, true);
    EXPECT_EQ(file_text(profile_path()), "[Vok]\nSS=-41100 -43000 -45230 \n");
    EXPECT_EQ(box(), " 0:00:41.10\n 0:00:43.00 <-- that's you!\n 0:00:45.23");
}

TEST_F(Scores, AResultEqualToTheTenthOfTenDoesNotMakeTheTable) {
    profile_with(TEN_TIMES);
    high_score_enter("SS", 49000, true);
    EXPECT_EQ(file_text(profile_path()), std::string("[Vok]\n") + TEN_TIMES);
    EXPECT_EQ(box(), ten_time_lines() + "\n\n 0:00:49.00 <-- try again!");
}

std::vector<std::string> lines_of(const std::string &text) {
    std::vector<std::string> lines;
    for (size_t at = 0;;) {
        const size_t nl = text.find('\n', at);
        lines.push_back(text.substr(at, nl == std::string::npos ? nl : nl - at));
        if (nl == std::string::npos) return lines;
        at = nl + 1;
    }
}

TEST_F(Scores, BetterThanTheFifthButNotTheFourthBecomesFifthAndTheTenthDrops) {
    // 43.50 s beats the fifth (44.00 s); 43.00 s ties the fourth, and the older result wins.
    const struct {
        int32_t time;
        const char *stored;
    } cases[] = {
        {43500, "SS=-40000 -41000 -42000 -43000 -43500 -44000 -45000 -46000 -47000 -48000 \n"},
        {43000, "SS=-40000 -41000 -42000 -43000 -43000 -44000 -45000 -46000 -47000 -48000 \n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.time);
        profile_with(TEN_TIMES);
        high_score_enter("SS", c.time, true);
        EXPECT_EQ(file_text(profile_path()), std::string("[Vok]\n") + c.stored);
        const std::vector<std::string> lines = lines_of(box());
        ASSERT_EQ(lines.size(), 10u) << box();
        EXPECT_EQ(lines[3], time_text(43000));
        EXPECT_EQ(lines[4], time_text(c.time) + " <-- that's you!");
        EXPECT_EQ(lines[9], time_text(48000));
    }
}

TEST_F(Scores, AnHourIsStoredNegatedInMilliseconds) {
    high_score_enter("GS", 3600000, true);
    EXPECT_EQ(file_text(profile_path()), "[Vok]\nGS=-3600000 \n");
    EXPECT_EQ(box(), " 1:00:00.00 <-- that's you!");
}

TEST_F(Scores, FreeStyleScoresAreRightAlignedInNineCharactersAndZeroCounts) {
    profile_with("FS=123456789 17 \n");
    high_score_enter("FS", 0, false);
    EXPECT_EQ(file_text(profile_path()), "[Vok]\nFS=123456789 17 0 \n");
    EXPECT_EQ(box(), "123456789\n       17\n        0 <-- that's you!");

    profile_with("FS=9 9 9 9 9 9 9 9 9 9 \n");
    high_score_enter("FS", -5, false);
    EXPECT_EQ(box(), "        9\n        9\n        9\n        9\n        9\n        9\n"
                     "        9\n        9\n        9\n        9\n\n       -5 <-- try again!");
}

TEST_F(Scores, TheWriteBackIsCanonicalWhateverTheFileHeld) {
    std::string nine_long_ones;
    for (int i = 0; i < 9; ++i)
        nine_long_ones += "-000000000000000000000001 ";
    const struct {
        std::string stored;
        int32_t result;
        std::string written;
    } cases[] = {
        // A tab joins two numbers into one entry, the first.
        {"-41100\t-45230 ", 50000, "-41100 -50000 "},
        // Extra spaces and more than ten tokens go; a token without digits is 0, the best
        // time there is.
        {"  -1   -2  x -4 -5 -6 -7 -8 -9 -10 -11 -12", 3, "-1 -2 0 -3 -4 -5 -6 -7 -8 -9 "},
        // Out of order entries stay as they are; the result goes before the first it beats.
        {"-50 -10 -90 ", 30, "-30 -50 -10 -90 "},
        // A value longer than 255 characters is cut there: nine 25-character tokens and
        // their spaces take 234, so 21 characters of the tenth are read.
        {nine_long_ones + "-000000000000000123456789", 12346, "-1 -1 -1 -1 -1 -1 -1 -1 -1 -12345 "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored);
        profile_with("GS=" + c.stored + "\n");
        high_score_enter("GS", c.result, true);
        EXPECT_EQ(file_text(profile_path()), "[Vok]\nGS=" + c.written + "\n");
    }
}

TEST_F(Scores, OtherSectionsAndKeysSurviveByteForByte) {
    const std::string before_vok = "; shared settings\n\n[Other]\nName=Ada Lovelace\nLevel=3\n\n"
                                   "[vok2]\nSS=-1 \n\n";
    const std::string after_vok = "\n[Last]\nPath=/tmp/x y\n";
    file_put(profile_path(), before_vok + "[Vok]\nFS=5 \nSS=-41100 -45230 \nGS=-9 \n" + after_vok);
    high_score_enter("SS", 43000, true);
    EXPECT_EQ(file_text(profile_path()),
              before_vok + "[Vok]\nFS=5 \nSS=-41100 -43000 -45230 \nGS=-9 \n" + after_vok);
    high_score_enter("FS", 6, false);
    EXPECT_EQ(file_text(profile_path()),
              before_vok + "[Vok]\nFS=6 5 \nSS=-41100 -43000 -45230 \nGS=-9 \n" + after_vok);
}

// The configuration directory becomes read-only for real: by its mode for an ordinary user,
// for root (whom modes do not stop) by a read-only bind mount of it over itself.
class ReadOnlyDirectory {
  public:
    explicit ReadOnlyDirectory(const std::string &dir) : dir_(dir) {
        if (geteuid() == 0) {
            mounted_ = mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) == 0 &&
                       mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY,
                             nullptr) == 0;
            ok_ = mounted_;
        } else {
            ok_ = chmod(dir.c_str(), 0555) == 0;
        }
    }
    ~ReadOnlyDirectory() {
        if (mounted_)
            umount(dir_.c_str());
        else
            chmod(dir_.c_str(), 0700);
    }
    bool ok() const { return ok_; }

  private:
    std::string dir_;
    bool mounted_ = false;
    bool ok_ = false;
};

TEST_F(Scores, AFailedSaveChangesNothingOnDiskAndTheBoxStillShows) {
    const std::string old_text = "[Keep]\nA=1\n\n[Vok]\nSS=-41100 -45230 \n";
    file_put(profile_path(), old_text);
    const std::vector<std::string> names = directory_names(dir);
    {
        ReadOnlyDirectory read_only(dir);
        if (!read_only.ok()) GTEST_SKIP() << "cannot make the directory read-only here";
        high_score_enter("SS", 43000, true);
    }
    EXPECT_EQ(file_text(profile_path()), old_text);
    EXPECT_EQ(directory_names(dir), names) << "no temporary file is left behind";
    EXPECT_EQ(box(), " 0:00:41.10\n 0:00:43.00 <-- that's you!\n 0:00:45.23");
}

// A small file system of its own, filled up: the save runs out of space half-way.
TEST_F(Scores, AFullDiskChangesNothingOnDisk) {
    if (geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
    if (mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a tmpfs here";
    // The old table and a long other section; filler takes all but a few bytes.
    std::string old_text = "[Notes]\n";
    for (int i = 0; i < 100; ++i)
        old_text += "line" + std::to_string(i) + "=" + std::string(60, 'n') + "\n";
    old_text += "\n[Vok]\nSS=-41100 -45230 \n";
    file_put(profile_path(), old_text);
    {
        std::ofstream filler(dir + "/filler", std::ios::binary);
        const std::string block(512, 'f');
        while (filler.write(block.data(), block.size()))
            filler.flush();
    }
    const std::vector<std::string> names = directory_names(dir);
    high_score_enter("SS", 43000, true);
    const std::string after = file_text(profile_path());
    const std::vector<std::string> names_after = directory_names(dir);
    umount(dir.c_str());
    EXPECT_EQ(after, old_text);
    EXPECT_EQ(names_after, names) << "no temporary file is left behind";
    EXPECT_EQ(box(), " 0:00:41.10\n 0:00:43.00 <-- that's you!\n 0:00:45.23");
}

} // namespace
