#!/usr/bin/python3
"""Builds the music font Marcanto11.ttf.

Usage: make-music-font.py EMMENTALER_OTF LIBERATION_SERIF_BOLD_TTF OUT_TTF

Every symbol of the score is one character of this font, reached through the
private-use code U+F000 + code (and, in the Macintosh byte table, through the
byte itself). The shapes come from the OFL-licensed Emmentaler (20-point
optical size) and, for the letters and digits of the rehearsal marks, from
Liberation Serif Bold; a few are drawn here from rectangles and polygons.

Scale: 2048 units to the em, one staff space S = 320 units, so the em is
6.4 staff spaces (the height the drawing code asks for is S x 480 / 75).
Emmentaler-20 has S = 250 units: its glyphs are scaled by 1.28.

Each glyph is placed where the drawing code expects it (the comments of the
recipe table say where); glyphs drawn left- or right-aligned have their ink
from x = 0 and an advance equal to the ink width.

The output is byte-for-byte the same on every build (the head dates are
pinned, or taken from SOURCE_DATE_EPOCH).
"""

import os
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.boundsPen import BoundsPen
from fontTools.pens.cu2quPen import Cu2QuPen
from fontTools.pens.recordingPen import RecordingPen
from fontTools.pens.transformPen import TransformPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables._c_m_a_p import cmap_format_0

UPM = 2048
S = 320.0
EMM = S / 250.0  # Emmentaler-20 units to ours
FAMILY = "Marcanto11"
VERSION = "Version 11.000"
EPOCH_1904 = 2082844800  # seconds from 1904 to 1970

COPYRIGHT = (
    "Glyph outlines derived from Emmentaler, Copyright (c) 1996-2017 The LilyPond authors; "
    "letters and digits derived from Liberation Serif, "
    "Copyright (c) 2012 Red Hat, Inc. Modified Version under the "
    "SIL Open Font License 1.1."
)
LICENSE = ("This Font Software is licensed under the SIL Open Font License, Version 1.1. "
           "The license text is in OFL.txt beside the font's generator.")
LICENSE_URL = "https://openfontlicense.org"


# ---------------------------------------------------------------------------
# Parts: each draws into a pen in our units (y up), with the source fonts'
# contour orientation (outer contours counter-clockwise).

class Sources:
    def __init__(self, emmentaler, liberation):
        self.emm = TTFont(emmentaler)
        self.lib = TTFont(liberation)
        self.emm_glyphs = self.emm.getGlyphSet()
        self.lib_glyphs = self.lib.getGlyphSet()
        self.lib_cmap = self.lib.getBestCmap()
        self.lib_scale = 1.0 / self.lib["head"].unitsPerEm

    def emm_advance(self, name):
        return self.emm_glyphs[name].width * EMM


def glyph_part(name, scale=1.0, dx=0.0, dy=0.0, sy=None):
    """An Emmentaler glyph scaled by `scale` (x) and `sy` (y, default the
    same), moved by (dx, dy) staff spaces after scaling."""
    def draw(src, pen):
        kx = EMM * scale
        ky = EMM * (scale if sy is None else sy)
        src.emm_glyphs[name].draw(TransformPen(pen, (kx, 0, 0, ky, dx * S, dy * S)))
    return draw


def text_part(char, height, cx, cy):
    """A Liberation Serif Bold character with ink `height` staff spaces tall,
    its ink centred on (cx, cy) staff spaces."""
    def draw(src, pen):
        glyph = src.lib_glyphs[src.lib_cmap[ord(char)]]
        bp = BoundsPen(src.lib_glyphs)
        glyph.draw(bp)
        x0, y0, x1, y1 = bp.bounds
        k = height * S / (y1 - y0)
        ox = cx * S - (x0 + x1) / 2 * k
        oy = cy * S - (y0 + y1) / 2 * k
        glyph.draw(TransformPen(pen, (k, 0, 0, k, ox, oy)))
    return draw


