#!/usr/bin/python3
"""Makes the trained tables of the tablature-digit classifier (CTabs_OCR)
from rendered digits (see README.md beside this file, "Tablature digits").

    make_tab_tables.py OCR_SAMPLES LIBLINEAR_TRAIN WORKDIR

OCR_SAMPLES is the sample reader (tools/ocr-samples), LIBLINEAR_TRAIN the
trainer of Debian's liblinear-tools. The digits 0 to 9 are drawn with Pillow
in C059 (the serif face the engraver of our corpus sets tablature numbers
in) and in the text fonts, at the sizes fret numbers have on a scanned page,
clean and scan-like, made black and white and measured by the engine's own
picture normalisation and 183 features. One linear machine per digit (one
against the rest) is fitted on the first 69 features, standardised; the
range test keeps each digit's span of the first feature. The tables are
written as recognition/ocr/CTabs_OCRTables.cpp, the tests' held-out digits
to recognition/ocr/tests/data/tab-digits.pbm and .txt, and the figures are
printed."""

import os
import random
import subprocess
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", "..", ".."))
sys.path.insert(0, HERE)
# The drawing of characters and the sample reader's pages are those of the
# text engine's tables.
import make_tables as shared  # noqa: E402

USED = 69
FEATURES = 183
DIGITS = "0123456789"
FONTS = ["/usr/share/fonts/opentype/urw-base35/C059-Roman.otf",
         "/usr/share/fonts/opentype/urw-base35/C059-Bold.otf",
         "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
         "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf",
         "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
         "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
         "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf",
         "/usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf",
         "/usr/share/fonts/truetype/liberation2/LiberationSerif-Bold.ttf",
         "/usr/share/fonts/truetype/freefont/FreeSans.ttf",
         "/usr/share/fonts/truetype/freefont/FreeSerif.ttf"]
TRAIN_SIZES = [18, 22, 26, 31, 37, 44, 52]
HELDOUT_SIZES = [20, 24, 28, 34, 41]
TRAIN_SEED = 9001
HELDOUT_SEED = 9002
C = 1.0


def samples(seed, sizes, variants_each):
    rng = random.Random(seed)
    out = []
    for font in FONTS:
        if not os.path.exists(font):
            raise SystemExit("missing font " + font)
        for size in sizes:
            for ch in DIGITS:
                kinds = ["clean"] + [rng.choice(["thick", "thin", "noise", "rotate"]) for _ in range(variants_each)]
                for v in kinds:
                    pic = shared.draw(font, size, ch, rng, v)
                    if pic is not None:
                        out.append((ch, pic, os.path.basename(font), size, v))
    return out


def measure(tool, work, name, pics):
    lines = shared.run_chunks(tool, work, name, pics, ["features"])
    return np.array([list(map(float, line.split()))[2:] for line in lines])


def write_liblinear(path, x, y):
    with open(path, "w") as f:
        for row, label in zip(x, y):
            f.write(str(label) + " " + " ".join("%d:%.9g" % (i + 1, v) for i, v in enumerate(row) if v != 0) + "\n")


def read_model(path):
    with open(path) as f:
        lines = f.read().split("\n")
    header = {}
    i = 0
    while lines[i] != "w":
        key, _, value = lines[i].partition(" ")
        header[key] = value
        i += 1
    labels = [int(v) for v in header["label"].split()]
    rows = [list(map(float, l.split())) for l in lines[i + 1:] if l.strip()]
    w = np.array(rows)  # (features + bias) x classes
    assert float(header["bias"]) == 1.0 and w.shape == (USED + 1, len(labels))
    order = [labels.index(c) for c in range(10)]
    return w[:USED, order], w[USED, order]


def classify(raw, scale, translation, wages, threshold, lims):
    """The classifier of CTabs_OCR: scores, the best positive class, then the
    range test of the first feature. Returns (accepted, best)."""
    z = raw[:, :USED] * scale + translation
    scores = z @ wages - threshold
    best = np.where(scores.max(axis=1) > 0, scores.argmax(axis=1), -1)
    accepted = best.copy()
    for k, b in enumerate(best):
        if b >= 0 and not (lims[b][0][0] - 1 < raw[k, 0] < lims[b][1][0] + 1):
            accepted[k] = -1
    return accepted, best


def cpp_list(values, fmt, per_line):
    items = [fmt % v for v in values]
    return ",\n".join("    " + ", ".join(items[i:i + per_line]) for i in range(0, len(items), per_line))


