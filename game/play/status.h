// The status panel: run time, distance, speed, style points and the gap to the rival, each a
// label and a value in a fixed-pitch font, in a framed box in the top right corner of the main
// window.
#pragma once

#include <cstddef>
#include <cstdint>

#include "world/rect.h"

struct surface;
struct text_font;

extern surface *status_dc;     // the panel's own drawing surface, kept while the panel exists
extern text_font *status_font; // its font; null only when memory was short (frame only)
extern int16_t status_line_height;
extern int16_t status_label_width; // the widest label
extern int16_t status_width;       // the widest label plus the widest value
extern int16_t status_height;      // five lines
extern rect status_rect;           // the panel's client rectangle
// The panel is drawn at this many times its size (the scale of the game on the screen): its
// font, frame and margins all grow with it, so it stays sharp. Set before status_create.
extern int status_scale;
extern int16_t status_margin; // inside the frame, on every side: 2 pixels at scale 1

// Cell of the panel's layout when no font can be had: that of a small fixed-pitch font, so
// the frame keeps the size the four lines would need (at scale 1).
constexpr int16_t STATUS_FALLBACK_CHAR_WIDTH = 8;
constexpr int16_t STATUS_FALLBACK_LINE_HEIGHT = 12;

// Opens the font, measures the layout and makes status_dc; false when no surface can be had.
bool status_create(const rect &client);
void status_resize(const rect &client);
// Frame, labels, then the values.
void status_paint(surface *dc);
// Draws the values and notes the time of this refresh.
void status_refresh(surface *dc);
void status_destroy();

// The value texts as status_refresh draws them: time, distance, speed, style, and the gap to
// the rival (blank without one) in green when ahead (gap < 0), red when behind.
constexpr int STATUS_LINES = 5;
constexpr int STATUS_GAP_LINE = 4;
constexpr size_t STATUS_TEXT_SIZE = 32;
struct status_texts {
    char line[STATUS_LINES][STATUS_TEXT_SIZE];
    int32_t gap; // ms, 0 without one
};
status_texts status_values();
