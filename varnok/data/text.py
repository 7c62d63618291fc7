#!/usr/bin/python3
"""Text pages for the character and digit networks.

    text.py WORKDIR [--train N] [--all-train N] [--heldout N] [--jobs 3]

Draws pages of random text lines in Debian's DejaVu, Liberation and URW
fonts (regular, bold, italic) at sizes from small print to headings, each
character at a position the script chooses; the box of every character is
the one the font renderer reports for it, never typed (the character
network's window is the ink inside it, as its callers cut a component). The
pages get the
same scan-like variants as the engraved ones (engrave.VARIANTS) and are cut
with the library's own step. Training pages use seeds 1..N (with
--all-train M above N, the character network's 1..M, the digit networks'
still 1..N), held-out pages seeds from 100001. Writes
WORKDIR/samples/<split>-<network>-text.npz for the character network
("all"), the digit network and the single-digit network, and the dots of
the i and j cut as ink components of their own, full stops for the
character network (<split>-all-dots-text.npz; --dots-only writes these
alone).
"""
import argparse
import glob
import multiprocessing
import os
import random
import sys

import numpy as np
from PIL import Image, ImageDraw, ImageFont
from scipy import ndimage

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import engrave  # noqa: E402
from regenerate import HELDOUT_FIRST, cut  # noqa: E402

FONTS = sorted(glob.glob("/usr/share/fonts/truetype/dejavu/DejaVu[SM]*.ttf") +
               glob.glob("/usr/share/fonts/truetype/liberation2/Liberation*.ttf") +
               [f for f in glob.glob("/usr/share/fonts/opentype/urw-base35/*.otf")
                if not any(s in f for s in ("StandardSymbols", "D050000L", "Z003"))])
FONTS = [f for f in FONTS if "ExtraLight" not in f and "MathTeX" not in f]

# The character network's outputs as characters (every printable character
# but the apostrophe, the comma in its place).
ALL = ([chr(c) for c in range(ord("A"), ord("Z") + 1)] + [chr(c) for c in range(ord("a"), ord("z") + 1)] +
       [chr(c) for c in range(ord("0"), ord("9") + 1)] + list("!\"#$%&,()*+-./") + list(":;<=>?@") +
       list("[\\]^_`") + list("{|}~"))
assert len(ALL) == 93
# The characters that differ only in size: the callers hand the character
# network one component's box fitted into its window with the aspect kept,
# so that it cannot tell them apart, and they settle the case themselves
# (the text engine's case is kept where its letter equals the network's
# but for the case, and the engine's line check makes small letters of a
# capital's height capitals; the words with digits take 0 and 1 for O, l
# and I). The table counts each group as one character beside the exact
# figure.
SIZE_ONLY = ["oO0", "cC", "sS", "vV", "wW", "xX", "zZ", "uU", "pP", "kK", "lI1|"]


def size_as_one(labels):
    """The character network's labels with each group of SIZE_ONLY taken as
    its first character."""
    to = np.arange(len(ALL))
    for group in SIZE_ONLY:
        for ch in group:
            to[ALL.index(ch)] = ALL.index(group[0])
    return to[np.asarray(labels)]


DIGITS = "0123456789"
SINGLE = "12345"


def page(seed, split):
    """A page of text lines: (grey image, [(character, box)])."""
    r = random.Random(seed * 104729 + (7 if split == "train" else 11))
    w, h = 2400, 3200
    img = Image.new("L", (w, h), 255)
    draw = ImageDraw.Draw(img)
    chars = []
    y = 40
    while True:
        size = r.choice([20, 24, 28, 32, 36, 40, 48, 56, 64])
        font = ImageFont.truetype(r.choice(FONTS), size)
        if y + size * 2 > h:
            break
        x = 40
        while x < w - size * 3:
            kind = r.random()
            if kind < 0.5:
                ch = r.choice(ALL)
            elif kind < 0.8:
                ch = r.choice(DIGITS)
            else:
                ch = " "
            if ch != " ":
                box = draw.textbbox((x, y), ch, font=font)
                draw.text((x, y), ch, font=font, fill=0)
                chars.append((ch, box))
            x += int(font.getlength(ch)) + int(size * r.uniform(0.12, 0.35))
        y += int(size * r.uniform(1.5, 2.0))
    return img, chars


def dot_boxes(bw, chars):
    """The dots of the i and j on a black and white page, each as the box of
    its own ink component: the text-symbol recogniser and the text-line
    pipeline ask the character network about every component alone before
    they join a dot to its stem, and take a full stop for the dot. The
    component is the topmost one inside the character's box (grown by a
    pixel) that lies wholly above the stem."""
    ink = np.asarray(Image.open(bw).convert("L")) < 128
    out = []
    for ch, (x0, y0, x1, y1) in chars:
        if ch not in "ij":
            continue
        xa, ya = max(x0 - 1, 0), max(y0 - 1, 0)
        part = ink[ya:y1 + 1, xa:x1 + 1]
        labels, n = ndimage.label(part, structure=np.ones((3, 3)))
        if n < 2:
            continue
        found = ndimage.find_objects(labels)
        # The stem: the component reaching lowest; the dot: a component wholly above its top.
        stem = max(found, key=lambda sl: sl[0].stop)
        above = [sl for sl in found if sl[0].stop <= stem[0].start]
        if not above:
            continue
        dot = min(above, key=lambda sl: sl[0].start)
        out.append((xa + dot[1].start, ya + dot[0].start, dot[1].stop - dot[1].start, dot[0].stop - dot[0].start))
    return out


