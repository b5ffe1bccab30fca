// The main window's events: keys become the game's key codes and clicks go to the key table
// (play/keys.h), which decides what they do; characters and the pointer reach the player;
// activation, size and exposure keep the view and the game-active state in step.
#include <SDL.h>

#include "play/keys.h"
#include "play/motion.h"
#include "play/player.h"
#include "play/rival.h"
#include "play/runs.h"
#include "play/status.h"
#include "shell/gamepad.h"
#include "shell/key_bindings.h"
#include "shell/platform.h"
#include "shell/rival_view.h"
#include "shell/scale.h"
#include "shell/shell.h"
#include "shell/sound.h"
#include "shell/window_place.h"
#include "shell/surface.h"
#include "sim/layout.h"
#include "sim/tick.h"
#include "world/actor.h"
#include "world/camera.h"
#include "world/redraw.h"

bool pointer_known;
int16_t pointer_x, pointer_y;

namespace {

// The click that brings the window forward from another program only activates it.
Uint32 focus_gained_at;
bool click_may_be_activation;
constexpr Uint32 ACTIVATION_CLICK_WINDOW = 300; // ms between focus and the click it came with

// At most one immediate redraw between two ticks, however fast keys repeat.
void redraw_if_posed(int32_t appearance_before) {
    if (player_actor == nullptr || player_actor->appearance == appearance_before) return;
    if (!redraw_permit) return;
    redraw(window_surface, view_rect);
    present_window();
    redraw_permit = false;
}

// Carries out what a key or a click leaves to the shell. `before` is the player's appearance
// before the press.
void press_done(press_outcome outcome, int32_t before) {
    switch (outcome) {
    case PRESS_CONTROLLED:
        redraw_if_posed(before);
        break;
    case PRESS_RESTART:
        game_restart();
        break;
    case PRESS_PAUSE:
        pause_toggle();
        break;
    case PRESS_MINIMISE:
        SDL_MinimizeWindow(main_window);
        break;
    case PRESS_FULL_SCREEN:
        full_screen_toggle();
        break;
    case PRESS_MUTE:
        sound_mute_toggle();
        break;
    case PRESS_RIVAL:
        rival_toggle();
        present_window();
        break;
    case PRESS_IGNORED:
        break;
    }
}

int32_t appearance_now() {
    return player_actor != nullptr ? player_actor->appearance : APPEARANCE_NONE;
}

void window_resized() {
    // The window's surface is made anew for the new size, and the game's with it.
    window_surfaces_make();
    view_resize(game_client_rect());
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
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        window_place_note();
        size_event(false);
        break;
    case SDL_WINDOWEVENT_MOVED:
        window_place_note();
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN:
        size_event(true);
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        activate_event(1);
        break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
        activate_event(0);
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        repaint_window();
        break;
    case SDL_WINDOWEVENT_CLOSE:
        main_window_destroy();
        break;
    default:
        break;
    }
}

} // namespace

uint32_t event_window_id(const SDL_Event &e) {
    switch (e.type) {
    case SDL_WINDOWEVENT:
        return e.window.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return e.key.windowID;
    case SDL_TEXTEDITING:
        return e.edit.windowID;
    case SDL_TEXTINPUT:
        return e.text.windowID;
    case SDL_MOUSEMOTION:
        return e.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return e.button.windowID;
    case SDL_MOUSEWHEEL:
        return e.wheel.windowID;
    default:
        return 0;
    }
}

int game_key_of(int scancode, int keycode, int modifiers) {
    // Alt+Enter is the other full-screen key; it never starts a new game as Enter does.
    if ((keycode == SDLK_RETURN || scancode == SDL_SCANCODE_KP_ENTER) && (modifiers & KMOD_ALT))
        return KEY_F11;
    // The keypad's keys are themselves whatever the number lock says, so it steers the same
    // in both states.
    if (scancode >= SDL_SCANCODE_KP_DIVIDE && scancode <= SDL_SCANCODE_KP_PERIOD)
        keycode = SDL_SCANCODE_TO_KEYCODE(scancode);
    const int action = key_action_of(keycode);
    return action >= 0 ? KEY_ACTIONS[action].game_key : KEY_NONE;
}

void key_down(int key) {
    const int32_t before = appearance_now();
    press_done(game_key_pressed(key), before);
}

void character(char c) {
    actor *p = player_actor;
    const auto nudge = [p](int dx, int dy) {
        if (p != nullptr)
            actor_move(p, static_cast<int16_t>(p->x + dx), static_cast<int16_t>(p->y + dy), p->z);
    };
    switch (c) {
    case 'X':
        nudge(-2, 0);
        break;
    case 'x':
        nudge(2, 0);
        break;
    case 'Y':
        nudge(0, -2);
        break;
    case 'y':
        nudge(0, 2);
        break;
    case 'r':
        redraw(window_surface, view_rect);
        present_window();
        break;
    case 't':
        // A step while the timer stands is one tick of play; the stop around it is not.
        if (!timer_running)
            runs_clock_resume(clock_milliseconds(), static_cast<uint32_t>(timer_period));
        frame_tick();
        rival_tick();
        present_window();
        break;
    default:
        break;
    }
}

void pointer_move(int16_t x, int16_t y) {
    if (pointer_known && (x != pointer_x || y != pointer_y)) player_steer(x, y);
    pointer_x = x;
    pointer_y = y;
    pointer_known = true;
}

void left_button_down() {
    const int32_t before = appearance_now();
    press_done(game_click(), before);
}

void game_restart() {
    game_reset();
    rival_reset();
    if (paused) pause_toggle();
    repaint_window();
    if (!new_game()) {
        main_window_destroy();
        return;
    }
    paint_now();
}

void main_window_event(const SDL_Event &e) {
    // A message box is a window of the game's too: its own events (hidden when answered, the
    // focus it gives back, its moves) say nothing about the game's window.
    const uint32_t id = event_window_id(e);
    if (id != 0 && main_window != nullptr && id != SDL_GetWindowID(main_window)) return;
    switch (e.type) {
    case SDL_WINDOWEVENT:
        window_event(e.window);
        break;
    case SDL_KEYDOWN: {
        if (!game_active) break;
        const int key = game_key_of(e.key.keysym.scancode, e.key.keysym.sym, e.key.keysym.mod);
        // A held full-screen key would flip the window back and forth at the repeat rate.
        if (key == KEY_F11 && e.key.repeat != 0) break;
        key_down(key);
        break;
    }
    case SDL_TEXTINPUT:
        if (game_active && e.text.text[0] != '\0' && e.text.text[1] == '\0')
            character(e.text.text[0]);
        break;
    case SDL_MOUSEMOTION:
        if (game_active)
            pointer_move(static_cast<int16_t>(scale_point_down(e.motion.x, display_scale)),
                         static_cast<int16_t>(scale_point_down(e.motion.y, display_scale)));
        break;
    case SDL_MOUSEBUTTONDOWN: {
        if (e.button.button != SDL_BUTTON_LEFT) break;
        const bool activation = click_may_be_activation &&
                                clock_milliseconds() - focus_gained_at < ACTIVATION_CLICK_WINDOW;
        click_may_be_activation = false;
        if (game_active && !activation) left_button_down();
        break;
    }
    default:
        gamepad_event(e, true);
        break;
    }
    paint_now();
}
