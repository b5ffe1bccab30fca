// The raster operations under the redraw, checked against SDL's own blits and against each
// other across pixel formats.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "shell/platform.h"
#include "shell/surface.h"

namespace {

constexpr uint32_t WHITE = 0xFFFFFF;
// White stands last, at index 15, so that a draw of rng() % 15 picks from the other colours only.
constexpr uint32_t palette[16] = {
    0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080, 0x008080, 0xC0C0C0,
    0x808080, 0xFF0000, 0x00FF00, 0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF,
};

// A surface of palette colours, about a third of them white.
surface *random_image(int w, int h, unsigned seed) {
    // The same seed and size give the same picture, which lets a test make two equal backgrounds
    // by calling this twice.
    std::mt19937 rng(seed);
    surface *s = surface_create(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            surface_fill(s, x, y, 1, 1, rng() % 3 == 0 ? WHITE : palette[rng() % 15]);
    return s;
}

// Row by row from the top left, as 0xRRGGBB values, so two surfaces of the same width can be
// compared whole whatever their pixel formats.
std::vector<uint32_t> pixels(const surface *s) {
    std::vector<uint32_t> out;
    for (int y = 0; y < surface_height(s); ++y)
        for (int x = 0; x < surface_width(s); ++x)
            out.push_back(surface_pixel(s, x, y));
    return out;
}

struct Surface : testing::Test {
    // Clears the hook even when an ASSERT has left the test early; otherwise the refusal would
    // carry over into the tests that follow.
    void TearDown() override { surface_refusal = nullptr; }
};

TEST_F(Surface, MaskedCopyGivesThePixelsOfAWhiteColourKey) {
    surface *image = random_image(37, 23, 1);
    surface *mask = surface_create(37, 23);
    surface_make_mask(mask, 0, 0, image, 0, 0, 37, 23);
    // Partly outside the destination on the left and the top, as sprites at the window edge.
    for (const SDL_Point at : {SDL_Point{5, 4}, SDL_Point{-6, -3}, SDL_Point{40, 20}}) {
        // Both start from seed 2, so any difference comes from the copy alone. At (40, 20) only
        // the image's top left 10 x 10 pixels land on the 50 x 30 surface.
        surface *ours = random_image(50, 30, 2);
        surface *theirs = random_image(50, 30, 2);
        surface_copy_masked(ours, at.x, at.y, image, mask, 0, 0, 37, 23);
        // The key is set after our own copy and taken off again before the next round, so
        // surface_copy_masked always works on an image without one.
        SDL_SetColorKey(image->sdl, SDL_TRUE, SDL_MapRGB(image->sdl->format, 255, 255, 255));
        // Made anew for each position because SDL_BlitSurface writes the clipped rectangle back
        // into it.
        SDL_Rect to{at.x, at.y, 37, 23};
        SDL_BlitSurface(image->sdl, nullptr, theirs->sdl, &to);
        SDL_SetColorKey(image->sdl, SDL_FALSE, 0);
        EXPECT_EQ(pixels(ours), pixels(theirs)) << at.x << "," << at.y;
        surface_destroy(ours);
        surface_destroy(theirs);
    }
    surface_destroy(image);
    surface_destroy(mask);
}

TEST_F(Surface, OnlyPureWhiteIsTransparent) {
    const uint32_t colours[] = {WHITE, 0xC0C0C0, 0xFEFFFF, 0xFFFFFE, 0x000000};
    surface *image = surface_create(5, 1);
    for (int i = 0; i < 5; ++i)
        surface_fill(image, i, 0, 1, 1, colours[i]);
    surface *mask = surface_create(5, 1);
    surface_make_mask(mask, 0, 0, image, 0, 0, 5, 1);
    // The mask is 0 where the image is white and white everywhere else, even where a single
    // channel is off by one.
    EXPECT_EQ(pixels(mask), (std::vector<uint32_t>{0, WHITE, WHITE, WHITE, WHITE}));

    surface *below = surface_create(5, 1);
    surface_fill(below, 0, 0, 5, 1, 0x008080);
    surface_copy_masked(below, 0, 0, image, mask, 0, 0, 5, 1);
    EXPECT_EQ(pixels(below),
              (std::vector<uint32_t>{0x008080, 0xC0C0C0, 0xFEFFFF, 0xFFFFFE, 0x000000}));

    // The AND works bit by bit and uses no mask: white leaves the destination as it was, black
    // clears it, and 0x00FF80 with 0xC0C0C0 gives 0x00C080.
    surface_fill(below, 0, 0, 5, 1, 0x00FF80);
    surface_and(below, 0, 0, image, 0, 0, 5, 1);
    EXPECT_EQ(pixels(below), (std::vector<uint32_t>{0x00FF80, 0x00C080, 0x00FF80, 0x00FF80, 0}));
    for (surface *s : {image, mask, below})
        surface_destroy(s);
}

TEST_F(Surface, CopiesClipToBothSurfaces) {
    surface *src = random_image(10, 8, 3);
    surface *dst = surface_create(12, 12);
    // From (-2, -1) of the source: what lies outside it is not copied.
    surface_copy(dst, 3, 3, src, -2, -1, 6, 5);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 12; ++x) {
            // Clipping the source does not shift the rest. Source pixel (0, 0) lies two right and
            // one down in the rectangle, so it lands at (3 + 2, 3 + 1) = (5, 4); the far edges
            // stay at 3 + 6 = 9 and 3 + 5 = 8.
            const bool inside = x >= 5 && x < 9 && y >= 4 && y < 8;
            const uint32_t want = inside ? surface_pixel(src, x - 5, y - 4) : WHITE;
            ASSERT_EQ(surface_pixel(dst, x, y), want) << x << "," << y;
        }
    // Wholly outside: nothing happens, nothing breaks.
    surface_fill(dst, 20, 20, 5, 5, 0);
    surface_copy(dst, -30, 0, src, 0, 0, 10, 8);
    // A negative width draws nothing; it is not taken as a rectangle reaching to the left.
    surface_fill(dst, 0, 0, -4, 3, 0);
    EXPECT_EQ(surface_pixel(dst, 0, 0), WHITE);
    EXPECT_EQ(surface_pixel(dst, 12, 0), 0u) << "outside reads as 0";
    surface_destroy(src);
    surface_destroy(dst);
}

TEST_F(Surface, WritesLeaveTheHoleAlone) {
    SDL_Surface *sdl = SDL_CreateRGBSurfaceWithFormat(0, 20, 16, 32, SURFACE_FORMAT);
    surface *window = surface_wrap(sdl);
    const SDL_Rect hole{12, 0, 8, 5}; // a panel in the top right corner
    surface_set_hole(window, &hole);
    surface *plain = surface_create(20, 16); // the same without a hole
    surface *src = random_image(20, 16, 4);
    surface *mask = surface_create(20, 16);
    surface_make_mask(mask, 0, 0, src, 0, 0, 20, 16);

    using op_fn = void (*)(surface *, surface *, surface *);
    // Each operation runs with the same arguments on the window and on the plain surface, so the
    // plain one supplies the expected pixels outside the hole. The offsets and sizes make every
    // rectangle overlap the hole, and some of them run past the surface's edges.
    const struct {
        const char *what;
        op_fn op;
    } ops[] = {
        {"fill", [](surface *w, surface *, surface *) { surface_fill_white(w, -1, -1, 30, 30); }},
        {"copy", [](surface *w, surface *s, surface *) { surface_copy(w, 2, 1, s, 0, 0, 20, 16); }},
        {"and", [](surface *w, surface *s, surface *) { surface_and(w, 0, 0, s, 0, 0, 20, 16); }},
        {"masked", [](surface *w, surface *s,
                      surface *m) { surface_copy_masked(w, 0, 3, s, m, 0, 0, 20, 16); }},
    };
    for (const auto &o : ops) {
        surface_fill(plain, 0, 0, 20, 16, 0x123456);
        // Filled through SDL itself, since surface_fill on the window would leave the hole out and
        // the background there would be unknown.
        SDL_FillRect(sdl, nullptr, SDL_MapRGB(sdl->format, 0x12, 0x34, 0x56));
        o.op(window, src, mask);
        o.op(plain, src, mask);
        int wrong = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 20; ++x) {
                const bool in_hole = x >= 12 && y < 5;
                const uint32_t want = in_hole ? 0x123456u : surface_pixel(plain, x, y);
                // Counted rather than expected one by one, so a broken operation gives one failure
                // with its name instead of up to 320.
                wrong += surface_pixel(window, x, y) != want;
            }
        EXPECT_EQ(wrong, 0) << o.what;
    }
    surface_set_hole(window, nullptr);
    surface_fill_white(window, 0, 0, 20, 16);
    // (15, 2) lay inside the hole, so white here shows that a null hole lifts the protection.
    EXPECT_EQ(surface_pixel(window, 15, 2), WHITE);
    surface_destroy(window); // the wrapper only: the SDL surface is still ours
    SDL_FreeSurface(sdl);
    for (surface *s : {plain, src, mask})
        surface_destroy(s);
}

