#!/usr/bin/env python3
"""Writes the ground truth of the LilyPond arc pages: where every tie and slur
of the source lies on the page, read back from the engraver's own drawing of
it, never typed. For each source (ties-and-slurs.ly, short-ties.ly) LilyPond
engraves PostScript with its point-and-click marks, the first curve of each
arc's outline gives its box, and the source character the mark names says
whether it is a tie ("~") or a slur ("("). The box is written for the clean
page and, turned by 0.5 degrees about the page's centre as make-arc-pages.sh
turns the scan-like copy, for the noise page:

  page WIDTH HEIGHT angle DEGREES arcs N
  arc tie|slur above|below X0 Y0 X1 Y1

in pixels of the page (rows and columns counted from the top-left pixel). It
needs lilypond; CI never runs it. Run from anywhere:
  /usr/bin/python3 recognition/corpus/arcs/make-arc-truth.py
"""
import math
import os
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "varnok", "data"))
import engrave  # noqa: E402

DPI = 300
SIZE = (2480, 3508)  # A4 at 300 dpi, as the pages are cut
NOISE_ANGLE = 0.5    # make-arc-pages.sh: -rotate 0.5 about the centre, size kept


def arcs_of(ly_path, work):
    [ps] = engrave.engrave([ly_path], work)
    unit, pages = engrave.parse(ps)
    f = unit * DPI / 72.0
    out = []
    for mark, x0, y0, x1, y1, up in pages[0].arcs:
        if mark not in ("~", "("):
            continue
        out.append(("tie" if mark == "~" else "slur", "above" if up else "below", x0 * f, y0 * f, x1 * f, y1 * f))
    return out


def turned(box, angle):
    """The box of the turned corners (ImageMagick turns clockwise, y down)."""
    cx, cy = SIZE[0] / 2.0, SIZE[1] / 2.0
    t = math.radians(angle)
    pts = []
    for x, y in ((box[0], box[1]), (box[2], box[1]), (box[0], box[3]), (box[2], box[3])):
        mx, my = x - cx, y - cy
        pts.append((cx + mx * math.cos(t) - my * math.sin(t), cy + mx * math.sin(t) + my * math.cos(t)))
    return (min(p[0] for p in pts), min(p[1] for p in pts), max(p[0] for p in pts), max(p[1] for p in pts))


def write(path, arcs, angle):
    lines = ["page %d %d angle %.2f arcs %d" % (SIZE[0], SIZE[1], angle, len(arcs))]
    for kind, side, *box in sorted(arcs, key=lambda a: (a[3], a[2])):
        b = turned(box, angle) if angle else box
        # Continuous page coordinates to pixel indices: a pixel's centre lies
        # half a pixel inside its edge.
        lines.append("arc %s %s %.1f %.1f %.1f %.1f" % (kind, side, b[0] - 0.5, b[1] - 0.5, b[2] - 0.5, b[3] - 0.5))
    with open(path, "w") as out:
        out.write("\n".join(lines) + "\n")


def main():
    with tempfile.TemporaryDirectory() as work:
        for name in ("ties-and-slurs", "short-ties"):
            arcs = arcs_of(os.path.join(HERE, name + ".ly"), work)
            write(os.path.join(HERE, name + "-clean.arcs"), arcs, 0.0)
            write(os.path.join(HERE, name + "-noise.arcs"), arcs, NOISE_ANGLE)


if __name__ == "__main__":
    main()
