// The staff primitives' geometry, probed on drawn pixels and on recorded text
// output: barline strokes by type and place in the line, their widths at two
// zooms, key-signature steps, ending texts, ledger-line counts and reach,
// beam strokes, the pieces of a written crescendo, jump words and the lyric
// underline.
#include <gtest/gtest.h>

#include <list>
#include <string>
#include <utility>
#include <vector>

#include "framework/drawing/CFont.h"
#include "framework/drawing/tests/DrawingCanvas.h"
#include "score-drawing/CScoreDC.h"
#include "score-drawing/CTextDataDrawer.h"
#include "score-base/styled-text/CTextData.h"
#include "score-base/user-libraries/CETextStyleMgr.h"

namespace {

int g_page;
int g_staves[2];
const int kBottom = 32768, kTop = 32776;

struct Out {
  int x, y;
  std::string text;
};

// Records text output; draws nothing else.
class RecordingDC : public CDC {
 public:
  BOOL TextOut(int x, int y, LPCSTR text, int count) override {
    outs.push_back({x, y, std::string(text, size_t(count))});
    return TRUE;
  }
  std::vector<Out> outs;
};

class TestDC : public CScoreDC {
 public:
  explicit TestDC(CETextStyleMgr* styles = nullptr) : CScoreDC(styles) {}
  void Paint(CDC* dc) {
    BeginPainting(dc, false, false);
    for (COLORREF& c : m_colors) c = 0;
    m_colors[14] = 0xffffff;
    SetDefaultColor(8, -1, 0);
  }
};

// A page at the canvas corner holding a system of two staves, d device
// units apart at zoom z; the first staff current, its top line at 100 + 5d.
void lay(CScoreDC& dc, double zoom, int lineDistance) {
  const std::list<CQVFOssiaEnds> none;
  dc.SetZoom(zoom);
  dc.BeginCalculations(4);
  const int u = lineDistance;
  dc.CalculatePage(&g_page, 400 * u, 200 * u, 0, int(100 * 100 / zoom), 0, 0, 0, 0, true);
  for (int i = 0; i < 2; ++i)
    dc.CalculateStaff(i, &g_staves[i], 0, 5 * u, u, 5 * u, 2, i > 0, i < 1, i == 0, i == 1, false,
                      none, kTop, kBottom);
  dc.FinishCalculations();
  dc.SetCurrentStaff(&g_staves[0]);
  dc.SetupDrawingPositionForStaff();
}

// The dark runs of a row: (first column, width).
std::vector<std::pair<int, int>> runs(DrawingCanvas& canvas, int y) {
  std::vector<std::pair<int, int>> out;
  const std::string row = canvas.row(y);
  for (size_t x = 0; x < row.size(); ++x) {
    if (row[x] != '#') continue;
    size_t e = x;
    while (e < row.size() && row[e] == '#') ++e;
    out.push_back({int(x), int(e - x)});
    x = e;
  }
  return out;
}

}  // namespace

TEST(NotationPrimitives, BarlinesDrawTheirStrokesAndDotsByTypeAndPlace) {
  // At zoom 100: thin 91, middle 182, thick 274; half widths 46, 91, 137;
  // the dots 182 beyond the outer thin stroke.
  const int X = 1000;
  struct Case {
    int type;
    bool start, end;
    std::vector<std::pair<int, int>> strokes;  // (left from X, width)
    std::vector<int> dots;                     // dot centres from X
  };
  const std::vector<Case> cases = {
      {1, false, false, {{0, 91}}, {}},
      {2, false, false, {{-137, 91}, {91, 91}}, {}},
      {3, false, false, {{-410, 91}, {-137, 274}}, {}},
      {4, false, false, {{-137, 274}, {319, 91}}, {774}},
      {5, false, false, {{-410, 91}, {-137, 274}}, {-774}},
      {6, false, false, {{-410, 91}, {-137, 274}, {319, 91}}, {-774, 774}},
      {4, true, false, {{0, 91}}, {}},   // a start repeat opening a line: single
      {4, false, true, {{0, 91}}, {}},   // closing a line: single
      {6, false, true, {{-410, 91}, {-137, 274}}, {-774}},
      {7, false, false, {{-137, 274}, {319, 91}}, {774}},  // mid-line: a start repeat
      {7, false, true, {{-137, 91}, {91, 91}}, {}},        // at the end: double
      {8, false, true, {{-410, 91}, {-137, 274}}, {}},     // at the end: final
      {8, true, false, {{0, 91}}, {}},
  };
  for (const Case& c : cases) {
    DrawingCanvas canvas(2200, 1100);
    TestDC dc;
    lay(dc, 100, 40);
    dc.Paint(&canvas.dc());
    dc.SetOriginX(X);
    dc.DrawBarline(c.type, c.start, c.end);
    const int top = dc.GetPageInfo(0)->m_staves[0].m_nTop;
    std::vector<std::pair<int, int>> strokes;
    std::vector<int> dots;
    for (const auto& r : runs(canvas, top + 40 + 20)) {
      if (r.second >= 50)
        strokes.push_back({r.first - X, r.second});
      else
        dots.push_back(r.first + r.second / 2 - X);
    }
    const std::string what = "type " + std::to_string(c.type) + (c.start ? " at start" : "") +
                             (c.end ? " at end" : "");
    EXPECT_EQ(strokes, c.strokes) << what;
    ASSERT_EQ(dots.size(), c.dots.size()) << what;
    for (size_t i = 0; i < dots.size(); ++i) EXPECT_NEAR(dots[i], c.dots[i], 2) << what;
    // The strokes reach over both staves of the system.
    const int bottom = dc.GetPageInfo(0)->m_staves[1].m_nTop + 4 * 40;
    EXPECT_TRUE(canvas.at(X + c.strokes[0].first + 1, bottom - 2).dark()) << what;
  }
}

