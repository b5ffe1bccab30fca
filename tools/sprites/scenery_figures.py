"""The slope's other figures: the wanderer, the dog and the snowboarder.

The wanderer and the dog are drawn pixel by pixel.  The snowboarder turns
and tumbles through many angles, so it is posed as a jointed figure
(capsule limbs, a round head with a beanie) that is painted with the light
from the upper left, outlined in black and, for the tumbling frames,
rotated as a whole.
"""
import math

import pixfont
from canvas import art_lines, flip


# ------------------------------------------------------------ wanderer

# Green jacket, blue trousers, red bobble hat; heading down in a
# snowplough, poles planted out to the sides.
WANDERER_DOWN = art_lines('''
...........##...........
..........#rr#..........
..........#rm#..........
.........##mm##.........
........#rrrrrm#........
.......#rrrrrrmm#.......
.......#rrrrrrmm#.......
.......#mmmmmmmm#.......
........#ssssss#........
........#s#ss#s#........
........#ssrmss#........
.........#ssss#.........
........#gggggg#........
......#lllllllllg#......
.....#ll#lllllg#gg#.....
....#ll##lllllg##gg#....
...#ll#.#lllllg#.#gg#...
..#ll#..#lllllg#..#gg#..
.###....#lllllg#....###.
.###....#gggggg#....###.
..d.....#bbbbbn#.....d..
..d....#bbn##bbn#....d..
..d...#bbn#..#bbn#...d..
.d...#bbn#....#bbn#...d.
.d...#bbn#....#bbn#...d.
.d..#####......#####..d.
.d.#####........#####.d.
.d...####......####...d.
.d.....####..####.....d.
d........######........d
''')

# Drifting to the lower left: turned three-quarters, skis across the slope.
WANDERER_LEFT = art_lines('''
..........##..........
.........#rr#.........
.........#rm#.........
........##mm##........
.......#rrrrrm#.......
......#rrrrrrmm#......
......#rrrrrrmm#......
......#mmmmmmmm#......
......#s#ss#sss#......
......#rmsssss#.......
......#ssssss#........
.......#ssss#.........
.......#ggggg#........
......#lllllll#.......
.....#lllllllgg#......
....#lll#llllgg#......
...#lll#lllllgg#......
..#ll#.#llllllg#......
.###...#ggggggg#......
.###...#bbbbbbbn#.....
..d...#bbbbn#bbn#.....
..d..#bbbbn##bbn#.....
.d..#bbbbn#.#bbn#.....
.d..#bbbn#..#bbn#.....
.d.########.#bbn#.....
.d######....#########.
##.........######.....
......#####...........
...###................
''')

# Knocked down: sitting in the snow with stars circling the head.
WANDERER_SEATED = art_lines('''
...............y........
..y...........yyy.......
.yyy.......##..y........
..y.......#rr#......y...
..........#rm#.....yyy..
.........##mm##.....y...
........#rrrrrm#........
.......#rrrrrrmm#.......
.......#rrrrrrmm#.......
.......#mmmmmmmm#.......
........#ssssss#........
........#s#ss#s#........
........#ssrmss#........
.........#ssss#.........
........#gggggg#........
......#lllllllllg#......
.....#ll#lllllg#gg#.....
....#ll##lllllg##gg#....
...##l#.#gggggg#.#g##...
..###.#bbbbbbbbbn#.###..
.sss#bbbbn#ss#bbbbn#sss.
ss#####ssssssss#####sss.
s#####ssssssssss#####sss
ssssssssssssssssssssssss
''')


def wanderer_right():
    """Drifting to the lower right: the left-drifting pose flipped; its
    empty right-hand column drops off so that it is 21 wide."""
    rows = flip(WANDERER_LEFT)
    assert all(row[0] == '.' for row in rows)
    return [row[1:] for row in rows]


# Rows of the heading-down pose kept for the tumble, top to bottom: the
# head, the jacket without the lower arm rows, the legs and the skis.
TUMBLE_ROWS = list(range(0, 13)) + [13, 14, 15, 17, 18, 20, 21, 22, 25, 26, 28]


