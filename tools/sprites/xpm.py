"""What every sprite generator shares: the 16-colour palette with its fixed
characters, the sizes the game expects, the checks every image must pass, and
the XPM writer.  The sizes are read from the game's own table, so the art and
the game cannot disagree about them."""
import os
import re

PALETTE = [
    ('.', '#FFFFFF'), ('#', '#000000'), ('m', '#800000'), ('g', '#008000'),
    ('o', '#808000'), ('n', '#000080'), ('p', '#800080'), ('t', '#008080'),
    ('s', '#C0C0C0'), ('d', '#808080'), ('r', '#FF0000'), ('l', '#00FF00'),
    ('y', '#FFFF00'), ('b', '#0000FF'), ('M', '#FF00FF'), ('c', '#00FFFF'),
]
COLOURS = dict(PALETTE)

HERE = os.path.dirname(os.path.abspath(__file__))
ASSETS = os.path.join(HERE, '..', '..', 'game', 'assets')
SPRITE_DIR = os.path.join(ASSETS, 'sprites')


def _read_sizes():
    path = os.path.join(HERE, '..', '..', 'game', 'world', 'sprite_sizes.cpp')
    with open(path) as f:
        pairs = re.findall(r'\{(\d+), (\d+)\}', f.read())
    # The first pair is the empty sprite 0.
    return {sid: (int(w), int(h)) for sid, (w, h) in enumerate(pairs) if sid > 0}


SIZES = _read_sizes()


def check(sid, rows, size=None, stands=True):
    """Stops the generator when an image breaks a rule the game relies on."""
    w, h = size or SIZES[sid]
    if len(rows) != h:
        raise SystemExit('sprite %s: %d rows, want %d' % (sid, len(rows), h))
    for j, row in enumerate(rows):
        if len(row) != w:
            raise SystemExit('sprite %s row %d: %d wide, want %d' % (sid, j, len(row), w))
        for ch in row:
            if ch not in COLOURS:
                raise SystemExit('sprite %s row %d: stray %r' % (sid, j, ch))
    if stands and all(ch == '.' for ch in rows[-1]):
        raise SystemExit('sprite %s: blank bottom row (the foot must stand on it)' % sid)


def to_xpm(name, rows):
    used = {'.'} | {ch for row in rows for ch in row}
    colours = [(k, v) for k, v in PALETTE if k in used]
    body = ['"%d %d %d 1"' % (len(rows[0]), len(rows), len(colours))]
    body += ['"%s c %s"' % (k, v) for k, v in colours]
    body += ['"%s"' % ''.join(row) for row in rows]
    return '/* XPM */\nstatic const char *%s[] = {\n%s\n};\n' % (name, ',\n'.join(body))


def write_sprite(outdir, sid, rows):
    rows = [list(r) for r in rows]
    check(sid, rows)
    os.makedirs(outdir, exist_ok=True)
    with open(os.path.join(outdir, '%02d.xpm' % sid), 'w') as f:
        f.write(to_xpm('sprite_%02d_xpm' % sid, rows))
