// What the main window shows: the surface the redraw composes in and the screen's own surface
// behind it, and bringing painted parts to the screen. At scale 1 the redraw composes straight
// into the window's surface. At a larger scale it composes at game size in a surface of its
// own, and each painted rectangle is scaled up into the window's surface on its way to the
// screen, so scaling costs in proportion to what changed, never the whole window.
#include <SDL.h>

#include <algorithm>

#include "play/status.h"
#include "shell/platform.h"
#include "shell/rival_view.h"
#include "shell/scale.h"
#include "shell/shell.h"
#include "shell/surface.h"
#include "sim/tick.h"
#include "world/camera.h"
#include "world/redraw.h"

surface *screen_surface;

namespace {

// The game-size surface at a scale above 1; null at scale 1, where window_surface is
// screen_surface itself.
surface *game_surface;
bool paint_pending;
// What of the status panel the screen shows: the refresh time of the values last pushed.
uint32_t status_shown_time;
bool status_repaint_pending;

// While paused the screen says so, not only the title (which full screen hides): a line in
// the panel's font, framed as the panel is, at the top of the view in the middle. It lies over
// the slope on the screen only; the slope under it is drawn as ever and shows again on resume.
const char PAUSE_NOTE[] = "Paused - F3 to continue";

// Where the note goes, in screen pixels; empty without the panel's font.
SDL_Rect pause_note_area() {
    if (status_font == nullptr || screen_surface == nullptr) return SDL_Rect{0, 0, 0, 0};
    const int n = display_scale, margin = status_margin;
    const int w = text_width(status_font, PAUSE_NOTE) + 2 * margin;
    const int h = text_font_height(status_font) + 2 * margin;
    const int view_w = (view_rect.right - view_rect.left) * n;
    return SDL_Rect{view_rect.left * n + (view_w - w) / 2, view_rect.top * n + 8 * n, w, h};
}

// Draws the note onto the window's surface when the game is paused; true when it did, `at`
// the rectangle it covers.
bool pause_note_put(SDL_Rect &at) {
    if (!paused) return false;
    at = pause_note_area();
    if (at.w <= 0) return false;
    const int n = display_scale, margin = status_margin;
    surface_fill_white(screen_surface, at.x, at.y, at.w, at.h);
    for (int i = 0; i < n; ++i)
        surface_frame(screen_surface, at.x + i, at.y + i, at.w - 2 * i, at.h - 2 * i, 0x000000);
    text_draw(screen_surface, at.x + margin, at.y + margin, status_font, PAUSE_NOTE);
    return true;
}

bool scaled() {
    return game_surface != nullptr && window_surface == game_surface;
}

// Scales a painted rectangle of the game surface into the window's surface; the screen
// pixels that show it.
SDL_Rect present_rect(const rect &r) {
    const int n = display_scale;
    if (scaled())
        surface_copy_scaled(screen_surface, game_surface, r.left, r.top, r.right - r.left,
                            r.bottom - r.top, n);
    const rect s = scale_rect_up(r, scaled() ? n : 1);
    return SDL_Rect{s.left, s.top, s.right - s.left, s.bottom - s.top};
}

// Paints the whole panel anew; false when there is none.
bool status_draw() {
    if (status_window == nullptr || status_dc == nullptr || window_surface == nullptr) return false;
    status_paint(status_dc);
    status_repaint_pending = true;
    return true;
}

// The panel lies over its corner of the window, where the slope never paints; it is put on
// the window's surface when its values were drawn anew. It is drawn at the screen's size
// already. True when it was put there; `at` is then the rectangle it covers.
bool status_put(SDL_Rect &at) {
    if (status_window == nullptr || status_dc == nullptr || screen_surface == nullptr ||
        (!status_repaint_pending && status_shown_time == last_status_refresh_time))
        return false;
    const rect &a = status_window->area;
    at = SDL_Rect{a.left, a.top, a.right - a.left, a.bottom - a.top};
    SDL_Rect to = at; // the blit clips its own copy
    SDL_BlitSurface(status_dc->sdl, nullptr, screen_surface->sdl, &to);
    status_shown_time = last_status_refresh_time;
    status_repaint_pending = false;
    return true;
}

} // namespace

bool window_surfaces_make() {
    window_surfaces_drop();
    if (main_window == nullptr) return false;
    screen_surface = surface_wrap(SDL_GetWindowSurface(main_window));
    if (screen_surface == nullptr) return false;
    if (display_scale <= 1) {
        window_surface = screen_surface;
        return true;
    }
    const rect game = game_client_rect();
    game_surface = surface_create(std::max(game.right, 1), std::max(game.bottom, 1));
    window_surface = game_surface;
    return game_surface != nullptr;
}

void window_surfaces_drop() {
    if (window_surface == screen_surface || window_surface == game_surface)
        window_surface = nullptr;
    surface_destroy(game_surface);
    game_surface = nullptr;
    surface_destroy(screen_surface);
    screen_surface = nullptr;
}

rect game_client_rect() {
    int w = 0, h = 0;
    if (main_window != nullptr) SDL_GetWindowSize(main_window, &w, &h);
    return rect{0, 0, w / display_scale, h / display_scale};
}

void repaint_window() {
    // Painting always fills with white first, so a request with or without erasing comes to
    // the same pixels.
    paint_pending = true;
}

void paint_now() {
    if (!paint_pending || main_window == nullptr || window_surface == nullptr) return;
    paint_pending = false;
    surface_fill_white(window_surface, view_rect.left, view_rect.top,
                       view_rect.right - view_rect.left, view_rect.bottom - view_rect.top);
    repaint_region(window_surface, view_rect);
    painted_rects_clear(); // the whole window goes to the screen below
    if (scaled()) {
        const int n = display_scale;
        const int w = surface_width(game_surface), h = surface_height(game_surface);
        surface_copy_scaled(screen_surface, game_surface, 0, 0, w, h, n);
        // The screen pixels right of and below the scaled view, when the window's size is no
        // multiple of the scale, show the snow too; the rest the copy has just covered.
        const int sw = surface_width(screen_surface), sh = surface_height(screen_surface);
        surface_fill_white(screen_surface, w * n, 0, sw - w * n, sh);
        surface_fill_white(screen_surface, 0, h * n, std::min(w * n, sw), sh - h * n);
    }
    // The panel and the pause note go to the screen with the rest of the window, in the one
    // update below.
    SDL_Rect panel;
    if (status_draw()) status_put(panel);
    int none = 0;
    rival_overlay_put(nullptr, none, true);
    pause_note_put(panel); // over everything on the slope
    SDL_UpdateWindowSurface(main_window);
    rival_overlay_lift();
}

void status_repaint() {
    if (status_draw()) present_window();
}

void status_show() {
    present_window();
}

void present_window() {
    if (main_window == nullptr || window_surface == nullptr || screen_surface == nullptr) {
        painted_rects_clear();
        return;
    }
    SDL_Rect rects[PAINTED_RECT_CAPACITY + 4]; // the panel, the pause note and the rival's two
    int n = 0;
    for (int i = 0; i < painted_rect_count; ++i)
        rects[n++] = present_rect(painted_rects[i]);
    painted_rects_clear();
    rival_overlay_put(rects, n, false);
    if (status_put(rects[n])) ++n;
    // A pose drawn while paused may have painted over the note.
    if (n > 0 && pause_note_put(rects[n])) ++n;
    if (n > 0) SDL_UpdateWindowSurfaceRects(main_window, rects, n);
    rival_overlay_lift();
}
