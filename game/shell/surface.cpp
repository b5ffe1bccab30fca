// Surfaces on SDL: memory surfaces in one 32-bit format and the raster operations the sprite
// catalogue, the redraw and the status panel draw with. Between two surfaces of the one format
// every operation is a plain loop over 32-bit words; a surface in any other format (a window
// surface of an unusual display) goes through SDL's colour conversion pixel by pixel.
#include "shell/surface.h"

#include <algorithm>
#include <cstring>
#include <new>

bool (*surface_refusal)(int width, int height);

namespace {

constexpr uint32_t WHITE = 0xFFFFFF;

bool native(const surface *s) {
    return s->sdl->format->format == SURFACE_FORMAT;
}

uint32_t *row_of(const surface *s, int y) {
    return reinterpret_cast<uint32_t *>(static_cast<Uint8 *>(s->sdl->pixels) + y * s->sdl->pitch);
}

// Any pixel format, as 0xRRGGBB.
uint32_t rgb_at(const SDL_Surface *s, int x, int y) {
    const int bpp = s->format->BytesPerPixel;
    const Uint8 *p = static_cast<const Uint8 *>(s->pixels) + y * s->pitch + x * bpp;
    Uint32 raw = 0;
    switch (bpp) {
    case 1:
        raw = *p;
        break;
    case 2:
        std::memcpy(&raw, p, 2);
        raw &= 0xFFFF;
        break;
    case 3:
        raw = SDL_BYTEORDER == SDL_LIL_ENDIAN ? (p[0] | p[1] << 8 | p[2] << 16)
                                              : (p[2] | p[1] << 8 | p[0] << 16);
        break;
    default:
        std::memcpy(&raw, p, 4);
        break;
    }
    Uint8 r, g, b;
    SDL_GetRGB(raw, s->format, &r, &g, &b);
    return uint32_t{r} << 16 | uint32_t{g} << 8 | b;
}

void put_rgb(SDL_Surface *s, int x, int y, uint32_t rgb) {
    const Uint32 raw = SDL_MapRGB(s->format, rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF);
    const int bpp = s->format->BytesPerPixel;
    Uint8 *p = static_cast<Uint8 *>(s->pixels) + y * s->pitch + x * bpp;
    switch (bpp) {
    case 1:
        *p = static_cast<Uint8>(raw);
        break;
    case 2: {
        const Uint16 v = static_cast<Uint16>(raw);
        std::memcpy(p, &v, 2);
        break;
    }
    case 3:
        if (SDL_BYTEORDER == SDL_LIL_ENDIAN) {
            p[0] = raw & 0xFF, p[1] = raw >> 8 & 0xFF, p[2] = raw >> 16 & 0xFF;
        } else {
            p[2] = raw & 0xFF, p[1] = raw >> 8 & 0xFF, p[0] = raw >> 16 & 0xFF;
        }
        break;
    default:
        std::memcpy(p, &raw, 4);
        break;
    }
}

// One rectangle of a two-surface operation after clipping: w x h pixels from (sx, sy) of the
// source to (dx, dy) of the destination.
struct span {
    int dx, dy, sx, sy, w, h;
};

// Clips the rectangle to both surfaces (src may be null for a fill) and hands f the pieces
// that lie outside the destination's hole: none, one, or up to four around it.
template <class F> void for_each_piece(surface *dst, const surface *src, span a, F f) {
    if (dst == nullptr) return;
    if (src != nullptr) {
        if (a.sx < 0) a.dx -= a.sx, a.w += a.sx, a.sx = 0;
        if (a.sy < 0) a.dy -= a.sy, a.h += a.sy, a.sy = 0;
        if (a.sx + a.w > src->sdl->w) a.w = src->sdl->w - a.sx;
        if (a.sy + a.h > src->sdl->h) a.h = src->sdl->h - a.sy;
    }
    if (a.dx < 0) a.sx -= a.dx, a.w += a.dx, a.dx = 0;
    if (a.dy < 0) a.sy -= a.dy, a.h += a.dy, a.dy = 0;
    if (a.dx + a.w > dst->sdl->w) a.w = dst->sdl->w - a.dx;
    if (a.dy + a.h > dst->sdl->h) a.h = dst->sdl->h - a.dy;
    if (a.w <= 0 || a.h <= 0) return;

    if (!dst->has_hole) {
        f(a);
        return;
    }
    const SDL_Rect &hole = dst->hole;
    const int left = a.dx, top = a.dy, right = a.dx + a.w, bottom = a.dy + a.h;
    const int hl = hole.x, ht = hole.y, hr = hole.x + hole.w, hb = hole.y + hole.h;
    if (hr <= left || hl >= right || hb <= top || ht >= bottom) {
        f(a);
        return;
    }
    auto piece = [&](int l, int t, int r, int b) {
        if (r > l && b > t) f(span{l, t, a.sx + (l - left), a.sy + (t - top), r - l, b - t});
    };
    const int mt = std::max(top, ht), mb = std::min(bottom, hb);
    piece(left, top, right, mt);               // above the hole
    piece(left, mb, right, bottom);            // below it
    piece(left, mt, std::max(left, hl), mb);   // left of it
    piece(std::min(right, hr), mt, right, mb); // right of it
}

struct lock_guard {
    SDL_Surface *s;
    explicit lock_guard(const surface *h) : s(h ? h->sdl : nullptr) {
        if (s && SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    }
    ~lock_guard() {
        if (s && SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    }
};

// dst pixel = op(dst pixel, src pixel) over a span, for the per-pixel raster operations.
template <class Op> void combine(surface *dst, const surface *src, const span &p, Op op) {
    if (native(dst) && native(src)) {
        for (int y = 0; y < p.h; ++y) {
            uint32_t *d = row_of(dst, p.dy + y) + p.dx;
            const uint32_t *s = row_of(src, p.sy + y) + p.sx;
            for (int x = 0; x < p.w; ++x)
                d[x] = op(d[x] & WHITE, s[x] & WHITE);
        }
        return;
    }
    for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x)
            put_rgb(dst->sdl, p.dx + x, p.dy + y,
                    op(rgb_at(dst->sdl, p.dx + x, p.dy + y), rgb_at(src->sdl, p.sx + x, p.sy + y)));
}

} // namespace

bool surface_creation_refused(int width, int height) {
    return surface_refusal != nullptr && surface_refusal(width, height);
}

surface *surface_wrap(SDL_Surface *sdl) {
    if (sdl == nullptr) return nullptr;
    return new (std::nothrow) surface{sdl, false, false, {}};
}

surface *surface_adopt(SDL_Surface *sdl) {
    if (sdl == nullptr) return nullptr;
    SDL_Surface *converted = sdl;
    if (sdl->format->format != SURFACE_FORMAT) {
        converted = SDL_ConvertSurfaceFormat(sdl, SURFACE_FORMAT, 0);
        SDL_FreeSurface(sdl);
        if (converted == nullptr) return nullptr;
    }
    surface *s = new (std::nothrow) surface{converted, true, false, {}};
    if (s == nullptr) SDL_FreeSurface(converted);
    return s;
}

void surface_set_hole(surface *s, const SDL_Rect *hole) {
    if (s == nullptr) return;
    s->has_hole = hole != nullptr;
    if (hole != nullptr) s->hole = *hole;
}

surface *surface_create(int width, int height) {
    if (width <= 0 || height <= 0 || surface_creation_refused(width, height)) return nullptr;
    surface *s =
        surface_adopt(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SURFACE_FORMAT));
    if (s != nullptr) surface_fill_white(s, 0, 0, width, height);
    return s;
}

