// Start-up, the windows, the tick timer, pausing and teardown of the game on SDL.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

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
#include "shell/window_watch.h"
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
uint32_t raise_event_type;

namespace {

panel_window the_status_window;

// The place the last game left the window in, given back once the window is shown.
SDL_Rect restored_place;
bool place_restored, full_screen_restored;

// The tick timer is the event loop's own: while it runs, the loop waits for events only until
// the next tick is due, and runs the tick itself. A timer thread posting tick events would
// wake the display connection twice per tick, which costs more than the tick. A tick that
// falls due while the loop is busy runs once the loop is free; ticks missed meanwhile merge
// into it instead of piling up.
Uint64 tick_due;
Uint64 tick_interval;

// Milliseconds to wait for events before the next tick; -1: no tick to wait for. Runs the
// tick when it is due.
int tick_wait() {
    if (!timer_running || tick_interval == 0) return -1;
    const Uint64 now = SDL_GetTicks64();
    if (now < tick_due) return static_cast<int>(std::min<Uint64>(tick_due - now, 1000));
    tick_due += tick_interval;
    if (tick_due <= now) tick_due = now + tick_interval;
    tick_callback();
    return 0;
}

SDL_Rect usable_bounds() {
    SDL_Rect usable{0, 0, screen_width, screen_height};
    SDL_GetDisplayUsableBounds(0, &usable);
    return usable;
}

// The window is as wide as the display is high (or the display's width, if narrower) and as
// high as the display, centred; but it must fit the desktop's usable area with its frame, or
// the bottom of the slope would hide under the panels. All of it in game pixels: the client
// area is a whole number of them.
SDL_Rect main_window_frame(int top_border, int bottom_border, int side_borders) {
    const SDL_Rect usable = usable_bounds();
    const int n = display_scale;
    const int width = std::min<int>(screen_width, screen_height) / n;
    const int height = std::min<int>(screen_height, usable.h - top_border - bottom_border) / n;
    const int client_width = std::min(width, (usable.w - side_borders) / n);
    SDL_Rect frame;
    frame.w = std::max(client_width, MIN_WINDOW_WIDTH) * n;
    frame.h = std::max(height, MIN_WINDOW_HEIGHT) * n;
    frame.x = usable.x + (usable.w - frame.w) / 2;
    frame.y = usable.y + top_border;
    return frame;
}

// The smallest client area that, with the frame, keeps the window at the smallest size in
// game pixels.
void minimum_size_set(int frame_width, int frame_height) {
    SDL_SetWindowMinimumSize(main_window,
                             std::max(MIN_WINDOW_WIDTH * display_scale - frame_width, 1),
                             std::max(MIN_WINDOW_HEIGHT * display_scale - frame_height, 1));
}

// SDL cannot sleep until the next event while any joystick is plugged in: its wait then looks
// for events every millisecond, which costs about 3 % of a core for as long as the pad stays
// there. Looking every 16 ms, the pace of a display's frames, costs a fifth of that and still
// answers well within a tick. Without a joystick SDL's own wait sleeps until something comes.
constexpr Uint32 JOYSTICK_POLL_MS = 16;

// The next event, waiting at most `wait` ms (-1: as long as it takes); false when none came
// in time, or when the events are gone.
bool event_next(SDL_Event &e, int wait) {
    const Uint64 end = SDL_GetTicks64() + static_cast<Uint64>(std::max(wait, 0));
    for (;;) {
        const Uint64 now = SDL_GetTicks64();
        const int left = wait < 0 ? -1 : static_cast<int>(end > now ? end - now : 0);
        if (SDL_WasInit(SDL_INIT_JOYSTICK) == 0 || SDL_NumJoysticks() == 0)
            return left < 0 ? SDL_WaitEvent(&e) == 1 : SDL_WaitEventTimeout(&e, left) == 1;
        if (SDL_PollEvent(&e) == 1) return true;
        if (left == 0) return false;
        SDL_Delay(left < 0 ? JOYSTICK_POLL_MS
                           : std::min<Uint32>(static_cast<Uint32>(left), JOYSTICK_POLL_MS));
    }
}

void set_icon() {
    SDL_Surface *icon = IMG_ReadXPMFromArray(const_cast<char **>(icon_vok_xpm));
    if (icon == nullptr) return;
    SDL_SetWindowIcon(main_window, icon);
    SDL_FreeSurface(icon);
}

// The main window's create handling: the sprites and the first view.
bool main_window_create() {
    SDL_Rect frame = main_window_frame(0, 0, 0);
    place_restored = window_place_saved(restored_place, full_screen_restored);
    if (place_restored) frame = window_place_clamped(restored_place, window_borders{0, 0, 0, 0});
    main_window = SDL_CreateWindow(load_string(STRING_TITLE), frame.x, frame.y, frame.w, frame.h,
                                   SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (main_window == nullptr) return false;
    window_watch_add(main_window);
    // Asked for again once the window is shown and its frame known (main_window_fit): set on
    // the hidden window alone, it does not reach every window manager.
    minimum_size_set(0, 0);
    set_icon();
    if (!window_surfaces_make() || !sprites_init(window_surface)) {
        sprites_release(); // whatever the loader made before it failed
        window_surfaces_drop();
        SDL_DestroyWindow(main_window);
        main_window = nullptr;
        return false;
    }
    view_resize(game_client_rect());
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
    // On Wayland the window's app id is what a desktop matches with a menu entry: the name of
    // the game's desktop file, vokmar.desktop.
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", "vokmar", 1);
    if (!video_start() || SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) return false;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return false;
    screen_width = static_cast<int16_t>(mode.w);
    screen_height = static_cast<int16_t>(mode.h);
    display_scale = display_scale_now();
    status_scale = display_scale;

    main_window = nullptr;
    status_window = nullptr;
    timer_running = false;
    window_minimised = true;
    window_active = 0;
    game_active = false;

    if (!single_instance_claim()) return false;

    raise_event_type = SDL_RegisterEvents(1);
    if (raise_event_type == static_cast<uint32_t>(-1)) return false;

    sounds_load();
    sound_mute_load();
    key_bindings_read();
    rival_choice_read();
    gamepads_start(); // without controller support the game plays as before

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

// SDL falls back on drivers that show nothing on any screen when it finds no display: the
// game would then run unseen, holding its instance channel, so that a later start only asks
// the unseen game to come forward. Those drivers serve only when asked for by name (tests).
bool shows_on_a_screen(const char *driver) {
    return driver != nullptr && SDL_strcasecmp(driver, "offscreen") != 0 &&
           SDL_strcasecmp(driver, "dummy") != 0;
}

// True when SDL_VIDEODRIVER (the environment or the hint), a list of names, names the driver.
bool driver_asked_for(const char *driver) {
    const char *asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (asked == nullptr || driver == nullptr) return false;
    const size_t length = SDL_strlen(driver);
    for (const char *name = asked; *name != '\0';) {
        const char *end = SDL_strchr(name, ',');
        const size_t n = end != nullptr ? static_cast<size_t>(end - name) : SDL_strlen(name);
        if (n == length && SDL_strncasecmp(name, driver, n) == 0) return true;
        if (end == nullptr) break;
        name = end + 1;
    }
    return false;
}

bool display_missing;

void no_display_report() {
    if (display_missing) return; // once, however often start-up asks
    display_missing = true;
    std::fputs("vokmar: no display to show the game on: start it from a desktop session "
               "(DISPLAY or WAYLAND_DISPLAY set)\n",
               stderr);
}

} // namespace

// By default SDL composes an X11 window surface through an OpenGL texture and sends the whole
// window on every update; without a GPU that is a software renderer costing a third of a core,
// and the painted-rectangle updates buy nothing. The native framebuffer (shared memory) sends
// only the rectangles painted. A user's own SDL_FRAMEBUFFER_ACCELERATION in the environment
// still wins: the default priority never overrides it. Other video drivers keep SDL's choice:
// Wayland has no native framebuffer, and SDL would then have no window surface at all.
bool video_start() {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        no_display_report();
        return false;
    }
    const char *driver = SDL_GetCurrentVideoDriver();
    if (!shows_on_a_screen(driver) && !driver_asked_for(driver)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        no_display_report();
        return false;
    }
    if (driver != nullptr && SDL_strcmp(driver, "x11") == 0)
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    window_watch_start();
    return true;
}

int display_scale_now() {
    if (main_window != nullptr) return display_scale;
    const SDL_Rect usable = usable_bounds();
    return scale_choose(usable.w, usable.h, scale_configured());
}

void event_loop() {
    SDL_StartTextInput();
    for (;;) {
        int wait = tick_wait();
        if (main_window == nullptr) break;
        if (wait == 0) continue; // a tick ran; anything that came meanwhile is next
        const int repeat = gamepad_repeat_wait();
        if (main_window == nullptr) break;
        if (repeat == 0) continue;
        if (repeat > 0 && (wait < 0 || repeat < wait)) wait = repeat;
        SDL_Event e;
        if (!event_next(e, wait)) {
            if (wait < 0) break; // the events are gone
            continue;            // time for the tick
        }
        if (e.type == SDL_QUIT) {
            // The window manager's close: destroy the main window, which posts our quit.
            if (main_window != nullptr) main_window_destroy();
            break;
        }
        if (window_watch_event(e)) {
            // A window destroyed from outside ends the game as its close box does.
            if (window_lost(main_window)) main_window_destroy();
        } else if (e.type == raise_event_type) {
            window_bring_forward(main_window);
        } else if (!sound_event(e)) {
            main_window_event(e);
        }
        if (main_window == nullptr) break;
    }
}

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
    gamepads_stop();
    sounds_release();
    single_instance_release();
    if (window_watch_keeps_display()) {
        // Everything but the display: closing the display connections makes Xlib read the
        // server's last answers after SDL has given error handling back to Xlib's default,
        // which ends the program with status 1 over an answer about a window the game has
        // destroyed already (a wake-up message of SDL's that crossed the destroy). The
        // process's end closes them; the server frees what they held.
        SDL_QuitSubSystem(SDL_WasInit(SDL_INIT_EVERYTHING) & ~(SDL_INIT_VIDEO | SDL_INIT_EVENTS));
        return;
    }
    SDL_Quit();
}