def wanderer_tumbling():
    """Upside down: the heading-down pose, shortened and turned over, the
    poles lost, hat in the snow."""
    rows = [WANDERER_DOWN[i].replace('d', '.') for i in TUMBLE_ROWS]
    rows = rows[::-1]
    rows[-1] = rows[-1][:8] + 'ss.' + rows[-1][11:13] + '.ss' + rows[-1][16:]
    return rows


# ------------------------------------------------------------ dog

# A golden dog trotting to the right: the head and body stay put, only the
# legs swing (far legs in the darker tone).
DOG_BODY = art_lines('''
.............####....
............#yyyy#...
...........#yyyyyy#..
.#.........#oyy#yyy#.
#y#.......#ooyyyyyy##
#y#.......#ooyyyyyyy#
.#y#......#ooyyyy###.
.#yy######oo#rr#.....
..#yyyyyyyyyyyyyy#...
..#yyyyyyyyyyyyyo#...
..#oyyyyyyyyyyyyo#...
''')

DOG_LEGS_APART = art_lines('''
..#o#yy#####o#yy#....
.#o#.#yy#..#o#.#yy#..
#o#...#yy#.#o#...#yy#
##....####.###...####
''')

DOG_LEGS_TOGETHER = art_lines('''
..#oyy#######oyy#....
..#oyy#.....#oyy#....
..#oyy#.....#oyy#....
..#####.....#####....
''')

# Barking: the same dog sitting up; the word floats over its head in the
# shared pixel font (exactly 19 px wide, the sprite's width).
WOOF = [''.join(row) for row in pixfont.render('WOOF!')[:5]]

DOG_SEATED = art_lines('''
...........####....
..........#yyyy#...
.........#yyyyyy#..
.........#oyy#yyy#.
........#ooyyyyyy##
........#ooyyyy#rr#
........#ooyyyyy#..
.......#oo#rr#.....
.......#yyyyyyy#...
.....##yyyyyyyyy#..
....#yyyyyyy#yy#o#.
.##.#yyyyyyo#yy#o#.
#yy##yyyyyoo#yy#o#.
.##########.###.##.
''')

# Rows 5 and 6 of the seated dog with the mouth shut.
DOG_MOUTH_SHUT = ['........#ooyyyyyyy#', '........#ooyyyy###.']


def dog_barking(shout):
    if shout:
        return WOOF + DOG_SEATED
    rows = list(DOG_SEATED)
    rows[5:7] = DOG_MOUTH_SHUT
    return ['.' * 19] * 5 + rows


# ------------------------------------------------------------ snowboarder

# The figure is painted on a roomy square canvas and then cropped into its
# sprite, bottom-centred.  Each painted pixel remembers which part it
# belongs to; the outline pass blackens the pixels around the figure and
# the edge of every part that lies over an earlier one (an arm over the
# jacket), except between parts joined on purpose (the legs and the hips).
BIG = 64


def new_canvas():
    return {'colour': [['.'] * BIG for _ in range(BIG)],
            'part': [[-1] * BIG for _ in range(BIG)],
            'parts': 0, 'joined': set()}


def new_part(cv):
    cv['parts'] += 1
    return cv['parts']


def paint(cv, inside, light, dark, part):
    """Fills the shape `inside`; pixels whose lower-right neighbour lies
    outside it face away from the light and take the dark tone."""
    for y in range(BIG):
        for x in range(BIG):
            px, py = x + 0.5, y + 0.5
            if inside(px, py):
                cv['colour'][y][x] = light if inside(px + 1, py + 1) else dark
                cv['part'][y][x] = part


def capsule(a, b, r):
    (x0, y0), (x1, y1) = a, b
    vx, vy = x1 - x0, y1 - y0
    length2 = vx * vx + vy * vy

    def inside(px, py):
        t = 0 if length2 == 0 else ((px - x0) * vx + (py - y0) * vy) / length2
        t = max(0.0, min(1.0, t))
        return (px - x0 - vx * t) ** 2 + (py - y0 - vy * t) ** 2 <= r * r
    return inside


