// Barline pieces in the gap between the two staves of a drawn system: which
// strokes crossing the gap are kept, of which kind, and the arpeggio line
// that is not a barline.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "recognition/driver/CRecogRoutines.h"
#include "recognition/driver/IPageNotation.h"
#include "recognition/driver/tests/DrawnBitmap.h"

namespace {

using driver_test::Drawn;


// Two staves from x 200 to 1800, lines 3 rows thick and 20 apart, the upper
// one from row 400 (bottom line 480-482), the lower one from row 560: the
// gap runs from row 483 to row 560.
constexpr int kTop = 400, kLowerTop = 560, kLeft = 200;

struct Stroke {
  int x0, y0, x1, y1;
};

// A page notation that says which candidate pieces hold an arpeggio: those
// whose rectangle contains column arpeggioX.
struct ArpeggioNotation : IPageNotation {
  static int arpeggioX;
  static int asked;
  int RecognizePageNotation(PageDescr*, BarlineRow*, RECOGNIZED_PAGE_INFO*, CProgressInterface*) override {
    return 1;
  }
  void AddBarline(int, QZRECT*, bool, int) override {}
  void AddClef(int, const QZRECT&, int) override {}
  bool IsArpeggioTrace(const QZRECT& r) override {
    ++asked;
    return r.left <= arpeggioX && arpeggioX < r.right;
  }
};
int ArpeggioNotation::arpeggioX = -1;
int ArpeggioNotation::asked = 0;
IPageNotation* MakeArpeggioNotation(CRecogRoutines&) { return new ArpeggioNotation; }

// The gap pieces right of the opening line as (x, kind), and the opening
// line's kind. The system is joined by its opening line and by barlines at
// 800 and 1797 through both staves.
struct GapResult {
  std::vector<std::pair<int, int>> pieces;
  int opening = -1;
};
GapResult FoundInGap(const std::vector<Stroke>& strokes, int arpeggioX = -1) {
  Drawn pg(2000, 1000);
  for (int top : {kTop, kLowerTop})
    for (int k = 0; k < 5; ++k) pg.Fill(kLeft, top + 20 * k, 1800, top + 20 * k + 3);
  for (int x : {kLeft, 800, 1797}) pg.Fill(x, kTop, x + 3, kLowerTop + 83);
  for (const Stroke& s : strokes) pg.Fill(s.x0, s.y0, s.x1, s.y1);
  ArpeggioNotation::arpeggioX = arpeggioX;
  ArpeggioNotation::asked = 0;
  CRecogRoutines::SetPageNotationMaker(&MakeArpeggioNotation);
  GapResult out;
  {
    CRecogRoutines rr;
    CRecogRoutines::SetPageNotationMaker(nullptr);
    pg.Load(rr);
    if (rr.FileConvert(pg.bits.data()) != 1 || rr.m_pageDescr->staveCount != 2 ||
        !(rr.m_pageDescr->stave[1].w[StaveDescr::kSystem] & 8)) {
      ADD_FAILURE() << "no system of two staves joined by barlines";
      return out;
    }
    EXPECT_EQ(rr.GetBarLines(), 1);
    const int16_t* row = rr.GapBarRow(1);
    for (int j = 1; j < row[0]; ++j) {
      const int16_t* e = row + 5 * j;
      if (e[0] <= kLeft + 4) out.opening = e[4];
      else if (e[4] != 0) out.pieces.push_back({e[0], e[4]});
    }
  }
  return out;
}

}  // namespace

TEST(GapBars, StrokesCrossingTheGapAndTheirKinds) {
  using Found = std::vector<std::pair<int, int>>;
  struct Case {
    const char* what;
    std::vector<Stroke> strokes;
    Found want;
  };
  const Case cases[] = {
      {"the barlines only", {}, {{800, 2}, {1797, 2}}},
      {"a thick line through the gap", {{1200, kTop, 1212, kLowerTop + 83}}, {{800, 2}, {1200, 4}, {1797, 2}}},
      {"a stroke too wide for a barline", {{1200, kTop, 1240, kLowerTop + 83}}, {{800, 2}, {1797, 2}}},
      {"a stem hanging from the upper stave halfway into the gap", {{1200, kTop, 1203, 520}}, {{800, 2}, {1797, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const GapResult r = FoundInGap(c.strokes);
    EXPECT_EQ(r.pieces, c.want);
    EXPECT_NE(r.opening, 0) << "the system's opening line";
  }
}

TEST(GapBars, AnArpeggioLineInTheGapIsNoBarline) {
  // A line through the gap at 1200 that the arpeggio test recognises is
  // dropped; the page's barlines are not.
  const std::vector<Stroke> line = {{1200, kTop, 1203, kLowerTop + 83}};
  const GapResult plain = FoundInGap(line);
  EXPECT_EQ(plain.pieces, (std::vector<std::pair<int, int>>{{800, 2}, {1200, 2}, {1797, 2}}));
  const GapResult arpeggio = FoundInGap(line, 1201);
  EXPECT_GT(ArpeggioNotation::asked, 0);
  EXPECT_EQ(arpeggio.pieces, (std::vector<std::pair<int, int>>{{800, 2}, {1797, 2}}));
}
