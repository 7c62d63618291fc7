// Staff lines, staves and stave descriptions on drawn pages whose every
// line is known, and the page records they fill.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "imaging/IMGSTRUCT.h"
#include "recognition/driver/CRecogRoutines.h"
#include "recognition/driver/RecogAlert.h"
#include "recognition/driver/tests/DrawnBitmap.h"

namespace {

using driver_test::Drawn;


std::vector<UINT> g_alerts;
void Record(UINT text, UINT, UINT) { g_alerts.push_back(text); }

struct AlertsRecorded {
  RECOG_ALERT_HANDLER old;
  AlertsRecorded() : old(SetRecogAlertHandler(Record)) { g_alerts.clear(); }
  ~AlertsRecorded() { SetRecogAlertHandler(old); }
};

TEST(Staves, DrawnStavesGiveFiveLinesAtTheirRows) {
  struct Case {
    const char* what;
    int spacing, thick, topBorder, brace;
  };
  for (const Case c : {Case{"plain", 20, 3, 0, 0}, Case{"thin lines, narrow spacing", 14, 2, 0, 0},
                       Case{"black border along the top", 24, 4, 40, 0}, Case{"brace before the staves", 20, 3, 0, 1}}) {
    SCOPED_TRACE(c.what);
    Drawn pg(2000, 2600);
    if (c.topBorder) pg.Fill(0, 0, pg.w, c.topBorder);
    const int tops[3] = {400, 1000, 1600};
    for (int top : tops) pg.Stave(200, 1800, top, c.spacing, c.thick);
    if (c.brace) pg.Fill(150, 380, 162, 1700);  // a tall stroke, a white gap, then the lines
    CRecogRoutines rr;
    pg.Load(rr);
    ASSERT_EQ(rr.FileConvert(pg.bits.data()), 1);
    const PageDescr* page = rr.m_pageDescr;
    ASSERT_EQ(page->staveCount, 3);
    for (int s = 0; s < 3; ++s) {
      const StaveDescr& S = page->stave[s];
      EXPECT_NEAR(S.w[StaveDescr::kSpacing], c.spacing, 1);
      EXPECT_NEAR(S.w[StaveDescr::kLeftX], 200, 4 + c.brace * 2) << "stave " << s;
      EXPECT_NEAR(S.w[StaveDescr::kRightX], 1800, 4) << "stave " << s;
      ASSERT_GE(S.w[StaveDescr::kCutCount], 3);
      for (int k = 0; k < S.w[StaveDescr::kCutCount]; ++k) {
        ASSERT_EQ(S.cut[k].lineCount, 5);
        for (int j = 0; j < 5; ++j)
          EXPECT_NEAR(S.cut[k].y[j], tops[s] + j * c.spacing + (c.thick - 1) / 2.0, 1.0)
              << "stave " << s << " cut " << k << " line " << j;
      }
    }
  }
}

// Staves of a turned page: every line falls a pixel every `step` pixels,
// each line starting its steps elsewhere, so that in a cut's window the ink
// of a line is shared by two or three rows and some lines fill no row as
// much as others do. Every cut between the stave's ends keeps its five
// lines within a pixel of their courses (the end cuts are refined on
// windows on one side of them, whose middle lies on the line a slope away),
// and the cuts do not lean below the lines: a band of an even number of
// rows whose line leans up takes its upper middle row (the mean of the
// rows found less the lines' middles, over the page).
TEST(Staves, TheCutsOfATurnedStaveLieOnItsLines) {
  struct Case {
    int step, thick;
  };
  for (const Case c : {Case{57, 2}, Case{57, 3}, Case{70, 2}, Case{70, 3}, Case{-60, 2}, Case{-60, 3}, Case{90, 3}}) {
    SCOPED_TRACE(testing::Message() << "step " << c.step << " thick " << c.thick);
    Drawn pg(2400, 1400);
    const int spacing = 18;
    auto row = [&](int s, int k, int x) {
      return 300 + s * 300 + k * spacing + (x - 200 + 7 * k * (s + 1)) / c.step;
    };
    for (int s = 0; s < 3; ++s)
      for (int k = 0; k < 5; ++k)
        for (int x = 200; x < 2200; ++x) pg.Fill(x, row(s, k, x), x + 1, row(s, k, x) + c.thick);
    CRecogRoutines rr;
    pg.Load(rr);
    ASSERT_EQ(rr.FileConvert(pg.bits.data()), 1);
    ASSERT_EQ(rr.m_pageDescr->staveCount, 3);
    double off = 0;
    int positions = 0;
    for (int s = 0; s < 3; ++s) {
      const StaveDescr& S = rr.m_pageDescr->stave[s];
      ASSERT_GE(S.w[StaveDescr::kCutCount], 3);
      for (int k = 1; k + 1 < S.w[StaveDescr::kCutCount]; ++k) {
        const StaveVCut& cut = S.cut[k];
        ASSERT_EQ(cut.lineCount, 5);
        for (int j = 0; j < 5; ++j) {
          const double middle = row(s, j, cut.x) + (c.thick - 1) / 2.0;
          EXPECT_NEAR(cut.y[j], middle, 1.0) << "stave " << s << " cut " << k << " at " << cut.x << " line " << j;
          off += cut.y[j] - middle;
          ++positions;
        }
      }
    }
    EXPECT_NEAR(off / positions, 0.0, 0.3);
  }
}

// Staves small for the page's resolution (16-point staves tagged 762 dpi):
// the rows the tracer adds above and below a stave to look for its ends
// reach the stave's own outer lines. Each stave keeps its five lines, from
// its first cut to its last, and none is lost.
TEST(Staves, SmallStavesKeepTheirOwnFiveLinesAtEveryCut) {
  for (const int spacing : {16, 17}) {
    SCOPED_TRACE(spacing);
    Drawn pg(2480, 1000);
    const int tops[4] = {104, 303, 503, 703};
    for (int top : tops) pg.Stave(118, 2362, top, spacing, 2);
    CRecogRoutines rr;
    pg.Load(rr, 762);
    ASSERT_EQ(rr.FileConvert(pg.bits.data()), 1);
    const PageDescr* page = rr.m_pageDescr;
    ASSERT_EQ(page->staveCount, 4);
    for (int s = 0; s < 4; ++s) {
      const StaveDescr& S = page->stave[s];
      EXPECT_NEAR(S.w[StaveDescr::kLeftX], 118, 4) << "stave " << s;
      for (int k = 0; k < S.w[StaveDescr::kCutCount]; ++k) {
        ASSERT_EQ(S.cut[k].lineCount, 5);
        for (int j = 0; j < 5; ++j)
          EXPECT_NEAR(S.cut[k].y[j], tops[s] + j * spacing, 1.0) << "stave " << s << " cut " << k << " line " << j;
      }
    }
  }
}

// A 300-dpi page without its resolution, taken for 200 dpi: a beam of two
// rows lies under the bottom line for 57 columns about the stave's middle.
// The middle cut keeps that line at its own middle row (a window of the
// 200-dpi unit, 66 columns, would take the beam's rows into the line's
// band and put the line a row or more low).
TEST(Staves, ABeamAlongALineStaysOutOfItsRowOnAnUnderstatedResolution) {
  Drawn pg(2000, 1200);
  const int top = 400, spacing = 21, bottom = top + 4 * spacing;
  pg.Stave(200, 1800, top, spacing, 3);
  pg.Fill(976, bottom + 3, 1033, bottom + 5);
  CRecogRoutines rr;
  pg.Load(rr, 200);
  ASSERT_EQ(rr.FileConvert(pg.bits.data()), 1);
  ASSERT_EQ(rr.m_pageDescr->staveCount, 1);
  const StaveDescr& S = rr.m_pageDescr->stave[0];
  const int n = S.w[StaveDescr::kCutCount];
  ASSERT_GE(n, 3);
  const StaveVCut& mid = S.cut[n / 2];
  ASSERT_EQ(mid.lineCount, 5);
  ASSERT_NEAR(mid.x, 1000, 5);
  for (int j = 0; j < 5; ++j) EXPECT_EQ(mid.y[j], top + j * spacing + 1) << "line " << j;
}

TEST(Staves, ThirtySevenStavesKeepTheFirstThirtySix) {
  Drawn pg(1600, 38 * 100 + 100);
  for (int k = 0; k < 38; ++k) pg.Stave(150, 1450, 60 + k * 100, 12, 2);
  CRecogRoutines rr;
  pg.Load(rr);
  AlertsRecorded alerts;
  ASSERT_EQ(rr.FileConvert(pg.bits.data()), 1);
  EXPECT_EQ(rr.m_pageDescr->staveCount, 36);
  EXPECT_EQ(g_alerts, std::vector<UINT>{24728u});
  EXPECT_NEAR(rr.m_pageDescr->stave[35].cut[0].y[0], 60 + 35 * 100, 1);
}

TEST(Staves, ABrokenMiddleLineIsFoundAgain) {
  Drawn pg(2000, 1400);
  pg.Stave(200, 1800, 500, 20);
  // The middle line is missing across the left half of the centre probe band.
  for (int y = 540; y < 543; ++y)
    for (int x = 780; x < 1000; ++x)
      pg.bits[size_t(pg.h - 1 - y) * size_t(pg.RowBytes()) + size_t(x >> 3)] &= BYTE(~(0x80 >> (x & 7)));
  CRecogRoutines rr;
  pg.Load(rr);
  ASSERT_EQ(rr.FileConvert(pg.bits.data()), 1);
  ASSERT_EQ(rr.m_pageDescr->staveCount, 1);
  EXPECT_EQ(rr.m_pageDescr->stave[0].cut[0].lineCount, 5);
}

TEST(Staves, LonelyLinesAndSolidBlocksAreNoStaves) {
  Drawn pg(2000, 2000);
  pg.Fill(100, 300, 1900, 303);              // one line alone
  pg.Fill(300, 900, 1700, 1000);             // a solid black block
  CRecogRoutines rr;
  pg.Load(rr);
  rr.FileConvert(pg.bits.data());
  EXPECT_EQ(rr.m_pageDescr ? rr.m_pageDescr->staveCount : 0, 0);
}

// A row of chord diagrams above a stave: five fret lines evenly spaced like
// staff lines, run together by the line search across the narrow gaps
// between the frames, with the strings through them. Gaps across all the
// lines tell the row from a stave; the stave under it is the only one.
TEST(Staves, ARowOfChordDiagramsIsNoStave) {
  for (const int gap : {14, 24, 40}) {
    SCOPED_TRACE(gap);
    Drawn pg(2000, 1400);
    pg.Stave(200, 1800, 700, 20);
    for (int k = 0, x = 520; k < 6; ++k, x += 125 + gap) {
      pg.Stave(x, x + 125, 400 + (k % 3) * 4, 27, 3);
      for (int string = 0; string < 6; ++string) pg.Fill(x + string * 24, 400 + (k % 3) * 4, x + string * 24 + 2, 511);
    }
    CRecogRoutines rr;
    pg.Load(rr);
    ASSERT_EQ(rr.FileConvert(pg.bits.data()), 1);
    const PageDescr* page = rr.m_pageDescr;
    ASSERT_EQ(page->staveCount, 1);
    EXPECT_NEAR(page->stave[0].cut[0].y[0], 701, 1);
    EXPECT_NEAR(page->stave[0].w[StaveDescr::kLeftX], 200, 4);
  }
  // A stave whose lines stop twice for white gaps, with long pieces between
  // them, stays a stave.
  Drawn pg(2000, 1400);
  for (const auto& [x0, x1] : {std::pair{200, 700}, std::pair{780, 1300}, std::pair{1380, 1800}}) {
    pg.Stave(x0, x1, 700, 20);
    pg.Fill(x1 - 3, 700, x1, 783);
  }
  CRecogRoutines rr;
  pg.Load(rr);
  ASSERT_EQ(rr.FileConvert(pg.bits.data()), 1);
  ASSERT_GE(rr.m_pageDescr->staveCount, 1);
  EXPECT_NEAR(rr.m_pageDescr->stave[0].cut[0].y[0], 701, 1);
}

// A thin-lined stave as a light print gives it: one line faded away between
// the notes (it shows only under their heads) and the others breaking for a
// few columns at a time, never together. Every column but the breaks still
// has four of its five lines, so the stave has no white gap and stays.
TEST(Staves, AThinStaveWithAFadedLineStaysAStave) {
  Drawn pg(2400, 1400);
  for (int j = 0; j < 5; ++j) {
    if (j == 3) continue;
    // Breaks of six columns, 173 apart, at other places on each line.
    const int y = 700 + j * 18;
    for (int x = 200, gap = 250 + 41 * j; x < 2200; x = gap + 6, gap += 173) pg.Fill(x, y, std::min(gap, 2200), y + 1);
  }
  for (int x = 300; x < 2150; x += 150) {
    pg.Fill(x, 746, x + 22, 762);      // a head on the faded line
    pg.Fill(x + 20, 690, x + 22, 754);  // its stem
  }
  pg.Fill(1200, 700, 1203, 773);  // a barline
  CRecogRoutines rr;
  pg.Load(rr);
  ASSERT_EQ(rr.FileConvert(pg.bits.data()), 1);
  const PageDescr* page = rr.m_pageDescr;
  ASSERT_EQ(page->staveCount, 1);
  EXPECT_EQ(page->stave[0].cut[0].lineCount, 5);
  EXPECT_NEAR(page->stave[0].cut[0].y[0], 700, 1);
  EXPECT_NEAR(page->stave[0].cut[0].y[4], 772, 1);
}

// A stave of one-pixel lines with one line faded from end to end: it shows
// only where heads, stems and barlines cross it, and the other lines break
// for a few columns at a time. The stave starts where its lines start, and
// the faded line is the stave's own: a faded outer or inner line at 300 dpi,
// and at 200 dpi lines as a page drawn down from 300 dpi places them (a
// spacing of 11.5, so the lines beside a faded second line lie 22 rows
// apart, within the reach of a trace at twice the spacing).
TEST(Staves, AStaveWithAFadedLineStartsAtItsLinesAndKeepsThatLine) {
  struct Case {
    const char* what;
    int dpi, faded;
    int y[5];  // the lines' rows below the top line
  };
  for (const Case c : {Case{"fourth line", 300, 3, {0, 18, 36, 54, 72}}, Case{"bottom line", 300, 4, {0, 17, 34, 51, 68}},
                       Case{"second line", 300, 1, {0, 18, 36, 54, 72}},
                       Case{"second line at 200 dpi", 200, 1, {0, 11, 22, 34, 46}},
                       Case{"bottom line at 200 dpi", 200, 4, {0, 11, 22, 34, 46}}}) {
    SCOPED_TRACE(c.what);
    const int d = (c.y[4] + 2) / 4, top = 600, x0 = 160, x1 = 2300, bottom = top + c.y[4];
    Drawn pg(2480, 1300);
    pg.Stave(x0, x1, top - 9 * d, d, 1);  // a whole stave above
    for (int j = 0; j < 5; ++j) {
      if (j == c.faded) continue;
      const int y = top + c.y[j];
      for (int x = x0, gap = 330 + 97 * j; x < x1; x = gap + 3, gap += 211) pg.Fill(x, y, std::min(gap, x1), y + 1);
    }
    pg.Fill(x0, top, x0 + 3, bottom + 1);  // the opening barline
    pg.Fill(x1 - 3, top, x1, bottom + 1);  // the closing one
    for (int k = 0, x = x0 + 5 * d; x < x1 - 3 * d; ++k, x += 4 * d) {
      // Heads on every line and in every space in turn, their stems up from
      // the lower half of the stave and down from the upper half.
      const int head = top + ((k * 5) % 9) * d / 2;
      pg.Fill(x, head - d / 2 + 1, x + d + 2, head + d / 2);
      const int stemTop = head >= top + 2 * d ? head - 3 * d : head, stemEnd = stemTop + 3 * d;
      pg.Fill(x + d + 1, stemTop, x + d + 2, stemEnd);
      // The faded line shows across the head and its stem.
      const int y = top + c.y[c.faded];
      if (y >= std::min(stemTop, head - d / 2) && y <= std::max(stemEnd, head + d / 2)) pg.Fill(x - 2, y, x + d + 4, y + 1);
    }
    CRecogRoutines rr;
    pg.Load(rr, c.dpi);
    ASSERT_EQ(rr.FileConvert(pg.bits.data()), 1);
    const PageDescr* page = rr.m_pageDescr;
    ASSERT_EQ(page->staveCount, 2);
    const StaveDescr& S = page->stave[1];
    EXPECT_NEAR(S.w[StaveDescr::kSpacing], c.y[4] / 4.0, 1);
    EXPECT_NEAR(S.w[StaveDescr::kLeftX], x0, 4);
    EXPECT_NEAR(S.w[StaveDescr::kRightX], x1, 4);
    for (int k = 0; k < S.w[StaveDescr::kCutCount]; ++k) {
      ASSERT_EQ(S.cut[k].lineCount, 5);
      for (int j = 0; j < 5; ++j) EXPECT_NEAR(S.cut[k].y[j], top + c.y[j], 1) << "cut " << k << " line " << j;
    }
  }
}

TEST(Staves, PagesWithoutStavesFailQuietly) {
  struct Case {
    int w, h;
  };
  for (const Case c : {Case{1, 1}, Case{40, 3}, Case{3, 5000}, Case{2000, 2600}}) {
    Drawn pg(c.w, c.h);
    CRecogRoutines rr;
    pg.Load(rr);
    EXPECT_EQ(rr.FileConvert(pg.bits.data()), 0) << c.w << "x" << c.h;
  }
  // A page the run-length form cannot hold is refused before any work.
  CRecogRoutines rr;
  rr.m_page = {40000, 10, 5000, 50000, 0};
  rr.SetResolution(300);
  std::vector<BYTE> bits(50000);
  EXPECT_EQ(rr.FileConvert(bits.data()), 0);
}

TEST(Staves, TooManyLineFragmentsFailThePage) {
  // 200 short strokes across the centre band, each its own fragment.
  Drawn pg(1200, 200 * 12 + 200);
  for (int k = 0; k < 200; ++k) pg.Fill(400, 60 + k * 12, 800, 62 + k * 12);
  CRecogRoutines rr;
  pg.Load(rr);
  EXPECT_EQ(rr.FileConvert(pg.bits.data()), 0);
}

TEST(Staves, AStopAnswerWhenTheProjectionBufferCannotBeHad) {
  Drawn pg(2000, 1000);
  pg.Stave(200, 1800, 400, 20);
  CRecogRoutines rr;
  pg.Load(rr);
  ASSERT_EQ(rr.FileConvert(pg.bits.data()), 1);
  // A trace of the stave as the stave stage holds it.
  StaveTrace t{};
  t[0][0] = 1, t[0][1] = 6, t[0][2] = 20;
  for (int r = 1; r < 6; ++r) {
    t[r][0] = 18, t[r][1] = 26;
    const int16_t y = int16_t(400 + (r - 1) * 20 + 1);
    const int16_t pts[8] = {200, y, 900, y, 1100, y, 1800, y};
    std::copy(pts, pts + 8, &t[r][18]);
  }
  rr.GetStaveEnds(&t, nullptr, 0);
  rr.GetStaveEnds(&t, nullptr, 1);
  AlertsRecorded alerts;
  // The stave stage's scratch block exists only inside the pass; the
  // failing lock stands for a block that cannot be locked.
  rr.m_failScratchLock = true;
  for (int16_t mode : {0, 1})
    for (int16_t side : {0, 1}) EXPECT_NE(rr.ReachStaveEnds(&t, nullptr, mode, side), 0);
  EXPECT_EQ(g_alerts, std::vector<UINT>(4, 24643u));
}

TEST(Staves, APageWhoseRunBuffersCannotBeHadFailsWithItsMessage) {
  Drawn pg(2000, 1000);
  pg.Stave(200, 1800, 400, 20);
  CRecogRoutines rr;
  pg.Load(rr);
  AlertsRecorded alerts;
  CRLE::s_failBufferAllocation = true;
  EXPECT_EQ(rr.FileConvert(pg.bits.data()), 0);
  CRLE::s_failBufferAllocation = false;
  EXPECT_EQ(g_alerts, std::vector<UINT>{24651u});
  // The next page is converted as if nothing had happened.
  EXPECT_EQ(rr.FileConvert(pg.bits.data()), 1);
  EXPECT_EQ(rr.m_pageDescr->staveCount, 1);
}

TEST(PageRecords, RectanglesAndCuts) {
  const QZRECT a = {0, 0, 10, 5}, b = {10, 0, 20, 5}, c = {11, 0, 20, 5};
  EXPECT_TRUE(IntersectQZRectX(&a, &b));
  EXPECT_FALSE(IntersectQZRectX(&a, &c));
  const TiffStruct page = {100, 100, 16, 1600, 1};
  QZRECT r = {2, 2, 10, 10};
  EXPECT_FALSE(InflateQZRect(&page, &r, 5, 0));
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.right, 15);
  EXPECT_EQ(r.top, 2);
  EXPECT_EQ(r.bottom, 10);

