#!/usr/bin/python3
"""Makes the stem-note networks' samples of the second engraver: seeded ABC
pages of random half notes among quarters and whole notes, on and off the
staff and on ledger lines, engraved by abcm2ps, rendered by Ghostscript
(training pages at 150 to 360 dpi, held-out pages at 300) and cut by the
library's own input step.

    abc_halves.py WORKDIR [--train N] [--heldout N]

Training seeds 1 to N, held-out seeds 100001 on (training never sees them).
abcm2ps draws its open heads in a shape of its own (a narrower, more
tilted oval with a thinner rim than the music font's), and at low
resolutions only a few pixels of it are left; the stem-note search meets
such heads on every ABC page.
The labels are read from the engraver's own drawing, never typed: abcm2ps
draws an open head with its procedure `Hd`, a solid one with `hd` and a
whole note with `HD`, each at the head's centre in the stave's units, whose
lines lie 6 points apart from the stave's bottom line (the procedure `y0`
of the stave gives it). The script has every open head on a line drawn in
red, every one in a space in green, the solid heads in blue and the whole
notes in magenta, renders the page in colour without anti-aliasing and
takes every head's box from its colour's pixels. The page the samples are
cut from is the plain drawing rendered at the same resolution with
anti-aliasing, as the engraved pages are, made black and white clean and in
one scan-like variant (engrave.VARIANTS).

Windows, as samples.positional makes them on the engraved pages: each open
head in its position's network in its own box (each edge moved by -5 % to
+15 %); rejects are the open heads of the other position, solid and whole
heads in their boxes, and head-sized windows on the page's other ink.

Writes WORKDIR/samples/<split>-stemNotesSpacesNet-abc.npz and
<split>-stemNotesLinesNet-abc.npz (train.py reads them with the engraved
pages' samples). Needs abcm2ps, ghostscript and imagemagick (Debian) and the
sample tool (regenerate.TOOL).
"""
import argparse
import os
import random
import re
import subprocess
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import abc_pedals  # noqa: E402
import engrave  # noqa: E402
import regenerate  # noqa: E402

TRAIN_DPI = [150, 150, 200, 240, 300, 360]
NETS = {True: "stemNotesLinesNet", False: "stemNotesSpacesNet"}
HEAD, REJECT = 0, 1
ON_LINE, IN_SPACE, SOLID, WHOLE = (1, 0, 0), (0, 1, 0), (0, 0, 1), (1, 0, 1)
# The steps from two ledger lines below the stave to two above it.
PITCHES = {"treble": (26, 42), "bass": (14, 30), "alto": (20, 36)}
# Lengths in quarters: halves most of all, dotted halves, quarters and
# whole notes among them.
LENGTHS = [(2, "2", 8), (3, "3", 2), (1, "", 3), (4, "4", 1)]


def tune(r, number):
    """One tune of 6 to 8 lines of four 4/4 bars (L:1/4): open heads most of
    all, an accidental or a rest now and then."""
    clef = r.choice(["treble", "treble", "bass", "alto"])
    lo, hi = PITCHES[clef]
    lines = []
    weights = [w for _, _, w in LENGTHS]
    for _ in range(r.randint(6, 8)):
        bars = []
        for _ in range(4):
            notes = []
            left = 4
            while left > 0:
                length, suffix, _ = r.choices(LENGTHS, weights)[0]
                if length > left:
                    length, suffix = (2, "2") if left >= 2 else (1, "")
                pitch = abc_pedals.abc_pitch(r.randint(lo, hi))
                if r.random() < 0.1:
                    pitch = r.choice(["^", "_", "="]) + pitch
                if r.random() < 0.05:
                    pitch = "z"
                notes.append(pitch + suffix)
                left -= length
            bars.append(" ".join(notes))
        lines.append(" | ".join(bars) + " |")
    return "X:%d\nM:4/4\nL:1/4\nK:%s clef=%s\n%s\n" % (number, r.choice(["C", "G", "F", "D", "Bb", "A", "Eb"]),
                                                     clef, "\n".join(lines))


def source(seed):
    r = random.Random(seed * 43 + 19)
    scale = r.uniform(0.6, 1.0)
    head = ["%%pagewidth 21cm", "%%pageheight 29.7cm", "%%%%scale %.2f" % scale,
            "%%%%staffsep %dpt" % r.randint(40, 70)]
    return "\n".join(head) + "\n\n" + tune(r, 1) + "\n" + tune(r, 2)


def colour(ps):
    """The PostScript with the heads drawn in their colours: an open head on a
    line (its height above the stave's bottom line, in thirds of 3 points, is
    even) red, in a space green."""
    on = "%d %d %d" % ON_LINE
    space = "%d %d %d" % IN_SPACE
    for name, rgb in (("Hd", None), ("hd", SOLID), ("HD", WHOLE)):
        pat = re.compile(r"^/%s\{(.*?)\}!$" % name, re.M | re.S)
        if rgb is None:
            pick = "dup 0 y0 sub 3 div round cvi 2 mod 0 eq {%s} {%s} ifelse setrgbcolor" % (on, space)
        else:
            pick = "%d %d %d setrgbcolor" % rgb
        ps, n = pat.subn(lambda m: "/%s{%s %s 0 setgray}!" % (name, pick, m.group(1)), ps, count=1)
        assert n == 1, name
    return ps


