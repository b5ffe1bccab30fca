// Scales the game's pixel icon to one of the sizes a desktop asks for, as a PNG. Nearest
// neighbour: every output pixel is one pixel of the icon, so the art stays crisp at every size
// and no colour appears that the icon does not have.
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

// The source pixel under the centre of output pixel i of n, for a source n_src wide.
int source_index(int i, int n, int n_src) {
    return int((2LL * i + 1) * n_src / (2LL * n));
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
    SDL_Surface *out = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_ARGB8888);
    if (icon == nullptr || out == nullptr) {
        std::fprintf(stderr, "icon_png: %s\n", SDL_GetError());
        return 1;
    }
    for (int y = 0; y < size; ++y) {
        const Uint32 *src = row_of(icon, source_index(y, size, icon->h));
        Uint32 *dst = row_of(out, y);
        for (int x = 0; x < size; ++x)
            dst[x] = src[source_index(x, size, icon->w)];
    }
    const bool saved = IMG_SavePNG(out, argv[3]) == 0;
    if (!saved) std::fprintf(stderr, "icon_png: cannot write %s: %s\n", argv[3], IMG_GetError());
    SDL_FreeSurface(out);
    SDL_FreeSurface(icon);
    return saved ? 0 : 1;
}
