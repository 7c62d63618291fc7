#!/usr/bin/python3
"""Makes the key-signature pages of the recognition corpus: short pieces in
keys of sharps and flats after treble, bass, alto and tenor clefs and in
several time signatures, engraved by LilyPond and rendered at 300 dpi to
black and white Group 4 TIFF, each clean and in one scan-like copy, with the
ground truth of the staves beside each page.

    recognition/corpus/make-signature-pages.py [--set keys|symbols|range] [WORKDIR]

Three sets of pieces, each seeded on its own (keys: seed 88; symbols, the
common-time and cut-time pieces: seed 79; range, every key from seven flats
to seven sharps on piano staves and two pieces that change key and time
inside their lines: seed 7979), so that making one set again leaves the
others' pages as they are; without --set all are made. Every piece of the
range set has, beside its source, the key and time in force in each of its
bars (`<piece>.signs`: `bar B key FIFTHS time T`, flats negative, T as
`3/4` or `common` / `cut`), written from the same list the source is. The
rendering, the scan-like copies and the ground truth are those of the
corpus's own script (make-corpus.py); only the pieces differ. The pages go
to signatures/pages and their sources to signatures/sources; only the
signature measurements read them. CI never runs this; the pages are
committed.
"""
import importlib.machinery
import os
import random
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
corpus = importlib.machinery.SourceFileLoader("make_corpus", os.path.join(HERE, "make-corpus.py")).load_module()
engrave = corpus.engrave

DPI = corpus.DPI
SEED = 88
OUT = os.path.join(HERE, "signatures")

# (name, staves per system, staff size, clef of each staff, key, time, measures)
PIECES = [
    ("keys-treble-sharps", 1, 20, ["treble"], "a \\major", "3/4", 48),
    ("keys-bass-flats", 1, 20, ["bass"], "aes \\major", "2/4", 60),
    ("keys-piano-sharps", 2, 18, ["treble", "bass"], "e \\major", "4/4", 24),
    ("keys-alto-flats", 1, 21, ["alto"], "bes \\major", "6/8", 40),
    ("keys-tenor-sharps", 1, 19, ["tenor"], "d \\major", "3/8", 60),
    ("keys-treble-flats", 1, 17, ["treble"], "des \\major", "3/4", 60),
    ("keys-quartet-sharps", 4, 17, ["treble", "treble", "alto", "bass"], "b \\major", "2/4", 20),
    ("keys-piano-flats", 2, 22, ["treble", "bass"], "ees \\major", "3/4", 24),
]

# The pieces in common time (4/4) and cut time (2/2) as LilyPond prints them
# by default: a C and a struck-through C, not figures.
SYMBOL_SEED = 79
SYMBOL_PIECES = [
    ("times-treble-common", 1, 20, ["treble"], "g \\major", "4/4", 32),
    ("times-piano-cut", 2, 19, ["treble", "bass"], "f \\major", "2/2", 24),
    ("times-bass-common", 1, 18, ["bass"], "d \\major", "4/4", 32),
    ("times-quartet-cut", 4, 17, ["treble", "treble", "alto", "bass"], "c \\major", "2/2", 16),
]

# Every key from seven flats to seven sharps on piano staves (treble and
# bass), in 3/4, 6/8, 12/8, common time, cut time and 2/4; then two pieces
# whose key and time change inside their lines, a sharp key followed by a
# flat one (the old key's naturals printed before the new key) and a key
# cancelled to C. A piece of this set is a list of segments (key, time,
# bars); its 4/4 and 2/2 print as C and cut C (no \numericTimeSignature).
RANGE_SEED = 7979
RANGE_KEYS = {1: "g", 2: "d", 3: "a", 4: "e", 5: "b", 6: "fis", 7: "cis",
              -1: "f", -2: "bes", -3: "ees", -4: "aes", -5: "des", -6: "ges", -7: "ces", 0: "c"}
RANGE_TIMES = {1: "3/4", 2: "6/8", 3: "12/8", 4: "4/4", 5: "2/2", 6: "3/4", 7: "6/8",
               -1: "12/8", -2: "4/4", -3: "2/2", -4: "6/8", -5: "3/4", -6: "12/8", -7: "2/4"}
RANGE_BARS = {"2/4": 28, "3/4": 24, "6/8": 24, "12/8": 12, "4/4": 16, "2/2": 16}
RANGE_PIECES = [("range-%s-%d" % ("sharps" if n > 0 else "flats", abs(n)), 2, None, ["treble", "bass"],
                 [(n, RANGE_TIMES[n], RANGE_BARS[RANGE_TIMES[n]])])
                for n in (1, 2, 3, 4, 5, 6, 7, -1, -2, -3, -4, -5, -6, -7)]