TEST_F(Surface, AWindowInAnotherFormatGetsTheSameColours) {
    surface *image = random_image(16, 12, 5);
    surface *mask = surface_create(16, 12);
    surface_make_mask(mask, 0, 0, image, 0, 0, 16, 12);
    surface *native = surface_create(24, 20);
    // The steps overlap on purpose, so later ones read or cover what earlier ones wrote. The AND
    // depends on the pixels already there, and its last row falls below the surface: 9 + 12 = 21
    // of 20. The frame comes last so that nothing paints over it.
    const auto draw = [&](surface *w) {
        surface_fill(w, 0, 0, 24, 20, 0x808000);
        surface_fill_white(w, 2, 2, 10, 10);
        surface_copy(w, 1, 1, image, 0, 0, 16, 12);
        surface_copy_masked(w, 6, 5, image, mask, 0, 0, 16, 12);
        surface_and(w, 8, 9, image, 0, 0, 16, 12);
        surface_frame(w, 0, 0, 24, 20, 0x000080);
    };
    draw(native);
    for (const Uint32 format : {SDL_PIXELFORMAT_ABGR8888, SDL_PIXELFORMAT_RGB24}) {
        SDL_Surface *sdl = SDL_CreateRGBSurfaceWithFormat(0, 24, 20, 32, format);
        surface *window = surface_wrap(sdl);
        draw(window);
        EXPECT_EQ(pixels(window), pixels(native)) << SDL_GetPixelFormatName(format);
        surface_destroy(window);
        SDL_FreeSurface(sdl);
    }
    // The frame is one pixel wide.
    EXPECT_EQ(surface_pixel(native, 0, 7), 0x000080u);
    EXPECT_EQ(surface_pixel(native, 23, 19), 0x000080u);
    // One pixel in from the left and bottom edges. None of the copies reach it, so it still holds
    // the fill 0x808000.
    EXPECT_NE(surface_pixel(native, 1, 18), 0x000080u);
    for (surface *s : {image, mask, native})
        surface_destroy(s);
}

