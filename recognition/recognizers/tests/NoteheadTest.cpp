// The notehead decision beside a drawn stem (staff-line distance 10,
// quarter-notehead width 14, half-notehead width 15): solid and open heads,
// the solid width of merged heads, the network's windows and the trained
// notehead network's confirmation.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "recognition/localizers/CLocStem.h"
#include "recognition/recognizers/tests/DrawnPage.h"
#include "varnok/Environment.h"
#include "varnok/Varnok.h"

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
void Head(DrawnPage& p, double cx, double cy, bool open, double scale = 1) {
  auto inside = [](double dx, double dy, double a, double b, double angle) {
    const double u = dx * std::cos(angle) - dy * std::sin(angle), v = dx * std::sin(angle) + dy * std::cos(angle);
    return u * u / (a * a) + v * v / (b * b) <= 1;
  };
  for (int y = int(cy - 8 * scale); y <= int(cy + 8 * scale); ++y)
    for (int x = int(cx - 10 * scale); x <= int(cx + 10 * scale); ++x) {
      const double dx = (x + 0.5 - cx) / scale, dy = (y + 0.5 - cy) / scale;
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
    if (!c.open) { EXPECT_GE(note.m_surety, 0.85); }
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

// The trained notehead network confirms the open heads the rules find
// beside a stem, on a line and in a space, at two staff sizes, also when the
// rules cut a head too narrow, and leaves solid heads alone.
TEST(Notehead, TheNetworkConfirmsOpenHeadsInTheirOwnWindow) {
  varnok::Environment::init(std::string(ORKENNA_APP_DIR) + "/varnok");
  varnok::Varnok library;
  library.loadNets();
  struct Case {
    const char* what;
    int d;
    bool open, onLine;
  } cases[] = {
      {"open head in a space", 10, true, false}, {"open head on a line", 10, true, true},
      {"open head in a space, large", 20, true, false}, {"open head on a line, large", 20, true, true},
      {"solid head in a space", 10, false, false}, {"solid head on a line, large", 20, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DrawnPage p(c.d);
    const double scale = c.d / 10.0;
    const int line = DrawnPage::kTop + 2 * c.d;  // the middle line
    const int cy = c.onLine ? line : line + c.d / 2;
    for (int k = 0; k < 5; ++k) p.Fill(20, DrawnPage::kTop + c.d * k, 380, DrawnPage::kTop + c.d * k + int(2 * scale));
    p.Fill(200, 40, 200 + int(3 * scale), cy);  // the stem
    const int stemRight = 200 + int(3 * scale);
    Head(p, stemRight - 1 + 7 * scale, cy + scale, c.open, scale);
    p.Done();
    p.page.SetStaveParams(0, &p.stave, &p.routines.m_page, int(14 * scale), int(15 * scale), 0);
    p.params().SetTrBufs(&p.table, DrawnPage::kWidth);
    auto grey = GreyOf(p);
    library.setSourceImage(grey);
    p.page.SetVarnok(&library);
    CLocNote note(&p.page);
    note.m_useNet = 1;
    const int h = (7 * c.d + 4) / 8;
    const CRect candidate(stemRight, cy - h / 2, stemRight + int(15 * scale), cy - h / 2 + h);
    EXPECT_EQ(1, note.Recognize(0, c.onLine ? 132 : 131, candidate, p.params()));
    EXPECT_EQ(c.open ? 0 : 1, note.m_solid);
    if (c.open) {
      // The rules cut the head narrower (as on a tilted page): the network
      // still sees the whole head and confirms it.
      CLocNote cut = note;
      cut.m_notehead.right -= cut.m_notehead.Width() / 5;
      cut.RecognizeByNet(p.params());
      EXPECT_EQ(1, cut.m_recognized);
      EXPECT_EQ(0, cut.m_solid);
    }
    p.page.SetVarnok(nullptr);
  }
}

// An engraved open head reaches under its stem, often to the stem's far
// edge, but the rules' rectangle ends at the stem's near edge; where a
// turned page was straightened the stem may jog, and the rectangle then ends
// short of the head's ink. The network's window takes in a stem's width more
// on the stem side (at most a quarter of a space), and the network confirms
// the head instead of rejecting it as a part of a symbol; a thick stem beside
// a head that ends at its near edge does not make the window take in the
// stem alone.
TEST(Notehead, TheNetworkSeesTheHeadUpToItsStem) {
  varnok::Environment::init(std::string(ORKENNA_APP_DIR) + "/varnok");
  varnok::Varnok library;
  library.loadNets();
  struct Case {
    const char* what;
    int d, stemWidth;
    bool onLine, leftOfStem;
    bool underStem;  // the head reaches to the stem's far edge, else to its near edge
    int jog;         // the columns the rectangle ends short of the stem
  } cases[] = {
      {"150 dpi head in a space under its stem, stem on its right", 10, 2, false, true, true, 0},
      {"150 dpi head on a line under its stem, stem on its right", 10, 2, true, true, true, 0},
      {"150 dpi head on a line under its stem, stem on its left", 10, 3, true, false, true, 0},
      {"head on a line under its stem, the stem jogging by 2", 14, 3, true, false, true, 2},
      {"large head in a space, the stem jogging by 3", 18, 3, false, true, false, 3},
      {"large head in a space under its stem, the stem jogging by 4", 24, 3, false, false, true, 4},
      {"150 dpi head beside a thick stem", 10, 4, true, true, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DrawnPage p(c.d);
    const double scale = c.d / 10.0;
    const int line = DrawnPage::kTop + 2 * c.d;
    const int cy = c.onLine ? line : line + c.d / 2;
    for (int k = 0; k < 5; ++k) p.Fill(20, DrawnPage::kTop + c.d * k, 380, DrawnPage::kTop + c.d * k + int(2 * scale));
    const int stemLeft = 200, stemRight = stemLeft + c.stemWidth;
    p.Fill(stemLeft, c.leftOfStem ? 40 : cy, stemRight, c.leftOfStem ? cy : 260);
    // The head's widest point (7.36 of the drawn half axes from its centre)
    // lies under the stem's far or near edge.
    const double reach = 7.36 * scale;
    const int edge = c.leftOfStem == c.underStem ? stemRight : stemLeft;
    Head(p, c.leftOfStem ? edge - reach : edge + reach, cy + scale, true, scale);
    p.Done();
    p.page.SetStaveParams(0, &p.stave, &p.routines.m_page, int(14 * scale), int(15 * scale), 0);
    p.params().SetTrBufs(&p.table, DrawnPage::kWidth);
    p.params().SetStickWidth(c.stemWidth);
    auto grey = GreyOf(p);
    library.setSourceImage(grey);
    p.page.SetVarnok(&library);
    // The open head as the rules read it, in their rectangle.
    CLocNote note(&p.page);
    note.m_recognized = 1;
    note.m_left = c.leftOfStem ? 1 : 0;
    const int h = (7 * c.d + 4) / 8, w = int(15 * scale);
    note.m_notehead = c.leftOfStem ? CRect(stemLeft - c.jog - w, cy - h / 2, stemLeft - c.jog, cy - h / 2 + h)
                                   : CRect(stemRight + c.jog, cy - h / 2, stemRight + c.jog + w, cy - h / 2 + h);
    note.RecognizeByNet(p.params());
    EXPECT_EQ(1, note.m_recognized);
    EXPECT_EQ(0, note.m_solid);
    p.page.SetVarnok(nullptr);
  }
}

TEST(Notehead, RecordOperations) {
  EXPECT_EQ(varnok::Rect(-6, -2, 30, 30), CLocNote::CreateRectForNet(varnok::Rect(4, 6, 12, 16), 10));
  EXPECT_EQ(varnok::Rect(-1, 1, 26, 26), CLocNote::CreateRectForNet(varnok::Rect(4, 6, 18, 18), 9));  // 27 rounded down to even
  EXPECT_EQ(varnok::Rect(3, 5, 30, 20), CLocNote::CreateHeadRectForNet(varnok::Rect(4, 6, 28, 18)));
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