int vok_main() {
    // Start-up failures end with status 0 after their warning; without a display there was
    // nobody to warn but the terminal.
    if (!shell_start()) return display_missing ? 1 : 0;
    event_loop();
    shell_finish();
    return 0;
}

void main_window_destroy() {
    if (main_window == nullptr) return;
    timer_stop();
    sprites_release();
    if (status_window != nullptr) {
        status_destroy();
        status_window = nullptr;
    }
    window_surfaces_drop();
    check_report_handler = nullptr;
    window_place_save();
    window_watch_release(main_window);
    SDL_DestroyWindow(main_window);
    main_window = nullptr;
}

void tick_callback() {
    if (!timer_running || !game_active) return; // a tick that was due before the stop
    frame_tick();
    rival_tick();
    present_window();
}

void timer_start() {
    if (main_window == nullptr || timer_running || paused) return;
    timer_running = true;
    // The first tick sees only the time since now; a timed run does not count the stop.
    runs_clock_resume(clock_milliseconds(), 0);
    tick_interval = static_cast<uint16_t>(timer_period);
    tick_due = SDL_GetTicks64() + tick_interval;
}

void timer_stop() {
    if (main_window == nullptr || !timer_running) return;
    timer_running = false;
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
        repaint_window(); // the slope again where the pause note was
        timer_start();
    }
}

