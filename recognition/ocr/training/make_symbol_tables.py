#!/usr/bin/python3
"""Makes the trained tables of the grace-note and jump-sign classifiers
(recognition/ocr/SymbolClassifierTables.cpp) from pages engraved by lilypond
(see README.md beside this file).

    make_symbol_tables.py OCR_SAMPLES WORKDIR

Each page holds one kind of candidate printed in red and everything else in
black or blue: grace notes without a slash, slashed grace notes and ordinary
notes for the grace-note classifier; coda signs, segno signs and other marks
above the staff for the jump-sign classifier. The pages are rendered at
300 dpi in several staff sizes; every red (or blue) group is cut from the
black-and-white page with a margin, once clean and once scan-like (seeded
blur and threshold, slight rotation), measured by the classifier's own
stretched picture and 183 features (`ocr_samples stretched`), standardised
and fitted by liblinear (one against the rest, L2-regularised logistic
regression, bias term). A held-out set (other staff sizes and seed) is
classified by the program with the tables written (`ocr_samples grace` and
`jumps`) and the figures printed; a few held-out candidates of each class
go to the tests' set recognition/ocr/tests/data/symbol-candidates.pbm."""

import os
import random
import subprocess
import sys

import numpy as np
from PIL import Image, ImageFilter

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", "..", ".."))
FEATURES = 183
TRAIN_SIZES = [15, 17, 19, 21, 24, 26]
HELDOUT_SIZES = [16, 20, 23]
TRAIN_SEED = 9001
HELDOUT_SEED = 9002
MARGIN = 3
C_VALUE = 0.5

PITCHES = ["c'", "d'", "e'", "f'", "g'", "a'", "b'", "c''", "d''", "e''", "f''", "g''", "a''", "b", "a"]
DURATIONS = ["8", "16", "8", "4"]

COLOURS = r"""
\layout {
  \context { \Voice
    \override NoteHead.color = #%(normal)s
    \override Stem.color = #%(normal)s
    \override Flag.color = #%(normal)s
  }
}
"""

RED_ONCE = (r"\once \override NoteHead.color = #red \once \override Stem.color = #red "
            r"\once \override Flag.color = #red")

OTHER_MARKS = [r"\bold \large \char ##x2669", r'\musicglyph "scripts.ufermata"', r"\bold \large A",
               r"\bold \large B", r"\box C", r"\italic \large f", r"\dynamic mf", r"\dynamic p",
               r'\musicglyph "scripts.trill"', r'\musicglyph "scripts.varcoda"', r"\bold \large S",
               r"\bold \large O", r'\italic \large "D.C."', r'\musicglyph "scripts.turn"',
               r'\musicglyph "scripts.prall"', r'\musicglyph "accidentals.sharp"', r'\musicglyph "rests.3"',
               r"\bold \large 8", r"\bold \large 3", r'\musicglyph "scripts.sforzato"']


def grace_page(size, kind, rng):
    """kind 1: grace notes without a slash, 2: slashed; ordinary notes blue."""
    music = []
    for _ in range(60):
        p = rng.choice(PITCHES)
        q = rng.choice(PITCHES)
        if kind == 1:
            g = rng.choice([r"\appoggiatura { %s %s8 }", r"\grace { %s %s8 }", r"\grace { %s %s16 }"])
        else:
            g = rng.choice([r"\acciaccatura { %s %s8 }", r"\slashedGrace { %s %s8 }"])
        g = g % (RED_ONCE, p)
        music.append("%s %s%s" % (g, q, rng.choice(DURATIONS)))
    colours = COLOURS % {"normal": "blue"}
    return ("\\version \"2.24.0\"\n#(set-global-staff-size %d)\n\\paper { indent = 0 ragged-last = ##t }\n"
            "%s\n{ \\cadenzaOn \\omit Staff.TimeSignature %s }\n" % (size, colours, " \\bar \"\" ".join(music)))


def jump_page(size, kind, rng):
    """kind C: coda signs red, S: segno signs red; other marks blue."""
    glyph = r'\musicglyph "scripts.coda"' if kind == "C" else r'\musicglyph "scripts.segno"'
    music = []
    for i in range(60):
        if i % 2 == 0:
            mark = r"\with-color #red \huge %s" % glyph if rng.random() < 0.5 else r"\with-color #red %s" % glyph
        else:
            mark = r"\with-color #blue %s" % rng.choice(OTHER_MARKS)
        music.append(r"%s4^\markup { %s } r4 %s2" % (rng.choice(PITCHES), mark, rng.choice(PITCHES)))
    return ("\\version \"2.24.0\"\n#(set-global-staff-size %d)\n\\paper { indent = 0 ragged-last = ##t }\n"
            "{ \\override TextScript.padding = #2 %s }\n" % (size, " \\bar \"|\" ".join(music)))


def render(source, work, name):
    ly = os.path.join(work, name + ".ly")
    with open(ly, "w") as f:
        f.write(source)
    subprocess.run(["lilypond", "-s", "--png", "-dresolution=300", "-o", os.path.join(work, name), ly], check=True)
    pages = sorted(p for p in os.listdir(work) if p.startswith(name) and p.endswith(".png"))
    return [np.asarray(Image.open(os.path.join(work, p)).convert("RGB")).astype(np.int16) for p in pages]


