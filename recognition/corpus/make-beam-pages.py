#!/usr/bin/python3
"""Makes the corpus pages of beamed groups: two short melodies written for
the corpus in 2/4, every beat one beamed group of sixteenths, eighths and
dotted eighths (four sixteenths, an eighth and two sixteenths, two
sixteenths and an eighth, a dotted eighth and a sixteenth, a sixteenth and a
dotted eighth, two eighths), engraved by LilyPond, rendered by Ghostscript
at 300 dpi and made black and white Group 4 TIFF, each clean and in one
scan-like copy (noise, or thicker strokes).

    recognition/corpus/make-beam-pages.py [WORKDIR]

Everything is seeded (seed 7676): the same run writes the same sources,
pages and notes. Beside each source the script writes the notes it put
there (`beams/<piece>.notes`: `note BAR ONSET STEP LENGTH`, onset and length
in sixteenths, steps counted in diatonic steps from C0, middle C 28).

CI never runs this; the pages and the notes are committed.
"""
import os
import random
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "beams")
SEED = 7676

# A beat's group as lengths in sixteenths.
GROUPS = {
    "sixteenths": [[1, 1, 1, 1], [2, 1, 1], [1, 1, 2], [1, 1, 1, 1]],
    "mixed": [[3, 1], [1, 3], [2, 1, 1], [1, 1, 2], [2, 2], [1, 1, 1, 1]],
}
LY_LENGTH = {1: "16", 2: "8", 3: "8.", 4: "4"}


def ly_pitch(step):
    octave, degree = divmod(step, 7)
    return "cdefgab"[degree] + "'" * (octave - 3)


def source(r, kind, bars):
    notes, music = [], []
    for b in range(bars):
        onset = 0
        for _ in range(2):
            for length in r.choice(GROUPS[kind]):
                step = r.randint(30, 38)  # E4 to F5: on the stave, no ledger lines
                music.append(ly_pitch(step) + LY_LENGTH[length])
                notes.append("note %d %d %d %d" % (b, onset, step, length))
                onset += length
        music.append("|")
    src = ['\\version "2.24.0"',
           '\\header { tagline = ##f }',
           '\\score {',
           '  \\new Staff { \\time 2/4 \\clef treble %s \\bar "|." }' % " ".join(music),
           '  \\layout { indent = 0 }',
           '}']
    return "\n".join(src) + "\n", notes


# (piece, groups, bars, staff size, scan-like variant)
PIECES = [
    ("beams-sixteenths", "sixteenths", 24, 20, "noise"),
    ("beams-mixed", "mixed", 24, 18, "thick"),
]


def run(argv):
    # One thread per helper program: the machine is shared.
    env = dict(os.environ, MAGICK_THREAD_LIMIT="1", OMP_NUM_THREADS="1")
    subprocess.run(argv, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)


def variant(kind, r):
    if kind == "noise":
        return ["-seed", str(SEED), "-attenuate", "%.2f" % r.uniform(0.3, 0.5), "+noise", "Gaussian", "-blur",
                "0x0.6"], "50%"
    if kind == "thick":
        return ["-blur", "0x1"], "70%"
    return [], "50%"


def main():
    work = sys.argv[1] if len(sys.argv) > 1 else tempfile.mkdtemp(prefix="beam-corpus-")
    os.makedirs(work, exist_ok=True)
    os.makedirs(OUT, exist_ok=True)
    r = random.Random(SEED)
    for name, kind, bars, size, scan in PIECES:
        text, notes = source(r, kind, bars)
        text = text.replace('\\header', '#(set-global-staff-size %d)\n\\header' % size)
        src = os.path.join(OUT, name + ".ly")
        with open(src, "w") as out:
            out.write(text)
        with open(os.path.join(OUT, name + ".notes"), "w") as out:
            out.write("# bar onset step length (sixteenths; step counted in diatonic steps from C0, middle C 28)\n")
            out.write("\n".join(notes) + "\n")
        run(["lilypond", "--ps", "-dno-point-and-click", "-o", os.path.join(work, name), src])
        grey = os.path.join(work, name + ".pgm")
        run(["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pgmraw", "-r300", "-sPAPERSIZE=a4",
             "-dFIXEDMEDIA", "-dFirstPage=1", "-dLastPage=1", "-dTextAlphaBits=4", "-dGraphicsAlphaBits=4",
             "-o", grey, os.path.join(work, name + ".ps")])
        for k in ("clean", scan):
            opts, thr = variant(k, r)
            target = os.path.join(OUT, "%s-%s.tif" % (name, k))
            run(["convert", grey] + opts + ["-threshold", thr, "-type", "bilevel", "-units", "PixelsPerInch",
                                            "-density", "300", "-compress", "Group4", target])
            print(os.path.basename(target), len(notes), "notes", os.path.getsize(target))
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
