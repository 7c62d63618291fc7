#!/usr/bin/python3
"""Makes the recognition test pages of the second engraver: short pieces of
random notes written for the corpus in ABC, engraved by abcm2ps to
PostScript, rendered by Ghostscript and made black and white Group 4 TIFF,
each piece clean at 300 dpi and in one other copy (150 dpi, no resolution
tag, turned, a black border, noise, thicker lines), with the ground truth
beside each page.

    recognition/corpus/make-abc-pages.py [WORKDIR]

Everything is seeded (seed 6767): the same run writes the same sources,
pages and ground truth. The ground truth is read back from the engraver's
own drawing, never typed: abcm2ps draws the five lines of a stave as one
stroked path of five `W X Y M 0 RL` segments in the coordinates of the
translations before it; the script follows those translations and the
page's scale and writes the lines in the same form as the LilyPond pages'
truth (see README.md). Beside each source it writes the notes it put there
(`abc/sources/<piece>.notes`), read by nobody but the evaluators.

CI never runs this; the pages and ground truth are committed.
"""
import math
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

SEED = 6767
OUT = os.path.join(HERE, "abc")
PAGE_W, PAGE_H = 595.28, 841.89  # A4 in points

# name, meter (eighths a bar, beat in eighths), key (name, fifths), scale,
# staves (voice id, clef, lyrics), the staves' grouping, bars, bars a line,
# the variant beside the clean page.
PIECES = [
    ("abc-melody", "2/4", (4, 2), ("G", 1), 0.80, [("M", "treble", False)], "", 48, 6, "150dpi"),
    ("abc-piano", "3/4", (6, 2), ("F", -1), 0.75, [("RH", "treble", False), ("LH", "bass", False)],
     "{RH LH}", 28, 4, "rotate"),
    ("abc-song", "2/4", (4, 2), ("D", 2), 0.70,
     [("V", "treble", True), ("RH", "treble", False), ("LH", "bass", False)], "V {RH LH}", 20, 5, "border"),
    ("abc-viola", "6/8", (6, 3), ("Bb", -2), 0.85, [("Va", "alto", False)], "", 36, 4, "untagged"),
    ("abc-cello", "4/4", (8, 2), ("A", 3), 0.80, [("Vc", "bass", False)], "", 30, 3, "noise"),
    ("abc-trio", "3/8", (3, 3), ("Eb", -3), 0.72,
     [("Vn", "treble", False), ("Va", "alto", False), ("Vc", "bass", False)], "[Vn Va Vc]", 30, 6, "rotate-thick"),
]

# Diatonic steps counted from C0 (middle C is 28); the lowest and highest
# step written on each clef.
RANGE = {"treble": (30, 40), "alto": (23, 34), "bass": (16, 27)}
SYLLABLES = ["la", "lo", "mi", "sol", "re", "do", "fa", "si"]
SHARPS = "FCGDAEB"


def abc_pitch(step):
    octave, degree = divmod(step, 7)
    letter = "CDEFGAB"[degree]
    if octave >= 5:
        return letter.lower() + "'" * (octave - 5)
    return letter + "," * (4 - octave)


def alteration(step, fifths):
    letter = "CDEFGAB"[step % 7]
    if fifths > 0 and letter in SHARPS[:fifths]:
        return 1
    if fifths < 0 and letter in SHARPS[::-1][:-fifths]:
        return -1
    return 0


def voice(r, clef, bars, bar_len, beat, fifths):
    """(ABC bars, syllables, notes): notes are (bar, onset, step, alter, length) in eighths."""
    lo, hi = RANGE[clef]
    out, words, notes = [], [], []
    for b in range(bars):
        left, at, text = bar_len, 0, ""
        while left > 0:
            choices = [1, 1, 2, 2, 4] + ([3, 6] if beat == 3 else [])
            d = min(r.choice([c for c in choices if c <= left] or [1]), left)
            step = r.randint(lo, hi)
            token = abc_pitch(step) + ("" if d == 1 else str(d))
            # Eighths inside one beat are beamed (written together), any
            # other note stands apart.
            joined = d == 1 and at % beat != 0 and text and text[-1] != " "
            text = text + token if joined else (text + " " + token if text else token)
            if d != 1:
                text += " "
            notes.append((b, at, step, alteration(step, fifths), d))
            words.append(r.choice(SYLLABLES))
            at += d
            left -= d
        out.append(text.strip())
    return out, words, notes