def groups(mask, reach):
    """Bounding boxes (left, top, right, bottom exclusive) of the groups of
    set pixels, pixels within reach of each other joined."""
    ys, xs = np.nonzero(mask)
    seen = np.zeros(mask.shape, bool)
    h, w = mask.shape
    boxes = []
    for y0, x0 in zip(ys, xs):
        if seen[y0, x0]:
            continue
        stack = [(y0, x0)]
        seen[y0, x0] = True
        l, t, r, b = x0, y0, x0, y0
        while stack:
            y, x = stack.pop()
            l, t, r, b = min(l, x), min(t, y), max(r, x), max(b, y)
            win = mask[max(0, y - reach):y + reach + 1, max(0, x - reach):x + reach + 1]
            for dy, dx in zip(*np.nonzero(win)):
                yy, xx = max(0, y - reach) + dy, max(0, x - reach) + dx
                if not seen[yy, xx]:
                    seen[yy, xx] = True
                    stack.append((yy, xx))
        boxes.append((l, t, r + 1, b + 1))
    return boxes


def scanlike(gray, rng):
    img = Image.fromarray(gray.astype(np.uint8))
    variant = rng.choice(["thick", "thin", "rotate", "noise"])
    threshold = 128
    if variant == "rotate":
        img = img.rotate(rng.uniform(-1.5, 1.5), resample=Image.BICUBIC, fillcolor=255)
    elif variant == "thick":
        img = img.filter(ImageFilter.GaussianBlur(rng.uniform(0.6, 1.1)))
        threshold = rng.randint(175, 200)
    elif variant == "thin":
        img = img.filter(ImageFilter.GaussianBlur(rng.uniform(0.6, 1.0)))
        threshold = rng.randint(60, 85)
    else:
        img = img.filter(ImageFilter.GaussianBlur(0.7))
        noise = np.random.default_rng(rng.randint(0, 1 << 30)).normal(0, 18, gray.shape)
        return np.clip(np.asarray(img, np.float64) + noise, 0, 255) < threshold
    return np.asarray(img) < threshold


def candidates(sizes, seed, work, tag):
    """(label, class, bool image) of every candidate: label 'g' or 'j'."""
    rng = random.Random(seed)
    out = []
    jobs = [("g", 1, grace_page), ("g", 2, grace_page), ("j", "C", jump_page), ("j", "S", jump_page)]
    for size in sizes:
        for family, kind, make in jobs:
            pages = render(make(size, kind, rng), work, "%s-%s-%s-%d" % (tag, family, kind, size))
            for rgb in pages:
                r, g, b = rgb[..., 0], rgb[..., 1], rgb[..., 2]
                gray = rgb.min(axis=2)
                red = (r > 150) & (g < 120) & (b < 120)
                blue = (b > 150) & (r < 120) & (g < 120)
                cls_red = {1: 1, 2: 2, "C": 0, "S": 1}[kind]
                cls_blue = {1: 0, 2: 0, "C": 2, "S": 2}[kind]
                views = [gray < 128, scanlike(gray, rng)]
                for mask, cls in ((red, cls_red), (blue, cls_blue)):
                    # The segno's dots stand apart from its stroke.
                    for l, t, rr, bb in groups(mask, 3 if family == "g" else 9):
                        if rr - l < 3 or bb - t < 3:
                            continue
                        l, t = max(0, l - MARGIN), max(0, t - MARGIN)
                        rr, bb = min(gray.shape[1], rr + MARGIN), min(gray.shape[0], bb + MARGIN)
                        for v in views:
                            out.append((family, cls, v[t:bb, l:rr]))
    return out


def sheet(cands):
    """One P4 page with every candidate side by side in rows, and the boxes."""
    width = 3000
    x = y = row = 0
    boxes = []
    for _, _, img in cands:
        h, w = img.shape
        if x + w + 4 > width:
            x, y, row = 0, y + row + 4, 0
        boxes.append((x, y, x + w, y + h))
        x += w + 4
        row = max(row, h)
    page = np.zeros((y + row + 4, width), bool)
    for (l, t, r, b), (_, _, img) in zip(boxes, cands):
        page[t:b, l:r] = img
    return page, boxes


def write_pbm(path, page):
    h, w = page.shape
    with open(path, "wb") as f:
        f.write(b"P4\n%d %d\n" % (w, h))
        f.write(np.packbits(page, axis=1).tobytes())


def measure(tool, cands, work, name, mode="stretched"):
    page, boxes = sheet(cands)
    pbm = os.path.join(work, name + ".pbm")
    txt = os.path.join(work, name + ".txt")
    write_pbm(pbm, page)
    with open(txt, "w") as f:
        f.writelines("%d %d %d %d\n" % b for b in boxes)
    res = subprocess.run([tool, mode, pbm, txt], check=True, capture_output=True, text=True).stdout.split("\n")
    if mode == "stretched":
        return np.array([[float(v) for v in line.split()] for line in res if line.strip()])
    return [line for line in res[:len(cands)]]


