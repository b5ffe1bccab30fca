#!/usr/bin/env python3
"""Writes the slope's scenery and its other figures as XPM files.

Covers sprites 23..52 (gate flags and faces, snow patch, wanderer, dog,
snowboarder, rock, stump, bumps, trees, ramp) and 82..89 (puddle, burning
tree, charred remains, walking tree).  The pictures themselves are ASCII
grids in scenery_art.py (still things) and scenery_figures.py (the moving
figures); this file checks them and writes them out.

Usage: scenery.py [output_dir]   (default: game/assets/sprites of the repo)
"""
import os
import sys

import scenery_art
import scenery_figures

PALETTE = [
    ('.', '#FFFFFF'), ('#', '#000000'), ('m', '#800000'), ('g', '#008000'),
    ('o', '#808000'), ('n', '#000080'), ('p', '#800080'), ('t', '#008080'),
    ('s', '#C0C0C0'), ('d', '#808080'), ('r', '#FF0000'), ('l', '#00FF00'),
    ('y', '#FFFF00'), ('b', '#0000FF'), ('M', '#FF00FF'), ('c', '#00FFFF'),
]
COLOURS = dict(PALETTE)

SIZES = {
    23: (12, 24), 24: (12, 24), 25: (12, 24), 26: (12, 24), 27: (64, 32),
    28: (24, 30), 29: (22, 29), 30: (21, 29), 31: (24, 24), 32: (24, 24),
    33: (21, 15), 34: (21, 15), 35: (19, 19), 36: (19, 19),
    37: (26, 30), 38: (20, 30), 39: (25, 31), 40: (30, 29), 41: (32, 32),
    42: (32, 32), 43: (25, 29), 44: (29, 25),
    45: (23, 11), 46: (16, 11), 47: (16, 4), 48: (24, 8), 49: (28, 32),
    50: (22, 27), 51: (32, 64), 52: (32, 8),
    82: (16, 8), 83: (22, 27), 84: (22, 27), 85: (22, 27), 86: (8, 11),
    87: (28, 32), 88: (28, 32), 89: (28, 32),
}


def check(sid, rows):
    w, h = SIZES[sid]
    if len(rows) != h:
        raise SystemExit('sprite %d: %d rows, want %d' % (sid, len(rows), h))
    for j, row in enumerate(rows):
        if len(row) != w:
            raise SystemExit('sprite %d row %d: %d wide, want %d: %s'
                             % (sid, j, len(row), w, ''.join(row)))
        for ch in row:
            if ch not in COLOURS:
                raise SystemExit('sprite %d row %d: stray %r' % (sid, j, ch))
    if all(ch == '.' for ch in rows[-1]):
        raise SystemExit('sprite %d: blank bottom row' % sid)


def to_xpm(sid, rows):
    w, h = SIZES[sid]
    used = {'.'} | {ch for row in rows for ch in row}
    colours = [(k, v) for k, v in PALETTE if k in used]
    out = ['/* XPM */', 'static const char *sprite_%02d_xpm[] = {' % sid,
           '"%d %d %d 1",' % (w, h, len(colours))]
    out += ['"%s c %s",' % (k, v) for k, v in colours]
    body = ['"%s"' % ''.join(row) for row in rows]
    out.append(',\n'.join(body))
    out.append('};')
    return '\n'.join(out) + '\n'


def all_sprites():
    sprites = {}
    sprites.update(scenery_art.sprites())
    sprites.update(scenery_figures.sprites())
    return sprites


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    default = os.path.join(here, '..', '..', 'game', 'assets', 'sprites')
    outdir = sys.argv[1] if len(sys.argv) > 1 else default
    os.makedirs(outdir, exist_ok=True)
    sprites = all_sprites()
    for sid in sorted(sprites):
        rows = [list(r) for r in sprites[sid]]
        check(sid, rows)
        with open(os.path.join(outdir, '%02d.xpm' % sid), 'w') as f:
            f.write(to_xpm(sid, rows))
    missing = sorted(set(SIZES) - set(sprites))
    if missing:
        print('not drawn yet:', missing)


if __name__ == '__main__':
    main()
