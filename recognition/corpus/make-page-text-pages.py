#!/usr/bin/python3
"""Makes the corpus pages of the page text by kind: short songs written for the
corpus, each with a title, a tempo word over the first bar, chord names over
the voice and lyrics under it whose words run over several notes (hyphens
between their syllables) and whose last syllables are held (extender lines),
with a piano staff under the voice in every system. LilyPond engraves them,
Ghostscript renders them at 300 dpi, ImageMagick makes them black and white
Group 4 TIFF, each clean and in one scan-like copy.

    recognition/corpus/make-page-text-pages.py [WORKDIR]

Everything is seeded (seed 7878): the same run writes the same sources, pages
and ground truth. The ground truth of a piece (`page-text/<piece>.kinds`) is
what the source prints, one row a thing, in the page's order:

    title TEXT              the title
    tempo WORD              the tempo word over the first bar
    chord NAME              a chord name (root, m for minor, 7 for a seventh)
    syllable TEXT JOIN      a lyric syllable; JOIN is "-" when a hyphen joins it
                            to the next syllable of its word, "_" when an
                            extender holds it over the next note, "." else

CI never runs this; the pages and the ground truth are committed.
"""
import importlib.machinery
import os
import random
import shutil
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
# The text pages' engraving and variants.
text_pages = importlib.machinery.SourceFileLoader("make_text_pages",
                                                  os.path.join(HERE, "make-text-pages.py")).load_module()
OUT = os.path.join(HERE, "page-text")
SEED = 7878

# Words of our own, split into their sung syllables.
WORDS = [w.split("-") for w in (
    "mor-ning ri-ver gol-den sil-ver win-ter sum-mer can-dle mea-dow sha-dow har-bour lit-tle o-pen "
    "wa-ter gar-den win-dow yel-low hol-low bro-ken e-ven-ing mo-ment "
    "song light home road star wind rain snow tree bird heart hand door night green cold warm stone field "
    "hill sea sky").split()]
TITLE_WORDS = "Silver Harbour Winter Garden Golden Meadow Evening River Quiet Shadow Morning Window".split()
# Chords as LilyPond's chord mode writes them and as their printed names.
CHORDS = [("c", "C"), ("f", "F"), ("g", "G"), ("d:m", "Dm"), ("a:m", "Am"), ("e:m", "Em"), ("g:7", "G7"),
          ("c:7", "C7"), ("d:m7", "Dm7"), ("a:m7", "Am7")]
# The voice's pitches (treble, no accidentals) and the piano's (bass clef).
VOICE = ["d'", "e'", "f'", "g'", "a'", "b'", "c''", "d''", "e''"]
PIANO = ["c", "d", "e", "f", "g", "a", "b", "c'"]


def song(r, systems, bars_per_system, tempo):
    title = " ".join(r.sample(TITLE_WORDS, 2))
    voice, piano, chords, lyrics, truth_chords, truth_syllables = [], [], [], [], [], []
    notes = systems * bars_per_system * 4
    # Quarter notes, four a bar, and the syllables laid over them: a word's
    # syllables on successive notes, and now and then its last syllable held
    # over the next note (an extender and a skipped note). A word is chosen
    # only where its notes fit before the end of the piece.
    sung = []
    while len(sung) < notes:
        left = notes - len(sung)
        word = r.choice([w for w in WORDS if len(w) <= left])
        hold = len(word) < left and r.random() < 0.3
        for k, syl in enumerate(word):
            last = k == len(word) - 1
            sung.append(syl)
            if not last:
                lyrics += [syl, "--"]
                truth_syllables.append((syl, "-"))
            elif hold:
                lyrics += [syl, "__", "_"]
                truth_syllables.append((syl, "_"))
                sung.append("_")
            else:
                lyrics.append(syl)
                truth_syllables.append((syl, "."))
    for s in range(systems):
        for b in range(bars_per_system):
            ly, name = r.choice(CHORDS)
            root, _, quality = ly.partition(":")
            chords.append(root + "1" + (":" + quality if quality else ""))
            truth_chords.append(name)
            voice += [r.choice(VOICE) + "4" for _ in range(4)] + ["|"]
            piano.append(" ".join(r.choice(PIANO) + "2" for _ in range(2)) + " |")
        voice.append("\\break")
    src = ['\\version "2.24.0"',
           '#(set-global-staff-size 20)',
           '\\paper { ragged-right = ##f }',
           '\\header { title = "%s" tagline = ##f }' % title,
           '\\score {',
           '  <<',
           '    \\new ChordNames \\chordmode { %s }' % " ".join(chords),
           '    \\new Staff { \\new Voice = "v" { \\time 4/4 \\clef treble \\tempo "%s" %s } }' % (
               tempo, " ".join(voice)),
           '    \\new Lyrics \\lyricsto "v" { %s }' % " ".join(lyrics),
           '    \\new Staff { \\clef bass %s }' % " ".join(piano),
           '  >>',
           '  \\layout { indent = 0 }',
           '}']
    truth = ["title " + title, "tempo " + tempo]
    truth += ["chord " + c for c in truth_chords]
    truth += ["syllable %s %s" % s for s in truth_syllables]
    return "\n".join(src) + "\n", truth


# (piece, systems, bars a system, tempo word, scan-like variant)
PIECES = [
    ("page-text-song", 4, 3, "Andante", "noise"),
    ("page-text-air", 5, 3, "Allegretto", "rotate"),
]


def main():
    work = sys.argv[1] if len(sys.argv) > 1 else tempfile.mkdtemp(prefix="page-text-corpus-")
    os.makedirs(work, exist_ok=True)
    os.makedirs(os.path.join(OUT, "sources"), exist_ok=True)
    r = random.Random(SEED)
    for name, systems, bars, tempo, kind in PIECES:
        text, truth = song(r, systems, bars, tempo)
        src = os.path.join(OUT, "sources", name + ".ly")
        with open(src, "w") as out:
            out.write(text)
        with open(os.path.join(OUT, name + ".kinds"), "w") as out:
            out.write("# what the source prints, in the page's order: title, tempo word, chord names, syllables\n")
            out.write("".join(t + "\n" for t in truth))
        text_pages.engrave_variants(src, "ly", name, work, ("clean", kind), r, OUT, SEED, "%d rows" % len(truth))
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
