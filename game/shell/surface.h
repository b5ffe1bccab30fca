// Inside the surfaces of the platform seam: shell code wraps SDL surfaces as `surface` handles
// and reaches the SDL surface behind a handle (for text drawing and for pushing the window
// surface to the screen).
#pragma once

#include <SDL.h>

#include "shell/platform.h"

// The one format of every surface the game makes: 32 bits, 0x00RRGGBB in native byte order.
constexpr Uint32 SURFACE_FORMAT = SDL_PIXELFORMAT_XRGB8888;

struct surface {
    SDL_Surface *sdl;
    bool owned;    // surface_destroy frees sdl too
    bool has_hole; // writes never touch `hole` (the status panel's corner of the window)
    SDL_Rect hole;
};

// A handle on an SDL surface the shell keeps (the window's); surface_destroy frees only the
// handle. The window surface may be in another format: every operation copes, the ones in
// the one format are the fast ones.
surface *surface_wrap(SDL_Surface *sdl);
// Takes over an SDL surface, converted to the one format; frees it in any case. Null when
// sdl is null or the conversion fails.
surface *surface_adopt(SDL_Surface *sdl);
// Writes to s leave the hole untouched from now on; null removes it.
void surface_set_hole(surface *s, const SDL_Rect *hole);

// Shows w x h game pixels from (sx, sy) of src at n times their size on dst: game pixel (x, y)
// becomes the n x n square at (x * n, y * n), nearest neighbour, so the pixel art stays sharp.
// Clipped to both surfaces; dst's hole stays untouched.
void surface_copy_scaled(surface *dst, const surface *src, int sx, int sy, int w, int h, int n);

// True when a test refuses a surface of this size (surface_refusal).
bool surface_creation_refused(int width, int height);
