// Text for the status panel and the message boxes. A font is a strip of glyph cells made once
// when it is opened, black on white, one cell per printable ASCII character, all of one width;
// drawing a text copies its cells side by side, so the texts stay fixed-pitch whatever font the
// system has, a value drawn over the last one replaces it, and drawing makes nothing new.
// The cells come from the font the font configuration likes best for "monospace" (any font it
// has when no fixed-pitch one is installed, through SDL_ttf), or, with no usable font file at
// all, from the pixel font built into the program.
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <new>
#include <string>
#include <vector>

#include "shell/pixel_font.h"
#include "shell/platform.h"
#include "shell/surface.h"

// A font: its cells, made once when it is opened.
struct text_font {
    int cell_width;  // every character is this wide
    int height;      // one line
    surface *glyphs; // the cells of ' '..'~' side by side, black on white
};

namespace {

// Pixel height of the panel's text: small, so the panel hides little of the slope, and still
// easy to read.
constexpr int PANEL_FONT_PIXELS = 13;
constexpr int GLYPHS = PIXEL_LAST - PIXEL_FIRST + 1;

// The font files the font configuration offers, the best match for "monospace" first and
// then every other font it knows, in the order it ranks them.
std::vector<std::string> font_files() {
    std::vector<std::string> files;
    FcConfig *config = FcInitLoadConfigAndFonts();
    if (config == nullptr) return files;
    FcPattern *pattern = FcNameParse(reinterpret_cast<const FcChar8 *>("monospace"));
    if (pattern != nullptr) {
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcFontSet *set = FcFontSort(config, pattern, FcFalse, nullptr, &result);
        for (int i = 0; set != nullptr && i < set->nfont; ++i) {
            FcChar8 *name = nullptr;
            if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &name) == FcResultMatch)
                files.emplace_back(reinterpret_cast<const char *>(name));
        }
        if (set != nullptr) FcFontSetDestroy(set);
        FcPatternDestroy(pattern);
    }
    FcConfigDestroy(config);
    return files;
}

char glyph_char(int index) {
    return static_cast<char>(PIXEL_FIRST + index);
}

// The cells of an SDL_ttf font: as wide as its widest character, each glyph centred in its
// cell, so a proportional font keeps every field of the panel at a fixed width.
surface *ttf_strip(TTF_Font *ttf, int &cell_width, int &height) {
    TTF_SetFontKerning(ttf, 0);
    height = TTF_FontHeight(ttf);
    cell_width = 0;
    for (int i = 0; i < GLYPHS; ++i) {
        int advance = 0;
        if (TTF_GlyphMetrics32(ttf, static_cast<Uint32>(glyph_char(i)), nullptr, nullptr, nullptr,
                               nullptr, &advance) == 0)
            cell_width = std::max(cell_width, advance);
    }
    if (cell_width <= 0 || height <= 0) return nullptr;
    surface *strip = surface_create(cell_width * GLYPHS, height);
    if (strip == nullptr) return nullptr;
    for (int i = 1; i < GLYPHS; ++i) { // the blank stays white
        const char text[2] = {glyph_char(i), '\0'};
        surface *glyph = surface_adopt(TTF_RenderUTF8_Shaded(ttf, text, SDL_Color{0, 0, 0, 255},
                                                             SDL_Color{255, 255, 255, 255}));
        if (glyph == nullptr) continue;
        const int w = std::min(surface_width(glyph), cell_width);
        surface_copy(strip, i * cell_width + (cell_width - w) / 2, 0, glyph,
                     (surface_width(glyph) - w) / 2, 0, w, std::min(surface_height(glyph), height));
        surface_destroy(glyph);
    }
    return strip;
}

text_font *ttf_font_open(int pixels) {
    if (TTF_Init() != 0) return nullptr;
    text_font *font = nullptr;
    for (const std::string &file : font_files()) {
        TTF_Font *ttf = TTF_OpenFont(file.c_str(), pixels);
        if (ttf == nullptr) continue;
        int cell_width = 0, height = 0;
        surface *strip = ttf_strip(ttf, cell_width, height);
        TTF_CloseFont(ttf);
        if (strip == nullptr) continue;
        font = new (std::nothrow) text_font{cell_width, height, strip};
        if (font == nullptr) surface_destroy(strip);
        break;
    }
    TTF_Quit(); // the cells are all the font needs from now on
    return font;
}

// One dot of space on each side of a glyph and above it, so neighbouring characters and
// lines never touch and a text has the same margin at its left and right end.
constexpr int PIXEL_CELL_WIDTH = PIXEL_GLYPH_WIDTH + 2;
constexpr int PIXEL_CELL_HEIGHT = PIXEL_GLYPH_ROWS + 2;

// Each dot of the pixel font a square of dot x dot pixels.
text_font *pixel_font_open(int dot) {
    const int cell_width = PIXEL_CELL_WIDTH * dot, height = PIXEL_CELL_HEIGHT * dot;
    surface *strip = surface_create(cell_width * GLYPHS, height);
    if (strip == nullptr) return nullptr;
    for (int i = 0; i < GLYPHS; ++i)
        for (int y = 0; y < PIXEL_GLYPH_ROWS; ++y)
            for (int x = 0; x < PIXEL_GLYPH_WIDTH; ++x)
                if (pixel_glyph_dot(glyph_char(i), x, y))
                    surface_fill(strip, i * cell_width + (1 + x) * dot, (1 + y) * dot, dot, dot,
                                 0x000000);
    text_font *font = new (std::nothrow) text_font{cell_width, height, strip};
    if (font == nullptr) surface_destroy(strip);
    return font;
}

// The black glyphs of a drawn text in rgb: each pixel's darkness becomes as much of the colour,
// so the edges the font smooths stay smooth.
void colour_in(surface *dst, int x, int y, int w, int h, uint32_t rgb) {
    for (int row = y; row < y + h; ++row)
        for (int col = x; col < x + w; ++col) {
            const uint32_t p = surface_pixel(dst, col, row);
            if (p == 0xFFFFFF) continue;
            const uint32_t light = p & 0xFF; // grey: every channel alike
            uint32_t mixed = 0;
            for (int shift = 0; shift <= 16; shift += 8) {
                const uint32_t c = (rgb >> shift) & 0xFF;
                mixed |= (c + (255 - c) * light / 255) << shift;
            }
            surface_fill(dst, col, row, 1, 1, mixed);
        }
}

} // namespace

text_font *text_font_open(int scale) {
    scale = std::max(scale, 1);
    if (text_font *font = ttf_font_open(PANEL_FONT_PIXELS * scale)) return font;
    return pixel_font_open(scale);
}

void text_font_close(text_font *font) {
    if (font == nullptr) return;
    surface_destroy(font->glyphs);
    delete font;
}

int text_font_height(const text_font *font) {
    return font != nullptr ? font->height : 0;
}

int text_width(const text_font *font, const char *text) {
    if (font == nullptr || text == nullptr) return 0;
    return static_cast<int>(std::char_traits<char>::length(text)) * font->cell_width;
}

void text_draw(surface *dst, int x, int y, const text_font *font, const char *text, uint32_t rgb) {
    if (dst == nullptr || font == nullptr || text == nullptr) return;
    const int left = x;
    for (; *text != '\0'; ++text, x += font->cell_width) {
        char c = *text;
        if (c < PIXEL_FIRST || c > PIXEL_LAST) c = '?';
        surface_copy(dst, x, y, font->glyphs, (c - PIXEL_FIRST) * font->cell_width, 0,
                     font->cell_width, font->height);
    }
    if (rgb != 0x000000) colour_in(dst, left, y, x - left, font->height, rgb);
}
