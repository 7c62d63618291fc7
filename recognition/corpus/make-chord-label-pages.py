#!/usr/bin/python3
"""Makes the labelled chord-diagram pages of the recognition corpus: chord
diagrams with their chord names printed over them, above a staff of whole
notes, engraved by LilyPond and rendered at 300 dpi to black and white
Group 4 TIFF, clean and in one scan-like copy, with the ground truth written
from the same data as the source.

    recognition/corpus/make-chord-label-pages.py [WORKDIR]

Seeded (seed 71): the same run writes the same source, pages and ground
truth. Needs lilypond and imagemagick (Debian). The pages go to
tablature/pages, the source to tablature/sources. CI never runs this; the
pages are committed.

Ground truth (tablature/pages/chord-labels-<variant>.truth), one record a
line, in reading order:
  label NAME   a diagram labelled NAME (a root letter, then b for a flat or
               # for a sharp; every chord is major)
"""
import os
import random
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "tablature")
DPI = 300
SEED = 71

# Major chords: the printed name and the fingering from the lowest string.
CHORDS = [
    ("C", "x;3;2;o;1;o;"),
    ("G", "3;2;o;o;o;3;"),
    ("F", "1;3;3;2;1;1;"),
    ("A", "x;o;2;2;2;o;"),
    ("D", "x;x;o;2;3;2;"),
    ("E", "o;2;2;1;o;o;"),
    ("Bb", "x;1;3;3;3;1;"),
    ("Eb", "x;6;8;8;8;6;"),
    ("Ab", "4;6;6;5;4;4;"),
    ("Db", "x;4;6;6;6;4;"),
    ("F#", "2;4;4;3;2;2;"),
    ("C#", "x;4;6;6;6;4;"),
]
NOTES = ["c'1", "e'1", "g'1", "c''1", "d'1", "f'1", "a'1", "b'1"]


def source(r):
    bars, truth = [], []
    for i in range(24):
        note = r.choice(NOTES)
        if i % 2 == 0:
            name, frets = r.choice(CHORDS)
            bars.append('%s^\\markup \\center-column { \\bold \\fontsize #4 "%s" '
                        '\\override #\'(size . 1.3) \\fret-diagram-terse #"%s" }' % (note, name, frets))
            truth.append("label " + name)
        else:
            bars.append(note)
    text = ('\\version "2.24.0"\n#(set-default-paper-size "a4")\n\\paper { indent = 0 }\n'
            '\\header { tagline = ##f }\n\\score {\n  \\new Staff { \\time 4/4 %s \\bar "|." }\n'
            '  \\layout { }\n}\n' % " | ".join(bars))
    return text, truth


def main():
    work = sys.argv[1] if len(sys.argv) > 1 else tempfile.mkdtemp()
    os.makedirs(work, exist_ok=True)
    r = random.Random(SEED)
    for sub in ("pages", "sources"):
        os.makedirs(os.path.join(OUT, sub), exist_ok=True)
    text, truth = source(r)
    ly = os.path.join(OUT, "sources", "chord-labels.ly")
    with open(ly, "w") as out:
        out.write(text)
    subprocess.run(["lilypond", "-dbackend=eps", "-dresolution=%d" % DPI, "--png", "-o",
                    os.path.join(work, "chord-labels"), ly], check=True, capture_output=True)
    png = os.path.join(work, "chord-labels.png")
    if not os.path.exists(png):
        png = os.path.join(work, "chord-labels-page1.png")
    angle = round(r.uniform(0.3, 0.6) * r.choice([-1, 1]), 2)
    for variant, pre in (("clean", []),
                         ("scan", ["-seed", str(SEED), "-background", "white", "-rotate", "%.2f" % angle,
                                   "+repage", "-attenuate", "0.10", "+noise", "Impulse"])):
        tif = os.path.join(OUT, "pages", "chord-labels-%s.tif" % variant)
        subprocess.run(["convert", png] + pre + ["-threshold", "50%", "-monochrome", "-units", "PixelsPerInch",
                        "-density", str(DPI), "-compress", "Group4", tif], check=True)
        with open(os.path.join(OUT, "pages", "chord-labels-%s.truth" % variant), "w") as out:
            out.write("\n".join(truth) + "\n")
        print(tif, os.path.getsize(tif))
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
