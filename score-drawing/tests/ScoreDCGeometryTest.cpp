// The drawing context's calculation pass: pages placed by view mode, staves
// recorded with their zoomed geometry, and staff positions converted to
// device y and back.
#include <gtest/gtest.h>

#include <list>
#include <vector>

#include "score-drawing/CScoreDC.h"

namespace {

int g_keys[32];  // addresses serve as page and staff keys
void* key(int n) { return &g_keys[n]; }

const std::list<CQVFOssiaEnds> kNoEnds;

// A pass over one page of A4-like size with the given staves (line distance
// in layout units), each 914-unit line distance staff 2000 below the last.
void onePage(CScoreDC& dc, const std::vector<int>& lineDistances, double zoom = 100.0) {
  dc.SetZoom(zoom);
  dc.BeginCalculations(1);
  dc.CalculatePage(key(0), 75000, 106000, 3000, 4000, 3000, 4000, 0, 0, true);
  for (size_t i = 0; i < lineDistances.size(); ++i)
    dc.CalculateStaff(int(i), key(int(10 + i)), 500, 2000, lineDistances[i], 2000, 2, i > 0,
                      i + 1 < lineDistances.size(), i == 0, i + 1 == lineDistances.size(), false,
                      kNoEnds, 32776, 32768);
  dc.FinishCalculations();
}

}  // namespace

TEST(ScoreDCGeometry, PagesArePlacedByViewMode) {
  struct Case {
    int mode;
    std::vector<bool> endsRow;
    std::vector<CPoint> origins;
  };
  const int W = 10000, H = 20000, G = 1371;
  const Case cases[] = {
      {0, {false, false, false}, {{3600, 3600}, {3600 + W + G, 3600}, {3600 + 2 * (W + G), 3600}}},
      {1, {false, false, false}, {{3600, 3600}, {3600, 3600 + H + G}, {3600, 3600 + 2 * (H + G)}}},
      {3, {false, false}, {{3600, 3600}, {3600, 3600 + H + G}}},
      // Facing pages: a first page alone, then pairs; a right-hand page
      // closes its row.
      {2,
       {true, false, true, false, false},
       {{3600, 3600},
        {3600, 3600 + H + G},
        {3600 + W + G, 3600 + H + G},
        {3600, 3600 + 2 * (H + G)},
        {3600 + W + G, 3600 + 2 * (H + G)}}},
      {4, {false, true, false}, {{0, 0}, {0, 0}, {0, 0}}},
  };
  for (const Case& c : cases) {
    CScoreDC dc;
    dc.BeginCalculations(c.mode);
    for (size_t i = 0; i < c.endsRow.size(); ++i)
      dc.CalculatePage(key(int(i)), W, H, 0, 0, 0, 0, 0, 0, c.endsRow[i]);
    dc.FinishCalculations();
    ASSERT_EQ(dc.GetPageCount(), int(c.origins.size()));
    for (size_t i = 0; i < c.origins.size(); ++i) {
      EXPECT_EQ(dc.GetPageOrigin(int(i)), c.origins[i]) << "mode " << c.mode << " page " << i;
      EXPECT_EQ(dc.GetPageIndex(key(int(i))), int(i));
    }
  }
}

TEST(ScoreDCGeometry, PageRectanglesZoomAndShadowAndPointsFindTheirPage) {
  CScoreDC dc;
  dc.SetZoom(50.0);
  dc.BeginCalculations(0);
  dc.CalculatePage(key(0), 10000, 20000, 0, 0, 0, 0, 0, 0, false);
  dc.CalculatePage(key(1), 10000, 20000, 0, 0, 0, 0, 0, 0, false);
  EXPECT_EQ(dc.GetPageWithoutShadowRect(0), CRect(1800, 1800, 6800, 11800));
  EXPECT_EQ(dc.GetPageWithShadowRect(0), CRect(1800, 1800, 6800 + 229, 11800 + 229));
  EXPECT_EQ(dc.GetPageZoomedOrigin(1), CPoint((3600 + 11371) / 2, 1800));
  EXPECT_EQ(dc.GetPagePos(1), CSize((3600 + 11371) / 2, 1800));
  EXPECT_EQ(dc.FindPageForPoint(CPoint(3600, 3600)), 0);
  EXPECT_EQ(dc.FindPageForPoint(CPoint(13600, 3600)), -1);  // right edge is outside
  EXPECT_EQ(dc.FindPageForPoint(CPoint(3600 + 11371, 23599)), 1);
  EXPECT_EQ(dc.GetExtentWidth(), 3600 + 11371 + 10000);
  // Outside the page vector: empty answers.
  EXPECT_EQ(dc.GetPageWithShadowRect(2), CRect(0, 0, 0, 0));
  EXPECT_EQ(dc.GetPagePos(-1), CSize(0, 0));
  dc.SetZoom(100.0);
  EXPECT_EQ(dc.GetPageWithShadowRect(0).Width(), 10000 + 458);
}

