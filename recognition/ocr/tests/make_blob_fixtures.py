#!/usr/bin/python3
"""Generates data/words.pbm (text and shapes rendered at 300 dpi) and
data/words_blobs.txt, the page's 8-connected components labelled by
scipy.ndimage.label with a 3 x 3 structure: one line per component in the
order in which a top-down, left-to-right scan meets its first pixel:
x y width height ink kept (kept 0 for those wider than 350 or higher than
250 pixels)."""

import os

import numpy as np
from scipy import ndimage

import ocr_oracle

HERE = os.path.dirname(os.path.abspath(__file__))
W, H = 1400, 560
px = ocr_oracle.PT

PAGE = """
/Times-Roman findfont 14 scalefont setfont
12 110 moveto (Quick brown fox jumps; ij %?!) show
/Helvetica-Bold findfont 10 scalefont setfont
12 88 moveto (Wavy gypsy rhythm: 1,2;3 & 4) show
% an underline touching the descenders of the line above
newpath 0.8 setlinewidth 38 86 moveto 100 86 lineto stroke
/Times-Italic findfont 24 scalefont setfont
12 50 moveto (fifty pages) show
% nested shapes: a ring holding a dot, a ring holding a ring
1.2 setlinewidth
newpath 230 100 14 0 360 arc closepath stroke
newpath 230 100 3 0 360 arc closepath fill
newpath 280 100 16 0 360 arc closepath stroke
newpath 280 100 9 0 360 arc closepath stroke
% two frames beyond the blob limits: 360 px wide, 270 px high
0.6 setlinewidth
{x0} {y0} {w1} {h1} rectstroke
{x1} {y0} {w2} {h2} rectstroke
% ink on the last column and the last row
{xe} 0 {we} {he} rectfill
""".format(x0=140 * px, y0=4 * px, w1=359 * px, h1=100 * px, x1=860 * px, w2=100 * px, h2=269 * px,
           xe=(W - 12) * px, we=12 * px, he=14 * px)


def main():
    page = ocr_oracle.render(PAGE, W, H)
    ocr_oracle.write_pbm(os.path.join(HERE, "data", "words.pbm"), page)
    labels, n = ndimage.label(page, structure=np.ones((3, 3), dtype=int))
    flat = labels.ravel()
    first = {}
    for index in np.flatnonzero(flat):
        first.setdefault(flat[index], index)
    boxes = ndimage.find_objects(labels)
    counts = np.bincount(flat, minlength=n + 1)
    with open(os.path.join(HERE, "data", "words_blobs.txt"), "w") as out:
        out.write("# x y width height ink kept\n")
        for label in sorted(first, key=first.get):
            ys, xs = boxes[label - 1]
            w, h = xs.stop - xs.start, ys.stop - ys.start
            kept = 1 if w <= 350 and h <= 250 else 0
            out.write("%d %d %d %d %d %d\n" % (xs.start, ys.start, w, h, counts[label], kept))


if __name__ == "__main__":
    main()
