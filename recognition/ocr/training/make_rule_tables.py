#!/usr/bin/python3
"""Makes the weights of the confusion-pair rules of CSubClassificator from
rendered characters (see README.md beside this file, "Confusion rules").

    make_rule_tables.py OCR_SAMPLES LIBLINEAR_TRAIN WORKDIR

OCR_SAMPLES is the sample reader (tools/ocr-samples), LIBLINEAR_TRAIN the
trainer of Debian's liblinear-tools. Each rule turns a character the linear
discriminant read (for example "n") into the character it is often taken
for ("H") when a linear test over a few of the 183 features holds
(W[0] + sum of v[F_k] W[k+1] <= 0). For each rule both characters are drawn
in the text fonts of the engine's tables, at the sizes text has on a
scanned page, clean and scan-like, measured by the engine's own picture
normalisation and features, and one linear machine is fitted on the rule's
features, standardised, then turned back into weights over the raw
features. The character kept weighs twice the character put in its place:
a rule should rather leave a right reading alone than spoil it. Rules with
several tests get one trained test; the others are set so that the rule
decides by the trained one. The "m" rule (which deletes the character) is
not trained: what it stands for is not known, so it keeps every "m"; nor
is a rule that keeps fewer than 95 % of its own held-out characters. The
weights are written as recognition/ocr/CSubClassificatorTables.cpp and the
held-out figures printed and written into that file."""

import os
import random
import subprocess
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", "..", ".."))
sys.path.insert(0, HERE)
import make_tables as shared  # noqa: E402

TRAIN_SIZES = [22, 28, 36, 46, 58]
HELDOUT_SIZES = [25, 32, 41, 52]
TRAIN_SEED = 117001
HELDOUT_SEED = 117002
C = 1.0
KEEP_WEIGHT = 2.0
# A rule that keeps fewer of its own held-out characters than this (in
# percent) would spoil more right readings than it mends: the program keeps
# it untrained.
MIN_KEPT = 95.0


def span(a, b):
    return list(range(a, b + 1))


# name of the weight table, the character read, the character put in its
# place, the features of the test (as the rule lists them).
RULES = [
    ("kNtoHWeights", "n", "H", span(172, 178)),
    ("kUtoHWeights", "u", "H", span(172, 178)),
    ("kOtoQWeights", "o", "Q", span(65, 68) + span(101, 116)),
    ("kLtoIWeights", "l", "I", [0, 43, 44, 47, 48, 50, 51, 52, 54, 55, 57, 58, 63, 65, 68]),
    ("kAtoJWeights", "a", "J", [12, 126]),
    ("kDtoJWeights", "d", "J", span(120, 122) + span(167, 169)),
    ("kYtoJWeights", "y", "J", span(1, 4)),
    ("kHtoBWeights", "h", "b", [58] + span(61, 68) + span(98, 100)),
    ("kBtoHWeights", "b", "h", [58] + span(61, 68) + span(98, 100)),
    ("kRtoTWeights", "r", "T", span(5, 20)),
    ("kWtoNWeights", "w", "N", span(0, 4)),
    ("kCtoLWeights", "c", "L", span(5, 19)),
]


def samples(seed, sizes, chars, variants_each):
    rng = random.Random(seed)
    out = []
    for font in shared.fonts():
        for size in sizes:
            for ch in chars:
                kinds = ["clean"] + [rng.choice(["thick", "thin", "noise", "rotate"]) for _ in range(variants_each)]
                for v in kinds:
                    pic = shared.draw(font, size, ch, rng, v)
                    if pic is not None and pic.shape[0] < shared.SLOT - 4 and pic.shape[1] < shared.SLOT - 4:
                        out.append((ch, pic, v))
    return out


def write_liblinear(path, x, y):
    with open(path, "w") as f:
        for row, label in zip(x, y):
            f.write(str(label) + " " + " ".join("%d:%.9g" % (i + 1, v) for i, v in enumerate(row) if v != 0) + "\n")


