#!/usr/bin/python3
"""Generates data/moments.txt: moments of rectangles of data/words.pbm
computed by numpy, one line per rectangle:

  left top right bottom  N cx cy HuX HuY AMI1 .. AMI6  black mx my

N, the centroid (cx, cy), HuX, HuY and AMI1 .. AMI6 are the region moments
(coordinates centred on the region's middle, integer halves, and scaled by
half its diagonal; central moments taken directly about the centroid as
averages over the ink). black, mx and my are the picture moments of the
same box seen through a picture interface, which leaves out the box's last
column and row: the ink density and the ink's mean x and y."""

import os

import numpy as np

import ocr_oracle

HERE = os.path.dirname(os.path.abspath(__file__))


def region_moments(page, left, top, right, bottom):
    h, w = bottom - top, right - left
    pad = 400
    padded = np.pad(page, pad)
    ink = padded[top + pad:bottom + pad, left + pad:right + pad]
    n = int(ink.sum())
    if n == 0 or w < 2 or h < 2:
        return [n] + [0.0] * 10
    r = np.sqrt(w * w + h * h) / 2
    ys, xs = np.nonzero(ink)
    u = (xs - w // 2) / r
    v = (ys - h // 2) / r
    cx, cy = u.mean(), v.mean()

    def mu(p, q):
        return np.mean((u - cx) ** p * (v - cy) ** q)

    m20, m02, m11 = mu(2, 0), mu(0, 2), mu(1, 1)
    m30, m03, m21, m12 = mu(3, 0), mu(0, 3), mu(2, 1), mu(1, 2)
    s, t = m30 + m12, m21 + m03
    ami = [
        m20 + m02,
        np.sqrt((m20 - m02) ** 2 + 4 * m11 ** 2),
        np.sqrt((m30 - 3 * m12) ** 2 + (3 * m21 - m03) ** 2),
        np.sqrt(s ** 2 + t ** 2),
        np.sqrt(abs((m30 - 3 * m12) * s * (s * s - 3 * t * t) + (3 * m21 - m03) * t * (3 * s * s - t * t))),
        np.sqrt(abs((m20 - m02) * (s * s - t * t) + 4 * m11 * s * t)),
    ]
    return [n, cx, cy, ami[0], ami[1]] + ami


def picture_moments(page, left, top, right, bottom):
    w, h = max(right - left - 1, 1), max(bottom - top - 1, 1)
    ink = page[top:top + h, left:left + w]
    n = ink.sum()
    if n == 0:
        return [0.0, 0.0, 0.0]
    ys, xs = np.nonzero(ink)
    return [n / (w * h), xs.mean(), ys.mean()]


def main():
    page = ocr_oracle.read_pbm(os.path.join(HERE, "data", "words.pbm"))
    blobs = [list(map(int, line.split())) for line in open(os.path.join(HERE, "data", "words_blobs.txt"))
             if not line.startswith("#")]
    rects = [(x, y, x + w, y + h) for x, y, w, h, ink, kept in blobs if kept][::5]
    rects += [(40, 40, 700, 130), (0, 0, 1400, 560), (-20, 150, 120, 200), (1380, 540, 1420, 580),
              (600, 0, 640, 40), (200, 200, 201, 300), (45, 60, 90, 62)]
    with open(os.path.join(HERE, "data", "moments.txt"), "w") as out:
        out.write("# left top right bottom N cx cy HuX HuY AMI1..AMI6 black mx my\n")
        for r in rects:
            values = region_moments(page, *r)
            values += picture_moments(page, *r) if r[0] >= 0 and r[1] >= 0 else [0.0, 0.0, 0.0]
            out.write(" ".join(str(v) for v in r) + " " + " ".join(repr(float(v)) for v in values) + "\n")


if __name__ == "__main__":
    main()