TEST(ScoreDCGeometry, PrintZoomMapsAnInchToItsPrinterPixels) {
  const double z = CScoreDC::PrintZoom(7200);
  EXPECT_DOUBLE_EQ(z, 7200 * 0.97 * 100 / 9144);
  CScoreDC dc;
  dc.SetZoom(z);
  EXPECT_EQ(dc.Zoomed(9144), 6984);
}

TEST(ScoreDCGeometry, PitchNumbersBecomeDeviceYAtEveryZoom) {
  struct Case {
    double zoom;
    int pitch;
    int y;  // relative to the top line
  };
  const Case cases[] = {
      {100, 32776, 0},   {100, 32768, 4 * 914},  {100, 32775, 457}, {100, 32780, -2 * 914},
      {50, 32768, 4 * 457}, {50, 32775, 228},    {13, 32768, 4 * 118}, {13, 32771, 5 * 59},
      {1, 32768, 4 * 9}, {1, 32775, 4},
  };
  for (const Case& c : cases) {
    CScoreDC dc;
    onePage(dc, {914}, c.zoom);
    dc.SetCurrentStaff(key(10));
    const int top = dc.GetScaledPosForPitch(32776);
    EXPECT_EQ(dc.GetScaledPosForPitch(c.pitch) - top, c.y) << c.zoom << " " << c.pitch;
    EXPECT_EQ(dc.GetScaledPosForPitch(c.pitch | 0x80000) - top, c.y);
    // And back: the step of that y is the pitch.
    EXPECT_EQ(dc.GetStaffPitchNumber(top + c.y, false, 0), c.pitch | 0x80000)
        << c.zoom << " " << c.pitch;
  }
}

TEST(ScoreDCGeometry, StavesRecordZoomedGeometry) {
  CScoreDC dc;
  onePage(dc, {914, 1}, 100.0);
  const CDCPageInfo* page = dc.GetPageInfo(0);
  ASSERT_NE(page, nullptr);
  ASSERT_EQ(page->m_staves.size(), 2u);
  const CDCStaffInfo& first = page->m_staves[0];
  EXPECT_EQ(first.m_nTop, 3600 + 4000 + 2000);
  EXPECT_EQ(first.m_nOriginX, 3600 + 3000 + 500);
  EXPECT_EQ(first.m_nFlags, 1 | 8);
  EXPECT_EQ(page->m_staves[1].m_nTop, first.m_nTop + 4 * 914 + 2000 + 2000);
  EXPECT_EQ(page->m_staves[1].m_nLineDistance, 2);  // never below 2
  EXPECT_EQ(page->m_staves[1].m_nFlags, 2 | 4);
  dc.SetCurrentStaff(key(10));
  EXPECT_EQ(dc.GetStaffRect(), CRect(3600, first.m_nTop, 3600 + 75000, first.m_nTop + 4 * 914));
  EXPECT_EQ(dc.GetStaffPos(key(10)), CPoint(3610, first.m_nTop - 2000));
  EXPECT_EQ(dc.GetStaffHeight(key(10)), 4 * 914);
  EXPECT_EQ(first.GetScaledMiddle(), first.m_nTop + 2 * 914);
  EXPECT_EQ(dc.GetScaledStaffYCenter(), first.m_nTop + 2 * 914);
}

TEST(ScoreDCGeometry, ReferenceLineDistanceIsTheMeanOfTheMiddleSizes) {
  struct Case {
    std::vector<int> sizes;
    int reference;
  };
  const Case cases[] = {{{1000, 1000}, 1000}, {{1000, 1200, 1400}, 1200},
                        {{1000, 1200, 1200, 1300, 1400}, 1233}, {{1000, 1400}, 1000}};
  for (const Case& c : cases) {
    CScoreDC dc;
    onePage(dc, c.sizes);
    EXPECT_EQ(dc.GetReferenceLineDistance(), c.reference);
  }
}

TEST(ScoreDCGeometry, YNearTheTopLineGivesTheStepAboveIt) {
  CScoreDC dc;
  onePage(dc, {1000});
  dc.SetCurrentStaff(key(10));
  const int top = dc.GetScaledPosForPitch(32776);
  // Zoomed line distance 10 at 100 %: h = 5.
  CScoreDC small;
  onePage(small, {10});
  const int t = small.GetPageInfo(0)->m_staves[0].m_nTop;
  const struct {
    int dy, step;
  } cases[] = {{2, 32776}, {3, 32775}, {-1, 32777}, {-7, 32777}, {-8, 32778}};
  for (const auto& c : cases) EXPECT_EQ(small.GetStaffPitchNumber(t + c.dy, 0, 0), c.step) << c.dy;
  EXPECT_EQ(small.GetTabulaturePitchNumber(t + 6, 0, 0), 32774);
  EXPECT_EQ(dc.GetStaffPitchNumber(top, false, 0), 32776 | 0x80000);
}

