#!/usr/bin/python3
"""Makes the training and held-out samples of the networks from scratch.

    regenerate.py WORKDIR [--train N] [--heldout N] [--jobs 3] [--ties | --wholes]

1. writes the seeded LilyPond sources (training seeds 1..N, held-out seeds
   from 100001, which training never sees);
2. engraves them, renders every page with Ghostscript (training pages at 200
   to 400 dpi, held-out pages at 300 dpi) and makes the scan-like variants;
3. reads the labels back from the engraver's PostScript (engrave.py) and
   picks each network's windows (samples.py);
4. cuts every window to 29 x 29 with the library's own cutting step
   (the varnok_samples tool) and writes WORKDIR/samples/<split>-<network>.npz.

With --ties the sources are the tie pages (sources.py --ties: short notes,
many tied, single and in seconds), and only the short-tie network's windows
are cut, into WORKDIR/samples/<split>-shortTieNet-ties.npz. With --wholes the
sources are pages of whole notes, most in chords of stacked seconds and
thirds (sources.py --wholes), and only the windows of the whole-note network
of the lines are cut, into WORKDIR/samples/<split>-wholeNotesOnLinesNet-wholes.npz.

Then train.py trains the networks from those files.
"""
import argparse
import hashlib
import multiprocessing
import math
import os
import random
import subprocess
import sys

import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import engrave  # noqa: E402
import samples  # noqa: E402
import sources  # noqa: E402

TOOL = os.environ.get("VARNOK_SAMPLES_TOOL", os.path.join(HERE, "..", "..", "build", "rel", "tools",
                                                          "varnok-samples", "varnok_samples"))
HELDOUT_FIRST = 100001
TRAIN_DPI = [200, 240, 300, 300, 360]
SIDE = 29


def to_pixels(box, f, angle, size):
    """A box in page units as a pixel rectangle of a page rendered at f pixels
    a unit and turned by angle degrees about its centre (clockwise)."""
    x0, y0, x1, y1 = (v * f for v in box)
    if angle:
        cx, cy = size[0] / 2, size[1] / 2
        t = math.radians(angle)
        mx, my = (x0 + x1) / 2 - cx, (y0 + y1) / 2 - cy
        nx, ny = cx + mx * math.cos(t) - my * math.sin(t), cy + mx * math.sin(t) + my * math.cos(t)
        dx, dy = nx - (x0 + x1) / 2, ny - (y0 + y1) / 2
        x0, x1, y0, y1 = x0 + dx, x1 + dx, y0 + dy, y1 + dy
    x, y = int(math.floor(x0)), int(math.floor(y0))
    return x, y, max(1, int(math.ceil(x1)) - x), max(1, int(math.ceil(y1)) - y)


def pgm_size(path):
    with open(path, "rb") as f:
        head = [t for line in f.read(256).split(b"\n") if not line.startswith(b"#") for t in line.split()]
    return int(head[1]), int(head[2])


def cut(page_pgm, rects, workdir, tag):
    rect_path = os.path.join(workdir, tag + ".rects")
    raw_path = os.path.join(workdir, tag + ".raw")
    with open(rect_path, "w") as f:
        for r in rects:
            f.write("%d %d %d %d\n" % r)
    subprocess.run([TOOL, "cut", page_pgm, rect_path, raw_path], check=True)
    data = np.fromfile(raw_path, dtype=np.uint8).reshape(-1, SIDE, SIDE)
    os.remove(rect_path)
    os.remove(raw_path)
    return data


def process(args):
    """Renders one engraved file and returns its samples:
    {(split, network): (images, labels)}, kept beside the PostScript so that
    a run that stops is taken up where it stopped. The kept file is named by
    the networks asked for: a later run for other networks over the same
    engraved pages cuts their windows, and never takes the samples of the
    networks of an earlier run for theirs."""
    ps_path, split, seed, workdir, only = args
    tag = ""
    if only:
        tag = "-" + hashlib.sha1(" ".join(sorted(only)).encode()).hexdigest()[:10]
    done = os.path.splitext(ps_path)[0] + ".samples%s.npz" % tag
    if os.path.exists(done):
        d = np.load(done, allow_pickle=True)
        return d["out"].item()
    out = render_samples(ps_path, split, seed, workdir, only)
    np.savez(done + ".tmp.npz", out=np.array(out, dtype=object))
    os.rename(done + ".tmp.npz", done)
    return out


