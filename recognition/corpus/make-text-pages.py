#!/usr/bin/python3
"""Makes the corpus pages of printed text: short pieces written for the corpus
with a title, a subtitle, a composer, lyrics under the melody and a verse
of several lines below the music, engraved by LilyPond and by abcm2ps,
rendered by Ghostscript at 300 dpi and made black and white Group 4 TIFF,
each clean and in one scan-like copy (noise, a turn, thicker or thinner
strokes).

    recognition/corpus/make-text-pages.py [WORKDIR]

Everything is seeded (seed 9696): the same run writes the same sources,
pages and ground truth. The ground truth of a piece (`text/<piece>.text`)
is the text the source prints, one `line TEXT` row per printed line, top
to bottom: the title, the subtitle, the composer, the lyric line under each
system (the words the source puts under that system's notes, a space
between them) and the verse lines. Every system holds the same number of
bars, which the source fixes, so the words of each lyric line follow from
the source alone.

CI never runs this; the pages and the ground truth are committed.
"""
import os
import random
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "text")
SEED = 9696

# Words of our own: short enough that a bar of quarters carries one word a
# note without the engraver widening the bars.
WORDS = ("morning river bright stone window garden silver evening quiet winter summer bells under over "
         "green field light cold warm north south harbour little candle golden meadow shadow water hill "
         "home road song dream night star wind rain snow leaf tree bird wing heart hand door open").split()
NAMES = ("Anna Brook", "Tomas Vale", "Elise Moreau", "Karl Osten", "Marta Quell", "Jonas Hart", "Ida Lune")


def phrase(r, lo, hi, capital=True):
    words = [r.choice(WORDS) for _ in range(r.randint(lo, hi))]
    if capital:
        words = [w.capitalize() for w in words]
    return " ".join(words)


def verse_lines(r, count):
    lines = []
    for k in range(count):
        words = [r.choice(WORDS) for _ in range(r.randint(4, 7))]
        words[0] = words[0].capitalize()
        if r.random() < 0.3:
            words.insert(r.randint(1, len(words) - 1), str(r.randint(2, 99)))
        lines.append(" ".join(words) + ("." if k == count - 1 else ","))
    return lines


def header(r):
    title = phrase(r, 2, 3)
    subtitle = "Song %d for %s" % (r.randint(1, 40), r.choice(["Voice", "Flute", "Violin", "Choir"]))
    composer = r.choice(NAMES)
    return title, subtitle, composer


# Pitches of the melody, as LilyPond and ABC write them (treble, no
# accidentals): from D above middle C to G an octave and a fourth higher.
LY_PITCHES = ["d'", "e'", "f'", "g'", "a'", "b'", "c''", "d''", "e''", "f''", "g''"]
ABC_PITCHES = ["D", "E", "F", "G", "A", "B", "c", "d", "e", "f", "g"]


def lilypond_source(r, systems, bars_per_system, verse_count):
    title, subtitle, composer = header(r)
    notes, words, lyric_lines = [], [], []
    for s in range(systems):
        line_words = []
        for b in range(bars_per_system):
            for _ in range(4):
                notes.append(r.choice(LY_PITCHES) + "4")
                w = r.choice(WORDS)
                words.append(w)
                line_words.append(w)
            notes.append("|")
        notes.append("\\break")
        lyric_lines.append(" ".join(line_words))
    verses = verse_lines(r, verse_count)
    src = ['\\version "2.24.0"',
           '\\paper { ragged-right = ##f }',
           '\\header { title = "%s" subtitle = "%s" composer = "%s" tagline = ##f }' % (title, subtitle, composer),
           '\\score {',
           '  <<',
           '    \\new Voice = "v" { \\time 4/4 \\clef treble %s }' % " ".join(notes),
           '    \\new Lyrics \\lyricsto "v" { %s }' % " ".join(words),
           '  >>',
           '  \\layout { indent = 0 }',
           '}',
           '\\markup { \\column { %s } }' % " ".join('"%s"' % v for v in verses)]
    truth = [title, subtitle, composer] + lyric_lines + verses
    return "\n".join(src) + "\n", truth


