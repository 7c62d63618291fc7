#!/usr/bin/python3
"""Makes the abcm2ps pages of dynamics, pedal marks, hairpins, endings,
multi-measure rests and octave lines: two ABC pieces of random notes on one
treble stave written for the corpus, engraved by abcm2ps, each page clean
and in one scan-like copy (turned by 0.4 degrees, faint Gaussian noise of a
fixed seed, blurred, threshold 50 %), with the marks the engraver drew on
each stave beside it.

    recognition/corpus/make-abc-mark-pages.py [WORKDIR]

Seeded (seed 9191): the same run writes the same sources, pages and marks.
The marks are read back from abcm2ps's PostScript, never typed: every
stave's five lines are one stroked path, and what abcm2ps draws after it
until the next stave's lines belongs to that stave: a dynamic mark
(`(mf)X Y pf`), a crescendo or diminuendo hairpin (`cresc`, `dim`), an
ending bracket (`(1)... repbra`), a multi-measure rest with its count
(`X Y mrest(12)`), a pedal press and release (`ped`, `pedoff`) and an
octave line (`o8va`). abcm2ps defines no fp; the source defines it with the
engraver's own dynamic procedure (`%%deco fp 6 pf 18 2 10 fp`, as its p and
mp are defined). The script checks that the engraver drew every mark the
source writes. The marks file `<page>.marks` says `stave K KIND [COUNT]`
per mark, staves counted from the top.

Needs abcm2ps, ghostscript and imagemagick (Debian); reuses the rendering of
make-abc-pages.py. CI never runs it; the pages and marks are committed.
"""
import collections
import importlib.util
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
SEED = 9191
OUT = os.path.join(HERE, "abc-marks")

_spec = importlib.util.spec_from_file_location("abc_pages", os.path.join(HERE, "make-abc-pages.py"))
abc_pages = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(abc_pages)

DYNAMICS = ["p", "pp", "mp", "mf", "f", "ff", "fp"]
BARS_A_LINE = 4


def notes(r, count, up):
    """`count` random quarter notes on the treble stave, as ABC tokens
    (L:1/4); `up` octaves higher (abcm2ps draws the notes under an octave
    line an octave lower, on the stave)."""
    return [abc_pages.abc_pitch(r.randint(30, 38) + 7 * up) for _ in range(count)]


def bar(r, first="", last="", up=0):
    n = notes(r, 4, up)
    return (first + n[0] + " " + " ".join(n[1:-1]) + " " + last + n[-1]).replace("  ", " ")


def pack(r, groups):
    """Groups of bars (each a list of (opening bar line, body), a closing
    bar line) packed into lines of four bars, filled with plain bars."""
    r.shuffle(groups)
    lines, line = [], []
    for g in groups:
        if len(line) + len(g[0]) > BARS_A_LINE:
            lines.append(line)
            line = []
        line.append(g)
        if sum(len(x[0]) for x in line) == BARS_A_LINE:
            lines.append(line)
            line = []
    if line:
        lines.append(line)
    text = []
    for line in lines:
        while sum(len(x[0]) for x in line) < BARS_A_LINE:
            line.append(([("|", bar(r))], "|"))
        out, closer = "", ""
        for bars, close in line:
            for k, (opening, body) in enumerate(bars):
                # The bar line before this bar: its own, or the one the
                # group before it closes with.
                sep = opening if opening != "|" else closer
                out += (sep + " " if out or sep != "|" else "") + body + " "
                closer = "|"
            closer = close
        text.append((out + closer).strip())
    return text


def dynamics_piece(r):
    groups = [([("|", bar(r, first="!%s!" % d))], "|") for d in DYNAMICS * 3]
    groups += [([("|", bar(r, first="!ped!", last="!ped-up!"))], "|") for _ in range(3)]
    head = ["%%pagewidth 21cm", "%%pageheight 29.7cm", "%%scale 0.8", "%%deco fp 6 pf 18 2 10 fp", "",
            "X:1", "T:Dynamics and pedals", "M:4/4", "L:1/4", "K:C clef=treble"]
    return "\n".join(head + pack(r, groups)) + "\n"


