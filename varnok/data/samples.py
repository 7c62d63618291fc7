#!/usr/bin/python3
"""Which windows of an engraved page each network is shown, and as what.

For every network, `windows(page, rng)` gives (network, class index, box)
triples in page units: the network's own symbols (class index = output) and
its rejects (the last output), which are the neighbouring shapes a caller may
hand the network: other symbols, and windows of the same sizes laid on staff
lines, stems, beams and parts of symbols. Boxes are jittered a little, as a
caller's rectangle is never the exact ink box.
"""
import math
import random

# Output tables, in the order of the networks' outputs (the values are the
# symbol types the library reports).
NETWORKS = {
    "dotNet": [15, 171],
    "flagNet": [202, 203, 204, 205, 206, 171],
    "noteheadsNet": [169, 170, 171],
    "TrillNet": [201, 171],
    "restsNet": [114, 115, 116, 117, 194, 195, 197, 198, 199, 200, 171],
    "semicircleTimeSignNet": [125, 126, 171],
    "solidNoteheadsNet": [169, 170, 171],
    "stemMiddlesNet": [191, 171],
    "stemNotesLinesNet": [169, 171],
    "stemNotesSpacesNet": [169, 171],
    "pedalsNet": [158, 159, 171],
    "wholeNotesOnLinesNet": [97, 171],
    "wholeNotesOnSpacesNet": [97, 171],
    "wholeNotesNet": [97, 171],
    "timeSignNumbersNet": [173, 174, 175, 176, 177, 178, 179, 180, 183, 171],
    # 207: a tie below its notes (a bowl); 208: a tie above them (an arch).
    "shortTieNet": [207, 208, 171],
    # The text networks (text.py); the character network's table is the
    # library's: capitals, small letters, digits, then the other printable
    # characters but the apostrophe.
    "all": list(range(34, 60)) + list(range(66, 92)) + list(range(17, 27)) +
           [2, 3, 4, 5, 6, 7, 13, 9, 10, 11, 12, 14, 15, 16] + list(range(27, 34)) + list(range(60, 66)) +
           list(range(92, 96)),
    "digitRecognitionNet": list(range(17, 27)),
    "SingleDigitsNet": [18, 19, 20, 21, 22, 171],
    "SimileMarkNet": [193, 171],
}

DIGITS = {"zero": 0, "one": 1, "two": 2, "three": 3, "four": 4, "five": 5, "six": 6, "seven": 7, "eight": 8,
          "nine": 9}


def area(b):
    return max(0.0, b[2] - b[0]) * max(0.0, b[3] - b[1])


def overlap(a, b):
    return area((max(a[0], b[0]), max(a[1], b[1]), min(a[2], b[2]), min(a[3], b[3])))


def union(boxes):
    return (min(b[0] for b in boxes), min(b[1] for b in boxes), max(b[2] for b in boxes), max(b[3] for b in boxes))


def jitter(b, rng, lo=-0.05, hi=0.15):
    w, h = b[2] - b[0], b[3] - b[1]
    return (b[0] - rng.uniform(lo, hi) * w, b[1] - rng.uniform(lo, hi) * h,
            b[2] + rng.uniform(lo, hi) * w, b[3] + rng.uniform(lo, hi) * h)


def square(cx, cy, side):
    return (cx - side / 2, cy - side / 2, cx + side / 2, cy + side / 2)


class Context:
    """What the window makers share about one page."""

    def __init__(self, page, staves, rng):
        self.page = page
        self.rng = rng
        self.staves = staves
        self.gap = [(s[2][4] - s[2][0]) / 4 for s in staves]
        self.items = [g[1:5] for g in page.glyphs] + [b[1:5] for b in page.blocks] + page.stems + page.beams
        self.by_name = {}
        for g in page.glyphs:
            self.by_name.setdefault(g[0], []).append(g)

    def staff_of(self, x, y):
        best = None
        for i, (x0, x1, ys) in enumerate(self.staves):
            if x0 - 2 <= x <= x1 + 2:
                d = abs(y - (ys[0] + ys[4]) / 2)
                if best is None or d < best[0]:
                    best = (d, i)
        return None if best is None or best[0] > 8 * self.gap[best[1]] else best[1]

    def space(self, x, y):
        s = self.staff_of(x, y)
        return self.gap[s] if s is not None else 1.0

    def on_line(self, glyph):
        """True on a staff or ledger line, False in a space, None when unclear."""
        cx, cy = (glyph[1] + glyph[3]) / 2, (glyph[2] + glyph[4]) / 2
        s = self.staff_of(cx, cy)
        if s is None:
            return None
        steps = (cy - self.staves[s][2][0]) / (self.gap[s] / 2)
        k = round(steps)
        if abs(steps - k) > 0.2:
            return None
        return k % 2 == 0

    def rejects(self, sizes, positives, count, avoid_bars=False):
        """count windows of the positives' sizes on the page's ink that hold
        at most a small part of any positive."""
        out = []
        if not sizes or not self.items:
            return out
        tries = 0
        while len(out) < count and tries < count * 20:
            tries += 1
            w, h = sizes[self.rng.randrange(len(sizes))]
            k = self.rng.random()
            if k < 0.7:
                it = self.items[self.rng.randrange(len(self.items))]
                cx = self.rng.uniform(it[0], it[2])
                cy = self.rng.uniform(it[1], it[3])
            else:
                x0, x1, ys = self.staves[self.rng.randrange(len(self.staves))]
                cx = self.rng.uniform(x0, x1)
                cy = self.rng.uniform(ys[0] - 2, ys[4] + 2)
            cx += self.rng.uniform(-0.5, 0.5) * w
            cy += self.rng.uniform(-0.5, 0.5) * h
            b = (cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2)
            if any(overlap(b, p) > 0.35 * area(p) for p in positives):
                continue
            if avoid_bars and any(overlap(b, p) > 0 for p in self.page.bars):
                continue
            out.append(b)
        return out


def glyph_boxes(ctx, names):
    return [g[1:5] for n in names for g in ctx.by_name.get(n, [])]


