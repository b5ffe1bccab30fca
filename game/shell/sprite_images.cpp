// The sprite images inside the program: each XPM file is a C array that the build includes,
// so the images ship with the binary the way resources would.
#include "shell/sprite_images.h"

#include <SDL_image.h>

#include "shell/surface.h"

#include "assets/sprites/01.xpm"
#include "assets/sprites/02.xpm"
#include "assets/sprites/03.xpm"
#include "assets/sprites/04.xpm"
#include "assets/sprites/05.xpm"
#include "assets/sprites/06.xpm"
#include "assets/sprites/07.xpm"
#include "assets/sprites/08.xpm"
#include "assets/sprites/09.xpm"
#include "assets/sprites/10.xpm"
#include "assets/sprites/11.xpm"
#include "assets/sprites/12.xpm"
#include "assets/sprites/13.xpm"
#include "assets/sprites/14.xpm"
#include "assets/sprites/15.xpm"
#include "assets/sprites/16.xpm"
#include "assets/sprites/17.xpm"
#include "assets/sprites/18.xpm"
#include "assets/sprites/19.xpm"
#include "assets/sprites/20.xpm"
#include "assets/sprites/21.xpm"
#include "assets/sprites/22.xpm"
#include "assets/sprites/23.xpm"
#include "assets/sprites/24.xpm"
#include "assets/sprites/25.xpm"
#include "assets/sprites/26.xpm"
#include "assets/sprites/27.xpm"
#include "assets/sprites/28.xpm"
#include "assets/sprites/29.xpm"
#include "assets/sprites/30.xpm"
#include "assets/sprites/31.xpm"
#include "assets/sprites/32.xpm"
#include "assets/sprites/33.xpm"
#include "assets/sprites/34.xpm"
#include "assets/sprites/35.xpm"
#include "assets/sprites/36.xpm"
#include "assets/sprites/37.xpm"
#include "assets/sprites/38.xpm"
#include "assets/sprites/39.xpm"
#include "assets/sprites/40.xpm"
#include "assets/sprites/41.xpm"
#include "assets/sprites/42.xpm"
#include "assets/sprites/43.xpm"
#include "assets/sprites/44.xpm"
#include "assets/sprites/45.xpm"
#include "assets/sprites/46.xpm"
#include "assets/sprites/47.xpm"
#include "assets/sprites/48.xpm"
#include "assets/sprites/49.xpm"
#include "assets/sprites/50.xpm"
#include "assets/sprites/51.xpm"
#include "assets/sprites/52.xpm"
#include "assets/sprites/53.xpm"
#include "assets/sprites/54.xpm"
#include "assets/sprites/55.xpm"
#include "assets/sprites/56.xpm"
#include "assets/sprites/57.xpm"
#include "assets/sprites/58.xpm"
#include "assets/sprites/59.xpm"
#include "assets/sprites/60.xpm"
#include "assets/sprites/61.xpm"
#include "assets/sprites/62.xpm"
#include "assets/sprites/63.xpm"
#include "assets/sprites/64.xpm"
#include "assets/sprites/65.xpm"
#include "assets/sprites/66.xpm"
#include "assets/sprites/67.xpm"
#include "assets/sprites/68.xpm"
#include "assets/sprites/69.xpm"
#include "assets/sprites/70.xpm"
#include "assets/sprites/71.xpm"
#include "assets/sprites/72.xpm"
#include "assets/sprites/73.xpm"
#include "assets/sprites/74.xpm"
#include "assets/sprites/75.xpm"
#include "assets/sprites/76.xpm"
#include "assets/sprites/77.xpm"
#include "assets/sprites/78.xpm"
#include "assets/sprites/79.xpm"
#include "assets/sprites/80.xpm"
#include "assets/sprites/81.xpm"
#include "assets/sprites/82.xpm"
#include "assets/sprites/83.xpm"
#include "assets/sprites/84.xpm"
#include "assets/sprites/85.xpm"
#include "assets/sprites/86.xpm"
#include "assets/sprites/87.xpm"
#include "assets/sprites/88.xpm"
#include "assets/sprites/89.xpm"

