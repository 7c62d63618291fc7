#!/usr/bin/python3
"""Generates data/chars.pbm (single characters rendered at 300 dpi, one in
each 160-pixel slot) and data/features.txt, the golden features of each:

  left top right bottom width height f0 .. f182

(left, top, right, bottom) is the box of the character's ink (right and
bottom exclusive) handed to the OCR normalisation; width and height are the
raw box's sizes after its thin top and bottom rows are trimmed; f0 .. f182
the feature vector. The features are computed here from their
definitions: run lengths as the lengths of maximal ink segments along rows,
columns and both diagonals, densities, peripherals and projections as
plain counts over the 64 x 64 grid."""

import math
import os

import numpy as np

import ocr_oracle

HERE = os.path.dirname(os.path.abspath(__file__))
SLOT = 160
CHARS = [("Times-Roman", 18, "a"), ("Times-Roman", 18, "K"), ("Helvetica", 16, "g"), ("Helvetica-Bold", 16, "7"),
         ("Times-Italic", 20, "&"), ("Times-Roman", 18, "?"), ("Helvetica", 12, "W"), ("Times-Bold", 22, "i")]


def my_round(v):
    a = 100.0 * v
    if math.fmod(math.trunc(a), 10) > 5:
        a += 10
    b = a / 10.0
    if math.fmod(math.trunc(b), 10) > 5:
        b += 10
    return int(math.trunc(b / 10.0))


class RawBox:
    """The character's box on the page: first and last pixel inclusive."""

    def __init__(self, page, left, top, right, bottom):
        self.page = page
        self.fx, self.fy, self.lx, self.ly = left, top, right - 1, bottom - 1

    def pixel(self, x, y):  # -1 outside the box, 0 ink, 255 paper
        if x < self.fx or x > self.lx or y < self.fy or y > self.ly:
            return -1
        h, w = self.page.shape
        ink = 0 <= x < w and 0 <= y < h and self.page[y, x]
        return 0 if ink else 255

    def size(self):
        return max(self.lx - self.fx, 1), max(self.ly - self.fy, 1)

    def value(self, x, y):
        p = self.pixel(x + self.fx, y + self.fy)
        return -1 if p < 0 else (1 if p == 0 else 0)

    def trim(self):
        t = min(my_round(0.1 * (self.lx - self.fx)), 3)

        def qualifies(row):
            return sum(1 for x in range(self.fx, self.lx + 1) if self.pixel(x, row) != 255) > t

        span = self.ly - self.fy
        top = 0
        while top < span and not qualifies(self.fy + top):
            top += 1
        for r in range(span, -1, -1):
            if qualifies(self.fy + r):
                break
            self.ly -= 1
        self.fy += top


def normalise(box):
    w, h = box.size()
    area = float(w) * h
    ink = sx = sy = 0
    for y in range(h):
        for x in range(w):
            v = box.value(x, y)
            if v >= 0:
                ink += v
            sx += v * x
            sy += v * y
    m00 = ink / area
    cx = cy = 0.0
    if m00 != 0:
        cx, cy = (sx / area) / m00, (sy / area) / m00
    cx, cy = my_round(cx), my_round(cy)
    best = 0
    for x in range(w):
        for y in range(h):
            if box.value(x, y) == 1:
                q = (cx - x) ** 2 + (cy - y) ** 2
                if q > best:
                    best = q
    d = math.sqrt(best)
    scale = (2 * math.trunc(d) + 2) * 0.015625
    grid = np.zeros((64, 64), dtype=int)  # [y, x]
    for j in range(64):
        for i in range(-32, 32):
            px = my_round(i * scale) + cx + box.fx
            py = my_round((j - 32) * scale) + cy + box.fy
            grid[j, i + 32] = 1 if box.pixel(px, py) == 0 else 0
    return grid


def segment_lengths(line):
    """Each ink pixel of a 1-D line gets the length of its ink segment."""
    out = np.zeros(len(line), dtype=int)
    start = None
    for k in range(len(line) + 1):
        on = k < len(line) and line[k]
        if on and start is None:
            start = k
        if not on and start is not None:
            out[start:k] = k - start
            start = None
    return out