def render_samples(ps_path, split, seed, workdir, only):
    rng = random.Random(seed * 7919 + 13)
    unit, pages = engrave.parse(ps_path)
    dpi = 300 if split != "train" else rng.choice(TRAIN_DPI)
    stem = os.path.splitext(ps_path)[0]
    greys = engrave.render(ps_path, dpi, stem + "-%d.pgm")
    f = unit * dpi / 72.0
    out = {}
    for i, (page, grey) in enumerate(zip(pages, greys)):
        staves = engrave.staves(page)
        if split == "train":
            names = ["clean"] + rng.sample([v for v in engrave.VARIANTS if v != "clean"], 1)
        else:
            names = ["clean", rng.choice([v for v in engrave.VARIANTS if v != "clean"])]
        size = pgm_size(grey)
        for name in names:
            bw = "%s-%d-%s.pgm" % (stem, i, name)
            engrave.variant(grey, bw, name)
            angle = {"rotate": 0.6, "rotate-": -0.5}.get(name, 0.0)
            if os.path.basename(ps_path).startswith("m"):
                wins = samples.simile_windows(page, staves, random.Random(rng.random()))
            elif os.path.basename(ps_path).startswith("w"):
                wins = samples.whole_chord_windows(page, staves, random.Random(rng.random()))
            else:
                wins = samples.windows(page, staves, random.Random(rng.random()))
            if only:
                # A network's windows of a second form (flagNet-asked) go
                # with the network's own.
                wins = [w for w in wins if w[0].partition("-")[0] in only]
            if not wins:
                os.remove(bw)
                continue
            rects = [to_pixels(b, f, angle, size) for _, _, b in wins]
            images = cut(bw, rects, workdir, os.path.basename(bw))
            os.remove(bw)
            part = split if split == "train" else ("heldout-clean" if name == "clean" else "heldout-scan")
            for (net, k, _), img in zip(wins, images):
                entry = out.setdefault((part, net), ([], []))
                entry[0].append(img)
                entry[1].append(k)
        os.remove(grey)
    return out


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("workdir")
    ap.add_argument("--train", type=int, default=60)
    ap.add_argument("--heldout", type=int, default=12)
    ap.add_argument("--jobs", type=int, default=3)
    ap.add_argument("--networks", nargs="*", default=[], help="only the samples of these networks")
    ap.add_argument("--ties", action="store_true", help="the tie pages, for the short-tie network only")
    ap.add_argument("--wholes", action="store_true",
                    help="the pages of whole-note chords, for the whole-note network of the lines only")
    ap.add_argument("--simile", type=int, default=0,
                    help="also pages dense in one-measure repeats (this many training sources, a quarter as many "
                         "held-out), for the simile-mark network only")
    a = ap.parse_args()
    prefix = "t" if a.ties else "w" if a.wholes else "s"
    if a.wholes:
        a.networks = ["wholeNotesOnLinesNet"]
    if a.ties:
        a.networks = ["shortTieNet"]
    work = os.path.abspath(a.workdir)
    src = os.path.join(work, "sources")
    eng = os.path.join(work, "engraved")
    os.makedirs(eng, exist_ok=True)
    sources_main = [("train", 1, a.train), ("heldout", HELDOUT_FIRST, a.heldout)]
    jobs = []
    for split, first, count in sources_main:
        sys.argv = ["sources.py", src, str(first), str(count)] + (["--ties"] if a.ties else []) + \
            (["--wholes"] if a.wholes else [])
        sources.main()
        for seed in range(first, first + count):
            jobs.append((os.path.join(src, "%s%05d.ly" % (prefix, seed)), split, seed))
    simile_jobs = []
    if a.simile:
        for split, first, count in [("train", 1, a.simile), ("heldout", HELDOUT_FIRST, max(1, a.simile // 4))]:
            sys.argv = ["sources.py", src, str(first), str(count), "simile"]
            sources.main()
            for seed in range(first, first + count):
                simile_jobs.append((os.path.join(src, "m%05d.ly" % seed), split, seed))
    # Engrave in batches (one LilyPond start per batch), in parallel.
    todo = [j for j in jobs + simile_jobs if not os.path.exists(os.path.join(eng, os.path.basename(j[0])[:-3] + ".ps"))]
    batches = [[j[0] for j in todo[i:i + 6]] for i in range(0, len(todo), 6)]
    with multiprocessing.Pool(a.jobs) as pool:
        pool.starmap(engrave.engrave, [(b, eng) for b in batches])
        print("engraved %d sources" % len(jobs), flush=True)
        results = pool.map(process, [(os.path.join(eng, os.path.basename(p)[:-3] + ".ps"), split, seed, eng,
                                      set(a.networks))
                                     for p, split, seed in jobs
                                     if set(a.networks) != {"SimileMarkNet"} and os.path.exists(os.path.join(eng, os.path.basename(p)[:-3] + ".ps"))] +
                           [(os.path.join(eng, os.path.basename(p)[:-3] + ".ps"), split, seed, eng,
                             {"SimileMarkNet"})
                            for p, split, seed in simile_jobs
                            if os.path.exists(os.path.join(eng, os.path.basename(p)[:-3] + ".ps"))])
    merged = {}
    for r in results:
        for key, (imgs, labels) in r.items():
            m = merged.setdefault(key, ([], []))
            m[0].extend(imgs)
            m[1].extend(labels)
    out = os.path.join(work, "samples")
    os.makedirs(out, exist_ok=True)
    for (split, net), (imgs, labels) in sorted(merged.items()):
        name = "%s-%s%s.npz" % (split, net, "-ties" if a.ties else "-wholes" if a.wholes else "")
        np.savez_compressed(os.path.join(out, name), x=np.array(imgs, dtype=np.uint8),
                            y=np.array(labels, dtype=np.int64))
        print(split, net, len(labels), np.bincount(labels).tolist(), flush=True)


if __name__ == "__main__":
    main()
