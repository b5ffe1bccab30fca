// The integer scale of the game on the screen: the logic works in game pixels, and every game
// pixel shows as a square of N x N screen pixels, so the pixel art stays sharp on screens with
// many lines and the slope shows about as much as on a 1080-line screen.
#pragma once

#include <cstddef>

#include "world/rect.h"

// The smallest window in game pixels (frame included), whatever the scale.
constexpr int MIN_WINDOW_WIDTH = 320, MIN_WINDOW_HEIGHT = 300;

// The scale in use, chosen once at start-up; 1 until then.
extern int display_scale;

// The scale for a desktop whose usable area is usable_width x usable_height: `configured`
// when it is 1 or more, else one step per 1000 lines (2 on 2160 lines, 1 on 1080 and 1440).
// Never so large that the smallest window would not fit the usable area, and never below 1.
int scale_choose(int usable_width, int usable_height, int configured);
// The player's choice, the `Scale` key of the profile's text: a whole number of at least 1,
// with blanks around it; anything else (0, nothing, a sign, letters, an absurd number) leaves
// the choice to the display and gives 0.
int scale_from_text(const char *text);
// The player's choice read from the profile (the game's section of zindle.ini); 0 when there
// is none.
int scale_configured();

// A rectangle of game pixels as the screen pixels that show it.
rect scale_rect_up(const rect &r, int n);
// A screen coordinate as the game pixel that shows there (rounding toward minus infinity, so
// the pixels left of and above the window stay outside it).
int scale_point_down(int v, int n);