def fit(trainer, work, name, x, replace):
    """Weights W over the raw features such that W[0] + x . W[1:] <= 0 for
    the character put in place (replace true) and > 0 for the one kept."""
    mu = x.mean(axis=0)
    sd = x.std(axis=0)
    sd[sd < 1e-9] = 1.0
    z = (x - mu) / sd
    labels = np.where(replace, 2, 1)
    data = os.path.join(work, name + ".liblinear")
    model = os.path.join(work, name + ".model")
    write_liblinear(data, z, labels)
    subprocess.run([trainer, "-s", "2", "-c", str(C), "-B", "1", "-w1", str(KEEP_WEIGHT), "-w2", "1", "-q",
                    data, model], check=True)
    with open(model) as f:
        lines = f.read().split("\n")
    i = 0
    header = {}
    while lines[i] != "w":
        key, _, value = lines[i].partition(" ")
        header[key] = value
        i += 1
    first = int(header["label"].split()[0])
    w = np.array([float(l.split()[0]) for l in lines[i + 1:] if l.strip()])
    wz, b = w[:-1], w[-1]
    # The machine's value is positive for its first label; the rule's test
    # holds at or below zero, so it must be positive for the kept one.
    if first != 1:
        wz, b = -wz, -b
    raw = wz / sd
    bias = b - float(np.sum(wz * mu / sd))
    return np.concatenate([[bias], raw])


def holds(w, x):
    return w[0] + x @ w[1:] <= 0


def main():
    tool, trainer, work = sys.argv[1], sys.argv[2], sys.argv[3]
    os.makedirs(work, exist_ok=True)
    chars = sorted({c for _, a, b, _ in RULES for c in (a, b)})
    train = samples(TRAIN_SEED, TRAIN_SIZES, chars, 2)
    held = samples(HELDOUT_SEED, HELDOUT_SIZES, chars, 1)
    print("fonts: %d, training characters: %d, held-out: %d" % (len(shared.fonts()), len(train), len(held)),
          flush=True)
    x = shared.measure(tool, work, "rules-train", [p for _, p, _ in train])
    xh = shared.measure(tool, work, "rules-held", [p for _, p, _ in held])
    y = np.array([c for c, _, _ in train])
    yh = np.array([c for c, _, _ in held])
    held_kind = [v for _, _, v in held]
    assert x.shape[1] == shared.FEATURES
    tables, figures, picks = [], [], []
    rng = random.Random(HELDOUT_SEED)
    for name, read, put, features in RULES:
        m = (y == read) | (y == put)
        w = fit(trainer, work, name, x[m][:, features], y[m] == put)
        kept = float(np.mean(~holds(w, xh[yh == read][:, features]))) * 100
        # The tests' samples: one held-out character of each side, drawn
        # clean, picked with the held-out seed among those the rule decides
        # right; none for a rule that keeps too few of its own character,
        # which the program leaves untrained.
        for ch, replaced in ((read, False), (put, True)) if kept >= MIN_KEPT else ():
            idx = [i for i in range(len(held)) if yh[i] == ch and held_kind[i] == "clean"
                   and bool(holds(w, xh[i, features])) == replaced]
            if idx:
                picks.append((read, put, rng.choice(idx)))
        replaced = float(np.mean(holds(w, xh[yh == put][:, features]))) * 100
        line = '"%s" to "%s": %d held-out "%s" kept %.2f %%, %d held-out "%s" replaced %.2f %%%s' % (
            read, put, int(np.sum(yh == read)), read, kept, int(np.sum(yh == put)), put, replaced,
            "" if kept >= MIN_KEPT else " (not used: keeps too few)")
        print(line)
        figures.append(line)
        tables.append((name, w))
    path = os.path.join(ROOT, "recognition", "ocr", "CSubClassificatorTables.cpp")
    with open(path, "w") as f:
        f.write("// The trained weights of the confusion-pair rules, written by\n"
                "// recognition/ocr/training/make_rule_tables.py (seeded; CI never runs it).\n"
                "// A test holds when W[0] + the sum of v[F_k] * W[k + 1] is at most 0.\n"
                "// Held-out characters:\n")
        for line in figures:
            f.write("//   %s\n" % line)
        f.write('#include "recognition/ocr/CSubClassificatorTables.h"\n\nnamespace subclassificator {\n\n')
        for name, w in tables:
            f.write("const double %s[%d] = {\n    %s};\n\n" % (name, len(w), ", ".join("%.9g" % v for v in w)))
        f.write("}  // namespace subclassificator\n")
    print("written", path)
    data = os.path.join(ROOT, "recognition", "ocr", "tests", "data", "rule-samples.txt")
    with open(data, "w") as f:
        f.write("# Held-out characters for the confusion-pair rules, written by\n"
                "# recognition/ocr/training/make_rule_tables.py: the character the\n"
                "# discriminant read, the character the rule puts in its place, the\n"
                "# character drawn, then its 183 features.\n")
        for read, put, i in picks:
            f.write("%s %s %s %s\n" % (read, put, yh[i], " ".join("%.9g" % v for v in xh[i])))
    print("written", data)


if __name__ == "__main__":
    main()
