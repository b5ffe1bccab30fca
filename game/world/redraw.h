// The dirty-rectangle redraw: brings the window up to date with what changed. Overlapping
// sprites form groups; a group in which something changed is composed off screen and reaches
// the window in one block copy, every other sprite is left alone.
#pragma once

#include <cstdint>

#include "world/rect.h"

struct actor;
struct surface;

// The window's surface, kept from window creation to destruction; the tick redraws onto it.
extern surface *window_surface;

// Size of `offscreen` (world/sprites.h); 0 x 0 after growing it failed.
extern int16_t offscreen_width;
extern int16_t offscreen_height;

// Brings target up to date within area. Without a target (no window) it does nothing.
void redraw(surface *target, const rect &area);
// For a paint request: the caller has filled the region white; everything that meets it is
// drawn again from scratch.
void repaint_region(surface *target, const rect &region);
// Repaints the group that `leader` heads, if anything in it changed; used by redraw.
void draw_group(surface *target, actor *leader);
// Makes `offscreen` at least width x height; false when no surface could be had.
bool offscreen_reserve(int16_t width, int16_t height);

// The rectangles of the target that redraws have changed since the shell last took them, for
// pushing just those to the screen. Clipped to the target; when the list is full the last
// entry grows to cover the rest, so together they always cover every changed pixel.
constexpr int PAINTED_RECT_CAPACITY = 64;
extern rect painted_rects[PAINTED_RECT_CAPACITY];
extern int painted_rect_count;
void painted_rects_clear();

// Running totals for tests and the benchmark: pixels written into `offscreen` (whitening and
// sprites) and pixels written to redraw targets (the painted rectangles' areas).
struct redraw_counters {
    uint64_t composed_pixels;
    uint64_t copied_pixels;
    uint32_t groups_drawn; // groups that needed work
};
extern redraw_counters redraw_stats;