  PageDescr* descr = new PageDescr{};
  CStaffCuts cuts(descr);
  StaveDescr& S = descr->stave[0];
  S.w[StaveDescr::kCutCount] = 3;
  S.w[StaveDescr::kLeftX] = 100;
  S.w[StaveDescr::kRightX] = 300;
  const int xs[3] = {100, 200, 300}, ys[3] = {100, 103, 100};
  for (int k = 0; k < 3; ++k) {
    S.cut[k].x = xs[k];
    S.cut[k].lineCount = 5;
    for (int j = 0; j < 5; ++j) S.cut[k].y[j] = ys[k] + 20 * j;
  }
  StaveVCut cut{};
  // Between two cuts each line takes the row nearest its straight course,
  // where the course falls down the page and where it rises.
  struct Between {
    int x, row;
  };
  for (const Between b : {Between{150, 102}, Between{190, 103}, Between{210, 103}, Between{250, 102},
                          Between{280, 101}, Between{290, 100}}) {
    cut.x = b.x;
    EXPECT_EQ(cuts.GetStaveCut(cut), 1) << b.x;
    EXPECT_EQ(cut.y[0], b.row) << b.x;
    EXPECT_EQ(cut.y[4], b.row + 80) << b.x;
  }
  cut.x = 40;
  EXPECT_EQ(cuts.GetStaveCutForDescr(cut, S), 0);
  EXPECT_EQ(cut.x, 100);
  EXPECT_EQ(cut.y[0], 100);
  delete descr;
}