TEST(NotationPrimitives, BarlineStrokesKeepTheirMinimumWidthsAtTheSmallestZoom) {
  DrawingCanvas canvas(400, 200);
  TestDC dc;
  lay(dc, 1, 1000);
  dc.Paint(&canvas.dc());
  dc.SetOriginX(10000);
  dc.DrawBarline(3, false, false);
  const int top = dc.GetPageInfo(0)->m_staves[0].m_nTop;
  const auto r = runs(canvas, top + 5);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].second, 1);  // thin
  EXPECT_EQ(r[1].second, 3);  // thick
  EXPECT_EQ(r[1].first - (r[0].first + 1), 1);  // one middle width apart
}

TEST(NotationPrimitives, KeySignaturesEndingsAndJumpsPlaceTheirTexts) {
  RecordingDC rec;
  TestDC dc;
  lay(dc, 100, 20);
  dc.Paint(&rec);
  const int d = 20, x0 = dc.Zoomed(dc.GetOriginX());

  const int cancels[2] = {32776, 32773}, sharps[3] = {32776, 32773, 32777};
  dc.DrawKeySignature(100, 128, 2, cancels, 3, sharps);
  ASSERT_EQ(rec.outs.size(), 5u);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(rec.outs[size_t(i)].x, x0 + 100 + d / 2 + i * d) << i;
  EXPECT_EQ(rec.outs[0].text, rec.outs[1].text);  // two naturals
  EXPECT_NE(rec.outs[1].text, rec.outs[2].text);  // then the sharps
  EXPECT_EQ(rec.outs[2].y, dc.GetScaledPosForPitch(32776));

  rec.outs.clear();
  dc.DrawBarlineAltRepeat(false, false, 0b101, false);
  ASSERT_EQ(rec.outs.size(), 1u);
  EXPECT_EQ(rec.outs[0].text, " 1. 3.");
  dc.DrawBarlineAltRepeat(false, true, 0b1, true);  // at a line end: only the closing hook
  EXPECT_EQ(rec.outs.size(), 1u);

  rec.outs.clear();
  dc.DrawJumpSymbol(50, 0x8800800, 10);
  EXPECT_TRUE(rec.outs.empty());
  dc.DrawJumpSymbol(50, 0x8800800, 1);
  ASSERT_EQ(rec.outs.size(), 1u);
  EXPECT_EQ(rec.outs[0].text, "d.c. al coda");
  EXPECT_EQ(rec.outs[0].x, x0 + 50 + d);

  rec.outs.clear();
  dc.DrawBarlineNumber(0);
  EXPECT_TRUE(rec.outs.empty());
  dc.DrawBarlineNumber(12);
  ASSERT_EQ(rec.outs.size(), 1u);
  EXPECT_EQ(rec.outs[0].text, "12");
}

