"""The hand-drawn pieces of the signs batch: the title with its big letters,
the version ribbon, the chairlift tower and chairs, and the window icon.

Drawn with the shared canvas helpers (canvas.py); signs.py writes the files.
"""
from canvas import (blank, fill_points, get, grid, outline_points, put, rect,
                    stamp)
import pixfont

# ---------------------------------------------------------------- title

# Big letters of the game name, '#' = letter body.  Capitals and ascenders
# are 15 rows, the x-height 11 rows; all stand on one baseline.
BIG = {
    'V': """
###.......###
###.......###
###.......###
.###.....###.
.###.....###.
.###.....###.
..###...###..
..###...###..
..###...###..
...###.###...
...###.###...
...#######...
....#####....
....#####....
.....###.....
""",
    'o': """
...#####...
.#########.
####...####
###.....###
###.....###
###.....###
###.....###
###.....###
####...####
.#########.
...#####...
""",
    'k': """
###.........
###.........
###.........
###.........
###.....###.
###....###..
###...###...
###..###....
###.###.....
#######.....
########....
####.####...
###...####..
###....####.
###.....####
""",
    'm': """
###.####...####..
################.
####..#####..####
###....###....###
###....###....###
###....###....###
###....###....###
###....###....###
###....###....###
###....###....###
###....###....###
""",
    'a': """
..#######..
.#########.
.......####
........###
..########.
.##########
####....###
###.....###
###....####
###########
.######.###
""",
    'r': """
###..####
###.#####
#######..
#####....
####.....
###......
###......
###......
###......
###......
###......
""",
}


def big_word(c, word, x, baseline, gap=2):
    """Paints the word in bold bevelled letters: yellow top-left edges, red
    body, maroon bottom-right edges, a two-pixel dark extrusion toward the
    lower right and a black outline round everything."""
    body = set()
    for ch in word:
        rows = grid(BIG[ch])
        top = baseline - len(rows) + 1
        for j, row in enumerate(rows):
            for i, px in enumerate(row):
                if px == '#':
                    body.add((x + i, top + j))
        x += len(rows[0]) + gap
    depth = {(px + d, py + d) for px, py in body for d in (1, 2)} - body
    outline_points(c, body | depth, '#')
    fill_points(c, depth, 'n')
    for px, py in body:
        up = (px, py - 1) not in body
        left = (px - 1, py) not in body
        down = (px, py + 1) not in body
        right = (px + 1, py) not in body
        if up or left:
            ch = 'y'
        elif down or right:
            ch = 'm'
        else:
            ch = 'r'
        put(c, px, py, ch)
    return x


def big_width(word, gap=2):
    return sum(len(grid(BIG[ch])[0]) for ch in word) + gap * (len(word) - 1)


def mountains(c):
    """A range of three snow-capped peaks behind the name: the face toward
    the light light grey, the other dark grey, white snow on the summits
    with a ragged lower edge, a black ridge line."""
    w = len(c[0])
    base = 28
    peaks = [(23, 5, 16), (59, 0, 27), (82, 8, 11)]  # (x, top, half-width)
    ragged = [0, 2, 1, 3, 1, 2, 0, 1]
    ridge = []
    for x in range(w):
        # the peak whose flank is highest at this column is the one seen
        y, (px, top, half) = min(
            (top + abs(x - px) * (base - top) / half, (px, top, half))
            for px, top, half in peaks)
        y = int(round(y))
        ridge.append(y)
        if y > base:
            continue
        face = 's' if x <= px else 'd'
        snow_line = top + (base - top) // 3 + ragged[x % len(ragged)]
        for yy in range(y, base + 1):
            put(c, x, yy, '.' if yy < snow_line else face)
    for x in range(w):
        if ridge[x] > base:
            continue
        put(c, x, ridge[x] - 1, '#')
        # close steep steps of the ridge with a vertical run of outline
        if x > 0 and abs(ridge[x] - ridge[x - 1]) > 1:
            lo, hi = sorted((ridge[x], ridge[x - 1]))
            col = x if ridge[x] > ridge[x - 1] else x - 1
            for yy in range(lo, hi):
                put(c, col, yy - 1, '#')


