// The main window's events: keys, characters, pointer and buttons become player controls and
// shell commands; activation, size and exposure keep the view and the game-active state in step.
#include <SDL.h>

#include "play/motion.h"
#include "play/player.h"
#include "play/runs.h"
#include "play/status.h"
#include "shell/platform.h"
#include "shell/shell.h"
#include "shell/surface.h"
#include "sim/layout.h"
#include "sim/tick.h"
#include "world/actor.h"
#include "world/camera.h"
#include "world/redraw.h"

bool pointer_known;
int16_t pointer_x, pointer_y;

namespace {

// Virtual-key codes the game knows.
enum : int {
    VK_RETURN = 13,
    VK_ESCAPE = 27,
    VK_PRIOR = 33,
    VK_NEXT = 34,
    VK_END = 35,
    VK_HOME = 36,
    VK_LEFT = 37,
    VK_UP = 38,
    VK_RIGHT = 39,
    VK_DOWN = 40,
    VK_INSERT = 45,
    VK_NUMPAD0 = 96,
    VK_F2 = 113,
    VK_F3 = 114,
};

constexpr int32_t CRASHED = 11, TUMBLING = 17;

bool paint_pending;
// What of the status panel the screen shows: the refresh time of the values last pushed.
uint32_t status_shown_time;
bool status_repaint_pending;
// The click that brings the window forward from another program only activates it.
Uint32 focus_gained_at;
bool click_may_be_activation;
constexpr Uint32 ACTIVATION_CLICK_WINDOW = 300; // ms between focus and the click it came with

bool player_can_act() {
    return player_actor != nullptr && player_actor->appearance != CRASHED &&
           player_actor->appearance != TUMBLING;
}

// At most one immediate redraw between two ticks, however fast keys repeat.
void redraw_if_posed(int32_t appearance_before) {
    if (player_actor == nullptr || player_actor->appearance == appearance_before) return;
    if (!redraw_permit) return;
    redraw(window_surface, view_rect);
    present_window();
    redraw_permit = false;
}

void run_control(void (*control)()) {
    const int32_t before = player_actor->appearance;
    control();
    redraw_if_posed(before);
}

void window_resized() {
    // The window surface is made anew for the new size.
    surface_destroy(window_surface);
    window_surface = surface_wrap(SDL_GetWindowSurface(main_window));
    int w = 0, h = 0;
    SDL_GetWindowSize(main_window, &w, &h);
    view_resize(rect{0, 0, w, h});
    pointer_known = false;
    if (status_window != nullptr) status_window_place();
}

void size_event(bool minimised) {
    if (!minimised) window_resized();
    window_minimised = minimised;
    game_active_update();
    if (game_active) {
        repaint_window();
        paint_now();
    }
}

void activate_event(int32_t active) {
    window_active = active;
    if (active != 0) {
        SDL_SetWindowInputFocus(main_window);
        focus_gained_at = clock_milliseconds();
        click_may_be_activation = true;
    }
    game_active_update();
}

void window_event(const SDL_WindowEvent &w) {
    static bool fitted = false;
    switch (w.event) {
    case SDL_WINDOWEVENT_SHOWN:
        if (!fitted) {
            fitted = true;
            main_window_fit();
        }
        size_event(false);
        break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SIZE_CHANGED: size_event(false); break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN: size_event(true); break;
    case SDL_WINDOWEVENT_FOCUS_GAINED: activate_event(1); break;
    case SDL_WINDOWEVENT_FOCUS_LOST: activate_event(0); break;
    case SDL_WINDOWEVENT_EXPOSED: repaint_window(); break;
    case SDL_WINDOWEVENT_CLOSE: main_window_destroy(); break;
    default: break;
    }
}

} // namespace

int virtual_key_of(int scancode, int keycode, int modifiers) {
    // The keypad steers the same with the number lock on or off.
    const bool num_lock = modifiers & KMOD_NUM;
    switch (scancode) {
    case SDL_SCANCODE_KP_0: return num_lock ? VK_NUMPAD0 + 0 : VK_INSERT;
    case SDL_SCANCODE_KP_1: return num_lock ? VK_NUMPAD0 + 1 : VK_END;
    case SDL_SCANCODE_KP_2: return num_lock ? VK_NUMPAD0 + 2 : VK_DOWN;
    case SDL_SCANCODE_KP_3: return num_lock ? VK_NUMPAD0 + 3 : VK_NEXT;
    case SDL_SCANCODE_KP_4: return num_lock ? VK_NUMPAD0 + 4 : VK_LEFT;
    case SDL_SCANCODE_KP_5: return num_lock ? VK_NUMPAD0 + 5 : 12;
    case SDL_SCANCODE_KP_6: return num_lock ? VK_NUMPAD0 + 6 : VK_RIGHT;
    case SDL_SCANCODE_KP_7: return num_lock ? VK_NUMPAD0 + 7 : VK_HOME;
    case SDL_SCANCODE_KP_8: return num_lock ? VK_NUMPAD0 + 8 : VK_UP;
    case SDL_SCANCODE_KP_9: return num_lock ? VK_NUMPAD0 + 9 : VK_PRIOR;
    case SDL_SCANCODE_KP_ENTER: return VK_RETURN;
    default: break;
    }
    switch (keycode) {
    case SDLK_RETURN: return VK_RETURN;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_END: return VK_END;
    case SDLK_HOME: return VK_HOME;
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_UP: return VK_UP;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_INSERT: return VK_INSERT;
    case SDLK_F2: return VK_F2;
    case SDLK_F3: return VK_F3;
    default: return 0;
    }
}

