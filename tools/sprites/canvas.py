"""The drawing helpers every sprite generator shares.

A canvas is a list of rows, each a list of palette characters (xpm.py); '.'
is white, the transparent colour.  Writes outside the canvas are dropped and
reads outside it give white, so shapes may run off the edge of a sprite.
"""


def art_lines(text):
    """ASCII art as its lines of text.  The line breaks right after the
    opening quotes and right before the closing ones are not rows."""
    return text.strip('\n').split('\n')


def grid(text):
    """ASCII art as a canvas."""
    return [list(line) for line in art_lines(text)]


def blank(w, h, ch='.'):
    return [[ch] * w for _ in range(h)]


def put(c, x, y, ch):
    if 0 <= y < len(c) and 0 <= x < len(c[0]):
        c[y][x] = ch


def get(c, x, y):
    if 0 <= y < len(c) and 0 <= x < len(c[0]):
        return c[y][x]
    return '.'


def flip(c):
    """Mirrors left to right (canvas rows or lines of text alike)."""
    return [row[::-1] for row in c]


def stamp(c, art, x, y, keep=' '):
    """Pastes ASCII art (text or a canvas) with its top-left corner at
    (x, y); characters in `keep` leave the canvas alone."""
    for j, row in enumerate(grid(art) if isinstance(art, str) else art):
        for i, ch in enumerate(row):
            if ch not in keep:
                put(c, x + i, y + j, ch)


def rect(c, x0, y0, x1, y1, ch):
    """Fills the inclusive rectangle."""
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            put(c, x, y, ch)


def fill_points(c, points, ch):
    for x, y in points:
        put(c, x, y, ch)


def outline(c, is_body, ch='#'):
    """The 1-pixel rim of a figure: every white pixel with a body pixel
    left, right, above or below it turns ch.  `is_body` tells which
    characters belong to the figure."""
    out = [row[:] for row in c]
    for y in range(len(c)):
        for x in range(len(c[0])):
            if c[y][x] != '.':
                continue
            for nx, ny in ((x - 1, y), (x + 1, y), (x, y - 1), (x, y + 1)):
                if is_body(get(c, nx, ny)):
                    out[y][x] = ch
                    break
    return out


def outline_points(c, points, ch='#', diagonal=True):
    """Paints ch on every pixel next to the point set that is not in it,
    diagonal neighbours included unless told otherwise."""
    pts = set(points)
    around = [(-1, 0), (1, 0), (0, -1), (0, 1)]
    if diagonal:
        around += [(-1, -1), (1, -1), (-1, 1), (1, 1)]
    for (x, y) in pts:
        for dx, dy in around:
            q = (x + dx, y + dy)
            if q not in pts:
                put(c, q[0], q[1], ch)