# The figure of the title and the icon: the player in red jacket, navy
# trousers and yellow bobble hat, crouched, running to the lower right.
SKIER = """
......##.......
.....#yy#......
....#yyoy#.....
....#sssr#.....
...##rrrr##....
..#rrrrrrmr#...
..#d#rrrmm#d#..
..#d#rrrm#.#d#.
..#d#nnnn#..##.
...##nnnnn#....
....#nn#nnn#...
...#nn#.#nn#...
..#nn#...#nn#..
.##########.##.
..############.
"""


def title():
    c = blank(93, 57)
    mountains(c)
    word = 'Vokmar'
    x0 = (93 - big_width(word, 3) - 2) // 2
    big_word(c, word, x0, 40, gap=3)
    # the figure carving down the snow below the name, its track behind it
    sx, sy = 60, 42
    for x in range(2, sx + 2):
        t = (x - 2) / (sx - 2)
        y = int(round(46 + 9 * t * t))
        if x % 4 != 3:
            put(c, x, y, 's')
            put(c, x + 3, y, 's') if x + 3 < sx + 2 else None
    stamp(c, SKIER, sx, sy, keep='.')
    for (x, y) in ((75, 52), (77, 50), (76, 55), (79, 53), (78, 48), (81, 51)):
        put(c, x, y, 's')
    # a snow bank along the bottom that the picture stands on
    for x in range(93):
        if get(c, x, 56) == '.':
            put(c, x, 56, 's')
    return c


