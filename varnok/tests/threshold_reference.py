#!/usr/bin/env python3
"""Independent thresholds of a rendered page for ImageTest.cpp.

Renders data/page.ps with Ghostscript at 300 dpi (grey, anti-aliased), gives
it the grey paper and the noise of a scan (a fixed linear congruential
sequence), keeps it as data/page.tif (LZW, through netpbm) and writes to
data/threshold_reference.txt, for a few rectangles of the page, Otsu's
threshold (between-class variance in double precision, with every threshold
within single precision of the best) and the paper-peak
threshold (the rule written out anew over numpy histograms), and for the
whole page the tiled threshold's result as a count of black pixels and an
FNV-1a hash of the binarised samples, row by row.

Run from anywhere: python3 varnok/tests/threshold_reference.py
"""
import os
import subprocess
import tempfile

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "data")
RECTS = [(0, 0, 600, 360), (20, 150, 300, 120), (0, 0, 8, 8), (40, 300, 200, 50), (250, 100, 40, 40)]


def render():
    with tempfile.TemporaryDirectory() as tmp:
        pgm = os.path.join(tmp, "page.pgm")
        subprocess.run(["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pgmraw", "-r300",
                        "-dTextAlphaBits=4", "-dGraphicsAlphaBits=4", "-sOutputFile=" + pgm,
                        os.path.join(DATA, "page.ps")], check=True)
        with open(pgm, "rb") as f:
            data = f.read()
        img = scanned(parse_pgm(data))
        with open(pgm, "wb") as f:
            f.write(b"P5\n%d %d\n255\n" % (img.shape[1], img.shape[0]) + img.tobytes())
        with open(os.path.join(DATA, "page.tif"), "wb") as tif:
            subprocess.run(["pnmtotiff", "-lzw", pgm], stdout=tif, check=True)
    return img


def scanned(img):
    """Paper at about 215, ink at about 35, each sample moved by -12..12."""
    state = 12345
    noise = np.empty(img.size, dtype=np.int64)
    for i in range(img.size):
        state = (state * 1664525 + 1013904223) & 0xFFFFFFFF
        noise[i] = (state >> 24) % 25 - 12
    grey = 35 + img.astype(np.int64) * 180 // 255 + noise.reshape(img.shape)
    return np.clip(grey, 0, 255).astype(np.uint8)


def parse_pgm(data):
    # P5 header: magic, width, height, maxval (comments skipped), one whitespace byte.
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace() or data[pos:pos + 1] == b"#":
            if data[pos:pos + 1] == b"#":
                pos = data.index(b"\n", pos)
            pos += 1
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    width, height = int(fields[1]), int(fields[2])
    return np.frombuffer(data[pos + 1:pos + 1 + width * height], dtype=np.uint8).reshape(height, width)


def histogram(img, r):
    x, y, w, h = r
    return np.bincount(img[y:y + h, x:x + w].ravel(), minlength=256).astype(np.int64)


def otsu_variances(h):
    levels = np.arange(256)
    total, variances = h.sum(), {}
    for t in range(256):
        wb = h[:t + 1].sum()
        wf = total - wb
        if wb == 0:
            continue
        if wf == 0:
            break
        mb = (levels[:t + 1] * h[:t + 1]).sum() / wb
        mf = (levels[t + 1:] * h[t + 1:]).sum() / wf
        variances[t] = float(wb) * float(wf) * (mb - mf) ** 2
    return variances


def otsu(h):
    """The first threshold of greatest between-class variance (0 when none is positive)."""
    variances = otsu_variances(h)
    best = max(variances.values(), default=0.0)
    return next((t for t, v in variances.items() if v == best and v > 0), 0)


def otsu_near(h):
    """Every threshold whose variance lies within single precision of the
    greatest: a single-precision computation may pick any of them. Of a run
    of equal variances (empty bins) only the first counts."""
    variances = otsu_variances(h)
    best = max(variances.values(), default=0.0)
    near, previous = [], None
    for t, v in variances.items():
        if best > 0 and v >= best * (1 - 1e-6) and v != previous:
            near.append(t)
        previous = v
    return near or [0]


def paper_peak(h):
    n = int(h.sum())
    if h[0] + h[255] > n // 2:
        return otsu(h)
    nonzero = np.nonzero(h)[0]
    lo = int(nonzero[0]) if len(nonzero) else 0
    end = int(nonzero[-1]) + 1 if len(nonzero) else 1
    mid = (lo + end) // 2
    peak = mid + int(np.argmax(h[mid:end]))
    q = (int(h[peak]) + 2) // 4
    p2 = int(np.argmax(np.cumsum(h) >= n // 50))
    count = lambda i: int(h[i]) if i >= 0 else 0
    i, run = peak - 1, 0
    while True:
        run = run + 1 if count(i) <= q else 0
        if run == 5:
            foot = i + 4
            break
        i -= 1
    if foot == -1:
        t = max(peak - 5, 0)
    else:
        near = lambda s: s + int(np.argmin(np.abs(h[s:] - q)))
        high = lambda s: s + int(np.argmax(h[s:]))
        right = near(peak)
        top = high(right)
        while h[right] < h[top]:
            right = near(top)
            top = high(right)
        lowest = right + int(np.argmin(h[right:]))
        t = max(foot - (lowest - right), 0)
    return t if p2 > t else (p2 + 2 * t) // 3


def tiled(img):
    img = img.copy()
    height, width = img.shape
    f = (200 * max(width, height) + 1280) // 2560
    if width < f or f > height or f < 1:
        return img
    nx, ny = width // f, height // f

    def apply(region, t):
        x, y, w, h = region
        if w <= 0 or h <= 0:
            return
        block = img[y:y + h, x:x + w]
        img[y:y + h, x:x + w] = np.where(block < t, 0, 255)

    for i in range(nx):
        for j in range(ny):
            x0, y0 = i * f, j * f
            r0 = (x0, y0, f, f)
            r1 = (width - f, y0, f, f) if i == nx - 1 and width % f else None
            r2 = (x0, height - f, f, f) if j == ny - 1 and height % f else None
            r3 = (width - f, height - f, f, f) if r1 and r2 else None
            t = [paper_peak(histogram(img, r)) if r else 0 for r in (r0, r1, r2, r3)]
            xe, ye = x0 + f, y0 + f
            apply(r0, t[0])
            if r1:
                apply((xe, y0, width - xe, f), t[1])
            if r2:
                apply((x0, ye, f, height - ye), t[2])
            if r3:
                apply((xe, ye, width - xe, height - ye), t[3])
    return img


def fnv1a(data):
    h = 2166136261
    for b in data:
        h = ((h ^ b) * 16777619) & 0xFFFFFFFF
    return h


def main():
    img = render()
    height, width = img.shape
    with open(os.path.join(DATA, "threshold_reference.txt"), "w") as out:
        out.write("# page %d x %d; per rectangle: x y w h otsu (all near-equal best) paper-peak; then tiled: black-count fnv1a\n"
                  % (width, height))
        for r in RECTS:
            h = histogram(img, r)
            out.write("%d %d %d %d %s %d\n" % (r + (",".join(map(str, otsu_near(h))), paper_peak(h))))
        binary = tiled(img)
        out.write("tiled %d %d\n" % (int((binary == 0).sum()), fnv1a(binary.astype(np.uint8).tobytes())))


if __name__ == "__main__":
    main()
