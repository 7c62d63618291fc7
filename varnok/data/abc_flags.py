#!/usr/bin/python3
"""Makes the flag network's samples of the second engraver: seeded ABC pages
of random notes from eighths to 128ths, flagged and beamed, stems up and
down, engraved by abcm2ps, rendered by Ghostscript and cut by the library's
own input step, in the window the flag search asks with.

    abc_flags.py WORKDIR [--train N] [--heldout N]

Training seeds 1 to N, held-out seeds 100001 on (training never sees them).
abcm2ps draws its flags in a shape of its own (thinner and more curved than
the music font's), and the flag search meets them on every ABC page.
The labels are read from the engraver's own drawing, never typed: abcm2ps
draws a flagged stem with its procedure `sfu` (stem up) or `sfd` (stem
down), given the number of flags, and an unflagged stem with `su` or `sd`.
The script has every stem drawn in blue and the flags of a flagged stem in
a colour of their number (red, green, magenta, cyan, yellow for one to
five), renders the page in colour without anti-aliasing and takes every
flag group's box from its colour's pixels and its stem's from the blue
pixels beside it. The page the samples are cut from is that rendering with
every colour made black, clean and in one scan-like variant
(engrave.VARIANTS).

Windows: each flag group in the window the flag search hands the network
(samples.flag_window: from the stem's end and left edge over the flag, at
least one line distance wide and three tall, every edge moved by up to a
sixth of a line distance), of class 0 to 4 (one to five flags); rejects are
the same windows at the ends of the unflagged stems (of quarter and half
notes and of beamed notes).

Writes WORKDIR/samples/<split>-flagNet-abc.npz (train.py reads them with
the engraved pages' samples). Needs abcm2ps, ghostscript and imagemagick
(Debian) and the sample tool (regenerate.TOOL).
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
import samples  # noqa: E402

TRAIN_DPI = [200, 240, 300, 300, 360]
NET = "flagNet"
REJECT = 5
# The colours of one to five flags (and more), and of the stems.
FLAG_COLOURS = [(1, 0, 0), (0, 1, 0), (1, 0, 1), (0, 1, 1), (1, 1, 0)]
STEM = (0, 0, 1)
PITCHES = {"treble": (28, 42), "bass": (16, 30)}
# Lengths in 128ths of a whole: eighth to 128th, with a few quarters and
# halves among them (unflagged stems).
LENGTHS = [(16, "", 5), (8, "/", 5), (4, "//", 4), (2, "///", 3), (1, "////", 2), (32, "2", 2), (64, "4", 1)]


def abc_pitch(step):
    return abc_pedals.abc_pitch(step)


def tune(r, number):
    """One tune of 5 to 7 lines of four 2/4 bars (L:1/8) of eighths to
    128ths, some quarters and halves, notes beamed in groups or standing
    alone (each flagged), an accidental or a rest now and then."""
    clef = r.choice(["treble", "treble", "bass"])
    lo, hi = PITCHES[clef]
    lines = []
    total = 64
    weights = [w for _, _, w in LENGTHS]
    for _ in range(r.randint(5, 7)):
        bars = []
        for _ in range(4):
            notes = []
            left = total
            while left > 0:
                length, suffix, _ = r.choices(LENGTHS, weights)[0]
                if length > left:
                    length, suffix = 1, "////"
                    while length * 2 <= left and length < 16:
                        length *= 2
                        suffix = suffix[:-1]
                pitch = abc_pitch(r.randint(lo, hi))
                if r.random() < 0.1:
                    pitch = r.choice(["^", "_", "="]) + pitch
                if r.random() < 0.05:
                    pitch = "z"
                # A space after a note stops its beam: most flagged notes
                # stand alone.
                gap = " " if r.random() < 0.65 else ""
                notes.append(pitch + suffix + gap)
                left -= length
            bars.append("".join(notes).strip())
        lines.append(" | ".join(bars) + " |")
    return "X:%d\nM:2/4\nL:1/8\nK:%s clef=%s\n%s\n" % (number, r.choice(["C", "G", "F", "D", "Bb"]), clef,
                                                     "\n".join(lines))


def source(seed):
    r = random.Random(seed * 37 + 11)
    scale = r.uniform(0.6, 1.0)
    head = ["%%pagewidth 21cm", "%%pageheight 29.7cm", "%%%%scale %.2f" % scale,
            "%%%%staffsep %dpt" % r.randint(40, 70)]
    return "\n".join(head) + "\n\n" + tune(r, 1) + "\n" + tune(r, 2), float("%.2f" % scale)


def colour(ps):
    """The PostScript with stems drawn blue and flags in their number's colour."""
    table = "[" + "".join("[%d %d %d]" % c for c in FLAG_COLOURS) + "]"
    for name in ("sfu", "sfd"):
        pat = re.compile(r"^/%s\{(.*?)currentpoint stroke(.*?)\}!$" % name, re.M | re.S)
        # The stack holds the flags' number below the point after the stem.
        ps, n = pat.subn(lambda m: "/%s{0 0 1 setrgbcolor %scurrentpoint stroke %s 3 index 1 sub 0 max 4 min get "
                         "aload pop setrgbcolor%s 0 setgray}!" % (name, m.group(1), table, m.group(2)), ps, count=1)
        assert n == 1, name
    for name in ("su", "sd"):
        pat = re.compile(r"^/%s\{(.*)\}!$" % name, re.M)
        ps, n = pat.subn(lambda m: "/%s{0 0 1 setrgbcolor %s 0 setgray}!" % (name, m.group(1)), ps)
        assert n == 1, name
    return ps


