#!/usr/bin/python3
"""Checks the ground truth of corpus pages against their pixels.

    recognition/corpus/check-staff-truth.py PAGE.tif...

For every staff line of a page's `.truth` (beside the page), every seventh
column from 40 pixels inside its ends to 40 pixels before its other end:
the dark run of the column that holds the truth's row, when it is a line's
(at most 7 pixels high), and the middle of that run less the truth's row.
Printed per page: the number of columns measured, the median and the mean
of those differences, and a least-squares fit of them to a constant and to
the column and the row (per 1000 pixels, about the page's middle). A truth
turned about another centre or by another angle than its page shows as a
slope in x or y; one off by a fraction of a pixel as a constant. On a level
page the constant also holds how the rendering rounds the lines' edges (a
run's middle lies on whole or half rows).

Needs python3-pil and python3-numpy (Debian). Reads only; CI never runs it.
"""
import os
import sys

import numpy as np
from PIL import Image


def read_truth(path):
    staves = []
    with open(path) as f:
        for line in f:
            w = line.split()
            if w and w[0] == "stave":
                staves.append((float(w[5]), float(w[6]), []))
            elif w and w[0] == "line" and staves:
                staves[-1][2].append((float(w[1]), float(w[2])))
    return staves


def check(page):
    ink = np.array(Image.open(page).convert("L")) < 128
    h, w = ink.shape
    xs, ys, diffs = [], [], []
    for x0, x1, lines in read_truth(os.path.splitext(page)[0] + ".truth"):
        for a, b in lines:
            for x in range(int(x0) + 40, int(x1) - 40, 7):
                y = a + (b - a) * (x - x0) / (x1 - x0)
                r = int(round(y))
                if not (0 < r < h - 1 and 0 <= x < w) or not ink[r, x]:
                    continue
                top = bottom = r
                while top > 0 and ink[top - 1, x]:
                    top -= 1
                while bottom < h - 1 and ink[bottom + 1, x]:
                    bottom += 1
                if bottom - top > 6:
                    continue
                xs.append(x)
                ys.append(y)
                diffs.append((top + bottom) / 2.0 - y)
    if not diffs:
        print("%s: no line measured" % page)
        return
    x, y, d = np.array(xs), np.array(ys), np.array(diffs)
    fit = np.linalg.lstsq(np.c_[np.ones_like(x), x - w / 2.0, y - h / 2.0], d, rcond=None)[0]
    print("%s: %d columns, median %+.3f mean %+.3f, fit %+.3f %+.3f per 1000 x %+.3f per 1000 y"
          % (os.path.basename(page), len(d), np.median(d), d.mean(), fit[0], fit[1] * 1000, fit[2] * 1000))


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    for p in sys.argv[1:]:
        check(p)
