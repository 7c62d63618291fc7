#!/usr/bin/python3
"""Engraving, rendering and labelling of the training pages.

LilyPond engraves each source to PostScript. The PostScript names every
music glyph it draws (`/noteheads.s2 glyphshow`), with the point it is drawn
at, and brackets every grob that stems from a source event with that grob's
box (point-and-click marks); stems, bar lines, beams and staff lines are
drawn by named procedures with their geometry. This module reads those
drawing commands back into labelled boxes, so that no label is ever written
by hand: the glyph's box comes from its outline in the engraver's own font.

Ghostscript renders each page to an 8-bit grey image at the chosen
resolution; ImageMagick makes the scan-like variants (blur, noise,
thickening, thinning, small rotations); every page is then brought to pure
black and white, as the recognition's page bitmap is.
"""
import glob
import os
import re
import subprocess
import zlib

from fontTools.pens.boundsPen import BoundsPen
from fontTools.ttLib import TTFont

FONT_DIR = sorted(glob.glob("/usr/share/lilypond/*/fonts/otf"))[-1]
_fonts = {}


def glyph_bounds(font, name):
    """Bounds of a glyph of an engraver's font in em units (y up), or None."""
    key = font.lower()
    if key not in _fonts:
        path = os.path.join(FONT_DIR, key + ".otf")
        if not os.path.exists(path):
            _fonts[key] = None
        else:
            f = TTFont(path)
            _fonts[key] = (f.getGlyphSet(), float(f["head"].unitsPerEm), {})
    entry = _fonts[key]
    if entry is None:
        return None
    glyphs, em, cache = entry
    if name not in cache:
        if name not in glyphs:
            cache[name] = None
        else:
            pen = BoundsPen(glyphs)
            glyphs[name].draw(pen)
            cache[name] = None if pen.bounds is None else tuple(v / em for v in pen.bounds)
    return cache[name]


NUM = r"(-?[0-9.]+)"


class Page:
    """The labelled contents of one engraved page, in staff-space units with y
    growing downwards from the top of the page."""

    def __init__(self):
        self.glyphs = []    # (name, x0, y0, x1, y1, group) ; group = index of the enclosing grob box or -1
        self.groups = []    # grob boxes (x0, y0, x1, y1)
        self.blocks = []    # print_glyphs runs: (names, x0, y0, x1, y1, group)
        self.stems = []     # (x0, y0, x1, y1)
        self.bars = []
        self.beams = []
        self.lines = []     # staff and ledger lines (x0, x1, y)
        self.arcs = []      # ties and slurs: (mark, x0, y0, x1, y1, above) ; mark = the source's "~" or "("


def _box(ox, oy, b, size):
    x0, y0, x1, y1 = b
    # PostScript y grows upwards; page y grows downwards.
    return (ox + x0 * size, -(oy + y1 * size), ox + x1 * size, -(oy + y0 * size))


def _inside(x, y, box, slack=0.05):
    return box[0] - slack <= x <= box[2] + slack and box[1] - slack <= y <= box[3] + slack


def _bezier_box(pts):
    """The box of a cubic Bézier curve (y up) and whether it bulges upwards."""
    (x0, y0), (x1, y1), (x2, y2), (x3, y3) = pts
    xs, ys = [], []
    for i in range(33):
        t = i / 32.0
        u = 1 - t
        xs.append(u * u * u * x0 + 3 * u * u * t * x1 + 3 * u * t * t * x2 + t * t * t * x3)
        ys.append(u * u * u * y0 + 3 * u * u * t * y1 + 3 * u * t * t * y2 + t * t * t * y3)
    mid = ys[16]
    return (min(xs), min(ys), max(xs), max(ys)), mid > (y0 + y3) / 2


_sources = {}


def _source_char(uri):
    """The character of the source that a point-and-click mark names."""
    m = re.match(r"textedit://(.*):(\d+):(\d+):(\d+)$", uri)
    if not m:
        return ""
    path, line, col = m.group(1), int(m.group(2)), int(m.group(3))
    if path not in _sources:
        try:
            _sources[path] = open(path, encoding="utf-8").read().split("\n")
        except OSError:
            _sources[path] = []
    lines = _sources[path]
    if 0 < line <= len(lines) and 0 <= col < len(lines[line - 1]):
        return lines[line - 1][col]
    return ""