TEST(Staves, ResolutionGivesThePageUnits) {
  CRecogRoutines rr;
  // From the page's pixels per metre: the largest values stay in range of
  // the sum and give the default resolution.
  struct Metre {
    LONG x, y;
    int want;
  };
  for (const Metre m : {Metre{2147483647, 2147483647, 300}, Metre{39 * 150, 39 * 150, 150}, Metre{100, 100, 300},
                        Metre{0, 0, 300}}) {
    IMGSTRUCT* img = NewImgBW(64, 64);
    ASSERT_NE(img, nullptr);
    SetXres_DPM(img, m.x);
    SetYres_DPM(img, m.y);
    rr.SetPage(img);
    EXPECT_EQ(rr.dpi, m.want) << m.x;
    EXPECT_GT(rr.coarseUnit, 0);
    FreeImg(img);
  }
  struct Case {
    int dpi, want, fine, coarse;
  };
  for (const Case c : {Case{0, 300, 4, 50}, Case{-5, 300, 4, 50}, Case{300, 300, 4, 50}, Case{72, 72, 1, 12},
                       Case{5, 300, 4, 50}, Case{49, 300, 4, 50}, Case{50, 50, 1, 8}, Case{2400, 2400, 37, 400},
                       Case{2401, 300, 4, 50}, Case{40000, 300, 4, 50}}) {
    rr.SetResolution(c.dpi);
    EXPECT_EQ(rr.dpi, c.want);
    EXPECT_EQ(rr.fineUnit, c.fine);
    EXPECT_EQ(rr.coarseUnit, c.coarse);
  }
}

