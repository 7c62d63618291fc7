#!/usr/bin/python3
"""Makes the barline pages of the recognition corpus: a one-stave melody and
a piece on piano staves whose bars end in thin barlines, double bars, final
bars and start and end repeats, engraved by LilyPond and rendered at 300 dpi
to black and white Group 4 TIFF, each clean and in one scan-like copy, with
the ground truth of the staves beside each page.

    recognition/corpus/make-barline-pages.py [WORKDIR]

Seeded (seed 6969): the same run writes the same sources, pages and truth.
Every piece has, beside its source, the kind of the barline that ends each
of its bars (`<piece>.bars`: `bar B kind K`, K one of single, double, final,
start-repeat, end-repeat; a start repeat ends bar B and opens bar B+1),
written from the same list the source is written from. Lines break every
four bars (`\\break`); a start repeat never ends a line (the engraver would
print it after the next line's clef), the last bar ends in a final bar. The
rendering, the scan-like copies and the ground truth of the staves are those
of the corpus's own script (make-corpus.py). The pages go to barlines/pages,
the sources to barlines/sources. CI never runs this; the pages are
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
SEED = 6969
OUT = os.path.join(HERE, "barlines")
BARS_PER_LINE = 4

# (name, staves per system, staff size, clef of each staff, time, bars)
PIECES = [
    ("barlines-melody", 1, 20, ["treble"], "3/4", 32),
    ("barlines-piano", 2, 18, ["treble", "bass"], "4/4", 24),
]

# The engraver's bar of each kind.
BAR = {"single": None, "double": "||", "final": "|.", "start-repeat": ".|:", "end-repeat": ":|."}
BASE = {"treble": 2, "bass": 0}
STEPS = "cdefgab"


def kinds(r, bars):
    """The kind of the barline ending each bar: about half of them thin."""
    out = []
    for b in range(1, bars + 1):
        if b == bars:
            out.append("final")
            continue
        choices = ["single", "single", "single", "double", "end-repeat"]
        if b % BARS_PER_LINE:
            choices.append("start-repeat")
        if b % BARS_PER_LINE and out and out[-1] == "start-repeat":
            choices = ["single", "double", "end-repeat"]
        out.append(r.choice(choices))
    return out


def notes(r, clef, eighths, ends):
    """Random notes of the clef's range, `eighths` eighth notes to a bar, each
    bar closed by its kind of barline and every fourth by a line break."""
    base = BASE[clef]
    out = []
    for b, kind in enumerate(ends, 1):
        left = eighths
        bar = []
        while left > 0:
            d = min(r.choice([1, 1, 2, 2, 4]), left)
            if d == 3:
                d = 2
            step = r.randint(0, 13)
            octave = base + step // 7
            name = STEPS[step % 7] + ("'" * (octave - 1) if octave >= 1 else "," * (1 - octave))
            bar.append(name + {1: "8", 2: "4", 4: "2"}[d])
            left -= d
        text = " ".join(bar)
        text += " \\bar \"%s\"" % BAR[kind] if BAR[kind] else " |"
        if b % BARS_PER_LINE == 0 and b != len(ends):
            text += " \\break"
        out.append(text)
    return "\n  ".join(out)


def source(piece, r):
    """The source of a piece and the lines of its .bars file."""
    name, _, size, clefs, time, bars = piece
    num, den = (int(v) for v in time.split("/"))
    ends = kinds(r, bars)
    staves = ["\\new Staff { \\clef \"%s\" \\numericTimeSignature \\time %s\n  %s }"
              % (clef, time, notes(r, clef, num * 8 // den, ends)) for clef in clefs]
    group = "PianoStaff" if len(clefs) == 2 else "StaffGroup"
    text = ("\\version \"2.24.0\"\n#(set-global-staff-size %d)\n"
            "\\header { tagline = ##f }\n\\paper { indent = 0 ragged-last = ##f }\n"
            "\\score { \\new %s << %s >> }\n" % (size, group, "\n".join(staves)))
    return text, ["bar %d kind %s" % (b, k) for b, k in enumerate(ends, 1)]


def main():
    work = sys.argv[1] if len(sys.argv) > 1 else tempfile.mkdtemp(prefix="barlines-")
    os.makedirs(work, exist_ok=True)
    r = random.Random(SEED)
    src_dir = os.path.join(OUT, "sources")
    page_dir = os.path.join(OUT, "pages")
    os.makedirs(src_dir, exist_ok=True)
    os.makedirs(page_dir, exist_ok=True)
    ly = []
    for piece in PIECES:
        text, bars = source(piece, r)
        path = os.path.join(src_dir, piece[0] + ".ly")
        with open(path, "w") as out:
            out.write(text)
        with open(os.path.join(src_dir, piece[0] + ".bars"), "w") as out:
            out.write("\n".join(bars) + "\n")
        ly.append(path)
    corpus.write_pages(PIECES, engrave.engrave(ly, work), work, page_dir, r, one_page=True)
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
