#!/usr/bin/env python3
"""Writes the small score files of the 1.x generation (versions below 512)
that the score tests and the fuzz seeds use: one_x_264.qvf, one_x_285.qvf
and one_x_299.qvf, byte for byte from the layout the importer reads.

Each file holds one part of two staves, pages of one line each, every line
two bars.  The first line opens with a treble clef on staff 1, a bass clef
on staff 2, a key of one sharp and 3/4; bar 1 holds three quarter notes
(the last tied into bar 2), every later bar a dotted half, the last of a
line tied into the next line.  Staff 2 holds a whole rest in each bar.
The first barline is a double bar (1.x code 131), the one in the middle
of the second line an end-of-repeat bar (code 134).  A text "Allegro" stands on staff 1 and the
first note carries the lyric syllables "la-" / "lu" (from version 266 on).
The pitches of the first bar's second and third notes come from a random
generator seeded with the version, so that each file differs; the first
note is always the G on the second line (staff step 134).

Run from anywhere: python3 make_1x_files.py [output folder]
"""
import os
import random
import struct
import sys

DPI = 300


def u8(v):
    return struct.pack(">B", v & 0xFF)


def u16(v):
    return struct.pack(">H", v & 0xFFFF)


def s16(v):
    return struct.pack(">h", v)


def u32(v):
    return struct.pack(">I", v & 0xFFFFFFFF)


def string(text):
    data = text.encode("latin-1")
    return u16(len(data)) + data


