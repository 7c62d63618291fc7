#!/usr/bin/python3
"""Makes the pedal network's samples of the second engraver: seeded ABC
pages of random notes with pedal presses ("Ped", a bold italic word) and
releases (a bold italic star) among dynamic marks and trills, engraved by
abcm2ps, rendered by Ghostscript and cut by the library's own input step.

    abc_pedals.py WORKDIR [--train N] [--heldout N]

Training seeds 1 to N, held-out seeds 100001 on (training never sees them).
The labels are read from the engraver's own drawing, never typed: the
PostScript abcm2ps writes draws the press with its procedure `ped`, the
release with `pedoff`, the dynamic marks with `pf` and the trill with `trl`;
the script has each of them draw in a colour of its own (red, blue, green),
renders the page in colour without anti-aliasing and takes every mark's box
from its colour's pixels (one mark: pixels within a few points of each
other). The page the samples are cut from is that rendering with every
colour made black, clean and in one scan-like variant (engrave.VARIANTS).

Windows: each press and release in its own box (each edge moved by -5 % to
+15 %, as the engraved pages' samples are) and in the square the dynamics
localiser hands the network (the box made square about its centre and grown
by an eighth of its side on every edge, the centre moved a little); rejects
are the dynamic marks and trills in the same two forms and windows of the
pedal marks' sizes on the page's other ink.

Writes WORKDIR/samples/<split>-pedalsNet-abc.npz (train.py reads them with
the engraved pages' samples). Needs abcm2ps, ghostscript and imagemagick
(Debian) and the sample tool (regenerate.TOOL).
"""
import argparse
import math
import os
import random
import re
import subprocess
import sys

import numpy as np
from scipy import ndimage

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import engrave  # noqa: E402
import regenerate  # noqa: E402

HELDOUT_FIRST = 100001
TRAIN_DPI = [200, 240, 300, 300, 360]
NET = "pedalsNet"
PRESS, RELEASE, REJECT = 0, 1, 2

# The procedures whose drawing is labelled, and their colours.
COLOURS = {"ped": (1, 0, 0), "pedoff": (0, 0, 1), "pf": (0, 1, 0), "trl": (0, 1, 0)}
DYNAMICS = ["p", "pp", "mp", "mf", "f", "ff", "fp", "sfz"]
PITCHES = {"treble": (30, 40), "bass": (18, 28)}


def abc_pitch(step):
    """A diatonic step from C0 (middle C is 28) as an ABC note."""
    octave, degree = divmod(step, 7)
    letter = "CDEFGAB"[degree]
    if octave >= 5:
        return letter.lower() + "'" * (octave - 5)
    return letter + "," * (4 - octave)


def tune(r, number):
    """One tune: 6 to 8 lines of four 4/4 bars of quarters and eighths, with
    pedal presses and releases, dynamic marks and trills on notes."""
    clef = r.choice(["treble", "treble", "bass"])
    lo, hi = PITCHES[clef]
    lines = []
    pedal_down = False
    for _ in range(r.randint(6, 8)):
        bars = []
        for _ in range(4):
            notes = []
            beats = 0
            while beats < 4:
                deco = ""
                k = r.random()
                # A press or a release at most every other beat, so that the
                # marks stand apart.
                if beats % 2 == 0 and k < 0.5:
                    deco = "!ped-up!" if pedal_down else "!ped!"
                    pedal_down = not pedal_down
                elif k < 0.7:
                    deco = "!%s!" % r.choice(DYNAMICS)
                elif k < 0.75:
                    deco = "!trill!"
                pitch = abc_pitch(r.randint(lo, hi))
                if r.random() < 0.25 and beats <= 3:
                    notes.append(deco + pitch + "/" + abc_pitch(r.randint(lo, hi)) + "/")
                else:
                    notes.append(deco + pitch)
                beats += 1
            bars.append(" ".join(notes))
        lines.append(" | ".join(bars) + " |")
    return "X:%d\nM:4/4\nL:1/4\nK:C clef=%s\n%s\n" % (number, clef, "\n".join(lines))


def source(seed):
    r = random.Random(seed * 31 + 7)
    head = ["%%pagewidth 21cm", "%%pageheight 29.7cm", "%%%%scale %.2f" % r.uniform(0.6, 1.0),
            "%%%%staffsep %dpt" % r.randint(40, 70), "%%deco fp 6 pf 18 2 10 fp", "%%deco sfz 6 pf 18 2 10 sfz"]
    return "\n".join(head) + "\n\n" + tune(r, 1) + "\n" + tune(r, 2)