def polygon(points, outer=True):
    """A closed polygon through points given in staff spaces, counter-
    clockwise (an outer contour) or clockwise (a hole)."""
    pts = [(x * S, y * S) for x, y in points]
    area = sum(pts[i][0] * pts[i - 1][1] - pts[i - 1][0] * pts[i][1] for i in range(len(pts)))
    counter_clockwise = area < 0
    if counter_clockwise != outer:
        pts = list(reversed(pts))

    def draw(src, pen):
        pen.moveTo(pts[0])
        for p in pts[1:]:
            pen.lineTo(p)
        pen.closePath()
    return draw


def rect(x0, y0, x1, y1, outer=True):
    return polygon([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], outer)


def frame(x0, y0, x1, y1, stroke):
    return [rect(x0, y0, x1, y1), rect(x0 + stroke, y0 + stroke, x1 - stroke, y1 - stroke, False)]


# ---------------------------------------------------------------------------
# Placement. Vertical: ("shift", v) adds v staff spaces to the source's own
# position (glyphs whose origin is meaningful: clefs, flags, rests,
# accidentals); ("centre", v) puts the ink's vertical centre at v; ("bottom",
# v) puts the ink's bottom at v. Horizontal: "ink" (lsb 0, advance = ink
# width), ("centred", a) symmetric bearings and advance a staff spaces,
# ("keep", a) the x positions as built and advance a.

class Recipe:
    def __init__(self, parts, vertical=("shift", 0.0), horizontal="ink"):
        self.parts = parts if isinstance(parts, list) else [parts]
        self.vertical = vertical
        self.horizontal = horizontal


def build_glyph(src, recipe):
    rec = RecordingPen()
    for part in recipe.parts:
        part(src, rec)
    bp = BoundsPen(None)
    rec.replay(bp)
    x0, y0, x1, y1 = bp.bounds
    kind, v = recipe.vertical
    if kind == "shift":
        oy = v * S
    elif kind == "centre":
        oy = v * S - (y0 + y1) / 2
    else:  # bottom
        oy = v * S - y0
    h = recipe.horizontal
    if h == "ink":
        ox, advance = -x0, x1 - x0
    elif h[0] == "centred":
        advance = h[1] * S
        ox = (advance - (x1 - x0)) / 2 - x0
    elif h[0] == "keep":
        ox, advance = 0.0, h[1] * S
    else:  # ("ink+", a): ink from 0, advance a staff spaces
        ox, advance = -x0, h[1] * S
    tt = TTGlyphPen(None)
    rec.replay(TransformPen(Cu2QuPen(tt, 1.0, reverse_direction=True), (1, 0, 0, 1, ox, oy)))
    glyph = tt.glyph()
    return glyph, int(round(advance))


# ---------------------------------------------------------------------------
# The recipe table: character code -> recipe.

ACCIDENTALS = [  # sharp, double sharp, flat, double flat, natural
    "accidentals.sharp", "accidentals.doublesharp", "accidentals.flat",
    "accidentals.flatflat", "accidentals.natural"]


def accidental_parts(src, name, scale, parens):
    if not parens:
        return [glyph_part(name, scale)]
    k = scale
    left = "accidentals.leftparen"
    right = "accidentals.rightparen"
    gap = 0.05
    wl = src.emm_advance(left) * k / S
    wa = src.emm_advance(name) * k / S
    return [glyph_part(left, k), glyph_part(name, k, dx=wl + gap),
            glyph_part(right, k, dx=wl + gap + wa + gap)]


def tempo_note(head):
    """A notehead centred S/2 above the baseline with a stem 0.13 S wide
    rising to 4 S at its right edge; the advance ends at the stem's left
    edge, where the flag character is drawn."""
    def parts(src):
        w = src.emm_advance(head) / S
        return Recipe([glyph_part(head, dy=0.5), rect(w - 0.13, 0.5, w, 4.0)],
                      ("shift", 0.0), ("keep", w - 0.13))
    return parts


