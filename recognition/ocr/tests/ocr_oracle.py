"""Helpers of the fixture generators of the OCR tests: Ghostscript renders
PostScript at 300 dpi into a one-bit page, kept as a plain PBM file (P4, no
comments: 1 is ink, rows top-down, each row packed to whole bytes, the
leftmost pixel in the most significant bit)."""

import os
import subprocess
import tempfile

import numpy as np

DPI = 300
PT = 72.0 / DPI  # PostScript points per pixel


def render(postscript, width, height):
    """The page drawn by the PostScript program, as a bool array [y, x]."""
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "page.ps")
        out = os.path.join(tmp, "page.pbm")
        with open(src, "w") as f:
            f.write(postscript + "\nshowpage\n")
        subprocess.run(["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pbmraw",
                        "-r%d" % DPI, "-g%dx%d" % (width, height), "-sOutputFile=" + out, src],
                       check=True)
        return read_pbm(out)


def read_pbm(path):
    with open(path, "rb") as f:
        data = f.read()
    fields = []
    pos = 0
    while len(fields) < 3:
        while data[pos:pos + 1].isspace():
            pos += 1
        if data[pos:pos + 1] == b"#":
            pos = data.index(b"\n", pos) + 1
            continue
        end = pos
        while not data[end:end + 1].isspace():
            end += 1
        fields.append(data[pos:end])
        pos = end
    pos += 1
    assert fields[0] == b"P4"
    w, h = int(fields[1]), int(fields[2])
    row = (w + 7) // 8
    bits = np.unpackbits(np.frombuffer(data[pos:pos + row * h], dtype=np.uint8).reshape(h, row), axis=1)
    return bits[:, :w].astype(bool)


def write_pbm(path, page):
    h, w = page.shape
    packed = np.packbits(page.astype(np.uint8), axis=1)
    with open(path, "wb") as f:
        f.write(b"P4\n%d %d\n" % (w, h))
        f.write(packed.tobytes())
