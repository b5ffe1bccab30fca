// The sprite images inside the program: each XPM file is a C array that the build includes,
// so the images ship with the binary the way resources would.
//
// While the art is still being drawn a build may lack some files; such an id then fails to
// load, which the catalogue reports like any other missing image.
#include "shell/sprite_images.h"

#include <SDL_image.h>

#include "shell/surface.h"

#if __has_include("assets/sprites/01.xpm")
#include "assets/sprites/01.xpm"
#define XPM_01 sprite_01_xpm
#else
#define XPM_01 nullptr
#endif

#if __has_include("assets/sprites/02.xpm")
#include "assets/sprites/02.xpm"
#define XPM_02 sprite_02_xpm
#else
#define XPM_02 nullptr
#endif

#if __has_include("assets/sprites/03.xpm")
#include "assets/sprites/03.xpm"
#define XPM_03 sprite_03_xpm
#else
#define XPM_03 nullptr
#endif

#if __has_include("assets/sprites/04.xpm")
#include "assets/sprites/04.xpm"
#define XPM_04 sprite_04_xpm
#else
#define XPM_04 nullptr
#endif

#if __has_include("assets/sprites/05.xpm")
#include "assets/sprites/05.xpm"
#define XPM_05 sprite_05_xpm
#else
#define XPM_05 nullptr
#endif

#if __has_include("assets/sprites/06.xpm")
#include "assets/sprites/06.xpm"
#define XPM_06 sprite_06_xpm
#else
#define XPM_06 nullptr
#endif

#if __has_include("assets/sprites/07.xpm")
#include "assets/sprites/07.xpm"
#define XPM_07 sprite_07_xpm
#else
#define XPM_07 nullptr
#endif

#if __has_include("assets/sprites/08.xpm")
#include "assets/sprites/08.xpm"
#define XPM_08 sprite_08_xpm
#else
#define XPM_08 nullptr
#endif

#if __has_include("assets/sprites/09.xpm")
#include "assets/sprites/09.xpm"
#define XPM_09 sprite_09_xpm
#else
#define XPM_09 nullptr
#endif

#if __has_include("assets/sprites/10.xpm")
#include "assets/sprites/10.xpm"
#define XPM_10 sprite_10_xpm
#else
#define XPM_10 nullptr
#endif

#if __has_include("assets/sprites/11.xpm")
#include "assets/sprites/11.xpm"
#define XPM_11 sprite_11_xpm
#else
#define XPM_11 nullptr
#endif

#if __has_include("assets/sprites/12.xpm")
#include "assets/sprites/12.xpm"
#define XPM_12 sprite_12_xpm
#else
#define XPM_12 nullptr
#endif

#if __has_include("assets/sprites/13.xpm")
#include "assets/sprites/13.xpm"
#define XPM_13 sprite_13_xpm
#else
#define XPM_13 nullptr
#endif

#if __has_include("assets/sprites/14.xpm")
#include "assets/sprites/14.xpm"
#define XPM_14 sprite_14_xpm
#else
#define XPM_14 nullptr
#endif

#if __has_include("assets/sprites/15.xpm")
#include "assets/sprites/15.xpm"
#define XPM_15 sprite_15_xpm
#else
#define XPM_15 nullptr
#endif

#if __has_include("assets/sprites/16.xpm")
#include "assets/sprites/16.xpm"
#define XPM_16 sprite_16_xpm
#else
#define XPM_16 nullptr
#endif

#if __has_include("assets/sprites/17.xpm")
#include "assets/sprites/17.xpm"
#define XPM_17 sprite_17_xpm
#else
#define XPM_17 nullptr
#endif

#if __has_include("assets/sprites/18.xpm")
#include "assets/sprites/18.xpm"
#define XPM_18 sprite_18_xpm
#else
#define XPM_18 nullptr
#endif

#if __has_include("assets/sprites/19.xpm")
#include "assets/sprites/19.xpm"
#define XPM_19 sprite_19_xpm
#else
#define XPM_19 nullptr
#endif

