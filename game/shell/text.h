// Inside the shell's fonts: what a font is, for the message boxes that draw with one too.
#pragma once

struct surface;

struct text_font {
    int cell_width;  // every character is this wide
    int height;      // one line
    surface *glyphs; // the cells of ' '..'~' side by side, black on white
};

// A font whose text is about `pixels` high (the built-in pixel font has one size only); null
// only when not even the built-in font can be had (no memory).
text_font *text_font_open_sized(int pixels);
