"""Still scenery: gate flags and faces, snow patch and bumps, rock, stump,
trees (plain, decorated, dead, burning, walking), ramp and puddle.

Each picture is an ASCII grid, one character per pixel in the shared
palette letters ('.' is white, i.e. transparent).  Light falls from the
upper left, so the lower-right edges carry the darker shade.
"""
import math

from canvas import art_lines, flip


# ------------------------------------------------------------ gate flags

# The post the flags and faces stand on: grey with a dark right edge,
# planted in a little drift of snow.
POST = art_lines('''
.....d#.....
.....d#.....
.....d#.....
.....d#.....
.....d#.....
.....d#.....
.....d#.....
.....d#.....
.....d#.....
....sd#s....
..ssssssss..
''')

FLAG_LEFT = art_lines('''
.....##.....
############
#rrrrrrrrrm#
#rrrr.rrrrm#
#rrr..rrrrm#
#rr......rm#
#r.......rm#
#rr......rm#
#rrr..rrrrm#
#rrrr.rrrrm#
#mmmmmmmmmm#
############
.....d#.....
''')

FLAG_RIGHT = art_lines('''
.....##.....
############
#bbbbbbbbbn#
#bbbb.bbbbn#
#bbbb..bbbn#
#b......bbn#
#b.......bn#
#b......bbn#
#bbbb..bbbn#
#bbbb.bbbbn#
#nnnnnnnnnn#
############
.....d#.....
''')

FACE_HAPPY = art_lines('''
...######...
.##llllll##.
.#lllllllg#.
#ll#llll#lg#
#ll#llll#lg#
#lllllllllg#
#l#llllll#g#
#ll#llll#gg#
.#ll####gg#.
.##gggggg##.
...######...
.....d#.....
.....d#.....
''')

FACE_SAD = art_lines('''
...######...
.##rrrrrr##.
.#rrrrrrrm#.
#r#r#rr#r#m#
#rr#rrrr#rm#
#r#r#rr#r#m#
#rrrrrrrrrm#
#rrr####rrm#
.#r#rrrr#m#.
.##mmmmmm##.
...######...
.....d#.....
.....d#.....
''')


# ------------------------------------------------------------ rock, stump

ROCK = art_lines('''
.....#######...........
...##sssssdd##.........
..#ssssssddddd#........
.#ssssssdddddd######...
.#sssssddddddd#sssdd#..
#ssssdddddddd#ssdddddd#
#sssddddddddd#sddddddd#
#ssdddddddddd#dddddddd#
#sddddddddddd#dddddddd#
.#ddddddddddd#ddddddd#.
.s###################s.
''')

STUMP = art_lines('''
...##########...
.##yyyyyyyyyy##.
#yyyyoooooooyyo#
#yyyoyyyyyyyoyo#
#oyyyoooooooyoo#
#mooyyyyyyyyoom#
#omm#oooooo#mmm#
#omm#mmmmmmm#mm#
#om#mmmmm#mm#mm#
#om#mmmmm#mmm#m#
#mmm#mmmm#mmm#m#
''')


# ------------------------------------------------------------ snow

# A bump is a light-grey hump with its lower-right flank in shadow, so it
# stands out on the white slope; a few white pixels near the top are the
# glint of the lit snow.  The outline is dark grey on the lit side and black
# only down the shadowed flank, which keeps it soft, unlike a rock.
BUMP_SMALL = art_lines('''
....dddddd......
..dds...ssdd....
.dsssssssssddd#.
dssssssssssdddd#
''')

BUMP_LARGE = art_lines('''
........dddddd..........
......dds....sdd........
....ddss..sssssssd......
...dss.sssssssssssd#....
..dssssssssssssssddd#...
.dsssssssssssssssdddd##.
dssssssssssssssssddddd#.
sssssssssssssssssdddddd#
''')

# 'w' inside a mound stamp is its white body, which hides the mounds behind
# it when the snow patch piles them up.
MOUND = art_lines('''
.....sssss.....
...sswwwwwss...
..swwwwwwwwss..
.swwwwwwwwssss.
swwwwwwwsssssd.
wwwwssssssssdd.
''')

