// Drawing the rival over the snow for each update and taking it off again.
#include "shell/rival_view.h"

#include <algorithm>

#include "play/rival.h"
#include "shell/platform.h"
#include "shell/scale.h"
#include "shell/shell.h"
#include "shell/surface.h"
#include "world/camera.h"
#include "world/sprites.h"

namespace {

// What the screen shows of the rival since the last update: nothing, or its sprite at `at`
// (screen pixels).
bool shown;
SDL_Rect shown_at;
uint16_t shown_sprite;

// The window's pixels under the rival while it is drawn, to put back after the update.
surface *under;
bool lifted = true;
SDL_Rect drawn_at;

bool meets(const SDL_Rect &a, const SDL_Rect &b) {
    SDL_Rect both;
    return SDL_IntersectRect(&a, &b, &both) == SDL_TRUE;
}

bool same(const SDL_Rect &a, const SDL_Rect &b) {
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

// Where the frame's sprite lies on the screen, cut to the view; empty when it is outside.
SDL_Rect place_of(const run_frame &f) {
    const rect r = sprite_screen_rect(sprite_table[f.sprite_id], f.x, f.y, f.z);
    const rect v = view_rect;
    const rect cut{std::max(r.left, v.left), std::max(r.top, v.top), std::min(r.right, v.right),
                   std::min(r.bottom, v.bottom)};
    if (cut.right <= cut.left || cut.bottom <= cut.top) return SDL_Rect{0, 0, 0, 0};
    const rect s = scale_rect_up(cut, display_scale);
    return SDL_Rect{s.left, s.top, s.right - s.left, s.bottom - s.top};
}

bool under_holds(int w, int h) {
    if (under != nullptr && surface_width(under) >= w && surface_height(under) >= h) return true;
    surface_destroy(under);
    under = surface_create(std::max(w, 64), std::max(h, 64));
    return under != nullptr;
}

// The figure of the frame's sprite in the rival's look, onto the snow of the screen.
void figure_draw(const run_frame &f) {
    const sprite &s = sprite_table[f.sprite_id];
    const rect r = sprite_screen_rect(s, f.x, f.y, f.z);
    const int n = display_scale;
    for (int y = 0; y < s.height; ++y)
        for (int x = (y & 1); x < s.width; x += 2) {
            if (surface_pixel(s.image, x, s.strip_y + y) == 0xFFFFFF) continue;
            const int sx = (r.left + x) * n, sy = (r.top + y) * n;
            if (sx < drawn_at.x || sy < drawn_at.y || sx >= drawn_at.x + drawn_at.w ||
                sy >= drawn_at.y + drawn_at.h)
                continue;
            if (surface_pixel(screen_surface, sx, sy) != 0xFFFFFF) continue;
            surface_fill(screen_surface, sx, sy, n, n, RIVAL_COLOUR);
        }
}

} // namespace

void rival_overlay_put(SDL_Rect *rects, int &n, bool whole) {
    run_frame f{};
    const bool want = screen_surface != nullptr && rival_frame_shown(f) &&
                      f.sprite_id < SPRITE_COUNT && sprite_table[f.sprite_id].image != nullptr;
    const SDL_Rect at = want ? place_of(f) : SDL_Rect{0, 0, 0, 0};
    const bool visible = at.w > 0;
    const bool moved = visible != shown || !same(at, shown_at) || f.sprite_id != shown_sprite;
    bool touched = whole;
    for (int i = 0; i < n && !touched; ++i)
        touched = meets(rects[i], at);
    // Where it was, the surface holds the world again: sending it erases the old figure. An
    // update of the whole window needs neither rectangle.
    if (shown && moved && !whole) rects[n++] = shown_at;
    shown = visible;
    shown_at = at;
    shown_sprite = f.sprite_id;
    if (!visible || !(moved || touched) || !under_holds(at.w, at.h)) return;
    surface_copy(under, 0, 0, screen_surface, at.x, at.y, at.w, at.h);
    drawn_at = at;
    lifted = false;
    figure_draw(f);
    if (moved && !whole) rects[n++] = at;
}

void rival_overlay_lift() {
    if (lifted || screen_surface == nullptr) return;
    surface_copy(screen_surface, drawn_at.x, drawn_at.y, under, 0, 0, drawn_at.w, drawn_at.h);
    lifted = true;
}

void rival_toggle() {
    rival_enabled = !rival_enabled;
    profile_string_write("zindle.ini", "Vok", "Rival", rival_enabled ? "1" : "0");
    status_repaint();
}

void rival_choice_read() {
    char text[8];
    profile_string_read("zindle.ini", "Vok", "Rival", text, sizeof text);
    rival_enabled = text[0] != '0' || text[1] != '\0';
}
