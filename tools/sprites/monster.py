#!/usr/bin/env python3
"""Draws the shaggy slope monster (sprites 68..81) and writes them as XPM files.

The beast is built from a few shared parts (head, torso, limbs) painted as
filled shapes; a final pass draws the black outline around the silhouette,
shades the lower-right edges (light comes from the upper left) and so keeps
every frame the same animal. Frames the game alternates between differ only
in the moving parts; 72/73 are exact mirrors of 70/71.

Usage: monster.py [output_dir]   (default: game/assets/sprites of the repo)
"""
import os
import sys

W, H = 32, 48

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import canvas  # noqa: E402
from canvas import flip, get, grid, put  # noqa: E402
from xpm import SPRITE_DIR, write_sprite  # noqa: E402

# 'w' paints white inside the figure (teeth, eye whites): it
# ends up pure white like the background, but the outline pass treats it as
# part of the figure.  'K' is black that does not grow an outline of its own
# (claws, thin details at the silhouette).
INSIDE_WHITE = 'w'
BARE_BLACK = 'K'


# ---------------------------------------------------------------- canvas

def blank():
    return canvas.blank(W, H)


def stamp(c, art, x, y):
    """Pastes ASCII art with its top-left corner at (x, y); '-' and ' ' are
    see-through."""
    canvas.stamp(c, art, x, y, keep='- ')


def copy(c):
    return [row[:] for row in c]


# ---------------------------------------------------------------- finishing

def is_body(ch):
    return ch not in ('.', '#', BARE_BLACK)


def shag(c, seed):
    """Roughens the silhouette with little fur spikes hanging outwards and
    downwards from the sides, so the beast reads as shaggy, not smooth."""
    out = copy(c)
    for y in range(1, H - 6):
        for x in range(W):
            if get(c, x, y) != 's':
                continue
            h = (x * 7 + y * 13 + seed) % 5
            if get(c, x - 1, y) == '.' and get(c, x - 1, y + 1) == '.' and h < 2:
                put(out, x - 1, y + 1, 's')
            if get(c, x + 1, y) == '.' and get(c, x + 1, y + 1) == '.' and h < 2:
                put(out, x + 1, y + 1, 's')
    return out


def outline(c):
    """Black 1-pixel rim around everything, 4-connected."""
    return canvas.outline(c, is_body)


def shade(c):
    """Fur on the side away from the light (lower right of the silhouette)
    turns dark grey.  Run on the bare shapes, before faces and details."""
    out = copy(c)
    for y in range(H):
        for x in range(W):
            if c[y][x] != 's':
                continue
            if get(c, x + 2, y + 1) == '.' or get(c, x + 1, y + 1) == '.':
                out[y][x] = 'd'
    return out


def finish(c):
    c = outline(c)
    return [[('.' if ch == INSIDE_WHITE else '#' if ch == BARE_BLACK else ch) for ch in row]
            for row in c]


# ---------------------------------------------------------------- output

# ---------------------------------------------------------------- shapes
#
# Shapes are sets of pixels; `paint` fills them.  Building the silhouette
# from sets lets a limb that sits in front of the body get its own rim and
# its own shading.

def ellipse_px(cx, cy, rx, ry):
    return {(x, y) for y in range(H) for x in range(W)
            if ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0}


def capsule_px(x0, y0, x1, y1, r):
    dx, dy = x1 - x0, y1 - y0
    ll = dx * dx + dy * dy
    pts = set()
    for y in range(H):
        for x in range(W):
            t = 0.0 if ll == 0 else max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / ll))
            px, py = x0 + t * dx, y0 + t * dy
            if (x - px) ** 2 + (y - py) ** 2 <= r * r:
                pts.add((x, y))
    return pts


def paint(c, pts, ch):
    for x, y in pts:
        put(c, x, y, ch)