def tremolo(strokes):
    parts = []
    for k in range(strokes):
        c = 0.65 + 0.5 * k
        parts.append(polygon([(0, c - 0.125 - 0.15), (1.2, c - 0.125 + 0.15),
                              (1.2, c + 0.125 + 0.15), (0, c + 0.125 - 0.15)]))
    return Recipe(parts, ("shift", 0.0))


def rehearsal(label):
    width = 2.6
    parts = frame(0, 0, width, 2.6, 0.15)
    parts.append(text_part(label, 1.45, width / 2, 1.3) if len(label) == 1 else None)
    if len(label) == 2:
        parts[-1] = text_part(label[0], 1.45, width / 2 - 0.45, 1.3)
        parts.append(text_part(label[1], 1.45, width / 2 + 0.45, 1.3))
    return Recipe(parts, ("shift", 0.0))


def trill_with(accidental):
    def parts(src):
        trill = glyph_part("scripts.trill", 0.7)
        rec = RecordingPen()
        trill(src, rec)
        bp = BoundsPen(None)
        rec.replay(bp)
        tx0, _, tx1, ty1 = bp.bounds
        k = 0.45
        acc = src.emm_glyphs[accidental]
        abp = BoundsPen(src.emm_glyphs)
        acc.draw(abp)
        ax0, ay0, ax1, _ = abp.bounds
        dx = ((tx0 + tx1) / 2 - (ax0 + ax1) / 2 * EMM * k) / S
        dy = (ty1 - ay0 * EMM * k) / S + 0.2
        return Recipe([trill, glyph_part(accidental, k, dx=dx, dy=dy)], ("bottom", 0.0))
    return parts


