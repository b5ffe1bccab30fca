// Where the main window was when the game last ended: its place and size as a window, and
// whether it was full screen, kept in the profile's [Vok] section (`Window=X Y WIDTH HEIGHT`,
// the client area in screen pixels, and `FullScreen=0/1`) and given back at the next start on
// a screen that exists then.
#pragma once

#include <SDL.h>

// The window's borders as the window manager draws them; all 0 before the window is shown.
struct window_borders {
    int top, left, bottom, right;
};

// The place saved by the last game; false when there is none (or it is no place).
bool window_place_saved(SDL_Rect &client, bool &full_screen);
// A saved client area moved and shrunk onto the screen that holds its middle (the first
// screen when none does, as when the screen it was on has been unplugged since), frame and
// all inside that screen's usable area, at least the smallest size and a whole number of game
// pixels.
SDL_Rect window_place_clamped(SDL_Rect client, const window_borders &borders);
// Follows the window's place while it is a window (not full screen, minimised or maximised),
// which full screen gives back when it ends.
void window_place_note();
// Saves the place in the profile; before the main window goes.
void window_place_save();