def version():
    """A navy ribbon with swallow-tailed ends carrying the version."""
    c = blank(52, 10)
    rect(c, 0, 0, 51, 9, '#')
    for y in range(1, 9):
        depth = min(y, 9 - y)
        for x in range(depth - 1):
            put(c, x, y, '.')
            put(c, 51 - x, y, '.')
        rect(c, depth, y, 51 - depth, y, 'n')
    rect(c, 2, 1, 49, 1, 'b')
    s = 'Version 1.0'
    pixfont.paste_text(c, s, (52 - pixfont.text_width(s)) // 2, 3, 'y')
    return c


# ---------------------------------------------------------------- lift

SHEAVE = """
.##.
#sd#
#dd#
"""


def tower():
    c = blank(24, 64)
    # the steel column, lit on its left, a little wider toward the foot
    for y in range(8, 58):
        wide = 1 if y >= 33 else 0
        x0, x1 = 9 - wide, 14 + wide
        rect(c, x0, y, x1, y, 'd')
        put(c, x0, y, '#')
        put(c, x1, y, '#')
        put(c, x0 + 1, y, 's')
        put(c, x0 + 2, y, 's')
    # the collar where the column widens
    rect(c, 7, 32, 16, 33, '#')
    rect(c, 8, 32, 15, 32, 's')
    # a ladder up its right side
    for y in range(12, 57):
        put(c, 18, y, '#')
    for y in range(13, 57, 3):
        rect(c, 15 if y < 32 else 16, y, 17, y, '#')
    # cross arm carrying a pair of sheaves at each end; the rope runs over
    # them on row 0, where the chairs' grips hang
    for x in (0, 4, 16, 20):
        stamp(c, SHEAVE, x, 0, keep='.')
    rect(c, 0, 3, 23, 7, '#')
    rect(c, 1, 4, 22, 4, 's')
    rect(c, 1, 5, 22, 6, 'd')
    # struts from the arm down to the column
    for i in range(5):
        put(c, 4 + i, 8 + i, '#')
        put(c, 19 - i, 8 + i, '#')
    # concrete foot in the snow
    rect(c, 5, 57, 18, 63, '#')
    rect(c, 6, 58, 17, 63, 's')
    rect(c, 15, 58, 17, 63, 'd')
    rect(c, 6, 58, 17, 58, 's')
    for x in range(1, 23):
        if get(c, x, 63) == '.' or x in (6, 7, 16, 17):
            put(c, x, 63, 's')
    for x in (2, 3, 4, 19, 20, 21):
        put(c, x, 62, 's')
    put(c, 22, 63, 'd')
    put(c, 21, 63, 'd')
    return c


def chair_frame():
    """The chair every lift chair shares: grip on the rope, a hanger down
    the middle, backrest, seat and the foot rest bar on the bottom row."""
    c = blank(26, 32)
    rect(c, 10, 0, 15, 1, '#')
    rect(c, 11, 1, 14, 1, 'd')
    rect(c, 11, 2, 14, 11, '#')
    rect(c, 12, 2, 13, 11, 'd')
    rect(c, 12, 2, 12, 11, 's')
    # backrest slats
    rect(c, 2, 11, 23, 20, '#')
    rect(c, 3, 12, 22, 19, 'y')
    for y in (15, 18):
        rect(c, 3, y, 22, y, 'o')
    rect(c, 22, 12, 22, 19, 'o')
    # seat front
    rect(c, 1, 20, 24, 23, '#')
    rect(c, 2, 21, 23, 21, 'y')
    rect(c, 2, 22, 23, 22, 'o')
    # foot rest: two rods down to a bar
    for x in (3, 22):
        rect(c, x, 24, x, 29, '#')
    rect(c, 2, 29, 23, 31, '#')
    rect(c, 3, 30, 22, 30, 'd')
    return c


RIDER = """
..#hh#..
.#hhhh#.
.#HHHH#.
.#ssss#.
..#ss#..
.#jjjj#.
#jjjjjj#
#jJjjJj#
#jJjjJj#
#jJjjJj#
#sJjjJs#
#tttttt#
#tttttt#
.#t##t#.
.#t##t#.
.#t##t#.
.#t##t#.
.##..##.
.dd..dd.
.##..##.
.##..##.
.##..##.
.##..##.
.##..##.
"""


def rider(c, x, hat, hat_dark, jacket, jacket_dark, trousers):
    """A seated rider seen from the front, 8 px wide, bobble at row 8, the
    runners hanging over the foot rest bar."""
    colours = {'h': hat, 'H': hat_dark, 'j': jacket, 'J': jacket_dark,
               't': trousers}
    for j, row in enumerate(grid(RIDER)):
        for i, ch in enumerate(row):
            if ch != '.':
                put(c, x + i, 8 + j, colours.get(ch, ch))


def chairs():
    empty = chair_frame()
    one = [r[:] for r in empty]
    rider(one, 15, 'r', 'm', 'b', 'n', 'd')
    full = [r[:] for r in one]
    # the rider who jumps off is dressed like the snowboarders
    rider(full, 3, 'c', 't', 'M', 'p', 't')
    return full, one, empty


# ---------------------------------------------------------------- icon
#
# The icon is drawn at three sizes of its own: 32 pixels (the window icon,
# and the art the larger desktop sizes double), 16 and 48.  Scaling the 32
# pixel art by half or by one and a half drops or doubles single rows, which
# tears the outlines, so the small and the middle size are pixel art of their
# own: the same slope, fir and figure with as much detail as the size holds.


def snow_slope(c, top):
    """Sky above, snow below a line falling to the right, one pixel down
    every three across, with a grey crest."""
    for x in range(len(c[0])):
        edge = top + x // 3
        for y in range(edge, len(c)):
            put(c, x, y, '.')
        put(c, x, edge, 's')


def icon():
    c = blank(32, 32, 'c')
    snow_slope(c, 10)
    # a fir on the upper left
    tree = """
......#......
.....#g#.....
....#ggl#....
....#ggg#....
...#gglgg#...
....#ggg#....
...#gggl##...
..#ggggglg#..
...#gggggo#..
..#ggglggg#..
.#gggggglgg#.
..#gggggggo#.
.#ggggglggg#.
#gggggggggoo#
.####mmm####.
.....#m#.....
"""
    stamp(c, tree, 0, 0, keep='.')
    # the figure, crouched, running to the lower right
    stamp(c, SKIER, 13, 13, keep='.')
    # the track it left, two grooves curving in from the upper left
    for x in range(0, 15):
        y = 15 + (x * x) // 18
        put(c, x, y + 1, 's')
        put(c, x + 2, y + 1, 's')
    for x, y in ((12, 27), (11, 26), (13, 29), (10, 28)):
        put(c, x, y, 's')
    return c


def icon_16():
    c = blank(16, 16, 'c')
    snow_slope(c, 5)
    # the fir keeps a whole outline: every row of it is drawn, none dropped
    tree = """
...#...
..#g#..
..#l#..
.#ggg#.
.#glg#.
#ggggo#
#gglgo#
.##m##.
...m...
"""
    stamp(c, tree, 0, 0, keep='.')
    # the track, one groove running in from the left
    for x in range(7):
        put(c, x, 11 + x // 2, 's')
    # the figure: hat, face, jacket with a pole, trousers, skis
    skier = """
..##....
.#yy#...
.#sr#...
#rrrm#..
#drrm##.
.#nnn#.#
.#n#nn#.
########
"""
    stamp(c, skier, 7, 6, keep='.')
    return c


# The figure of the 48 pixel icon, drawn at that size: the same crouch, hat,
# poles and two skis as SKIER, every part a few pixels wider.
SKIER_48 = """
.........###..........
........#yyy#.........
.......#yyyyo#........
.......#yyyoo#........
......##sssss##.......
......#ssssssr#.......
.....##rrrrrrr##......
....#rrrrrrrrrmr#.....
...#rrrrrrrrrrmmr#....
...#d#rrrrrrrrmmm#....
...#d##rrrrrrmmm#d#...
...#d#.#rrrrrmm#.#d#..
...#d#.#rrrrrm#...#d#.
...#d#.#nnnnnn#....#d#
...#d#.#nnnnnnn#....##
....##.#nnnnnnnn#.....
......#nnnn##nnnn#....
.....#nnnn#..#nnnn#...
....#nnnn#....#nnnn#..
...#nnnn#......#nnnn#.
.#################.##.
..###################.
"""


def fir_48(c, cx):
    """A fir of three tiers, 21 pixels across at the foot, on a trunk; its
    outline is one pixel all round, lit from the upper left."""
    tiers = ((0, 8, 4), (6, 15, 7), (12, 21, 9))  # first row, last row, widest half
    body = set()
    for y in range(1, 22):
        half = max(((y - a) * w // (b - a) for a, b, w in tiers if a <= y <= b), default=-1)
        body |= {(x, y) for x in range(cx - half, cx + half + 1)}
    fill_points(c, body, 'g')
    outline_points(c, body, '#', diagonal=False)
    # shade down the right side, needles catching the light on the left
    for (x, y) in body:
        if (x + 1, y) not in body and y > 3:
            put(c, x, y, 'o')
    for dx, y in ((0, 4), (-1, 8), (1, 10), (-3, 11), (3, 13), (-4, 14), (0, 16),
                  (4, 19), (-2, 20), (-6, 19)):
        put(c, cx + dx, y, 'l')
    rect(c, cx - 1, 23, cx + 1, 25, 'm')
    for y in range(23, 26):
        put(c, cx - 2, y, '#')
        put(c, cx + 2, y, '#')


def icon_48():
    c = blank(48, 48, 'c')
    snow_slope(c, 15)
    # the track, two grooves curving in from behind the fir
    for x in range(0, 22):
        y = 24 + (x * x) // 27
        put(c, x, y, 's')
        put(c, x + 3, y, 's')
    fir_48(c, 10)
    stamp(c, SKIER_48, 20, 20, keep='.')
    return c