def recipes(src):
    r = {}
    r[4] = Recipe(glyph_part("scripts.rcomma"), ("centre", 0.0))
    r[7] = Recipe(glyph_part("brackettips.up", 2.0 / 3.0), ("shift", 0.0), ("keep", 0.0))
    r[8] = Recipe(glyph_part("brackettips.down", 2.0 / 3.0), ("shift", 0.0), ("keep", 0.0))
    digits = ["zero", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine"]
    for d, name in enumerate(digits):
        r[9 + d] = Recipe(glyph_part(name, 0.5), ("bottom", 0.0))   # small digits, 1 S tall
        r[19 + d] = Recipe(glyph_part(name), ("bottom", 0.0))       # time digits, 0 to 2 S
    r[29] = Recipe(glyph_part("flags.u3", 0.5))                     # grace flags: tip on the
    r[30] = Recipe(glyph_part("flags.d3", 0.5))                     # baseline
    r[33] = tempo_note("noteheads.s2")(src)
    r[35] = tempo_note("noteheads.s1")(src)
    r[37] = Recipe(glyph_part("dots.dot"), ("centre", 1.0 / 3.0), ("centred", 0.75))
    r[39] = Recipe(glyph_part("noteheads.s0"), ("centre", 0.5))
    r[40] = Recipe(glyph_part("noteheads.sM1"), ("centre", 0.75))
    for n in range(5):
        r[41 + n] = Recipe(glyph_part("flags.u%d" % (3 + n)), ("shift", 3.0))
        r[55 + n] = Recipe(glyph_part("flags.d%d" % (3 + n)), ("shift", 0.5))
    r[46] = Recipe(glyph_part("pedal.Ped"), ("bottom", 0.0))
    r[60] = Recipe(glyph_part("pedal.*"), ("bottom", 0.0))
    r[48] = Recipe(glyph_part("noteheads.s2"), ("centre", 0.5))
    r[50] = Recipe(glyph_part("noteheads.s1"), ("centre", 0.5))
    r[51] = Recipe(glyph_part("scripts.tenuto"), ("centre", 1.0 / 3.0))
    r[52] = Recipe(glyph_part("scripts.umarcato"), ("bottom", 0.0))
    r[53] = Recipe(glyph_part("scripts.dmarcato"), ("bottom", 0.0))
    r[54] = Recipe(glyph_part("scripts.sforzato"), ("centre", 0.5))
    r[62] = Recipe(glyph_part("noteheads.s2", 0.5), ("centre", 0.25))
    # The wave's period is its advance; its ink overhangs into the next copy.
    r[65] = Recipe(glyph_part("scripts.trill_element"), ("centre", 0.0), ("keep", 1.0))
    # Two periods of the arpeggio wiggle stretched to 2.35 S, from the baseline up.
    r[67] = Recipe([glyph_part("scripts.arpeggio", 0.91, sy=1.175),
                    glyph_part("scripts.arpeggio", 0.91, dy=1.175 * 250 * EMM / S, sy=1.175)],
                   ("shift", 0.0))
    rests = [(68, "rests.0", 0), (69, "rests.M1", 0), (70, "rests.1", 0), (71, "rests.2", 1.5),
             (72, "rests.3", 1), (73, "rests.4", 1.5), (74, "rests.5", 1.5), (75, "rests.6", 1.5),
             (76, "rests.7", 2)]
    for code, name, shift in rests:
        r[code] = Recipe(glyph_part(name), ("shift", shift))
    r[77] = Recipe(glyph_part("timesig.C44"), ("centre", 1.0))
    r[78] = Recipe(glyph_part("timesig.C22"), ("centre", 1.0))
    for i, name in enumerate(["clefs.G_change", "clefs.F_change", "clefs.C_change",
                              "clefs.G", "clefs.F", "clefs.C"]):
        r[79 + i] = Recipe(glyph_part(name))                        # baseline = the clef's line
    for i, name in enumerate(ACCIDENTALS):
        r[85 + i] = Recipe(accidental_parts(src, name, 0.9, False))
        r[129 + i] = Recipe(accidental_parts(src, name, 0.9, True))
        r[134 + i] = Recipe(accidental_parts(src, name, 0.45, False))
        r[139 + i] = Recipe(accidental_parts(src, name, 0.45, True))
    r[90] = Recipe(glyph_part("scripts.prall"), ("bottom", 0.0))
    r[91] = Recipe(glyph_part("scripts.mordent"), ("bottom", 0.0))
    r[92] = Recipe(glyph_part("scripts.turn"), ("bottom", 0.0))
    r[93] = Recipe(glyph_part("scripts.dfermata"), ("bottom", 0.0))
    r[95] = Recipe(glyph_part("scripts.ufermata"), ("bottom", 0.0))
    # Multi-measure rest: an H-bar 4 S wide, the bar centred 3 S / 4 up.
    r[94] = Recipe([rect(0, 0.5, 4.0, 1.0), rect(0, -0.25, 0.15, 1.75),
                    rect(3.85, -0.25, 4.0, 1.75)])
    r[96] = Recipe(glyph_part("scripts.coda", 1 / 1.2), ("bottom", 0.0))
    r[97] = Recipe(glyph_part("scripts.segno", 1 / 1.2), ("bottom", 0.0))
    for n in range(10):
        r[98 + n] = rehearsal(str(n + 1))
        r[155 + n] = rehearsal(chr(ord("A") + n))
    # Repeat last bar: a slash between two dots, centred on the baseline.
    dot = 112 * EMM / S
    r[108] = Recipe([polygon([(0.2, -1.0), (0.7, -1.0), (1.9, 1.0), (1.4, 1.0)]),
                     glyph_part("dots.dot", dx=0.0, dy=0.45),
                     glyph_part("dots.dot", dx=2.1 - dot, dy=-0.45)], ("centre", 0.0))
    for n in range(1, 5):
        r[111 + n] = tremolo(n)
    for code, acc in [(124, None), (125, "accidentals.sharp"), (126, "accidentals.flat"),
                      (127, "accidentals.natural")]:
        r[code] = (Recipe(glyph_part("scripts.trill", 0.7), ("bottom", 0.0)) if acc is None
                   else trill_with(acc)(src))
    r[146] = Recipe(glyph_part("scripts.downbow", 0.75), ("bottom", 0.0))
    r[147] = Recipe(glyph_part("scripts.upbow", 0.6), ("bottom", 0.0))
    r[148] = Recipe(glyph_part("clefs.percussion"), ("centre", 0.0))
    for code, name in [(149, "flags.u4"), (150, "flags.d4"), (151, "flags.u5"), (152, "flags.d5")]:
        r[code] = Recipe(glyph_part(name, 0.5))
    for i, name in enumerate(["noteheads.s2cross", "noteheads.s0harmonic", "noteheads.s2do",
                              "noteheads.s2slash", "noteheads.s2xcircle"]):
        r[165 + i] = Recipe(glyph_part(name), ("centre", 0.5))
    return r


# ---------------------------------------------------------------------------

def notdef():
    tt = TTGlyphPen(None)
    for part in frame(0.1, 0, 1.9, 2.5, 0.15):
        part(None, TransformPen(Cu2QuPen(tt, 1.0, reverse_direction=True), (1, 0, 0, 1, 0, 0)))
    return tt.glyph(), int(2.0 * S)


def main(argv):
    if len(argv) != 4:
        sys.stderr.write(__doc__)
        return 2
    src = Sources(argv[1], argv[2])
    table = recipes(src)
    order = [".notdef"]
    glyphs = {}
    metrics = {}
    glyphs[".notdef"], adv = notdef()
    metrics[".notdef"] = (adv, 0)
    cmap = {}
    for code in sorted(table):
        name = "m%03d" % code
        glyph, advance = build_glyph(src, table[code])
        order.append(name)
        glyphs[name] = glyph
        metrics[name] = (advance, 0)
        cmap[0xF000 + code] = name
    fb = FontBuilder(UPM, isTTF=True)
    fb.setupGlyphOrder(order)
    fb.setupCharacterMap(cmap)
    fb.setupGlyf(glyphs)
    glyf = fb.font["glyf"]
    ymin, ymax = 0, 0
    for name in order:
        g = glyf[name]
        g.recalcBounds(glyf)
        lsb = getattr(g, "xMin", 0) if g.numberOfContours else 0
        metrics[name] = (metrics[name][0], lsb)
        if g.numberOfContours:
            ymin = min(ymin, g.yMin)
            ymax = max(ymax, g.yMax)
    fb.setupHorizontalMetrics(metrics)
    fb.setupHorizontalHeader(ascent=ymax, descent=ymin)
    fb.setupNameTable({
        "copyright": COPYRIGHT,
        "familyName": FAMILY,
        "styleName": "Regular",
        "uniqueFontIdentifier": FAMILY + " Regular " + VERSION,
        "fullName": FAMILY,
        "version": VERSION,
        "psName": FAMILY + "-Regular",
        "licenseDescription": LICENSE,
        "licenseInfoURL": LICENSE_URL,
    })
    fb.setupOS2(sTypoAscender=ymax, sTypoDescender=ymin, sTypoLineGap=0,
                usWinAscent=ymax, usWinDescent=-ymin, fsType=0,
                achVendID="NONE", usWeightClass=400)
    fb.setupPost()
    # The byte table: each code reaches its glyph directly.
    mac = cmap_format_0(0)
    mac.platformID, mac.platEncID, mac.language = 1, 0, 0
    mac.cmap = {code - 0xF000: name for code, name in cmap.items()}
    fb.font["cmap"].tables.append(mac)
    fb.font["cmap"].tables.sort(key=lambda t: (t.platformID, t.platEncID))
    epoch = int(os.environ.get("SOURCE_DATE_EPOCH", "1767225600"))
    fb.font["head"].created = epoch + EPOCH_1904
    fb.font["head"].modified = epoch + EPOCH_1904
    fb.font["head"].fontRevision = 11.0
    fb.font.recalcTimestamp = False
    fb.save(argv[3])
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
