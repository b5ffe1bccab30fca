// Pixel-exact redraw tests without a display: a memory surface stands for the window, and the
// sprites are drawn from pattern strips whose every pixel the tests can predict, so they do
// not depend on the shipped art.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "world/rect.h"

struct surface;

// Colour (0xRRGGBB) of pixel (x, y) of the pattern image of sprite id; 0xFFFFFF is transparent.
// Each id has its own two colours, with transparent pixels scattered through every image.
uint32_t pattern_pixel(uint16_t id, int x, int y);

// The colour the composition surface is filled with before each test, so that any pixel a
// group fails to whiten or paint shows up in the window.
constexpr uint32_t STALE_COLOUR = 0xFF00FF;

// world_fresh at width x height, then a white memory window surface of that size as
// window_surface, the sprite records pointed at the pattern strips, a 128 x 128 `offscreen`
// full of STALE_COLOUR, and empty painted-rectangle list and counters. Frees what an earlier
// call made.
void redraw_fresh(int width = 320, int height = 240);
// Frees the window surface and `offscreen` and forgets the pattern strips in the records.
void redraw_teardown();

// Shows what the window is expected to hold.
struct picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
};
picture picture_white(int width, int height);
// Paints sprite id's pattern with its rectangle's top left at (left, top); transparent pixels
// leave what is below. With `and_mode` the pattern is ANDed in, as the direct fallback draws.
void picture_paint(picture &p, uint16_t id, int left, int top, bool and_mode = false);
void picture_fill_white(picture &p, const rect &r);
// The window as a picture.
picture picture_of(const surface *s);
// Empty when s shows exactly p, else the number of differing pixels and the first few.
std::string picture_diff(const surface *s, const picture &p);