def parse(ps_path):
    """(unit, pages): the size of one unit in points and the labelled pages."""
    text = open(ps_path, "rb").read().decode("latin-1")
    scale = float(re.search(r"/output-scale " + NUM + " def", text).group(1))
    units = float(re.search(r"/lily-output-units " + NUM + " def", text).group(1))
    magfonts = {m.group(1): (m.group(2), float(m.group(3)) / scale) for m in re.finditer(
        r"/(magfont\S+) \{ /(\S+) " + NUM + r" output-scale div selectfont \}", text)}
    pages = []
    page = None
    cx = cy = 0.0
    font = None
    run = []
    mark = ""
    origin = None
    for line in text.split("\n"):
        if line.startswith("%%Page:"):
            page = Page()
            pages.append(page)
            continue
        if page is None:
            continue
        t = line.split()
        if not t:
            continue
        op = t[-1]
        if op == "moveto" and len(t) == 3:
            cx, cy = float(t[0]), float(t[1])
        elif op == "mark_URI":
            x0, y0, x1, y1 = (float(v) for v in t[:4])
            page.groups.append((x0, -y1, x1, -y0))
            mark = _source_char(line[line.index("(") + 1:line.rindex(")")])
        elif line.startswith("gsave currentpoint translate"):
            origin = (cx, cy)
        elif "curveto" in t and origin is not None:
            # A tie or slur: the first curve of its closed outline, relative
            # to the point the drawing was moved to.
            i = t.index("curveto")
            if "moveto" in t and t.index("moveto") == 2 and i == 9:
                vals = [float(v) for v in t[3:9]]
                pts = [(float(t[0]), float(t[1]))] + list(zip(vals[0::2], vals[1::2]))
                (bx0, by0, bx1, by1), up = _bezier_box(pts)
                ox, oy = origin
                page.arcs.append((mark, ox + bx0, -(oy + by1), ox + bx1, -(oy + by0), up))
            origin = None
        elif op == "glyphshow" and t[0] in magfonts:
            name = t[1][1:]
            fname, size = magfonts[t[0]]
            b = glyph_bounds(fname, name)
            if b is None:
                continue
            box = _box(cx, cy, b, size)
            group = len(page.groups) - 1 if page.groups and _inside(cx, -cy, page.groups[-1]) else -1
            page.glyphs.append((name, *box, group))
        elif op == "selectfont" and len(t) == 5:
            font = (t[0][1:], float(t[1]) / scale)
            run = []
        elif len(t) == 4 and t[3].startswith("/") and font is not None:
            run.append((float(t[0]), float(t[1]), float(t[2]), t[3][1:]))
        elif op == "print_glyphs":
            names, boxes = [], []
            x = cx
            # print_glyphs takes its glyphs from the top of the stack: the
            # last one listed is drawn first.
            for w, dx, dy, name in reversed(run):
                b = glyph_bounds(font[0], name)
                if b is not None:
                    boxes.append(_box(x + dx, cy + dy, b, font[1]))
                    names.append(name)
                x += w
            run = []
            if boxes:
                box = (min(b[0] for b in boxes), min(b[1] for b in boxes),
                       max(b[2] for b in boxes), max(b[3] for b in boxes))
                group = len(page.groups) - 1 if page.groups and _inside(cx, -cy, page.groups[-1]) else -1
                page.blocks.append((" ".join(names), *box, group))
        elif op == "draw_round_box" and len(t) == 6:
            w, h, x, y, blot = (float(v) for v in t[:5])
            box = (cx + x - blot / 2, -(cy + y + h + blot / 2), cx + x + w + blot / 2, -(cy + y - blot / 2))
            if h >= 1.0 and w + blot < 0.18 and blot > 0:
                page.stems.append(box)
            elif h >= 1.0:
                page.bars.append(box)
            elif w >= 0.8 and h < 0.3:
                page.lines.append((box[0], box[2], (box[1] + box[3]) / 2))
        elif op == "draw_line" and len(t) == 6:
            dx, dy, x1, y1 = (float(v) for v in t[:4])
            if abs(dy) < 1e-6 and dx > 5:
                page.lines.append((cx + x1, cx + x1 + dx, -(cy + y1)))
        elif op == "draw_polygon" and t[0] in ("true", "false"):
            vals = [float(v) for v in t[1:-3]]
            blot = float(t[-2])
            xs, ys = vals[0::2], vals[1::2]
            if xs:
                page.beams.append((cx + min(xs) - blot / 2, -(cy + max(ys) + blot / 2),
                                   cx + max(xs) + blot / 2, -(cy + min(ys) - blot / 2)))
    return units * scale, pages


