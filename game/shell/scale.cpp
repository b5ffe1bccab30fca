// Choosing the integer scale, and the arithmetic between game pixels and screen pixels.
#include "shell/scale.h"

#include <algorithm>

#include "shell/platform.h"

int display_scale = 1;

namespace {

// Above this the game would draw a picture smaller than a postage stamp on any screen
// there is; a larger number in the profile is a slip.
constexpr int LARGEST_SCALE = 16;
constexpr int LINES_PER_STEP = 1000;

} // namespace

int scale_choose(int usable_width, int usable_height, int configured) {
    int n = configured >= 1 ? configured : usable_height / LINES_PER_STEP;
    const int fits = std::min(usable_width / MIN_WINDOW_WIDTH, usable_height / MIN_WINDOW_HEIGHT);
    n = std::min({n, fits, LARGEST_SCALE});
    return std::max(n, 1);
}

int scale_from_text(const char *text) {
    if (text == nullptr) return 0;
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (blank(*text))
        ++text;
    int n = 0;
    const char *digits = text;
    for (; *text >= '0' && *text <= '9'; ++text) {
        n = n * 10 + (*text - '0');
        if (n > LARGEST_SCALE) return 0;
    }
    if (text == digits) return 0;
    while (blank(*text))
        ++text;
    return *text == '\0' ? n : 0;
}

int scale_configured() {
    char text[16];
    profile_string_read("zindle.ini", "Vok", "Scale", text, sizeof text);
    return scale_from_text(text);
}

rect scale_rect_up(const rect &r, int n) {
    return rect{r.left * n, r.top * n, r.right * n, r.bottom * n};
}

int scale_point_down(int v, int n) {
    return v >= 0 ? v / n : -((-v + n - 1) / n);
}