// The scaling step between the game's pixels and the screen's: every screen pixel of the
// scaled rectangle shows the game pixel it lies in, nothing outside it or in the panel's hole
// changes, and a rectangle partly outside either surface is clipped, in the window's format
// and in others.
TEST_F(Surface, ScaledCopyShowsEachGamePixelAsASquare) {
    surface *game = random_image(23, 17, 6);
    const struct {
        int n;
        int sx, sy, w, h; // game pixels
        Uint32 format;
    } cases[] = {
        {1, 3, 2, 10, 9, SURFACE_FORMAT},
        {2, 0, 0, 23, 17, SURFACE_FORMAT},
        {2, 5, 3, 7, 6, SURFACE_FORMAT},
        {3, 4, 1, 9, 11, SURFACE_FORMAT},    // reaches past the screen's right edge
        {2, -3, -2, 8, 6, SURFACE_FORMAT},   // starts left of and above the game surface
        {2, 18, 12, 10, 10, SURFACE_FORMAT}, // runs past the corners of both
        {4, 1, 2, 5, 4, SURFACE_FORMAT},
        {5, 0, 0, 23, 17, SURFACE_FORMAT},
        {2, 1, 1, 15, 12, SDL_PIXELFORMAT_RGB24},
    };
    constexpr int W = 40, H = 30, BACKGROUND = 0x123456;
    // The panel's hole, off the squares' edges: the pieces around it start and end inside
    // squares.
    const SDL_Rect hole{13, 0, 10, 7};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "n " << c.n << " at " << c.sx << "," << c.sy << " "
                                        << SDL_GetPixelFormatName(c.format));
        SDL_Surface *sdl = SDL_CreateRGBSurfaceWithFormat(0, W, H, 32, c.format);
        surface *screen = surface_wrap(sdl);
        // Painted before the hole is set, so that the background lies under the hole too and any
        // write there shows.
        surface_fill(screen, 0, 0, W, H, BACKGROUND);
        surface_set_hole(screen, &hole);
        // No destination is passed: game pixel (sx, sy) lands at (sx * n, sy * n), so with n = 2 a
        // rectangle from (5, 3) starts at screen pixel (10, 6).
        surface_copy_scaled(screen, game, c.sx, c.sy, c.w, c.h, c.n);
        int wrong = 0, shown = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                // The inverse of the scaling: with n = 3 the screen columns 12, 13 and 14 all show
                // game column 4.
                const int gx = x / c.n, gy = y / c.n;
                // A negative start cuts the rectangle without moving its end: sx = -3 with w = 8
                // covers game columns 0 to 4.
                const bool covered = gx >= std::max(c.sx, 0) && gx < c.sx + c.w &&
                                     gx < surface_width(game) && gy >= std::max(c.sy, 0) &&
                                     gy < c.sy + c.h && gy < surface_height(game);
                const bool in_hole = x >= hole.x && x < hole.x + hole.w && y < hole.h;
                const uint32_t want =
                    covered && !in_hole ? surface_pixel(game, gx, gy) : uint32_t{BACKGROUND};
                wrong += surface_pixel(screen, x, y) != want;
                shown += covered && !in_hole;
            }
        EXPECT_EQ(wrong, 0);
        // Keeps a case from passing emptily: if no pixel were covered outside the hole, an
        // untouched screen would have no wrong pixels either.
        EXPECT_GT(shown, 0);
        surface_destroy(screen);
        SDL_FreeSurface(sdl);
    }
    surface_destroy(game);
}

// True means refuse. Only the width counts, and 100 itself is still allowed.
bool refuse_wide(int w, int) {
    return w > 100;
}

TEST_F(Surface, CreationFailsForBadSizesAndWhenRefused) {
    EXPECT_EQ(surface_create(0, 5), nullptr);
    EXPECT_EQ(surface_create(5, -1), nullptr);
    // Set only after the bad sizes, so those two failures come from the sizes alone. From here on,
    // 101 x 1 is a valid size that fails because of the hook.
    surface_refusal = refuse_wide;
    EXPECT_EQ(surface_create(101, 1), nullptr);
    surface *s = surface_create(100, 2);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(surface_width(s), 100);
    EXPECT_EQ(surface_height(s), 2);
    EXPECT_EQ(surface_pixel(s, 99, 1), WHITE) << "new surfaces are white";
    surface_destroy(s);
    // Null is accepted here and by surface_width, so the result of a failed creation can be passed
    // on without a check.
    surface_destroy(nullptr);
    EXPECT_EQ(surface_width(nullptr), 0);
}

} // namespace