def ink_boxes(bw, chars):
    """Each character's ink box on a black and white page (within its font
    box grown by a pixel), None where the page holds no ink there."""
    ink = np.asarray(Image.open(bw).convert("L")) < 128
    out = []
    for _, (x0, y0, x1, y1) in chars:
        xa, ya = max(x0 - 1, 0), max(y0 - 1, 0)
        ys, xs = np.nonzero(ink[ya:y1 + 1, xa:x1 + 1])
        out.append(None if len(ys) == 0 else
                   (xa + int(xs.min()), ya + int(ys.min()), int(xs.max() - xs.min()) + 1, int(ys.max() - ys.min()) + 1))
    return out


def process(args):
    seed, split, workdir, digits, only_dots = args
    img, chars = page(seed, split)
    grey = os.path.join(workdir, "t%s%d.pgm" % (split[0], seed))
    img.save(grey)
    r = random.Random(seed)
    names = ["clean", r.choice([v for v in engrave.VARIANTS if v not in ("clean", "rotate", "rotate-")])]
    out = {}
    for name in names:
        bw = grey[:-4] + "-" + name + ".pgm"
        engrave.variant(grey, bw, name)
        rects = []
        for ch, (x0, y0, x1, y1) in chars:
            # The digit networks' windows: the font's box give or take a pixel.
            rects.append((x0 + r.randint(-1, 0), y0 + r.randint(-1, 0), x1 - x0 + r.randint(0, 2),
                          y1 - y0 + r.randint(0, 2)))
        part = split if split == "train" else ("heldout-clean" if name == "clean" else "heldout-scan")
        dots = dot_boxes(bw, chars)
        if dots:
            key = (part, "all-dots")
            out.setdefault(key, ([], []))
            for sample in cut(bw, dots, workdir, os.path.basename(bw) + "-dots"):
                out[key][0].append(sample)
                out[key][1].append(ALL.index("."))
        if only_dots:
            os.remove(bw)
            continue
        images = cut(bw, rects, workdir, os.path.basename(bw)) if digits else [None] * len(chars)
        # The character network's callers ask with the box of the ink itself
        # (a component's bounding rectangle, or the union of a character's
        # components): the font's box holds white margins, which for a full
        # stop or a comma are most of the window. A character the variant
        # wiped out (the thinning takes the smallest print away whole) has
        # no ink box and no window.
        boxes = ink_boxes(bw, chars)
        kept = [k for k, b in enumerate(boxes) if b is not None]
        inked = cut(bw, [boxes[k] for k in kept], workdir, os.path.basename(bw) + "-ink") if kept else []
        os.remove(bw)
        for k, sample in zip(kept, inked):
            out.setdefault((part, "all"), ([], []))
            out[(part, "all")][0].append(sample)
            out[(part, "all")][1].append(ALL.index(chars[k][0]))
        for (ch, _), sample in zip(chars, images):
            # Single digits: the digits 1 to 5 and a reject for everything else
            # (fewer of those, drawn from all characters). Drawn on every page,
            # so that a page's variant gets the same boxes whether or not its
            # digits are kept.
            single = ch in SINGLE or r.random() < 0.25
            if not digits:
                continue
            if ch in DIGITS:
                out.setdefault((part, "digitRecognitionNet"), ([], []))
                out[(part, "digitRecognitionNet")][0].append(sample)
                out[(part, "digitRecognitionNet")][1].append(DIGITS.index(ch))
            if single:
                out.setdefault((part, "SingleDigitsNet"), ([], []))
                out[(part, "SingleDigitsNet")][0].append(sample)
                out[(part, "SingleDigitsNet")][1].append(SINGLE.index(ch) if ch in SINGLE else 5)
    os.remove(grey)
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("workdir")
    ap.add_argument("--train", type=int, default=24)
    ap.add_argument("--all-train", type=int, default=0,
                    help="training pages of the character network when more than --train (the pages beyond "
                    "--train are cut for it alone)")
    ap.add_argument("--heldout", type=int, default=4)
    ap.add_argument("--jobs", type=int, default=3)
    ap.add_argument("--dots-only", action="store_true",
                    help="write only the dots of the i and j (<split>-all-dots-text.npz), the other samples kept")
    a = ap.parse_args()
    work = os.path.abspath(a.workdir)
    tmp = os.path.join(work, "text")
    os.makedirs(tmp, exist_ok=True)
    jobs = [(s, "train", tmp, s <= a.train, a.dots_only) for s in range(1, max(a.train, a.all_train) + 1)] + \
           [(s, "heldout", tmp, True, a.dots_only) for s in range(HELDOUT_FIRST, HELDOUT_FIRST + a.heldout)]
    with multiprocessing.Pool(a.jobs) as pool:
        results = pool.map(process, jobs)
    merged = {}
    for res in results:
        for key, (imgs, labels) in res.items():
            m = merged.setdefault(key, ([], []))
            m[0].extend(imgs)
            m[1].extend(labels)
    out = os.path.join(work, "samples")
    os.makedirs(out, exist_ok=True)
    for (split, net), (imgs, labels) in sorted(merged.items()):
        np.savez_compressed(os.path.join(out, "%s-%s-text.npz" % (split, net)), x=np.array(imgs, np.uint8),
                            y=np.array(labels, np.int64))
        print(split, net, len(labels), flush=True)


if __name__ == "__main__":
    main()
