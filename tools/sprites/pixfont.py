#!/usr/bin/env python3
"""The one small pixel font of every text painted into the game's sprites.

Capitals and digits are 3 px wide and 5 px high (M and W are 5 wide,
N is 4 wide: a 3 px N has no room for its diagonal and turns into a block);
lowercase letters are 3 px wide (m and w 5 wide, i, j and l narrower) with a
4 px x-height, ascenders reaching the capital height and descenders 2 px
below the baseline.  Letters are set with a 1 px gap.

A rendered line is LINE_HEIGHT rows high: rows 0..4 stand on the baseline
(row 0 is the top of the capitals, row 1 the top of the x-height), rows 5..6
hold the descenders.

Usage from another generator:

    import pixfont
    pixfont.paste_text(canvas, 'OUCH!', x, y, ink='#')   # y = capital top
    rows = pixfont.render('Start', ink='n')              # list of lists

Run it directly to print a specimen of every glyph.
"""
import sys

LINE_HEIGHT = 7
GAP = 1

# Each glyph: (first row, rows), rows of '#' ink and '.' paper, all rows of a
# glyph the same width.  Capitals, digits and ascender letters start at row
# 0, x-height letters at row 1.
_GLYPHS = {
    # capitals (O U C H F W are the shared, fixed shapes)
    'A': (0, ['.#.', '#.#', '###', '#.#', '#.#']),
    'B': (0, ['##.', '#.#', '###', '#.#', '###']),
    'C': (0, ['###', '#..', '#..', '#..', '###']),
    'D': (0, ['##.', '#.#', '#.#', '#.#', '##.']),
    'E': (0, ['###', '#..', '##.', '#..', '###']),
    'F': (0, ['###', '#..', '##.', '#..', '#..']),
    'G': (0, ['###', '#..', '#.#', '#.#', '###']),
    'H': (0, ['#.#', '#.#', '###', '#.#', '#.#']),
    'I': (0, ['###', '.#.', '.#.', '.#.', '###']),
    'J': (0, ['..#', '..#', '..#', '#.#', '###']),
    'K': (0, ['#.#', '#.#', '##.', '#.#', '#.#']),
    'L': (0, ['#..', '#..', '#..', '#..', '###']),
    'M': (0, ['#...#', '##.##', '#.#.#', '#...#', '#...#']),
    'N': (0, ['#..#', '##.#', '#.##', '#..#', '#..#']),
    'O': (0, ['###', '#.#', '#.#', '#.#', '###']),
    'P': (0, ['###', '#.#', '###', '#..', '#..']),
    'Q': (0, ['###', '#.#', '#.#', '###', '..#']),
    'R': (0, ['###', '#.#', '##.', '#.#', '#.#']),
    'S': (0, ['###', '#..', '###', '..#', '###']),
    'T': (0, ['###', '.#.', '.#.', '.#.', '.#.']),
    'U': (0, ['#.#', '#.#', '#.#', '#.#', '###']),
    'V': (0, ['#.#', '#.#', '#.#', '.#.', '.#.']),
    'W': (0, ['#...#', '#...#', '#.#.#', '#.#.#', '.#.#.']),
    'X': (0, ['#.#', '#.#', '.#.', '#.#', '#.#']),
    'Y': (0, ['#.#', '#.#', '.#.', '.#.', '.#.']),
    'Z': (0, ['###', '..#', '.#.', '#..', '###']),
    # digits; the zero is rounded so that it never reads as the square O
    '0': (0, ['.#.', '#.#', '#.#', '#.#', '.#.']),
    '1': (0, ['.#.', '##.', '.#.', '.#.', '###']),
    '2': (0, ['##.', '..#', '.#.', '#..', '###']),
    '3': (0, ['###', '..#', '.##', '..#', '###']),
    '4': (0, ['#.#', '#.#', '###', '..#', '..#']),
    '5': (0, ['###', '#..', '##.', '..#', '##.']),
    '6': (0, ['.##', '#..', '###', '#.#', '###']),
    '7': (0, ['###', '..#', '.#.', '.#.', '.#.']),
    '8': (0, ['###', '#.#', '###', '#.#', '###']),
    '9': (0, ['###', '#.#', '###', '..#', '##.']),
    # lowercase
    'a': (1, ['.##', '#.#', '#.#', '.##']),
    'b': (0, ['#..', '###', '#.#', '#.#', '###']),
    'c': (1, ['.##', '#..', '#..', '.##']),
    'd': (0, ['..#', '###', '#.#', '#.#', '###']),
    'e': (1, ['.#.', '#.#', '##.', '.##']),
    'f': (0, ['.##', '.#.', '###', '.#.', '.#.']),
    'g': (1, ['.##', '#.#', '#.#', '.##', '..#', '##.']),
    'h': (0, ['#..', '##.', '#.#', '#.#', '#.#']),
    'i': (0, ['#', '.', '#', '#', '#']),
    'j': (0, ['.#', '..', '.#', '.#', '.#', '.#', '#.']),
    'k': (0, ['#..', '#.#', '##.', '#.#', '#.#']),
    'l': (0, ['#', '#', '#', '#', '#']),
    'm': (1, ['####.', '#.#.#', '#.#.#', '#.#.#']),
    'n': (1, ['##.', '#.#', '#.#', '#.#']),
    'o': (1, ['.#.', '#.#', '#.#', '.#.']),
    'p': (1, ['##.', '#.#', '#.#', '##.', '#..', '#..']),
    'q': (1, ['.##', '#.#', '#.#', '.##', '..#', '..#']),
    'r': (1, ['#.#', '##.', '#..', '#..']),
    's': (1, ['.##', '#..', '..#', '##.']),
    't': (0, ['.#.', '###', '.#.', '.#.', '..#']),
    'u': (1, ['#.#', '#.#', '#.#', '.##']),
    'v': (1, ['#.#', '#.#', '#.#', '.#.']),
    'w': (1, ['#...#', '#.#.#', '#.#.#', '.#.#.']),
    'x': (1, ['#.#', '.#.', '.#.', '#.#']),
    'y': (1, ['#.#', '#.#', '#.#', '.##', '..#', '##.']),
    'z': (1, ['###', '.#.', '#..', '###']),
    # punctuation
    ' ': (0, ['..']),
    '!': (0, ['#', '#', '#', '.', '#']),
    '.': (4, ['#']),
    ',': (4, ['.#', '#.']),
    ':': (1, ['#', '.', '.', '#']),
    '-': (2, ['##']),
    '=': (1, ['###', '...', '###']),
    '[': (0, ['##', '#.', '#.', '#.', '#.', '##']),
    ']': (0, ['##', '.#', '.#', '.#', '.#', '##']),
    '(': (0, ['.#', '#.', '#.', '#.', '#.', '.#']),
    ')': (0, ['#.', '.#', '.#', '.#', '.#', '#.']),
    '/': (0, ['..#', '..#', '.#.', '#..', '#..']),
    "'": (0, ['#', '#']),
    '?': (0, ['###', '..#', '.#.', '...', '.#.']),
    '+': (1, ['.#.', '###', '.#.']),
}


