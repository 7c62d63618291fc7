// The notehead decision beside a drawn stem (staff-line distance 10,
// quarter-notehead width 14, half-notehead width 15): solid and open heads,
// the solid width of merged heads, and the network square.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "recognition/localizers/CLocStem.h"
#include "recognition/recognizers/tests/DrawnPage.h"

namespace {

TEST(Notehead, SolidWidthFromTheStemSide) {
  auto profile = [](std::initializer_list<std::pair<int, int>> runs) {
    std::vector<short> p;
    for (auto [value, count] : runs) p.insert(p.end(), size_t(count), short(value));
    return p;
  };
  struct Case {
    const char* what;
    std::vector<short> p;
    int fromEnd, width;
  } cases[] = {
      {"one head", profile({{10, 12}, {0, 8}}), 0, 12},
      {"one head from the end", profile({{0, 8}, {10, 12}}), 1, 12},
      {"two heads merged: cut at the valley", profile({{10, 11}, {6, 1}, {10, 11}, {0, 3}}), 0, 12},
      {"no columns", {}, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.width, FindWidthForSolid(c.p.data(), int(c.p.size()), 12, 10, c.fromEnd)) << c.what;
}

// A notehead as engraved: an ellipse of the half axes around (cx, cy),
// tilted to rise to the right; open heads have a narrower hole tilted more.
void Head(DrawnPage& p, double cx, double cy, bool open) {
  auto inside = [](double dx, double dy, double a, double b, double angle) {
    const double u = dx * std::cos(angle) - dy * std::sin(angle), v = dx * std::sin(angle) + dy * std::cos(angle);
    return u * u / (a * a) + v * v / (b * b) <= 1;
  };
  for (int y = int(cy) - 8; y <= int(cy) + 8; ++y)
    for (int x = int(cx) - 10; x <= int(cx) + 10; ++x) {
      const double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
      if (inside(dx, dy, 7.6, 5.2, 0.35) && !(open && inside(dx, dy, 6.2, 2.4, 0.6))) p.Fill(x, y, x + 1, y + 1);
    }
}

TEST(Notehead, SolidAndOpenHeadsBesideAStem) {
  struct Case {
    const char* what;
    bool open, onLine, leftOfStem;
    int recognized, solid;
  } cases[] = {
      {"solid head in a space", false, false, false, 1, 1},
      {"solid head on a line", false, true, false, 1, 1},
      {"solid head left of the stem", false, false, true, 1, 1},
      {"open head in a space", true, false, false, 1, 0},
      {"open head on a line", true, true, false, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DrawnPage p;
    const int cy = c.onLine ? 120 : 125;  // a line at 120 (rows 120, 121), a space at 125
    for (int k = 0; k < 5; ++k) p.Fill(20, 100 + 10 * k, 380, 102 + 10 * k);
    p.Fill(200, 60, 203, cy);  // the stem
    Head(p, c.leftOfStem ? 201 - 7 : 202 + 7, cy + 1, c.open);
    p.Done();
    CLocNote note(&p.page);
    const CRect candidate = c.leftOfStem ? CRect(185, cy - 4, 200, cy + 6) : CRect(203, cy - 4, 218, cy + 6);
    EXPECT_EQ(c.recognized, note.Recognize(c.leftOfStem ? 1 : 0, c.onLine ? 132 : 131, candidate, p.params()));
    EXPECT_EQ(c.solid, note.m_solid);
    EXPECT_EQ(c.leftOfStem ? 1 : 0, note.m_left);
    if (!c.open) EXPECT_GE(note.m_surety, 0.85);
    // The grace-notehead test finds no grace head, even on a head the
    // decision accepts, and keeps the surety it is given.
    double surety = 0.5;
    EXPECT_EQ(0, note.RecognizeGrace(&surety, ToVarnokRect(note.m_notehead), varnok::Rect(200, 60, 3, cy - 60),
                                     p.params()));
    EXPECT_EQ(0.5, surety);
  }
}

TEST(Notehead, FullInkIsSolidWithoutScoring) {
  DrawnPage p;
  p.Fill(200, 60, 203, 130);
  p.Fill(203, 120, 217, 130);
  p.Done();
  CLocNote note(&p.page);
  ASSERT_EQ(1, note.Recognize(0, 131, CRect(203, 120, 217, 130), p.params()));
  EXPECT_EQ(1, note.m_solid);
  EXPECT_EQ(1.0, note.m_surety);
  EXPECT_EQ(CRect(203, 120, 217, 130), note.m_notehead);
}

TEST(Notehead, NothingBesideTheStem) {
  DrawnPage p;
  p.Fill(200, 60, 203, 130);
  p.Fill(203, 120, 217, 122);  // a thin dash only
  p.Done();
  CLocNote note(&p.page);
  EXPECT_EQ(0, note.Recognize(0, 131, CRect(203, 118, 217, 128), p.params()));
  EXPECT_EQ(0, note.m_recognized);
}

TEST(Notehead, RecordOperations) {
  EXPECT_EQ(varnok::Rect(-6, -2, 30, 30), CLocNote::CreateRectForNet(varnok::Rect(4, 6, 12, 16), 10));
  EXPECT_EQ(varnok::Rect(-1, 1, 26, 26), CLocNote::CreateRectForNet(varnok::Rect(4, 6, 18, 18), 9));  // 27 rounded down to even
  CLocNote a(nullptr, CRect(1, 2, 3, 4), 130, 255, 0), b(nullptr);
  EXPECT_FALSE(a.HasAccidental());
  b.SetAccidental(3, QZRECT{5, 6, 7, 8}, 9);
  a.CopyAccidental(b);
  EXPECT_EQ(3u, a.m_accidentalCode);
  EXPECT_EQ(CRect(5, 6, 7, 8), a.m_accidental);
  EXPECT_EQ(0, a.m_accidentalFlag);  // the extra value stays
  b.RemoveAccidental();
  a.CopyAccidental(b);  // nothing to copy
  EXPECT_EQ(3u, a.m_accidentalCode);
}

}  // namespace