MOUND_SMALL = art_lines('''
....ssss...
..sswwwwss.
.swwwwwsss.
swwwwsssssd
wwwsssssdd.
''')

# Mounds of the snow patch, back to front: (stamp, left, top).
PATCH_MOUNDS = [
    (MOUND_SMALL, 16, 1), (MOUND, 27, 0), (MOUND_SMALL, 42, 2),
    (MOUND, 6, 6), (MOUND, 21, 7), (MOUND, 37, 6), (MOUND_SMALL, 52, 8),
    (MOUND_SMALL, 1, 14), (MOUND, 13, 13), (MOUND, 29, 14), (MOUND, 45, 13),
    (MOUND, 5, 20), (MOUND, 21, 21), (MOUND, 37, 20), (MOUND_SMALL, 52, 21),
    (MOUND_SMALL, 12, 27), (MOUND, 26, 26), (MOUND_SMALL, 42, 27),
]


def snow_patch():
    canvas = [['.'] * 64 for _ in range(32)]
    for stamp, left, top in PATCH_MOUNDS:
        for j, row in enumerate(stamp):
            for i, ch in enumerate(row):
                if ch != '.':
                    canvas[top + j][left + i] = '.' if ch == 'w' else ch
    return [''.join(row) for row in canvas]


# ------------------------------------------------------------ ramp, puddle

# The jump ramp seen from uphill: bands of the rainbow rising to the lip,
# each band's right end in its darker half-tone, the lip's front in black.
RAMP = art_lines('''
...##########################...
..#rrrrrrrrrrrrrrrrrrrrrrrrrrm#.
..#yyyyyyyyyyyyyyyyyyyyyyyyyyo#.
.#lllllllllllllllllllllllllllg#.
.#cccccccccccccccccccccccccccct#
#bbbbbbbbbbbbbbbbbbbbbbbbbbbbbn#
#MMMMMMMMMMMMMMMMMMMMMMMMMMMMMp#
################################
''')

PUDDLE = art_lines('''
.....oooo.......
..oooyyyyooo....
.oyy..yyyyyyoo..
oyyyyyyyyyyyyyo.
oyyyyyyyyyyyyyyo
.ooyyyyyyyyyyoo.
...ooyyyyyooo...
.....ooooo......
''')


# ------------------------------------------------------------ evergreens

def tier_pixels(cx, top, bottom, half, sag=2):
    """One layer of branches: a cone from its tip at `top` widening to
    `half` at `bottom`, whose rim hangs lower in the middle (seen from up
    the slope, the near branches droop toward the viewer)."""
    pixels = set()
    rows = bottom - top + 1
    for y in range(top, bottom + 1):
        hw = 0.5 + (half - 0.5) * (y - top + 1) / rows
        for x in range(math.floor(cx - hw + 0.5 - 1e-9),
                       math.floor(cx + hw + 0.5 + 1e-9)):
            if y <= bottom - sag * ((x + 0.5 - cx) / half) ** 2 + 0.5:
                pixels.add((x, y))
    return pixels


