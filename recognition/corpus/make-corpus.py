#!/usr/bin/python3
"""Makes the recognition test pages: short pieces written for the corpus,
engraved by LilyPond, rendered at 300 dpi to black and white Group 4 TIFF,
each clean and in one scan-like copy, with the ground truth beside each page.

    recognition/corpus/make-corpus.py [WORKDIR]

Everything is seeded: the same run writes the same sources, pages and
ground truth. The ground truth is read back from the engraver's own drawing
(the staff lines it draws), never typed: for every stave the x where its
lines begin and end and, for each of its five lines, the row of the line's
centre at both ends (rows counted from the top of the page, in the page's
pixels; a turned page turns these points with it). Staves are listed top to
bottom; the system of a stave follows from the number of staves that the
source puts in every system.

CI never runs this; the pages and ground truth are committed.
"""
import math
import os
import random
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "varnok", "data"))
import engrave  # noqa: E402

DPI = 300
SEED = 67

# (name, staves per system, staff size, clef of each staff, lyrics, measures)
PIECES = [
    ("melody-treble", 1, 20, ["treble"], False, 70),
    ("piano-waltz", 2, 20, ["treble", "bass"], False, 40),
    ("song-voice-piano", 3, 18, ["treble", "treble", "bass"], True, 24),
    ("string-quartet", 4, 17, ["treble", "treble", "alto", "bass"], False, 24),
    ("cello-study", 1, 22, ["bass"], False, 60),
    ("flute-duet", 2, 19, ["treble", "treble"], False, 40),
    ("choir-hymn", 4, 16, ["treble", "treble", "treble_8", "bass"], True, 24),
    ("piano-large", 2, 24, ["treble", "bass"], False, 24),
    ("melody-small", 1, 16, ["treble"], False, 100),
    ("organ-trio", 3, 18, ["treble", "bass", "bass"], False, 24),
    ("viola-air", 1, 21, ["alto"], True, 50),
    ("piano-march", 2, 22, ["treble", "bass"], False, 30),
]

# Scan-like copies: (kind, ImageMagick options before the threshold, threshold).
def scan_copy(r):
    kind = r.choice(["rotate", "noise", "thick", "thin", "rotate-noise", "border"])
    angle = 0.0
    opts = []
    thr = "50%"
    if kind.startswith("rotate"):
        angle = round(r.uniform(0.3, 1.0) * r.choice([-1, 1]), 2)
    if kind.endswith("noise"):
        opts += ["-attenuate", "%.2f" % r.uniform(0.3, 0.6), "+noise", "Gaussian", "-blur", "0x0.6"]
    if kind == "thick":
        opts += ["-blur", "0x1"]
        thr = "70%"
    if kind == "thin":
        opts += ["-blur", "0x1"]
        thr = "35%"
    if kind == "border":
        # The black frame of a scanner lid round the page.
        opts += ["-bordercolor", "black", "-shave", "30x30", "-border", "30x30"]
    return kind, angle, opts, thr


LOW = {"treble": "c'", "treble_8": "c", "alto": "c", "bass": "c,"}
STEPS = "cdefgab"


def notes(r, clef, measures, lyrics):
    base = {"treble": 2, "treble_8": 1, "alto": 1, "bass": 0}[clef]
    out, words = [], []
    for _ in range(measures):
        left = 4
        bar = []
        while left > 0:
            d = r.choice([1, 1, 2, 2, 4] if left >= 4 else [1, 2] if left >= 2 else [1])
            d = min(d, left)
            step = r.randint(0, 13)
            octave = base + step // 7
            name = STEPS[step % 7] + ("'" * (octave - 1) if octave >= 1 else "," * (1 - octave))
            dur = {1: "8", 2: "4", 4: "2"}[d]
            bar.append(name + dur)
            words.append(r.choice(["la", "lo", "mi", "sol", "re", "do", "tu"]))
            left -= d
        out.append(" ".join(bar) + " |")
    return " ".join(out), " ".join(words)


