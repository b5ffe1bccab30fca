// State and operations of the desktop shell that the shell's files share. Game logic does not
// include this header; it uses platform.h.
#pragma once

#include <cstdint>

#include "world/rect.h"

struct SDL_Window;

// ---- Start-up ----------------------------------------------------------------------------

// The whole program after the command line has been read (sound_off set); returns the exit
// status, 0 also when start-up fails.
int vok_main();
// Start-up up to the event loop: blocks, reset, windows, first game. False when the program
// is to end (after the messages start-up failures show).
bool shell_start();
// Handles events, ticks and the pads' repeats until the main window is gone.
void event_loop();
// Teardown after the event loop.
void shell_finish();
// Starts SDL's video (the window class the window manager sees taken from the environment)
// with the framebuffer the shell wants for window surfaces; false when there is no display.
bool video_start();

constexpr unsigned STRING_CACHE_SIZE = 20;
extern char **string_cache;
bool string_cache_allocate();
// The four fixed blocks of start-up: string cache, sprite table, actor pool, placement store.
// False when any of them cannot be had.
bool fixed_blocks_allocate();

// ---- Main window and panel ---------------------------------------------------------------

extern SDL_Window *main_window;

// The status panel's place: a region in the top right corner of the main window that the
// slope never shows through. Null before it exists.
struct panel_window {
    rect area;
};
extern panel_window *status_window;

extern int16_t screen_width, screen_height;
// The game's scale (scale.h): the one in use once the main window exists, before it the one
// the display and the profile would give it.
int display_scale_now();
extern int32_t window_active;
extern bool window_minimised;
extern bool game_active;
extern bool timer_running;

void game_active_update();
void pause_toggle();
void status_window_place();
// Between desktop full screen and the window it came from; the view follows through the size
// change that results.
void full_screen_toggle();
// Shows a window again if it is minimised and raises it: what a later start of the game asks.
void window_bring_forward(SDL_Window *window);
// Once the window is shown and its frame known: keeps window and frame inside the desktop's
// usable area, so no part of the slope hides under panels or beyond the screen.
void main_window_fit();

// Destroys the main window: sprites released, the quit posted. The program ends when the
// event loop sees it.
void main_window_destroy();

// ---- Events ------------------------------------------------------------------------------

union SDL_Event;

// One event of the main window (keys, characters, pointer, activation, size, paint, close).
// Events of any other window are left alone.
void main_window_event(const SDL_Event &event);
// The window an event of SDL's belongs to; 0 when it names none.
uint32_t event_window_id(const SDL_Event &event);
void game_restart();

extern bool pointer_known;
extern int16_t pointer_x, pointer_y;

// The game's key code (play/keys.h) of a key press; KEY_NONE for keys the game does not know.
int game_key_of(int sdl_scancode, int sdl_keycode, int sdl_modifiers);
// A press of a game key: the key table decides, the shell carries out the restart, pause or
// minimise it asks for and shows a new pose at once.
void key_down(int game_key);
void character(char c);
void pointer_move(int16_t x, int16_t y);
void left_button_down();

// ---- What the window shows (display.cpp) -------------------------------------------------

struct surface;
// The window's own surface, what reaches the screen, in screen pixels. At scale 1 the redraw
// draws into it directly (window_surface is this surface); at a larger scale window_surface
// is a surface of game pixels, scaled up into this one as it is presented.
extern surface *screen_surface;
// After the window is made and whenever its size changes: the window's surface wrapped anew
// and the game's surface sized to it. False when either cannot be had.
bool window_surfaces_make();
void window_surfaces_drop();
// The window's client area in game pixels: its size divided by the scale.
rect game_client_rect();

// Brings the painted parts of the window to the screen (the status panel on top).
void present_window();
// Asks for the whole main window to be painted (filled white, then every actor drawn); the
// paint happens when the event in hand is done, or at once through paint_now().
void repaint_window();
void paint_now();
// Draws the status panel and shows it in its corner.
void status_repaint();

// ---- Timer -------------------------------------------------------------------------------

// The SDL event type of a request from another start to come to the front; registered at
// start-up.
extern uint32_t raise_event_type;
// Runs the tick if the game is active; the event loop calls it whenever a tick is due.
void tick_callback();

// ---- Message boxes -----------------------------------------------------------------------

// Shows the internal-check box; set by the shell once the windows exist.
extern void (*check_report_handler)(const char *source, unsigned line);
void check_report_box(const char *source, unsigned line);

// ---- Single instance ---------------------------------------------------------------------

// Claims the per-user channel. If another game holds it, asks that game to come to the front
// and returns false. A channel left by a game that died is taken over.
bool single_instance_claim();
void single_instance_release();
