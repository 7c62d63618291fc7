#!/usr/bin/python3
"""Seeded generator of the engraving sources the networks learn from.

Writes LilyPond files of random music: clefs, keys, time signatures (numeric,
common and cut time), every duration from breve to 128th with dots,
accidentals of all five kinds, rests of every length (some in the older
quarter-rest shape), flags and beams, articulations, trills, dynamics, pedal
marks, ties and measure repeats. The same seed always gives the same files.

    sources.py OUTDIR FIRST_SEED COUNT [simile | --ties | --wholes]

With "simile" the files (m<seed>.ly) are pages dense in one-measure repeats,
for the simile-mark network alone; with --wholes (w<seed>.ly) pages of whole
notes, most of them in chords of stacked seconds and thirds, for the
whole-note network of the lines.
"""
import os
import random
import sys

TIMES = [(2, 2), (2, 4), (3, 4), (4, 4), (3, 8), (6, 8), (1, 2), (5, 8), (7, 8), (9, 8), (12, 8),
         (5, 4), (6, 4), (7, 4), (2, 1), (4, 1), (3, 2), (4, 2)]
CLEFS = ["treble", "bass", "alto", "tenor", "treble", "bass", "soprano", "baritone"]
KEYS = ["c", "g", "d", "a", "e", "b", "fis", "cis", "f", "bes", "es", "as", "des", "ges", "ces"]
NOTES = "cdefgab"
ACCIDENTALS = ["", "", "", "", "is", "es", "isis", "eses", "is!", "es!", "!"]
# The octaves that keep a clef's notes near its staff (ledger lines now and then).
OCTAVES = {"treble": ["'", "''", "'", "''", "'''", ""], "bass": [",", "", ",", "", "'", ",,"],
           "alto": ["", "'", "", "'", "''", ","], "tenor": ["", "'", "", "'", "''", ","],
           "soprano": ["'", "''", "'", "", "''"], "baritone": [",", "", ",", "", "'"]}
ARTICULATIONS = ["", "", "", "", "", "-.", "->", "--", "-^", "\\fermata", "\\trill", "\\turn",
                 "\\mordent", "\\prall", "-!", "\\staccato"]
DYNAMICS = ["\\p", "\\f", "\\mf", "\\pp", "\\ff", "\\mp", "\\sfz"]
# Durations in 128ths: the written length and its text.
DURATIONS = [(512, "\\breve"), (256, "1"), (128, "2"), (64, "4"), (32, "8"), (16, "16"), (8, "32"), (4, "64"),
             (2, "128")]


def pitch(r, clef):
    name = r.choice(NOTES)
    acc = r.choice(ACCIDENTALS)
    force = ""
    if acc.endswith("!"):
        acc, force = acc[:-1], "!"
    octaves = OCTAVES[clef]
    return name + acc + r.choice(octaves[:4] if r.random() < 0.85 else octaves) + force


def fill_measure(r, length, pedal, clef):
    """Random events filling one measure of `length` 128ths."""
    out = []
    left = length
    while left > 0:
        choices = [(d, t) for d, t in DURATIONS if d <= left]
        weights = [{512: 1, 256: 2, 4: 1, 2: 1}.get(d, 4) for d, _ in choices]
        d, text = r.choices(choices, weights)[0]
        if d * 3 // 2 <= left and d >= 4 and r.random() < 0.2:
            d, text = d * 3 // 2, text + "."
        left -= d
        if r.random() < 0.25:
            rest = "r" + text
            if r.random() < 0.15 and text.startswith("4"):
                rest = "\\once \\override Rest.style = #'classical " + rest
            out.append(rest)
            continue
        if r.random() < 0.15 and not text.startswith("\\breve"):
            note = "<" + pitch(r, clef) + " " + pitch(r, clef) + ">" + text
        else:
            note = pitch(r, clef) + text
        note += r.choice(ARTICULATIONS)
        if r.random() < 0.1:
            note += r.choice(DYNAMICS)
        if r.random() < 0.08:
            note += "~" if r.random() < 0.5 else "("
        if pedal and r.random() < 0.12:
            note += r.choice(["\\sustainOn", "\\sustainOff", "\\sustainOff\\sustainOn"])
        out.append(note)
    return " ".join(out)