def colour(ps):
    """The PostScript with the labelled procedures drawing in their colours."""
    for name, (cr, cg, cb) in COLOURS.items():
        pat = re.compile(r"^/%s\{(.*)\}!$" % name, re.M)
        ps, n = pat.subn(lambda m: "/%s{gsave %d %d %d setrgbcolor %s grestore}!" % (name, cr, cg, cb,
                                                                                     m.group(1).strip()), ps)
        assert n == 1, name
    return ps


def read_ppm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields = []
    pos = 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos) + 1
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    pos += 1
    w, h = int(fields[1]), int(fields[2])
    return np.frombuffer(data, np.uint8, w * h * 3, pos).reshape(h, w, 3)


def boxes(mask, reach):
    """Pixel boxes (x0, y0, x1, y1), exclusive ends, of the marks in a mask:
    ink within reach pixels of other ink is one mark."""
    grown = ndimage.binary_dilation(mask, iterations=max(1, reach))
    labels, n = ndimage.label(grown)
    out = []
    for sl in ndimage.find_objects(labels):
        if sl is None:
            continue
        ys, xs = np.nonzero(mask[sl])
        if not len(xs):
            continue
        out.append((sl[1].start + xs.min(), sl[0].start + ys.min(), sl[1].start + xs.max() + 1,
                    sl[0].start + ys.max() + 1))
    return out


def jittered(b, rng):
    w, h = b[2] - b[0], b[3] - b[1]
    return (b[0] - rng.uniform(-0.05, 0.15) * w, b[1] - rng.uniform(-0.05, 0.15) * h,
            b[2] + rng.uniform(-0.05, 0.15) * w, b[3] + rng.uniform(-0.05, 0.15) * h)


def asked(b, rng):
    """The square the dynamics localiser asks the network with, about a
    rectangle a pixel or two off the mark's box."""
    x0, y0, x1, y1 = (v + rng.uniform(-1.5, 1.5) for v in b)
    side = max(x1 - x0, y1 - y0)
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    side += 2 * (side / 8)
    return (cx - side / 2, cy - side / 2, cx + side / 2, cy + side / 2)


def overlap(a, b):
    return max(0.0, min(a[2], b[2]) - max(a[0], b[0])) * max(0.0, min(a[3], b[3]) - max(a[1], b[1]))


