// The music font as the drawing code meets it: every code the glyph table can
// draw has ink, and the glyphs sit where the drawing rules expect them
// (noteheads centred half a staff space above the baseline, flag tips, the
// time-signature digits from 0 to 2 staff spaces, ...). The glyphs are drawn
// through a device context at a staff space of 50 pixels and measured.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "framework/drawing/CFont.h"
#include "framework/drawing/tests/DrawingCanvas.h"
#include "score-drawing/CMarcantoFont.h"

namespace {

const int kS = 50;          // staff space in pixels
const int kBaseline = 330;  // the baseline's row
const int kLeft = 60;       // the origin's column

// One glyph's ink in staff spaces: y upward from the baseline, x from the
// origin, and its advance.
struct Ink {
  bool any = false;
  double left = 0, right = 0, bottom = 0, top = 0, advance = 0;
  double yCentre() const { return (bottom + top) / 2; }
};

Ink measure(unsigned char code) {
  DrawingCanvas canvas(360, 500);
  CFont font;
  font.CreateFont(kS * 480 / 75, 0, 0, 0, 0, 0, 0, 0, SYMBOL_CHARSET, 0, 0, 0, 0, "Marcanto11");
  CDC& dc = canvas.dc();
  dc.SelectObject(&font);
  dc.SetTextAlign(TA_BASELINE | TA_LEFT);
  const char c = char(code);
  dc.TextOut(kLeft, kBaseline, &c, 1);
  Ink ink;
  ink.advance = double(dc.GetTextExtent(&c, 1).cx) / kS;
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
  plat::SyncPixelBuffer(canvas.bitmap().m_pPixels);
  for (int y = 0; y < canvas.height(); ++y)
    for (int x = 0; x < canvas.width(); ++x) {
      const uint8_t* p = canvas.bitmap().m_pPixels + (size_t(y) * canvas.width() + x) * 4;
      if (p[0] >= 128) continue;  // dark pixels only
      x0 = std::min(x0, x);
      x1 = std::max(x1, x);
      y0 = std::min(y0, y);
      y1 = std::max(y1, y);
    }
  if (x1 < 0) return ink;
  ink.any = true;
  // Pixel edges: a dark pixel row y covers [y, y + 1).
  ink.left = double(x0 - kLeft) / kS;
  ink.right = double(x1 + 1 - kLeft) / kS;
  ink.top = double(kBaseline - y0) / kS;
  ink.bottom = double(kBaseline - (y1 + 1)) / kS;
  return ink;
}

}  // namespace

TEST(MusicFont, EveryCodeTheGlyphTableDrawsHasInk) {
  std::set<int> codes = {33, 35};  // the tempo-mark notes
  for (int index = 0; index < CMarcantoFont::kGlyphs; ++index)
    if (index < 59 || index > 66) codes.insert(CMarcantoFont::Glyph(index));
  for (int code : codes) EXPECT_TRUE(measure(static_cast<unsigned char>(code)).any) << code;
}

TEST(MusicFont, GlyphsSitWhereTheDrawingRulesPutThem) {
  const double tol = 0.05;  // staff spaces (2.5 pixels)
  enum What { kCentre, kTop, kBottom, kHeight, kMinHeight, kAdvance, kMaxWidth };
  struct Row {
    int code;
    What what;
    double value;
    const char* rule;
  };
  const Row rows[] = {
      {48, kCentre, 0.5, "filled head: baseline (S + 1) / 2 below the line"},
      {50, kCentre, 0.5, "hollow head"},
      {39, kCentre, 0.5, "whole note"},
      {40, kCentre, 0.75, "breve: (S + 2) / 4 lower"},
      {62, kCentre, 0.25, "grace head at y + S / 4"},
      {165, kCentre, 0.5, "notehead type 1"},
      {41, kTop, 3.0, "up flag drawn at tip + 3 S"},
      {55, kBottom, 0.5, "down flag drawn at tip + S / 2"},
      {29, kTop, 0.0, "grace flag: tip on the baseline"},
      {85, kCentre, 0.0, "sharp centred on its pitch"},
      {85, kMaxWidth, 1.0, "key-signature sharps 1 S apart"},
      {37, kCentre, 1.0 / 3, "dot at y + S / 3"},
      {19, kBottom, 0.0, "time digit from the line"},
      {19, kTop, 2.0, "time digit to two spaces up"},
      {77, kCentre, 1.0, "common time drawn at middle line + S"},
      {94, kCentre, 0.75, "multi-measure rest at middle line + 3 S / 4"},
      {65, kAdvance, 1.0, "trill wave period"},
      {67, kMinHeight, 2.35, "arpeggio segment tiles every 2.35 S"},
      {68, kTop, 0.0, "whole rest hangs from its line"},
      {70, kBottom, 0.0, "half rest sits on its line"},
      {112, kCentre, 0.65, "one tremolo stroke"},
      {9, kHeight, 1.0, "small digit one staff space tall"},
      {98, kBottom, 0.0, "rehearsal box on the baseline"},
  };
  for (const Row& r : rows) {
    const Ink ink = measure(static_cast<unsigned char>(r.code));
    ASSERT_TRUE(ink.any) << r.code;
    switch (r.what) {
      case kCentre: EXPECT_NEAR(ink.yCentre(), r.value, tol) << r.rule; break;
      case kTop: EXPECT_NEAR(ink.top, r.value, tol) << r.rule; break;
      case kBottom: EXPECT_NEAR(ink.bottom, r.value, tol) << r.rule; break;
      case kHeight: EXPECT_NEAR(ink.top - ink.bottom, r.value, tol) << r.rule; break;
      case kMinHeight: EXPECT_GE(ink.top - ink.bottom, r.value - tol) << r.rule; break;
      case kAdvance: EXPECT_NEAR(ink.advance, r.value, tol) << r.rule; break;
      case kMaxWidth: EXPECT_LE(ink.right - ink.left, r.value + tol) << r.rule; break;
    }
  }
}

TEST(MusicFont, AlignedGlyphsStartAtTheOriginAndCentredOnesAreSymmetric) {
  // Left- or right-aligned: ink from the origin, advance = ink width.
  for (int code : {48, 50, 39, 41, 55, 85, 87}) {
    const Ink ink = measure(static_cast<unsigned char>(code));
    EXPECT_NEAR(ink.left, 0.0, 0.03) << code;
    EXPECT_NEAR(ink.advance, ink.right - ink.left, 0.03) << code;
  }
  // The dot, centred: equal bearings and a 0.75 S advance.
  const Ink dot = measure(37);
  EXPECT_NEAR(dot.left, dot.advance - dot.right, 0.03);
  EXPECT_NEAR(dot.advance, 0.75, 0.02);
}
