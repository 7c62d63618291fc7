#!/usr/bin/env python3
"""Writes the small score files of the 1.x generation (versions below 512)
that the score tests and the fuzz seeds use: one_x_264.qvf, one_x_285.qvf,
one_x_299.qvf and one_x_cross_staff.qvf, byte for byte from the layout the importer reads.

Each file holds one part of two staves, three pages of one line each,
every line two bars.  The first line opens with a treble clef on staff 1, a bass clef
on staff 2, a key of one sharp and 3/4; bar 1 holds three quarter notes
(the last tied into bar 2), every later bar a dotted half, the last of a
line tied into the next line.  Staff 2 holds a whole rest in each bar.
The first barline is a double bar (1.x code 131), the one in the middle
of the second line an end-of-repeat bar (code 134).  A text "Allegro" stands on staff 1 and the
first note carries the lyric syllables "la-" / "lu" (from version 266 on).
The pitches of the first bar's second and third notes come from a random
generator seeded with the version, so that each file differs; the first
note is always the G on the second line (staff step 134).

The third line carries the symbols, spanners and marks of the generation,
each in the layout of the file's version (see symbols_staff).  A fourth
file, one_x_cross_staff.qvf (version 299), carries in its third line a
beam whose stems lie on both staves instead (see cross_staff).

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


# The MIDI programs of the voices of each staff.
PROGRAMS = ((0, 6, 19, 73), (40, 41, 42, 127))


class Writer:
    def __init__(self, version, seed, cross=False):
        self.v = version
        self.rng = random.Random(seed)
        self.cross = cross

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

    def stem(self, duration, dots, up, voice, rest=False, marks=(0, 0, 0, 0, 0, 0)):
        """A stem or rest; marks are the six articulation bytes (only the
        first is stored below version 273)."""
        v = self.v
        body = u8(duration) + u8(dots) + u8(0 if rest else (8 if up else 1)) + u8(voice) + u8(0) + u8(marks[0])
        if v < 273:
            body += b"\0" * 3
        else:
            body += bytes(marks[1:6]) + u8(0)
            if v > 288:
                body += b"\0" * 3
            if v > 292:
                body += b"\0"
            if v > 295:
                body += b"\0" * 4
        return body

    def note(self, step, accidental=0):
        v = self.v
        body = u8(0) + u8(step) + b"\0\0" + u8(accidental)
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

    def event(self, x, duration, dots, step, lyric=0, code="vrte", top=-30, marks=(0, 0, 0, 0, 0, 0), accidental=0):
        """A vertical event with one stem (up) and its notehead."""
        return [self.record(code, (x, 0, x + 20, 40), self.vertical(lyric)),
                self.record("stem", (x, top, x + 3, 30), self.stem(duration, dots, True, 0, marks=marks)),
                self.record("not~", body=self.note(step, accidental))]

    def voice(self, above):
        """A voice field (0) present only above the given version."""
        return s16(0) if self.v > above else b""

    def beam(self, symbol, left, right):
        body = u16(symbol) + b"\0\0"
        if self.v >= 280:
            body += u16(left) + u16(right)
        return body

    def tuplet(self, symbol, numerator, denominator):
        body = u16(symbol) + b"\0\0"
        if self.v >= 280:
            body += u16(0) + u16(0)
        return body + u8(numerator) + u8(denominator) + b"\0" * 4

    def slur(self, symbol, points):
        body = u16(symbol) + u8(0)
        for (px, py) in points:
            body += s16(px) + s16(py)
        body += b"\0" * 4 + self.voice(290)
        if self.v > 294:
            body += u8(0)
        return body

    def line_spanner(self, code, symbol, value, voiced):
        """Accelerando, crescendo, ritardando and octave lines."""
        v = self.v
        body = u16(symbol) + u16(0) + (u8(value) if v < 278 else u16(value))
        if code in ("acct", "cres") and v > 289:
            body += u16(0)
        if code == "ritt" and v > 296:
            body += u16(0)
        if voiced:
            body += self.voice(290)
        return body

    def line_point(self, code):
        """An intermediate point of a line spanner (read and not used)."""
        v = self.v
        body = u16(0) * 3
        if v < 278:
            body += u8(0)
        if v > 283:
            body += u16(0)
        if code in ("acc^", "cre^") and v > 289:
            body += u16(0)
        if code == "rit^" and v > 296:
            body += u16(0)
        if code in ("cre^", "all^") and v > 290:
            body += s16(0)
        return body

    def trill(self, symbol, accidental):
        body = u16(symbol) + u8(accidental)
        if self.v == 291:
            body += s16(0)
        elif self.v > 291:
            body += u8(0) + s16(0)
        return body

    def hairpin(self, symbol, kind):
        body = u16(symbol) + u8(kind)
        if self.v > 289:
            body += u8(0)
        return body + self.voice(290)

    def pedal_line(self, symbol, steps, kind):
        return u16(symbol) + (u8(steps) if self.v < 275 else u16(steps)) + u8(kind)

    def pedal_step(self, symbol, index, code, x):
        """A step of a pedal line: "ped~" in the older layout."""
        if self.v < 275:
            return self.record("ped~", body=u16(symbol) + u8(index) + u8(code) + s16(x))
        return self.record("ped^", body=s16(x) + u16(symbol) + u16(index) + u8(code))

    def arpeggio(self, symbol, kind):
        body = u16(symbol) + b"\0\0" + u8(kind)
        if self.v > 298:
            body += u8(2)
        return body

    def chord(self):
        """G minor 7 without a diagram, as the chord record of current
        files: root, bass, kind, extension and alteration (strings), grid
        size and position."""
        return u8(5) + u8(0) + string("m") + string("7") + string("") + u8(0) + u8(0)

    def tempo_word(self, code):
        return u8(code) + u8(0) + (u32(0) if self.v > 289 else b"")

    def cross_staff(self, staff):
        """The third line of the cross-staff file: a beam begun on an eighth
        of the upper staff (x 200) that eighths of the lower staff join at
        x 300 (one note) and x 400 (two notes, the second after the beam
        reference); the lower staff's quarter at x 750 names the beam too,
        but the upper staff's event there has its voice taken."""
        R = self.record
        recs = [R("sbeg")]
        if staff == 0:
            recs.append(R("barl", (0, 0, 2, 40), self.barline(0)))
            recs += self.event(200, 5, 0, 134)
            recs.append(R("beam", (200, -30, 403, -20), self.beam(21, 200, 403)))
            recs += self.event(750, 4, 0, 134)
            recs.append(R("barl", (1000, 0, 1002, 40), self.barline(0)))
            recs += self.event(1200, 3, 1, 136)
            return recs
        recs += self.event(300, 5, 0, 128, top=-60)
        recs.append(R("bea~", body=self.beam(21, 0, 0)[:4]))
        recs += self.event(400, 5, 0, 130, top=-60)
        recs.append(R("bea~", body=self.beam(21, 0, 0)[:4]))
        recs.append(R("not~", body=self.note(132)))
        recs += self.event(750, 4, 0, 128, top=-60)
        recs.append(R("bea~", body=self.beam(21, 0, 0)[:4]))
        recs.append(R("barl", (1000, 0, 1002, 40), self.barline(0)))
        recs.append(R("vrte", (1500, 0, 1520, 40), self.vertical()))
        recs.append(R("stem", (1500, 10, 1520, 20), self.stem(2, 0, False, 0, rest=True)))
        return recs

    def symbols_staff(self, staff):
        """The records of the third line: beams, a triplet, a slur, a
        hairpin, marks, a chord symbol, jumps and an arpeggio in its first
        bar; a grace note, a trill, a pedal line, line spanners and simple
        symbols in its second."""
        R = self.record
        recs = [R("sbeg")]
        if staff == 1:
            recs.append(R("vrte", (500, 0, 520, 40), self.vertical()))
            recs.append(R("stem", (500, 10, 520, 20), self.stem(2, 0, False, 0, rest=True)))
            recs.append(R("vrte", (750, 0, 770, 40), self.vertical()))
            recs.append(R("stem", (750, 10, 753, 70), self.stem(4, 0, False, 0)))
            recs.append(R("not~", body=self.note(128)))
            recs.append(R("arpg", (740, 0, 745, 40), self.arpeggio(3, 1)))
            recs.append(R("barl", (1000, 0, 1002, 40), self.barline(0)))
            recs.append(R("vrte", (1500, 0, 1520, 40), self.vertical()))
            recs.append(R("stem", (1500, 10, 1520, 20), self.stem(2, 0, False, 0, rest=True)))
            recs.append(R("repe", (1400, -20, 1600, -10), u8(10) + u8(0)))
            return recs
        recs.append(R("barl", (0, 0, 2, 40), self.barline(0)))
        recs.append(R("repe", (20, -90, 40, -70), u8(6) + u8(0)))
        recs.append(R("temk", (100, -80, 150, -50), u16(4) + u16(96)))
        recs.append(R("temp", (100, -110, 150, -90), self.tempo_word(3)))
        recs.append(R("dyns", (150, 55, 180, 75), u8(5) + u8(0)))
        # Two beamed eighths: staccato above and accent below, a sharp.
        recs += self.event(200, 5, 0, 134, marks=(128 | 8 | 4, 0, 0, 0, 0, 0), accidental=128)
        recs.append(R("beam", (200, -30, 303, -20), self.beam(1, 200, 303)))
        recs += self.event(300, 5, 0, 135, top=-36)
        recs.append(R("bea~", body=self.beam(1, 0, 0)[:4]))
        # A triplet of eighths, its end carried to the third.
        recs += self.event(400, 5, 0, 136)
        recs.append(R("tupl", (400, -60, 620, -40), self.tuplet(2, 3, 2)))
        recs.append(R("guch", (400, -100, 440, -80), self.chord()))
        recs += self.event(500, 5, 0, 136)
        recs += self.event(600, 5, 0, 136)
        recs.append(R("tup~", body=u16(2) + b"\0" * 6))
        # A quarter with a fermata (and, from version 273, a turn below,
        # a mordent above, two tremolo strokes and an up-bow).
        recs += self.event(750, 4, 0, 134, marks=(0, 128, 0, 128 | 64, 64 | 3, 2))
        recs.append(R("arpg", (740, -5, 745, 35), self.arpeggio(3, 1)))
        if self.v >= 266:
            slur_points = ((200, -20), (300, -35), (660, -35), (760, -20))
        else:
            # The older layout stores only the ends, as points 3 and 4.
            slur_points = ((0, 0), (0, 0), (760, -20), (200, -20))
        recs.append(R("slur", (200, -40, 760, -10), self.slur(4, slur_points)))
        recs.append(R("dyna", (200, 50, 750, 70), self.hairpin(5, 1)))
        recs.append(R("barl", (1000, 0, 1002, 40), self.barline(0)))
        recs += self.event(1150, 5, 0, 137, code="grcn")
        recs += self.event(1200, 3, 1, 136)
        recs.append(R("tril", (1200, -50, 1800, -40), self.trill(6, 2)))
        recs.append(R("tri-", (1800, -50, 1810, -40), u16(6) + u8(0) + self.voice(290)))
        recs.append(R("pedd", (1200, 80, 1900, 100), self.pedal_line(7, 3, 16)))
        recs.append(self.pedal_step(7, 0, 16, 300))
        recs.append(R("all8", (1200, -140, 1900, -120), self.line_spanner("all8", 8, 4096 if self.v >= 278 else 1, True)))
        recs.append(R("all^", body=self.line_point("all^")))
        recs.append(R("cres", (1300, 110, 1600, 130), self.line_spanner("cres", 9, 1, True)))
        recs.append(R("cre^", body=self.line_point("cre^")))
        recs.append(R("acct", (1300, -170, 1600, -150), self.line_spanner("acct", 10, 4, False)))
        recs.append(R("ritt", (1620, -170, 1900, -150), self.line_spanner("ritt", 11, 0, False)))
        recs.append(R("rit^", body=self.line_point("rit^")))
        recs.append(R("fing", (1250, -200, 1280, -180), u8(2)))
        recs.append(R("brth", (1700, -20, 1710, -10), u8(0), flags=2))
        recs.append(R("pedl", (1210, 100, 1230, 120), u8(1)))
        recs.append(R("rept", (1900, 0, 1910, 40), u16(0) + u8(0)))
        recs.append(R("repe", (1950, -90, 1990, -70), u8(8) + u8(0)))
        return recs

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
        if line_index == 2:
            recs = self.cross_staff(staff) if self.cross else self.symbols_staff(staff)
        elif first_line:
            clef = 1 if staff == 0 else 2
            recs.append(self.record("clef", (10, -10, 60, 50), u8(clef) + u8(0)))
            recs.append(self.record("kysg", (60, 0, 90, 40), b"\0" * 4 + u8(16) + u8(1) + u8(0)))
            recs.append(self.record("tmsg", (90, 0, 120, 40), b"\0\0" + u8(3) + u8(4)))
        if line_index == 2:
            pass
        elif staff == 0 and first_line:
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
            # closing barline becomes its opening one. The second line names
            # its treble clef again.
            recs.append(self.record("barl", (0, 0, 2, 40), self.barline(0)))
            if line_index == 1:
                recs.append(self.record("clef", (10, -10, 60, 50), u8(1) + u8(0)))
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
            out += b"\0" * 3 + bytes(PROGRAMS[staff])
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

    def file(self, pages=3):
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
    with open(os.path.join(folder, "one_x_cross_staff.qvf"), "wb") as f:
        f.write(Writer(299, seed=299, cross=True).file())


if __name__ == "__main__":
    main()