void surface_destroy(surface *s) {
    if (s == nullptr) return;
    if (s->owned) SDL_FreeSurface(s->sdl);
    delete s;
}

int surface_width(const surface *s) {
    return s != nullptr ? s->sdl->w : 0;
}
int surface_height(const surface *s) {
    return s != nullptr ? s->sdl->h : 0;
}

void surface_copy(surface *dst, int dx, int dy, const surface *src, int sx, int sy, int w, int h) {
    if (src == nullptr) return;
    for_each_piece(dst, src, span{dx, dy, sx, sy, w, h}, [&](const span &p) {
        if (native(dst) && native(src)) {
            lock_guard ld(dst), ls(src);
            for (int y = 0; y < p.h; ++y)
                std::memmove(row_of(dst, p.dy + y) + p.dx, row_of(src, p.sy + y) + p.sx,
                             static_cast<size_t>(p.w) * 4);
            return;
        }
        SDL_Rect from{p.sx, p.sy, p.w, p.h};
        SDL_Rect to{p.dx, p.dy, p.w, p.h};
        SDL_BlitSurface(src->sdl, &from, dst->sdl, &to);
    });
}

void surface_fill(surface *dst, int x, int y, int w, int h, uint32_t rgb) {
    for_each_piece(dst, nullptr, span{x, y, 0, 0, w, h}, [&](const span &p) {
        SDL_Rect r{p.dx, p.dy, p.w, p.h};
        SDL_FillRect(dst->sdl, &r,
                     SDL_MapRGB(dst->sdl->format, rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF));
    });
}

void surface_fill_white(surface *dst, int x, int y, int w, int h) {
    surface_fill(dst, x, y, w, h, WHITE);
}

void surface_frame(surface *dst, int x, int y, int w, int h, uint32_t rgb) {
    if (w <= 0 || h <= 0) return;
    surface_fill(dst, x, y, w, 1, rgb);
    surface_fill(dst, x, y + h - 1, w, 1, rgb);
    surface_fill(dst, x, y, 1, h, rgb);
    surface_fill(dst, x + w - 1, y, 1, h, rgb);
}

