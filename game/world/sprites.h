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

// The ids of the scenery the game places by sprite. Figures, chairs, monsters and burning
// trees are placed by appearance (appearance_sprite, world/actor.h); the gate flags' ids are
// the gates' states (play/runs.h).
constexpr uint16_t SPRITE_SNOW_PATCH = 27;
constexpr uint16_t SPRITE_ROCK = 45;
constexpr uint16_t SPRITE_STUMP = 46;
constexpr uint16_t SPRITE_SMALL_BUMP = 47;
constexpr uint16_t SPRITE_LARGE_BUMP = 48;
constexpr uint16_t SPRITE_TREE = 49; // the small decorated evergreen
constexpr uint16_t SPRITE_DEAD_TREE = 50;
constexpr uint16_t SPRITE_TALL_TREE = 51;
constexpr uint16_t SPRITE_RAMP = 52;
constexpr uint16_t SPRITE_TITLE = 53;
constexpr uint16_t SPRITE_VERSION = 54;
constexpr uint16_t SPRITE_KEYPAD_HELP = 55;
constexpr uint16_t SPRITE_KEYS_HELP = 56;
constexpr uint16_t SPRITE_START_BANNER_LEFT = 57; // stands at a run's left end, points right
constexpr uint16_t SPRITE_START_BANNER_RIGHT = 58;
constexpr uint16_t SPRITE_FINISH_BANNER_LEFT = 59;
constexpr uint16_t SPRITE_FINISH_BANNER_RIGHT = 60;
constexpr uint16_t SPRITE_SLALOM_SIGN = 61;
constexpr uint16_t SPRITE_TREE_SLALOM_SIGN = 62;
constexpr uint16_t SPRITE_FREESTYLE_SIGN = 63;
constexpr uint16_t SPRITE_LIFT_TOWER = 64;
constexpr uint16_t SPRITE_PUDDLE = 82;
constexpr uint16_t SPRITE_STUMP_REMAINS = 86;

// Allocated at start-up; record 0 stays empty, 1..89 are valid once the images are loaded.
extern sprite *sprite_table;

// Flat sprites lie on the snow and are painted beneath the figures standing on them.
bool sprite_is_flat(uint16_t id);

// Sprites at most this wide live in the narrow strips, wider ones in the wide strips.
constexpr int16_t NARROW_STRIP_WIDTH = 32;

// The strips every sprite is drawn from: each strip pair holds its sprites stacked top to
// bottom in id order, each starting at column 0, the image in one and the mask in the other.
extern surface *narrow_image_strip;
extern surface *narrow_mask_strip;
extern surface *wide_image_strip;
extern surface *wide_mask_strip;
// The redraw's composition surface (its size is offscreen_width x offscreen_height).
extern surface *offscreen;

// Shown when the images cannot be loaded or the strips cannot be made.
extern const char *const SPRITE_LOAD_FAILURE_TEXT;

// At window creation: keeps `window` as window_surface and loads the catalogue. False without
// a window (no message) or when loading fails (after the fatal warning); either way the caller
// then releases the catalogue, which frees whatever was made before the failure.
bool sprites_init(surface *window);
// Loads all 89 images twice, once to size the strips and once to fill them, and fills the
// sprite table; false at the first image that cannot be loaded or surface that cannot be made.
bool sprites_load(surface *window);
// At window destruction: forgets window_surface, stops the timer and frees the strips and the
// composition surface. Harmless to call again.
void sprites_release();

// The sizes of the 89 images, indexed by id (0 is 0 x 0). The loader checks the images
// against them; tests without images fill the table from them.
struct sprite_size {
    int16_t width;
    int16_t height;
};
extern const sprite_size sprite_sizes[SPRITE_COUNT];

// Fills width, height and area of records 1..89 from sprite_sizes, with no images.
void sprite_table_fill_sizes();