def classify(ctx, net, table, reject_names=None, reject_share=1.0, jit=(-0.05, 0.15)):
    """Windows for a network whose symbols are whole glyphs: table maps a
    glyph name to its output; every other glyph (or those of reject_names)
    and windows of the same sizes on the page are rejects."""
    rng = ctx.rng
    reject = len(NETWORKS[net]) - 1
    out = []
    positives = []
    for name, k in table.items():
        for b in glyph_boxes(ctx, [name]):
            positives.append(b)
            out.append((net, k, jitter(b, rng, *jit)))
    others = [g for g in ctx.page.glyphs if g[0] not in table and (reject_names is None or g[0] in reject_names)]
    rng.shuffle(others)
    n_rej = int(max(len(positives), 4) * reject_share)
    for g in others[:n_rej // 2]:
        out.append((net, reject, jitter(g[1:5], rng, *jit)))
    sizes = [(b[2] - b[0], b[3] - b[1]) for b in positives] or [(1.3, 1.1)]
    for b in ctx.rejects(sizes, positives, n_rej - min(len(others), n_rej // 2)):
        out.append((net, reject, b))
    return out


def heads_with(ctx, names, line):
    return [g for n in names for g in ctx.by_name.get(n, []) if ctx.on_line(g) is line]


def net_square(ctx, b, rng):
    """The window the page's whole-note search hands the network for a head
    in box b: a square three line distances wide about the head's middle
    (the search's window lies across the head at its band's level, so the
    middle is off by a little)."""
    cx, cy = (b[0] + b[2]) / 2, (b[1] + b[3]) / 2
    d = ctx.space(cx, cy)
    return square(cx + rng.uniform(-0.15, 0.15) * d, cy + rng.uniform(-0.1, 0.1) * d, 3 * d)


# Shapes the whole-note search meets beside the heads: the common and cut
# time signs (black, white, black across, like a whole note), which every
# square-window network sees as rejects.
ALWAYS_REJECTED = ["timesig.C44", "timesig.C22"]


def positional(ctx, net, names, line, confusers, squares=False):
    """Whole or open heads on a line or in a space; heads of the other kind,
    the same heads in the other position and windows on the page are rejects.
    With squares, every window is the square the whole-note search asks with
    (net_square), rejects laid on the page's ink too, and every common or cut
    time sign of the page is a reject as well, at three heights."""
    rng = ctx.rng
    out = []
    shape = (lambda b: net_square(ctx, b, rng)) if squares else (lambda b: jitter(b, rng))
    pos = [g[1:5] for g in heads_with(ctx, names, line)] if line is not None else glyph_boxes(ctx, names)
    for b in pos:
        out.append((net, 0, shape(b)))
    wrong = (glyph_boxes(ctx, confusers) + ([g[1:5] for g in heads_with(ctx, names, not line)]
                                            if line is not None else []))
    rng.shuffle(wrong)
    n = max(len(pos), 4)
    for b in wrong[:n]:
        out.append((net, 1, shape(b)))
    if squares:
        # Each sign as the search's bands meet it: about its middle and half a
        # line distance above and below.
        for b in glyph_boxes(ctx, ALWAYS_REJECTED):
            half = ctx.space((b[0] + b[2]) / 2, (b[1] + b[3]) / 2) / 2
            for dy in (-half, 0.0, half):
                out.append((net, 1, shape((b[0], b[1] + dy, b[2], b[3] + dy))))
        sides = [net_square(ctx, b, rng) for b in pos] or [square(0, 0, 3.0)]
        sizes = [(b[2] - b[0], b[3] - b[1]) for b in sides]
    else:
        sizes = [(b[2] - b[0], b[3] - b[1]) for b in pos] or [(1.4, 1.1)]
    for b in ctx.rejects(sizes, pos, n):
        out.append((net, 1, b))
    return out


def windows(page, staves, rng):
    ctx = Context(page, staves, rng)
    if not staves:
        return []
    out = []
    heads = {"noteheads.s1": 0, "noteheads.s0": 0, "noteheads.s2": 1}
    out += classify(ctx, "noteheadsNet", heads)
    out += classify(ctx, "solidNoteheadsNet", heads, jit=(-0.05, 0.25))
    out += classify(ctx, "TrillNet", {"scripts.trill": 0})
    out += classify(ctx, "semicircleTimeSignNet", {"timesig.C44": 0, "timesig.C22": 1}, reject_share=2.0)
    out += classify(ctx, "flagNet", {"flags.%s%d" % (d, n): n - 3 for d in "ud" for n in range(3, 8)},
                    reject_share=1.5)
    out += whole_notes(ctx)
    # The heads' own boxes of the two positional whole-note networks are still
    # drawn (and dropped), so that every later network's windows stay as they
    # were; their windows are the search's squares, drawn last.
    positional(ctx, "wholeNotesOnLinesNet", ["noteheads.s0"], True, ["noteheads.s1", "noteheads.s2"])
    positional(ctx, "wholeNotesOnSpacesNet", ["noteheads.s0"], False, ["noteheads.s1", "noteheads.s2"])
    out += positional(ctx, "stemNotesLinesNet", ["noteheads.s1"], True, ["noteheads.s0", "noteheads.s2"])
    out += positional(ctx, "stemNotesSpacesNet", ["noteheads.s1"], False, ["noteheads.s0", "noteheads.s2"])
    out += dots(ctx)
    out += rests(ctx)
    out += pedals(ctx)
    out += stem_middles(ctx)
    out += time_numbers(ctx)
    out += musical_symbols(ctx)
    out += digits(ctx)
    out += short_ties(ctx)
    confusers = ["noteheads.s1", "noteheads.s2", "rests.0", "rests.1", "noteheads.sM1"]
    out += positional(ctx, "wholeNotesOnLinesNet", ["noteheads.s0"], True, confusers, squares=True)
    out += positional(ctx, "wholeNotesOnSpacesNet", ["noteheads.s0"], False, confusers, squares=True)
    out += time_number_halves(ctx, random.Random(rng.random()))
    out += flag_windows(ctx, random.Random(rng.random()))
    # The three later kinds were each made as the first after the flag
    # windows, so each draws from that one seed: every network trained on one
    # of them finds the samples it was trained on.
    later = rng.random()
    out += key_windows(ctx, random.Random(later))
    out += semicircle_squares(ctx, random.Random(later))
    out += flag_roots(ctx, random.Random(later))
    # A seed of its own, so that no other kind's windows move.
    out += semicircle_beside(ctx, random.Random("semicircle-beside %r" % later))
    out += semicircle_others(ctx, random.Random("semicircle-others %r" % later))
    return out


def semicircle_others(ctx, rng):
    """More rejects of the semicircle network in the signs' own boxes (key
    semicircleTimeSignNet-others): the boxes' rejects are drawn from the
    page's glyphs as they come, mostly heads, so that a fermata, an accent,
    a natural or a clef is rarely among them. Here up to three glyphs of
    every name on the page but the two signs, each in its box jittered as
    the boxes' rejects are and once more grown by up to half its size on
    every side (taking in a head or a stem beside it); none holding more
    than a small part of a sign."""
    net = "semicircleTimeSignNet-others"
    signs = glyph_boxes(ctx, ["timesig.C44", "timesig.C22"])
    by_name = sorted((n, gs) for n, gs in ctx.by_name.items() if n not in ("timesig.C44", "timesig.C22"))
    out = []
    for _, gs in by_name:
        for g in rng.sample(gs, min(3, len(gs))):
            for jit in ((-0.05, 0.15), (0.0, 0.5)):
                b = jitter(g[1:5], rng, *jit)
                if any(overlap(b, p) > 0.35 * area(p) for p in signs):
                    continue
                out.append((net, 2, b))
    return out


def semicircle_squares(ctx, rng):
    """The windows the time-signature search hands the semicircle network
    (key semicircleTimeSignNet-asked): a square as tall as the stave, from its
    top line to its bottom line, about the middle of the candidate bow (its
    columns from where the bow's ink starts to where the ink between the
    second and the middle line ends, so off the sign's middle by a little).
    The signs of common and cut time are its symbols; its rejects are such
    squares about the other symbols inside the stave (clefs, accidentals,
    digits, heads, rests) and at other columns of the staves."""
    net = "semicircleTimeSignNet-asked"
    out = []

    def window(i, cx, k):
        ys = ctx.staves[i][2]
        d = ctx.gap[i]
        h = ys[4] - ys[0]
        cx += rng.uniform(-0.2, 0.2) * d
        top = ys[0] + rng.uniform(-0.08, 0.08) * d
        return (net, k, (cx - h / 2, top, cx + h / 2, top + h))

    def stave_of(b):
        cx, cy = (b[0] + b[2]) / 2, (b[1] + b[3]) / 2
        i = ctx.staff_of(cx, cy)
        if i is None:
            return None
        ys = ctx.staves[i][2]
        return i if ys[0] - ctx.gap[i] <= cy <= ys[4] + ctx.gap[i] else None

    centres = []
    for name, k in (("timesig.C44", 0), ("timesig.C22", 1)):
        for b in glyph_boxes(ctx, [name]):
            i = stave_of(b)
            if i is None:
                continue
            cx = (b[0] + b[2]) / 2
            centres.append((i, cx))
            for _ in range(3):
                out.append(window(i, cx, k))
    n = max(2 * len(out), 8)
    others = [g for g in ctx.page.glyphs + ctx.page.blocks if g[0] not in ("timesig.C44", "timesig.C22")]
    rng.shuffle(others)

    def far(i, cx):
        return all(j != i or abs(cx - c) > 0.6 * ctx.gap[i] for j, c in centres)

    rejects = []
    for g in others:
        if len(rejects) >= n * 2 // 3:
            break
        i = stave_of(g[1:5])
        cx = (g[1] + g[3]) / 2
        if i is not None and far(i, cx):
            rejects.append(window(i, cx, 2))
    tries = 0
    while len(rejects) < n and ctx.staves and tries < 20 * n:
        tries += 1
        i = rng.randrange(len(ctx.staves))
        cx = rng.uniform(ctx.staves[i][0], ctx.staves[i][1])
        if far(i, cx):
            rejects.append(window(i, cx, 2))
    # Every rest inside a stave as well, twice: a quarter rest (with its dot)
    # fills the inner spaces as a bow does and is handed over as a candidate.
    for g in ctx.page.glyphs:
        if g[0].startswith("rests."):
            i = stave_of(g[1:5])
            cx = (g[1] + g[3]) / 2
            if i is not None and far(i, cx):
                rejects.append(window(i, cx, 2))
                rejects.append(window(i, cx, 2))
    return out + rejects


def semicircle_beside(ctx, rng):
    """Rejects of the semicircle network as the time-signature search hands
    them over (key semicircleTimeSignNet-beside): the stave-tall square about
    a candidate bow found on another symbol. A candidate starts at any column
    whose inner spaces are filled and ends where the ink between the second
    and the middle line falls off, so its middle lies anywhere across the
    symbol and, for a dotted rest, between the rest and its dot (the square
    about such a middle shows the rest at its left and the dot at its
    middle). Three squares about each rest inside a stave (its dots taken
    in), one about each other symbol inside a stave (clefs, key accidentals,
    heads, dots), each middle drawn across the symbol's columns; none within
    a line distance of a common or cut time sign."""
    net = "semicircleTimeSignNet-beside"
    signs = []
    for g in ctx.page.glyphs:
        if g[0] in ("timesig.C44", "timesig.C22"):
            i = ctx.staff_of((g[1] + g[3]) / 2, (g[2] + g[4]) / 2)
            if i is not None:
                signs.append((i, (g[1] + g[3]) / 2))
    dots = [g for g in ctx.page.glyphs if g[0] == "dots.dot"]
    out = []
    for g in ctx.page.glyphs:
        if g[0].startswith("timesig."):
            continue
        cx, cy = (g[1] + g[3]) / 2, (g[2] + g[4]) / 2
        i = ctx.staff_of(cx, cy)
        if i is None:
            continue
        ys = ctx.staves[i][2]
        d = ctx.gap[i]
        if not ys[0] - d <= cy <= ys[4] + d:
            continue
        x0, x1 = g[1], g[3]
        rest = g[0].startswith("rests.")
        if rest:
            # The rest's dots: right of it, within a line distance and a half.
            for dot in dots:
                if x1 - 0.2 * d <= dot[1] <= x1 + 1.5 * d and ys[0] - d <= dot[2] <= ys[4] + d:
                    x1 = max(x1, dot[3])
        h = ys[4] - ys[0]
        for _ in range(3 if rest else 1):
            mid = rng.uniform(x0 - 0.25 * d, x1 + 0.25 * d)
            if any(j == i and abs(mid - c) <= d for j, c in signs):
                continue
            top = ys[0] + rng.uniform(-0.08, 0.08) * d
            out.append((net, 2, (mid - h / 2, top, mid + h / 2, top + h)))
    return out


def whole_chord_windows(page, staves, rng):
    """The windows of the pages of whole-note chords (sources.py --wholes):
    the squares the whole-note search asks the network of the lines with,
    on heads that touch a neighbour of their chord above or below."""
    ctx = Context(page, staves, rng)
    if not staves:
        return []
    confusers = ["noteheads.s1", "noteheads.s2", "rests.0", "rests.1", "noteheads.sM1"]
    return positional(ctx, "wholeNotesOnLinesNet", ["noteheads.s0"], True, confusers, squares=True)


def flag_window(stem, up, right, far, d):
    """The window the flag search hands the flag network for a stem (its box)
    whose flag reaches right to x right and to far (its end away from the
    stem's): from the stem's left edge to the flag's right end, at least one
    line distance wide, and from the stem's end down (or up) to the flag's
    far end, at least three line distances tall."""
    wide = max(d, right - stem[0])
    if up:
        return (stem[0], stem[1], stem[0] + wide, stem[1] + max(3 * d, far - stem[1]))
    tall = max(3 * d, stem[3] - far)
    return (stem[0], stem[3] - tall, stem[0] + wide, stem[3])


def flag_windows(ctx, rng):
    """The flag network's windows as the flag search asks with them (under
    the key flagNet-asked, read with flagNet's own samples): each flag group
    in the window from its stem's end (flag_window), every edge moved by up
    to a sixth of a line distance (the search finds the stem and the flag's
    ends on the page's pixels); rejects are the same windows at the ends of
    stems without a flag (of unbeamed heads, where the search looks first,
    and of beamed notes, where the beam's end lies in the window). The same
    flags and stem ends come again, under the key flagNet-potential, in the
    window of the search's second way (potential_flag_window)."""
    net = "flagNet-asked"
    out = []
    flagged = set()
    flag_stems, flag_stems_kind, flag_extent = {}, {}, {}
    for g in ctx.page.glyphs:
        if not g[0].startswith("flags.") or len(g[0]) != 8 or g[0][6] not in "ud" or g[0][7] not in "34567":
            continue
        up = g[0][6] == "u"
        d = ctx.space((g[1] + g[3]) / 2, (g[2] + g[4]) / 2)
        # The stem the flag hangs on: the glyph starts inside it, level with
        # the stem's end.
        near = [i for i, s in enumerate(ctx.page.stems)
                if s[0] - 0.2 * d <= g[1] <= s[2] + 0.2 * d and
                abs((s[1] - g[2]) if up else (s[3] - g[4])) < 0.3 * d]
        if not near:
            continue
        i = min(near, key=lambda j: abs(ctx.page.stems[j][0] - g[1]))
        flagged.add(i)
        flag_stems[i] = up
        flag_stems_kind[i] = int(g[0][7]) - 3
        flag_extent[i] = (g[4] - ctx.page.stems[i][1]) if up else (ctx.page.stems[i][3] - g[2])
        w = flag_window(ctx.page.stems[i], up, g[3], g[4] if up else g[2], d)
        e = d / 6
        out.append((net, int(g[0][7]) - 3, tuple(v + rng.uniform(-e, e) for v in w)))
    bare = [s for i, s in enumerate(ctx.page.stems) if i not in flagged]
    rng.shuffle(bare)
    for s in bare[:max(len(out), 4)]:
        d = ctx.space((s[0] + s[2]) / 2, (s[1] + s[3]) / 2)
        up = rng.random() < 0.5
        end = s[1] if up else s[3]
        w = flag_window(s, up, s[0] + d * rng.uniform(0.9, 1.3), end + (1 if up else -1) * 3 * d * rng.uniform(1, 1.2), d)
        e = d / 6
        out.append((net, 5, tuple(v + rng.uniform(-e, e) for v in w)))
    # The same flags and bare stem ends in the window of the search's second
    # way of finding a flag (potential_flag_window), drawn after the others
    # so that those stay as they were.
    potential = []
    for i, up in sorted(flag_stems.items()):
        s = ctx.page.stems[i]
        d = ctx.space((s[0] + s[2]) / 2, (s[1] + s[3]) / 2)
        potential.append(("flagNet-potential", flag_stems_kind[i],
                          potential_flag_window(s, up, d, rng, flag_extent[i])))
    for s in bare[:max(len(potential), 4)]:
        d = ctx.space((s[0] + s[2]) / 2, (s[1] + s[3]) / 2)
        potential.append(("flagNet-potential", 5, potential_flag_window(s, rng.random() < 0.5, d, rng)))
    return out + potential


def potential_flag_window(stem, up, d, rng, extent=None):
    """The window the flag search hands the flag network when it finds a
    flag by its narrow rows beside the stem rather than by the flag's own
    outline: a band a quarter more than a line distance right of the stem,
    started at the stem's end or half or one line distance inside it, two
    line distances tall and grown on away from the end while its rows hold
    ink: over the flag group to its far end (extent, from the stem's end;
    None for a stem without a flag), and by up to one more line distance over
    what lies beside it; a third of the stems without a flag have ink beside
    them that carries the band on to seven line distances. The band stays
    on the stem's rows, and past three line distances that of a stem down
    stays out of the half line distance at the head. The window runs from the stem's left edge over that band and from
    the stem's end to the band's far end, at least three line distances:
    wider than the flag, it takes in what lies beside the flag (the next
    note's head or stem, a bar line) and on thickened pages what the flag
    has run into. Every edge moves by up to an eighth of a line distance."""
    wide = (stem[2] - stem[0]) + 1.25 * d
    start = rng.choice((0.0, 0.5, 1.0)) * d
    far = start + rng.uniform(2.0, 3.0) * d
    if extent is not None and extent > far:
        far = extent + rng.uniform(0.0, 0.15) * d
    elif extent is None and rng.random() < 1 / 3:
        far = start + rng.uniform(2.0, 7.0) * d
    if far > start + 3 * d:
        far = max(start + 3 * d, min(far, start + 7 * d, (stem[3] - stem[1]) - (0 if up else d / 2)))
    tall = max(3 * d, far)
    if up:
        w = (stem[0], stem[1], stem[0] + wide, stem[1] + tall)
    else:
        w = (stem[0], stem[3] - tall, stem[0] + wide, stem[3])
    e = d / 8
    return tuple(v + rng.uniform(-e, e) for v in w)


def flag_roots(ctx, rng):
    """Rejects of the solid-notehead network (under the key
    solidNoteheadsNet-roots, read with its own samples): head-sized windows
    at the end of a flagged stem, where the flag leaves it. The stem-note
    search asks the network beside both ends of every stem, and on thickened
    pages the flag's root, a wedge of ink on the stem, reads as a filled
    head there. Each flag gives one window on each side of its stem, its
    middle from a fifth to one and a third head heights inside the stem's
    end, in the jittered box of the heads' own windows."""
    net = "solidNoteheadsNet-roots"
    heads = glyph_boxes(ctx, ["noteheads.s2"])
    out = []
    for g in ctx.page.glyphs:
        if not g[0].startswith("flags.") or len(g[0]) != 8 or g[0][6] not in "ud" or g[0][7] not in "34567":
            continue
        up = g[0][6] == "u"
        d = ctx.space((g[1] + g[3]) / 2, (g[2] + g[4]) / 2)
        near = [s for s in ctx.page.stems
                if s[0] - 0.2 * d <= g[1] <= s[2] + 0.2 * d and
                abs((s[1] - g[2]) if up else (s[3] - g[4])) < 0.3 * d]
        if not near:
            continue
        stem = min(near, key=lambda s: abs(s[0] - g[1]))
        hw = sorted(b[2] - b[0] for b in heads)[len(heads) // 2] if heads else 1.3 * d
        hh = sorted(b[3] - b[1] for b in heads)[len(heads) // 2] if heads else 1.1 * d
        for right in (True, False):
            inside = rng.uniform(0.2, 1.3) * hh
            cy = stem[1] + inside if up else stem[3] - inside
            x0 = stem[0] - rng.uniform(-0.1, 0.3) * hw if right else stem[2] + rng.uniform(-0.1, 0.3) * hw - hw
            out.append((net, 2, jitter((x0, cy - hh / 2, x0 + hw, cy + hh / 2), rng, -0.05, 0.25)))
    return out


def key_flat_window(x, centre, d, rng):
    """The window the key-signature search asks the musical-symbol network
    whether it holds a flat, for a stick at x and a flat's level centre:
    from the stick (or three pixels left of it) one line distance and a
    pixel wide, from two line distances above the level down to three line
    distances less four pixels, or to half a line distance below the level
    and a pixel (the shorter form, asked on levels of spaces); every edge
    moved by up to a twentieth of a line distance (the search finds the
    stick and the stave's rows on the page's pixels)."""
    e = d / 20
    x0 = x - (0.16 * d if rng.random() < 0.5 else 0.0)
    top = centre - 2 * d
    bottom = top + (2.8 * d if rng.random() < 0.6 else 2.55 * d)
    return (x0 + rng.uniform(-e, e), top + rng.uniform(-e, e), x0 + 1.05 * d + rng.uniform(-e, e),
            bottom + rng.uniform(-e, e))


def key_windows(ctx, rng):
    """The musical-symbol network's windows as the key-signature searches
    ask with them (under the key musicalSymbolsNet-asked, read with the
    network's own samples): the sharp and natural searches' windows on
    sharps and naturals; the flat search's on each flat at its stem (its
    left edge) and level (the glyph's origin, a quarter of its height above
    its bottom), a flat; and the flat search's windows on what it also
    hands over when it looks for flats in a stave: the left and right sticks
    of sharps and naturals, on their level and a half line distance above or
    below (the right half of a sharp with the staff lines through it looks
    like a flat's stem and bowl), each answered as the symbol it lies on,
    and on points inside clefs, answered as the clef."""
    net = "musicalSymbolsNet-asked"
    index = {t: k for k, t in enumerate(MUSICAL)}
    out = []
    flats = ctx.by_name.get("accidentals.flat", [])
    for g in flats:
        d = ctx.space((g[1] + g[3]) / 2, (g[2] + g[4]) / 2)
        centre = g[4] - 0.26 * (g[4] - g[2])
        out.append((net, index[121], key_flat_window(g[1], centre, d, rng)))
    others = []
    for name, t in (("accidentals.sharp", 120), ("accidentals.natural", 122)):
        for g in ctx.by_name.get(name, []):
            d = ctx.space((g[1] + g[3]) / 2, (g[2] + g[4]) / 2)
            stick = 0.12 * d
            for x in (g[1], g[3] - 1.5 * stick):
                centre = (g[2] + g[4]) / 2 + rng.choice((-0.5, 0.0, 0.0, 0.5)) * d
                others.append((net, index[t], key_flat_window(x, centre, d, rng)))
    # The sharp and natural searches' windows: over the symbol's two sticks
    # and a third of a line distance beyond them, three line distances tall
    # about its level (a natural's three and a half); in a key they hold
    # pieces of the neighbouring accidentals as well.
    for name, t, half in (("accidentals.sharp", 120, 1.5), ("accidentals.natural", 122, 1.75)):
        for g in ctx.by_name.get(name, []):
            d = ctx.space((g[1] + g[3]) / 2, (g[2] + g[4]) / 2)
            e = d / 20
            cy = (g[2] + g[4]) / 2
            out.append((net, index[t], (g[1] - d / 3 + rng.uniform(-e, e), cy - half * d + rng.uniform(-e, e),
                                        g[3] + d / 3 + rng.uniform(-e, e), cy + half * d + rng.uniform(-e, e))))
    clefs = [g for c in CLEFS for g in ctx.by_name.get(c, [])]
    for g in clefs:
        d = ctx.space((g[1] + g[3]) / 2, (g[2] + g[4]) / 2)
        for _ in range(2):
            x = rng.uniform(g[1], max(g[1], g[3] - 0.6 * d))
            centre = rng.uniform(g[2] + 1.5 * d, g[4] - 0.5 * d) if g[4] - g[2] > 2 * d else (g[2] + g[4]) / 2
            others.append((net, index[MUSICAL_GLYPHS[g[0]]], key_flat_window(x, centre, d, rng)))
    rng.shuffle(others)
    # Twice as many of the flat search's other windows as there are flats,
    # at least eight a page.
    return out + others[:max(2 * len(flats), 8)]


def short_ties(ctx):
    """Squares of one stave height centred on the middle of a tie no longer
    than about a stave height, as the short-tie search hands them over: below
    its notes (a bowl) or above them (an arch). Rejects: the same squares
    between neighbouring noteheads at one height without a tie (where a tie
    would lie, above and below), on short slurs, and centred elsewhere on the
    page's ink."""
    rng = ctx.rng
    net = "shortTieNet"
    out = []
    pos = []
    for mark, x0, y0, x1, y1, up in ctx.page.arcs:
        cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
        gap = ctx.space(cx, cy)
        if x1 - x0 > 5 * gap:
            continue
        side = 4 * gap * rng.uniform(0.97, 1.03)
        b = square(cx + rng.uniform(-0.15, 0.15) * gap, cy + rng.uniform(-0.15, 0.15) * gap, side)
        if mark == "~":
            pos.append((x0, y0, x1, y1))
            out.append((net, 1 if up else 0, b))
        elif mark == "(":
            out.append((net, 2, b))
    # Neighbouring heads at the same height with no tie between them.
    heads = sorted((g for g in ctx.page.glyphs if g[0].startswith("noteheads.s")), key=lambda g: g[1])
    wrong = []
    for i, a in enumerate(heads):
        for b in heads[i + 1:i + 6]:
            gap = ctx.space(a[1], a[2])
            if abs(a[2] - b[2]) > 0.1 * gap or b[1] - a[3] > 5 * gap or b[1] <= a[3]:
                continue
            cx = (a[1] + a[3] + b[1] + b[3]) / 4
            for dy in (-1, 1):
                cy = (a[2] + a[4]) / 2 + dy * rng.uniform(0.5, 1.0) * gap
                w = square(cx, cy, 4 * gap * rng.uniform(0.97, 1.03))
                core = square(cx, cy, gap)
                if not any(overlap(core, p) > 0 for p in pos):
                    wrong.append(w)
            break
    rng.shuffle(wrong)
    n = max(len(pos), 4)
    out += [(net, 2, b) for b in wrong[:n]]
    sizes = [(4 * g, 4 * g) for g in ctx.gap]
    middles = [square((p[0] + p[2]) / 2, (p[1] + p[3]) / 2, 1.0) for p in pos]
    for b in ctx.rejects(sizes, middles, n):
        out.append((net, 2, b))
    return out


def simile_windows(page, staves, rng):
    """The simile-mark network's windows; it learns from pages of its own
    (sources.py's simile pages), which no other network sees."""
    if not staves:
        return []
    return simile_marks(Context(page, staves, rng))


def simile_marks(ctx):
    """The one-measure repeat sign (its slash and two dots are one grob): a
    square as tall as the stave centred on the sign, as the leftover scan asks
    the network; the same squares centred on other symbols of the staves and
    on the page's ink are rejects."""
    rng = ctx.rng
    net = "SimileMarkNet"
    out = []
    dots = {}
    for g in ctx.page.glyphs:
        if g[0] == "dots.dot" and g[5] >= 0:
            dots.setdefault(g[5], []).append(g)
    pos = []
    sides = []
    for group, members in dots.items():
        b = ctx.page.groups[group]
        cx, cy = (b[0] + b[2]) / 2, (b[1] + b[3]) / 2
        s = ctx.staff_of(cx, cy)
        if len(members) != 2 or s is None:
            continue
        gap = ctx.gap[s]
        if not (1.5 * gap <= b[2] - b[0] <= 4 * gap and 1.5 * gap <= b[3] - b[1] <= 2.6 * gap):
            continue
        pos.append(b)
        for _ in range(3):
            side = 4 * gap * rng.uniform(0.97, 1.05)
            sides.append((side, side))
            out.append((net, 0, square(cx + rng.uniform(-0.15, 0.15) * gap, cy + rng.uniform(-0.15, 0.15) * gap,
                                       side)))
    # Other symbols on the staves, centred as the scan would centre them.
    others = []
    for g in ctx.page.glyphs + ctx.page.blocks:
        cx, cy = (g[1] + g[3]) / 2, (g[2] + g[4]) / 2
        s = ctx.staff_of(cx, cy)
        if s is None or any(overlap(g[1:5], p) > 0 for p in pos):
            continue
        ys = ctx.staves[s][2]
        if ys[0] - ctx.gap[s] <= cy <= ys[4] + ctx.gap[s]:
            others.append((cx, cy, 4 * ctx.gap[s]))
    rng.shuffle(others)
    n = max(len(out), 6)
    for cx, cy, side in others[:n]:
        out.append((net, 1, square(cx, cy, side * rng.uniform(0.97, 1.05))))
    sizes = sides or [(4 * g, 4 * g) for g in ctx.gap[:1]] or [(4.0, 4.0)]
    for b in ctx.rejects(sizes, pos, n // 2):
        out.append((net, 1, b))
    return out


def digits(ctx):
    """The single digits of the music font (time-signature numbers) for the
    digit networks."""
    out = []
    for names, *b, group in ctx.page.blocks:
        if names in DIGITS:
            d = DIGITS[names]
            out.append(("digitRecognitionNet", d, jitter(tuple(b), ctx.rng, -0.03, 0.1)))
            out.append(("SingleDigitsNet", d - 1 if 1 <= d <= 5 else 5, jitter(tuple(b), ctx.rng, -0.03, 0.1)))
    return out


def dots(ctx):
    """Square windows centred on dots (augmentation and staccato), about one
    to two dot widths wide; the same windows centred on other ink are rejects."""
    rng = ctx.rng
    net = "dotNet"
    out = []
    pos = glyph_boxes(ctx, ["dots.dot", "scripts.staccato"])
    sizes = []
    for b in pos:
        side = (b[2] - b[0]) * rng.uniform(1.1, 2.2)
        cx, cy = (b[0] + b[2]) / 2 + rng.uniform(-0.08, 0.08) * side, (b[1] + b[3]) / 2 + rng.uniform(-0.08, 0.08) * side
        out.append((net, 0, square(cx, cy, side)))
        sizes.append((side, side))
    for b in ctx.rejects(sizes, pos, int(len(pos) * 1.5) + 4):
        out.append((net, 1, b))
    return out


def centred_rejects(ctx, side_of, avoid, count, margin=0.25):
    """Squares as the localisers ask with, centred on other symbols and on
    points inside them (a piece of a clef, a time signature's bow, an
    accidental), none centred on or near a box of avoid."""
    rng = ctx.rng
    out = []
    others = [g for g in ctx.page.glyphs + ctx.page.blocks]
    rng.shuffle(others)
    for g in others:
        if len(out) >= count:
            break
        if rng.random() < 0.5:
            cx, cy = (g[1] + g[3]) / 2, (g[2] + g[4]) / 2
        else:
            cx, cy = rng.uniform(g[1], g[3]), rng.uniform(g[2], g[4])
        gap = ctx.space(cx, cy)
        if any(b[0] - margin * gap <= cx <= b[2] + margin * gap and b[1] - margin * gap <= cy <= b[3] + margin * gap
               for b in avoid):
            continue
        out.append(square(cx, cy, side_of(gap)))
    return out


CLEFS = ["clefs.G", "clefs.G_change", "clefs.F", "clefs.F_change", "clefs.C", "clefs.C_change"]


def digit_boxes(ctx):
    """The boxes of the single digits of time signatures."""
    return [tuple(b[1:5]) for b in ctx.page.blocks if b[0] in DIGITS]


def piece_windows(ctx, names, side_of, per_glyph, boxes=None):
    """per_glyph squares centred on points of the left or the right half of
    each glyph named (alternately), away from its top and bottom edges."""
    rng = ctx.rng
    out = []
    for b in (glyph_boxes(ctx, names) if boxes is None else boxes):
        w, h = b[2] - b[0], b[3] - b[1]
        for k in range(per_glyph):
            cx = rng.uniform(b[0], b[0] + 0.45 * w) if k % 2 == 0 else rng.uniform(b[0] + 0.55 * w, b[2])
            cy = rng.uniform(b[1] + 0.25 * h, b[3] - 0.25 * h)
            out.append(square(cx, cy, side_of(ctx.space(cx, cy))))
    return out


def digit_loops(ctx, side_of, per_half):
    """Squares centred on the upper and the lower half of each time-signature
    digit, per_half of each."""
    rng = ctx.rng
    out = []
    for b in digit_boxes(ctx):
        w, h = b[2] - b[0], b[3] - b[1]
        for lo, hi in ((0.15, 0.45), (0.55, 0.85)):
            for _ in range(per_half):
                cx = rng.uniform(b[0] + 0.35 * w, b[2] - 0.35 * w)
                cy = rng.uniform(b[1] + lo * h, b[1] + hi * h)
                out.append(square(cx, cy, side_of(ctx.space(cx, cy))))
    return out


def rests(ctx):
    """Rests in a square as tall as the stave centred on the rest (or on the
    upper or lower part of a quarter or eighth rest), as the rest localiser
    asks; the same squares centred on other symbols, on points inside them
    and on the page's ink are rejects."""
    rng = ctx.rng
    net = "restsNet"
    table = {"rests.2": 0, "rests.3": 1, "rests.4": 2, "rests.5": 3, "rests.0": 4, "rests.1": 4, "rests.0o": 4,
             "rests.1o": 4, "rests.2classical": 5}

    def side_of(gap):
        return 4 * gap * rng.uniform(0.97, 1.05)

    def window(b, k):
        cx, cy = (b[0] + b[2]) / 2, (b[1] + b[3]) / 2
        gap = ctx.space(cx, cy)
        return (net, k, square(cx + rng.uniform(-0.12, 0.12) * gap, cy + rng.uniform(-0.12, 0.12) * gap,
                               side_of(gap)))

    out = []
    pos = []
    for name, k in table.items():
        for b in glyph_boxes(ctx, [name]):
            pos.append(b)
            out.append(window(b, k))
            out.append(window(b, k))
    # The upper and lower parts of quarter and eighth rests.
    for name, upper in (("rests.2", 6), ("rests.3", 8)):
        for b in glyph_boxes(ctx, [name]):
            mid = (b[1] + b[3]) / 2 + rng.uniform(-0.06, 0.06) * (b[3] - b[1])
            out.append(window((b[0], b[1], b[2], mid), upper))
            out.append(window((b[0], mid, b[2], b[3]), upper + 1))
    avoid = pos + glyph_boxes(ctx, ["rests.6", "rests.7"])
    n = max(len(pos), 4)
    # The bows of common and cut time and the pieces of clefs, which the
    # leftover scan may hand over on their own.
    out += [(net, 10, b) for b in piece_windows(ctx, ["timesig.C44", "timesig.C22"], side_of, 6)]
    out += [(net, 10, b) for b in piece_windows(ctx, CLEFS, side_of, 2)]
    out += [(net, 10, b) for b in digit_loops(ctx, side_of, 1)]
    for b in centred_rejects(ctx, side_of, avoid, 2 * n):
        out.append((net, 10, b))
    sizes = [(4 * g, 4 * g) for g in ctx.gap]
    cores = [square((b[0] + b[2]) / 2, (b[1] + b[3]) / 2, 0.5 * ctx.space((b[0] + b[2]) / 2, (b[1] + b[3]) / 2))
             for b in avoid]
    for b in ctx.rejects(sizes, cores, n):
        out.append((net, 10, b))
    return out


def whole_notes(ctx):
    """Whole-note heads in a square of three staff spaces centred on the
    head, as the whole-note localiser asks; the same squares centred on half
    and solid heads, whole and half rests, breves, on points inside other
    symbols (a clef's loops) and on the page's ink are rejects."""
    rng = ctx.rng
    net = "wholeNotesNet"

    def side_of(gap):
        return 3 * gap * rng.uniform(0.95, 1.05)

    def window(b):
        cx, cy = (b[0] + b[2]) / 2, (b[1] + b[3]) / 2
        gap = ctx.space(cx, cy)
        return square(cx + rng.uniform(-0.1, 0.1) * gap, cy + rng.uniform(-0.1, 0.1) * gap, side_of(gap))

    out = []
    pos = glyph_boxes(ctx, ["noteheads.s0"])
    for b in pos:
        out.append((net, 0, window(b)))
        out.append((net, 0, window(b)))
    wrong = glyph_boxes(ctx, ["noteheads.s1", "noteheads.s2", "rests.0", "rests.1", "noteheads.sM1"])
    rng.shuffle(wrong)
    n = max(len(pos), 4)
    for b in wrong[:n]:
        out.append((net, 1, window(b)))
    for b in centred_rejects(ctx, side_of, pos, n):
        out.append((net, 1, b))
    out += [(net, 1, b) for b in piece_windows(ctx, CLEFS + ["timesig.C44", "timesig.C22"], side_of, 3)]
    # The loops of time-signature digits (6, 8, 9, 0) are holes of a head's size.
    out += [(net, 1, b) for b in digit_loops(ctx, side_of, 2)]
    sizes = [(3 * g, 3 * g) for g in ctx.gap]
    cores = [square((b[0] + b[2]) / 2, (b[1] + b[3]) / 2, 0.5 * ctx.space((b[0] + b[2]) / 2, (b[1] + b[3]) / 2))
             for b in pos]
    for b in ctx.rejects(sizes, cores, n // 2):
        out.append((net, 1, b))
    return out


def pedals(ctx):
    """"Ped." (the letters and their dot, one grob) and the release star."""
    rng = ctx.rng
    net = "pedalsNet"
    out = []
    pos = []
    groups = {}
    for g in ctx.page.glyphs:
        if g[0] in ("pedal.Ped", "pedal..") and g[5] >= 0:
            groups.setdefault(g[5], []).append(g[1:5])
        elif g[0] in ("pedal.Ped",):
            groups.setdefault(("alone", g[1]), []).append(g[1:5])
    for boxes in groups.values():
        b = union(boxes)
        pos.append(b)
        out.append((net, 0, jitter(b, rng)))
    for b in glyph_boxes(ctx, ["pedal.*"]):
        pos.append(b)
        out.append((net, 1, jitter(b, rng)))
    others = [g[1:5] for g in ctx.page.glyphs if not g[0].startswith("pedal.")] + [b[1:5] for b in ctx.page.blocks]
    rng.shuffle(others)
    n = max(len(pos), 4)
    for b in others[:n]:
        out.append((net, 2, jitter(b, rng)))
    sizes = [(b[2] - b[0], b[3] - b[1]) for b in pos] or [(3, 2)]
    for b in ctx.rejects(sizes, pos, n):
        out.append((net, 2, b))
    return out


def stem_middles(ctx):
    """Squares of three staff spaces centred on the middle of a stem; the
    same squares centred elsewhere (stem ends with their heads, staff lines,
    beams, symbols) are rejects. Bar lines are left out: in such a window they
    are a stem's likeness."""
    rng = ctx.rng
    net = "stemMiddlesNet"
    out = []
    pos = []
    for s in ctx.page.stems:
        cx, cy = (s[0] + s[2]) / 2, (s[1] + s[3]) / 2
        gap = ctx.space(cx, cy)
        if s[3] - s[1] < 2.5 * gap:
            continue
        side = 3 * gap * rng.uniform(0.95, 1.05)
        pos.append(s)
        out.append((net, 0, square(cx + rng.uniform(-0.1, 0.1) * gap, cy + rng.uniform(-0.3, 0.3) * gap, side)))
    n = max(len(pos), 4)
    sizes = [(3 * g, 3 * g) for g in ctx.gap]
    # Centres at least a window's half away from a stem's middle.
    middles = [square((s[0] + s[2]) / 2, (s[1] + s[3]) / 2, 0.3) for s in pos]
    for b in ctx.rejects(sizes, middles, n, avoid_bars=True):
        out.append((net, 1, b))
    return out


def time_numbers(ctx):
    """The single numbers of numeric time signatures (numerator or
    denominator, one to two digits): 2 to 9 and 12 are the network's own,
    other numbers and other symbols are rejects."""
    rng = ctx.rng
    net = "timeSignNumbersNet"
    own = {"two": 0, "three": 1, "four": 2, "five": 3, "six": 4, "seven": 5, "eight": 6, "nine": 7, "one two": 8}
    out = []
    pos = []
    for names, *b, group in ctx.page.blocks:
        words = names.split()
        if not words or any(w not in DIGITS for w in words):
            continue
        b = tuple(b)
        pos.append(b)
        out.append((net, own.get(names, 9), jitter(b, rng)))
    others = [g[1:5] for g in ctx.page.glyphs]
    rng.shuffle(others)
    n = max(len(pos), 4)
    for b in others[:n // 2]:
        out.append((net, 9, jitter(b, rng)))
    sizes = [(b[2] - b[0], b[3] - b[1]) for b in pos] or [(1.4, 2)]
    for b in ctx.rejects(sizes, pos, n // 2):
        out.append((net, 9, b))
    return out


def time_number_halves(ctx, rng):
    """The windows the time-signature search hands the number network: the
    signature's column (both numbers' width, from the stave's top line or the
    ink above it to its bottom line or the ink below) grown by a quarter of a
    line distance on every side and split at the middle line, the upper half
    for the numerator and the lower for the denominator. In them a number
    narrower than its partner (the 8 under a 12) sits in a wider window than
    its own box. Rejects: the same halves on the columns of the staves' other
    symbols (clefs, accidentals, heads, rests) that a column search may stop
    at. Drawn with a generator of their own, after every other window, so that
    the other networks' samples stay as they were."""
    net = "timeSignNumbersNet"
    own = {"two": 0, "three": 1, "four": 2, "five": 3, "six": 4, "seven": 5, "eight": 6, "nine": 7, "one two": 8}
    numbers = []
    for names, *b, group in ctx.page.blocks:
        words = names.split()
        if words and all(w in DIGITS for w in words):
            numbers.append((names, tuple(b)))
    out = []
    signatures = 0
    for i, (upper, ub) in enumerate(numbers):
        cx, cy = (ub[0] + ub[2]) / 2, (ub[1] + ub[3]) / 2
        s = ctx.staff_of(cx, cy)
        if s is None:
            continue
        ys = ctx.staves[s][2]
        mid = ys[2]
        if cy >= mid:
            continue
        partner = None
        for lower, lb in numbers:
            lx, ly = (lb[0] + lb[2]) / 2, (lb[1] + lb[3]) / 2
            if ly > mid and abs(lx - cx) < 0.5 * ctx.gap[s] and lb[1] < ys[4] + ctx.gap[s]:
                partner = (lower, lb)
                break
        if partner is None:
            continue
        lower, lb = partner
        signatures += 1
        for _ in range(2):
            q = ctx.gap[s] / 4 * rng.uniform(0.8, 1.2)
            x0, x1 = min(ub[0], lb[0]) - q, max(ub[2], lb[2]) + q
            y0, y1 = min(ys[0], ub[1]) - q, max(ys[4], lb[3]) + q
            dx = rng.uniform(-0.1, 0.1) * ctx.gap[s]
            out.append((net, own.get(upper, 9), (x0 + dx, y0, x1 + dx, mid + q)))
            out.append((net, own.get(lower, 9), (x0 + dx, mid - q, x1 + dx, y1)))
    # As many columns of other symbols, two halves each.
    others = [g for g in ctx.page.glyphs if g[0].split(".")[0] in ("clefs", "accidentals", "noteheads", "rests")]
    rng.shuffle(others)
    for g in others[:2 * signatures]:
        cx, cy = (g[1] + g[3]) / 2, (g[2] + g[4]) / 2
        s = ctx.staff_of(cx, cy)
        if s is None:
            continue
        ys = ctx.staves[s][2]
        q = ctx.gap[s] / 4
        w = max(g[3] - g[1], ctx.gap[s] * rng.uniform(1.2, 2.2))
        x0, x1 = cx - w / 2 - q, cx + w / 2 + q
        if rng.random() < 0.5:
            out.append((net, 9, (x0, min(ys[0], g[2]) - q, x1, ys[2] + q)))
        else:
            out.append((net, 9, (x0, ys[2] - q, x1, max(ys[4], g[4]) + q)))
    return out


# The musical-symbol network: its outputs are the library's table; the
# classes 133 to 151 and 157, which the library leaves to the data, are these.
MUSICAL = list(range(96, 113)) + list(range(114, 167))
TIME_SIGNATURES = {(2, 2): 127, (2, 4): 128, (3, 4): 129, (4, 4): 130, (3, 8): 131, (6, 8): 132, (1, 2): 152,
                   (5, 8): 153, (7, 8): 154, (9, 8): 155, (12, 8): 156, (5, 4): 160, (6, 4): 161, (7, 4): 162,
                   (2, 1): 163, (4, 1): 164, (3, 2): 165, (4, 2): 166}
MUSICAL_GLYPHS = {
    "rests.0": 112, "rests.2": 114, "rests.3": 115, "rests.4": 116, "rests.5": 117, "rests.6": 118, "rests.7": 119,
    "accidentals.sharp": 120, "accidentals.flat": 121, "accidentals.natural": 122, "accidentals.flatflat": 123,
    "accidentals.doublesharp": 124, "timesig.C44": 125, "timesig.C22": 126, "pedal.*": 159,
    "clefs.G": 133, "clefs.G_change": 133, "clefs.F": 134, "clefs.F_change": 134, "clefs.C": 135,
    "clefs.C_change": 135, "scripts.ufermata": 136, "scripts.dfermata": 136, "scripts.turn": 137,
    "scripts.mordent": 138, "scripts.prall": 139, "scripts.sforzato": 140, "scripts.umarcato": 141,
    "scripts.dmarcato": 141, "scripts.ustaccatissimo": 142, "scripts.dstaccatissimo": 142, "scripts.tenuto": 143,
    "scripts.trill": 144, "noteheads.s0": 97, "noteheads.sM1": 96,
}
MUSICAL_DYNAMICS = {"p": 145, "f": 146, "m f": 147, "p p": 148, "f f": 149, "m p": 150, "s f z": 151}
MUSICAL_NAMES = {133: "treble (G) clef", 134: "bass (F) clef", 135: "C clef", 136: "fermata", 137: "turn",
                 138: "mordent", 139: "short trill (prall)", 140: "accent", 141: "marcato", 142: "staccatissimo",
                 143: "tenuto", 144: "trill sign", 145: "dynamic p", 146: "dynamic f", 147: "dynamic mf",
                 148: "dynamic pp", 149: "dynamic ff", 150: "dynamic mp", 151: "dynamic sfz",
                 157: "not trained (no samples)"}
NETWORKS["musicalSymbolsNet"] = MUSICAL
assert len(MUSICAL) == 70


def stem_notes(ctx):
    """Notes with stems as one symbol (head, stem and flags), beamed notes
    and chords left out: [(type, box)]."""
    heads = [g for g in ctx.page.glyphs if g[0] in ("noteheads.s1", "noteheads.s2")]
    flags = [g for g in ctx.page.glyphs if g[0].startswith("flags.")]
    out = []
    for s in ctx.page.stems:
        touching = [h for h in heads if h[1] - 0.15 <= (s[0] + s[2]) / 2 <= h[3] + 0.15
                    and s[1] <= h[4] + 0.1 and s[3] >= h[2] - 0.1]
        if len(touching) != 1:
            continue
        h = touching[0]
        up = (s[1] + s[3]) / 2 < (h[2] + h[4]) / 2
        end = s[1] if up else s[3]
        if any(b[0] - 0.1 <= (s[0] + s[2]) / 2 <= b[2] + 0.1 and b[1] - 0.3 <= end <= b[3] + 0.3
               for b in ctx.page.beams):
            continue
        fl = [f for f in flags if overlap((f[1] - 0.1, f[2] - 0.1, f[3] + 0.1, f[4] + 0.1), s) > 0]
        if len(fl) > 1:
            continue
        if h[0] == "noteheads.s1":
            if fl:
                continue
            t = 98
        elif not fl:
            t = 100
        else:
            n = int(fl[0][0][7:])
            if n > 7:
                continue
            t = 102 + 2 * (n - 3)
        out.append((t + (0 if up else 1), union([h[1:5], s] + [f[1:5] for f in fl])))
    return out


def musical_symbols(ctx):
    rng = ctx.rng
    net = "musicalSymbolsNet"
    index = {t: k for k, t in enumerate(MUSICAL)}
    found = stem_notes(ctx)
    for g in ctx.page.glyphs:
        if g[0] in MUSICAL_GLYPHS:
            found.append((MUSICAL_GLYPHS[g[0]], g[1:5]))
    groups = {}
    for names, *b, group in ctx.page.blocks:
        if names in MUSICAL_DYNAMICS:
            found.append((MUSICAL_DYNAMICS[names], tuple(b)))
        elif group >= 0 and all(w in DIGITS for w in names.split()):
            groups.setdefault(group, []).append((names, tuple(b)))
    for parts in groups.values():
        if len(parts) != 2:
            continue
        parts.sort(key=lambda p: p[1][1])
        num = int("".join(str(DIGITS[w]) for w in parts[0][0].split()))
        den = int("".join(str(DIGITS[w]) for w in parts[1][0].split()))
        if (num, den) in TIME_SIGNATURES:
            found.append((TIME_SIGNATURES[(num, den)], union([parts[0][1], parts[1][1]])))
    ped = {}
    for g in ctx.page.glyphs:
        if g[0] in ("pedal.Ped", "pedal..") and g[5] >= 0:
            ped.setdefault(g[5], []).append(g[1:5])
    for boxes in ped.values():
        found.append((158, union(boxes)))
    # Solid quarter heads are many: a share of them is enough.
    return [(net, index[t], jitter(b, rng)) for t, b in found if t != 100 and t != 101 or rng.random() < 0.5]