#if __has_include("assets/sprites/20.xpm")
#include "assets/sprites/20.xpm"
#define XPM_20 sprite_20_xpm
#else
#define XPM_20 nullptr
#endif

#if __has_include("assets/sprites/21.xpm")
#include "assets/sprites/21.xpm"
#define XPM_21 sprite_21_xpm
#else
#define XPM_21 nullptr
#endif

#if __has_include("assets/sprites/22.xpm")
#include "assets/sprites/22.xpm"
#define XPM_22 sprite_22_xpm
#else
#define XPM_22 nullptr
#endif

#if __has_include("assets/sprites/23.xpm")
#include "assets/sprites/23.xpm"
#define XPM_23 sprite_23_xpm
#else
#define XPM_23 nullptr
#endif

#if __has_include("assets/sprites/24.xpm")
#include "assets/sprites/24.xpm"
#define XPM_24 sprite_24_xpm
#else
#define XPM_24 nullptr
#endif

#if __has_include("assets/sprites/25.xpm")
#include "assets/sprites/25.xpm"
#define XPM_25 sprite_25_xpm
#else
#define XPM_25 nullptr
#endif

#if __has_include("assets/sprites/26.xpm")
#include "assets/sprites/26.xpm"
#define XPM_26 sprite_26_xpm
#else
#define XPM_26 nullptr
#endif

#if __has_include("assets/sprites/27.xpm")
#include "assets/sprites/27.xpm"
#define XPM_27 sprite_27_xpm
#else
#define XPM_27 nullptr
#endif

#if __has_include("assets/sprites/28.xpm")
#include "assets/sprites/28.xpm"
#define XPM_28 sprite_28_xpm
#else
#define XPM_28 nullptr
#endif

#if __has_include("assets/sprites/29.xpm")
#include "assets/sprites/29.xpm"
#define XPM_29 sprite_29_xpm
#else
#define XPM_29 nullptr
#endif

#if __has_include("assets/sprites/30.xpm")
#include "assets/sprites/30.xpm"
#define XPM_30 sprite_30_xpm
#else
#define XPM_30 nullptr
#endif

#if __has_include("assets/sprites/31.xpm")
#include "assets/sprites/31.xpm"
#define XPM_31 sprite_31_xpm
#else
#define XPM_31 nullptr
#endif

#if __has_include("assets/sprites/32.xpm")
#include "assets/sprites/32.xpm"
#define XPM_32 sprite_32_xpm
#else
#define XPM_32 nullptr
#endif

#if __has_include("assets/sprites/33.xpm")
#include "assets/sprites/33.xpm"
#define XPM_33 sprite_33_xpm
#else
#define XPM_33 nullptr
#endif

#if __has_include("assets/sprites/34.xpm")
#include "assets/sprites/34.xpm"
#define XPM_34 sprite_34_xpm
#else
#define XPM_34 nullptr
#endif

#if __has_include("assets/sprites/35.xpm")
#include "assets/sprites/35.xpm"
#define XPM_35 sprite_35_xpm
#else
#define XPM_35 nullptr
#endif

#if __has_include("assets/sprites/36.xpm")
#include "assets/sprites/36.xpm"
#define XPM_36 sprite_36_xpm
#else
#define XPM_36 nullptr
#endif

#if __has_include("assets/sprites/37.xpm")
#include "assets/sprites/37.xpm"
#define XPM_37 sprite_37_xpm
#else
#define XPM_37 nullptr
#endif

#if __has_include("assets/sprites/38.xpm")
#include "assets/sprites/38.xpm"
#define XPM_38 sprite_38_xpm
#else
#define XPM_38 nullptr
#endif

#if __has_include("assets/sprites/39.xpm")
#include "assets/sprites/39.xpm"
#define XPM_39 sprite_39_xpm
#else
#define XPM_39 nullptr
#endif

