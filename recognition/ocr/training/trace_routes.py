#!/usr/bin/python3
"""Follows characters of the held-out faces down the classifier tree and
tells where each one misread leaves its own branch.

    trace_routes.py OCR_SAMPLES WORKDIR SVM.tab CHARACTERS

Every character of CHARACTERS is drawn alone in each face and size of
measure_text_lines.py (clean and in each scan-like variant, seeded by face,
size and variant), measured by the engine's own features (`ocr_samples
features`) and walked down the tree of SVM.tab as the classification stage
walks it (the box test left out). Prints per character and clean /
scan-like how many reached their own leaf and were taken, were rejected by
it, or reached another; then, most frequent first, the node at which a
misread character left the branch of its own leaf, with the leaf it
reached and the face; then the misread characters by size."""

import collections
import os
import random
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import make_tables  # noqa: E402
import measure_text_lines  # noqa: E402

VARIANTS = ["clean", "thick", "thin", "noise", "rotate"]


def read_nodes(path):
    """Each node's (bias, weights) in the order of the tree's shapes, from a
    table of one support vector a node as make_tables.py writes it."""
    values = open(path).read().split()[3:]
    nodes, i = [], 0
    per_node = 6 + make_tables.FEATURES + 1
    while i + per_node <= len(values):
        rho = float(values[i + 5])
        w = np.array([float(v) for v in values[i + 6:i + 6 + make_tables.FEATURES]])
        nodes.append((rho, w))
        i += per_node
    return nodes


def walk(shapes, index, nodes, x):
    """The leaf reached, whether it takes the character, and the inner
    nodes passed with the side taken (1 first, 2 second)."""
    name, path = "66", []
    while True:
        k = index[name]
        s = shapes[k]
        rho, w = nodes[k]
        d = float(w @ x - rho)
        if s["leaf"]:
            return name, d > 0, path
        first = (d > 0) == s["positive_first"]
        path.append((name, "1" if first else "2"))
        name = s["first"] if first else s["second"]


def main():
    tool, work, svm, chars = sys.argv[1:5]
    os.makedirs(work, exist_ok=True)
    shapes = make_tables.tree_shapes(tool)
    index = {s["name"]: k for k, s in enumerate(shapes)}
    by_name = {s["name"]: s for s in shapes}
    nodes = read_nodes(svm)
    assert len(nodes) == len(shapes)
    pics, keys = [], []
    for face, path in measure_text_lines.faces():
        for pt in measure_text_lines.POINTS:
            for v in VARIANTS:
                rng = random.Random("%s%d%s" % (face, pt, v))
                for ch in chars:
                    pic = make_tables.draw(path, round(pt * measure_text_lines.DPI / 72), ch, rng, v)
                    if pic is not None and pic.shape[0] < make_tables.SLOT - 4 and pic.shape[1] < make_tables.SLOT - 4:
                        pics.append(pic)
                        keys.append((face, pt, v, ch))
    features = make_tables.measure(tool, work, "routes", pics)
    outcome, where, sizes = collections.Counter(), collections.Counter(), collections.Counter()
    for x, (face, pt, v, ch) in zip(features, keys):
        leaf, taken, path = walk(shapes, index, nodes, x)
        want = make_tables.code(ch)
        kind = "clean" if v == "clean" else "scan-like"
        if leaf == want:
            outcome[(ch, kind, "taken" if taken else "rejected by its leaf")] += 1
            continue
        outcome[(ch, kind, "reached " + leaf)] += 1
        sizes[(ch, pt)] += 1
        for name, side in path:
            s = by_name[name]
            if want not in make_tables.leaves_below(shapes, by_name, s["first"] if side == "1" else s["second"]):
                where[(ch, name, leaf, face)] += 1
                break
    for (ch, kind, what), n in sorted(outcome.items()):
        print("%r %s: %s %d" % (ch, kind, what, n))
    for (ch, name, leaf, face), n in where.most_common(40):
        print("%r leaves its branch at node %s for leaf %s in %s: %d" % (ch, name, leaf, face, n))
    for (ch, pt), n in sorted(sizes.items()):
        print("%r misread at %d points: %d" % (ch, pt, n))


if __name__ == "__main__":
    main()
