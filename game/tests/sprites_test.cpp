// The sprite catalogue with the shipped images: their sizes and colours, the strip layout the
// loader builds from them, and what happens when something cannot be had.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "shell/platform.h"
#include "shell/shell.h"
#include "shell/sprite_images.h"
#include "shell/surface.h"
#include "support/world_fixture.h"
#include "world/redraw.h"
#include "world/sprites.h"

namespace {

constexpr uint32_t WHITE = 0xFFFFFF;
constexpr uint32_t palette[16] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

// Fatal warnings shown during a test.
std::vector<std::string> warnings;
int record_warning(const char *, const char *text, message_box_style) {
    warnings.push_back(text);
    return BOX_OK;
}

class Sprites : public testing::Test {
  protected:
    void SetUp() override {
        world_fresh();
        if (string_cache == nullptr) string_cache_allocate(); // the warning's caption
        warnings.clear();
        message_box_answerer = record_warning;
        window = surface_create(640, 480);
    }
    void TearDown() override {
        sprites_release();
        surface_destroy(window);
        surface_refusal = nullptr;
        message_box_answerer = nullptr;
        EXPECT_EQ(check_report_count, 0u);
    }
    surface *window = nullptr;
};

TEST_F(Sprites, EveryImageHasItsListedSizeAndOnlyPaletteColours) {
    for (int id = 1; id < SPRITE_COUNT; ++id) {
        ASSERT_NE(sprite_xpm(id), nullptr) << "no image " << id;
        // No "None" colour: transparency is pure white, part of the palette.
        const std::string header = sprite_xpm(id)[0];
        const int colours = std::stoi(header.substr(header.find(' ', header.find(' ') + 1)));
        EXPECT_LE(colours, 16) << id;
        for (int c = 1; c <= colours; ++c)
            EXPECT_EQ(std::string(sprite_xpm(id)[c]).find("None"), std::string::npos) << id;

        surface *image = sprite_image_load(id);
        ASSERT_NE(image, nullptr) << id;
        EXPECT_EQ(surface_width(image), sprite_sizes[id].width) << id;
        EXPECT_EQ(surface_height(image), sprite_sizes[id].height) << id;
        int strays = 0, opaque = 0;
        for (int y = 0; y < surface_height(image); ++y)
            for (int x = 0; x < surface_width(image); ++x) {
                const uint32_t p = surface_pixel(image, x, y);
                strays += std::find(palette, palette + 16, p) == palette + 16;
                opaque += p != WHITE;
            }
        EXPECT_EQ(strays, 0) << "image " << id << " has colours outside the palette";
        EXPECT_GT(opaque, 0) << "image " << id << " is blank";
        surface_destroy(image);
    }
    EXPECT_EQ(sprite_xpm(0), nullptr);
    EXPECT_EQ(sprite_xpm(90), nullptr);
    EXPECT_EQ(sprite_image_load(90), nullptr);
}

TEST_F(Sprites, LoadingStacksTheImagesIntoFourStrips) {
    ASSERT_TRUE(sprites_init(window));
    EXPECT_EQ(window_surface, window);
    EXPECT_TRUE(warnings.empty());

    EXPECT_EQ(surface_width(narrow_image_strip), 32);
    EXPECT_EQ(surface_height(narrow_image_strip), 2379);
    EXPECT_EQ(surface_width(narrow_mask_strip), 32);
    EXPECT_EQ(surface_height(narrow_mask_strip), 2379);
    // As wide as the widest of all sprites (93, the title image).
    EXPECT_EQ(surface_width(wide_image_strip), 93);
    EXPECT_EQ(surface_height(wide_image_strip), 380);
    EXPECT_EQ(surface_width(wide_mask_strip), 93);
    EXPECT_EQ(surface_height(wide_mask_strip), 380);
    // Largest width 93 and largest height 64 come from different sprites.
    EXPECT_EQ(surface_width(offscreen), 128);
    EXPECT_EQ(surface_height(offscreen), 128);
    EXPECT_EQ(offscreen_width, 128);
    EXPECT_EQ(offscreen_height, 128);

    const struct {
        uint16_t id;
        bool narrow;
        int16_t strip_y;
    } rows[] = {
        {1, true, 0},     {2, true, 32},   {12, true, 320}, // 12 is exactly 32 wide
        {27, false, 0},   {53, false, 32}, {54, false, 89}, {63, false, 345},
        {89, true, 2347}, {28, true, 744}, // the first narrow sprite after the snow patch
    };
    for (const auto &r : rows) {
        const sprite &s = sprite_table[r.id];
        EXPECT_EQ(s.strip_y, r.strip_y) << r.id;
        EXPECT_EQ(s.image, r.narrow ? narrow_image_strip : wide_image_strip) << r.id;
        EXPECT_EQ(s.mask, r.narrow ? narrow_mask_strip : wide_mask_strip) << r.id;
    }
    const sprite &empty = sprite_table[0];
    EXPECT_EQ(empty.image, nullptr);
    EXPECT_EQ(empty.mask, nullptr);
    EXPECT_EQ(empty.width + empty.height + empty.area + empty.strip_y, 0);
    for (int id = 1; id < SPRITE_COUNT; ++id) {
        const sprite &s = sprite_table[id];
        EXPECT_EQ(s.width, sprite_sizes[id].width) << id;
        EXPECT_EQ(s.height, sprite_sizes[id].height) << id;
        EXPECT_EQ(s.area, s.width * s.height) << id;
    }
}

TEST_F(Sprites, StripsHoldEveryImageAndItsMask) {
    ASSERT_TRUE(sprites_init(window));
    int grey = 0;
    for (int id = 1; id < SPRITE_COUNT; ++id) {
        const sprite &s = sprite_table[id];
        surface *image = sprite_image_load(id);
        ASSERT_NE(image, nullptr);
        int wrong_image = 0, wrong_mask = 0;
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x) {
                const uint32_t p = surface_pixel(image, x, y);
                grey += p == 0xC0C0C0;
                wrong_image += surface_pixel(s.image, x, s.strip_y + y) != p;
                // Opaque is anything but pure white, light grey included.
                wrong_mask += surface_pixel(s.mask, x, s.strip_y + y) != (p == WHITE ? 0 : WHITE);
            }
        EXPECT_EQ(wrong_image, 0) << "image of " << id;
        EXPECT_EQ(wrong_mask, 0) << "mask of " << id;
        surface_destroy(image);
    }
    EXPECT_GT(grey, 0) << "light grey is used somewhere, and is opaque there";
}

