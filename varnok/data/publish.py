#!/usr/bin/python3
"""Writes the manifest of the trained weight files and the committed
held-out sample sets of the tests.

    publish.py WORKDIR [NETWORK...]

For every network trained (WORKDIR/results/<network>.json): picks a small
held-out set (about 240 samples, every class about equally, two thirds clean
and one third scan-like) into varnok/tests/data/heldout/<network>.samples
(records of one byte, the output, then 29 x 29 grey samples row after row),
measures it with the library's forward pass, and writes weights/MANIFEST
with one line per network (with networks named, only their lines are
written again). Prints the accuracy table of the README.
A network not trained in WORKDIR keeps its manifest line (and its held-out
set), so that one network can be made again on its own.
"""
import hashlib
import json
import os
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import samples  # noqa: E402
from train import library_outputs, load  # noqa: E402

TESTS = os.path.join(HERE, "..", "tests", "data", "heldout")
WEIGHTS = os.path.join(HERE, "weights")
ORDER = ["all", "dotNet", "flagNet", "musicalSymbolsNet", "noteheadsNet", "digitRecognitionNet",
         "timeSignNumbersNet", "TrillNet", "restsNet", "semicircleTimeSignNet", "shortTieNet", "SimileMarkNet",
         "SingleDigitsNet", "solidNoteheadsNet", "stemMiddlesNet", "stemNotesLinesNet", "stemNotesSpacesNet",
         "pedalsNet", "wholeNotesOnLinesNet", "wholeNotesOnSpacesNet", "wholeNotesNet"]


def pick(x, y, per_class, rng):
    keep = []
    for k in np.unique(y):
        idx = np.where(y == k)[0]
        keep.extend(rng.choice(idx, min(per_class, len(idx)), replace=False).tolist())
    keep = np.array(sorted(keep), dtype=np.int64)
    return x[keep], y[keep]


def main():
    work = os.path.abspath(sys.argv[1])
    # Named networks: only their lines are written again; the manifest keeps
    # every other network's line as it stands.
    only = set(sys.argv[2:])
    os.makedirs(TESTS, exist_ok=True)
    lines = ["# network outputs floats bytes sha256 seed heldout-clean heldout-scan set-size set-accuracy epochs",
             "# (accuracies are the library's forward pass on held-out samples; the set is the tests' committed",
             "# held-out sample set, varnok/tests/data/heldout/<network>.samples)"]
    table = []
    kept = {}
    manifest = os.path.join(WEIGHTS, "MANIFEST")
    if os.path.exists(manifest):
        for line in open(manifest):
            if line.strip() and not line.startswith("#"):
                kept[line.split()[0]] = line.rstrip("\n")
    for name in ORDER:
        path = os.path.join(work, "results", name + ".json")
        if only and name not in only:
            if name in kept:
                lines.append(kept[name])
            continue
        if not os.path.exists(path):
            if name in kept:
                lines.append(kept[name])
            continue
        r = json.load(open(path))
        n = r["outputs"]
        data = open(os.path.join(WEIGHTS, name), "rb").read()
        assert hashlib.sha256(data).hexdigest() == r["sha256"], name
        rng = np.random.default_rng(68)
        per_class = max(3, 240 // n)
        cx, cy = pick(*load(work, "heldout-clean", name), max(2, per_class * 2 // 3), rng)
        sx, sy = pick(*load(work, "heldout-scan", name), max(1, per_class // 3), rng)
        x, y = np.concatenate([cx, sx]), np.concatenate([cy, sy])
        out = library_outputs(os.path.join(WEIGHTS, name), name, n, x, work)
        acc = float((out.argmax(1) == y).mean())
        with open(os.path.join(TESTS, name + ".samples"), "wb") as f:
            for img, label in zip(x, y):
                f.write(bytes([int(label)]) + img.astype(np.uint8).tobytes())
        clean = r.get("heldout-clean", {}).get("accuracy", float("nan"))
        scan = r.get("heldout-scan", {}).get("accuracy", float("nan"))
        lines.append("%s %d %d %d %s %d %.4f %.4f %d %.4f %d" % (name, n, r["floats"], r["bytes"], r["sha256"],
                                                                 r["seed"], clean, scan, len(y), acc, r["epochs"]))
        def figure(split, exact):
            # The character network's row counts the letters that differ
            # only in size as one, the exact figure in brackets.
            folded = r.get(split, {}).get("accuracy_size_as_one")
            return "%.2f %%" % (100 * exact) if folded is None else "%.2f %% (%.2f %%)" % (100 * folded, 100 * exact)
        table.append("| %s | %d | %d | %d | %s | %d | %s | %.2f %% |" % (
            name, n, r["train_samples"], r.get("heldout-clean", {}).get("samples", 0), figure("heldout-clean", clean),
            r.get("heldout-scan", {}).get("samples", 0), figure("heldout-scan", scan), 100 * acc))
    with open(os.path.join(WEIGHTS, "MANIFEST"), "w") as f:
        f.write("\n".join(lines) + "\n")
    print("| network | outputs | training samples | held-out clean | accuracy clean | held-out scan-like "
          "| accuracy scan-like | test set accuracy |")
    print("|---|---|---|---|---|---|---|---|")
    print("\n".join(table))


if __name__ == "__main__":
    main()
