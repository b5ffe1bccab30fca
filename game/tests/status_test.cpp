// The status panel: the four values and their formats, the layout from the font's measures,
// painting with opaque text, the tick's refresh rule, and a system without a font.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "play/player.h"
#include "play/runs.h"
#include "play/status.h"
#include "shell/platform.h"
#include "sim/layout.h"
#include "sim/tick.h"
#include "support/play_fixture.h"
#include "support/scores_fixture.h"
#include "support/world_fixture.h"
#include "world/actor.h"
#include "world/camera.h"

namespace {

// Fixture shared by the panel tests. Each test starts from a fresh play state with the strings
// loaded and the run time at zero, and sets the globals the panel reads (the player, run_time,
// style_points, elapsed_time) before asking for texts or painting.
class Status : public testing::Test {
  protected:
    void SetUp() override {
        play_fresh();
        strings_ready();
        run_time = 0;
    }
    void TearDown() override {
        status_destroy();
        // The scale is a global that the scale-two test changes. Putting it back to 1 keeps later
        // tests on the measures they expect, such as a margin of two pixels on each side.
        status_scale = 1;
        play_done();
    }
};

// Sixteen units of y make one metre, and the fraction is dropped toward zero. Outside a run y
// itself is shown: 1000 / 16 = 62. During slalom it is the finish at 8640 minus y: (8640 - 1000) /
// 16 = 477, and past the line (8640 - 9000) / 16 = -22. In the last case 40640 wraps to -24896,
// which gives -1556.
TEST_F(Status, DistanceIsLeftToTheFinishDuringARunAndFromTheTopOutside) {
    const struct {
        int16_t y;
        bool *run;
        const char *text;
    } cases[] = {
        {1000, nullptr, "   62m"},
        {1000, &slalom_active, "  477m"},
        {1000, &freestyle_active, "  977m"},
        {1000, &tree_slalom_active, "  977m"},
        {8, nullptr, "   00m"},
        {-20, nullptr, "  -01m"},           // -20 / 16 toward zero; the sign takes a place
        {9000, &slalom_active, "  -22m"},   // past the finish line
        {-32000, &slalom_active, "-1556m"}, // 8640 + 32000 taken as 16 bits
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // The flags are globals, so all three are cleared before the one named by the case is set;
        // otherwise the run of an earlier case would still count.
        slalom_active = freestyle_active = tree_slalom_active = false;
        if (c.run != nullptr) *c.run = true;
        actor_pool_reset();
        player_make(POSE_DOWN, 0, 0, 0, 0, 0, c.y);
        EXPECT_STREQ(status_values().line[1], c.text);
    }
    slalom_active = freestyle_active = tree_slalom_active = false;
}

// A dy of 16 is one metre per tick, so over 40 ms it gives 1000 / 40 = 25 m/s, and over 20 ms it
// gives 50. A dy of -4 is a quarter metre back: -250 / 40 = -6.25, cut to -6 and shown with two
// digits. An elapsed time of zero has to give zero rather than a division by it.
TEST_F(Status, SpeedIsMetresPerSecondOfTheDownSlopeVelocity) {
    const struct {
        int16_t dy;
        int32_t elapsed;
        const char *text;
    } cases[] = {
        {16, 40, "   25m/s"}, {-4, 40, "  -06m/s"}, {0, 40, "   00m/s"},
        {16, 20, "   50m/s"}, {16, 0, "   00m/s"}, // no time passed: no speed
        {24, 1, " 1500m/s"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        actor_pool_reset();
        player_make(POSE_DOWN, 0, c.dy);
        elapsed_time = c.elapsed;
        EXPECT_STREQ(status_values().line[2], c.text);
    }
}

// Time and style come from globals and not from the player, so they keep their values when there
// is none. 83456 ms is 1 minute 23.456 seconds; the hundredths are cut, not rounded, hence .45.
TEST_F(Status, WithoutAPlayerDistanceAndSpeedAreZeroAndTheRestStays) {
    player_actor = nullptr;
    run_time = 83456;
    style_points = 1234;
    elapsed_time = 40;
    const status_texts t = status_values();
    EXPECT_STREQ(t.line[0], " 0:01:23.45");
    EXPECT_STREQ(t.line[1], "   00m");
    EXPECT_STREQ(t.line[2], "   00m/s");
    EXPECT_STREQ(t.line[3], "   1234");
}

TEST_F(Status, ANewGameShowsZeroTimeAndStyle) {
    // Both start non-zero, so the zeros expected below can only come from starting the new game
    // and not from the fixture.
    run_time = 5000;
    style_points = 99;
    ASSERT_TRUE(game_reset());
    ASSERT_TRUE(new_game());
    const status_texts t = status_values();
    EXPECT_STREQ(t.line[0], " 0:00:00.00");
    EXPECT_STREQ(t.line[3], "      0");
    style_points = -12345678; // wider than the field: it grows
    EXPECT_STREQ(status_values().line[3], "-12345678");
}

// Looks for ink in a rectangle whose right and bottom edges are excluded. Anything but pure white
// counts, so the grey edge pixels of smoothed text are ink too. An empty rectangle has none.
bool any_dark(const surface *s, int left, int top, int right, int bottom) {
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (surface_pixel(s, x, y) != 0xFFFFFF) return true;
    return false;
}

// The panel is one label column beside one value column, the latter as wide as the time sample.
// Its height is five text lines although four are drawn. status_width and status_height leave out
// the margins, so the surface is larger by two pixels on each side, four in all.
TEST_F(Status, TheLayoutComesFromTheFontsMeasures) {
    ASSERT_TRUE(status_create(rect{0, 0, 0, 0}));
    ASSERT_NE(status_font, nullptr) << "a fixed-pitch font is installed (fonts-dejavu-core)";
    const int line = text_font_height(status_font);
    EXPECT_GT(line, 0);
    EXPECT_EQ(status_line_height, line);
    EXPECT_EQ(status_label_width, text_width(status_font, "Speed:")) << "the widest label";
    EXPECT_EQ(status_width, status_label_width + text_width(status_font, "00:00:00.00"));
    EXPECT_EQ(status_height, 5 * line);
    EXPECT_EQ(surface_width(status_dc), status_width + 4);
    EXPECT_EQ(surface_height(status_dc), status_height + 4);
    // Fixed pitch: every value of a field is as wide as its sample.
    EXPECT_EQ(text_width(status_font, " 0:01:23.45"), text_width(status_font, "00:00:00.00"));
    EXPECT_EQ(text_width(status_font, "  -06m/s"), text_width(status_font, " 0000m/s"));
}

TEST_F(Status, WithoutASurfaceThePanelCannotBeMade) {
    // Every surface is refused, whatever its size. The hook is taken away right after the call,
    // before the checks, so that it cannot affect anything else.
    surface_refusal = [](int, int) { return true; };
    EXPECT_FALSE(status_create(rect{0, 0, 0, 0}));
    surface_refusal = nullptr;
    EXPECT_EQ(status_dc, nullptr);
    EXPECT_EQ(status_font, nullptr) << "the font is given back";
}

TEST_F(Status, PaintingDrawsTheFrameLabelsAndValues) {
    ASSERT_TRUE(status_create(rect{0, 0, 0, 0}));
    const int w = status_width + 4, h = status_height + 4;
    // The panel is given the whole surface, margins included, so the frame falls on the outermost
    // pixels that are checked below.
    status_resize(rect{0, 0, w, h});
    player_make(POSE_DOWN, 0, 16, 0, 0, 0, 1000);
    current_tick_time = 7777;
    status_paint(status_dc);
    EXPECT_EQ(last_status_refresh_time, 7777u);
    for (int x : {0, w / 2, w - 1}) {
        EXPECT_EQ(surface_pixel(status_dc, x, 0), 0u) << "top edge at " << x;
        EXPECT_EQ(surface_pixel(status_dc, x, h - 1), 0u) << "bottom edge at " << x;
    }
    for (int y : {0, h / 2, h - 1}) {
        EXPECT_EQ(surface_pixel(status_dc, 0, y), 0u) << "left edge at " << y;
        EXPECT_EQ(surface_pixel(status_dc, w - 1, y), 0u) << "right edge at " << y;
    }
    EXPECT_EQ(surface_pixel(status_dc, 1, 1), 0xFFFFFFu) << "white inside the frame";
    // Values start after the left margin of two pixels and the label column. Line n starts n line
    // heights below the top margin, so each label and each value is looked for in its own cell.
    const int value_x = status_label_width + 2;
    for (int n = 0; n < 4; ++n) {
        const int top = 2 + n * status_line_height, bottom = top + status_line_height;
        EXPECT_TRUE(any_dark(status_dc, 2, top, value_x, bottom)) << "label of line " << n;
        EXPECT_TRUE(any_dark(status_dc, value_x, top, w - 2, bottom)) << "value of line " << n;
    }
}

// Paints one set of values, refreshes the same surface with another set, and compares it with a
// second surface painted only with the new set. Remains of old digits would show up as differing
// pixels. The style value shrinks from seven digits to one, so the padding must cover the other
// six places.
TEST_F(Status, ANewValueCoversTheOldOneWithoutErasing) {
    ASSERT_TRUE(status_create(rect{0, 0, 0, 0}));
    const int w = status_width + 4, h = status_height + 4;
    status_resize(rect{0, 0, w, h});
    surface *fresh = surface_create(w, h);
    ASSERT_NE(fresh, nullptr);
    player_make(POSE_DOWN, 0, 16, 0, 0, 0, 1000);
    elapsed_time = 40;
    run_time = 3723010;
    style_points = 8888888;
    status_paint(status_dc);
    // Different digits everywhere, and a shorter number in the style field.
    actor_move(player_actor, 0, 100, 0);
    player_actor->dy = -4;
    run_time = 45230;
    style_points = 7;
    status_refresh(status_dc);
    // Nothing changes between the refresh and this paint, so both surfaces show the same state and
    // have to agree pixel for pixel.
    status_paint(fresh);
    int differing = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            differing += surface_pixel(status_dc, x, y) != surface_pixel(fresh, x, y);
    EXPECT_EQ(differing, 0) << "the refreshed panel looks like one painted anew";
    surface_destroy(fresh);
}

TEST_F(Status, TheTickRefreshesTheValuesOnEveryNinthTickAt40ms) {
    ASSERT_TRUE(game_reset());
    ASSERT_TRUE(new_game());
    // The clock, the current tick and the last refresh start at the same moment, so the first tick
    // in the loop is exactly 40 ms after a refresh.
    test_clock = 10000;
    current_tick_time = test_clock;
    last_status_refresh_time = test_clock;
    std::vector<int> refreshed;
    for (int tick = 1; tick <= 27; ++tick) {
        test_clock += 40;
        const uint32_t before = last_status_refresh_time;
        frame_tick();
        // A refresh shows only through its recorded time. The clock moves on before each tick, so
        // a refresh always stores a value different from the one before.
        if (last_status_refresh_time != before) refreshed.push_back(tick);
    }
    EXPECT_EQ(refreshed, (std::vector<int>{9, 18, 27})) << "320 ms is not more than 327, 360 is";
    EXPECT_EQ(check_report_count, 0u);

    // Right at the bound: 327 ms is not enough, 328 is.
    const uint32_t last = last_status_refresh_time;
    // The clock is set relative to the last refresh instead of stepped, which hits the bound
    // exactly. The tick at 327 ms must leave the recorded time alone, or the 328 ms check would
    // measure from the wrong start.
    test_clock = last + 327;
    frame_tick();
    EXPECT_EQ(last_status_refresh_time, last);
    test_clock = last + 328;
    frame_tick();
    EXPECT_EQ(last_status_refresh_time, last + 328);
}

// ---- The panel with every font a system may have ----------------------------------------

// A font configuration that knows only the font files given (none: no font at all).
std::string font_config(const std::vector<std::string> &fonts) {
    // Fonts, configuration and cache all lie in one fresh directory, so nothing found by an
    // earlier configuration is reused. With an empty list the font directory still exists but
    // holds nothing.
    const std::string dir = config_home_fresh();
    std::filesystem::create_directory(dir + "/fonts");
    // The files are copied side by side under their bare names, so two fonts with the same file
    // name would clash and the copy would throw.
    for (const std::string &f : fonts)
        std::filesystem::copy_file(f,
                                   dir + "/fonts/" + std::filesystem::path(f).filename().string());
    file_put(dir + "/fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig><dir>" + dir +
                                      "/fonts</dir><cachedir>" + dir +
                                      "/cache</cachedir></fontconfig>\n");
    return dir + "/fonts.conf";
}

// These are globals because SDL takes plain function pointers: the wrappers cannot capture
// anything, so the counter and the real functions must be reachable without it.
int sdl_allocations;
SDL_malloc_func real_malloc;
SDL_calloc_func real_calloc;
SDL_realloc_func real_realloc;
SDL_free_func real_free;

// SDL allocations made by f(), counted by wrappers around SDL's own allocator.
template <class F> int allocations_during(F f) {
    // The real functions must be fetched before the wrappers go in, since the wrappers call them.
    // Blocks made earlier can still be freed meanwhile, because the wrapped free ends in the same
    // real one. Frees are not counted.
    SDL_GetMemoryFunctions(&real_malloc, &real_calloc, &real_realloc, &real_free);
    sdl_allocations = 0;
    SDL_SetMemoryFunctions(
        [](size_t n) { return ++sdl_allocations, real_malloc(n); },
        [](size_t n, size_t size) { return ++sdl_allocations, real_calloc(n, size); },
        [](void *p, size_t n) { return ++sdl_allocations, real_realloc(p, n); },
        [](void *p) { real_free(p); });
    f();
    // Restored only when f returns normally; an exception from f would leave the wrappers
    // installed.
    SDL_SetMemoryFunctions(real_malloc, real_calloc, real_realloc, real_free);
    return sdl_allocations;
}

// One font situation for the parameterised tests. The name becomes part of the test's name, so it
// may hold only letters, digits and underscores.
struct font_case {
    const char *name;
    std::vector<std::string> fonts; // the configuration's fonts, unless it is the machine's
    bool system;
    // A proportional font's glyphs fill their cells unevenly, so only fixed-pitch text has
    // as much white after its last digit as before its first letter.
    bool even_margins;
};

// GoogleTest finds this by its name and parameter type and uses it to show the parameter in
// messages, instead of a dump of its bytes.
void PrintTo(const font_case &c, std::ostream *os) {
    *os << c.name;
}

class StatusFonts : public Status, public testing::WithParamInterface<font_case> {
  protected:
    void SetUp() override {
        Status::SetUp();
        // The variable has to be set before the test creates the panel, which is when the font is
        // looked up. setenv copies the text, so the temporary string may go away afterwards.
        if (!GetParam().system) setenv("FONTCONFIG_FILE", font_config(GetParam().fonts).c_str(), 1);
    }
    void TearDown() override {
        unsetenv("FONTCONFIG_FILE");
        Status::TearDown();
    }
};

TEST_P(StatusFonts, FourLinesInFixedFieldsEvenMarginsAndNothingMadePerRefresh) {
    ASSERT_TRUE(status_create(rect{0, 0, 0, 0}));
    ASSERT_NE(status_font, nullptr) << "there is always a font, if only the built-in one";
    // In a proportional font a space and a digit normally differ in width, yet padded values must
    // still measure the same as their samples. Otherwise a shorter value would not cover the one
    // before it.
    EXPECT_EQ(text_width(status_font, " 9:59:59.99"), text_width(status_font, "00:00:00.00"));
    EXPECT_EQ(text_width(status_font, "  -06m/s"), text_width(status_font, " 0000m/s"));
    EXPECT_EQ(text_width(status_font, "      7"), text_width(status_font, "0000000"));

    const int w = status_width + 4, h = status_height + 4;
    status_resize(rect{0, 0, w, h});
    player_make(POSE_DOWN, 0, 16, 0, 0, 0, 1000);
    elapsed_time = 40;
    run_time = 35999990; // " 9:59:59.99", as wide as the field
    status_paint(status_dc);
    const int value_x = status_label_width + 2;
    for (int n = 0; n < 4; ++n) {
        const int top = 2 + n * status_line_height, bottom = top + status_line_height;
        EXPECT_TRUE(any_dark(status_dc, 2, top, value_x, bottom)) << "label of line " << n;
        EXPECT_TRUE(any_dark(status_dc, value_x, top, w - 2, bottom)) << "value of line " << n;
    }

    // The white between the frame and the nearest ink, on each side.
    int first_ink = w, last_ink = -1;
    // The scan goes column by column and leaves out the frame at 0 and w - 1. The margins are
    // counts of white columns: first ink at 3 leaves columns 1 and 2, so left is 2; with w = 100
    // and last ink at 96, columns 97 and 98 are left, so right is 2.
    for (int x = 1; x < w - 1; ++x)
        if (any_dark(status_dc, x, 1, x + 1, h - 1)) {
            first_ink = std::min(first_ink, x);
            last_ink = x;
        }
    const int left = first_ink - 1, right = w - 2 - last_ink;
    EXPECT_GE(left, 1) << "the first letter keeps off the frame";
    EXPECT_GE(right, 1) << "the last digit keeps off the frame";
    if (GetParam().even_margins) {
        EXPECT_LE(std::abs(left - right), 1) << "left margin " << left << ", right " << right;
    }

    // Refreshes with new values each time create no surface, nor anything else of SDL's.
    const int made = allocations_during([] {
        // Time, style and speed change on every round, so the refresh has new text to draw each
        // time and cannot pass by repeating the same picture.
        for (int i = 0; i < 20; ++i) {
            run_time += 1230;
            style_points += 77;
            player_actor->dy = static_cast<int16_t>(i - 10);
            status_refresh(status_dc);
        }
    });
    EXPECT_EQ(made, 0);
}

// On a screen scaled by two the panel is drawn at twice its size: its frame and margins grow
// with it and its text is the font at twice its size. The built-in font's dots become squares
// of four pixels; a font file is drawn at the larger size, not as the small text made larger,
// so its curves have grey steps no square of four pixels holds alone.
TEST_P(StatusFonts, AtScaleTwoThePanelIsDrawnAtTwiceItsSize) {
    // Creates the panel at the given scale, paints it and returns its pixels row by row. The scale
    // is set before the creation because the layout is worked out there, and the run time is reset
    // so that both pictures show the same values.
    const auto painted = [](int scale) {
        status_scale = scale;
        EXPECT_TRUE(status_create(rect{0, 0, 0, 0}));
        status_resize(rect{0, 0, surface_width(status_dc), surface_height(status_dc)});
        run_time = 0;
        status_paint(status_dc);
        std::vector<uint32_t> p;
        for (int y = 0; y < surface_height(status_dc); ++y)
            for (int x = 0; x < surface_width(status_dc); ++x)
                p.push_back(surface_pixel(status_dc, x, y));
        return p;
    };
    player_make(POSE_DOWN, 0, 16, 0, 0, 0, 1000);
    elapsed_time = 40;
    const std::vector<uint32_t> small = painted(1);
    // The small size must be read now: the next call makes the panel again, and status_dc then has
    // the larger size.
    const int w1 = surface_width(status_dc), h1 = surface_height(status_dc);
    const std::vector<uint32_t> large = painted(2);
    const int w = surface_width(status_dc), h = surface_height(status_dc);

    EXPECT_EQ(status_margin, 4);
    EXPECT_EQ(w, status_width + 8);
    EXPECT_EQ(h, status_height + 8);
    // Only about twice as large, between 1.8 and 2.2 times, because a font file's measures at
    // double size are rounded anew and need not be exactly double.
    EXPECT_GE(w, w1 * 9 / 5);
    EXPECT_LE(w, w1 * 11 / 5);
    EXPECT_GE(h, h1 * 9 / 5);
    EXPECT_LE(h, h1 * 11 / 5);
    const auto at = [&](int x, int y) { return large[static_cast<size_t>(y * w + x)]; };
    for (int i : {0, 1}) { // a frame two pixels wide on every side
        EXPECT_EQ(at(i, h / 2), 0u);
        EXPECT_EQ(at(w - 1 - i, h / 2), 0u);
        EXPECT_EQ(at(w / 2, i), 0u);
        EXPECT_EQ(at(w / 2, h - 1 - i), 0u);
    }
    EXPECT_EQ(at(2, 2), 0xFFFFFFu) << "white inside it";
    for (int n = 0; n < 4; ++n) {
        const int top = 4 + n * status_line_height, bottom = top + status_line_height;
        EXPECT_TRUE(any_dark(status_dc, 4, top, status_label_width + 4, bottom)) << n;
        EXPECT_TRUE(any_dark(status_dc, status_label_width + 4, top, w - 4, bottom)) << n;
    }

    // The built-in font doubles exactly, so each large pixel must equal the small one at half its
    // coordinates: (5, 3) is compared with (2, 1). The sizes are asserted first because that index
    // would otherwise run outside the small picture.
    if (std::string(GetParam().name) == "NoFontAtAll") {
        ASSERT_EQ(w, 2 * w1);
        ASSERT_EQ(h, 2 * h1);
        int wrong = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                wrong += at(x, y) != small[static_cast<size_t>(y / 2 * w1 + x / 2)];
        EXPECT_EQ(wrong, 0) << "each dot a square of two by two";
    } else {
        // Goes through the large picture in squares of two by two and counts those with more than
        // one colour. Small text merely enlarged would give none. The bounds keep the last square
        // inside when a side is odd.
        int mixed = 0;
        for (int y = 0; y + 1 < h; y += 2)
            for (int x = 0; x + 1 < w; x += 2) {
                const uint32_t c = at(x, y);
                mixed += at(x + 1, y) != c || at(x, y + 1) != c || at(x + 1, y + 1) != c;
            }
        EXPECT_GT(mixed, 0) << "text drawn at its size has edges finer than two pixels";
    }
}

// The first case uses the machine's own configuration, so its empty font list is ignored. In the
// last case the same empty list means a configuration without fonts, and its margins are even
// because the built-in font has fixed cells.
INSTANTIATE_TEST_SUITE_P(
    Systems, StatusFonts,
    testing::Values(font_case{"TheSystemsFixedPitchFont", {}, true, true},
                    font_case{"OnlyAProportionalFont",
                              {"/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"},
                              false,
                              false},
                    font_case{"NoFontAtAll", {}, false, true}),
    [](const testing::TestParamInfo<font_case> &info) { return std::string(info.param.name); });

// With no font file at all it is the built-in pixel font, whose cells the layout shows.
TEST_F(Status, WithoutAnyFontFileThePanelUsesTheBuiltInFont) {
    setenv("FONTCONFIG_FILE", font_config({}).c_str(), 1);
    const bool made = status_create(rect{0, 0, 0, 0});
    // Removed before the assertion, which leaves the test when it fails and would otherwise keep
    // the variable set for later tests.
    unsetenv("FONTCONFIG_FILE");
    ASSERT_TRUE(made);
    EXPECT_EQ(status_line_height, 11);
    EXPECT_EQ(status_label_width, 6 * 7) << "\"Speed:\" in cells of 7";
    // Six label characters and the eleven of "00:00:00.00" make 17 cells of 7 pixels, 119 in all,
    // without the margins.
    EXPECT_EQ(status_width, (6 + 11) * 7);
}

} // namespace