void key_down(int k) {
    switch (k) {
    case VK_RETURN:
        if (player_actor == nullptr) game_restart();
        return;
    case VK_ESCAPE: SDL_MinimizeWindow(main_window); return;
    case VK_F2: game_restart(); return;
    case VK_F3: pause_toggle(); return;
    default: break;
    }
    if (!player_can_act()) return;
    void (*control)() = nullptr;
    switch (k) {
    case VK_PRIOR:
    case VK_NUMPAD0 + 9: control = player_face_right; break;
    case VK_NEXT:
    case VK_NUMPAD0 + 3: control = player_face_down_right; break;
    case VK_END:
    case VK_NUMPAD0 + 1: control = player_face_down_left; break;
    case VK_HOME:
    case VK_NUMPAD0 + 7: control = player_face_left; break;
    case VK_LEFT:
    case VK_NUMPAD0 + 4: control = player_turn_left; break;
    case VK_UP:
    case VK_NUMPAD0 + 8: control = player_up; break;
    case VK_RIGHT:
    case VK_NUMPAD0 + 6: control = player_turn_right; break;
    case VK_DOWN:
    case VK_NUMPAD0 + 2: control = player_down; break;
    case VK_INSERT:
    case VK_NUMPAD0 + 0: control = player_hop; break;
    default: return;
    }
    run_control(control);
}

void character(char c) {
    actor *p = player_actor;
    const auto nudge = [p](int dx, int dy) {
        if (p != nullptr)
            actor_move(p, static_cast<int16_t>(p->x + dx), static_cast<int16_t>(p->y + dy), p->z);
    };
    switch (c) {
    case 'X': nudge(-2, 0); break;
    case 'x': nudge(2, 0); break;
    case 'Y': nudge(0, -2); break;
    case 'y': nudge(0, 2); break;
    case 'f': fast_mode = !fast_mode; break;
    case 'r':
        redraw(window_surface, view_rect);
        present_window();
        break;
    case 't':
        // A step while the timer stands is one tick of play; the stop around it is not.
        if (!timer_running)
            runs_clock_resume(clock_milliseconds(), static_cast<uint32_t>(timer_period));
        frame_tick();
        present_window();
        break;
    default: break;
    }
}

void pointer_move(int16_t x, int16_t y) {
    if (pointer_known && (x != pointer_x || y != pointer_y) && player_can_act())
        player_steer(x, y);
    pointer_x = x;
    pointer_y = y;
    pointer_known = true;
}

void left_button_down() {
    if (player_actor == nullptr) {
        game_restart();
        return;
    }
    run_control(player_leap);
}

void game_restart() {
    game_reset();
    if (paused) pause_toggle();
    repaint_window();
    if (!new_game()) {
        main_window_destroy();
        return;
    }
    paint_now();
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
    status_repaint();
    SDL_UpdateWindowSurface(main_window);
}

void status_repaint() {
    if (status_window == nullptr || status_dc == nullptr || window_surface == nullptr) return;
    status_paint(status_dc);
    status_repaint_pending = true;
    present_window();
}

void present_window() {
    if (main_window == nullptr || window_surface == nullptr) {
        painted_rects_clear();
        return;
    }
    SDL_Rect rects[PAINTED_RECT_CAPACITY + 1];
    int n = 0;
    for (int i = 0; i < painted_rect_count; ++i) {
        const rect &r = painted_rects[i];
        rects[n++] = SDL_Rect{r.left, r.top, r.right - r.left, r.bottom - r.top};
    }
    painted_rects_clear();
    // The panel lies over its corner of the window, where the slope never paints; it goes to
    // the screen when its values were drawn anew.
    if (status_window != nullptr && status_dc != nullptr &&
        (status_repaint_pending || status_shown_time != last_status_refresh_time)) {
        const rect &a = status_window->area;
        SDL_Rect to{a.left, a.top, a.right - a.left, a.bottom - a.top};
        SDL_BlitSurface(status_dc->sdl, nullptr, window_surface->sdl, &to);
        rects[n++] = SDL_Rect{a.left, a.top, a.right - a.left, a.bottom - a.top};
        status_shown_time = last_status_refresh_time;
        status_repaint_pending = false;
    }
    if (n > 0) SDL_UpdateWindowSurfaceRects(main_window, rects, n);
}

void main_window_event(const SDL_Event &e) {
    switch (e.type) {
    case SDL_WINDOWEVENT: window_event(e.window); break;
    case SDL_KEYDOWN:
        if (game_active)
            key_down(virtual_key_of(e.key.keysym.scancode, e.key.keysym.sym, e.key.keysym.mod));
        break;
    case SDL_TEXTINPUT:
        if (game_active && e.text.text[0] != '\0' && e.text.text[1] == '\0')
            character(e.text.text[0]);
        break;
    case SDL_MOUSEMOTION:
        if (game_active) pointer_move(static_cast<int16_t>(e.motion.x), static_cast<int16_t>(e.motion.y));
        break;
    case SDL_MOUSEBUTTONDOWN: {
        if (e.button.button != SDL_BUTTON_LEFT) break;
        const bool activation =
            click_may_be_activation && clock_milliseconds() - focus_gained_at < ACTIVATION_CLICK_WINDOW;
        click_may_be_activation = false;
        if (game_active && !activation) left_button_down();
        break;
    }
    default: break;
    }
    paint_now();
}