TEST_F(Sprites, OnlyTheSnowPatchAndThePuddleAreFlat) {
    for (int id = 0; id <= 0xFFFF; ++id)
        EXPECT_EQ(sprite_is_flat(static_cast<uint16_t>(id)), id == 27 || id == 82) << id;
}

// Refuses the n-th creation of a surface of the given size from the start of the load.
struct refusal_plan {
    int width, height, nth;
};
refusal_plan plan;
int plan_seen;
bool refuse_by_plan(int w, int h) {
    if (w != plan.width || h != plan.height) return false;
    return ++plan_seen == plan.nth;
}

TEST_F(Sprites, AnythingMissingFailsTheLoadWithTheWarning) {
    const struct {
        const char *what;
        refusal_plan plan;
    } rows[] = {
        {"first image, first pass", {16, 32, 1}},
        {"narrow image strip", {32, 2379, 1}},
        {"narrow mask strip", {32, 2379, 2}},
        {"wide image strip", {93, 380, 1}},
        {"wide mask strip", {93, 380, 2}},
        {"last image, second pass", {28, 32, 8}}, // 28 x 32: 49, 87, 88, 89 in each pass
        {"composition surface", {128, 128, 1}},
    };
    for (const auto &r : rows) {
        plan = r.plan;
        plan_seen = 0;
        warnings.clear();
        surface_refusal = refuse_by_plan;
        EXPECT_FALSE(sprites_init(window)) << r.what;
        EXPECT_EQ(plan_seen, r.plan.nth) << r.what;
        ASSERT_EQ(warnings.size(), 1u) << r.what;
        EXPECT_EQ(warnings[0], "Whoa, like, can't load bitmaps!  Yer outa memory, duuude!");
        // Teardown frees whatever was made before the failure (the leak check sees the rest).
        sprites_release();
        EXPECT_EQ(narrow_image_strip, nullptr);
        EXPECT_EQ(offscreen, nullptr);
        EXPECT_EQ(window_surface, nullptr);
    }

    // Without a window surface there is nothing to load into, and no warning either.
    surface_refusal = nullptr;
    warnings.clear();
    EXPECT_FALSE(sprites_init(nullptr));
    EXPECT_TRUE(warnings.empty());

    // And with everything available it loads, also after the failures.
    EXPECT_TRUE(sprites_init(window));
    sprites_release();
    for (int id = 0; id < SPRITE_COUNT; ++id)
        EXPECT_EQ(sprite_table[id].image, nullptr);
    EXPECT_EQ(sprite_table[89].width, 28) << "sizes stay after release";
}

} // namespace