#if __has_include("assets/sprites/40.xpm")
#include "assets/sprites/40.xpm"
#define XPM_40 sprite_40_xpm
#else
#define XPM_40 nullptr
#endif

#if __has_include("assets/sprites/41.xpm")
#include "assets/sprites/41.xpm"
#define XPM_41 sprite_41_xpm
#else
#define XPM_41 nullptr
#endif

#if __has_include("assets/sprites/42.xpm")
#include "assets/sprites/42.xpm"
#define XPM_42 sprite_42_xpm
#else
#define XPM_42 nullptr
#endif

#if __has_include("assets/sprites/43.xpm")
#include "assets/sprites/43.xpm"
#define XPM_43 sprite_43_xpm
#else
#define XPM_43 nullptr
#endif

#if __has_include("assets/sprites/44.xpm")
#include "assets/sprites/44.xpm"
#define XPM_44 sprite_44_xpm
#else
#define XPM_44 nullptr
#endif

#if __has_include("assets/sprites/45.xpm")
#include "assets/sprites/45.xpm"
#define XPM_45 sprite_45_xpm
#else
#define XPM_45 nullptr
#endif

#if __has_include("assets/sprites/46.xpm")
#include "assets/sprites/46.xpm"
#define XPM_46 sprite_46_xpm
#else
#define XPM_46 nullptr
#endif

#if __has_include("assets/sprites/47.xpm")
#include "assets/sprites/47.xpm"
#define XPM_47 sprite_47_xpm
#else
#define XPM_47 nullptr
#endif

#if __has_include("assets/sprites/48.xpm")
#include "assets/sprites/48.xpm"
#define XPM_48 sprite_48_xpm
#else
#define XPM_48 nullptr
#endif

#if __has_include("assets/sprites/49.xpm")
#include "assets/sprites/49.xpm"
#define XPM_49 sprite_49_xpm
#else
#define XPM_49 nullptr
#endif

#if __has_include("assets/sprites/50.xpm")
#include "assets/sprites/50.xpm"
#define XPM_50 sprite_50_xpm
#else
#define XPM_50 nullptr
#endif

#if __has_include("assets/sprites/51.xpm")
#include "assets/sprites/51.xpm"
#define XPM_51 sprite_51_xpm
#else
#define XPM_51 nullptr
#endif

#if __has_include("assets/sprites/52.xpm")
#include "assets/sprites/52.xpm"
#define XPM_52 sprite_52_xpm
#else
#define XPM_52 nullptr
#endif

#if __has_include("assets/sprites/53.xpm")
#include "assets/sprites/53.xpm"
#define XPM_53 sprite_53_xpm
#else
#define XPM_53 nullptr
#endif

#if __has_include("assets/sprites/54.xpm")
#include "assets/sprites/54.xpm"
#define XPM_54 sprite_54_xpm
#else
#define XPM_54 nullptr
#endif

#if __has_include("assets/sprites/55.xpm")
#include "assets/sprites/55.xpm"
#define XPM_55 sprite_55_xpm
#else
#define XPM_55 nullptr
#endif

#if __has_include("assets/sprites/56.xpm")
#include "assets/sprites/56.xpm"
#define XPM_56 sprite_56_xpm
#else
#define XPM_56 nullptr
#endif

#if __has_include("assets/sprites/57.xpm")
#include "assets/sprites/57.xpm"
#define XPM_57 sprite_57_xpm
#else
#define XPM_57 nullptr
#endif

#if __has_include("assets/sprites/58.xpm")
#include "assets/sprites/58.xpm"
#define XPM_58 sprite_58_xpm
#else
#define XPM_58 nullptr
#endif

#if __has_include("assets/sprites/59.xpm")
#include "assets/sprites/59.xpm"
#define XPM_59 sprite_59_xpm
#else
#define XPM_59 nullptr
#endif

#if __has_include("assets/sprites/60.xpm")
#include "assets/sprites/60.xpm"
#define XPM_60 sprite_60_xpm
#else
#define XPM_60 nullptr
#endif

