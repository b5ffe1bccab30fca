// Renders every sprite image at 4x onto one PNG, each labelled with its id, for reviewing the
// art. White is the transparent colour, so each sprite sits on a pale blue card where its
// transparent pixels show as card.
//
// Usage: contact_sheet [output.png]   (default: sprites.png)
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "shell/sprite_images.h"

namespace {

constexpr int SCALE = 4;
constexpr int SHEET_WIDTH = 1900;
constexpr int GAP = 16;
constexpr int LABEL_SCALE = 3; // digit pixels per font pixel
constexpr int LABEL_HEIGHT = 5 * LABEL_SCALE + 6;
constexpr Uint32 SHEET_COLOUR = 0x606060;
constexpr Uint32 CARD_COLOUR = 0xD8E8F4;
constexpr Uint32 LABEL_COLOUR = 0xFFFFFF;

// Digits 0..9 in 3 x 5 pixels, one row per byte, bit 2 the left column.
constexpr unsigned char digit_rows[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};

void fill(SDL_Surface *s, int x, int y, int w, int h, Uint32 rgb) {
    SDL_Rect r{x, y, w, h};
    SDL_FillRect(s, &r, SDL_MapRGB(s->format, rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF));
}

void draw_number(SDL_Surface *s, int x, int y, int n) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d", n);
    for (const char *c = text; *c != '\0'; ++c, x += 4 * LABEL_SCALE)
        for (int row = 0; row < 5; ++row)
            for (int col = 0; col < 3; ++col)
                if (digit_rows[*c - '0'][row] & (4 >> col))
                    fill(s, x + col * LABEL_SCALE, y + row * LABEL_SCALE, LABEL_SCALE, LABEL_SCALE,
                         LABEL_COLOUR);
}

// Every non-white pixel of the image, SCALE times larger, at (x, y) of the sheet.
void draw_sprite(SDL_Surface *sheet, int x, int y, SDL_Surface *image) {
    SDL_Surface *rgb = SDL_ConvertSurfaceFormat(image, SDL_PIXELFORMAT_XRGB8888, 0);
    if (rgb == nullptr) return;
    for (int py = 0; py < rgb->h; ++py) {
        const auto *row =
            reinterpret_cast<const Uint32 *>(static_cast<Uint8 *>(rgb->pixels) + py * rgb->pitch);
        for (int px = 0; px < rgb->w; ++px) {
            const Uint32 p = row[px] & 0xFFFFFF;
            if (p != 0xFFFFFF) fill(sheet, x + px * SCALE, y + py * SCALE, SCALE, SCALE, p);
        }
    }
    SDL_FreeSurface(rgb);
}

struct placed {
    int x, y;
};

} // namespace

int main(int argc, char **argv) {
    const std::string out = argc > 1 ? argv[1] : "sprites.png";
    SDL_Surface *images[SPRITE_IMAGE_COUNT + 1] = {};
    for (int id = 1; id <= SPRITE_IMAGE_COUNT; ++id) {
        images[id] = sprite_image_read(id);
        if (images[id] == nullptr) std::fprintf(stderr, "contact_sheet: no image %02d\n", id);
    }

    // Lay the cards out in rows, left to right, each card as large as its sprite at 4x.
    placed at[SPRITE_IMAGE_COUNT + 1] = {};
    int x = GAP, y = GAP, row_height = 0;
    for (int id = 1; id <= SPRITE_IMAGE_COUNT; ++id) {
        const int w = images[id] ? images[id]->w * SCALE : 8 * SCALE;
        const int h = (images[id] ? images[id]->h * SCALE : 8 * SCALE) + LABEL_HEIGHT;
        const int card_w = std::max(w, 8 * LABEL_SCALE);
        if (x + card_w + GAP > SHEET_WIDTH && x > GAP) {
            x = GAP;
            y += row_height + GAP;
            row_height = 0;
        }
        at[id] = placed{x, y};
        x += card_w + GAP;
        row_height = std::max(row_height, h);
    }
    const int sheet_height = y + row_height + GAP;

    SDL_Surface *sheet =
        SDL_CreateRGBSurfaceWithFormat(0, SHEET_WIDTH, sheet_height, 32, SDL_PIXELFORMAT_XRGB8888);
    if (sheet == nullptr) {
        std::fprintf(stderr, "contact_sheet: %s\n", SDL_GetError());
        return 1;
    }
    fill(sheet, 0, 0, SHEET_WIDTH, sheet_height, SHEET_COLOUR);
    int missing = 0;
    for (int id = 1; id <= SPRITE_IMAGE_COUNT; ++id) {
        draw_number(sheet, at[id].x, at[id].y, id);
        const int top = at[id].y + LABEL_HEIGHT;
        if (images[id] == nullptr) {
            fill(sheet, at[id].x, top, 8 * SCALE, 8 * SCALE, 0xFF0000); // red: missing
            ++missing;
            continue;
        }
        fill(sheet, at[id].x, top, images[id]->w * SCALE, images[id]->h * SCALE, CARD_COLOUR);
        draw_sprite(sheet, at[id].x, top, images[id]);
        SDL_FreeSurface(images[id]);
    }
    const int saved = IMG_SavePNG(sheet, out.c_str());
    SDL_FreeSurface(sheet);
    if (saved != 0) {
        std::fprintf(stderr, "contact_sheet: cannot write %s: %s\n", out.c_str(), IMG_GetError());
        return 1;
    }
    std::printf("contact_sheet: %s (%d sprites, %d missing)\n", out.c_str(),
                SPRITE_IMAGE_COUNT - missing, missing);
    return missing == 0 ? 0 : 2;
}
