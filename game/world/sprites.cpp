/*
 * Loads the sprite bitmaps and packs them into two pairs of tall strips, narrow and wide, each
 * pair an image and a mask. A sprite record then holds its size, its strips and its first row
 * there, which is what the redraw copies from. sprites_init clears the globals and runs the load;
 * sprites_release undoes it. The sprite table itself must be allocated beforehand.
 */
#include "world/sprites.h"

#include "shell/platform.h"
#include "world/redraw.h"

sprite *sprite_table;

// Image and mask strips of a pair share one layout, so a single strip_y serves both.
surface *narrow_image_strip;
surface *narrow_mask_strip;
surface *wide_image_strip;
surface *wide_mask_strip;
surface *offscreen;

const char *const SPRITE_LOAD_FAILURE_TEXT =
    "Whoa, like, can't load bitmaps!  Yer outa memory, duuude!";

bool sprite_is_flat(uint16_t id) {
    return id == SPRITE_SNOW_PATCH || id == SPRITE_PUDDLE;
}

// Gives the records their sizes from the list without loading a bitmap, enough to compute
// rectangles. Record 0, the empty sprite, is skipped.
void sprite_table_fill_sizes() {
    for (int id = 1; id < SPRITE_COUNT; ++id) {
        sprite &s = sprite_table[id];
        s.width = sprite_sizes[id].width;
        s.height = sprite_sizes[id].height;
        s.area = static_cast<int16_t>(s.width * s.height);
    }
}

namespace {

// A size cut down to a multiple of 64, plus 64: room for the largest sprite with some to spare.
int16_t scratch_size(int16_t largest) {
    // A largest size of 90 gives 64 + 64 = 128; an exact 64 also gives 128.
    return static_cast<int16_t>((largest & ~63) + 64);
}

void free_surface(surface *&s) {
    surface_destroy(s);
    s = nullptr;
}

} // namespace

// On failure the surfaces made so far stay in the globals, where sprites_release finds them.
bool sprites_load(surface *window) {
    VOK_CHECK(window != nullptr);
    VOK_CHECK(sprite_table != nullptr);
    sprite_table[0] = sprite{};

    // First pass: the strip sizes.
    int16_t largest_width = 0, largest_height = 0;
    int16_t narrow_total = 0, wide_total = 0;
    // The strips need their full height before anything is copied in, so each image is loaded once
    // just to be measured and freed at once.
    for (int id = 1; id < SPRITE_COUNT; ++id) {
        surface *image = sprite_image_load(id);
        if (image == nullptr) return false;
        const auto w = static_cast<int16_t>(surface_width(image));
        const auto h = static_cast<int16_t>(surface_height(image));
        surface_destroy(image);
        if (w > largest_width) largest_width = w;
        if (h > largest_height) largest_height = h;
        // The second pass must sort by the same width test, or a strip's rows would not match its
        // height.
        int16_t &total = w <= NARROW_STRIP_WIDTH ? narrow_total : wide_total;
        total = static_cast<int16_t>(total + h);
    }

    narrow_image_strip = surface_create(NARROW_STRIP_WIDTH, narrow_total);
    if (narrow_image_strip == nullptr) return false;
    narrow_mask_strip = surface_create(NARROW_STRIP_WIDTH, narrow_total);
    if (narrow_mask_strip == nullptr) return false;
    wide_image_strip = surface_create(largest_width, wide_total);
    if (wide_image_strip == nullptr) return false;
    wide_mask_strip = surface_create(largest_width, wide_total);
    if (wide_mask_strip == nullptr) return false;

    // Second pass: the records and the strips' contents.
    int16_t narrow_rows = 0, wide_rows = 0;
    for (int id = 1; id < SPRITE_COUNT; ++id) {
        surface *image = sprite_image_load(id);
        if (image == nullptr) return false;
        sprite &s = sprite_table[id];
        s.width = static_cast<int16_t>(surface_width(image));
        s.height = static_cast<int16_t>(surface_height(image));
        s.area = static_cast<int16_t>(s.width * s.height);
        // Every contact on the slope follows from the sizes; an image drawn at another size
        // than the list says is a broken asset.
        VOK_CHECK(s.width == sprite_sizes[id].width && s.height == sprite_sizes[id].height);
        const bool narrow = s.width <= NARROW_STRIP_WIDTH;
        int16_t &rows = narrow ? narrow_rows : wide_rows;
        // Sprites stack from the top: narrow heights of 20 and then 30 get rows 0 and 20, and the
        // next starts at 50.
        s.strip_y = rows;
        rows = static_cast<int16_t>(rows + s.height);
        s.image = narrow ? narrow_image_strip : wide_image_strip;
        s.mask = narrow ? narrow_mask_strip : wide_mask_strip;
        surface_copy(s.image, 0, s.strip_y, image, 0, 0, s.width, s.height);
        surface_make_mask(s.mask, 0, s.strip_y, image, 0, 0, s.width, s.height);
        surface_destroy(image);
    }

    offscreen = surface_create(scratch_size(largest_width), scratch_size(largest_height));
    if (offscreen == nullptr) return false;
    offscreen_width = static_cast<int16_t>(surface_width(offscreen));
    offscreen_height = static_cast<int16_t>(surface_height(offscreen));
    return true;
}

bool sprites_init(surface *window) {
    window_surface = window;
    if (window_surface == nullptr) return false;
    // Nothing is freed here, so an earlier set must be released first. Nulling them means a load
    // that stops halfway leaves each pointer either null or owning a surface.
    narrow_image_strip = narrow_mask_strip = nullptr;
    wide_image_strip = wide_mask_strip = nullptr;
    offscreen = nullptr;
    offscreen_width = offscreen_height = 0;
    if (sprites_load(window_surface)) return true;
    fatal_warning(SPRITE_LOAD_FAILURE_TEXT);
    return false;
}

void sprites_release() {
    window_surface = nullptr;
    // The tick redraws from the strips, so the timer has to stop before they are freed.
    timer_stop();
    free_surface(narrow_image_strip);
    free_surface(wide_image_strip);
    free_surface(narrow_mask_strip);
    free_surface(wide_mask_strip);
    free_surface(offscreen);
    // At 0 x 0, offscreen_reserve creates a new surface for the next group instead of counting on
    // the freed one.
    offscreen_width = offscreen_height = 0;
    // The records must not point at freed strips; sizes stay, they are facts of the images.
    if (sprite_table != nullptr)
        for (int id = 0; id < SPRITE_COUNT; ++id)
            sprite_table[id].image = sprite_table[id].mask = nullptr;
}