def staff(r, measures):
    parts = []
    clef = r.choice(CLEFS)
    parts.append("\\clef " + clef)
    parts.append("\\key %s \\%s" % (r.choice(KEYS), r.choice(["major", "minor"])))
    if r.random() < 0.5:
        parts.append("\\autoBeamOff")
    pedal = r.random() < 0.4
    m = 0
    while m < measures:
        # Common and cut time are drawn more often than their share of the list.
        num, den = r.choice(TIMES) if r.random() < 0.75 else r.choice([(4, 4), (2, 2)])
        if (num, den) in ((4, 4), (2, 2)) and r.random() < 0.5:
            parts.append("\\defaultTimeSignature")
        else:
            parts.append("\\numericTimeSignature")
        parts.append("\\time %d/%d" % (num, den))
        length = num * 512 // den
        for _ in range(r.randint(1, 3)):
            if r.random() < 0.06 and length <= 256:
                parts.append("\\repeat percent 2 { %s }" % fill_measure(r, length, False, clef))
                m += 2
            else:
                parts.append(fill_measure(r, length, pedal, clef) + " |")
                m += 1
    return "\n  ".join(parts)


# Pages rich in one-measure repeats for the simile-mark network: the
# ordinary pages hold few of them.
SIMILE_TIMES = [(2, 4), (3, 4), (4, 4), (3, 8), (6, 8), (2, 2)]


def simile_staff(r, measures):
    clef = r.choice(CLEFS)
    parts = ["\\clef " + clef, "\\key %s \\%s" % (r.choice(KEYS), r.choice(["major", "minor"])),
             "\\numericTimeSignature", "\\time %d/%d" % r.choice(SIMILE_TIMES)]
    num, den = [int(v) for v in parts[-1].split()[1].split("/")]
    # Whole measures (a whole note is 256), so that each repeat's body is
    # one measure and is drawn as the one-measure sign.
    length = num * 256 // den
    m = 0
    while m < measures:
        if r.random() < 0.45:
            parts.append("\\repeat percent 2 { %s }" % fill_measure(r, length, False, clef))
            m += 2
        else:
            parts.append(fill_measure(r, length, False, clef) + " |")
            m += 1
    return "\n  ".join(parts)


def page(size, body):
    """A page of the given staves at the given staff size, without tagline,
    indent or bar numbers."""
    return ("\\version \"2.24.0\"\n#(set-global-staff-size %d)\n"
            "\\header { tagline = ##f }\n\\paper { indent = 0 ragged-last = ##t }\n"
            "\\layout { \\context { \\Score \\remove \"Bar_number_engraver\" } }\n"
            "%s\n" % (size, "\n".join(body)))


def simile_source(seed):
    r = random.Random(seed * 31 + 7)
    size = r.choice([16, 17, 18, 19, 20, 20, 21, 22, 23, 24])
    body = []
    for _ in range(r.randint(4, 7)):
        body.append("\\new Staff {\n  %s\n}" % simile_staff(r, r.randint(6, 10)))
    return page(size, body)


def source(seed):
    r = random.Random(seed)
    size = r.choice([16, 17, 18, 19, 20, 20, 21, 22, 23, 24])
    staves = r.randint(4, 7)
    body = []
    for _ in range(staves):
        body.append("\\new Staff \\with { \\remove \"Slur_engraver\" } {\n  %s\n}" % staff(r, r.randint(6, 10)))
    return page(size, body)


# Short values for the tie pages: ties between them come out short.
TIE_DURATIONS = [(8, "32"), (16, "16"), (16, "16"), (32, "8"), (32, "8"), (32, "8"), (64, "4"), (48, "8."),
                 (128, "2")]


