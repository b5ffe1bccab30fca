// Start-up, the windows, the tick timer, pausing and teardown of the game on SDL.
#include <SDL.h>
#include <SDL_image.h>

#include <atomic>
#include <cstdlib>

#include "play/runs.h"
#include "play/status.h"
#include "shell/platform.h"
#include "shell/shell.h"
#include "shell/sound.h"
#include "shell/surface.h"
#include "sim/layout.h"
#include "sim/tick.h"
#include "world/actor.h"
#include "world/camera.h"
#include "world/placement.h"
#include "world/redraw.h"
#include "world/sprites.h"

#include "assets/icon.xpm"

SDL_Window *main_window;
panel_window *status_window;
int16_t screen_width, screen_height;
int32_t window_active;
bool window_minimised = true;
bool game_active;
bool timer_running;
bool paused;
int32_t timer_period;
uint32_t timer_stop_time;
uint32_t tick_event_type;
uint32_t raise_event_type;

namespace {

constexpr int TIMER_ID = 666; // the game's one timer; SDL numbers its own
constexpr int MIN_WIDTH = 320, MIN_HEIGHT = 300;

SDL_TimerID tick_timer;
panel_window the_status_window;
// At most one tick waits in the event queue: late ticks merge instead of piling up.
std::atomic<bool> tick_pending;

Uint32 post_tick(Uint32 interval, void *) {
    if (!tick_pending.exchange(true)) {
        SDL_Event e{};
        e.type = tick_event_type;
        e.user.code = TIMER_ID;
        if (SDL_PushEvent(&e) <= 0) tick_pending = false;
    }
    return interval;
}

rect client_rect() {
    int w = 0, h = 0;
    SDL_GetWindowSize(main_window, &w, &h);
    return rect{0, 0, w, h};
}

// The window is as wide as the display is high (or the display's width, if narrower) and as
// high as the display, centred; but it must fit the desktop's usable area with its frame, or
// the bottom of the slope would hide under the panels.
SDL_Rect main_window_frame(int top_border, int bottom_border, int side_borders) {
    SDL_Rect usable{0, 0, screen_width, screen_height};
    SDL_GetDisplayUsableBounds(0, &usable);
    const int width = std::min<int>(screen_width, screen_height);
    int height = screen_height;
    height = std::min(height, usable.h - top_border - bottom_border);
    const int client_width = std::min(width, usable.w - side_borders);
    SDL_Rect frame;
    frame.w = std::max(client_width, MIN_WIDTH);
    frame.h = std::max(height, MIN_HEIGHT);
    frame.x = usable.x + (usable.w - frame.w) / 2;
    frame.y = usable.y + top_border;
    return frame;
}

void set_icon() {
    SDL_Surface *icon = IMG_ReadXPMFromArray(const_cast<char **>(icon_vok_xpm));
    if (icon == nullptr) return;
    SDL_SetWindowIcon(main_window, icon);
    SDL_FreeSurface(icon);
}

// The main window's create handling: the sprites and the first view.
bool main_window_create() {
    const SDL_Rect frame = main_window_frame(0, 0, 0);
    main_window = SDL_CreateWindow(load_string(STRING_TITLE), frame.x, frame.y, frame.w, frame.h,
                                   SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (main_window == nullptr) return false;
    SDL_SetWindowMinimumSize(main_window, MIN_WIDTH, MIN_HEIGHT);
    set_icon();
    window_surface = surface_wrap(SDL_GetWindowSurface(main_window));
    if (window_surface == nullptr || !sprites_init(window_surface)) {
        surface *window = window_surface;
        sprites_release(); // whatever the loader made before it failed
        surface_destroy(window);
        window_surface = nullptr;
        SDL_DestroyWindow(main_window);
        main_window = nullptr;
        return false;
    }
    view_resize(client_rect());
    pointer_known = false;
    return true;
}

bool status_window_create() {
    status_window = &the_status_window;
    status_window->area = rect{0, 0, 0, 0};
    if (!status_create(rect{0, 0, 0, 0})) {
        status_window = nullptr;
        return false;
    }
    return true;
}

bool window_setup() {
    setenv("SDL_VIDEO_X11_WMCLASS", "VokMain", 1);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", "VokMain", 1);
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0) return false;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return false;
    screen_width = static_cast<int16_t>(mode.w);
    screen_height = static_cast<int16_t>(mode.h);

    main_window = nullptr;
    status_window = nullptr;
    timer_running = false;
    window_minimised = true;
    window_active = 0;
    game_active = false;

    if (!single_instance_claim()) return false;

    tick_event_type = SDL_RegisterEvents(2);
    if (tick_event_type == static_cast<uint32_t>(-1)) return false;
    raise_event_type = tick_event_type + 1;

    sounds_load();

    if (!main_window_create()) return false;
    if (!status_window_create()) {
        main_window_destroy();
        return false;
    }
    check_report_handler = check_report_box;
    SDL_ShowWindow(main_window);
    SDL_RaiseWindow(main_window);
    return true;
}

void event_loop() {
    SDL_StartTextInput();
    SDL_Event e;
    while (SDL_WaitEvent(&e)) {
        if (e.type == SDL_QUIT) {
            // The window manager's close: destroy the main window, which posts our quit.
            if (main_window != nullptr) main_window_destroy();
            break;
        }
        if (e.type == tick_event_type) {
            tick_pending = false;
            tick_callback();
        } else if (e.type == raise_event_type) {
            if (main_window == nullptr) continue;
            if (SDL_GetWindowFlags(main_window) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(main_window);
            SDL_RaiseWindow(main_window);
        } else {
            main_window_event(e);
        }
        if (main_window == nullptr) break;
    }
}

} // namespace

bool fixed_blocks_allocate() {
    // Blocks already had are kept: tests and tools may have taken the string cache first.
    if (string_cache == nullptr && !string_cache_allocate()) return false;
    if (sprite_table == nullptr)
        sprite_table = static_cast<sprite *>(fixed_block(sizeof(sprite) * SPRITE_COUNT));
    if (actor_pool == nullptr)
        actor_pool = static_cast<actor *>(fixed_block(sizeof(actor) * ACTOR_POOL_SIZE));
    if (placement_store == nullptr)
        placement_store =
            static_cast<placement *>(fixed_block(sizeof(placement) * PLACEMENT_STORE_SIZE));
    return sprite_table != nullptr && actor_pool != nullptr && placement_store != nullptr;
}

bool shell_start() {
    if (!fixed_blocks_allocate()) {
        fatal_warning("Insufficient local memory.");
        return false;
    }
    game_reset();
    if (!window_setup()) {
        shell_finish();
        return false;
    }
    if (!new_game()) {
        main_window_destroy();
        shell_finish();
        return false;
    }
    return true;
}

void shell_finish() {
    sounds_release();
    single_instance_release();
    SDL_Quit();
}

int vok_main() {
    if (!shell_start()) return 0;
    event_loop();
    shell_finish();
    return 0;
}

void main_window_destroy() {
    if (main_window == nullptr) return;
    timer_stop();
    surface *window = window_surface; // the catalogue forgets it
    sprites_release();
    if (status_window != nullptr) {
        status_destroy();
        status_window = nullptr;
    }
    surface_destroy(window);
    window_surface = nullptr;
    check_report_handler = nullptr;
    SDL_DestroyWindow(main_window);
    main_window = nullptr;
}

void tick_callback() {
    if (!timer_running || !game_active) return; // a tick that was due before the stop
    frame_tick();
    present_window();
}

void timer_start() {
    if (main_window == nullptr || timer_running || paused) return;
    timer_running = true;
    // The first tick sees only the time since now; a timed run does not count the stop.
    runs_clock_resume(clock_milliseconds(), 0);
    tick_timer = SDL_AddTimer(static_cast<uint16_t>(timer_period), post_tick, nullptr);
}

void timer_stop() {
    if (main_window == nullptr || !timer_running) return;
    timer_running = false;
    SDL_RemoveTimer(tick_timer);
    tick_timer = 0;
    timer_stop_time = current_tick_time;
}

void game_active_update() {
    if (window_active != 0 && !window_minimised) {
        game_active = true;
        timer_start();
    } else {
        game_active = false;
        timer_stop();
    }
}

void pause_toggle() {
    paused = timer_running;
    if (main_window == nullptr) return;
    if (paused) {
        timer_stop();
        SDL_SetWindowTitle(main_window, load_string(STRING_PAUSED_TITLE));
        repaint_window();
    } else {
        SDL_SetWindowTitle(main_window, load_string(STRING_TITLE));
        timer_start();
    }
}

void main_window_fit() {
    // The window manager's frame is known only once the window is shown.
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(main_window, &top, &left, &bottom, &right) != 0) return;
    if (top + left + bottom + right == 0) return;
    const SDL_Rect frame = main_window_frame(top, bottom, left + right);
    int w = 0, h = 0;
    SDL_GetWindowSize(main_window, &w, &h);
    if (w == frame.w && h == frame.h) return;
    SDL_SetWindowSize(main_window, frame.w, frame.h);
    SDL_SetWindowPosition(main_window, frame.x, frame.y);
}

void status_window_place() {
    if (status_window == nullptr) return;
    const int w = static_cast<int16_t>(status_width + 4);
    const int h = static_cast<int16_t>(status_height + 4);
    status_window->area = rect{view_rect.right - w, view_rect.top, view_rect.right, view_rect.top + h};
    status_resize(rect{0, 0, w, h});
    const SDL_Rect hole{status_window->area.left, status_window->area.top, w, h};
    if (window_surface != nullptr) surface_set_hole(window_surface, &hole);
    status_repaint();
}
