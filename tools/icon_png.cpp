// Scales one of the game's pixel icons to a size a desktop asks for, as a PNG. Only by a whole
// multiple, nearest neighbour: every pixel of the art becomes an even square, so the art stays
// crisp and no colour appears that the icon does not have. A size the art does not divide
// (halving, or one and a half times) would drop or double single rows and tear the outlines;
// such a size needs art of its own, and asking for it is refused.
//
// Usage: icon_png ICON.xpm SIZE OUTPUT.png
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstdlib>

namespace {

Uint32 *row_of(SDL_Surface *s, int y) {
    return reinterpret_cast<Uint32 *>(static_cast<Uint8 *>(s->pixels) + y * s->pitch);
}

} // namespace

int main(int argc, char **argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: icon_png ICON.xpm SIZE OUTPUT.png\n");
        return 2;
    }
    const int size = std::atoi(argv[2]);
    if (size < 1 || size > 4096) {
        std::fprintf(stderr, "icon_png: size '%s' is not 1..4096\n", argv[2]);
        return 2;
    }
    SDL_Surface *loaded = IMG_Load(argv[1]);
    if (loaded == nullptr) {
        std::fprintf(stderr, "icon_png: cannot read %s: %s\n", argv[1], IMG_GetError());
        return 1;
    }
    SDL_Surface *icon = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (icon != nullptr && (icon->w != icon->h || size % icon->w != 0)) {
        std::fprintf(stderr, "icon_png: %s is %dx%d; %d is not a whole multiple of it\n", argv[1],
                     icon->w, icon->h, size);
        SDL_FreeSurface(icon);
        return 1;
    }
    SDL_Surface *out = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ARGB8888);
    if (icon == nullptr || out == nullptr) {
        std::fprintf(stderr, "icon_png: %s\n", SDL_GetError());
        return 1;
    }
    const int step = size / icon->w;
    for (int y = 0; y < size; ++y) {
        const Uint32 *src = row_of(icon, y / step);
        Uint32 *dst = row_of(out, y);
        for (int x = 0; x < size; ++x)
            dst[x] = src[x / step];
    }
    const bool saved = IMG_SavePNG(out, argv[3]) == 0;
    if (!saved) std::fprintf(stderr, "icon_png: cannot write %s: %s\n", argv[3], IMG_GetError());
    SDL_FreeSurface(out);
    SDL_FreeSurface(icon);
    return saved ? 0 : 1;
}
