// The sprite catalogue: the 89 images the slope is drawn with, by id 1..89.
#pragma once

#include <cstdint>

struct surface;

struct sprite {
    surface *image;  // colour strip holding the image
    surface *mask;   // strip whose opaque pixels mark the sprite's shape
    int16_t strip_y; // first row of the sprite in both strips (column 0)
    int16_t width;
    int16_t height;
    int16_t area; // width * height
};

constexpr int SPRITE_COUNT = 90; // ids 0..89; record 0 is the empty sprite

// Allocated at start-up; record 0 stays empty, 1..89 are valid once the images are loaded.
extern sprite *sprite_table;

// Flat sprites lie on the snow and are painted beneath the figures standing on them.
bool sprite_is_flat(uint16_t id);

// The sizes of the 89 images, indexed by id (0 is 0 x 0). The loader checks the images
// against them; tests without images fill the table from them.
struct sprite_size {
    int16_t width;
    int16_t height;
};
extern const sprite_size sprite_sizes[SPRITE_COUNT];

// Fills width, height and area of records 1..89 from sprite_sizes, with no images.
void sprite_table_fill_sizes();