namespace {

// Indexed directly by sprite id: slot 0 holds null so that ids can start at 1 without subtracting.
// Position is the only link between an id and its picture, so an array inserted or left out in the
// middle shifts every later id. The first row, for example, holds slots 0 to 5, which makes the
// first entry of the second row id 6. If SPRITE_IMAGE_COUNT grows without a new entry here, the
// added slots are null; if it shrinks, the initialiser no longer fits and the build stops.
const char *const *const xpm_arrays[SPRITE_IMAGE_COUNT + 1] = {
    nullptr,       sprite_01_xpm, sprite_02_xpm, sprite_03_xpm, sprite_04_xpm, sprite_05_xpm,
    sprite_06_xpm, sprite_07_xpm, sprite_08_xpm, sprite_09_xpm, sprite_10_xpm, sprite_11_xpm,
    sprite_12_xpm, sprite_13_xpm, sprite_14_xpm, sprite_15_xpm, sprite_16_xpm, sprite_17_xpm,
    sprite_18_xpm, sprite_19_xpm, sprite_20_xpm, sprite_21_xpm, sprite_22_xpm, sprite_23_xpm,
    sprite_24_xpm, sprite_25_xpm, sprite_26_xpm, sprite_27_xpm, sprite_28_xpm, sprite_29_xpm,
    sprite_30_xpm, sprite_31_xpm, sprite_32_xpm, sprite_33_xpm, sprite_34_xpm, sprite_35_xpm,
    sprite_36_xpm, sprite_37_xpm, sprite_38_xpm, sprite_39_xpm, sprite_40_xpm, sprite_41_xpm,
    sprite_42_xpm, sprite_43_xpm, sprite_44_xpm, sprite_45_xpm, sprite_46_xpm, sprite_47_xpm,
    sprite_48_xpm, sprite_49_xpm, sprite_50_xpm, sprite_51_xpm, sprite_52_xpm, sprite_53_xpm,
    sprite_54_xpm, sprite_55_xpm, sprite_56_xpm, sprite_57_xpm, sprite_58_xpm, sprite_59_xpm,
    sprite_60_xpm, sprite_61_xpm, sprite_62_xpm, sprite_63_xpm, sprite_64_xpm, sprite_65_xpm,
    sprite_66_xpm, sprite_67_xpm, sprite_68_xpm, sprite_69_xpm, sprite_70_xpm, sprite_71_xpm,
    sprite_72_xpm, sprite_73_xpm, sprite_74_xpm, sprite_75_xpm, sprite_76_xpm, sprite_77_xpm,
    sprite_78_xpm, sprite_79_xpm, sprite_80_xpm, sprite_81_xpm, sprite_82_xpm, sprite_83_xpm,
    sprite_84_xpm, sprite_85_xpm, sprite_86_xpm, sprite_87_xpm, sprite_88_xpm, sprite_89_xpm,
};

} // namespace

// Gives the XPM text lines of a sprite as they lie in the program. The arrays live as long as the
// program does, so the caller neither frees nor changes them.
const char *const *sprite_xpm(int id) {
    // The upper bound itself is a valid id, because the table has one slot more than the count. Id
    // 0 would find the null slot anyway; a negative or larger id would read outside the table.
    if (id < 1 || id > SPRITE_IMAGE_COUNT) return nullptr;
    return xpm_arrays[id];
}

// Decodes the sprite afresh on each call and keeps no copy, so the caller owns the SDL surface and
// frees it. Null means either an id outside the table or an array that SDL_image could not decode.
SDL_Surface *sprite_image_read(int id) {
    const char *const *xpm = sprite_xpm(id);
    // An unknown id ends here without reaching SDL_image, so SDL's error text says nothing about
    // it.
    if (xpm == nullptr) return nullptr;
    // SDL2_image only reads the array; its parameter merely lacks the const.
    return IMG_ReadXPMFromArray(const_cast<char **>(xpm));
}

// Takes a sprite from its id to the shell's own surface type: decode, ask whether a surface of
// that size may be made, then hand the picture over.
surface *sprite_image_load(int id) {
    SDL_Surface *image = sprite_image_read(id);
    // The null test has to come first, since the size is read from the decoded image. A failed
    // read skips this block and goes on to surface_adopt as null.
    if (image != nullptr && surface_creation_refused(image->w, image->h)) {
        // On this path nobody else receives the image, so it would leak if it were not freed here.
        SDL_FreeSurface(image);
        return nullptr;
    }
    return surface_adopt(image);
}