def write_tables(path, scale, translation, wages, threshold, lims, figures):
    with open(path, "w") as f:
        f.write("// The trained tables of the tablature-digit classifier, written by\n"
                "// recognition/ocr/training/make_tab_tables.py (seeded; CI never runs it).\n"
                "// Held-out digits: %s.\n" % figures)
        f.write('#include "recognition/ocr/CTabs_OCR.h"\n\n')
        f.write("const double CTabs_OCR::scale[CTabs_OCR::kUsed] = {\n%s};\n\n" % cpp_list(scale, "%.9g", 6))
        f.write("const double CTabs_OCR::translaction[CTabs_OCR::kUsed] = {\n%s};\n\n"
                % cpp_list(translation, "%.9g", 6))
        f.write("const double CTabs_OCR::wages[CTabs_OCR::kUsed * CTabs_OCR::kClasses] = {\n%s};\n\n"
                % cpp_list(wages.reshape(-1), "%.9g", 5))
        f.write("const double CTabs_OCR::threshold[CTabs_OCR::kClasses] = {\n%s};\n\n" % cpp_list(threshold, "%.9g", 5))
        f.write("const int CTabs_OCR::lims[CTabs_OCR::kClasses][2][CTabs_OCR::kFeatures] = {\n")
        for c in range(10):
            f.write("    {{%s},\n     {%s}}%s\n" % (", ".join("%d" % v for v in lims[c][0]),
                                                  ", ".join("%d" % v for v in lims[c][1]), "," if c < 9 else ""))
        f.write("};\n\nconst char CTabs_OCR::symbols[CTabs_OCR::kClasses + 1] = \"0123456789\";\n")


def main():
    tool, trainer, work = sys.argv[1], sys.argv[2], sys.argv[3]
    os.makedirs(work, exist_ok=True)
    train = samples(TRAIN_SEED, TRAIN_SIZES, 2)
    held = samples(HELDOUT_SEED, HELDOUT_SIZES, 1)
    print("fonts: %d, training digits: %d, held-out digits: %d" % (len(FONTS), len(train), len(held)), flush=True)
    x = measure(tool, work, "tab-train", [p for _, p, *_ in train])
    y = np.array([int(c) for c, *_ in train])
    xh = measure(tool, work, "tab-held", [p for _, p, *_ in held])
    yh = np.array([int(c) for c, *_ in held])
    assert x.shape[1] == FEATURES

    mu = x[:, :USED].mean(axis=0)
    sd = x[:, :USED].std(axis=0)
    sd[sd < 1e-9] = 1.0
    scale, translation = 1.0 / sd, -mu / sd
    data = os.path.join(work, "tab-train.liblinear")
    model = os.path.join(work, "tab-train.model")
    write_liblinear(data, x[:, :USED] * scale + translation, y)
    # L2-regularised L2-loss linear machines, one against the rest, with a
    # bias feature of 1 (the table's threshold is minus its weight).
    subprocess.run([trainer, "-s", "2", "-c", str(C), "-B", "1", "-q", data, model], check=True)
    wages, bias = read_model(model)
    threshold = -bias

    # The range of each digit's features (its training digits' central
    # 99 %: a few broken renderings would otherwise open the range to shapes
    # that are no digits), widened by 2 % of the range and a unit, in the
    # integers the table holds.
    lims = np.zeros((10, 2, FEATURES), dtype=np.int64)
    for c in range(10):
        xc = x[y == c]
        lo, hi = np.percentile(xc, 0.5, axis=0), np.percentile(xc, 99.5, axis=0)
        pad = 0.02 * (hi - lo)
        lims[c][0] = np.floor(lo - pad) - 1
        lims[c][1] = np.ceil(hi + pad) + 1
    lims = np.clip(lims, -(2 ** 31), 2 ** 31 - 1)

    got, _ = classify(xh, scale, translation, wages, threshold, lims)
    right = (got == yh).mean() * 100
    rejected = (got == -1).mean() * 100
    wrong = 100 - right - rejected
    clean = np.array([v == "clean" for *_, v in held])
    figures = "%d, %.2f %% right, %.2f %% rejected, %.2f %% wrong" % (len(yh), right, rejected, wrong)
    print("held-out:", figures)
    print("held-out clean: %.2f %% right; scan-like: %.2f %% right" %
          ((got[clean] == yh[clean]).mean() * 100, (got[~clean] == yh[~clean]).mean() * 100))
    gt, _ = classify(x, scale, translation, wages, threshold, lims)
    print("training: %.2f %% right" % ((gt == y).mean() * 100))
    for c in range(10):
        m = yh == c
        print("  digit %d: %.2f %% right" % (c, (got[m] == c).mean() * 100))
    write_tables(os.path.join(ROOT, "recognition", "ocr", "CTabs_OCRTables.cpp"), scale, translation, wages,
                 threshold, lims, figures)

    # The tests' digits: two of each digit from the held-out set (one clean,
    # one scan-like), picked with the held-out seed.
    rng = random.Random(HELDOUT_SEED)
    picks = []
    for c in DIGITS:
        for want_clean in (True, False):
            idx = [i for i, s in enumerate(held) if s[0] == c and (s[4] == "clean") == want_clean]
            picks.append(rng.choice(idx))
    data_dir = os.path.join(ROOT, "recognition", "ocr", "tests", "data")
    shared.write_page([held[i][1] for i in picks], os.path.join(data_dir, "tab-digits.pbm"),
                      os.path.join(work, "tab-digits.boxes"), per_row=10, slot=80)
    with open(os.path.join(work, "tab-digits.boxes")) as b, open(os.path.join(data_dir, "tab-digits.txt"), "w") as t:
        for i, line in zip(picks, b):
            t.write("%s %s" % (held[i][0], line))


if __name__ == "__main__":
    main()