def source(piece, r):
    name, meter, (bar_len, beat), (key, fifths), scale, staves, group, bars, per_line, _ = piece
    # The page's format comes before the tune, the tune's header after X:.
    head = ["%%pagewidth 21cm", "%%pageheight 29.7cm", "%%scale " + str(scale), "",
            "X:1", "T:%s" % name.replace("abc-", "").capitalize(), "M:%s" % meter, "L:1/8"]
    if group:
        head.append("%%staves " + group)
    for vid, clef, _ in staves:
        head.append("V:%s clef=%s" % (vid, clef))
    head.append("K:%s" % key)
    music = {}
    truth = []
    for k, (vid, clef, lyrics) in enumerate(staves):
        music[vid] = voice(r, clef, bars, bar_len, beat, fifths)
        truth += ["note %d %d %d %d %d %d" % ((k,) + n) for n in music[vid][2]]
    body = []
    for line in range(0, bars, per_line):
        for vid, clef, lyrics in staves:
            abars, words, _ = music[vid]
            body.append("[V:%s] %s |" % (vid, " | ".join(abars[line:line + per_line])))
            if lyrics:
                # As many syllables as the line has notes.
                count = sum(len(re.findall(r"[A-Ga-g]", b)) for b in abars[line:line + per_line])
                first = sum(len(re.findall(r"[A-Ga-g]", b)) for b in abars[:line])
                body.append("w: " + " ".join(words[first:first + count]))
    return "\n".join(head + body) + "\n", truth


def staves_of(ps_path):
    """The staves of the first page of abcm2ps's PostScript, top first: (x0,
    x1, [y of each line]) in points, y down from the top of the page."""
    text = open(ps_path, encoding="latin-1").read()
    start = text.index("%%Page: 1 1")
    end = text.find("%%Page: 2 2")
    body = text[start:end if end > 0 else len(text)]
    # The drawing's transform: a point (x, y) is at (s x + ox, s y + oy).
    s, ox, oy, saved, out = 1.0, 0.0, 0.0, [], []
    num = r"(-?[0-9.]+)"
    for line in body.split("\n"):
        if line.startswith("dlw ") and line.endswith(" stroke"):
            segs = re.findall(num + " " + num + " " + num + r" M 0 RL", line)
            if len(segs) == 5:
                ys = sorted((float(y) for _, _, y in segs), reverse=True)
                w, x = float(segs[0][0]), float(segs[0][1])
                out.append((s * x + ox, s * (x + w) + ox, [PAGE_H - (s * y + oy) for y in ys]))
            continue
        stack = []
        for tok in line.split():
            if re.fullmatch(r"-?[0-9.]+", tok):
                stack.append(float(tok))
            elif tok == "dup" and stack:
                stack.append(stack[-1])
            elif tok == "scale" and len(stack) >= 2:
                s *= stack[-2]
                stack = []
            elif tok == "T" and len(stack) >= 2:
                ox, oy = ox + s * stack[-2], oy + s * stack[-1]
                stack = []
            elif tok == "gsave":
                saved.append((s, ox, oy))
            elif tok == "grestore" and saved:
                s, ox, oy = saved.pop()
            else:
                stack = []
    return sorted(out, key=lambda s: s[2][0])


