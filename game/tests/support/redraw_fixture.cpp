/*
 * Draws made-up sprite patterns into surfaces and checks the result pixel by pixel against a
 * picture worked out in plain memory. redraw_fresh sets the world, the strips and the two surfaces
 * up; after the redraw code has run, the test builds the expected picture from picture_white,
 * picture_paint and picture_fill_white and hands it to picture_diff. Both sides take their colours
 * from pattern_pixel, so a difference points to where or how a sprite was drawn. The strips
 * outlive each test, while the surfaces are made anew by each redraw_fresh.
 */
#include "support/redraw_fixture.h"

#include <sstream>

#include "shell/platform.h"
#include "support/world_fixture.h"
#include "world/camera.h"
#include "world/redraw.h"
#include "world/sprites.h"

namespace {

constexpr uint32_t WHITE = 0xFFFFFF;

// The 15 colours of the palette besides white.
constexpr uint32_t colours[15] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF,
};

// One image strip and its mask for all 89 patterns, made once per test binary.
surface *pattern_image_strip;
surface *pattern_mask_strip;
// Top row of each id's image, the same in both strips; entry 0 stays unused.
int16_t pattern_strip_y[SPRITE_COUNT];

// Stacks the images from id 1 down, all at x 0: with heights 10 and 20 for ids 1 and 2, id 2
// starts at row 10 and id 3 at row 30. The first pass must end before the surfaces are made,
// because it finds their size.
void build_pattern_strips() {
    int rows = 0, widest = 0;
    for (int id = 1; id < SPRITE_COUNT; ++id) {
        pattern_strip_y[id] = static_cast<int16_t>(rows);
        rows += sprite_sizes[id].height;
        if (sprite_sizes[id].width > widest) widest = sprite_sizes[id].width;
    }
    pattern_image_strip = surface_create(widest, rows);
    pattern_mask_strip = surface_create(widest, rows);
    for (int id = 1; id < SPRITE_COUNT; ++id)
        for (int y = 0; y < sprite_sizes[id].height; ++y)
            for (int x = 0; x < sprite_sizes[id].width; ++x)
                surface_fill(pattern_image_strip, x, pattern_strip_y[id] + y, 1, 1,
                             pattern_pixel(static_cast<uint16_t>(id), x, y));
    // The mask is derived from the image, so the image has to be complete by now.
    surface_make_mask(pattern_mask_strip, 0, 0, pattern_image_strip, 0, 0, widest, rows);
}

} // namespace

uint32_t pattern_pixel(uint16_t id, int x, int y) {
    if ((x * 7 + y * 3) % 5 == 0) return WHITE;
    // White (the snow) never shows as a colour of its own; light grey is opaque like any other.
    const uint32_t first = colours[id % 15];
    // The two colours always differ: they could match only if 3 * id + 7 were a multiple of 15,
    // and it is not even a multiple of 3. Id 1 gets entries 1 and 11; its pixel (0,0) is
    // transparent, (1,0) takes the first and (2,0) the second.
    const uint32_t second = colours[(id * 4 + 7) % 15];
    return ((x / 2 + y) % 2 == 0) ? first : second;
}

void redraw_fresh(int width, int height) {
    // Frees the surfaces of an earlier call before their pointers are overwritten below.
    redraw_teardown();
    world_fresh(width, height);
    if (pattern_image_strip == nullptr) build_pattern_strips();
    // All records share the two strips, so strip_y is what tells one sprite's image from
    // another's.
    for (int id = 1; id < SPRITE_COUNT; ++id) {
        sprite &s = sprite_table[id];
        s.image = pattern_image_strip;
        s.mask = pattern_mask_strip;
        s.strip_y = pattern_strip_y[id];
    }
    surface_refusal = nullptr;
    window_surface = surface_create(width, height);
    offscreen = surface_create(128, 128);
    surface_fill(offscreen, 0, 0, 128, 128, STALE_COLOUR);
    offscreen_width = offscreen_height = 128;
    painted_rects_clear();
    redraw_stats = {};
}

void redraw_teardown() {
    surface_refusal = nullptr;
    surface_destroy(window_surface);
    window_surface = nullptr;
    surface_destroy(offscreen);
    offscreen = nullptr;
    offscreen_width = offscreen_height = 0;
    // There may be no sprite table yet when this runs ahead of the first world_fresh.
    if (sprite_table == nullptr) return;
    for (int id = 0; id < SPRITE_COUNT; ++id)
        sprite_table[id].image = sprite_table[id].mask = nullptr;
}

picture picture_white(int width, int height) {
    return picture{width, height,
                   std::vector<uint32_t>(static_cast<size_t>(width) * height, WHITE)};
}

void picture_paint(picture &p, uint16_t id, int left, int top, bool and_mode) {
    for (int y = 0; y < sprite_sizes[id].height; ++y)
        for (int x = 0; x < sprite_sizes[id].width; ++x) {
            const int px = left + x, py = top + y;
            // Sprites may hang over any edge; the part outside the picture is dropped.
            if (px < 0 || py < 0 || px >= p.width || py >= p.height) continue;
            uint32_t &dst = p.pixels[static_cast<size_t>(py) * p.width + px];
            const uint32_t src = pattern_pixel(id, x, y);
            // White has all colour bits set, so ANDing it changes nothing and needs no test.
            // Overlapping colours mix: 0xFF0000 over 0x00FF00 gives 0.
            if (and_mode)
                dst &= src;
            else if (src != WHITE)
                dst = src;
        }
}

// The right and bottom edges are exclusive, and the rectangle may reach outside the picture.
void picture_fill_white(picture &p, const rect &r) {
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (x >= 0 && y >= 0 && x < p.width && y < p.height)
                p.pixels[static_cast<size_t>(y) * p.width + x] = WHITE;
}

picture picture_of(const surface *s) {
    picture p{surface_width(s), surface_height(s), {}};
    p.pixels.reserve(static_cast<size_t>(p.width) * p.height);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x)
            p.pixels.push_back(surface_pixel(s, x, y));
    return p;
}

std::string picture_diff(const surface *s, const picture &p) {
    // The loops below index both pixel lists with p's size, so the sizes must agree first.
    if (surface_width(s) != p.width || surface_height(s) != p.height) return "size differs";
    const picture got = picture_of(s);
    std::ostringstream out;
    int wrong = 0;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const size_t i = static_cast<size_t>(y) * p.width + x;
            if (got.pixels[i] == p.pixels[i]) continue;
            // Counts every wrong pixel but describes five at most. Colours are in hex without
            // leading zeros, so 0x000080 reads as 80.
            if (++wrong <= 5)
                out << " (" << x << "," << y << ") is " << std::hex << got.pixels[i] << " not "
                    << p.pixels[i] << std::dec << ";";
        }
    if (wrong == 0) return {};
    return std::to_string(wrong) + " pixels differ:" + out.str();
}