def head_samples(rgb, rng):
    """{network: [(class, box)]} of a page in pixels."""
    r, g, b = (rgb[..., i] > 127 for i in range(3))
    dark = (rgb < 128).all(axis=2)
    found = {}
    for c in (ON_LINE, IN_SPACE, SOLID, WHOLE):
        mask = (r == bool(c[0])) & (g == bool(c[1])) & (b == bool(c[2])) & ~dark
        found[c] = abc_pedals.boxes(mask, 1)
    ys, xs = np.nonzero(dark | ~(r & g & b))
    out = {}
    for line, net in sorted(NETS.items()):
        pos = found[ON_LINE if line else IN_SPACE]
        wins = [(HEAD, abc_pedals.jittered(h, rng)) for h in pos]
        wrong = found[IN_SPACE if line else ON_LINE] + found[SOLID] + found[WHOLE]
        rng.shuffle(wrong)
        n = max(len(pos), 4)
        wins += [(REJECT, abc_pedals.jittered(h, rng)) for h in wrong[:n]]
        # Head-sized windows on the page's ink that hold at most a small part
        # of a head.
        sizes = [(h[2] - h[0], h[3] - h[1]) for h in pos] or [(12, 9)]
        made, tries = 0, 0
        while made < n and tries < 40 * n and len(xs):
            tries += 1
            w, h = sizes[rng.randrange(len(sizes))]
            i = rng.randrange(len(xs))
            cx, cy = xs[i] + rng.uniform(-0.5, 0.5) * w, ys[i] + rng.uniform(-0.5, 0.5) * h
            box = (cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2)
            if any(abc_pedals.overlap(box, p) > 0.35 * (p[2] - p[0]) * (p[3] - p[1]) for p in pos):
                continue
            wins.append((REJECT, box))
            made += 1
        out[net] = wins
    return out


def page_samples(seed, split, work):
    rng = random.Random(seed * 7919 + 37)
    stem = os.path.join(work, "halves%05d" % seed)
    dpi = 300 if split != "train" else rng.choice(TRAIN_DPI)
    abc_pedals.engrave_coloured(stem, source(seed), colour, dpi)
    # The page the windows are cut from is the plain drawing rendered as the
    # engraved pages are, with anti-aliasing (made black and white by the
    # variant's threshold): without it, Ghostscript paints every pixel a
    # shape touches, and at 150 dpi an open head's rim closes over its hole.
    subprocess.run(["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pgmraw", "-r%d" % dpi,
                    "-sPAPERSIZE=a4", "-dTextAlphaBits=4", "-dGraphicsAlphaBits=4",
                    "-sOutputFile=" + stem + "-%d.pgm", stem + ".ps"], check=True)
    out = {}
    page = 1
    while os.path.exists("%s-%d.ppm" % (stem, page)):
        rgb = abc_pedals.read_ppm("%s-%d.ppm" % (stem, page))
        wins = head_samples(rgb, random.Random(rng.random()))
        grey_path = "%s-%d.pgm" % (stem, page)
        size = regenerate.pgm_size(grey_path)
        assert size == (rgb.shape[1], rgb.shape[0]), (size, rgb.shape)
        if split == "train":
            names = ["clean"] + rng.sample([v for v in engrave.VARIANTS if v != "clean"], 1)
        else:
            names = ["clean", rng.choice([v for v in engrave.VARIANTS if v != "clean"])]
        for name in names:
            angle = {"rotate": 0.6, "rotate-": -0.5}.get(name, 0.0)
            bw = "%s-%d-%s.pgm" % (stem, page, name)
            engrave.variant(grey_path, bw, name)
            part = split if split == "train" else ("heldout-clean" if name == "clean" else "heldout-scan")
            for net, ws in sorted(wins.items()):
                if not ws:
                    continue
                rects = [regenerate.to_pixels(w, 1.0, angle, size) for _, w in ws]
                images = regenerate.cut(bw, rects, work, os.path.basename(bw))
                entry = out.setdefault((part, net), ([], []))
                entry[0].extend(images)
                entry[1].extend(k for k, _ in ws)
            os.remove(bw)
        os.remove(grey_path)
        os.remove("%s-%d.ppm" % (stem, page))
        page += 1
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("workdir")
    ap.add_argument("--train", type=int, default=12)
    ap.add_argument("--heldout", type=int, default=3)
    a = ap.parse_args()
    work = os.path.abspath(a.workdir)
    pages = os.path.join(work, "abc-halves")
    os.makedirs(pages, exist_ok=True)
    merged = {}
    for split, first, count in (("train", 1, a.train), ("heldout", abc_pedals.HELDOUT_FIRST, a.heldout)):
        for seed in range(first, first + count):
            for key, (imgs, labels) in page_samples(seed, split, pages).items():
                m = merged.setdefault(key, ([], []))
                m[0].extend(imgs)
                m[1].extend(labels)
    out = os.path.join(work, "samples")
    os.makedirs(out, exist_ok=True)
    for (part, net), (imgs, labels) in sorted(merged.items()):
        np.savez_compressed(os.path.join(out, "%s-%s-abc.npz" % (part, net)), x=np.array(imgs, dtype=np.uint8),
                            y=np.array(labels, dtype=np.int64))
        print(part, net, len(labels), np.bincount(labels, minlength=2).tolist(), flush=True)


if __name__ == "__main__":
    main()