def truth(staves, dpi, stored, size, angle, per_system):
    cx, cy = size[0] / 2.0, size[1] / 2.0
    t = math.radians(angle)
    f = dpi / 72.0

    def turn(x, y):
        if not angle:
            return x, y
        mx, my = x - cx, y - cy
        return cx + mx * math.cos(t) - my * math.sin(t), cy + mx * math.sin(t) + my * math.cos(t)

    out = ["page %d %d dpi %d angle %.2f staves %d" % (size[0], size[1], stored, angle, len(staves))]
    for k, (x0, x1, ys) in enumerate(staves):
        # A pixel's centre lies half a pixel inside its edge.
        pts = [(turn(x0 * f, y * f), turn(x1 * f, y * f)) for y in ys]
        out.append("stave %d system %d x %.1f %.1f" % (k, k // per_system, pts[0][0][0] - 0.5, pts[0][1][0] - 0.5))
        for a, b in pts:
            out.append("line %.2f %.2f" % (a[1] - 0.5, b[1] - 0.5))
    return out


def variant(kind, r):
    """(rendering dpi, stored dpi, angle, ImageMagick options, threshold) of a page variant."""
    dpi, stored, angle, opts, thr = 300, 300, 0.0, [], "50%"
    if kind == "150dpi":
        dpi = stored = 150
    if kind == "untagged":
        stored = 0
    if kind.startswith("rotate"):
        angle = round(0.6 * r.choice([-1, 1]), 2)
    if kind == "noise":
        # ImageMagick's own random numbers are seeded too.
        opts = ["-seed", str(SEED), "-attenuate", "%.2f" % r.uniform(0.3, 0.6), "+noise", "Gaussian", "-blur",
                "0x0.6"]
    if kind.endswith("thick"):
        opts, thr = ["-blur", "0x1"], "70%"
    if kind == "border":
        # The black frame of a scanner lid round the page.
        opts = ["-bordercolor", "black", "-shave", "30x30", "-border", "30x30"]
    return dpi, stored, angle, opts, thr


def run(argv):
    # One thread per helper program: the machine is shared.
    env = dict(os.environ, MAGICK_THREAD_LIMIT="1", OMP_NUM_THREADS="1")
    subprocess.run(argv, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)


def render(ps_path, dpi, out_path):
    """The first page of a PostScript file as an 8-bit grey PGM on A4."""
    run(["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pgmraw", "-r%d" % dpi, "-sPAPERSIZE=a4",
         "-dFIXEDMEDIA", "-dFirstPage=1", "-dLastPage=1", "-dTextAlphaBits=4", "-dGraphicsAlphaBits=4",
         "-o", out_path, ps_path])
    return out_path


def main():
    work = sys.argv[1] if len(sys.argv) > 1 else tempfile.mkdtemp(prefix="abc-corpus-")
    os.makedirs(work, exist_ok=True)
    r = random.Random(SEED)
    src_dir = os.path.join(OUT, "sources")
    os.makedirs(src_dir, exist_ok=True)
    for piece in PIECES:
        name, per_system = piece[0], len(piece[5])
        text, notes = source(piece, r)
        abc = os.path.join(src_dir, name + ".abc")
        with open(abc, "w") as out:
            out.write(text)
        with open(os.path.join(src_dir, name + ".notes"), "w") as out:
            out.write("# staff bar onset step alter length (eighths; step counted in diatonic steps from C0,"
                      " middle C 28; alter from the key)\n" + "\n".join(notes) + "\n")
        ps = os.path.join(work, name + ".ps")
        run(["abcm2ps", "-q", "-O", ps, abc])
        staves = staves_of(ps)
        assert len(staves) % per_system == 0, name
        for kind in ("clean", piece[9]):
            dpi, stored, angle, opts, thr = variant(kind, r)
            grey = render(ps, dpi, os.path.join(work, "%s-%d.pgm" % (name, dpi)))
            size = tuple(int(v) for v in subprocess.run(
                ["identify", "-format", "%w %h", grey], check=True, capture_output=True, text=True).stdout.split())
            stem = "%s-%s" % (name, kind)
            target = os.path.join(OUT, stem + ".tif")
            pre = ["-virtual-pixel", "white", "-distort", "SRT", "%.2f" % angle] if angle else []
            units = ["-units", "PixelsPerInch", "-density", str(stored)] if stored else ["-strip"]
            run(["convert", grey] + pre + opts + ["-threshold", thr, "-type", "bilevel"] + units +
                        ["-compress", "Group4", target])
            if not stored:
                # No resolution tag at all (ImageMagick writes 72 dpi otherwise).
                for tag in ("282", "283", "296"):
                    run(["tiffset", "-u", tag, target])
            with open(os.path.join(OUT, stem + ".truth"), "w") as out:
                out.write("\n".join(truth(staves, dpi, stored, size, angle, per_system)) + "\n")
            print(stem, len(staves), "staves", os.path.getsize(target))
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
