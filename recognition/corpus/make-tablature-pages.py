#!/usr/bin/python3
"""Makes the tablature and chord-diagram pages of the recognition corpus:
fret numbers on six-line guitar and four-line bass tablature staves under
their melody staves, and chord diagrams (string lines, fret lines, finger
dots, open and muted strings) above a staff, engraved by LilyPond and
rendered at 300 dpi to black and white Group 4 TIFF, each clean and in one
scan-like copy, with the ground truth written from the same data as the
sources.

    recognition/corpus/make-tablature-pages.py [WORKDIR]

Seeded (seed 90): the same run writes the same sources, pages and ground
truth. Needs lilypond and imagemagick (Debian). The pages go to
tablature/pages, their sources to tablature/sources. CI never runs this;
the pages are committed.

Ground truth (tablature/pages/<name>.truth), one record a line:
  tab LINES STRING FRET   a fret number on a tablature staff of LINES
                          lines, STRING counted from the top line (1)
  diagram F6 F5 F4 F3 F2 F1
                          a chord diagram in reading order, its strings from
                          the lowest (left) to the highest: the fret of the
                          finger dot, 0 an open string, -1 a muted one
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
SEED = 90

GUITAR = [64, 59, 55, 50, 45, 40]  # strings 1..6, the top line first
BASS = [43, 38, 33, 28]
NAMES = ["c", "cis", "d", "dis", "e", "f", "fis", "g", "gis", "a", "ais", "b"]


def pitch(midi):
    """LilyPond's absolute name of a MIDI pitch (c' = 60)."""
    octave = midi // 12 - 4
    return NAMES[midi % 12] + ("'" * octave if octave > 0 else "," * -octave)


def tab_music(r, tuning, measures, max_fret):
    """Bars of 4/4 in quarters and eighths; some events are two-note chords
    on neighbouring strings. Returns the LilyPond text and the numbers."""
    words, numbers = [], []
    for _ in range(measures):
        left = 8  # eighths in the bar
        while left > 0:
            d = 2 if left >= 2 and r.random() < 0.6 else 1
            left -= d
            count = 2 if r.random() < 0.2 else 1
            first = r.randrange(len(tuning) - count + 1)
            notes = []
            for s in range(first, first + count):
                fret = r.randint(0, max_fret)
                notes.append("%s\\%d" % (pitch(tuning[s] + fret), s + 1))
                numbers.append((len(tuning), s + 1, fret))
            dur = "4" if d == 2 else "8"
            if count > 1:
                words.append("<%s>%s" % (" ".join(notes), dur))
            else:
                name, string = notes[0].split("\\")
                words.append("%s%s\\%s" % (name, dur, string))
        words.append("|")
    return " ".join(words), numbers


def tab_source(r):
    guitar, g_numbers = tab_music(r, GUITAR, 16, 12)
    bass, b_numbers = tab_music(r, BASS, 12, 9)
    text = r"""\version "2.24.0"
\paper { indent = 0 }
\header { tagline = ##f }
guitar = { \time 4/4 %s }
bass = { \time 4/4 %s }
\score {
  <<
    \new Staff \with { \omit StringNumber } { \clef "treble_8" \guitar }
    \new TabStaff { \guitar }
  >>
  \layout { }
}
\score {
  <<
    \new Staff \with { \omit StringNumber } { \clef "bass_8" \bass }
    \new TabStaff \with { stringTunings = #bass-tuning } { \bass }
  >>
  \layout { }
}
""" % (guitar, bass)
    return text, ["tab %d %d %d" % n for n in g_numbers + b_numbers]


def diagram(r):
    """Six strings from the lowest: a fret 1..4, open (0) or muted (-1)."""
    cells = []
    for _ in range(6):
        v = r.random()
        cells.append(-1 if v < 0.12 else 0 if v < 0.35 else r.randint(1, 4))
    if all(c <= 0 for c in cells):
        cells[r.randrange(6)] = r.randint(1, 4)
    return cells


def terse(cells):
    return "".join("x;" if c < 0 else "o;" if c == 0 else "%d;" % c for c in cells)


def chord_source(r):
    cells = [diagram(r) for _ in range(24)]
    melody = []
    for k, c in enumerate(cells):
        note = r.choice(["c'", "d'", "e'", "f'", "g'", "a'"])
        melody.append("%s2^\\markup \\override #'(size . 1.3) \\fret-diagram-terse #\"%s\"" % (note, terse(c)))
        melody.append(r.choice(["e'2", "g'4 f'4", "a'2"]))
        if k % 2 == 1:
            melody.append("|")
    text = r"""\version "2.24.0"
\paper { indent = 0 }
\header { tagline = ##f }
\score {
  \new Staff { \time 4/4 %s }
  \layout { \context { \Score \override SpacingSpanner.base-shortest-duration = #(ly:make-moment 1/4) } }
}
""" % " ".join(melody)
    return text, ["diagram " + " ".join(str(v) for v in c) for c in cells]


def main():
    work = sys.argv[1] if len(sys.argv) > 1 else tempfile.mkdtemp(prefix="tablature-")
    os.makedirs(work, exist_ok=True)
    r = random.Random(SEED)
    for sub in ("sources", "pages"):
        os.makedirs(os.path.join(OUT, sub), exist_ok=True)
    for name, make, noise in (("tab-numbers", tab_source, "0.15"), ("chord-diagrams", chord_source, "0.10")):
        text, truth = make(r)
        ly = os.path.join(OUT, "sources", name + ".ly")
        with open(ly, "w") as out:
            out.write(text)
        subprocess.run(["lilypond", "-dbackend=eps", "-dresolution=%d" % DPI, "--png", "-o",
                        os.path.join(work, name), ly], check=True, capture_output=True)
        png = os.path.join(work, name + ".png")
        if not os.path.exists(png):
            png = os.path.join(work, name + "-page1.png")
        angle = round(r.uniform(0.3, 0.6) * r.choice([-1, 1]), 2)
        for variant, pre in (("clean", []),
                             ("scan", ["-background", "white", "-rotate", "%.2f" % angle, "+repage",
                                       "-attenuate", noise, "+noise", "Impulse"])):
            tif = os.path.join(OUT, "pages", "%s-%s.tif" % (name, variant))
            subprocess.run(["convert", png] + pre + ["-threshold", "50%", "-monochrome", "-units",
                            "PixelsPerInch", "-density", str(DPI), "-compress", "Group4", tif], check=True)
            with open(os.path.join(OUT, "pages", "%s-%s.truth" % (name, variant)), "w") as out:
                out.write("\n".join(truth) + "\n")
            print(tif, os.path.getsize(tif))
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