def source(piece, r):
    name, per_system, size, clefs, lyrics, measures = piece
    staves = []
    for k, clef in enumerate(clefs):
        music, words = notes(r, clef, measures, lyrics)
        text = "\\new Staff { \\clef \"%s\" \\time 2/4 %s }" % (clef.replace("_", "_"), music)
        if lyrics and k == 0:
            text = ("\\new Staff { \\new Voice = \"v\" { \\clef \"%s\" \\time 2/4 %s } }\n"
                    "\\new Lyrics \\lyricsto \"v\" { %s }" % (clef, music, words))
        staves.append(text)
    group = "PianoStaff" if name.startswith("piano") else "StaffGroup"
    return ("\\version \"2.24.0\"\n#(set-global-staff-size %d)\n"
            "\\header { tagline = ##f }\n\\paper { indent = 0 ragged-last = ##f }\n"
            "\\score { \\new %s << %s >> }\n" % (size, group, "\n".join(staves)))


def truth(page, f, angle, size, per_system):
    """Lines of the ground-truth file of one page."""
    cx, cy = size[0] / 2.0, size[1] / 2.0
    t = math.radians(angle)

    def turn(x, y):
        if not angle:
            return x, y
        mx, my = x - cx, y - cy
        return cx + mx * math.cos(t) - my * math.sin(t), cy + mx * math.sin(t) + my * math.cos(t)

    staves = sorted(engrave.staves(page), key=lambda s: s[2][0])
    out = ["page %d %d dpi %d angle %.2f staves %d" % (size[0], size[1], DPI, angle, len(staves))]
    for k, (x0, x1, ys) in enumerate(staves):
        # Continuous page coordinates to row/column indices: a pixel's
        # centre lies half a pixel inside its edge.
        pts = [(turn(x0 * f, y * f), turn(x1 * f, y * f)) for y in ys]
        out.append("stave %d system %d x %.1f %.1f" % (k, k // per_system, pts[0][0][0] - 0.5, pts[0][1][0] - 0.5))
        for a, b in pts:
            out.append("line %.2f %.2f" % (a[1] - 0.5, b[1] - 0.5))
    return out


def write_pages(pieces, ps_paths, work, page_dir, r, one_page=False):
    """Writes each engraved piece's first page as a clean and a scan-like
    TIFF (bilevel, Group 4, marked in pixels per inch) with the truth of its
    staves beside each; one_page refuses a piece that took more than one."""
    for piece, ps in zip(pieces, ps_paths):
        unit, pages = engrave.parse(ps)
        if one_page and len(pages) != 1:
            sys.exit("%s: %d pages, not one" % (piece[0], len(pages)))
        grey = engrave.render(ps, DPI, os.path.join(work, piece[0] + "-%d.pgm"))[0]
        f = unit * DPI / 72.0
        size = tuple(int(v) for v in subprocess.run(
            ["identify", "-format", "%w %h", grey], check=True, capture_output=True, text=True).stdout.split())
        kind, angle, opts, thr = scan_copy(r)
        for variant, a, o, th in (("clean", 0.0, [], "50%"), (kind, angle, opts, thr)):
            stem = "%s-%s" % (piece[0], variant)
            pre = []
            if a:
                # Turned about the page's centre, clockwise, keeping the size.
                pre = ["-virtual-pixel", "white", "-distort", "SRT", "%.2f" % a]
            engrave.run(["convert", grey] + pre + o + ["-threshold", th, "-type", "bilevel",
                         "-units", "PixelsPerInch", "-density", str(DPI), "-compress", "Group4",
                         os.path.join(page_dir, stem + ".tif")])
            with open(os.path.join(page_dir, stem + ".truth"), "w") as out:
                out.write("\n".join(truth(pages[0], f, a, size, piece[1])) + "\n")
            print(stem, os.path.getsize(os.path.join(page_dir, stem + ".tif")))


def main():
    work = sys.argv[1] if len(sys.argv) > 1 else tempfile.mkdtemp(prefix="corpus-")
    os.makedirs(work, exist_ok=True)
    r = random.Random(SEED)
    src_dir = os.path.join(HERE, "sources")
    page_dir = os.path.join(HERE, "pages")
    os.makedirs(src_dir, exist_ok=True)
    os.makedirs(page_dir, exist_ok=True)
    ly = []
    for piece in PIECES:
        path = os.path.join(src_dir, piece[0] + ".ly")
        with open(path, "w") as out:
            out.write(source(piece, r))
        ly.append(path)
    write_pages(PIECES, engrave.engrave(ly, work), work, page_dir, r)
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