def limb(cv, points, r, light, dark):
    part = new_part(cv)
    for a, b in zip(points, points[1:]):
        paint(cv, capsule(a, b, r), light, dark, part)
    return part


def join(cv, *parts):
    cv['joined'] |= {(a, b) for a in parts for b in parts}


def head(cv, centre, degrees, facing, r=4.45):
    """Round head in a cyan beanie with a teal cuff, turned by `degrees`
    and looking to the side `facing` (-1 left, +1 right)."""
    part = new_part(cv)
    a = math.radians(degrees)
    cx, cy = centre

    def inside(px, py):
        return (px - cx) ** 2 + (py - cy) ** 2 <= r * r
    for y in range(BIG):
        for x in range(BIG):
            px, py = x + 0.5, y + 0.5
            if not inside(px, py):
                continue
            up = -(px - cx) * math.sin(a) + (py - cy) * math.cos(a)
            if up < -1.6:
                ch = 'c' if inside(px + 1, py + 1) else 't'
            elif up < -0.4:
                ch = 't'
            else:
                ch = 's'
            cv['colour'][y][x] = ch
            cv['part'][y][x] = part
    for lx, ly, ch in ((2.3, 0.7, '#'), (-0.7, 0.7, '#'), (3.9, 1.7, 'm')):
        lx *= facing
        x = cx + lx * math.cos(a) - ly * math.sin(a)
        y = cy + lx * math.sin(a) + ly * math.cos(a)
        cv['colour'][math.floor(y)][math.floor(x)] = ch


def outline(cv):
    colour, part = cv['colour'], cv['part']
    out = [row[:] for row in colour]
    for y in range(BIG):
        for x in range(BIG):
            p = part[y][x]
            for a, b in ((1, 0), (-1, 0), (0, 1), (0, -1)):
                X, Y = x + a, y + b
                if not (0 <= X < BIG and 0 <= Y < BIG):
                    continue
                q = part[Y][X]
                if (p < 0 <= q) or (0 <= q < p and (q, p) not in cv['joined']):
                    out[y][x] = '#'
                    break
    return out


def crop(c, w, h):
    """Cuts the drawing to its bounding box and sets it bottom-centred in
    a w x h sprite."""
    ys = [y for y in range(BIG) if any(ch != '.' for ch in c[y])]
    xs = [x for x in range(BIG) if any(c[y][x] != '.' for y in range(BIG))]
    x0, y0 = min(xs), min(ys)
    bw, bh = max(xs) + 1 - x0, max(ys) + 1 - y0
    if bw > w or bh > h:
        raise SystemExit('snowboarder pose %dx%d does not fit %dx%d'
                         % (bw, bh, w, h))
    ox, oy = (w - bw) // 2, h - bh
    out = [['.'] * w for _ in range(h)]
    for y in range(bh):
        for x in range(bw):
            out[oy + y][ox + x] = c[y0 + y][x0 + x]
    return [''.join(row) for row in out]


def turn(p, degrees, centre=(32, 47)):
    a = math.radians(degrees)
    x, y = p[0] - centre[0], p[1] - centre[1]
    return (centre[0] + x * math.cos(a) - y * math.sin(a),
            centre[1] + x * math.sin(a) + y * math.cos(a))


def snowboarder(pose, w, h, degrees=0):
    """Paints a pose (joint positions on the big canvas), turned by
    `degrees` about the middle of the figure, back parts first."""
    cv = new_canvas()

    def at(points):
        return [turn(p, degrees) for p in points]
    board = new_part(cv)
    paint(cv, capsule(*at(pose['board']), 1.2), 'b', 'n', board)
    back_leg = limb(cv, at(pose['back_leg']), 1.7, 't', 'n')
    front_leg = limb(cv, at(pose['front_leg']), 1.7, 't', 'n')
    torso = limb(cv, at(pose['torso']), 3.0, 'M', 'p')
    join(cv, back_leg, front_leg, torso)
    limb(cv, at(pose['back_arm']), 1.2, 'M', 'p')
    limb(cv, at(pose['front_arm']), 1.2, 'M', 'p')
    head(cv, turn(pose['head'], degrees),
         degrees + pose.get('head_turn', 0), pose['facing'])
    return crop(outline(cv), w, h)