def tie_staff(r, measures):
    """One staff of short notes, many tied to a repeat of their pitch (single
    notes and chords holding a second), stems and ties turned either way now
    and then, and a few slurs between other notes."""
    clef = r.choice(CLEFS)
    parts = ["\\clef " + clef, "\\key %s \\major" % r.choice(KEYS), "\\time 4/4"]
    if r.random() < 0.5:
        parts.append("\\autoBeamOff")
    for _ in range(measures):
        left = 512
        events = []
        while left > 0:
            choices = [(d, t) for d, t in TIE_DURATIONS if 2 * d <= left] or [(left, "2" if left == 256 else "4")]
            d, text = r.choice(choices)
            if left < 2 * d:
                d, text = next((d, t) for d, t in DURATIONS if d <= left)
            p = pitch(r, clef).replace("!", "")
            if r.random() < 0.3:
                # The note a step above, in the same octave (b goes up to c
                # one octave higher).
                octave = p[1:].lstrip("ies")
                if p[0] == "b":
                    octave = octave[:-1] if octave.endswith(",") else octave + "'"
                p = "<%s %s%s>" % (p, NOTES[(NOTES.index(p[0]) + 1) % 7], octave)
            turn = r.random()
            pre = ""
            if turn < 0.12:
                pre = r.choice(["\\stemUp ", "\\stemDown ", "\\stemNeutral "])
            elif turn < 0.22:
                pre = r.choice(["\\tieUp ", "\\tieDown ", "\\tieNeutral "])
            if 2 * d <= left and r.random() < 0.6:
                d2, text2 = r.choice([(d, text)] + [(e, t) for e, t in TIE_DURATIONS if e <= left - d])
                events.append("%s%s%s~ %s%s" % (pre, p, text, p, text2))
                left -= d + d2
            elif r.random() < 0.15 and 2 * d <= left:
                events.append("%s%s%s( %s%s)" % (pre, p, text, pitch(r, clef).replace("!", ""), text))
                left -= 2 * d
            else:
                events.append("%s%s%s" % (pre, p, text))
                left -= d
        parts.append(" ".join(events) + " |")
    return "\n  ".join(parts)


def tie_source(seed):
    r = random.Random(seed * 31 + 87)
    size = r.choice([16, 17, 18, 19, 20, 20, 21, 22, 23, 24])
    body = ["\\new Staff {\n  %s\n}" % tie_staff(r, r.randint(4, 7)) for _ in range(r.randint(5, 8))]
    return page(size, body)


def whole_staff(r, measures):
    """One staff of whole notes, a note or a chord a measure: most chords
    hold heads a second or a third apart, stacked two or three high (the
    second a line or a space above the first, as a chord's neighbours touch),
    on and off the stave (ledger lines above and below)."""
    clef = r.choice(CLEFS)
    parts = ["\\clef " + clef, "\\key %s \\major" % r.choice(KEYS), "\\time 4/4"]
    octaves = OCTAVES[clef]
    for _ in range(measures):
        name = r.choice(NOTES)
        octave = r.choice(octaves[:4] if r.random() < 0.7 else octaves)
        steps = [0]
        for _ in range(r.choice([0, 1, 1, 1, 2])):
            steps.append(steps[-1] + r.choice([1, 2, 2]))
        heads = []
        for st in steps:
            k = NOTES.index(name) + st
            o = octave
            for _ in range(k // 7):
                o = o[:-1] if o.endswith(",") else o + "'"
            acc = r.choice(["", "", "", "", "is", "es"])
            heads.append(NOTES[k % 7] + acc + o)
        parts.append(("<%s>1" % " ".join(heads) if len(heads) > 1 else heads[0] + "1") + " |")
    return "\n  ".join(parts)


def whole_source(seed):
    r = random.Random(seed * 37 + 11)
    size = r.choice([14, 16, 16, 17, 18, 20, 20, 22, 24, 26])
    body = ["\\new Staff {\n  %s\n}" % whole_staff(r, r.randint(8, 14)) for _ in range(r.randint(5, 8))]
    return page(size, body)


def main():
    """sources.py OUTDIR FIRST_SEED COUNT [--ties | --wholes | simile]: --ties
    writes the tie pages (t<seed>.ly), --wholes the pages of whole-note
    chords (w<seed>.ly), simile the pages of one-measure repeats (m<seed>.ly)
    in place of the general ones (s<seed>.ly)."""
    outdir, first, count = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    ties = "--ties" in sys.argv[4:]
    simile = "simile" in sys.argv[4:]
    wholes = "--wholes" in sys.argv[4:]
    os.makedirs(outdir, exist_ok=True)
    for seed in range(first, first + count):
        name = ("t%05d.ly" if ties else "m%05d.ly" if simile else "w%05d.ly" if wholes else "s%05d.ly") % seed
        with open(os.path.join(outdir, name), "w") as f:
            f.write(tie_source(seed) if ties else simile_source(seed) if simile else
                    whole_source(seed) if wholes else source(seed))


if __name__ == "__main__":
    main()