def ring(pts):
    """The pixels just outside a shape (4-connected)."""
    out = set()
    for x, y in pts:
        for p in ((x - 1, y), (x + 1, y), (x, y - 1), (x, y + 1)):
            if p not in pts:
                out.add(p)
    return out


def front_part(c, pts, shadow=False):
    """Paints a shape lying in front of what is already drawn: own black rim,
    fur colour, dark grey along its lower-right edge; with `shadow`, it also
    casts a dark grey shadow one pixel down onto the fur behind it."""
    rim = ring(pts)
    if shadow:
        for x, y in rim:
            if (x, y + 1) not in pts and (x, y + 1) not in rim and get(c, x, y + 1) == 's':
                put(c, x, y + 1, 'd')
    paint(c, rim, '#')
    for x, y in pts:
        dark = (x + 1, y + 1) not in pts or (x + 2, y + 1) not in pts
        put(c, x, y, 'd' if dark else 's')


# ---------------------------------------------------------------- body parts

CX = 15.5          # the centre line; the feet sit symmetric about it


def head_px(cx=CX, cy=10.0, knot=True):
    pts = ellipse_px(cx, cy, 7.6, 7.4)
    # top-knot of fur
    for dx, h in ((-4, 2), (-1, 3), (2, 3), (5, 2)) if knot else ():
        x = int(cx + dx)
        for k in range(h):
            pts.add((x - (1 if k == h - 1 else 0), int(cy - 6.5) - k))
    return pts


def torso_px(head_cx=CX, cy=28.0, neck=11):
    pts = ellipse_px(CX, cy, 10.6, 10.8)
    # no neck: the head sinks straight into the shoulders
    for y in range(neck, 24):
        f = (y - neck) / (24.0 - neck)
        mid = head_cx + (CX - head_cx) * f
        half = 7.0 + (y - neck) * (3.6 / (24.0 - neck))
        pts |= {(x, y) for x in range(W) if abs(x - mid) <= half}
    return pts


def legs_stand_px():
    pts = set()
    for side in (-1, 1):
        lx = CX + side * 5.0
        pts |= capsule_px(lx, 36, lx + side * 0.5, 43, 2.6)
        pts |= ellipse_px(lx + side * 0.5, 44.6, 4.6, 2.2)
    return pts


def legs_jump_px():
    """Legs stretched down and pressed together, toes pointing at the snow."""
    pts = set()
    for side in (-1, 1):
        lx = CX + side * 4.0
        pts |= capsule_px(lx + side * 0.6, 36, lx, 43, 2.6)
        pts |= ellipse_px(lx, 44.8, 3.0, 2.0)
    return pts


def arm_up_px(side, hx, hy, sy=19.0):
    """Raised arm from the shoulder to a paw at (hx, hy); side -1 left, 1 right."""
    sx = CX + side * 7.5
    return capsule_px(sx, sy, hx, hy + 2, 2.6) | ellipse_px(hx, hy, 2.9, 2.6)


def claws_up(c, hx, hy):
    x = int(hx + 0.5)
    y = int(hy - 2.5)
    for ox, oy in ((-2, 0), (0, -1), (2, 0)):
        put(c, x + ox, y + oy, BARE_BLACK)


def toes(c, xs):
    for x in xs:
        put(c, x, H - 2, BARE_BLACK)


STAND_TOES = (7, 9, 11, 13, 18, 20, 22, 24)


