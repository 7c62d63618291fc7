#!/usr/bin/python3
"""Makes the trained tables of the text engine's classifier tree from
rendered characters (see README.md beside this file).

    make_tables.py OCR_SAMPLES WORKDIR [TABLES_DIR]

OCR_SAMPLES is the sample reader (tools/ocr-samples). Characters are drawn
with Pillow in the Debian fonts below, at several sizes, some clean and some
with seeded blur, thickening, thinning, noise and slight rotation, made
black and white, and measured by the engine's own feature extraction. Each
inner node of the tree learns a linear machine that separates the characters
below its two sides, each leaf one that tells its character from all the
others; the box-test limits are the features' ranges of each answer. The
tables go to resources/ocr (or TABLES_DIR, for a trial), the tests'
held-out set to recognition/ocr/tests/data (not for a trial), and the
figures are printed."""

import glob
import os
import random
import subprocess
import sys

import numpy as np
from PIL import Image, ImageDraw, ImageFilter, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", "..", ".."))
FEATURES = 183

FONT_GLOBS = ["/usr/share/fonts/truetype/dejavu/DejaVu*.ttf",
              "/usr/share/fonts/truetype/liberation2/Liberation*.ttf",
              "/usr/share/fonts/truetype/freefont/Free*.ttf"]
# Faces whose letters are not text letters of a printed score.
SKIP = ("MathTeX", "ExtraLight")
# The music font's digits (lilypond-fonts): the counts of multi-measure rests
# and the numbers of time signatures on engraved pages are set in it, bold
# digits of a shape no text face has. Only its digits are drawn.
MUSIC_FONT_GLOB = "/usr/share/lilypond/*/fonts/otf/emmentaler-20.otf"
MUSIC_DIGITS = "1234567890"
# Faces that draw shapes the text faces above draw seldom or not at all: the
# one-storey "a" (a round bowl and a stem), the one-storey "g" and the "t"
# without a turn at its foot, as geometric and literacy faces set them. Only
# these letters are drawn from them (SHAPE_CHARS), each face with its own
# seeded stream; they teach the inner nodes (but SHAPE_LEFT_OUT), the boxes
# and the leaves of their own letters, and no other leaf (see README.md for
# the trials).
SHAPE_FACES = ["/usr/share/fonts/truetype/beteckna/BetecknaGS.ttf",
               "/usr/share/fonts/truetype/beteckna/BetecknaGS-Bold.ttf",
               "/usr/share/fonts/truetype/beteckna/BetecknaGS-Italic.ttf",
               "/usr/share/fonts/truetype/comfortaa/Comfortaa-Regular.ttf",
               "/usr/share/fonts/truetype/comfortaa/Comfortaa-Bold.ttf",
               "/usr/share/fonts/truetype/andika/Andika-Regular.ttf",
               "/usr/share/fonts/truetype/andika/Andika-Italic.ttf",
               "/usr/share/fonts/truetype/andika/Andika-Bold.ttf"]
SHAPE_CHARS = "agt"
SHAPE_SEED = 8800
SHAPE_VARIANTS = 1
# Inner nodes that do not learn the given letters of the shape faces. The
# straight "t", below the second side of node 42 (the branch of "5", "8"
# and "s" against the rest), moved that node's plane far enough to send an
# italic "n" of faces training never saw to the leaf of "8", which rejects
# it; every other node learns all three letters (see README.md).
SHAPE_LEFT_OUT = {"42": "t"}

# Characters of the tree, and the characters the tree reads as another of
# the same shape once normalised (the line stage puts the capitals back).
TREE = "123456789abcdefghijklmnopqrstuvwxyzABDEFGHIJKLMNQRTY'-!#&().;=?%:/\u00df"
SAME_SHAPE = {"0": "o", "O": "o", "C": "c", "P": "p", "S": "s", "U": "u", "V": "v", "W": "w", "X": "x", "Z": "z"}
PUNCTUATION = {"'": "sa", "-": "sm", "!": "se", "#": "sh", "&": "sn", "(": "sl", ")": "sr", ".": "sd", ";": "sj",
               "=": "st", "?": "sq", "%": "sf", ":": "si", "/": "ss", "\u00df": "gs"}

TRAIN_SIZES = [22, 28, 36, 46, 58]
HELDOUT_SIZES = [25, 32, 41, 52]
TRAIN_SEED = 7501
HELDOUT_SEED = 7502
SLOT = 200


