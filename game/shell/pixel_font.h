// The small pixel font built into the program: printable ASCII in 5 x 9 dots, for a system
// that has no font file at all, so the status panel and the message boxes still have text.
#pragma once

constexpr int PIXEL_GLYPH_WIDTH = 5;
constexpr int PIXEL_GLYPH_ROWS = 9; // 7 above the baseline, 2 below for descenders
constexpr char PIXEL_FIRST = ' ', PIXEL_LAST = '~';

// True when the dot at column x (0..4), row y (0..8) of character c is set. Characters
// outside ' '..'~' have no dots.
bool pixel_glyph_dot(char c, int x, int y);