class Writer:
    def __init__(self, version, seed):
        self.v = version
        self.rng = random.Random(seed)

    # An element record: header and contents.
    def record(self, code, rect=(0, 0, 0, 0), body=b"", anchor=0, flags=0, slots=1):
        v = self.v
        out = code.encode("ascii")
        if v >= 285:
            out += u8(slots) + u8(flags) + s16(anchor)
        else:
            out += u8(slots & 0x7F) + u8(anchor)
        if code[3] not in "~^":
            out += b"".join(s16(c) for c in rect)
        return out + body

    def stem(self, duration, dots, up, voice, rest=False):
        v = self.v
        body = u8(duration) + u8(dots) + u8(0 if rest else (8 if up else 1)) + u8(voice) + u8(0) + u8(0)
        if v < 273:
            body += b"\0" * 3
        else:
            body += b"\0" * 5 + u8(0)
            if v > 288:
                body += b"\0" * 3
            if v > 292:
                body += b"\0"
            if v > 295:
                body += b"\0" * 4
        return body

    def note(self, step):
        v = self.v
        body = u8(0) + u8(step) + b"\0\0" + u8(0)
        body += b"\0" if v < 290 else b"\0\0"
        if v > 273:
            body += b"\0\0"
        return body

    def vertical(self, lyric=0):
        body = b"\0" * 6
        if self.v > 265:
            body += u16(lyric)
        return body

    def tie(self, symbol, y):
        v = self.v
        body = u16(symbol) + u8(0)
        for (px, py) in ((0, y), (10, y + 8), (30, y + 8), (40, y)):
            body += s16(px) + s16(py)
        body += b"\0" * 4
        if v > 293:
            body += s16(0)
        return body

    def event(self, x, duration, dots, step, lyric=0):
        """A vertical event with one stem (up) and its notehead."""
        return [self.record("vrte", (x, 0, x + 20, 40), self.vertical(lyric)),
                self.record("stem", (x, -30, x + 3, 30), self.stem(duration, dots, True, 0)),
                self.record("not~", body=self.note(step))]

    def barline(self, code):
        return b"\0" * 4 + u8(code) + u8(0) + u8(0) + u8(0)

    def text_block(self, with_texts):
        """The staff's text block and the references of its text and lyric."""
        if not with_texts or self.v <= 265:
            return b"", 0, 0
        block = bytearray()
        # Text entry: six unused bytes, the text, then length and style.
        start = len(block)
        block += b"\0" * 6 + "Allegro".encode("latin-1") + b"\0"
        mark_text = len(block)
        block += struct.pack("<H", mark_text - start) + struct.pack("<h", 1)
        # Lyric entry: five unused bytes, then kind and syllable pairs.
        start = len(block)
        block += b"\0" * 5 + bytes([14]) + b"la" + bytes([4]) + bytes([0]) + b"lu" + bytes([0])
        mark_lyric = len(block)
        block += struct.pack("<H", mark_lyric - start) + b"\0\0"
        size = len(block)
        return bytes(block), size - mark_text, size - mark_lyric

    def staff_block(self, staff, first_line, line_index):
        v = self.v
        recs = []
        block, text_ref, lyric_ref = self.text_block(staff == 0 and first_line)
        recs.append(self.record("sbeg", (0, 0, 0, 0)))
        if first_line:
            clef = 1 if staff == 0 else 2
            recs.append(self.record("clef", (10, -10, 60, 50), u8(clef) + u8(0)))
            recs.append(self.record("kysg", (60, 0, 90, 40), b"\0" * 4 + u8(16) + u8(1) + u8(0)))
            recs.append(self.record("tmsg", (90, 0, 120, 40), b"\0\0" + u8(3) + u8(4)))
        if staff == 0 and first_line:
            if text_ref:
                recs.append(self.record("text", (200, -60, 400, -30), u16(text_ref) + b"\0\0"))
            steps = [134, self.rng.randrange(128, 140), 136]
            for i, (x, step) in enumerate(zip((300, 550, 800), steps)):
                recs += self.event(x, 4, 0, step, lyric_ref if i == 0 else 0)
            recs.append(self.record("tieb", (800, 40, 1200, 50), self.tie(7, 45)))
            recs.append(self.record("barl", (1000, 0, 1002, 40), self.barline(131)))
            recs += self.event(1200, 3, 1, 136)
            recs.append(self.record("tie-", (800, 40, 1200, 50), self.tie(7, 45)))
            recs.append(self.record("tieb", (1200, 40, 2100, 50), self.tie(8, 45)))
        elif staff == 0:
            # A later line opens with a barline record: the previous line's
            # closing barline becomes its opening one.
            recs.append(self.record("barl", (0, 0, 2, 40), self.barline(0)))
            recs += self.event(300, 3, 1, 136)
            recs.append(self.record("tie-", (0, 40, 300, 50), self.tie(8, 45)))
            recs.append(self.record("barl", (1000, 0, 1002, 40), self.barline(134 if line_index == 1 else 0)))
            recs += self.event(1200, 3, 1, 138)
        else:
            for x in (500, 1500):
                recs.append(self.record("vrte", (x, 0, x + 20, 40), self.vertical()))
                recs.append(self.record("stem", (x, 10, x + 20, 20), self.stem(2, 0, False, 0, rest=True)))
                if x == 500:
                    recs.append(self.record("barl", (1000, 0, 1002, 40), self.barline(0)))
        recs.append(self.record("send", (0, 0, 0, 0)))
        slots = len(recs)
        # One record after the staff's end is read and dropped.
        recs.append(self.record("dyns", (0, 0, 0, 0), u8(3) + u8(0)))
        out = u16(0) + u16(100) + u16(200 + 300 * staff) + u16(2100) + u16(240 + 300 * staff)
        if v > 278:
            out += u16(0)
        out += b"\0" * 4 + u16(0) * 3 + u16(slots)
        if v > 265:
            out += u16(len(block))
        return out + b"".join(recs) + block

    def line(self, first_line, line_index):
        v = self.v
        out = u16(0) + u16(0) + u16(0) + u16(2)
        for staff in range(2):
            out += u8(staff) + u8(0) + u8(0) + b"\0" * 4
            if v < 273:
                out += b"\0" * 4
            out += u16(200 + 300 * staff) + u16(0)
        out += b"\0" * 8 + u16(0)
        for staff in range(2):
            out += self.staff_block(staff, first_line, line_index)
        return out

    def old_system_block(self):
        return u32(0) + u16(0) if self.v < 276 else b""

    def part(self, pages):
        v = self.v
        out = b"\0" * 4 + b"\0" * 22 + self.old_system_block() + b"\0" * 4
        out += u16(2)
        for staff in range(2):
            out += b"\0" * 3 + u8(0) + u8(40 if staff else 0) + u8(0) + u8(0)
            if v < 273:
                out += b"\0" * 4
            out += u16(0) + u16(0)
        for staff in range(2):
            if v > 275:
                out += s16(-1)
            out += string("Right hand" if staff == 0 else "Left hand") + string("R.H." if staff == 0 else "L.H.")
        if v > 275:
            out += b"\0" * ((36 if v >= 288 else 32) * 40)
        if v > 281:
            out += b"\0"
        if v > 282:
            out += b"\0"
        out += string("Piano") + string("")
        out += u16(pages)
        for page in range(pages):
            out += u16(0)
            # Page record: orientation, resolution and lengths in pixels.
            out += u16(0) + u16(0) + u16(0) + u16(DPI) + u16(0)
            out += u16(2550) + u16(3300) + u16(75) + u16(75) + u16(75) + u16(75)
            out += string("") + u16(0) + u16(1)
            out += self.line(page == 0, page)
        return out

    def file(self, pages=2):
        v = self.v
        out = b"QVF " + u16(v)
        if v > 266:
            styles = 2 if v <= 297 else 6
            out += u16(styles)
            for i in range(styles):
                name = ("Style %d" % i).encode("latin-1").ljust(64, b"\0")
                font = struct.pack("<5i", 40 + i, 7, 0, 0, 400) + bytes(8) + b"Times".ljust(32, b"\0")
                out += name + font + struct.pack("<2I", 0xFF, 0)
        out += u16(1) + u16(0) + u16(40)  # staff sizes: 40 pixels top to bottom
        out += u16(0) + u16(0)  # instrument templates: none
        if v > 291:
            out += string("")  # drum patterns
        out += b"\0" * 22 + self.old_system_block()
        out += u16(1) + string("Old Tune") + string("Anon.")
        if v > 285:
            out += u16(0)
        out += u16(0)
        if v > 264:
            out += u16(0)
        if v > 270:
            out += u16(3) + b"\0\0\0"
        if v > 275:
            out += b"\0" * 518
        if v > 286:
            out += b"\0" * 33
        return out + self.part(pages)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for version in (264, 285, 299):
        with open(os.path.join(folder, "one_x_%d.qvf" % version), "wb") as f:
            f.write(Writer(version, seed=version).file())


if __name__ == "__main__":
    main()
