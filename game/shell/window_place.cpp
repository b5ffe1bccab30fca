// The main window's place between runs.
#include "shell/window_place.h"

#include <algorithm>
#include <cstdio>

#include "shell/platform.h"
#include "shell/scale.h"
#include "shell/shell.h"

namespace {

SDL_Rect windowed;      // the client area while it was last a window
// Stays false until window_place_note has seen a plain window; until then window_place_save writes
// nothing, so the profile's earlier entry survives.
bool windowed_known;

bool full_screen_now() {
    // The desktop flag contains the plain full-screen bit as well, so the whole mask is compared;
    // a non-zero test would also match exclusive full screen.
    return (SDL_GetWindowFlags(main_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
           SDL_WINDOW_FULLSCREEN_DESKTOP;
}

} // namespace

bool window_place_saved(SDL_Rect &client, bool &full_screen) {
    char text[64];
    profile_string_read("zindle.ini", "Vok", "Window", text, sizeof text);
    char rest = 0;
    // The final %c catches trailing text: "10 20 640 480 x" converts five items and is refused, as
    // is a line with fewer than four numbers.
    if (std::sscanf(text, "%d %d %d %d %c", &client.x, &client.y, &client.w, &client.h, &rest) !=
            4 ||
        client.w <= 0 || client.h <= 0)
        return false;
    profile_string_read("zindle.ini", "Vok", "FullScreen", text, sizeof text);
    full_screen = SDL_strcmp(text, "1") == 0;
    return true;
}

SDL_Rect window_place_clamped(SDL_Rect r, const window_borders &b) {
    const SDL_Point middle{r.x + r.w / 2, r.y + r.h / 2};
    int screen = 0;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(i, &bounds) == 0 && SDL_PointInRect(&middle, &bounds)) {
            screen = i;
            break;
        }
    }
    // Should the query below fail, this frame-sized rectangle at the origin leaves the size
    // unlimited.
    SDL_Rect usable{0, 0, r.w + b.left + b.right, r.h + b.top + b.bottom};
    SDL_GetDisplayUsableBounds(screen, &usable);
    const int n = display_scale;
    const int widest = usable.w - b.left - b.right, highest = usable.h - b.top - b.bottom;
    // The minimum is applied last, so it wins on a screen too small for it.
    r.w = std::max(std::min(r.w, widest), MIN_WINDOW_WIDTH * n - b.left - b.right);
    r.h = std::max(std::min(r.h, highest), MIN_WINDOW_HEIGHT * n - b.top - b.bottom);
    // Rounds down to whole game pixels: at scale 3, 1000 becomes 999.
    r.w -= r.w % n;
    r.h -= r.h % n;
    // Needs the final size; the left and top limits win when the window doesn't fit.
    r.x = std::max(std::min(r.x, usable.x + usable.w - b.right - r.w), usable.x + b.left);
    r.y = std::max(std::min(r.y, usable.y + usable.h - b.bottom - r.h), usable.y + b.top);
    return r;
}

void window_place_note() {
    if (main_window == nullptr || full_screen_now() ||
        (SDL_GetWindowFlags(main_window) & (SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)) != 0)
        return;
    SDL_GetWindowPosition(main_window, &windowed.x, &windowed.y);
    SDL_GetWindowSize(main_window, &windowed.w, &windowed.h);
    windowed_known = true;
}

void window_place_save() {
    // In full screen this changes nothing, so the last windowed place is saved beside
    // FullScreen=1.
    window_place_note();
    if (!windowed_known) return;
    char text[64];
    std::snprintf(text, sizeof text, "%d %d %d %d", windowed.x, windowed.y, windowed.w,
                  windowed.h);
    profile_string_write("zindle.ini", "Vok", "Window", text);
    profile_string_write("zindle.ini", "Vok", "FullScreen", full_screen_now() ? "1" : "0");
}
