#!/usr/bin/python3
"""Makes the corpus pages at other resolutions and in other image kinds:
three of the corpus pieces (their sources in sources/) rendered at 150, 200
and 400 dpi in black and white, at 300 dpi in 8-bit grey, and at 300 dpi in
black and white with no resolution tag, each with its ground truth.

    recognition/corpus/make-resolution-pages.py [WORKDIR]

The ground truth is read back from the engraver's own staff lines, as for
the pages of pages/ (make-corpus.py), in the pixels of each page. A page
without a resolution tag says "dpi 0" in its truth: the TIFF reader takes
such a page for 200 dpi. CI never runs this; the pages are committed.
"""
import os
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "varnok", "data"))
sys.path.insert(0, HERE)
import engrave  # noqa: E402

# (piece, staves per system) of the corpus sources taken.
PIECES = [("melody-treble", 1), ("piano-waltz", 2), ("string-quartet", 4)]
# (variant, rendering dpi, stored dpi, options of the stored image)
KINDS = [
    ("150dpi", 150, 150, ["-threshold", "50%", "-type", "bilevel", "-compress", "Group4"]),
    ("200dpi", 200, 200, ["-threshold", "50%", "-type", "bilevel", "-compress", "Group4"]),
    ("400dpi", 400, 400, ["-threshold", "50%", "-type", "bilevel", "-compress", "Group4"]),
    ("grey", 300, 300, ["-type", "grayscale", "-depth", "8", "-compress", "Zip"]),
    ("untagged", 300, 0, ["-threshold", "50%", "-type", "bilevel", "-compress", "Group4"]),
]


def truth(page, f, size, dpi, per_system):
    staves = sorted(engrave.staves(page), key=lambda s: s[2][0])
    out = ["page %d %d dpi %d angle 0.00 staves %d" % (size[0], size[1], dpi, len(staves))]
    for k, (x0, x1, ys) in enumerate(staves):
        # A pixel's centre lies half a pixel inside its edge.
        out.append("stave %d system %d x %.1f %.1f" % (k, k // per_system, x0 * f - 0.5, x1 * f - 0.5))
        for y in ys:
            out.append("line %.2f %.2f" % (y * f - 0.5, y * f - 0.5))
    return out


def main():
    work = sys.argv[1] if len(sys.argv) > 1 else tempfile.mkdtemp(prefix="resolutions-")
    os.makedirs(work, exist_ok=True)
    out_dir = os.path.join(HERE, "resolutions")
    os.makedirs(out_dir, exist_ok=True)
    ly = [os.path.join(HERE, "sources", name + ".ly") for name, _ in PIECES]
    ps_paths = engrave.engrave(ly, work)
    for (name, per_system), ps in zip(PIECES, ps_paths):
        unit, pages = engrave.parse(ps)
        for variant, dpi, stored, opts in KINDS:
            grey = engrave.render(ps, dpi, os.path.join(work, "%s-%d-%%d.pgm" % (name, dpi)))[0]
            size = tuple(int(v) for v in subprocess.run(
                ["identify", "-format", "%w %h", grey], check=True, capture_output=True, text=True).stdout.split())
            stem = "%s-%s" % (name, variant)
            target = os.path.join(out_dir, stem + ".tif")
            units = ["-units", "PixelsPerInch", "-density", str(stored)] if stored else ["-strip"]
            engrave.run(["convert", grey] + opts + units + [target])
            if not stored:
                # No resolution tag at all (ImageMagick writes 72 dpi otherwise).
                engrave.run(["tiffset", "-u", "282", target])
                engrave.run(["tiffset", "-u", "283", target])
                engrave.run(["tiffset", "-u", "296", target])
            with open(os.path.join(out_dir, stem + ".truth"), "w") as out:
                out.write("\n".join(truth(pages[0], unit * dpi / 72.0, size, stored, per_system)) + "\n")
            print(stem, os.path.getsize(target))
    shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