RANGE_PIECES += [
    ("changes-piano", 2, None, ["treble", "bass"],
     [(2, "3/4", 5), (-2, "3/4", 4), (-2, "6/8", 5), (4, "6/8", 3), (4, "2/4", 5), (0, "2/4", 4), (-3, "4/4", 4)]),
    ("changes-treble", 1, None, ["treble"],
     [(-4, "4/4", 3), (-4, "3/4", 6), (3, "3/4", 5), (3, "12/8", 3), (-1, "12/8", 3), (-1, "2/2", 4), (5, "2/2", 3),
      (5, "6/8", 6), (0, "6/8", 5)]),
]
SETS = {"keys": (PIECES, SEED), "symbols": (SYMBOL_PIECES, SYMBOL_SEED), "range": (RANGE_PIECES, RANGE_SEED)}

BASE = {"treble": 2, "alto": 1, "tenor": 1, "bass": 0}
STEPS = "cdefgab"


def notes(r, clef, measures, eighths, fifths=None):
    """Random notes of the clef's range, `eighths` eighth notes to a bar;
    with `fifths` (sharps, or flats negative) the notes the key alters are
    written altered, so that the engraver prints no accidental before them."""
    base = BASE[clef]
    altered = {}
    if fifths:
        for n in ("fcgdaeb" if fifths > 0 else "beadgcf")[:abs(fifths)]:
            altered[n] = "is" if fifths > 0 else "es"
    out = []
    for _ in range(measures):
        left = eighths
        bar = []
        while left > 0:
            d = min(r.choice([1, 1, 2, 2, 4]), left)
            if d == 3:
                d = 2
            step = r.randint(0, 13)
            octave = base + step // 7
            name = STEPS[step % 7] + altered.get(STEPS[step % 7], "") + ("'" * (octave - 1) if octave >= 1 else "," * (1 - octave))
            bar.append(name + {1: "8", 2: "4", 4: "2"}[d])
            left -= d
        out.append(" ".join(bar) + " |")
    return " ".join(out)


def segments_source(piece, r):
    """The source of a piece of segments and the lines of its .signs file."""
    name, _, _, clefs, segments = piece
    size = r.randint(17, 20)
    staves = []
    for clef in clefs:
        music = []
        for fifths, time, bars in segments:
            num, den = (int(v) for v in time.split("/"))
            music.append("\\key %s \\major \\time %s %s" % (RANGE_KEYS[fifths], time, notes(r, clef, bars, num * 8 // den, fifths)))
        staves.append("\\new Staff { \\clef \"%s\" %s }" % (clef, " ".join(music)))
    group = "PianoStaff" if clefs == ["treble", "bass"] else "StaffGroup"
    signs = []
    for fifths, time, bars in segments:
        shown = {"4/4": "common", "2/2": "cut"}.get(time, time)
        for _ in range(bars):
            signs.append("bar %d key %d time %s" % (len(signs) + 1, fifths, shown))
    return ("\\version \"2.24.0\"\n#(set-global-staff-size %d)\n"
            "\\header { tagline = ##f }\n\\paper { indent = 0 ragged-last = ##f }\n"
            "\\score { \\new %s << %s >> }\n" % (size, group, "\n".join(staves))), signs


def source(piece, r):
    name, _, size, clefs, key, time, measures = piece
    num, den = (int(v) for v in time.split("/"))
    eighths = num * 8 // den
    # 4/4 and 2/2 of the symbol pieces keep LilyPond's C and cut C.
    numeric = "" if name.startswith("times-") else "\\numericTimeSignature "
    staves = ["\\new Staff { \\clef \"%s\" \\key %s %s\\time %s %s }"
              % (clef, key, numeric, time, notes(r, clef, measures, eighths)) for clef in clefs]
    group = "PianoStaff" if name.startswith("keys-piano") else "StaffGroup"
    return ("\\version \"2.24.0\"\n#(set-global-staff-size %d)\n"
            "\\header { tagline = ##f }\n\\paper { indent = 0 ragged-last = ##f }\n"
            "\\score { \\new %s << %s >> }\n" % (size, group, "\n".join(staves)))


def main():
    args = sys.argv[1:]
    sets = list(SETS)
    if len(args) >= 2 and args[0] == "--set":
        sets = [args[1]]
        args = args[2:]
    work = args[0] if args else tempfile.mkdtemp(prefix="signatures-")
    os.makedirs(work, exist_ok=True)
    for name in sets:
        make(SETS[name][0], random.Random(SETS[name][1]), os.path.join(work, name))
    shutil.rmtree(work, ignore_errors=True)


def make(pieces, r, work):
    os.makedirs(work, exist_ok=True)
    src_dir = os.path.join(OUT, "sources")
    page_dir = os.path.join(OUT, "pages")
    os.makedirs(src_dir, exist_ok=True)
    os.makedirs(page_dir, exist_ok=True)
    ly = []
    for piece in pieces:
        path = os.path.join(src_dir, piece[0] + ".ly")
        if len(piece) == 5:
            text, signs = segments_source(piece, r)
            with open(os.path.join(src_dir, piece[0] + ".signs"), "w") as out:
                out.write("\n".join(signs) + "\n")
        else:
            text = source(piece, r)
        with open(path, "w") as out:
            out.write(text)
        ly.append(path)
    corpus.write_pages(pieces, engrave.engrave(ly, work), work, page_dir, r, one_page=True)


if __name__ == "__main__":
    main()