def run_maps(g):
    n = 64
    ns = np.zeros_like(g)
    we = np.zeros_like(g)
    ne = np.zeros_like(g)
    nw = np.zeros_like(g)
    for x in range(n):
        ns[:, x] = segment_lengths(g[:, x])
    for y in range(n):
        we[y, :] = segment_lengths(g[y, :])
    for k in range(-(n - 1), n):  # x - y = k: the (+1, +1) diagonals
        cells = [(y, y + k) for y in range(n) if 0 <= y + k < n]
        runs = segment_lengths([g[y, x] for y, x in cells])
        for (y, x), r in zip(cells, runs):
            ne[y, x] = r
    for s in range(2 * n - 1):  # x + y = s: the (+1, -1) diagonals
        cells = [(y, s - y) for y in range(n) if 0 <= s - y < n]
        runs = segment_lengths([g[y, x] for y, x in cells])
        for (y, x), r in zip(cells, runs):
            nw[y, x] = r
    return [ns, we, ne, nw]


def features(g, raw_w, raw_h):
    f = []
    r = raw_h / raw_w if raw_w >= 1 else raw_h
    prop = math.trunc(10 * r)
    f.append(99 if prop >= 100 else prop)
    maps = run_maps(g)
    stack = np.stack(maps)  # [d, y, x]
    direction = np.where(g == 1, np.argmax(stack, axis=0) + 1, 0)  # ties to the lower number
    for m in maps:
        f.append(my_round(float(m[g == 1].max()) if g.any() else 0.0))
    for i in range(4):
        for j in range(4):
            for m in maps:
                f.append(my_round(m[j * 16:(j + 1) * 16, i * 16:(i + 1) * 16].sum() / 256.0))
    for axis in (0, 1):
        for s in range(4):
            part = direction[s * 16:(s + 1) * 16, :] if axis == 0 else direction[:, s * 16:(s + 1) * 16]
            ink = np.count_nonzero(part)
            for d in range(1, 5):
                f.append(my_round(100 * (np.count_nonzero(part == d) / ink)) if ink else 0)
    for cy in range(4):
        for cx in range(4):
            f.append(my_round(100 * (g[cy * 16:(cy + 1) * 16, cx * 16:(cx + 1) * 16].sum() / 256.0)))
    f.append(sum(segment_count(g[y, :]) for y in range(64)))
    f.append(sum(segment_count(g[:, x]) for x in range(64)))

    def lead(line):
        hits = np.flatnonzero(line)
        return int(hits[0]) if len(hits) else 64

    north = [lead(g[:, x]) for x in range(64)]
    south = [lead(g[::-1, x]) for x in range(64)]
    west = [lead(g[y, :]) for y in range(64)]
    east = [lead(g[y, ::-1]) for y in range(64)]
    for side in (north, south, west, east):
        f += [min(side[k * 8:(k + 1) * 8]) for k in range(8)]
    f += [int(g[:, k * 4:(k + 1) * 4].sum()) // 4 for k in range(16)]
    f += [int(g[k * 4:(k + 1) * 4, :].sum()) // 4 for k in range(16)]
    assert len(f) == 183
    return f


def segment_count(line):
    return int(np.count_nonzero(np.diff(np.concatenate(([0], line))) == 1))


def main():
    ps = []
    for k, (font, size, ch) in enumerate(CHARS):
        x = (k * SLOT + 40) * ocr_oracle.PT
        ps.append("/%s findfont %d scalefont setfont %.3f 12 moveto (%s) show" % (font, size, x, ch))
    page = ocr_oracle.render("\n".join(ps), SLOT * len(CHARS), 140)
    ocr_oracle.write_pbm(os.path.join(HERE, "data", "chars.pbm"), page)
    with open(os.path.join(HERE, "data", "features.txt"), "w") as out:
        out.write("# left top right bottom width height f0 .. f182\n")
        for k in range(len(CHARS)):
            ys, xs = np.nonzero(page[:, k * SLOT:(k + 1) * SLOT])
            left, top = int(xs.min()) + k * SLOT, int(ys.min())
            right, bottom = int(xs.max()) + 1 + k * SLOT, int(ys.max()) + 1
            box = RawBox(page, left, top, right, bottom)
            box.trim()
            raw_w, raw_h = box.size()
            f = features(normalise(box), raw_w, raw_h)
            out.write(" ".join(str(v) for v in [left, top, right, bottom, raw_w, raw_h] + f) + "\n")


if __name__ == "__main__":
    main()