def abc_source(r, systems, bars_per_system, verse_count):
    title, subtitle, composer = header(r)
    body, lyric_lines = [], []
    for s in range(systems):
        bars, line_words = [], []
        for b in range(bars_per_system):
            bars.append(" ".join(r.choice(ABC_PITCHES) + "2" for _ in range(4)))
            line_words += [r.choice(WORDS) for _ in range(4)]
        body.append(" | ".join(bars) + " |")
        body.append("w: " + " ".join(line_words))
        lyric_lines.append(" ".join(line_words))
    verses = verse_lines(r, verse_count)
    head = ["%%pagewidth 21cm", "%%pageheight 29.7cm", "", "X:1", "T:" + title, "T:" + subtitle,
            "C:" + composer, "M:4/4", "L:1/8", "K:C"]
    tail = ["W:" + v for v in verses]
    truth = [title, subtitle, composer] + lyric_lines + verses
    return "\n".join(head + body + tail) + "\n", truth


# (piece, engraver, systems, bars a system, verse lines, scan-like variant)
PIECES = [
    ("text-ly-hymn", "ly", 4, 3, 4, "noise"),
    ("text-ly-song", "ly", 5, 3, 6, "rotate"),
    ("text-abc-air", "abc", 4, 3, 4, "thick"),
    ("text-abc-dance", "abc", 5, 3, 6, "thin"),
]


def run(argv, cwd=None):
    # One thread per helper program: the machine is shared.
    env = dict(os.environ, MAGICK_THREAD_LIMIT="1", OMP_NUM_THREADS="1")
    subprocess.run(argv, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env, cwd=cwd)


def variant(kind, r, seed=SEED):
    """ImageMagick options and threshold of a page variant."""
    if kind == "noise":
        return ["-seed", str(seed), "-attenuate", "%.2f" % r.uniform(0.3, 0.5), "+noise", "Gaussian", "-blur",
                "0x0.6"], "50%"
    if kind == "rotate":
        angle = round(r.uniform(0.3, 0.8) * r.choice([-1, 1]), 2)
        return ["-virtual-pixel", "white", "-distort", "SRT", "%.2f" % angle], "50%"
    if kind == "thick":
        return ["-blur", "0x1"], "70%"
    if kind == "thin":
        return ["-blur", "0x1"], "35%"
    return [], "50%"


def engrave_variants(src, engraver, name, work, kinds, r, out_dir, seed, note):
    """Engraves the source's first page at 300 dpi and stores each variant
    of kinds as OUT_DIR/NAME-KIND.tif, bilevel and Group 4; prints each file
    with note and its size."""
    ps = os.path.join(work, name + ".ps")
    if engraver == "ly":
        run(["lilypond", "--ps", "-dno-point-and-click", "-o", os.path.join(work, name), src])
    else:
        run(["abcm2ps", "-q", "-O", ps, src])
    grey = os.path.join(work, name + ".pgm")
    run(["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pgmraw", "-r300", "-sPAPERSIZE=a4",
         "-dFIXEDMEDIA", "-dFirstPage=1", "-dLastPage=1", "-dTextAlphaBits=4", "-dGraphicsAlphaBits=4",
         "-o", grey, ps])
    for k in kinds:
        opts, thr = variant(k, r, seed)
        target = os.path.join(out_dir, "%s-%s.tif" % (name, k))
        run(["convert", grey] + opts + ["-threshold", thr, "-type", "bilevel", "-units", "PixelsPerInch",
                                        "-density", "300", "-compress", "Group4", target])
        print(os.path.basename(target), note, os.path.getsize(target))


def main():
    work = sys.argv[1] if len(sys.argv) > 1 else tempfile.mkdtemp(prefix="text-corpus-")
    os.makedirs(work, exist_ok=True)
    os.makedirs(os.path.join(OUT, "sources"), exist_ok=True)
    r = random.Random(SEED)
    for name, engraver, systems, bars, verses, kind in PIECES:
        make = lilypond_source if engraver == "ly" else abc_source
        text, truth = make(r, systems, bars, verses)
        src = os.path.join(OUT, "sources", name + "." + engraver)
        with open(src, "w") as out:
            out.write(text)
        with open(os.path.join(OUT, name + ".text"), "w") as out:
            out.write("# the lines of text the source prints, top to bottom\n")
            out.write("".join("line %s\n" % t for t in truth))
        engrave_variants(src, engraver, name, work, ("clean", kind), r, OUT, SEED, "%d lines" % len(truth))
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