RIDE_LEFT = {
    'facing': -1, 'head': (31, 36),
    'board': [(21, 58.5), (43, 55.2)],
    'front_leg': [(30, 48), (27.5, 52.5), (27.5, 56)],
    'back_leg': [(33.5, 48), (36.5, 52), (37, 55)],
    'torso': [(31.5, 42.5), (31.8, 46.5)],
    'front_arm': [(28.5, 42), (25, 44.5), (22.5, 46.5)],
    'back_arm': [(34.5, 42), (38.5, 43.5), (41.5, 42)],
}

RIDE_RIGHT = {
    'facing': 1, 'head': (32.5, 36),
    'board': [(25, 54.5), (39, 58.5)],
    'back_leg': [(30.5, 48), (28.5, 52), (28.5, 55)],
    'front_leg': [(33.5, 48), (35.5, 52), (36, 56.5)],
    'torso': [(32, 42.5), (32.2, 46.5)],
    'front_arm': [(35, 42), (37.5, 44.5), (39.5, 46.5)],
    'back_arm': [(29, 42), (26.5, 43.5), (24.5, 42.5)],
}

# In the air: knees drawn up, the front hand grabbing the board.
CROUCH = {
    'facing': -1, 'head': (30, 36),
    'board': [(21, 57), (42, 55)],
    'front_leg': [(30, 48), (26, 47.5), (27, 54.5)],
    'back_leg': [(33, 48), (37, 48.5), (37, 53)],
    'torso': [(31, 42), (31.5, 46)],
    'front_arm': [(28, 42.5), (25, 46), (24.5, 52.5)],
    'back_arm': [(34, 42), (38, 40), (41, 37)],
}

# Tumbling: the crouch with the free arm tucked in, turned frame by frame.
TUCK = dict(CROUCH, back_arm=[(34, 42), (37.5, 44.5), (36.5, 48.5)])

# Fallen: on the back along the board, one knee up, one arm waving.
FALLEN = {
    'facing': 1, 'head': (22, 51), 'head_turn': -90,
    'board': [(21.5, 57), (43.5, 57)],
    'back_leg': [(35, 53), (39.5, 54), (42.5, 54.5)],
    'front_leg': [(35, 52), (39.5, 46), (42, 53.5)],
    'torso': [(26, 52), (34, 52)],
    'front_arm': [(29, 50), (30.5, 44), (28.5, 39)],
    'back_arm': [(28, 54.5), (25, 56.5)],
}

# Angle of each tumbling frame: over the top and round to land.
TUMBLE = {40: 60, 41: 120, 42: 180, 43: 355}


def sprites():
    out = {
        28: WANDERER_DOWN,
        29: WANDERER_LEFT,
        30: wanderer_right(),
        31: WANDERER_SEATED,
        32: wanderer_tumbling(),
        33: DOG_BODY + DOG_LEGS_APART,
        34: DOG_BODY + DOG_LEGS_TOGETHER,
        35: dog_barking(True),
        36: dog_barking(False),
        37: snowboarder(RIDE_LEFT, 26, 30),
        38: snowboarder(RIDE_RIGHT, 20, 30),
        39: snowboarder(CROUCH, 25, 31),
        44: snowboarder(FALLEN, 29, 25),
    }
    sizes = {40: (30, 29), 41: (32, 32), 42: (32, 32), 43: (25, 29)}
    for sid, degrees in TUMBLE.items():
        out[sid] = snowboarder(TUCK, *sizes[sid], degrees=degrees)
    return out
