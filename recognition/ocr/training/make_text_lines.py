#!/usr/bin/python3
"""Writes the tests' rendered text lines: recognition/ocr/tests/data/
text-lines.pbm (one-bit, 1 = ink) and text-lines.txt, one line a text line:

    top bottom font text

Each line is drawn with Pillow in one Debian font at about 10 points at
300 dpi, made black and white; top and bottom bound its strip."""

import os

import numpy as np
from PIL import Image, ImageDraw, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.normpath(os.path.join(HERE, "..", "tests", "data"))
FONTS = {
    "DejaVuSerif": "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf",
    "LiberationSerif": "/usr/share/fonts/truetype/liberation2/LiberationSerif-Regular.ttf",
    "LiberationSans": "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf",
    "FreeSerif": "/usr/share/fonts/truetype/freefont/FreeSerif.ttf",
    "DejaVuSans-Bold": "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
}
LINES = [
    ("LiberationSerif", 44, "Andante cantabile"),
    ("DejaVuSerif", 40, "Allegro ma non troppo"),
    ("LiberationSans", 42, "Menuet and Trio"),
    ("FreeSerif", 46, "Sonata No. 14"),
    ("DejaVuSans-Bold", 38, "Piano 2"),
    ("LiberationSerif", 44, "Words by Mary Brown"),
    ("LiberationSans", 42, "rit. e dim."),
    ("FreeSerif", 46, "Fine"),
]
WIDTH = 900
PITCH = 100


def main():
    page = Image.new("L", (WIDTH, PITCH * len(LINES)), 255)
    draw = ImageDraw.Draw(page)
    rows = []
    for i, (font, size, text) in enumerate(LINES):
        top = i * PITCH
        draw.text((20, top + 20), text, font=ImageFont.truetype(FONTS[font], size), fill=0)
        rows.append("%d %d %s %s" % (top, top + PITCH, font, text))
    ink = np.asarray(page) < 128
    h, w = ink.shape
    with open(os.path.join(DATA, "text-lines.pbm"), "wb") as f:
        f.write(b"P4\n%d %d\n" % (w, h))
        f.write(np.packbits(ink, axis=1).tobytes())
    with open(os.path.join(DATA, "text-lines.txt"), "w") as f:
        f.write("# top bottom font text (rendered by recognition/ocr/training/make_text_lines.py)\n")
        f.write("\n".join(rows) + "\n")


if __name__ == "__main__":
    main()
