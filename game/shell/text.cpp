// Text for the status panel: the system's fixed-pitch font found through fontconfig and drawn
// with SDL_ttf, black on opaque white, so a value written over the last one replaces it.
#include <SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <new>
#include <string>

#include "shell/platform.h"
#include "shell/shell.h"
#include "shell/surface.h"

namespace {

// Pixel height of the panel's text: small, so the panel hides little of the slope, and still
// easy to read.
constexpr int PANEL_FONT_PIXELS = 13;

// The font file the font configuration picks for "monospace"; "" when there is none.
std::string monospace_file() {
    FcConfig *config = FcInitLoadConfigAndFonts();
    if (config == nullptr) return {};
    std::string file;
    FcPattern *pattern = FcNameParse(reinterpret_cast<const FcChar8 *>("monospace"));
    if (pattern != nullptr) {
        FcConfigSubstitute(config, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result = FcResultNoMatch;
        FcPattern *match = FcFontMatch(config, pattern, &result);
        FcChar8 *name = nullptr;
        if (match != nullptr && FcPatternGetString(match, FC_FILE, 0, &name) == FcResultMatch)
            file = reinterpret_cast<const char *>(name);
        if (match != nullptr) FcPatternDestroy(match);
        FcPatternDestroy(pattern);
    }
    FcConfigDestroy(config);
    return file;
}

} // namespace

struct text_font {
    TTF_Font *ttf;
};

text_font *text_font_open() {
    const std::string file = monospace_file();
    if (file.empty() || TTF_Init() != 0) return nullptr;
    TTF_Font *ttf = TTF_OpenFont(file.c_str(), PANEL_FONT_PIXELS);
    text_font *font = ttf != nullptr ? new (std::nothrow) text_font{ttf} : nullptr;
    if (font == nullptr) {
        if (ttf != nullptr) TTF_CloseFont(ttf);
        TTF_Quit();
        return nullptr;
    }
    // Fixed cells: no kerning may move a digit.
    TTF_SetFontKerning(ttf, 0);
    return font;
}

void text_font_close(text_font *font) {
    if (font == nullptr) return;
    TTF_CloseFont(font->ttf);
    delete font;
    TTF_Quit();
}

int text_font_height(const text_font *font) {
    return font != nullptr ? TTF_FontHeight(font->ttf) : 0;
}

int text_width(const text_font *font, const char *text) {
    int w = 0, h = 0;
    if (font == nullptr || text == nullptr || text[0] == '\0') return 0;
    if (TTF_SizeUTF8(font->ttf, text, &w, &h) != 0) return 0;
    return w;
}

void text_draw(surface *dst, int x, int y, const text_font *font, const char *text) {
    if (dst == nullptr || font == nullptr || text == nullptr || text[0] == '\0') return;
    SDL_Surface *line = TTF_RenderUTF8_Shaded(font->ttf, text, SDL_Color{0, 0, 0, 255},
                                              SDL_Color{255, 255, 255, 255});
    if (line == nullptr) return;
    surface *drawn = surface_adopt(line);
    if (drawn == nullptr) return;
    surface_copy(dst, x, y, drawn, 0, 0, surface_width(drawn), surface_height(drawn));
    surface_destroy(drawn);
}

void status_show() {
    present_window();
}