def spanners_piece(r):
    groups = [([("|", bar(r, first="!crescendo(!", last="!crescendo)!"))], "|") for _ in range(4)]
    groups += [([("|", bar(r, first="!diminuendo(!", last="!diminuendo)!"))], "|") for _ in range(4)]
    groups += [([("|:", bar(r)), ("|[1", bar(r)), (":|[2", bar(r))], "||") for _ in range(2)]
    groups += [([("|", "Z%d" % r.randint(2, 16))], "|") for _ in range(3)]
    groups += [([("|", bar(r, first="!8va(!", up=1)), ("|", bar(r, last="!8va)!", up=1))], "|") for _ in range(2)]
    head = ["%%pagewidth 21cm", "%%pageheight 29.7cm", "%%scale 0.8", "",
            "X:1", "T:Endings, hairpins, rests and octave lines", "M:4/4", "L:1/4", "K:C clef=treble"]
    return "\n".join(head + pack(r, groups)) + "\n"


def written(text):
    """What the source writes, per kind (to check the drawing against)."""
    body = "\n".join(l for l in text.split("\n") if not l.startswith("%"))
    c = collections.Counter()
    for d in re.findall(r"!([a-z0-9()-]+)!", body):
        c[{"crescendo(": "crescendo", "diminuendo(": "decrescendo", "ped": "Ped", "ped-up": "star",
           "8va(": "octave"}.get(d, d)] += d in DYNAMICS or d.endswith("(") or d.startswith("ped")
    c["ending"] = len(re.findall(r"\[[12]", body))
    c["rest"] = len(re.findall(r"Z\d+", body))
    return +c


def marks_of(ps_path):
    """The marks abcm2ps drew on the first page, per stave top first."""
    text = open(ps_path, encoding="latin-1").read()
    body = text[text.index("%%Page: 1 1"):]
    staves = []
    for line in body.split("\n"):
        if line.startswith("dlw ") and line.endswith(" stroke") and len(re.findall(r" M 0 RL", line)) == 5:
            staves.append([])
            continue
        if not staves:
            continue
        for m in re.finditer(r"\(([a-z]+)\)-?[0-9.]+ -?[0-9.]+ pf", line):
            staves[-1].append((m.group(1),))
        for name, kind in (("cresc", "crescendo"), ("dim", "decrescendo"), ("ped", "Ped"), ("pedoff", "star"),
                           ("o8va", "octave")):
            staves[-1] += [(kind,)] * len(re.findall(r"(?<![\w/])%s(?!\w)" % name, line))
        for m in re.finditer(r"\((\d+)\)\S* .*?repbra", line):
            staves[-1].append(("ending", int(m.group(1))))
        for m in re.finditer(r"mrest\((\d+)\)", line):
            staves[-1].append(("rest", int(m.group(1))))
    return staves


def main():
    work = sys.argv[1] if len(sys.argv) > 1 else tempfile.mkdtemp(prefix="abc-marks-")
    os.makedirs(work, exist_ok=True)
    os.makedirs(OUT, exist_ok=True)
    r = random.Random(SEED)
    for name, make in (("abc-dynamics", dynamics_piece), ("abc-spanners", spanners_piece)):
        text = make(r)
        abc = os.path.join(OUT, name + ".abc")
        with open(abc, "w") as out:
            out.write(text)
        ps = os.path.join(work, name + ".ps")
        abc_pages.run(["abcm2ps", "-q", "-O", ps, abc])
        staves = marks_of(ps)
        drawn = collections.Counter(m[0] for s in staves for m in s)
        assert drawn == written(text), (name, drawn, written(text))
        lines = ["# the marks abcm2ps drew: stave K KIND [COUNT], staves from the top (%d)" % len(staves)]
        for k, s in enumerate(staves):
            lines += ["stave %d %s" % (k, " ".join(str(v) for v in m)) for m in s]
        grey = abc_pages.render(ps, 300, os.path.join(work, name + ".pgm"))
        for kind, opts in (("clean", []),
                           ("noise", ["-virtual-pixel", "white", "-distort", "SRT", "0.4", "-seed", str(SEED),
                                      "-attenuate", "0.4", "+noise", "Gaussian", "-blur", "0x0.6"])):
            stem = "%s-%s" % (name, kind)
            abc_pages.run(["convert", grey] + opts + ["-threshold", "50%", "-type", "bilevel", "-units",
                                                      "PixelsPerInch", "-density", "300", "-compress", "Group4",
                                                      os.path.join(OUT, stem + ".tif")])
            with open(os.path.join(OUT, stem + ".marks"), "w") as out:
                out.write("\n".join(lines) + "\n")
            print(stem, len(staves), "staves", dict(drawn))
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
