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
from xpm import SPRITE_DIR, write_sprite


def all_sprites():
    sprites = {}
    sprites.update(scenery_art.sprites())
    sprites.update(scenery_figures.sprites())
    return sprites


def main():
    outdir = sys.argv[1] if len(sys.argv) > 1 else SPRITE_DIR
    sprites = all_sprites()
    for sid in sorted(sprites):
        write_sprite(outdir, sid, sprites[sid])
    mine = set(range(23, 53)) | set(range(82, 90))
    missing = sorted(mine - set(sprites))
    if missing:
        print('not drawn yet:', missing)


if __name__ == '__main__':
    main()
