// The 89 sprite images, compiled into the program as the XPM arrays of game/assets/sprites/.
#pragma once

#include <SDL.h>

constexpr int SPRITE_IMAGE_COUNT = 89; // ids 1..89

// The XPM array of image id, or null for an id outside 1..89.
const char *const *sprite_xpm(int id);

// Image id decoded by SDL2_image, in the format it chooses; null when it cannot be had. The
// caller frees it.
SDL_Surface *sprite_image_read(int id);