def fur(c, x0, y0, x1, y1, seed, avoid=None):
    """Short dark strokes in the fur on a jittered grid, slanting away from
    the centre line, only where the stroke lies wholly inside plain fur."""
    for gy in range(y0, y1, 4):
        for gx in range(x0 + (gy // 4 % 2) * 2, x1, 4):
            x = gx + (gx * 5 + gy * 3 + seed) % 3 - 1
            y = gy
            if avoid and avoid(x, y):
                continue
            lean = -1 if x < CX else 1
            pts = [(x, y), (x, y + 1), (x + lean, y + 2)]
            ok = all(get(c, px + ox, py + oy) in ('s', 'd')
                     for px, py in pts for ox, oy in ((0, 0), (1, 0), (-1, 0), (0, 1)))
            if ok:
                for px, py in pts:
                    c[py][px] = 'd'


def belly(x, y):
    return (x - CX) ** 2 / 30 + (y - 29) ** 2 / 45 < 1


def body(pts, seed=1, fur_avoid=belly):
    """The whole silhouette painted, roughened, shaded and furred."""
    c = blank()
    paint(c, pts, 's')
    c = shade(shag(c, seed))
    fur(c, 3, 3, 29, 42, seed, avoid=fur_avoid)
    return c


# ---------------------------------------------------------------- faces
#
# Front faces lie on a dark grey mask; the stamps are 14 wide and placed with
# their left edge at x 9, top row at the y given next to each.  '-' is
# see-through, 'w' shows white, 'K' is black.

def face_mask(c, cx=CX, cy=10.3, rx=6.3, ry=5.4):
    paint(c, ellipse_px(cx, cy, rx, ry), 'd')


def muzzle_mask(c, cy=12.0):
    """A smaller mask round the mouth only, for faces with closed eyes: the
    black lids then lie on light fur and stay readable."""
    paint(c, ellipse_px(CX, cy, 6.0, 3.6), 'd')


FACE_ROAR = """
-KK--------KK-
---KK----KK---
--www----www--
--w##----##w--
---##----##---
--------------
-############-
#ww#rrrrrr#ww#
#w#rrmmmmrr#w#
#rrrmmmmmmrrr#
-#rrrrrrrrrr#-
--##########--
"""                                     # from y 4

FACE_WHOOP = """
-K----------K-
--K--------K--
--www----www--
--w#w----w#w--
--www----www--
--------------
-----####-----
----#rrrr#----
---#rmmmmr#---
---#rmmmmr#---
---#rmmmmr#---
----#rrrr#----
-----####-----
"""                                     # from y 3

FACE_GRIN = """
-KK--------KK-
---KK----KK---
--www----www--
--www----www--
--##w----w##--
--------------
-############-
#w#ww#ww#ww#w#
#rrrrrrrrrrrr#
-#rrmmmmmmrr#-
--#rrrrrrrr#--
---########---
"""                                     # from y 4

FACE_GAPE = """
-KK-------KK--
--------------
--w##----w##--
--www----www--
--------------
-############-
#ww#rrrrrr#ww#
#w#rmmmmmmr#w#
#rmmmmmmmmmmr#
#rmmmmmmmmmmr#
#rmmmmmmmmmmr#
#rrmmmmmmmmrr#
-#rrrrrrrrrr#-
--##########--
"""                                     # from y 4

# a full mouth: the upper lip gives way where the player's legs stick out,
# and the eyes are squeezed shut with the effort
FACE_STUFFED = """
--------------
--------------
--------------
-####----####-
#----#--#----#
--------------
-####mmmm####-
#rrrrmmmmrrrr#
#rrmmmmmmmmrr#
#rrmmmmmmmmrr#
-#rrrrrrrrrr#-
--##########--
"""                                     # from y 4, lowered by the gulp

FACE_HAPPY = """
--------------
--###----###--
-#---#--#---#-
--------------
-############-
-#rrrrrrrrrr#-
--#rrmmmmrr#--
---#rrrrrr#---
----######----
"""                                     # from y 6


# three-quarter face turned to the left: 13 wide, placed at (4, 5)
FACE_34 = """
--KK---KK----
----K--------
---www--ww---
---##w--#w---
---##---#----
-------------
-##########--
#w#rrrrrr#w--
#rmmmmmrrr#--
#rmmmmmrrr#--
-#rrrrrrr#---
--#######----
"""


# ---------------------------------------------------------------- the player
#
# Small in the beast's paws, but in the player's own colours: yellow bobble
# hat, red jacket, navy trousers, black skis.

PLAYER_TOP = """
----##----
---#yy#---
--#yyyo#--
-#yyyyoo#-
-#ssssss#-
-#s#ss#s#-
--#ssss#--
-#rrrrrm#-
#rrrrrrrm#
#r#rrrm#m#
#r#rrrm#m#
-##rrmm##-
"""

PLAYER_LEGS_HANG = """
--#nnnn#--
--#n##n#--
--#n##n#--
--#n##n#--
--##--##--
--K----K--
--K----K--
--K----K--
--K----K--
"""

PLAYER_LEGS_KICK = """
--#nnnn#--
--#n##n#--
-#n#--#n#-
-#n#--#n#-
-##----##-
-K------K-
K--------K
"""

PLAYER_LEGS_SHORT = """
--#nnnn#--
--#n##n#--
--#n##n#--
--#n##n#--
--##--##--
--K----K--
--K----K--
"""


def player_upright(c, x, y, legs):
    stamp(c, PLAYER_TOP, x, y)
    stamp(c, legs, x, y + 12)


def player_head_down(c, x, y):
    """Hung up by the skis: the upright figure turned over."""
    g = grid(PLAYER_TOP) + grid(PLAYER_LEGS_SHORT)
    stamp(c, g[::-1], x, y)


# ---------------------------------------------------------------- limbs in front

def forearm(c, side, px, py, claws=True):
    """A forearm reaching from the elbow across the body to a paw at (px, py)."""
    ex = CX + side * 11.0
    front_part(c, capsule_px(ex, 26.0, px, py, 1.9) | ellipse_px(px, py, 2.8, 2.4), shadow=True)
    if claws:
        tip = int(px - side * 2.0 + 0.5)
        for oy in (-1, 0, 1):
            put(c, tip - side * (1 if oy == 0 else 0), int(py + 0.5) + oy, BARE_BLACK)


def player_legs_up(c, mouth):
    """The player's legs kicking up out of the monster's mouth (row `mouth`)
    in a V, skis still on: navy trousers, black boots, a black ski each."""
    top = mouth - 9
    for side in (-1, 1):
        # each leg two pixels wide, leaning out one pixel every three rows
        for y in range(top + 2, mouth + 1):
            x = int(CX + side * (1.5 + (mouth - y) / 3.0) + 0.5) - (1 if side < 0 else 0)
            put(c, x, y, 'n')
            put(c, x + 1, y, 'n')
        bx = int(CX + side * 4.5 + 0.5) - (1 if side < 0 else 0)
        for y in (top, top + 1):
            put(c, bx, y, BARE_BLACK)
            put(c, bx + 1, y, BARE_BLACK)
        # the ski across the sole, its tip bent up at the outer end
        lo, hi = bx - 2, bx + 3
        for sx in range(lo, hi + 1):
            put(c, sx, top - 1, BARE_BLACK)
        put(c, lo - 1 if side < 0 else hi + 1, top - 2, BARE_BLACK)


def upper_arms_px():
    """Upper arms hanging at the sides, part of the silhouette."""
    pts = set()
    for side in (-1, 1):
        pts |= capsule_px(CX + side * 9.0, 19.0, CX + side * 11.5, 26.0, 2.8)
    return pts


# ---------------------------------------------------------------- frames

def standing_body():
    return torso_px() | head_px() | legs_stand_px()


def frame_stand():
    """68: waiting in its zone, arms up, roaring."""
    pts = standing_body() | arm_up_px(-1, 3.5, 6.0) | arm_up_px(1, 27.5, 6.0)
    c = body(pts)
    face_mask(c)
    stamp(c, FACE_ROAR, 9, 4)
    claws_up(c, 3.5, 6.0)
    claws_up(c, 27.5, 6.0)
    toes(c, STAND_TOES)
    return finish(c)


def frame_jump():
    """69: the jump on the spot, arms flung high, legs stretched."""
    pts = torso_px() | head_px() | legs_jump_px()
    pts |= arm_up_px(-1, 4.5, 4.5, sy=18) | arm_up_px(1, 26.5, 4.5, sy=18)
    c = body(pts, seed=2)
    face_mask(c)
    stamp(c, FACE_WHOOP, 9, 3)
    claws_up(c, 4.5, 4.5)
    claws_up(c, 26.5, 4.5)
    toes(c, (10, 12, 14, 17, 19, 21))
    return finish(c)


def run_left(phase):
    """70/71: running to the left, turned three-quarters to the viewer.
    Phase 0 is the long stride, phase 1 the gather with one foot lifted."""
    hcx = 12.5
    pts = torso_px(head_cx=hcx, cy=28.5) | head_px(hcx, 10.5)
    if phase == 0:
        hands = ((3.6, 14.5), (27.5, 7.0))
        pts |= capsule_px(12, 36, 7, 42, 2.7) | ellipse_px(5.8, 44.8, 4.4, 2.0)
        pts |= capsule_px(20, 36, 24, 42, 2.6) | ellipse_px(25.0, 45.0, 3.4, 1.9)
        toe_xs = (2, 4, 6, 8, 23, 25, 27)
    else:
        hands = ((4.0, 17.5), (27.0, 4.5))
        pts |= capsule_px(13, 36, 12.5, 42, 2.7) | ellipse_px(11.5, 44.8, 4.4, 2.0)
        pts |= capsule_px(20, 35, 19.5, 39.5, 2.6) | ellipse_px(19.5, 41.2, 3.6, 1.9)
        toe_xs = (8, 10, 12, 14)
    (nx, ny), (fx, fy) = hands
    # the far arm is part of the silhouette; the near one swings in front of
    # the head and gets its own rim
    pts |= capsule_px(CX + 7.5, 19.5, fx, fy + 2, 2.6) | ellipse_px(fx, fy, 2.9, 2.6)
    c = body(pts, seed=3 + phase,
             fur_avoid=lambda x, y: (x - 13.5) ** 2 / 25 + (y - 29) ** 2 / 45 < 1)
    face_mask(c, cx=10.2, cy=10.8, rx=5.2, ry=5.4)
    stamp(c, FACE_34, 4, 5)
    front_part(c, capsule_px(hcx - 4.0, 20.0, nx, ny + 2, 2.5) | ellipse_px(nx, ny, 2.9, 2.6),
               shadow=True)
    for oy in (-2, 0, 2):
        put(c, int(nx - 3.0 - (1 if oy == 0 else 0) + 0.5), int(ny + 0.5) + oy, BARE_BLACK)
    claws_up(c, fx, fy)
    toes(c, toe_xs)
    return finish(c)


SOLE = """
-#######-
#ddddddd#
#ddsdsdd#
#dsdsdsd#
-#######-
--K-K-K--
"""


def run_away(phase):
    """74/75: seen from behind, running up the slope; the two frames are
    the same stride with the other foot kicked up."""
    plant, lift = (-1, 1) if phase == 0 else (1, -1)
    up = (6.0, 9.5) if phase == 0 else (9.5, 6.0)
    pts = torso_px() | head_px()
    lx = CX + plant * 5.0
    pts |= capsule_px(lx, 36, lx + plant * 0.5, 43, 2.6)
    pts |= ellipse_px(lx + plant * 0.5, 44.6, 4.6, 2.2)
    fx = CX + lift * 6.5
    pts |= capsule_px(CX + lift * 5.0, 35, fx, 38, 2.6)
    pts |= arm_up_px(-1, 3.5, up[0]) | arm_up_px(1, 27.5, up[1])
    c = body(pts, seed=5 + phase,
             fur_avoid=lambda x, y: abs(x - CX) < 4 or (abs(x - CX) < 6 and 31 < y < 40))
    # the mane: chevrons of dark fur from the crown down the spine
    for y0 in range(5, 33, 3):
        for k in range(2):
            put(c, 15 - k, y0 + k, 'd')
            put(c, 16 + k, y0 + k, 'd')
    # the nape: a dark fold where the head meets the shoulders
    for x in range(9, 23):
        put(c, x, 17 - (1 if abs(x - CX) > 4 else 0), 'd')
    front_part(c, ellipse_px(CX, 33.5, 3.0, 2.4))        # stubby tail
    # the kicked-up foot shows its dark sole, toe pads and claws
    sx = int(fx + 0.5)
    stamp(c, SOLE, sx - 4, 37)
    claws_up(c, 3.5, up[0])
    claws_up(c, 27.5, up[1])
    return finish(c)


def frame_seize(phase):
    """76/77: the player caught in both paws, kicking."""
    c = body(standing_body() | upper_arms_px(), seed=7)
    face_mask(c)
    stamp(c, FACE_GRIN, 9, 4)
    py = 18 if phase == 0 else 17
    player_upright(c, 11, py, PLAYER_LEGS_HANG if phase == 0 else PLAYER_LEGS_KICK)
    forearm(c, -1, 10.5, py + 9.0)
    forearm(c, 1, 20.5, py + 9.0)
    toes(c, STAND_TOES)
    return finish(c)


def frame_dangle():
    """78: the player hung up by the skis beside the gaping mouth."""
    pts = standing_body() | arm_up_px(-1, 3.5, 6.0) | arm_up_px(1, 27.0, 3.0, sy=18)
    c = body(pts, seed=8)
    face_mask(c, cy=11.5, ry=6.0)
    stamp(c, FACE_GAPE, 9, 4)
    player_head_down(c, 22, 3)
    front_part(c, ellipse_px(27.0, 3.0, 2.7, 2.4))
    claws_up(c, 27.0, 3.0)
    claws_up(c, 3.5, 6.0)
    toes(c, STAND_TOES)
    return finish(c)


def frame_swallow():
    """79: a big gulp: the head ducks into the shoulders and only the
    player's legs still kick up out of the full mouth."""
    gulp = 3
    pts = torso_px(neck=11 + gulp) | head_px(CX, 10.0 + gulp, knot=False)
    pts |= legs_stand_px() | upper_arms_px()
    c = body(pts, seed=9)
    muzzle_mask(c, cy=12.5 + gulp)
    stamp(c, FACE_STUFFED, 9, 4 + gulp)
    player_legs_up(c, 11 + gulp)
    forearm(c, -1, 11.5, 30.0, claws=False)
    forearm(c, 1, 20.0, 33.0, claws=False)
    toes(c, STAND_TOES)
    return finish(c)


def frame_pat(phase):
    """80/81: full and pleased, patting the belly (paws on it, then lifted)."""
    c = body(standing_body() | upper_arms_px(), seed=10)
    muzzle_mask(c)
    stamp(c, FACE_HAPPY, 9, 6)
    lift = 0 if phase == 0 else 2
    forearm(c, -1, 11.5 - lift * 0.5, 30.0 - lift, claws=False)
    forearm(c, 1, 20.0 + lift * 0.5, 33.0 - lift, claws=False)
    toes(c, STAND_TOES)
    return finish(c)


FRAMES = {
    68: frame_stand,
    69: frame_jump,
    70: lambda: run_left(0),
    71: lambda: run_left(1),
    72: lambda: flip(run_left(0)),
    73: lambda: flip(run_left(1)),
    74: lambda: run_away(0),
    75: lambda: run_away(1),
    76: lambda: frame_seize(0),
    77: lambda: frame_seize(1),
    78: frame_dangle,
    79: frame_swallow,
    80: lambda: frame_pat(0),
    81: lambda: frame_pat(1),
}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else SPRITE_DIR
    for sid, make in sorted(FRAMES.items()):
        write_sprite(out, sid, make())


if __name__ == '__main__':
    main()