def glyph(ch):
    """(first row, rows) of one character; unknown characters are an error."""
    try:
        return _GLYPHS[ch]
    except KeyError:
        raise ValueError('pixfont has no glyph for %r' % ch) from None


def glyph_width(ch):
    return len(glyph(ch)[1][0])


def text_width(text):
    """Width in pixels of a one-line text, gaps included."""
    if not text:
        return 0
    return sum(glyph_width(ch) for ch in text) + GAP * (len(text) - 1)


def render(text, ink='#', paper='.', trim=False):
    """The text as a LINE_HEIGHT-row grid (list of lists of palette chars).

    With trim, empty rows under the baseline are dropped, so a text without
    descenders comes back 5 rows high."""
    w = text_width(text)
    rows = [[paper] * w for _ in range(LINE_HEIGHT)]
    paste_text(rows, text, 0, 0, ink)
    if trim:
        while len(rows) > 5 and all(c == paper for c in rows[-1]):
            rows.pop()
    return rows


def paste_text(canvas, text, x, y, ink='#'):
    """Writes the ink pixels of the text into canvas, capital top at (x, y).

    Paper pixels are left alone, so the text can go over any background.
    Returns the x just past the last glyph."""
    for n, ch in enumerate(text):
        top, rows = glyph(ch)
        for j, row in enumerate(rows):
            for i, px in enumerate(row):
                if px == '#':
                    yy = y + top + j
                    xx = x + i
                    if 0 <= yy < len(canvas) and 0 <= xx < len(canvas[yy]):
                        canvas[yy][xx] = ink
        x += len(rows[0])
        if n + 1 < len(text):
            x += GAP
    return x


def _specimen():
    lines = ['ABCDEFGHIJKLM', 'NOPQRSTUVWXYZ', 'abcdefghijklm',
             'nopqrstuvwxyz', "0123456789 !.,:-=[]()/'?+"]
    for line in lines:
        for row in render(line):
            print(''.join(row).replace('.', ' '))
        print()


if __name__ == '__main__':
    _specimen()
    sys.exit(0)