def evergreen(w, h, tiers, trunk):
    """Paints a conifer from `tiers` (top, bottom, half width), top layer
    first, over a trunk (left, right, top row) running to the bottom.

    Every layer gets a black outline, its rim drawn over the layer beneath,
    a shadow band under the layer above, a lime edge and dither on the lit
    left flank and olive dither on the shaded right flank."""
    cx = w / 2
    owner = {}
    for i in reversed(range(len(tiers))):
        for p in tier_pixels(cx, *tiers[i]):
            owner[p] = i
    c = [['.'] * w for _ in range(h)]
    left, right, trunk_top = trunk
    for y in range(trunk_top, h):
        for x in range(left, right):
            c[y][x] = ('#' if x in (left, right - 1)
                       else 'o' if x == left + 1 else 'm')
    # the trunk's shadow on the snow, thrown to the lower right
    c[h - 1][left - 1] = 's'
    c[h - 1][right] = c[h - 1][right + 1] = 's'
    for (x, y), i in owner.items():
        if not (0 <= x < w and 0 <= y < h):
            continue

        def at(a, b):
            return owner.get((x + a, y + b))
        dx = x + 0.5 - cx
        top, bottom, half = tiers[i]
        r = dx / (0.5 + (half - 0.5) * (y - top + 1) / (bottom - top + 1))
        ch = 'g'
        if None in (at(1, 0), at(-1, 0), at(0, 1), at(0, -1)):
            ch = '#'
        elif at(0, 1) > i:
            ch = '#'                    # own rim over the layer below
        elif at(0, -1) < i:
            ch = 'o' if dx > -3 else 'g'  # shadow under the layer above
        elif dx > 0 and None in (at(1, 0), at(2, 0)):
            ch = 'o'
        elif dx < 0 and None in (at(-1, 0), at(-2, 0)):
            ch = 'l'
        elif r > 0.45 and (x + y) % 2 == 0:
            ch = 'o'
        elif r < -0.6 and (x + y) % 2 == 0 and y - top < (bottom - top) * 0.8:
            ch = 'l'
        c[y][x] = ch
    return [''.join(row) for row in c]


def tall_tree():
    return evergreen(32, 64, [(0, 12, 6), (7, 24, 9.5), (16, 35, 12.5),
                              (26, 47, 14.5), (37, 58, 16)], (14, 18, 56))


def small_tree_body():
    return evergreen(28, 32, [(3, 12, 6), (8, 20, 10), (14, 27, 14)],
                     (12, 16, 26))


# The star on top, then the baubles: (x, y, colour); each hangs a pixel of
# its darker half-tone beneath it.
STAR = art_lines('''
..yy..
yyyyyo
.yyyo.
.y..o.
''')
BAUBLES = [(14, 8, 'r'), (11, 11, 'b'), (17, 13, 'r'), (9, 15, 'y'),
           (8, 18, 'b'), (13, 18, 'y'), (19, 17, 'y'), (7, 23, 'r'),
           (12, 22, 'b'), (17, 23, 'r'), (21, 24, 'y'), (10, 25, 'y'),
           (15, 25, 'b')]
DARKER = {'r': 'm', 'y': 'o', 'b': 'n'}


def decorate(body):
    c = [list(row) for row in body]
    for j, row in enumerate(STAR):
        for i, ch in enumerate(row):
            if ch != '.':
                c[j][11 + i] = ch
    for x, y, ch in BAUBLES:
        c[y][x] = ch
        if c[y + 1][x] != '#':
            c[y + 1][x] = DARKER[ch]
    return [''.join(row) for row in c]


def small_tree():
    return decorate(small_tree_body())


# ------------------------------------------------------------ dead tree

DEAD_TREE = art_lines('''
..........##......#...
..#...#...##......#..#
..#..#....#o#...#.###.
...#.#....#o#...#.##..
...##......##..#.#o#..
...##.....#o#.#..##...
...##.....#o##..#o#...
#..##.....#o#...#o#...
#..#o#....#o#.##m#####
.#.#o#....#om#mm#.....
..####....#ommmm#.....
....#o#..#ommmm#......
....#om#.#ommm#.......
.....#om#mmmm#........
......#ommmm#.........
......#ommmm#.........
.......#ommm#.........
........#omm#.........
........#ommm#........
........#ommm#........
........#ommm#........
........#ommm#........
........#ommm#........
........#ommm#........
........#ommm#........
.......#ommmmm#.......
.....##ommmmmmm##.....
''')


# ------------------------------------------------------------ burning tree

# Tongues of fire over the dead tree: (base x, base y, half width, height,
# sway, growth).  The three frames play 1-2-3-2, so each tongue moves
# through one linear step per frame: its tip leans by `sway` pixels (all
# tongues the same way, as in a draught) while it grows or shrinks by
# `growth` pixels (some one way, some the other), so the blaze sways and
# flickers without jumping.
TONGUES = [
    (11.0, 12.5, 3.4, 12.0, 1.5, 1.5),
    (4.5, 11.0, 2.8, 9.5, 1.0, -1.5),
    (17.5, 10.0, 2.8, 9.5, 1.5, 1.0),
    (8.0, 7.5, 2.0, 7.0, 1.0, -1.0),
    (14.5, 6.5, 2.0, 6.5, 1.0, 1.5),
    (9.5, 19.0, 1.6, 5.0, 1.0, 1.0),
    (13.0, 16.5, 1.4, 4.5, 1.0, -1.0),
]


