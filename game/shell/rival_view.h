// The rival on the screen. It is drawn onto the window's surface only for the moment an update
// sends it to the screen, and the pixels it covered are put back at once, so the surfaces the
// redraw composes in always hold the world alone and the redraw never sees the rival.
#pragma once

#include <SDL.h>

// Before an update of the rectangles rects[0..n): draws the rival where it is now, if it is to
// be seen, and adds to rects what the screen needs besides (where it was and where it is; room
// for two more). `whole`: the update sends the whole window, and rects may be null.
void rival_overlay_put(SDL_Rect *rects, int &n, bool whole);
// After the update: the window's surface without the rival again.
void rival_overlay_lift();
// The shell's part of the rival's key: on or off, remembered in the profile, shown at once.
void rival_toggle();
// The player's choice from the profile (`Rival` in the game's section; on unless it is 0).
void rival_choice_read();

// How the rival looks: every other pixel of its sprite's figure left out, the rest in a pale
// colour, and only on the snow, so the real figure and everything on the slope lie over it.
constexpr uint32_t RIVAL_COLOUR = 0x808080;
