#!/usr/bin/python3
"""Measures the committed networks again on the held-out samples of a
working folder, without training them.

    measure.py WORKDIR [NETWORK...]

For every network named (every network with held-out samples in WORKDIR
when none is named) it runs the library's own forward pass
(varnok_samples outputs) with the committed weight file on the held-out
samples, clean and scan-like, and writes WORKDIR/results/<network>.json as
train.py does for a network it trains, so that publish.py writes the
network's manifest line, its tests' held-out set and its table row from the
new samples. The training seed and epochs come from the manifest, the count
of training samples from the README's accuracy table (the network was not
trained here: those are its training's).
"""
import hashlib
import json
import os
import re
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import samples  # noqa: E402
from train import library_outputs, load, size_as_one_accuracy  # noqa: E402

WEIGHTS = os.path.join(HERE, "weights")


def manifest_lines():
    lines = {}
    for line in open(os.path.join(WEIGHTS, "MANIFEST")):
        if line.strip() and not line.startswith("#"):
            f = line.split()
            lines[f[0]] = f
    return lines


def readme_training_samples():
    """The training-sample column of the README's accuracy table."""
    counts = {}
    row = re.compile(r"^\| (\S+) \| (\d+) \| (\d+) \| \d+ \| [\d.]+ %( \([\d.]+ %\))? \|")
    for line in open(os.path.join(HERE, "README.md")):
        m = row.match(line)
        if m and m.group(1) not in counts:
            counts[m.group(1)] = int(m.group(3))
    return counts


def measure(work, name, listed, trained):
    n = len(samples.NETWORKS[name])
    path = os.path.join(WEIGHTS, name)
    data = open(path, "rb").read()
    f = listed[name]
    result = {"network": name, "outputs": n, "seed": int(f[5]), "epochs": int(f[10]), "floats": int(f[2]),
              "bytes": len(data), "sha256": hashlib.sha256(data).hexdigest(),
              "train_samples": trained.get(name, 0), "measured_only": True}
    for split in ("heldout-clean", "heldout-scan"):
        hx, hy = load(work, split, name)
        if len(hy) == 0:
            continue
        lib = library_outputs(path, name, n, hx, work)
        result[split] = {"samples": int(len(hy)), "counts": np.bincount(hy, minlength=n).tolist(),
                         "accuracy": float((lib.argmax(1) == hy).mean())}
        result[split].update(size_as_one_accuracy(name, lib, hy))
    if "heldout-clean" not in result:
        return None
    with open(os.path.join(work, "results", name + ".json"), "w") as out:
        json.dump(result, out, indent=1)
    return result


def main():
    work = os.path.abspath(sys.argv[1])
    names = sys.argv[2:] or list(samples.NETWORKS)
    for name in names:
        if name not in samples.NETWORKS:
            sys.exit("measure.py: no network %s" % name)
    os.makedirs(os.path.join(work, "results"), exist_ok=True)
    listed = manifest_lines()
    trained = readme_training_samples()
    for name in names:
        r = measure(work, name, listed, trained)
        if r is None:
            print("%s: no held-out samples in %s" % (name, work), flush=True)
            continue
        print("%s clean %d %.2f %% scan-like %d %.2f %%" % (
            name, r["heldout-clean"]["samples"], 100 * r["heldout-clean"]["accuracy"],
            r.get("heldout-scan", {}).get("samples", 0), 100 * r.get("heldout-scan", {}).get("accuracy", 0)),
            flush=True)
        if "accuracy_size_as_one" in r["heldout-clean"]:
            print("%s with the letters that differ only in size as one: clean %.2f %% scan-like %.2f %%" % (
                name, 100 * r["heldout-clean"]["accuracy_size_as_one"],
                100 * r.get("heldout-scan", {}).get("accuracy_size_as_one", 0)), flush=True)


if __name__ == "__main__":
    main()