def flame_heat(x, y, frame):
    """0 outside every tongue, else how deep inside the hottest one."""
    best = 0.0
    step = frame - 1                  # -1, 0, +1
    for bx, by, hw, h, sway, growth in TONGUES:
        h = h + growth * step
        v = (by - (y + 0.5)) / h      # 0 at the base, 1 at the tip
        if v < -0.35 or v > 1:
            continue
        centre = bx + sway * step * max(v, 0) ** 1.5
        width = hw * (1 - v) ** 1.3 if v >= 0 else hw * (1 - (v / 0.35) ** 2) ** 0.5
        if width <= 0:
            continue
        d = abs(x + 0.5 - centre) / width
        if d < 1:
            best = max(best, (1 - d) * (1 - max(v, 0) * 0.6))
    return best


def burning_tree(frame):
    c = [list(row) for row in DEAD_TREE]
    for y in range(27):
        for x in range(22):
            heat = flame_heat(x, y, frame)
            if heat > 0.6:
                c[y][x] = 'y'
            elif heat > 0.08:
                c[y][x] = 'r'
    return [''.join(row) for row in c]


# What a burnt tree leaves: a split black stump, grey ash, one ember.
CHARRED = art_lines('''
..#..#..
.#d..##.
.#d#.#d#
.#d#d##.
.#d##d#.
.#d#d###
.#d#d#r#
.#d##d##
.#d#m###
##d##d##
sd#dd#ds
''')


# ------------------------------------------------------------ walking tree

# The walking tree is the decorated tree whose trunk turns out to be two
# little legs; it opens its eyes (pupils toward where it walks).  Only the
# legs and the pupils differ between the frames, the crown never moves.
LEGS_TOGETHER = art_lines('''
..........#m#..#m#..........
..........#m#..#m#..........
.........##m#..#m##.........
........####....####........
''')

LEGS_STRIDE_LEFT = art_lines('''
.........#m#....#m#.........
........#m#......#m#........
.......#m#........#m#.......
....#####.......#####.......
''')

# (column, row) of the left pixel of each eye; the eye is two whites over
# a white and a pupil.
EYES = [(11, 15), (15, 15)]
PUPILS = {'ahead': (1, 0), 'left': (0, 0), 'right': (1, 1)}


def walking_tree(legs, look):
    body = small_tree()
    c = [list(row) for row in body[:28]] + [list(row) for row in legs]
    for (ex, ey), side in zip(EYES, PUPILS[look]):
        c[ey][ex] = c[ey][ex + 1] = '.'
        c[ey + 1][ex + side] = '#'
        c[ey + 1][ex + 1 - side] = '.'
    return [''.join(row) for row in c]


def on_post(top):
    return top + POST[len(top) + len(POST) - 24:]


def sprites():
    return {
        23: on_post(FLAG_LEFT),
        24: on_post(FLAG_RIGHT),
        25: on_post(FACE_HAPPY),
        26: on_post(FACE_SAD),
        45: ROCK,
        46: STUMP,
        27: snow_patch(),
        47: BUMP_SMALL,
        48: BUMP_LARGE,
        52: RAMP,
        82: PUDDLE,
        49: small_tree(),
        51: tall_tree(),
        50: DEAD_TREE,
        83: burning_tree(0),
        84: burning_tree(1),
        85: burning_tree(2),
        86: CHARRED,
        87: walking_tree(LEGS_TOGETHER, 'ahead'),
        88: walking_tree(LEGS_STRIDE_LEFT, 'left'),
        89: walking_tree(flip(LEGS_STRIDE_LEFT), 'right'),
    }