TEST(NotationPrimitives, LedgerLinesStopAtTwentyFiveAndReachByHeadWidth) {
  // d = 20 and thin lines of 4 pixels at zoom 5.
  const int d = 20;
  DrawingCanvas canvas(300, 1400);
  TestDC dc;
  lay(dc, 5, 400);
  dc.Paint(&canvas.dc());
  const int X = dc.Zoomed(dc.GetOriginX() + 2000);
  // A note 30 ledger lines below the staff, left of the stem.
  dc.DrawLedgerLines(2000, kBottom - 60, kBottom - 60, kBottom, kBottom, 0, kBottom, kTop);
  int lines = 0;
  const std::string column = [&] {
    std::string s;
    for (int y = 0; y < canvas.height(); ++y) s += canvas.at(X - d, y).dark() ? '#' : '.';
    return s;
  }();
  for (size_t y = 0; y < column.size(); ++y)
    if (column[y] == '#' && (y == 0 || column[y - 1] != '#')) ++lines;
  EXPECT_EQ(lines, 25);
  // The head's side reaches 6d/4, the stem's side d/2.
  const int y = dc.GetScaledPosForPitch(kBottom - 2);
  EXPECT_TRUE(canvas.at(X - 6 * d / 4 + 1, y).dark());
  EXPECT_FALSE(canvas.at(X - 6 * d / 4 - 2, y).dark());
  EXPECT_TRUE(canvas.at(X + d / 2 - 1, y).dark());
  EXPECT_FALSE(canvas.at(X + d / 2 + 2, y).dark());

  // A wide whole note above the staff on the right reaches 7d/4 there.
  DrawingCanvas above(300, 600);
  dc.Paint(&above.dc());
  dc.DrawLedgerLines(2000, kTop, kTop, kTop + 4, kTop + 4, 2, kBottom, kTop);
  const int ya = dc.GetScaledPosForPitch(kTop + 2);
  EXPECT_TRUE(above.at(X + 7 * d / 4 - 1, ya).dark());
  EXPECT_FALSE(above.at(X + 7 * d / 4 + 2, ya).dark());
  EXPECT_FALSE(above.at(X - d / 2 - 2, ya).dark());
}

TEST(NotationPrimitives, BeamsStackFromTheirPositionAndEmptyPiecesDrawNothing) {
  // d = 40: a step is 20 pixels, 375 packed units 29.3.
  DrawingCanvas canvas(600, 700);
  TestDC dc;
  lay(dc, 100, 40);
  dc.Paint(&canvas.dc());
  const int p = 0x8800800 + 0x800;  // two spaces above the top line
  dc.DrawBeam(3, 300, 0, 100, 0, 500, p, false, false);
  const int X = dc.Zoomed(dc.GetOriginX() + 250);
  std::vector<int> tops;
  for (int y = 1; y < canvas.height(); ++y)
    if (canvas.at(X, y).dark() && !canvas.at(X, y - 1).dark()) tops.push_back(y);
  ASSERT_EQ(tops.size(), 3u);
  for (int i = 0; i < 3; ++i)
    EXPECT_NEAR(tops[size_t(i)], dc.GetScaledPosForPitchExF(p - 375 * i), 1.0) << i;

  DrawingCanvas empty(600, 700);
  dc.Paint(&empty.dc());
  dc.DrawBeamLine(300, 0, 100, 200, 200, p, false, false);  // empty clip
  dc.DrawBeamLine(0, 0, 100, 0, 500, p, false, false);      // no length
  int minX, minY, maxX, maxY;
  EXPECT_FALSE(empty.inkBounds(&minX, &minY, &maxX, &maxY));
}

TEST(NotationPrimitives, ACrescendoWritesItsWordOnlyOnItsFirstPiece) {
  RecordingDC rec;
  TestDC dc;
  lay(dc, 100, 20);
  dc.Paint(&rec);
  const int pos = 0x8800000 - 0x600;
  // Three measures of 1000 units each carry one piece of the line.
  for (int piece = 0; piece < 3; ++piece)
    dc.DrawCresc(100, pos, true, 0, true, 100, piece * 1000 + (piece == 0 ? 100 : 0),
                 piece * 1000 + 1000, 2800);
  ASSERT_EQ(rec.outs.size(), 1u);
  EXPECT_EQ(rec.outs[0].x, dc.Zoomed(dc.GetOriginX() + 100));
}

