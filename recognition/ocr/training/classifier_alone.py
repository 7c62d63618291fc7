#!/usr/bin/python3
"""Reads characters drawn one by one with the engine's classification stage
alone (`ocr_samples classify`: tree, box test, recoding) and tells per face,
size and character what it misses.

    classifier_alone.py OCR_SAMPLES WORKDIR SVM.tab LIMITS.tab

Three sets: the characters of the held-out text lines of
measure_text_lines.py (each drawn alone in its line's face, size and
variant, as that script's classifier share draws them; a capital read as its
small letter and l, 1, I counted right), and make_tables.py's held-out and
training characters (the training faces at the held-out and the training
sizes; the printed character must be the expected one). The gap between
the training and the held-out characters is what the tables fit and do
not generalise across sizes; the gap to the lines' characters what they do
not carry to faces training never saw. Prints each set's figures by
variant, the lines' clean figures by face and size, and the most frequent
misses with their faces and sizes: a character read as another, or
rejected by the leaf the tree reached ("leaf") or by the box test ("box"),
with the leaf's answer. The pictures are drawn once into WORKDIR and kept
there for later tables."""

import collections
import os
import pickle
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import make_tables as mt  # noqa: E402
import measure_text_lines as ml  # noqa: E402


def write_pages(work, name, pics):
    for i in range(0, len(pics), mt.CHUNK):
        mt.write_page(pics[i:i + mt.CHUNK], os.path.join(work, "%s-%03d.pbm" % (name, i // mt.CHUNK)),
                      os.path.join(work, "%s-%03d.boxes" % (name, i // mt.CHUNK)))


def classify(tool, work, name, n, svm, limits):
    """(group, recognised, alternative) of each picture of the set's pages;
    group -1 is the leaf's rejection, -2 the box test's."""
    jobs = [[tool, "classify", svm, limits, os.path.join(work, "%s-%03d.pbm" % (name, i // mt.CHUNK)),
             os.path.join(work, "%s-%03d.boxes" % (name, i // mt.CHUNK))] for i in range(0, n, mt.CHUNK)]
    return [(line.split(" ") + ["", ""])[:3] for line in mt.run_jobs(jobs, 2)]


def drawn_sets(work):
    """(face, size, variant, character) of every picture of each set, the
    pages written on the first run."""
    path = os.path.join(work, "sets.pkl")
    if os.path.exists(path):
        with open(path, "rb") as f:
            return pickle.load(f)
    sets = {}
    pics, keys = [], []
    for name, pt, variant, text, _ in ml.cells_of(random.Random(ml.SEED)):
        rng = random.Random("%s %d %s" % (name, pt, text))
        for ch in text.replace(" ", ""):
            pic = mt.draw(ml.URW + name + ".otf", round(pt * ml.DPI / 72), ch, rng, variant)
            if pic is not None and pic.shape[0] < mt.SLOT - 4 and pic.shape[1] < mt.SLOT - 4:
                pics.append(pic)
                keys.append((name, pt, variant, ch))
    write_pages(work, "lines", pics)
    sets["lines"] = keys
    for name, seed, sizes in (("held-out", mt.HELDOUT_SEED, mt.HELDOUT_SIZES), ("training", mt.TRAIN_SEED,
                                                                               mt.TRAIN_SIZES)):
        drawn = mt.samples(seed, sizes, 1)
        write_pages(work, name, [s[1] for s in drawn])
        sets[name] = [(s[2], s[3], s[4], s[0]) for s in drawn]
    with open(path, "wb") as f:
        pickle.dump(sets, f)
    return sets


def right(set_name, got, ch):
    want = mt.expected(ch)
    if set_name != "lines":
        return got == want
    return got == want or got.lower() == want.lower() or (got in "l1I" and ch in "l1I") or \
        (ch in "0O" and got.lower() == "o")


def main():
    tool, work, svm, limits = sys.argv[1:5]
    os.makedirs(work, exist_ok=True)
    sets = drawn_sets(work)
    for set_name in ("lines", "held-out", "training"):
        keys = sets[set_name]
        got = classify(tool, work, set_name, len(keys), svm, limits)
        if len(got) != len(keys):
            raise RuntimeError("the sample reader read %d of %d pictures" % (len(got), len(keys)))
        total, ok = collections.Counter(), collections.Counter()
        cells = collections.defaultdict(lambda: [0, 0])
        misses = collections.defaultdict(collections.Counter)
        for (face, size, variant, ch), (group, recognised, alternative) in zip(keys, got):
            r = right(set_name, recognised, ch)
            kind = "clean" if variant == "clean" else "scan-like"
            for k in {kind, variant}:
                total[k] += 1
                ok[k] += r
            if kind == "clean":
                cells[(face, size)][0] += 1
                cells[(face, size)][1] += r
            if not r:
                what = {"-1": "leaf", "-2": "box"}.get(group)
                misses[(kind, ch, "rejected by the %s of %s" % (what, alternative) if what else recognised)][
                    (face, size)] += 1
        print("%s: %s" % (set_name, ", ".join("%s %.2f %% of %d" % (k, 100.0 * ok[k] / total[k], total[k])
                                               for k in sorted(total))))
        if set_name == "lines":
            print("  clean by face and size (%s points)" % " / ".join(map(str, ml.POINTS)))
            for face in ml.FACES:
                print("  %-20s %s" % (face, " ".join("%5.1f" % (100.0 * cells[(face, pt)][1] /
                                                                max(1, cells[(face, pt)][0])) for pt in ml.POINTS)))
        floor = 3 if set_name == "lines" else 15
        for kind in ("clean", "scan-like"):
            print("  most missed, %s:" % kind)
            for (k, ch, what), where in sorted(misses.items(), key=lambda kv: -sum(kv[1].values())):
                n = sum(where.values())
                if k == kind and n >= floor:
                    print("    %r %s: %d (%s)" % (ch, what, n, ", ".join("%s %s: %d" % (f, s, c)
                                                                       for (f, s), c in where.most_common(3))))


if __name__ == "__main__":
    main()
