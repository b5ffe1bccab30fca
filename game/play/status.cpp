// The status panel: its layout from the font's measures, the labels, and the four values that
// the tick, the end of a run and every paint redraw in place.
#include "play/status.h"

#include <cstdio>
#include <cstring>

#include "play/player.h"
#include "play/rival.h"
#include "play/runs.h"
#include "play/scores.h"
#include "shell/platform.h"
#include "sim/courses.h"
#include "sim/tick.h"
#include "world/actor.h"
#include "world/wrap16.h"

surface *status_dc;
text_font *status_font;
int16_t status_line_height;
int16_t status_label_width;
int16_t status_width;
int16_t status_height;
rect status_rect;
int status_scale = 1;
int16_t status_margin = 2;

namespace {

constexpr int LINES = STATUS_LINES;
constexpr int STRING_LINES = 4; // the lines whose label and sample are in the string table
constexpr int MARGIN = 2;       // inside the frame, at scale 1
// The rival's line: its label, and the colours of its gap.
constexpr char RIVAL_LABEL[] = "Rival:";
constexpr uint32_t AHEAD_COLOUR = 0x008000;  // green
constexpr uint32_t BEHIND_COLOUR = 0xFF0000; // red

const char *label(int n) {
    return n < STRING_LINES ? load_string(STRING_TIME_LABEL + n) : RIVAL_LABEL;
}

int16_t measure(const char *text) {
    if (status_font == nullptr)
        return static_cast<int16_t>(STATUS_FALLBACK_CHAR_WIDTH * status_scale *
                                    static_cast<int>(std::strlen(text)));
    return static_cast<int16_t>(text_width(status_font, text));
}

int16_t widest(unsigned first) {
    int16_t w = first == STRING_TIME_LABEL ? measure(RIVAL_LABEL) : 0;
    for (unsigned id = first; id < first + STRING_LINES; ++id) {
        const int16_t t = measure(load_string(id));
        if (t > w) w = t;
    }
    return w;
}

int line_top(int n) {
    return status_margin + n * status_line_height;
}

} // namespace

status_texts status_values() {
    int16_t speed = 0, distance = 0;
    if (const actor *p = player_actor; p != nullptr) {
        // Pixels per tick to metres per second; the sums wrap as 32-bit values would.
        const int32_t per_second = p->dy * 1000;
        const int32_t unit = static_cast<int32_t>(static_cast<uint32_t>(elapsed_time) * 16u);
        if (elapsed_time != 0 && unit != 0) speed = static_cast<int16_t>(per_second / unit);
        // During a run the distance left to its finish line, else the distance from the top.
        distance = p->y;
        for (const course &c : courses) {
            if (*c.active) {
                distance = wrap16(c.finish_y - p->y);
                break;
            }
        }
    }
    status_texts t{};
    format_time(run_time, t.line[0]);
    std::snprintf(t.line[1], STATUS_TEXT_SIZE, load_string(STRING_DISTANCE_FORMAT), distance / 16);
    std::snprintf(t.line[2], STATUS_TEXT_SIZE, load_string(STRING_SPEED_FORMAT),
                  static_cast<int>(speed));
    std::snprintf(t.line[3], STATUS_TEXT_SIZE, load_string(STRING_STYLE_FORMAT),
                  static_cast<long>(style_points));
    // The gap, right-aligned under the time; blanks without one, covering the last.
    int32_t gap = 0;
    t.gap = rival_gap(gap) ? gap : 0;
    const std::string text = rival_gap(gap) ? rival_gap_text(gap) : "";
    std::snprintf(t.line[4], STATUS_TEXT_SIZE, "%*s",
                  static_cast<int>(std::strlen(load_string(STRING_TIME_SAMPLE))), text.c_str());
    return t;
}

bool status_create(const rect &client) {
    if (status_dc != nullptr) status_destroy();
    if (status_scale < 1) status_scale = 1;
    status_margin = static_cast<int16_t>(MARGIN * status_scale);
    status_font = text_font_open(status_scale);
    status_line_height = status_font != nullptr
                             ? static_cast<int16_t>(text_font_height(status_font))
                             : static_cast<int16_t>(STATUS_FALLBACK_LINE_HEIGHT * status_scale);
    status_label_width = widest(STRING_TIME_LABEL);
    status_width = static_cast<int16_t>(status_label_width + widest(STRING_TIME_SAMPLE));
    status_height = static_cast<int16_t>(LINES * status_line_height);
    status_dc = surface_create(status_width + 2 * status_margin, status_height + 2 * status_margin);
    if (status_dc == nullptr) {
        text_font_close(status_font);
        status_font = nullptr;
        return false;
    }
    status_rect = client;
    return true;
}

void status_resize(const rect &client) {
    status_rect = client;
}

void status_paint(surface *dc) {
    const int w = status_rect.right - status_rect.left;
    const int h = status_rect.bottom - status_rect.top;
    surface_fill_white(dc, status_rect.left, status_rect.top, w, h);
    // A frame one pixel wide at scale 1, as wide as a pixel of the slope at any scale.
    for (int i = 0; i < status_scale; ++i)
        surface_frame(dc, status_rect.left + i, status_rect.top + i, w - 2 * i, h - 2 * i,
                      0x000000);
    for (int n = 0; n < LINES; ++n)
        text_draw(dc, status_margin, line_top(n), status_font, label(n));
    status_refresh(dc);
}

void status_refresh(surface *dc) {
    const status_texts t = status_values();
    // Fixed-width fields drawn opaque: each value covers the last one without erasing.
    for (int n = 0; n < LINES; ++n) {
        const uint32_t colour = n != STATUS_GAP_LINE ? 0x000000
                                : t.gap < 0          ? AHEAD_COLOUR
                                : t.gap > 0          ? BEHIND_COLOUR
                                                     : 0x000000;
        text_draw(dc, status_label_width + status_margin, line_top(n), status_font, t.line[n],
                  colour);
    }
    last_status_refresh_time = current_tick_time;
}

void status_destroy() {
    text_font_close(status_font);
    status_font = nullptr;
    surface_destroy(status_dc);
    status_dc = nullptr;
}