TEST(NotationPrimitives, TheLyricUnderlineSnapsToItsFillAndAFillWithoutWidthDrawsNothing) {
  CETextStyleMgr styles;
  RecordingDC rec;
  TestDC dc(&styles);
  lay(dc, 100, 20);
  dc.Paint(&rec);
  CTextData fill(CString("_"), 1);
  CTextDataDrawer measure(&rec, &fill, &styles, 100, false);
  const int w = measure.GetLineWidthFast(0);
  ASSERT_GT(w, 0);
  const int origin = dc.Zoomed(dc.GetOriginX());
  const int end = 13 + 10 * w + 7;
  dc.DrawLyricUnderline(13 - origin, end - origin, 0x8800000, 0, 0, CString("_"), true);
  ASSERT_EQ(rec.outs.size(), 1u);
  // From the grid point after 13 to the grid point at or before the end.
  const int xa = 13 + (w - 13 % w), xb = end - end % w;
  EXPECT_EQ(rec.outs[0].x, xa);
  EXPECT_EQ(rec.outs[0].text, std::string(size_t((xb - xa) / w + 1), '_'));

  rec.outs.clear();
  dc.DrawLyricUnderline(0, 500, 0x8800000, 0, 0, CString(""), true);
  EXPECT_TRUE(rec.outs.empty());
}

TEST(NotationPrimitives, ASpannerPieceDrawsInsideThePaintsClipAndGivesItBack) {
  // A beam clipped to its piece (x 0 to 500) in a paint clipped to the
  // left 200 columns: nothing reaches past them, neither the beam nor what
  // the paint draws after it.
  DrawingCanvas canvas(600, 700);
  TestDC dc;
  lay(dc, 100, 40);
  dc.Paint(&canvas.dc());
  canvas.dc().IntersectClipRect(0, 0, 200, 700);
  const int p = 0x8800800 + 0x800;
  dc.DrawBeam(3, 300, 0, 100, 0, 500, p, false, false);
  canvas.dc().FillSolidRect(300, 10, 50, 40, 0);
  int minX, minY, maxX, maxY;
  ASSERT_TRUE(canvas.inkBounds(&minX, &minY, &maxX, &maxY));
  EXPECT_LT(maxX, 200);
  EXPECT_GT(maxX, 150);  // the beam is drawn up to the clip
  // Without a clip of the paint, the piece alone clips.
  DrawingCanvas open(600, 700);
  dc.Paint(&open.dc());
  dc.DrawBeam(3, 300, 0, 100, 0, 500, p, false, false);
  open.dc().FillSolidRect(520, 10, 30, 40, 0);
  ASSERT_TRUE(open.inkBounds(&minX, &minY, &maxX, &maxY));
  EXPECT_GE(maxX, 520);
}

TEST(NotationPrimitives, AnOssiaDrawsInItsStripsInsideThePaintsClipAndGivesItBack) {
  // An ossia strip over x 0 to 500 in a paint clipped to the left 200
  // columns: nothing reaches past them while the ossia draws or after it.
  DrawingCanvas canvas(600, 700);
  TestDC dc;
  lay(dc, 100, 40);
  dc.Paint(&canvas.dc());
  canvas.dc().IntersectClipRect(0, 0, 200, 700);
  CQVFOssiaEnds strip;
  strip.m_nEnd = 500;
  dc.SetupOssiaDrawingRegion({strip});
  canvas.dc().FillSolidRect(100, 10, 300, 40, 0);
  dc.FinishOssiaDrawing();
  canvas.dc().FillSolidRect(300, 100, 50, 40, 0);
  int minX, minY, maxX, maxY;
  ASSERT_TRUE(canvas.inkBounds(&minX, &minY, &maxX, &maxY));
  EXPECT_LT(maxX, 200);
  EXPECT_LT(maxY, 60);  // the fill after the ossia was clipped away whole
  // Without a clip of the paint, the strips alone clip, and none is left after.
  DrawingCanvas open(600, 700);
  dc.Paint(&open.dc());
  dc.SetupOssiaDrawingRegion({strip});
  open.dc().FillSolidRect(100, 10, 500, 40, 0);
  dc.FinishOssiaDrawing();
  open.dc().FillSolidRect(550, 100, 30, 40, 0);
  ASSERT_TRUE(open.inkBounds(&minX, &minY, &maxX, &maxY));
  EXPECT_GE(maxX, 550);
  std::vector<std::pair<int, int>> row = runs(open, 30);
  ASSERT_EQ(1u, row.size());
  EXPECT_EQ(100, row[0].first);
  EXPECT_EQ(400, row[0].second);  // up to the strip's end at 500
}