def windows(press, release, others, ink, rng):
    """(class, box) pairs in pixels."""
    out = []
    for k, marks in ((PRESS, press), (RELEASE, release)):
        for b in marks:
            out.append((k, jittered(b, rng)))
            out.append((k, asked(b, rng)))
    pos = press + release
    rng.shuffle(others)
    n = max(len(pos), 4)
    for b in others[:n // 2]:
        out.append((REJECT, jittered(b, rng)))
        out.append((REJECT, asked(b, rng)))
    # Windows of the marks' sizes on the page's other ink, in both forms.
    ys, xs = np.nonzero(ink)
    sizes = [(b[2] - b[0], b[3] - b[1]) for b in pos] or [(40, 20)]
    made, tries = 0, 0
    while made < n and tries < 40 * n and len(xs):
        tries += 1
        w, h = sizes[rng.randrange(len(sizes))]
        i = rng.randrange(len(xs))
        cx, cy = xs[i] + rng.uniform(-0.5, 0.5) * w, ys[i] + rng.uniform(-0.5, 0.5) * h
        b = (cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2)
        if any(overlap(b, p) > 0.35 * (p[2] - p[0]) * (p[3] - p[1]) for p in pos):
            continue
        out.append((REJECT, b if made % 2 else asked(b, rng)))
        made += 1
    return out


def to_pixels(b, angle, size):
    """A pixel box of the upright page on the page turned by angle degrees."""
    return regenerate.to_pixels(b, 1.0, angle, size)


def engrave_coloured(stem, text, colour, dpi):
    """Writes the ABC source text to stem.abc, engraves it with abcm2ps to
    stem.ps, recolours the drawing with colour (a function of the PostScript
    text) into stem-colour.ps and renders that at dpi to the pages
    stem-1.ppm, stem-2.ppm, ..."""
    with open(stem + ".abc", "w") as f:
        f.write(text)
    subprocess.run(["abcm2ps", "-q", "-O", stem + ".ps", stem + ".abc"], check=True, capture_output=True)
    with open(stem + ".ps") as f:
        ps = f.read()
    with open(stem + "-colour.ps", "w") as f:
        f.write(colour(ps))
    subprocess.run(["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=ppmraw", "-r%d" % dpi,
                    "-sPAPERSIZE=a4", "-sOutputFile=" + stem + "-%d.ppm", stem + "-colour.ps"], check=True)


def page_samples(seed, split, work):
    rng = random.Random(seed * 7919 + 29)
    stem = os.path.join(work, "abc%05d" % seed)
    dpi = 300 if split != "train" else rng.choice(TRAIN_DPI)
    engrave_coloured(stem, source(seed), colour, dpi)
    out = {}
    page = 1
    while os.path.exists("%s-%d.ppm" % (stem, page)):
        rgb = read_ppm("%s-%d.ppm" % (stem, page))
        r, g, b = (rgb[..., i].astype(np.int16) for i in range(3))
        red = (r > 200) & (g < 60) & (b < 60)
        blue = (b > 200) & (r < 60) & (g < 60)
        green = (g > 200) & (r < 60) & (b < 60)
        black = (r < 128) & (g < 128) & (b < 128)
        reach = int(round(3 * dpi / 72.0))
        press, release, others = boxes(red, reach), boxes(blue, reach), boxes(green, reach)
        # The other ink's pieces are rejects as well (notes, clefs, lines).
        grey = np.where(red | blue | green | black, 0, 255).astype(np.uint8)
        grey_path = "%s-%d.pgm" % (stem, page)
        with open(grey_path, "wb") as f:
            f.write(b"P5\n%d %d\n255\n" % (grey.shape[1], grey.shape[0]) + grey.tobytes())
        if split == "train":
            names = ["clean"] + rng.sample([v for v in engrave.VARIANTS if v != "clean"], 1)
        else:
            names = ["clean", rng.choice([v for v in engrave.VARIANTS if v != "clean"])]
        size = (grey.shape[1], grey.shape[0])
        for name in names:
            wins = windows(list(press), list(release), list(others), black, random.Random(rng.random()))
            angle = {"rotate": 0.6, "rotate-": -0.5}.get(name, 0.0)
            bw = "%s-%d-%s.pgm" % (stem, page, name)
            engrave.variant(grey_path, bw, name)
            rects = [to_pixels(w, angle, size) for _, w in wins]
            images = regenerate.cut(bw, rects, work, os.path.basename(bw))
            os.remove(bw)
            part = split if split == "train" else ("heldout-clean" if name == "clean" else "heldout-scan")
            entry = out.setdefault(part, ([], []))
            entry[0].extend(images)
            entry[1].extend(k for k, _ in wins)
        os.remove(grey_path)
        os.remove("%s-%d.ppm" % (stem, page))
        page += 1
    return out


def write_samples(work, folder, net, page_samples, train, heldout, classes):
    """Engraves the training seeds 1 to train and the held-out seeds from
    HELDOUT_FIRST in WORKDIR/folder, and writes each split's windows and
    labels to WORKDIR/samples/<split>-<net>-abc.npz."""
    work = os.path.abspath(work)
    pages = os.path.join(work, folder)
    os.makedirs(pages, exist_ok=True)
    merged = {}
    for split, first, count in (("train", 1, train), ("heldout", HELDOUT_FIRST, heldout)):
        for seed in range(first, first + count):
            for part, (imgs, labels) in page_samples(seed, split, pages).items():
                m = merged.setdefault(part, ([], []))
                m[0].extend(imgs)
                m[1].extend(labels)
    out = os.path.join(work, "samples")
    os.makedirs(out, exist_ok=True)
    for part, (imgs, labels) in sorted(merged.items()):
        np.savez_compressed(os.path.join(out, "%s-%s-abc.npz" % (part, net)), x=np.array(imgs, dtype=np.uint8),
                            y=np.array(labels, dtype=np.int64))
        print(part, net, len(labels), np.bincount(labels, minlength=classes).tolist(), flush=True)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("workdir")
    ap.add_argument("--train", type=int, default=6)
    ap.add_argument("--heldout", type=int, default=2)
    a = ap.parse_args()
    write_samples(a.workdir, "abc-pedals", NET, page_samples, a.train, a.heldout, 3)


if __name__ == "__main__":
    main()