def staves(page):
    """Groups of five staff lines as (x0, x1, [y of each line, top first])."""
    long_lines = sorted((l for l in page.lines if l[1] - l[0] > 10), key=lambda l: (round(l[0], 1), l[2]))
    out = []
    i = 0
    while i + 4 < len(long_lines):
        group = long_lines[i:i + 5]
        ys = [l[2] for l in group]
        gaps = [b - a for a, b in zip(ys, ys[1:])]
        if all(abs(g - gaps[0]) < 0.05 for g in gaps) and abs(group[0][0] - group[4][0]) < 0.1:
            out.append((group[0][0], group[0][1], ys))
            i += 5
        else:
            i += 1
    return out


def run(argv, **kw):
    # One thread per helper program: the pages are worked on in parallel
    # already, and the machine is shared.
    env = dict(os.environ, MAGICK_THREAD_LIMIT="1", OMP_NUM_THREADS="1")
    subprocess.run(argv, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env, **kw)


def engrave(ly_paths, workdir):
    """Engraves the sources into workdir; the PostScript files in order."""
    run(["lilypond", "--ps"] + [os.path.abspath(p) for p in ly_paths], cwd=workdir)
    return [os.path.join(workdir, os.path.splitext(os.path.basename(p))[0] + ".ps") for p in ly_paths]


def render(ps_path, dpi, out_pattern):
    """The page images of a PostScript file as 8-bit grey PGM files."""
    run(["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pgmraw", "-r%d" % dpi,
         "-dTextAlphaBits=4", "-dGraphicsAlphaBits=4", "-o", out_pattern, ps_path])
    return sorted(glob.glob(out_pattern.replace("%d", "*")), key=lambda p: int(re.findall(r"(\d+)\.pgm$", p)[0]))


# Scan-like treatments (ImageMagick options), applied to a grey page before
# it is made black and white. The threshold moves thickness too.
VARIANTS = {
    "clean": ["-threshold", "50%"],
    "blur": ["-blur", "0x1.2", "-threshold", "50%"],
    "noise": ["-attenuate", "0.6", "+noise", "Gaussian", "-blur", "0x0.6", "-threshold", "50%"],
    "thick": ["-blur", "0x1", "-threshold", "70%"],
    "thin": ["-blur", "0x1", "-threshold", "32%"],
    "rotate": ["-background", "white", "-rotate", "0.6", "-threshold", "50%"],
    "rotate-": ["-background", "white", "-rotate", "-0.5", "-attenuate", "0.4", "+noise", "Gaussian",
                "-threshold", "50%"],
}


def variant(pgm_in, pgm_out, name):
    """Writes the named variant of a grey page as a black and white 8-bit PGM.
    A rotated page is turned about its centre and cut back to its size about
    the centre, as `regenerate.to_pixels` turns the labels. ImageMagick's noise is seeded by the
    output's file name (its page and variant), so that the same run writes
    the same speckles: unseeded, every run drew others."""
    opts = VARIANTS[name]
    if name.startswith("rotate"):
        # -rotate grows the canvas and leaves the grown page's offset behind:
        # without +repage first, the centred crop is taken at that offset, and
        # the page came out moved up and left by half the growth (19 and 14
        # pixels at 300 dpi for the 0.6 degree turn: a staff space off every
        # label). Crop back to the original size, centred.
        size = subprocess.run(["identify", "-format", "%w %h", pgm_in], check=True, capture_output=True,
                              text=True).stdout.split()
        opts = opts[:4] + ["+repage", "-gravity", "center", "-crop", "%sx%s+0+0" % tuple(size), "+repage"] + opts[4:]
    seed = zlib.crc32(os.path.basename(pgm_out).encode())
    run(["convert", "-seed", str(seed), pgm_in] + opts + ["-depth", "8", pgm_out])