#if __has_include("assets/sprites/61.xpm")
#include "assets/sprites/61.xpm"
#define XPM_61 sprite_61_xpm
#else
#define XPM_61 nullptr
#endif

#if __has_include("assets/sprites/62.xpm")
#include "assets/sprites/62.xpm"
#define XPM_62 sprite_62_xpm
#else
#define XPM_62 nullptr
#endif

#if __has_include("assets/sprites/63.xpm")
#include "assets/sprites/63.xpm"
#define XPM_63 sprite_63_xpm
#else
#define XPM_63 nullptr
#endif

#if __has_include("assets/sprites/64.xpm")
#include "assets/sprites/64.xpm"
#define XPM_64 sprite_64_xpm
#else
#define XPM_64 nullptr
#endif

#if __has_include("assets/sprites/65.xpm")
#include "assets/sprites/65.xpm"
#define XPM_65 sprite_65_xpm
#else
#define XPM_65 nullptr
#endif

#if __has_include("assets/sprites/66.xpm")
#include "assets/sprites/66.xpm"
#define XPM_66 sprite_66_xpm
#else
#define XPM_66 nullptr
#endif

#if __has_include("assets/sprites/67.xpm")
#include "assets/sprites/67.xpm"
#define XPM_67 sprite_67_xpm
#else
#define XPM_67 nullptr
#endif

#if __has_include("assets/sprites/68.xpm")
#include "assets/sprites/68.xpm"
#define XPM_68 sprite_68_xpm
#else
#define XPM_68 nullptr
#endif

#if __has_include("assets/sprites/69.xpm")
#include "assets/sprites/69.xpm"
#define XPM_69 sprite_69_xpm
#else
#define XPM_69 nullptr
#endif

#if __has_include("assets/sprites/70.xpm")
#include "assets/sprites/70.xpm"
#define XPM_70 sprite_70_xpm
#else
#define XPM_70 nullptr
#endif

#if __has_include("assets/sprites/71.xpm")
#include "assets/sprites/71.xpm"
#define XPM_71 sprite_71_xpm
#else
#define XPM_71 nullptr
#endif

#if __has_include("assets/sprites/72.xpm")
#include "assets/sprites/72.xpm"
#define XPM_72 sprite_72_xpm
#else
#define XPM_72 nullptr
#endif

#if __has_include("assets/sprites/73.xpm")
#include "assets/sprites/73.xpm"
#define XPM_73 sprite_73_xpm
#else
#define XPM_73 nullptr
#endif

#if __has_include("assets/sprites/74.xpm")
#include "assets/sprites/74.xpm"
#define XPM_74 sprite_74_xpm
#else
#define XPM_74 nullptr
#endif

#if __has_include("assets/sprites/75.xpm")
#include "assets/sprites/75.xpm"
#define XPM_75 sprite_75_xpm
#else
#define XPM_75 nullptr
#endif

#if __has_include("assets/sprites/76.xpm")
#include "assets/sprites/76.xpm"
#define XPM_76 sprite_76_xpm
#else
#define XPM_76 nullptr
#endif

#if __has_include("assets/sprites/77.xpm")
#include "assets/sprites/77.xpm"
#define XPM_77 sprite_77_xpm
#else
#define XPM_77 nullptr
#endif

#if __has_include("assets/sprites/78.xpm")
#include "assets/sprites/78.xpm"
#define XPM_78 sprite_78_xpm
#else
#define XPM_78 nullptr
#endif

#if __has_include("assets/sprites/79.xpm")
#include "assets/sprites/79.xpm"
#define XPM_79 sprite_79_xpm
#else
#define XPM_79 nullptr
#endif

#if __has_include("assets/sprites/80.xpm")
#include "assets/sprites/80.xpm"
#define XPM_80 sprite_80_xpm
#else
#define XPM_80 nullptr
#endif