// Systems of drawn staves: four staves 2000 pixels wide (x 200..1800),
// spacing 20, their tops 200 pixels apart, joined as each case draws.
TEST(Systems, JoinsAtBeginningsAndEndsGiveTheSystems) {
  enum { kLine = 1, kBrace = 2, kBars = 4, kTopPairOnly = 8, kClef = 16 };
  struct Case {
    const char* what;
    int draw;
    int connection[4], system[4], bracket[4];
    int left;  // every stave's left x (within 4 pixels), -1 unchecked
  };
  const Case cases[] = {
      {"no joins: four one-stave systems", 0, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, 200},
      {"a clef on the lines at each beginning is no join", kClef, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, 200},
      {"system line and barlines through all four", kLine | kBars,
       {4, 14, 14, 10}, {6 | 16, 14 | 16, 14 | 16, 10 | 16}, {0, 0, 0, 0}, 198},
      {"system line only: joined, barlines unconfirmed", kLine,
       {4, 14, 14, 10}, {20, 28, 28, 24}, {0, 0, 0, 0}, 198},
      {"braces left of two grand staves, barlines through one",
       kBrace | kBars | kTopPairOnly, {4, 8, 4, 8}, {6, 10, 20, 24}, {8, 4, 8, 4}, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Drawn pg(2000, 1200);
    const int tops[4] = {200, 400, 600, 800};
    for (int top : tops) pg.Stave(200, 1800, top, 20);
    if (c.draw & kClef)
      for (int top : tops) pg.Fill(216, top - 2, 224, top + 85);
    const int pairs = (c.draw & kBrace) ? 2 : 1;
    for (int p = 0; p < pairs; ++p) {
      const int y0 = (c.draw & kBrace) ? tops[2 * p] : tops[0];
      const int y1 = (c.draw & kBrace) ? tops[2 * p + 1] + 83 : tops[3] + 83;
      if (c.draw & kLine) pg.Fill(200, y0, 203, y1);
      if (c.draw & kBrace) pg.Fill(170, y0 - 5, 180, y1 + 5);
      if ((c.draw & kBars) && !(p == 1 && (c.draw & kTopPairOnly)))
        for (int x : {1000, 1797}) pg.Fill(x, y0, x + 3, y1);
    }
    CRecogRoutines rr;
    pg.Load(rr);
    ASSERT_EQ(rr.FileConvert(pg.bits.data()), 1);
    const PageDescr* page = rr.m_pageDescr;
    ASSERT_EQ(page->staveCount, 4);
    for (int s = 0; s < 4; ++s) {
      const StaveDescr& S = page->stave[s];
      EXPECT_EQ(S.w[StaveDescr::kConnection], c.connection[s]) << "stave " << s;
      EXPECT_EQ(S.w[StaveDescr::kSystem], c.system[s]) << "stave " << s;
      EXPECT_EQ(S.w[StaveDescr::kBracket], c.bracket[s]) << "stave " << s;
      EXPECT_EQ(S.w[StaveDescr::kBarFlags], 0) << "stave " << s;
      if (c.left >= 0) {
        EXPECT_NEAR(S.w[StaveDescr::kLeftX], c.left, 4) << "stave " << s;
      }
    }
    EXPECT_EQ(page->skew, 0);
  }
}

TEST(Systems, TheSystemsBufferMissingStopsWithItsMessage) {
  Drawn pg(2000, 800);
  pg.Stave(200, 1800, 200, 20);
  pg.Stave(200, 1800, 400, 20);
  CRecogRoutines rr;
  pg.Load(rr);
  rr.m_failSystemsBuffer = true;
  AlertsRecorded alerts;
  ASSERT_EQ(rr.FileConvert(pg.bits.data()), 1);
  EXPECT_EQ(g_alerts, std::vector<UINT>{24641u});
  EXPECT_EQ(rr.m_pageDescr->staveCount, 2);
  EXPECT_EQ(rr.m_pageDescr->stave[0].w[StaveDescr::kSystem], 0);
}

// The skew of a page from its staves' drifts, the staves set by hand.
TEST(Systems, SkewFromTheStavesDrift) {
  struct Case {
    const char* what;
    std::vector<int> drifts;  // first-line drift of each stave, 2000 pixels wide
    int skew;
  };
  const Case cases[] = {
      {"one pixel in 200: level", {10, 10, 10, 10}, 0},
      {"one pixel in 100: falling", {20, 20, 20, 20}, 100},
      {"rising", {-20, -20, -25, -20}, -95},
      {"mixed with two level staves: rising only past six", {0, 0, -20, -20, -20, -20, -20, -20}, 0},
      {"one level, four rising", {0, -20, -20, -20, -20}, -100},
      {"falling and rising disagree", {20, 20, -20, -20}, 0},
      {"strongly falling", {50}, 40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CRecogRoutines rr;
    rr.SetResolution(300);
    PageDescr* page = new PageDescr{};
    rr.m_pageDescr = page;
    page->staveCount = int(c.drifts.size());
    for (size_t s = 0; s < c.drifts.size(); ++s) {
      StaveDescr& S = page->stave[s];
      S.w[StaveDescr::kLeftX] = 100;
      S.w[StaveDescr::kRightX] = 2100;
      S.w[StaveDescr::kCutCount] = 2;
      S.cut[0] = {100, 5, {500}, 0};
      S.cut[1] = {2100, 5, {500 + c.drifts[s]}, 0};
    }
    EXPECT_EQ(rr.CorrectImageSkew(), c.skew);
    EXPECT_EQ(page->skew, c.skew);
    EXPECT_EQ(page->stave[0].w[StaveDescr::kDrift], c.drifts[0]);
    rr.m_pageDescr = nullptr;
    delete page;
  }
}

TEST(Systems, ADrawnTiltedPageAsksToBeTurned) {
  struct Case {
    int step, skew;  // lines fall a pixel every step pixels
  };
  for (const Case c : {Case{100, 100}, Case{-100, -100}, Case{200, 0}}) {
    SCOPED_TRACE(c.step);
    Drawn pg(2400, 1400);
    for (int s = 0; s < 4; ++s)
      for (int k = 0; k < 5; ++k)
        for (int x = 200; x < 2200; ++x) {
          const int y = 200 + s * 250 + k * 20 + (x - 200) / c.step + (c.step < 0 ? 20 : 0);
          pg.Fill(x, y, x + 1, y + 3);
        }
    CRecogRoutines rr;
    pg.Load(rr);
    ASSERT_EQ(rr.FileConvert(pg.bits.data()), 1);
    ASSERT_EQ(rr.m_pageDescr->staveCount, 4);
    EXPECT_NEAR(rr.m_pageDescr->skew, c.skew, std::abs(c.skew) / 20);
  }
}

// A system of two staves (x 200..2200, joined by a system line) whose
// lines stop for a white gap; its halves become staves of their own.
TEST(Systems, AWhiteGapInsideASystemBreaksItInTwo) {
  struct Case {
    const char* what;
    int gap0, gap1;  // the white columns [gap0, gap1)
    int staves;
  };
  for (const Case c : {Case{"gap of 2U in the middle", 1100, 1220, 4}, Case{"gap narrower than 2U", 1100, 1180, 2},
                       Case{"gap within 4U of the beginning", 300, 420, 2}}) {
    SCOPED_TRACE(c.what);
    Drawn pg(2400, 1000);
    for (int top : {300, 500}) {
      pg.Stave(200, c.gap0, top, 20);
      pg.Stave(c.gap1, 2200, top, 20);
    }
    for (int x : {200, c.gap1, 2197}) pg.Fill(x, 300, x + 3, 583);
    CRecogRoutines rr;
    pg.Load(rr);
    ASSERT_EQ(rr.FileConvert(pg.bits.data()), 1);
    const PageDescr* page = rr.m_pageDescr;
    ASSERT_EQ(page->staveCount, c.staves);
    if (c.staves == 2) {
      EXPECT_EQ(page->stave[0].w[StaveDescr::kBroken], 0);
      continue;
    }
    const int broken[4] = {1 | 2, 1 | 4, 16 | 32, 16 | 64};
    for (int s = 0; s < 4; ++s) {
      const StaveDescr& S = page->stave[s];
      EXPECT_EQ(S.w[StaveDescr::kBroken], broken[s]) << "stave " << s;
      EXPECT_NEAR(S.cut[0].y[0], (s % 2 ? 500 : 300) + 1, 1) << "stave " << s;
      if (s < 2) {
        EXPECT_NEAR(S.w[StaveDescr::kRightX], c.gap0, 4) << "stave " << s;
        EXPECT_EQ(S.cut[S.w[StaveDescr::kCutCount] - 1].x, S.w[StaveDescr::kRightX]);
      } else {
        EXPECT_NEAR(S.w[StaveDescr::kLeftX], c.gap1, 4) << "stave " << s;
        EXPECT_EQ(S.cut[0].x, S.w[StaveDescr::kLeftX]);
      }
    }
  }
}

}  // namespace

namespace {

// Ledger lines at a notehead beside a drawn stave: lines 20 pixels apart
// from row 300, levels 10 to 14; a level is 20 pixels (level 8 is the
// second ledger line above, 16 the second below).
TEST(LedgerLines, TheLevelsANoteheadMayStandOn) {
  struct Case {
    const char* what;
    int noteLevel;                // the level the notehead is centred on (rows 300 + 20 (level - 10) + 1)
    std::vector<int> ledgers;     // levels with a printed ledger line
    int height;                   // page height
    int result, lo, hi;
  };
  const Case cases[] = {
      {"inside the stave", 12, {}, 800, 1, 11, 13},
      {"on the second line above, both printed", 8, {8, 9}, 800, 1, 8, 9},
      {"on the second line above, the inner printed", 8, {9}, 800, 1, 9, 9},
      {"on the second line below, both printed", 16, {15, 16}, 800, 1, 15, 16},
      {"above the stave without any ledger line", 8, {}, 800, 0, 0, 0},
      {"touching the page's bottom edge", 16, {15, 16}, 428, 1, 15, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Drawn pg(2000, c.height);
    pg.Stave(200, 1800, 300, 20, 3);
    const auto row = [](int level) { return 300 + 20 * (level - 10) + 1; };
    for (int level : c.ledgers) pg.Fill(980, row(level) - 1, 1020, row(level) + 2);
    const int y = row(c.noteLevel);
    pg.Fill(988, y - 8, 1012, y + 8);
    CRecogRoutines rr;
    pg.Load(rr);
    ASSERT_EQ(rr.FileConvert(pg.bits.data()), 1);
    ASSERT_GE(rr.m_pageDescr->staveCount, 1);
    int16_t ladder[25] = {};
    int16_t projection[64] = {};
    const QZRECT note{988, int16_t(y - 8), 1012, int16_t(y + 8)};
    const int result = rr.FindLedgerLines(&rr.m_pageDescr->stave[0], &note, projection, ladder);
    EXPECT_EQ(result, c.result);
    if (result != 1) continue;
    EXPECT_EQ(ladder[0], c.lo);
    EXPECT_EQ(ladder[24], c.hi);
    // The printed ledger lines sit at their rows.
    for (int level : c.ledgers) {
      if (level >= c.lo && level <= c.hi) {
        EXPECT_NEAR(ladder[level], row(level), 1) << "level " << level;
      }
    }
  }
}

}  // namespace

namespace {

TEST(Traces, SegmentsAndRectangleLists) {
  struct Seg {
    int a1, a2, b1, b2;
    bool meet;
  } segs[] = {{0, 10, 5, 15, true}, {0, 10, 10, 20, true},  {5, 6, 0, 20, true},
              {0, 10, -5, 0, true},  {0, 10, 11, 20, false}, {0, 10, -5, -1, false}};
  for (const Seg& s : segs)
    EXPECT_EQ(CRecogRoutines::IntersectSegments(s.a1, s.a2, s.b1, s.b2), s.meet) << s.a1 << ".." << s.a2 << " and "
                                                                                  << s.b1 << ".." << s.b2;
  std::vector<int16_t> list(3100, 0);
  list[0] = 4;
  const QZRECT rs[] = {{30, 5, 40, 9}, {10, 8, 20, 9}, {10, 2, 20, 4}, {30, 1, 40, 2}};
  for (const QZRECT& r : rs) ASSERT_EQ(CRecogRoutines::InsertNewTrace(&r, list.data()), 1);
  EXPECT_EQ(list[1], 12);  // the last one went third
  const std::vector<int16_t> ordered = {10, 2, 20, 4, 10, 8, 20, 9, 30, 1, 40, 2, 30, 5, 40, 9};
  EXPECT_EQ(std::vector<int16_t>(list.begin() + 4, list.begin() + 20), ordered);
  // Sorting drops empty rectangles and restores the order.
  std::vector<int16_t> messy = {16, 0, 0, 0, 30, 1, 40, 2, 5, 5, 5, 9, 10, 2, 20, 4};
  CRecogRoutines::SortTraces(messy.data());
  EXPECT_EQ(messy[0], 12);
  EXPECT_EQ(std::vector<int16_t>(messy.begin() + 4, messy.begin() + 12), (std::vector<int16_t>{10, 2, 20, 4, 30, 1, 40, 2}));
  // A full list takes no more.
  list[0] = 3000;
  EXPECT_EQ(CRecogRoutines::InsertNewTrace(&rs[0], list.data()), 0);
  EXPECT_EQ(list[0], 3000);
}

TEST(Traces, VerticalTracesAndTheirMerging) {
  CRecogRoutines rr;
  rr.SetResolution(300);  // u = 4
  const QZRECT band{100, 0, 140, 20};
  std::vector<int16_t> proj(40, 0);
  for (int x : {5, 6, 7, 20}) proj[size_t(x)] = 12;
  proj[6] = 15;
  std::vector<int16_t> above(1100, 0), stave(1100, 0), below(1100, 0), out(1100, 0);
  for (auto* l : {&above, &stave, &below, &out}) (*l)[0] = 4, (*l)[1] = 4;
  EXPECT_EQ(rr.GetVertTraces(10, &band, proj.data(), above.data()), 2);
  EXPECT_EQ(std::vector<int16_t>(above.begin() + 4, above.begin() + 12),
            (std::vector<int16_t>{105, 3, 15, 10, 120, 1, 12, 10}));
  // A stave-band trace in the column right of the first one joins it.
  stave[4] = 108, stave[5] = 2, stave[6] = 40, stave[7] = 30, stave[0] = 8;
  for (auto* l : {&above, &stave, &below}) (*l)[(*l)[0]] = 32767;
  EXPECT_EQ(rr.MergeTraces(out.data(), above.data(), stave.data(), below.data()), 2);
  EXPECT_EQ(out[0], 12);
  EXPECT_EQ(out[4], 103);             // 105 - u / 2
  EXPECT_EQ(out[4] + out[5], 114);    // to the stave trace's end plus u
  EXPECT_EQ(out[6], 10);              // the stave trace's count / 4
  // A trace list stops filling beyond 999 values.
  std::vector<int16_t> wide(2000, 0), many(1100, 0);
  for (size_t x = 0; x < wide.size(); x += 2) wide[x] = 20;
  const QZRECT w{0, 0, 2000, 10};
  many[0] = 4;
  EXPECT_EQ(rr.GetVertTraces(10, &w, wide.data(), many.data()), 249);
  EXPECT_EQ(many[0], 1000);
}

TEST(Traces, StaveBandsStayOnThePageAndClearOfTheNeighbours) {
  Drawn pg(2000, 1200);
  pg.Stave(200, 1800, 60, 20, 3);   // too near the top for two staff heights above
  pg.Stave(200, 1800, 300, 20, 3);
  CRecogRoutines rr;
  pg.Load(rr);
  ASSERT_EQ(rr.FileConvert(pg.bits.data()), 1);
  ASSERT_EQ(rr.m_pageDescr->staveCount, 2);
  // Lines at rows 61 to 141 (middle 101) and 301 to 381 (middle 341); a
  // staff height is 80.
  StaveDescr* st = rr.m_pageDescr->stave;
  StaveVCut l{}, mid{}, r{};
  StaveVCut* cuts[3] = {&l, &mid, &r};
  QZRECT rects[4]{};
  StaveDescr* first[3] = {nullptr, &st[0], &st[1]};
  ASSERT_EQ(rr.SetStaveRectangles(first, cuts, rects), 1);
  EXPECT_EQ(rects[1].top, 0);
  EXPECT_NEAR(rects[1].bottom, 101 - 40, 2);  // middle line less half a staff height
  EXPECT_NEAR(rects[3].top, 101 + 40, 2);
  EXPECT_NEAR(rects[3].bottom, 301 - 80 / 4, 2);  // a quarter staff height above the next stave
  StaveDescr* second[3] = {&st[0], &st[1], nullptr};
  ASSERT_EQ(rr.SetStaveRectangles(second, cuts, rects), 1);
  EXPECT_NEAR(rects[1].top, 141 + 80 / 4, 2);  // clear of the stave above
  EXPECT_LE(rects[3].bottom, 1200);
  EXPECT_NEAR(rects[2].left, 200, 4);
  EXPECT_NEAR(rects[2].right, 1800, 4);
}

// The working lists and buffers of one stave: lists 0 to 3 of traces,
// projections 4 and 5, leave-out lists 6 and 7.
struct TraceBuffers {
  std::vector<int16_t> store[11];
  int16_t* ptr[11];
  TraceBuffers() {
    for (int b = 0; b < 11; ++b) {
      store[b].assign(b == 4 || b == 5 ? 4000 : 3100, 0);
      store[b][0] = store[b][1] = 4;
      ptr[b] = store[b].data();
    }
  }
  void LeaveOut(int list, QZRECT r) { ASSERT_EQ(CRecogRoutines::InsertNewTrace(&r, ptr[list]), 1); }
};

TEST(Traces, MeasureBandsFollowTheBarlines) {
  Drawn pg(2000, 1200);
  pg.Stave(200, 1800, 60, 20, 3);
  pg.Stave(200, 1800, 300, 20, 3);
  CRecogRoutines rr;
  pg.Load(rr);
  ASSERT_EQ(rr.FileConvert(pg.bits.data()), 1);
  ASSERT_EQ(rr.m_pageDescr->staveCount, 2);
  StaveDescr* st = rr.m_pageDescr->stave;
  const int left = st[0].w[StaveDescr::kLeftX], right = st[0].w[StaveDescr::kRightX];
  // Barlines at 800 and 1300, and one a few pixels from the stave's end.
  int16_t row[kBarEntries][5] = {};
  row[0][0] = 4, row[0][2] = 1;
  const int16_t bars[3][5] = {{800, 60, 804, 144, 2}, {1300, 60, 1304, 144, 2},
                              {int16_t(right - 8), 60, int16_t(right - 4), 144, 2}};
  std::copy(&bars[0][0], &bars[0][0] + 15, &row[1][0]);
  StaveVCut l{}, mid{}, r{};
  StaveVCut* cuts[3] = {&l, &mid, &r};
  StaveDescr* first[3] = {nullptr, &st[0], &st[1]};
  struct Case {
    int k, opening;    // the measure, the right edge of the stave's opening symbols
    int result, x0, x1;
  } cases[] = {
      {1, 0, 1, left + 4, 800 - 4},    // from the stave's start to the first barline, less u each side
      {2, 0, 1, 804 + 4, 1300 - 4},    // between two barlines
      {2, 900, 1, 904, 1300 - 4},      // the opening symbols reach past the barline
      {4, 0, 0, 0, 0},                 // its left barline is within a line distance of the stave's end
      {0, 0, 0, 0, 0}, {5, 0, 0, 0, 0},  // outside the row
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.k);
    QZRECT rects[4]{};
    rects[0].right = int16_t(c.opening);
    ASSERT_EQ(rr.SetMeasureRectangles(c.k, first, cuts, rects, row), c.result);
    if (!c.result) continue;
    for (int b = 1; b <= 3; ++b) {
      EXPECT_EQ(rects[b].left, c.x0);
      EXPECT_EQ(rects[b].right, c.x1);
    }
    // Lines at rows 61 to 141: a staff height of 80 around row 101; the
    // first stave's zone above is cut at the page top.
    EXPECT_EQ(rects[1].top, 0);
    EXPECT_NEAR(rects[1].bottom, 101 - 40, 2);
    EXPECT_NEAR(rects[3].top, 101 + 40, 2);
    EXPECT_NEAR(rects[3].bottom, 301 - 80 / 4, 2);  // clear of the next stave
  }
  StaveDescr* second[3] = {&st[0], &st[1], nullptr};
  QZRECT rects[4]{};
  ASSERT_EQ(rr.SetMeasureRectangles(1, second, cuts, rects, row), 1);
  EXPECT_NEAR(rects[1].top, 141 + 80 / 4, 2);  // clear of the stave above
  EXPECT_GE(rects[2].top, rects[1].top);
  EXPECT_LE(rects[3].bottom, 1200);
  EXPECT_LE(rects[3].top, rects[3].bottom);
}

TEST(Traces, AMeasuresStemsBecomeRunsOfInkAndLeftOutAreasGiveNone) {
  Drawn pg(2000, 1200);
  pg.Stave(200, 1800, 300, 20, 3);  // lines at rows 300 to 383
  pg.Fill(500, 220, 504, 340);      // a stem from above the stave into it
  pg.Fill(1400, 370, 1404, 480);    // a stem from inside the stave below it
  pg.Fill(1000, 200, 1004, 300);    // a line inside an area left out (a chord diagram)
  pg.Fill(1600, 240, 1604, 252);    // a speck too short to be a trace
  CRecogRoutines rr;
  pg.Load(rr);
  ASSERT_EQ(rr.FileConvert(pg.bits.data()), 1);
  ASSERT_EQ(rr.m_pageDescr->staveCount, 1);
  StaveDescr* st = rr.m_pageDescr->stave;
  int16_t row[kBarEntries][5] = {};
  row[0][0] = 1, row[0][2] = 1;  // no barline: one measure over the stave
  StaveVCut l{}, mid{}, r{};
  StaveVCut* cuts[3] = {&l, &mid, &r};
  StaveDescr* staves[3] = {nullptr, &st[0], nullptr};
  QZRECT rects[4]{};
  ASSERT_EQ(rr.SetMeasureRectangles(1, staves, cuts, rects, row), 1);
  TraceBuffers buf;
  buf.LeaveOut(6, QZRECT{990, 190, 1015, 300});
  ASSERT_EQ(rr.GetTracesInMeasure(staves, buf.ptr, rects), 1);
  const int16_t* list = buf.ptr[0];
  struct Run {
    int x, length, centre;
  };
  std::vector<Run> runs;
  for (int i = list[1]; i + 3 < list[0]; i += 4) runs.push_back({list[i] + list[i + 1] / 2, list[i + 2], list[i + 3]});
  ASSERT_EQ(runs.size(), 2u);
  // The first stem runs on into the staff line it ends on (rows 220 to
  // 343); the second holds the line it crosses (rows 370 to 479).
  EXPECT_NEAR(runs[0].x, 502, 3);
  EXPECT_NEAR(runs[0].length, 124, 2);
  EXPECT_NEAR(runs[0].centre, 282, 2);
  EXPECT_NEAR(runs[1].x, 1402, 3);
  EXPECT_NEAR(runs[1].length, 110, 2);
  EXPECT_NEAR(runs[1].centre, 425, 2);
  // Each band's own list holds its traces: the first stem in the zone
  // above and the stave band, the second in the stave band and below.
  const auto count = [&](int b) { return (buf.ptr[b][0] - buf.ptr[b][1]) / 4; };
  EXPECT_EQ(count(1), 1);
  EXPECT_EQ(count(2), 2);
  EXPECT_EQ(count(3), 1);
  // A measure with an empty zone above gives nothing.
  QZRECT none[4] = {};
  EXPECT_EQ(rr.GetTracesInMeasure(staves, buf.ptr, none), 0);
}

TEST(Traces, LeaveOutAreasBecomeFullHeightColumns) {
  TraceBuffers buf;
  buf.LeaveOut(6, QZRECT{300, 120, 340, 200});
  buf.LeaveOut(7, QZRECT{100, 500, 140, 560});
  buf.LeaveOut(7, QZRECT{600, 500, 600, 560});  // empty: not copied
  const QZRECT rects[4] = {{}, {0, 50, 900, 150}, {0, 150, 900, 450}, {0, 450, 900, 640}};
  CRecogRoutines::CompactGuitarTraces(buf.ptr, rects);
  const int16_t* six = buf.ptr[6];
  ASSERT_EQ(six[0], 12);
  EXPECT_EQ(std::vector<int16_t>(six + 4, six + 12), (std::vector<int16_t>{100, 500, 140, 640, 300, 50, 340, 200}));
}

}  // namespace
