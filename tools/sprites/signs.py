#!/usr/bin/env python3
"""Draws the title, the signs, the banners and the chairlift (sprites 53..67)
and the icon (the window's, and the desktop's 16 and 48 pixel sizes), and
writes them as XPM files.

Every text goes through pixfont, the one small font of the game's sprites;
the title's big letters are drawn here.  Boards and cloths are filled with a
colour (never pure white, which is the transparent colour) so that nothing
behind a sign shows through it.  Light comes from the upper left: boards get
a light top-left bevel and a dark bottom-right one.

Usage: signs.py [output_dir]   (default: game/assets of the repo; the sprites
go to its sprites/ folder, the icon beside it)
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pixfont  # noqa: E402

from canvas import blank, fill_points, get, outline_points, put, rect  # noqa: E402
from signs_art import (chairs, icon, icon_16, icon_48, title, tower,  # noqa: E402
                       version)
from xpm import ASSETS, check, to_xpm, write_sprite  # noqa: E402

# Bevel shades of the board and cloth colours: (light edge, dark edge).
SHADES = {
    'y': ('y', 'o'), 'b': ('c', 'n'), 'g': ('l', '#'), 'r': ('y', 'm'),
    'p': ('M', '#'), 'm': ('r', '#'), 's': ('s', 'd'), 'd': ('s', '#'),
    'n': ('b', '#'), 't': ('c', '#'),
}


# ---------------------------------------------------------------- canvas

def size(c):
    return len(c[0]), len(c)


def text(c, s, x, y, ink):
    return pixfont.paste_text(c, s, x, y, ink)


def text_centred(c, s, cx, y, ink):
    """Centres the text on column cx (the left half gets the odd pixel)."""
    x = cx - pixfont.text_width(s) // 2
    text(c, s, x, y, ink)
    return x


# ---------------------------------------------------------------- parts

def board(c, x0, y0, x1, y1, face, side_bevel=True):
    """A sign board: black frame, face colour, light top-left bevel and dark
    bottom-right bevel just inside the frame.  A board whose text runs
    nearly to its edges goes without the side bevels."""
    light, dark = SHADES[face]
    rect(c, x0, y0, x1, y1, '#')
    rect(c, x0 + 1, y0 + 1, x1 - 1, y1 - 1, face)
    rect(c, x0 + 1, y0 + 1, x1 - 1, y0 + 1, light)
    rect(c, x0 + 1, y1 - 1, x1 - 1, y1 - 1, dark)
    if side_bevel:
        rect(c, x0 + 1, y0 + 1, x0 + 1, y1 - 1, light)
        rect(c, x1 - 1, y0 + 2, x1 - 1, y1 - 1, dark)
    # rounded corners
    for x, y in ((x0, y0), (x1, y0), (x0, y1), (x1, y1)):
        put(c, x, y, '.')


def post(c, x0, y0, y1):
    """A 4 px wooden post from row y0 down to y1."""
    rect(c, x0, y0, x0 + 3, y1, '#')
    rect(c, x0 + 1, y0, x0 + 2, y1, 'm')


def snow_foot(c, cx, y, half):
    """A small light-grey drift of snow around a post foot on row y."""
    for dy in range(3):
        w = half - dy * 2
        if w <= 0:
            break
        for x in range(cx - w, cx + w + 1):
            if get(c, x, y - dy) == '.':
                put(c, x, y - dy, 's')
    # a dark grey rim line on the shaded lower right
    for x in range(cx + 1, cx + half + 1):
        if get(c, x, y) == 's':
            put(c, x, y, 'd')


def arrow_points(kind, n):
    """Point set of a bold arrow in an n x n box, tip on the named side."""
    pts = set()
    if kind in ('right', 'left', 'down'):
        mid = n // 2
        head = n // 2 + 1       # head length
        half_shaft = max(1, n // 6)
        for x in range(n):
            for y in range(n):
                if x >= n - head:
                    # triangle with its tip at column n-1
                    if abs(y - mid) <= n - 1 - x:
                        pts.add((x, y))
                elif abs(y - mid) <= half_shaft:
                    pts.add((x, y))
        if kind == 'left':
            pts = {(n - 1 - x, y) for x, y in pts}
        elif kind == 'down':
            pts = {(y, x) for x, y in pts}
    else:
        # diagonal: tip in the lower-left corner, legs along two edges
        k = n * 3 // 5
        t = max(1, n // 7)
        for x in range(n):
            for y in range(n):
                u, v = x, n - 1 - y
                if u + v <= k:
                    pts.add((x, y))
                elif abs(u - v) <= t and u + v <= 2 * (n - 1) - 1:
                    pts.add((x, y))
        if kind == 'downright':
            pts = {(n - 1 - x, y) for x, y in pts}
    return pts


def arrow(c, kind, x, y, n, fill, edge='#'):
    pts = {(x + px, y + py) for px, py in arrow_points(kind, n)}
    outline_points(c, pts, edge, diagonal=False)
    fill_points(c, pts, fill)


# ---------------------------------------------------------------- signs

def sign_numpad():
    c = blank(92, 30)
    board(c, 0, 0, 91, 20, 'y')
    # a little keypad, 3 x 4 keys on a dark case, the 0 key double wide
    kx, ky = 3, 3
    rect(c, kx, ky, kx + 12, ky + 14, '#')
    put(c, kx, ky, 'y')
    put(c, kx + 12, ky, 'y')
    put(c, kx, ky + 14, 'o')
    put(c, kx + 12, ky + 14, 'o')
    for row in range(4):
        for col in range(3):
            x = kx + 1 + col * 4
            y = ky + 1 + row * 3 + (1 if row == 3 else 0)
            if row == 3 and col == 1:
                continue
            wide = 7 if (row == 3 and col == 0) else 3
            rect(c, x, y, x + wide - 1, y + 1, 's')
            rect(c, x, y + 1, x + wide - 1, y + 1, 'd')
    tx = 20
    text(c, 'Use NumPad [0-9]', tx, 4, '#')
    text(c, 'for better control', tx, 12, '#')
    for px in (14, 74):
        post(c, px, 21, 29)
        snow_foot(c, px + 1, 29, 5)
    return c


def sign_keys():
    c = blank(63, 32)
    board(c, 0, 0, 62, 20, 'y')
    x = (63 - pixfont.text_width('F2 = Restart,')) // 2
    text(c, 'F2 = Restart,', x, 4, '#')
    text(c, 'F3 = Pause', x, 12, '#')
    for px in (11, 48):
        post(c, px, 21, 31)
        snow_foot(c, px + 1, 31, 5)
    return c


def pole(c, x, y1):
    """A 3 px metal banner pole from the top row down to row y1."""
    rect(c, x, 0, x + 2, y1, '#')
    rect(c, x + 1, 1, x + 1, y1, 's')


def banner(w, h, cloth, word, direction, chequered=False):
    """A cloth strung between two poles with the word and an arrow pointing
    into the run; the finish cloth has a chequered band along both edges."""
    c = blank(w, h)
    pole(c, 0, h - 1)
    pole(c, w - 3, h - 1)
    top, bottom = 2, (18 if chequered else 16)
    board(c, 3, top, w - 4, bottom, cloth)
    # the cloth is tied to the poles at its corners
    for y in (top + 1, bottom - 1):
        put(c, 3, y, 'd')
        put(c, w - 4, y, 'd')
    y_text = top + 4
    if chequered:
        for x in range(5, w - 5):
            for y in (top + 2, top + 3, bottom - 3, bottom - 2):
                put(c, x, y, '#' if (x // 2 + y - top) % 2 else 's')
        y_text = top + 6
    tw = pixfont.text_width(word)
    n, gap = 9, 3
    x0 = (w - (tw + gap + n)) // 2
    ay = (top + bottom) // 2 - n // 2
    if direction == 'right':
        text(c, word, x0, y_text, 'y')
        arrow(c, 'right', x0 + tw + gap, ay, n, 'y')
    else:
        arrow(c, 'left', x0, ay, n, 'y')
        text(c, word, x0 + n + gap, y_text, 'y')
    for x in (1, w - 2):
        snow_foot(c, x, h - 1, 3)
    return c


def course_sign(w, h, face, words, arrow_kind, beside=False):
    """A run sign: the name in yellow on a coloured board, a bold arrow
    showing where the run goes, two posts.  With beside, the name is set
    in lines on the left and the arrow stands to their right."""
    c = blank(w, h)
    board_bottom = h - 11
    widest = max(pixfont.text_width(t) for t in words)
    board(c, 0, 0, w - 1, board_bottom, face, side_bevel=widest < w - 6)
    y = 6 if beside else 3
    for line in words:
        if beside:
            text(c, line, 4, y, 'y')
        else:
            text_centred(c, line, w // 2, y, 'y')
        y += 7
    if beside:
        # a straight arrow is as wide as it is long: keep it smaller
        n = 15 if arrow_kind != 'down' else 13
        ax = w - 3 - n if arrow_kind != 'down' else w - 4 - n
        ay = 5 if arrow_kind != 'down' else (board_bottom - n) // 2 + 1
    else:
        n = board_bottom - y - 1
        ay = y - 1
        if arrow_kind == 'downleft':
            ax = 4
        elif arrow_kind == 'downright':
            ax = w - 4 - n
        else:
            ax = (w - n) // 2
    arrow(c, arrow_kind, ax, ay, n, 'y')
    for px in (w // 2 - 10, w // 2 + 6):
        post(c, px, board_bottom + 1, h - 1)
        snow_foot(c, px + 1, h - 1, 5)
    return c


# ---------------------------------------------------------------- output

def build():
    s = {}
    s[53] = title()
    s[54] = version()
    s[55] = sign_numpad()
    s[56] = sign_keys()
    s[57] = banner(42, 27, 'g', 'Start', 'right')
    s[58] = banner(42, 27, 'g', 'Start', 'left')
    s[59] = banner(50, 29, 'r', 'Finish', 'right', chequered=True)
    s[60] = banner(50, 29, 'r', 'Finish', 'left', chequered=True)
    s[61] = course_sign(40, 36, 'b', ['Slalom'], 'downleft')
    s[62] = course_sign(44, 36, 'g', ['Tree', 'Slalom'], 'downright',
                        beside=True)
    s[63] = course_sign(40, 35, 'p', ['Free-', 'style'], 'down', beside=True)
    s[64] = tower()
    s[65], s[66], s[67] = chairs()
    return s


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else ASSETS
    for sid, c in build().items():
        write_sprite(os.path.join(out, 'sprites'), sid, c)
    # the window icon, and the two desktop sizes drawn on their own
    for name, art, side in (('icon', icon, 32), ('icon_16', icon_16, 16),
                            ('icon_48', icon_48, 48)):
        ic = art()
        check(name, ic, size=(side, side), stands=False)
        with open(os.path.join(out, name + '.xpm'), 'w') as f:
            f.write(to_xpm(name.replace('icon', 'icon_vok') + '_xpm', ic))


if __name__ == '__main__':
    main()