#if __has_include("assets/sprites/81.xpm")
#include "assets/sprites/81.xpm"
#define XPM_81 sprite_81_xpm
#else
#define XPM_81 nullptr
#endif

#if __has_include("assets/sprites/82.xpm")
#include "assets/sprites/82.xpm"
#define XPM_82 sprite_82_xpm
#else
#define XPM_82 nullptr
#endif

#if __has_include("assets/sprites/83.xpm")
#include "assets/sprites/83.xpm"
#define XPM_83 sprite_83_xpm
#else
#define XPM_83 nullptr
#endif

#if __has_include("assets/sprites/84.xpm")
#include "assets/sprites/84.xpm"
#define XPM_84 sprite_84_xpm
#else
#define XPM_84 nullptr
#endif

#if __has_include("assets/sprites/85.xpm")
#include "assets/sprites/85.xpm"
#define XPM_85 sprite_85_xpm
#else
#define XPM_85 nullptr
#endif

#if __has_include("assets/sprites/86.xpm")
#include "assets/sprites/86.xpm"
#define XPM_86 sprite_86_xpm
#else
#define XPM_86 nullptr
#endif

#if __has_include("assets/sprites/87.xpm")
#include "assets/sprites/87.xpm"
#define XPM_87 sprite_87_xpm
#else
#define XPM_87 nullptr
#endif

#if __has_include("assets/sprites/88.xpm")
#include "assets/sprites/88.xpm"
#define XPM_88 sprite_88_xpm
#else
#define XPM_88 nullptr
#endif

#if __has_include("assets/sprites/89.xpm")
#include "assets/sprites/89.xpm"
#define XPM_89 sprite_89_xpm
#else
#define XPM_89 nullptr
#endif

namespace {

const char *const *const xpm_arrays[SPRITE_IMAGE_COUNT + 1] = {
    nullptr, XPM_01, XPM_02, XPM_03, XPM_04, XPM_05, XPM_06, XPM_07, XPM_08, XPM_09, XPM_10, XPM_11,
    XPM_12,  XPM_13, XPM_14, XPM_15, XPM_16, XPM_17, XPM_18, XPM_19, XPM_20, XPM_21, XPM_22, XPM_23,
    XPM_24,  XPM_25, XPM_26, XPM_27, XPM_28, XPM_29, XPM_30, XPM_31, XPM_32, XPM_33, XPM_34, XPM_35,
    XPM_36,  XPM_37, XPM_38, XPM_39, XPM_40, XPM_41, XPM_42, XPM_43, XPM_44, XPM_45, XPM_46, XPM_47,
    XPM_48,  XPM_49, XPM_50, XPM_51, XPM_52, XPM_53, XPM_54, XPM_55, XPM_56, XPM_57, XPM_58, XPM_59,
    XPM_60,  XPM_61, XPM_62, XPM_63, XPM_64, XPM_65, XPM_66, XPM_67, XPM_68, XPM_69, XPM_70, XPM_71,
    XPM_72,  XPM_73, XPM_74, XPM_75, XPM_76, XPM_77, XPM_78, XPM_79, XPM_80, XPM_81, XPM_82, XPM_83,
    XPM_84,  XPM_85, XPM_86, XPM_87, XPM_88, XPM_89,
};

} // namespace

const char *const *sprite_xpm(int id) {
    if (id < 1 || id > SPRITE_IMAGE_COUNT) return nullptr;
    return xpm_arrays[id];
}

SDL_Surface *sprite_image_read(int id) {
    const char *const *xpm = sprite_xpm(id);
    if (xpm == nullptr) return nullptr;
    // SDL2_image only reads the array; its parameter merely lacks the const.
    return IMG_ReadXPMFromArray(const_cast<char **>(xpm));
}

surface *sprite_image_load(int id) {
    SDL_Surface *image = sprite_image_read(id);
    if (image != nullptr && surface_creation_refused(image->w, image->h)) {
        SDL_FreeSurface(image);
        return nullptr;
    }
    return surface_adopt(image);
}