def flag_samples(rgb, line_distance, rng):
    """(class, box) windows of a page in pixels: flag groups and rejects."""
    r, g, b = (rgb[..., i] > 127 for i in range(3))
    dark = (rgb < 128).all(axis=2)
    blue = b & ~r & ~g
    stems = abc_pedals.boxes(blue, 0)
    d = line_distance
    out = []
    flagged = set()
    for k, c in enumerate(FLAG_COLOURS):
        mask = (r == bool(c[0])) & (g == bool(c[1])) & (b == bool(c[2])) & ~dark
        for f in abc_pedals.boxes(mask, max(1, int(d / 4))):
            # The stem the flags hang on: its right edge at the flags' left
            # edge, its end level with the flags' near end.
            near = []
            for i, s in enumerate(stems):
                if not (s[0] - 3 <= f[0] <= s[2] + 3):
                    continue
                if abs(s[1] - f[1]) <= 0.4 * d:
                    near.append((abs(s[1] - f[1]), i, True))
                elif abs(s[3] - f[3]) <= 0.4 * d:
                    near.append((abs(s[3] - f[3]), i, False))
            if not near:
                continue
            _, i, up = min(near)
            flagged.add(i)
            w = samples.flag_window(stems[i], up, f[2], f[3] if up else f[1], d)
            e = d / 6
            out.append((k, tuple(v + rng.uniform(-e, e) for v in w)))
    bare = [s for i, s in enumerate(stems) if i not in flagged and s[3] - s[1] > 2 * d]
    rng.shuffle(bare)
    for s in bare[:max(len(out), 4)]:
        up = rng.random() < 0.5
        end = s[1] if up else s[3]
        w = samples.flag_window(s, up, s[0] + d * rng.uniform(0.9, 1.3),
                                end + (1 if up else -1) * 3 * d * rng.uniform(1, 1.2), d)
        e = d / 6
        out.append((REJECT, tuple(v + rng.uniform(-e, e) for v in w)))
    return out


def page_samples(seed, split, work):
    rng = random.Random(seed * 7919 + 31)
    stem = os.path.join(work, "flags%05d" % seed)
    text, scale = source(seed)
    dpi = 300 if split != "train" else rng.choice(TRAIN_DPI)
    abc_pedals.engrave_coloured(stem, text, colour, dpi)
    # abcm2ps sets its staff lines 6 points apart, times the page's scale.
    line_distance = 6.0 * scale * dpi / 72.0
    out = {}
    page = 1
    while os.path.exists("%s-%d.ppm" % (stem, page)):
        rgb = abc_pedals.read_ppm("%s-%d.ppm" % (stem, page))
        wins = flag_samples(rgb, line_distance, random.Random(rng.random()))
        # Every colour made black (the white paper stays white).
        grey = np.where(rgb.min(axis=2) < 128, 0, 255).astype(np.uint8)
        grey_path = "%s-%d.pgm" % (stem, page)
        with open(grey_path, "wb") as f:
            f.write(b"P5\n%d %d\n255\n" % (grey.shape[1], grey.shape[0]) + grey.tobytes())
        if split == "train":
            names = ["clean"] + rng.sample([v for v in engrave.VARIANTS if v != "clean"], 1)
        else:
            names = ["clean", rng.choice([v for v in engrave.VARIANTS if v != "clean"])]
        size = (grey.shape[1], grey.shape[0])
        for name in names:
            if not wins:
                break
            angle = {"rotate": 0.6, "rotate-": -0.5}.get(name, 0.0)
            bw = "%s-%d-%s.pgm" % (stem, page, name)
            engrave.variant(grey_path, bw, name)
            rects = [regenerate.to_pixels(w, 1.0, angle, size) for _, w in wins]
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


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("workdir")
    ap.add_argument("--train", type=int, default=12)
    ap.add_argument("--heldout", type=int, default=3)
    a = ap.parse_args()
    abc_pedals.write_samples(a.workdir, "abc-flags", NET, page_samples, a.train, a.heldout, 6)


if __name__ == "__main__":
    main()
