// The integer scale: how it is chosen from the display and the profile, and the arithmetic
// between game pixels and screen pixels.
#include <gtest/gtest.h>

#include <string>

#include "shell/scale.h"
#include "support/scores_fixture.h"

namespace {

TEST(Scale, ChosenFromTheUsableHeightAndBoundedByTheSmallestWindow) {
    const struct {
        int width, height, configured, expected;
    } cases[] = {
        {3840, 2160, 0, 2}, // one step per 1000 lines
        {1920, 1080, 0, 1}, {2560, 1440, 0, 1},      {1280, 1024, 0, 1},
        {800, 600, 0, 1},   {640, 480, 0, 1},        {5120, 2880, 0, 2},
        {7680, 4320, 0, 4}, {3840, 2100, 0, 2}, // panels take some lines; still two steps
        {3840, 1999, 0, 1}, {3840, 2160, 1, 1}, // the player's choice wins
        {1920, 1080, 2, 2}, {1920, 1080, 3, 3}, // 960 x 900 still fits
        {1920, 1080, 4, 3},                     // 1280 x 1200 would not: the largest that fits
        {600, 2160, 0, 1},                      // a narrow screen: 640 would not fit across
        {200, 200, 0, 1},                       // smaller than the smallest window: never below 1
        {200, 200, 5, 1},   {100000, 100000, 0, 16}, // no screen needs more
    };
    for (const auto &c : cases)
        EXPECT_EQ(scale_choose(c.width, c.height, c.configured), c.expected)
            << c.width << " x " << c.height << ", configured " << c.configured;
}

TEST(Scale, TheProfileValueIsAWholeNumberOrNothing) {
    const struct {
        const char *text;
        int expected;
    } cases[] = {
        {"1", 1},    {"2", 2},   {" 3 ", 3}, {"\t2", 2}, {"16", 16},
        {"0", 0},    {"", 0},    {"-2", 0},  {"+2", 0},  {"2x", 0},
        {"x", 0},    {"2 2", 0}, {"1.5", 0}, {"17", 0},  {"99999999999999999999", 0},
        {"0002", 2},
    };
    for (const auto &c : cases)
        EXPECT_EQ(scale_from_text(c.text), c.expected) << "'" << c.text << "'";
    EXPECT_EQ(scale_from_text(nullptr), 0);
}

// Read through the profile code from a real file, which may hold anything else besides.
TEST(Scale, ReadFromTheGameSectionOfTheProfile) {
    using namespace std::string_literals;
    const struct {
        bool exists;
        std::string file;
        int expected;
    } cases[] = {
        {false, "", 0},
        {true, "[Vok]\nSS=-1000 Ann\nScale=1\n[Other]\nScale=3\n", 1},
        {true, "[vok]\r\nscale=2\r\n", 2}, // names without case, CRLF lines
        {true, "[Other]\nScale=2\n", 0},   // another program's section
        {true, "[Vok]\nScale=\n", 0},
        {true, "[Vok]\nScale=big\n", 0},
        {true, "[Vok\nScale=2\n", 0}, // a broken header: no section of the game's
        {true, "\x01\xff\n[Vok]\nScale=3\n\0junk\xfe"s, 3}, // bytes that are no text around it
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.exists ? c.file : "(no file)");
        config_home_fresh();
        if (c.exists) file_put(profile_path(), c.file);
        EXPECT_EQ(scale_configured(), c.expected);
    }
}

TEST(Scale, GamePixelsToScreenPixelsAndBack) {
    EXPECT_TRUE(rect_equal(scale_rect_up(rect{3, 4, 10, 12}, 1), rect{3, 4, 10, 12}));
    EXPECT_TRUE(rect_equal(scale_rect_up(rect{3, 4, 10, 12}, 2), rect{6, 8, 20, 24}));
    EXPECT_TRUE(rect_equal(scale_rect_up(rect{0, 0, 1080, 1067}, 2), rect{0, 0, 2160, 2134}));
    EXPECT_TRUE(rect_equal(scale_rect_up(rect{-5, -1, 0, 7}, 3), rect{-15, -3, 0, 21}));
    const struct {
        int screen, n, game;
    } points[] = {
        {0, 2, 0},   {1, 2, 0}, {2, 2, 1}, {1079, 2, 539}, {1080, 2, 540}, {-1, 2, -1}, {-2, 2, -1},
        {-3, 2, -2}, {8, 3, 2}, {9, 3, 3}, {-1, 3, -1},    {7, 1, 7},      {-7, 1, -7},
    };
    for (const auto &p : points)
        EXPECT_EQ(scale_point_down(p.screen, p.n), p.game) << p.screen << " / " << p.n;
    // Every screen pixel of a scaled game pixel leads back to it.
    for (int g = -4; g < 5; ++g)
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(scale_point_down(g * 2 + i, 2), g);
}

} // namespace