def fit(x, y, work, name):
    """liblinear one-against-rest logistic regression on standardised
    features; returns scale, translation, threshold, weights (feature-major)."""
    mean = x.mean(axis=0)
    std = x.std(axis=0)
    std[std < 1e-9] = 1.0
    scale = 1.0 / std
    translation = -mean / std
    z = x * scale + translation
    data = os.path.join(work, name + ".svm")
    with open(data, "w") as f:
        for row, label in zip(z, y):
            f.write("%d %s\n" % (label + 1, " ".join("%d:%.6g" % (i + 1, v) for i, v in enumerate(row) if v != 0)))
    model = os.path.join(work, name + ".model")
    subprocess.run(["liblinear-train", "-q", "-s", "0", "-c", str(C_VALUE), "-B", "1", data, model], check=True)
    lines = open(model).read().split("\n")
    labels = [int(v) - 1 for v in next(l for l in lines if l.startswith("label")).split()[1:]]
    start = lines.index("w") + 1
    w = np.array([[float(v) for v in lines[start + i].split()] for i in range(FEATURES + 1)])
    weights = np.zeros((FEATURES, 3))
    threshold = np.zeros(3)
    for col, label in enumerate(labels):
        weights[:, label] = w[:FEATURES, col]
        threshold[label] = -w[FEATURES, col]
    return scale, translation, threshold, weights


def c_array(decl, values):
    body = ",\n    ".join(", ".join(repr(float(v)) for v in values[i:i + 4]) for i in range(0, len(values), 4))
    return "%s = {\n    %s};\n" % (decl, body)


def main():
    tool, work = sys.argv[1], sys.argv[2]
    os.makedirs(work, exist_ok=True)
    train = candidates(TRAIN_SIZES, TRAIN_SEED, work, "train")
    held = candidates(HELDOUT_SIZES, HELDOUT_SEED, work, "held")
    out = ["// The trained tables of the grace-note and jump-sign classifiers, written by\n"
           "// recognition/ocr/training/make_symbol_tables.py (see the README beside it).\n"
           "#include \"recognition/ocr/CSymbolClassifiers.h\"\n\n"]
    report = []
    for family, cls, symbols in (("g", "CGraceNoteRecognizer", "012"), ("j", "CJumpsRecognizer", "CS0")):
        tr = [c for c in train if c[0] == family]
        x = measure(tool, tr, work, "train-" + family)
        y = np.array([c[1] for c in tr])
        scale, translation, threshold, weights = fit(x, y, work, family)
        out.append(c_array("const double %s::tScale[kFeatures]" % cls, scale))
        out.append(c_array("const double %s::tTranslation[kFeatures]" % cls, translation))
        out.append(c_array("const double %s::tThreshold[kClasses]" % cls, threshold))
        out.append(c_array("const double %s::tWages[kFeatures * kClasses]" % cls, weights.reshape(-1)))
        out.append("const char %s::tSymbols[kClasses] = {%s};\n\n" % (cls, ", ".join("'%s'" % s for s in symbols)))
        report.append((family, symbols, len(tr), [c for c in held if c[0] == family]))
    with open(os.path.join(ROOT, "recognition/ocr/SymbolClassifierTables.cpp"), "w") as f:
        f.write("".join(out))
    # The program is built again with the new tables before the held-out run.
    subprocess.run(["cmake", "--build", os.path.join(ROOT, "build/rel"), "--target", "ocr_samples"], check=True,
                   capture_output=True)
    rng = random.Random(HELDOUT_SEED)
    test_set = []
    for family, symbols, ntrain, hl in report:
        answers = measure(tool, hl, work, "held-" + family, "grace" if family == "g" else "jumps")
        total = len(hl)
        right = sum(1 for c, a in zip(hl, answers) if a == symbols[c[1]])
        print("%s: training %d, held-out %d, right %.2f %%" % (family, ntrain, total, 100.0 * right / total))
        for k in range(3):
            cls_right = [a == symbols[k] for c, a in zip(hl, answers) if c[1] == k]
            print("  class %s: %d held-out, right %.2f %%" % (symbols[k], len(cls_right),
                                                              100.0 * sum(cls_right) / max(1, len(cls_right))))
            pool = [c for c in hl if c[1] == k]
            test_set += rng.sample(pool, min(6, len(pool)))
    page, boxes = sheet(test_set)
    data = os.path.join(ROOT, "recognition/ocr/tests/data")
    write_pbm(os.path.join(data, "symbol-candidates.pbm"), page)
    with open(os.path.join(data, "symbol-candidates.txt"), "w") as f:
        f.write("# left top right bottom family(g grace, j jump) answer\n")
        for (l, t, r, b), (family, k, _) in zip(boxes, test_set):
            f.write("%d %d %d %d %s %s\n" % (l, t, r, b, family, ("012" if family == "g" else "CS0")[k]))


if __name__ == "__main__":
    main()