void surface_make_mask(surface *dst, int dx, int dy, const surface *src, int sx, int sy, int w,
                       int h) {
    if (src == nullptr) return;
    for_each_piece(dst, src, span{dx, dy, sx, sy, w, h}, [&](const span &p) {
        lock_guard ld(dst), ls(src);
        combine(dst, src, p, [](uint32_t, uint32_t s) { return s == WHITE ? 0u : WHITE; });
    });
}

void surface_copy_masked(surface *dst, int dx, int dy, const surface *image, const surface *mask,
                         int sx, int sy, int w, int h) {
    if (image == nullptr || mask == nullptr) return;
    // The mask covers the image row for row, so clipping against the image clips both.
    for_each_piece(dst, image, span{dx, dy, sx, sy, w, h}, [&](const span &p) {
        lock_guard ld(dst), li(image), lm(mask);
        if (native(dst) && native(image) && native(mask)) {
            for (int y = 0; y < p.h; ++y) {
                uint32_t *d = row_of(dst, p.dy + y) + p.dx;
                const uint32_t *i = row_of(image, p.sy + y) + p.sx;
                const uint32_t *m = row_of(mask, p.sy + y) + p.sx;
                for (int x = 0; x < p.w; ++x)
                    d[x] = ((d[x] | m[x]) & i[x]) & WHITE;
            }
            return;
        }
        combine(dst, mask, p, [](uint32_t d, uint32_t m) { return d | m; });
        combine(dst, image, p, [](uint32_t d, uint32_t s) { return d & s; });
    });
}

void surface_and(surface *dst, int dx, int dy, const surface *src, int sx, int sy, int w, int h) {
    if (src == nullptr) return;
    for_each_piece(dst, src, span{dx, dy, sx, sy, w, h}, [&](const span &p) {
        lock_guard ld(dst), ls(src);
        combine(dst, src, p, [](uint32_t d, uint32_t s) { return d & s; });
    });
}

namespace {

// Destination pixels x0..x1 of a row scaled n times from src: each takes the source pixel it
// lies in. The scales the game uses have loops of their own, the rest the general one.
template <int N> void scale_row(uint32_t *d, const uint32_t *src, int x0, int x1) {
    int x = x0;
    for (; x < x1 && x % N != 0; ++x) // the end of a square cut by the left edge
        d[x] = src[x / N];
    const int whole_end = x1 - x1 % N;
    for (const uint32_t *s = src + x / N; x < whole_end; x += N, ++s)
        for (int i = 0; i < N; ++i)
            d[x + i] = *s;
    for (; x < x1; ++x)
        d[x] = src[x / N];
}

void scale_row_any(uint32_t *d, const uint32_t *src, int x0, int x1, int n) {
    switch (n) {
    case 1:
        std::memcpy(d + x0, src + x0, static_cast<size_t>(x1 - x0) * 4);
        return;
    case 2:
        scale_row<2>(d, src, x0, x1);
        return;
    case 3:
        scale_row<3>(d, src, x0, x1);
        return;
    case 4:
        scale_row<4>(d, src, x0, x1);
        return;
    default:
        for (int x = x0; x < x1; ++x)
            d[x] = src[x / n];
    }
}

} // namespace

void surface_copy_scaled(surface *dst, const surface *src, int sx, int sy, int w, int h, int n) {
    if (src == nullptr || dst == nullptr || n < 1) return;
    if (sx < 0) w += sx, sx = 0;
    if (sy < 0) h += sy, sy = 0;
    w = std::min(w, src->sdl->w - sx);
    h = std::min(h, src->sdl->h - sy);
    if (w <= 0 || h <= 0) return;
    // Clipped to the destination and cut around its hole there; every destination pixel then
    // takes the source pixel it lies in.
    for_each_piece(dst, nullptr, span{sx * n, sy * n, 0, 0, w * n, h * n}, [&](const span &p) {
        lock_guard ld(dst), ls(src);
        const int right = p.dx + p.w;
        if (!native(dst) || !native(src)) {
            for (int y = p.dy; y < p.dy + p.h; ++y)
                for (int x = p.dx; x < right; ++x)
                    put_rgb(dst->sdl, x, y, rgb_at(src->sdl, x / n, y / n));
            return;
        }
        for (int y = p.dy; y < p.dy + p.h; ++y) {
            uint32_t *d = row_of(dst, y);
            if (y > p.dy && y / n == (y - 1) / n) // the same game row as the line above
                std::memcpy(d + p.dx, row_of(dst, y - 1) + p.dx, static_cast<size_t>(p.w) * 4);
            else
                scale_row_any(d, row_of(src, y / n), p.dx, right, n);
        }
    });
}

uint32_t surface_pixel(const surface *s, int x, int y) {
    if (s == nullptr || x < 0 || y < 0 || x >= s->sdl->w || y >= s->sdl->h) return 0;
    lock_guard l(s);
    return rgb_at(s->sdl, x, y);
}