def code(ch):
    ch = SAME_SHAPE.get(ch, ch)
    if ch in PUNCTUATION:
        return PUNCTUATION[ch]
    if ch.isupper():
        return "_" + ch
    return ch


def fonts():
    found = []
    for pattern in FONT_GLOBS:
        found += [f for f in sorted(glob.glob(pattern)) if not any(s in f for s in SKIP)]
    return found


def draw(font_path, size, ch, rng, variant):
    """The character as a bool array (True = ink), cropped to its ink."""
    font = ImageFont.truetype(font_path, size)
    canvas = Image.new("L", (size * 3, size * 3), 255)
    ImageDraw.Draw(canvas).text((size // 2, size // 2), ch, font=font, fill=0)
    threshold = 128
    if variant == "rotate":
        canvas = canvas.rotate(rng.uniform(-2.0, 2.0), resample=Image.BICUBIC, fillcolor=255)
    elif variant == "thick":
        canvas = canvas.filter(ImageFilter.GaussianBlur(rng.uniform(0.6, 1.1)))
        threshold = rng.randint(175, 200)
    elif variant == "thin":
        canvas = canvas.filter(ImageFilter.GaussianBlur(rng.uniform(0.6, 1.0)))
        threshold = rng.randint(60, 85)
    if variant == "noise":
        canvas = canvas.filter(ImageFilter.GaussianBlur(0.7))
    a = np.asarray(canvas, dtype=np.float64)
    if variant == "noise":
        # Rough edges without specks on the paper: the noise stays well
        # below the distance from white to the threshold.
        a = a + np.random.default_rng(rng.randint(0, 1 << 30)).normal(0.0, 22.0, a.shape)
    ink = a < threshold
    ys, xs = np.nonzero(ink)
    if len(xs) == 0:
        return None
    return ink[ys.min():ys.max() + 1, xs.min():xs.max() + 1]


def music_fonts():
    return sorted(glob.glob(MUSIC_FONT_GLOB))[:1]


def drawn_samples(rng, font_paths, sizes, chars, per_size_variants):
    """(label, picture, face, size, variant) for each character of each face
    and size, once clean and per_size_variants times scan-like, drawn in
    rng's order."""
    out = []
    for font_path in font_paths:
        for size in sizes:
            for ch in chars:
                variants = ["clean"] + [rng.choice(["thick", "thin", "noise", "rotate"])
                                        for _ in range(per_size_variants)]
                for v in variants:
                    pic = draw(font_path, size, ch, rng, v)
                    if pic is not None and pic.shape[0] < SLOT - 4 and pic.shape[1] < SLOT - 4:
                        out.append((ch, pic, os.path.basename(font_path), size, v))
    return out


def samples(seed, sizes, per_size_variants):
    """(label character, picture) pairs, in a seeded order."""
    return drawn_samples(random.Random(seed), fonts(), sizes, TREE + "".join(SAME_SHAPE), per_size_variants)


def shape_samples(sizes):
    """The letters of SHAPE_CHARS in each face of SHAPE_FACES, once clean and
    SHAPE_VARIANTS times scan-like a size; face k draws with seed
    SHAPE_SEED + k."""
    missing = [f for f in SHAPE_FACES if not os.path.exists(f)]
    if missing:
        raise RuntimeError("faces missing (fonts-beteckna, fonts-comfortaa, fonts-sil-andika): " + " ".join(missing))
    out = []
    for k, path in enumerate(SHAPE_FACES):
        out += drawn_samples(random.Random(SHAPE_SEED + k), [path], sizes, SHAPE_CHARS, SHAPE_VARIANTS)
    return out


def music_samples(seed, sizes, per_size_variants):
    """The music font's digits, once clean and per_size_variants times
    scan-like a size (their own seeded stream, so that the text faces'
    samples stay the same)."""
    return drawn_samples(random.Random(seed * 31 + 7), music_fonts(), sizes, MUSIC_DIGITS, per_size_variants)


def write_page(pics, pbm_path, boxes_path, per_row=40, slot=SLOT):
    rows = (len(pics) + per_row - 1) // per_row
    page = np.zeros((rows * slot, per_row * slot), dtype=bool)
    boxes = []
    for i, pic in enumerate(pics):
        x0, y0 = (i % per_row) * slot + 2, (i // per_row) * slot + 2
        h, w = pic.shape
        page[y0:y0 + h, x0:x0 + w] = pic
        boxes.append((x0, y0, x0 + w, y0 + h))
    h, w = page.shape
    with open(pbm_path, "wb") as f:
        f.write(b"P4\n%d %d\n" % (w, h))
        f.write(np.packbits(page, axis=1).tobytes())
    with open(boxes_path, "w") as f:
        for b in boxes:
            f.write("%d %d %d %d\n" % b)


CHUNK = 2000


def run_chunks(tool, work, name, pics, args):
    """Runs the sample reader over pages of CHUNK pictures, three at a
    time; its output lines in the pictures' order."""
    jobs = []
    for i in range(0, len(pics), CHUNK):
        pbm = os.path.join(work, "%s-%03d.pbm" % (name, i // CHUNK))
        boxes = os.path.join(work, "%s-%03d.boxes" % (name, i // CHUNK))
        write_page(pics[i:i + CHUNK], pbm, boxes)
        jobs.append([tool] + args + [pbm, boxes])
    return run_jobs(jobs, 3)


def run_jobs(jobs, at_once):
    """Runs the sample reader's commands (argument vectors), at_once of
    them at a time; their output lines in the commands' order."""
    lines = []
    for i in range(0, len(jobs), at_once):
        procs = [subprocess.Popen(j, stdout=subprocess.PIPE) for j in jobs[i:i + at_once]]
        for p in procs:
            out, _ = p.communicate()
            if p.returncode != 0:
                raise RuntimeError("the sample reader failed")
            lines += out.decode("latin-1").splitlines()
    return lines


def measure(tool, work, name, pics):
    rows = [list(map(float, line.split()))[2:] for line in run_chunks(tool, work, name, pics, ["features"])]
    return np.array(rows)


def tree_shapes(tool):
    out = subprocess.run([tool, "tree"], check=True, capture_output=True, text=True).stdout
    shapes = []
    for line in out.splitlines():
        name, first, second, l1, l2, pos_first, leaf, box = line.split()
        shapes.append(dict(name=name, first=first, second=second, labels=(int(l1), int(l2)),
                           positive_first=pos_first == "1", leaf=leaf == "1", box=int(box)))
    return shapes


def leaves_below(shapes, by_name, name):
    s = by_name.get(name)
    if s is None or s["leaf"]:
        return {name}
    return leaves_below(shapes, by_name, s["first"]) | leaves_below(shapes, by_name, s["second"])


# The inner nodes' and the leaves' regularisation. A weaker fit of the
# leaves (C 0.05 or 0.1) rejects fewer characters of faces training never
# saw, but misreads a bold digit of the recognised pages and turns a chord
# name of a page into text (see README.md), so the leaves keep the inner
# nodes' C.
INNER_C = 0.5
LEAF_C = 0.5
# Scan-like variants a size of the music font's digits in training (-1: no
# music digits, the committed tables), and whether the inner nodes learn
# them too or only the leaves and the boxes (see README.md for the trials).
MUSIC_VARIANTS = -1
MUSIC_IN_INNER = True
# How an inner node weighs its two sides. None: the two sides weigh alike,
# each row of a side alike (a side of eight characters against twenty then
# weighs each of its characters more than twice as much as each of the
# others). A number a: every character of the node weighs alike within its
# side, and a side of k of the node's K characters weighs (k / K) ** (1 - a)
# of the whole (a = 1: the sides alike; a = 0: every character alike,
# however the sides part them). A node that parts one character from the
# others keeps its sides alike whatever a is: weighing the one like each of
# the others lets the others take its shapes (the sans-serif "l" of node 03
# goes to the capital "I", and a music font's dynamics, which the leaves
# then accept, read as words; see README.md). The tables learn with 0.0,
# each inner node choosing it or the sides alike (INNER_SIDE_CHOSEN): set
# on every node, every number tried lowered figures the recognition tests
# hold (README.md).
INNER_SIDE_BALANCE = 0.0
# Whether each inner node chooses its weighting itself (True). The training
# text faces are dealt, with a seed, into VALIDATION_FOLDS groups; the node
# learns on all groups but one, once with its two sides alike and once as
# INNER_SIDE_BALANCE weighs it (a node that parts one character from the
# others: its sides alike, each character alike within a side), and both
# planes route the characters of the group left out; each group is left
# out once. The node takes the second weighting only where the characters
# it alone routes right outnumber those the sides alike alone route right
# by VALIDATION_Z standard errors of the difference (a fall of a few
# characters in thousands, no better than chance, keeps the sides alike).
# Either way the node then learns on every training character. False:
# every inner node weighs as INNER_SIDE_BALANCE says.
INNER_SIDE_CHOSEN = True
VALIDATION_SEED = 7503
VALIDATION_FOLDS = 4
VALIDATION_Z = 2.0


def node_weights(labels, pos, a):
    """Row weights of an inner node: each character's rows share its
    weight, each side's characters share (k / K) ** (1 - a) of the whole;
    the mean row weight is 1."""
    w = np.zeros(len(labels))
    sides = []
    for side in (pos, ~pos):
        chars, counts = np.unique(labels[side], return_counts=True)
        sides.append((side, dict(zip(chars, counts))))
    total = sum(len(c) for _, c in sides)
    for side, counts in sides:
        share = (len(counts) / total) ** (1.0 - a)
        per_char = share / len(counts)
        for ch, n in counts.items():
            w[side & (labels == ch)] = per_char / n
    return w * (len(w) / w.sum())


def validation_folds(train, text_rows):
    """Each row's group (0 to VALIDATION_FOLDS - 1) for the choice of an
    inner node's weighting: the training text faces dealt out in a seeded
    order; -1 for the rows of the other faces, which every fit learns."""
    faces = sorted({s[2] for s in train[:text_rows]})
    random.Random(VALIDATION_SEED).shuffle(faces)
    group = {f: k % VALIDATION_FOLDS for k, f in enumerate(faces)}
    return np.array([group[s[2]] if i < text_rows else -1 for i, s in enumerate(train)])


def chosen_balance(name, x, pos, labels, folds, balance):
    """None (the two sides alike, each row alike) or balance (the weighting
    INNER_SIDE_BALANCE gives the node): the second only where, over the
    groups of faces each left out in turn, the characters it routes right
    and the sides alike wrong outnumber the reverse by VALIDATION_Z
    standard errors."""
    y = pos.astype(int)
    only_new = only_old = total = 0
    for k in range(VALIDATION_FOLDS):
        held = folds == k
        learn = ~held
        wrong = []
        for tried in (None, balance):
            weights = None if tried is None else node_weights(labels[learn], pos[learn], tried)
            w, rho = fit(x[learn], y[learn], INNER_C, weights)
            wrong.append((x[held] @ w - rho > 0) != pos[held])
        only_old += int(np.sum(wrong[1] & ~wrong[0]))
        only_new += int(np.sum(wrong[0] & ~wrong[1]))
        total += int(held.sum())
    z = (only_new - only_old) / max(np.sqrt(only_new + only_old), 1.0)
    take = z >= VALIDATION_Z
    print("node %s: of %d characters left out, %d routed right only by %s, %d only by the sides alike "
          "(z %.2f); %s" % (name, total, only_new, balance, only_old, z,
                            "takes %s" % balance if take else "keeps the sides alike"), flush=True)
    return balance if take else None


def fit(x, y, c=INNER_C, weights=None):
    """A linear machine on standardised features, turned back into weights
    on the raw features: decision = w . x - rho. Without weights the two
    classes are balanced; with them each row weighs its weight."""
    # Imported here: the tablature tables reuse this script's drawing
    # without the package that fits the tree.
    from sklearn.svm import LinearSVC
    mu = x.mean(axis=0)
    sd = x.std(axis=0)
    sd[sd < 1e-9] = 1.0
    z = (x - mu) / sd
    svm = LinearSVC(C=c, class_weight=None if weights is not None else "balanced", dual=False, max_iter=300,
                    tol=1e-2, random_state=0)
    svm.fit(z, y, sample_weight=weights)
    ws = svm.coef_[0]
    w = ws / sd
    rho = -(svm.intercept_[0] - np.sum(ws * mu / sd))
    return w, rho


def main():
    tool, work = sys.argv[1], sys.argv[2]
    os.makedirs(work, exist_ok=True)
    shapes = tree_shapes(tool)
    by_name = {s["name"]: s for s in shapes}
    assert len(shapes) == 133 and sum(s["leaf"] for s in shapes) == 67

    train = samples(TRAIN_SEED, TRAIN_SIZES, 1)
    held = samples(HELDOUT_SEED, HELDOUT_SIZES, 1)
    if MUSIC_VARIANTS >= 0 and not music_fonts():
        raise RuntimeError("the music font (lilypond-fonts) is missing: " + MUSIC_FONT_GLOB)
    music = music_samples(TRAIN_SEED, TRAIN_SIZES, MUSIC_VARIANTS) if MUSIC_VARIANTS >= 0 else []
    print("fonts: %d, training samples: %d (%d of the music font's digits), held-out samples: %d"
          % (len(fonts()), len(train) + len(music), len(music), len(held)), flush=True)
    cache = os.path.join(work, "train-features-%d-%d.npy" % (TRAIN_SEED, len(train)))
    if os.path.exists(cache):
        xt = np.load(cache)
    else:
        xt = measure(tool, work, "train", [s[1] for s in train])
        np.save(cache, xt)
    text_rows = len(train)
    if music:
        xt = np.vstack([xt, measure(tool, work, "train-music", [s[1] for s in music])])
        train = train + music
    shaped = shape_samples(TRAIN_SIZES)
    print("letters of the shape faces: %d" % len(shaped), flush=True)
    if shaped:
        xt = np.vstack([xt, measure(tool, work, "train-shapes", [s[1] for s in shaped])])
        train = train + shaped
    row = np.arange(len(train))
    is_music = (row >= text_rows) & (row < text_rows + len(music))
    is_shape = row >= text_rows + len(music)
    yt = np.array([code(s[0]) for s in train])
    # The inner nodes learn the text faces only (MUSIC_IN_INNER False): the
    # music digits then teach the leaves and the boxes without moving any
    # character to another branch.
    inner_rows = None if MUSIC_IN_INNER else ~is_music
    print("measured", flush=True)
    folds = validation_folds(train, text_rows)

    nodes = []
    for s in shapes:
        if s["leaf"]:
            # The shape faces' letters teach only their own letters' leaves.
            rows = ~is_shape | (yt == s["name"])
            x = xt[rows]
            pos = yt[rows] == s["name"]
        else:
            first = leaves_below(shapes, by_name, s["first"])
            second = leaves_below(shapes, by_name, s["second"])
            keep = np.isin(yt, list(first | second)) & (inner_rows if inner_rows is not None else True)
            left_out = SHAPE_LEFT_OUT.get(s["name"], "")
            if left_out:
                keep = keep & ~(is_shape & np.isin(yt, list(left_out)))
            x = xt[keep]
            pos = np.isin(yt[keep], list(first if s["positive_first"] else second))
        weights = None
        if not s["leaf"] and INNER_SIDE_BALANCE is not None:
            one_against_many = min(len(first), len(second)) == 1
            balance = 1.0 if one_against_many else INNER_SIDE_BALANCE
            if INNER_SIDE_CHOSEN:
                balance = chosen_balance(s["name"], x, pos, yt[keep], folds[keep], balance)
            if balance is not None:
                weights = node_weights(yt[keep], pos, balance)
        w, rho = fit(x, pos.astype(int), LEAF_C if s["leaf"] else INNER_C, weights)
        if s["leaf"]:
            # A leaf keeps at least 99 % of its own training characters.
            d = x[pos] @ w - rho
            q = np.percentile(d, 1.0)
            if q <= 0:
                rho += q - 1e-6
        l1, l2 = s["labels"]
        label = (l1, l2) if s["positive_first"] else (l2, l1)
        nodes.append((label, rho, w))
        print("node", s["name"], flush=True)

    limits = box_limits(shapes, xt, yt)

    tables = sys.argv[3] if len(sys.argv) > 3 else os.path.join(ROOT, "resources", "ocr")
    svm_path = os.path.join(tables, "ocr-svm.tab")
    limits_path = os.path.join(tables, "ocr-svm-limits.tab")
    values = []
    for label, rho, w in nodes:
        values += ["1", "1", "0", str(label[0]), str(label[1]), repr(float(rho))]
        values += ["%.9g" % v for v in w]
        values += ["1"]
    with open(svm_path, "w") as f:
        f.write("ocr-table svm %d\n" % len(values))
        for i in range(0, len(values), 8):
            f.write(" ".join(values[i:i + 8]) + "\n")
    with open(limits_path, "w") as f:
        f.write("ocr-table svmlimits %d\n" % limits.size)
        for row in limits:
            f.write(" ".join(str(int(v)) for v in row) + "\n")

    # Tables made elsewhere (a trial) leave the tests' set alone.
    report(tool, work, held, svm_path, limits_path, len(sys.argv) <= 3)
    # The music font's digits held out (the held-out sizes, once clean and
    # once scan-like), read by the tables whether or not they learned them.
    if music_fonts():
        held_music = music_samples(HELDOUT_SEED, HELDOUT_SIZES, 1)
        got = classify(tool, work, "heldout-music", [s[1] for s in held_music], svm_path, limits_path)
        right = sum(g == expected(s[0]) for g, s in zip(got, held_music))
        print("held-out music digits: %d, %.2f %% right" % (len(held_music), 100.0 * right / len(held_music)))


BOX_MARGIN = 0.15
BOX_OPEN = 0.7


def box_limits(shapes, xt, yt):
    """Each answer's box: its training characters' range of each feature,
    widened by BOX_MARGIN of the feature's range. A box that would span
    more than BOX_OPEN of the range is opened to every value the feature
    can take (and far beyond), so that the test never weighs an excess
    against a room of almost nothing."""
    tnorm = tnorm_values()
    limits = np.zeros((132, FEATURES), dtype=np.int64)
    for s in shapes:
        if not s["leaf"] or s["name"] == "gs":
            continue
        k = s["box"]
        x = xt[yt == s["name"]]
        lo = np.floor(x.min(axis=0) - BOX_MARGIN * tnorm)
        hi = np.ceil(x.max(axis=0) + BOX_MARGIN * tnorm)
        wide = hi - lo > BOX_OPEN * tnorm
        lo[wide] = -10 * tnorm[wide]
        hi[wide] = 10 * tnorm[wide]
        limits[2 * k], limits[2 * k + 1] = lo, hi
    return limits


def tnorm_values():
    dm = [64, 64, 91, 91]
    v = [99] + dm + dm * 16
    v += [100] * (117 - len(v))
    v += [2048, 2048]
    v += [64] * (FEATURES - len(v))
    return np.array(v, dtype=np.float64)


def expected(ch):
    """What the classification stage prints for a character of the tree."""
    ch = SAME_SHAPE.get(ch, ch)
    return "\xa7" if ch == "\u00df" else ch


def classify(tool, work, name, pics, svm_path, limits_path):
    lines = run_chunks(tool, work, name, pics, ["classify", svm_path, limits_path])
    return [line.split(" ")[1] for line in lines]


def report(tool, work, held, svm_path, limits_path, write_test_set):
    got = classify(tool, work, "heldout", [s[1] for s in held], svm_path, limits_path)
    ok = np.array([g == expected(s[0]) for g, s in zip(got, held)])
    rejected = np.array([g == "*" for g in got])
    clean = np.array([s[4] == "clean" for s in held])
    print("held-out: %d characters, %.2f %% right, %.2f %% rejected, %.2f %% wrong"
          % (len(held), 100 * ok.mean(), 100 * rejected.mean(), 100 * (1 - ok.mean() - rejected.mean())))
    print("held-out clean: %d, %.2f %% right; scan-like: %d, %.2f %% right"
          % (clean.sum(), 100 * ok[clean].mean(), (~clean).sum(), 100 * ok[~clean].mean()))
    # The tests' set: two characters of each kind, one clean and one
    # scan-like, of the two smaller held-out sizes (a small fixture), from
    # fonts picked with a seed.
    rng = random.Random(HELDOUT_SEED)
    pick = []
    for ch in TREE + "".join(SAME_SHAPE):
        for want_clean in (True, False):
            cands = [i for i, s in enumerate(held)
                     if s[0] == ch and (s[4] == "clean") == want_clean and s[3] <= 32]
            pick.append(rng.choice(cands))
    if write_test_set:
        pics = [held[i][1] for i in pick]
        data = os.path.join(ROOT, "recognition", "ocr", "tests", "data")
        write_page(pics, os.path.join(data, "heldout-chars.pbm"), os.path.join(work, "heldout-test.boxes"),
                   per_row=20, slot=70)
        with open(os.path.join(work, "heldout-test.boxes")) as f:
            boxes = f.read().splitlines()
        with open(os.path.join(data, "heldout-chars.txt"), "w", encoding="utf-8") as f:
            f.write("# left top right bottom answer-code (the held-out set of the classifier tree's tables)\n")
            for i, b in zip(pick, boxes):
                f.write("%s %s\n" % (b, code(held[i][0])))
    sub = ok[pick]
    print("test set: %d characters, %.2f %% right" % (len(pick), 100 * sub.mean()))
    wrong = {}
    for g, s in zip(got, held):
        if g != expected(s[0]):
            wrong[s[0]] = wrong.get(s[0], 0) + 1
    print("most missed:", sorted(wrong.items(), key=lambda kv: -kv[1])[:15])


if __name__ == "__main__":
    main()