TEST(ScoreDCGeometry, NeighbourStavesTakeThePointerBeyondTheOuterLines) {
  CScoreDC dc;
  onePage(dc, {1000, 1000});
  const CDCPageInfo* page = dc.GetPageInfo(0);
  const int topLine2 = page->m_staves[1].m_nTop;
  const int bottomLine1 = page->m_staves[0].m_nTop + 4000;
  dc.SetCurrentStaff(key(10));
  // Past the next staff's top line: the staff below; just above it, still
  // the own staff.
  EXPECT_EQ(dc.GetStaffPitchNumber(topLine2 + 600, true, 0x80000) & 0x2f0000, 0x10000);
  EXPECT_EQ(dc.GetStaffPitchNumber(topLine2 - 100, true, 0x80000) & 0x2f0000, 0x80000);
  // In the middle of the gap, the own staff unless the pointer came from below.
  const int gapMiddle = (bottomLine1 + topLine2) / 2;
  EXPECT_EQ(dc.GetStaffPitchNumber(gapMiddle, true, 0x80000) & 0x2f0000, 0x80000);
  EXPECT_EQ(dc.GetStaffPitchNumber(gapMiddle, true, 0x10000) & 0x2f0000, 0x10000);
  // Without neighbours, always the own staff.
  EXPECT_EQ(dc.GetStaffPitchNumber(topLine2, false, 0) & 0x2f0000, 0x80000);
  // A pitch selecting the staff above the first is drawn on the first,
  // raised by its top distance.
  EXPECT_EQ(dc.GetScaledPosForPitch(32776 | 0x200000), page->m_staves[0].m_nTop - 2000);
  // Packed positions: a quarter step up is a quarter of half a line distance.
  const int y = dc.GetScaledPosForPitchEx((32770 << 8) | 0x80000 << 8 | 64);
  EXPECT_EQ(y, dc.GetScaledPosForPitch(32770) - (64 * 500) / 255);
  EXPECT_EQ(dc.GetStaffPitchExNumber(dc.GetScaledPosForPitch(32770), false, 0x80000 << 8),
            (32770 | 0x80000) << 8);
}

TEST(ScoreDCGeometry, AnEmptyPassAnswersEmptyInsteadOfReadingOutside) {
  CScoreDC dc;
  dc.BeginCalculations(0);
  dc.FinishCalculations();
  dc.SetCurrentStaff(key(3));  // unknown key, no staff at all
  dc.SetupDrawingPositionForStaff();
  EXPECT_EQ(dc.GetPageOrigin(0), CPoint(0, 0));
  EXPECT_EQ(dc.GetPageZoomedOrigin(7), CPoint(0, 0));
  EXPECT_EQ(dc.GetScaledPosForPitch(32770), 0);
  EXPECT_EQ(dc.GetScaledPosForPitchEx(32770 << 8), 0);
  EXPECT_EQ(dc.GetStaffRect(), CRect(0, 0, 0, 0));
  EXPECT_EQ(dc.GetStaffPitchNumber(100, true, 0), 0x80000);
  EXPECT_EQ(dc.GetStaffHeight(key(4)), 0);
}

TEST(ScoreDCGeometry, OssiaStavesHideOutsideTheirStretchesAndChunksOutsideTheClipAreSkipped) {
  CDCStaffInfo ossia;
  ossia.m_bOssia = true;
  ossia.m_ossiaEnds = {{100, 200}, {400, 500}};
  EXPECT_FALSE(ossia.OssiaHide(150));
  EXPECT_FALSE(ossia.OssiaHide(500));
  EXPECT_TRUE(ossia.OssiaHide(300));
  EXPECT_FALSE(CDCStaffInfo{}.OssiaHide(300));

  CScoreDC dc;
  dc.SetOriginX(1000);
  const CRect clip(1000, 0, 2000, 100);
  const CRect inside(100, 0, 200, 10), widened(1100, 0, 1200, 10), far(2200, 0, 2300, 10);
  EXPECT_TRUE(dc.CheckLeftRight(&inside, &clip));
  EXPECT_TRUE(dc.CheckLeftRight(&widened, &clip));  // reaches in by its own width
  EXPECT_FALSE(dc.CheckLeftRight(&far, &clip));
  EXPECT_TRUE(dc.CheckLeftRight(nullptr, &clip));
}