void main_window_fit() {
    // The window manager's frame is known only once the window is shown. The smallest size
    // is the outer one, frame included, so the client may shrink by the frame's width.
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(main_window, &top, &left, &bottom, &right) != 0) {
        top = left = bottom = right = 0;
    }
    minimum_size_set(left + right, top + bottom);
    if (place_restored) {
        // The last game's place, now that the frame is known to fit it on the screen.
        const SDL_Rect place =
            window_place_clamped(restored_place, window_borders{top, left, bottom, right});
        SDL_SetWindowSize(main_window, place.w, place.h);
        SDL_SetWindowPosition(main_window, place.x, place.y);
        window_place_note();
        if (full_screen_restored) full_screen_toggle();
        return;
    }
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
    // The panel is drawn at the screen's size, so it is placed in screen pixels: at the top
    // right corner of the view as the screen shows it.
    const int w = static_cast<int16_t>(status_width + 2 * status_margin);
    const int h = static_cast<int16_t>(status_height + 2 * status_margin);
    const rect view = scale_rect_up(view_rect, display_scale);
    status_window->area = rect{view.right - w, view.top, view.right, view.top + h};
    status_resize(rect{0, 0, w, h});
    const SDL_Rect hole{status_window->area.left, status_window->area.top, w, h};
    if (screen_surface != nullptr) surface_set_hole(screen_surface, &hole);
    status_repaint();
}

void window_bring_forward(SDL_Window *window) {
    if (window == nullptr) return;
    if (SDL_GetWindowFlags(window) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(window);
    SDL_RaiseWindow(window);
}

void full_screen_toggle() {
    if (main_window == nullptr) return;
    // SDL keeps the window's place and size while it is full screen and gives them back
    // when it leaves; the size change either way reaches the size handling.
    const bool full = (SDL_GetWindowFlags(main_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) ==
                      SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(main_window, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}
