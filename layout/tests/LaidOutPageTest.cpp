// Laid-out pages: which lines a page takes, the header reserves, the
// neighbouring lines across pages, the page number's placement and the lines
// found by bar.
#include <gtest/gtest.h>

#include <memory>

#include "layout/tests/LayoutTestSupport.h"
#include "layout/CLaidOutFactory.h"
#include "score-model/elements/CBarlineChunk.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CDynaSymbolChunk.h"
#include "score-model/elements/CTimeSignatureChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/ILaidOutPage.h"

namespace {

// The height of a line of one default staff (distances 2286, five lines 609
// apart).
const int kLineHeight = 2 * 2286 + 4 * 609;

}  // namespace

TEST(LaidOutPage, TakesLinesWhileTheyFitAndAlwaysTheFirst) {
  struct Case {
    const char* what;
    int insideHeight;
    int titleReserve;
    bool breakBefore;
    bool secondTaken;
  } cases[] = {
      {"room for two", 2 * kLineHeight, 0, false, true},
      {"one unit short", 2 * kLineHeight - 1, 0, false, false},
      {"the reserves count", 2 * kLineHeight, 1, false, false},
      {"a page break before the line", 3 * kLineHeight, 0, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LayoutBench bench({100, 100});
    if (c.breakBefore) bench.Bar(1)->GetBarline(true)->SetPropertyDirect(BARLINE_BREAK, 1);
    std::unique_ptr<CQVFPage> page(bench.Page(1000, c.insideHeight));
    page->SetHeaderReserve(0, c.titleReserve);
    auto* first = new CQVFSystem(&bench.m_Score.GetStaffPropRects());
    first->AddSystemRef(bench.Bar(0));
    ASSERT_TRUE(page->AddSystem(first));
    EXPECT_EQ(first->GetPage(), page.get());
    auto* second = new CQVFSystem(&bench.m_Score.GetStaffPropRects());
    second->AddSystemRef(bench.Bar(1));
    const bool taken = page->AddSystem(second);
    EXPECT_EQ(taken, c.secondTaken);
    if (!taken) delete second;
    EXPECT_EQ(page->GetNumOfSystems(), c.secondTaken ? 2 : 1);
  }
}

TEST(LaidOutPage, AnEmptyPageTakesATooHighLineAndSqueezesItsDistances) {
  LayoutBench bench({100});
  std::unique_ptr<CQVFPage> page(bench.Page(1000, kLineHeight - 1000));
  auto* line = new CQVFSystem(&bench.m_Score.GetStaffPropRects());
  line->AddSystemRef(bench.Bar(0));
  ASSERT_TRUE(page->AddSystem(line));
  EXPECT_EQ(line->GetHeight(), kLineHeight - 1000);
  EXPECT_EQ(page->GetUsedHeight(), kLineHeight - 1000);
  EXPECT_EQ(line->GetFirstStaff()->GetTopDistance(), 2286 - 500);
}

TEST(LaidOutPage, LinesKnowTheirPlaceAndTheirNeighboursAcrossPages) {
  LayoutBench bench({100, 100, 100});
  CPart* part = bench.Part();
  PagesStorageType& pages = part->GetPages();
  for (int p = 0; p < 2; ++p) pages.push_back(bench.Page(1000, 2 * kLineHeight + 150, p));
  auto* page0 = static_cast<CQVFPage*>(pages[0]);
  auto* page1 = static_cast<CQVFPage*>(pages[1]);
  page0->SetHeaderReserve(0, 100);
  page0->SetHeaderReserve(1, 50);
  CQVFSystem* lines[3];
  for (int i = 0; i < 3; ++i) {
    lines[i] = new CQVFSystem(&bench.m_Score.GetStaffPropRects());
    lines[i]->AddSystemRef(bench.Bar(i));
    ASSERT_TRUE((i < 2 ? page0 : page1)->AddSystem(lines[i]));
  }
  EXPECT_EQ(lines[0]->GetTopPosOnPage(), 150 + 500);
  EXPECT_EQ(lines[1]->GetTopPosOnPage(), 150 + 500 + kLineHeight);
  EXPECT_EQ(lines[2]->GetTopPosOnPage(), 500);
  EXPECT_EQ(lines[1]->GetNextQVFSystem(), lines[2]);
  EXPECT_EQ(lines[2]->GetPrevQVFSystem(), lines[1]);
  EXPECT_EQ(page0->GetPrevQVFSystem(lines[0], true), nullptr);
  EXPECT_EQ(page0->GetNextQVFSystem(lines[1], false), nullptr);
  EXPECT_TRUE(lines[0]->IsFirstInPart());
  EXPECT_FALSE(lines[2]->IsFirstInPart());
  EXPECT_EQ(page1->FindSystem(bench.Bar(2)), lines[2]);
  EXPECT_EQ(page0->FindMeasureByIndex(1), lines[1]);
  EXPECT_EQ(page0->FindMeasureByIndex(2), nullptr);
  std::unique_ptr<CQVFPage> empty(bench.Page(1000, 1000));
  EXPECT_EQ(empty->FindMeasureByIndex(0), nullptr);
  EXPECT_EQ(empty->FindMeasureByNumber(1), nullptr);
  // The long view's page is as high as its first line.
  page1->SetHeightToSystemHeight();
  EXPECT_EQ(page1->GetDimensions().cy, kLineHeight + 1000);
}

TEST(LaidOutPage, PageNumbersArePlacedByTheDocumentSettingAndThePagePosition) {
  LayoutBench bench({100});
  std::unique_ptr<CQVFPage> page(bench.Page(1000, 1000));
  struct Case {
    int property;
    PagePosition position;
    int placement;
  } cases[] = {{0, PAGE_POSITION_NORMAL, -1}, {1, PAGE_POSITION_NORMAL, 1},  {2, PAGE_POSITION_LEFT, 0},
               {3, PAGE_POSITION_LEFT, 1},    {3, PAGE_POSITION_FIRST, -1},  {4, PAGE_POSITION_LEFT, -1},
               {4, PAGE_POSITION_RIGHT, 1},   {-3, PAGE_POSITION_NORMAL, 0}, {9, PAGE_POSITION_NORMAL, 0}};
  for (const Case& c : cases) {
    page->m_position = c.position;
    EXPECT_EQ(page->GetPageNumberPlacement(c.property), c.placement) << c.property << " " << c.position;
  }
}

TEST(LaidOutPage, LinesBreakWhereTheBarsFitWithTheClefAndSignaturesTheyOpenWith) {
  // Eight bars of a quarter of the usable width each: four fill a line by
  // their favourite widths alone, but the first bar opens with a clef and
  // a time signature. A line takes only the bars that fit with that, so no
  // bar is spread over less than the width its symbols were spaced in.
  CLaidOutFactory::Install();
  LayoutBench bench(std::vector<int>(8, 100));
  CClefChunk* clef = bench.Measure(0, 0)->InsertBeginingClef(nullptr, bench.m_Document.m_Generator.GetNewID());
  clef->SetClefTypeDirect(CLEF_TREBLE);
  auto* time = new CTimeSignatureChunk(bench.m_Document.m_Generator.GetNewID());
  time->Set(4, 4, true);
  for (int i = 7; i >= 0; --i) time->AssociateToSystem(bench.Bar(i), true);
  bench.Grid()->SetupClefsAndSignatures();
  bench.Part()->RearrangePages(false);
  ASSERT_GE(bench.Part()->GetNumberOfPages(), 1);
  const int usable = bench.Part()->GetPage(0)->GetSystem(0)->GetBarAreaWidth();
  ASSERT_GT(usable, 0);
  for (int i = 0; i < 8; ++i) bench.Bar(i)->SetFavouriteWidth(usable / 4);
  bench.Part()->RearrangePages(false);
  int lines = 0;
  for (int p = 0; p < bench.Part()->GetNumberOfPages(); ++p)
    for (int n = 0; n < bench.Part()->GetPage(p)->GetNumOfSystems(); ++n) {
      auto* line = dynamic_cast<CQVFSystem*>(bench.Part()->GetPage(p)->GetSystem(n));
      ASSERT_NE(line, nullptr);
      ++lines;
      SCOPED_TRACE("line " + std::to_string(lines));
      EXPECT_LE(line->GetBreakingWidth(nullptr), usable);
      for (int i = 0; i < line->GetNumOfSystems(); ++i)
        EXPECT_GE(line->GetSharedWidth(i), usable / 4 - 1) << "bar " << i;
    }
  EXPECT_EQ(lines, 3);
}

// The lines of a page hold their lyrics at one distance under the staff: a
// mark under one line's syllable lowers that line's lyrics, and those of the
// page's other line, with nothing under its staff, stand as low, whether
// that line comes before it or after it. A line alone on its page keeps
// its lyrics at their stored place.
TEST(LaidOutPage, ItsLinesHoldTheirLyricsAtOneDistanceUnderTheStaff) {
  auto at = [](int step) { return 0x08000000 | ((0x8000 + step) << 8); };
  auto fine = [](int packed) { return ((packed >> 8) & 0xffff) * 256 + (packed & 0xff); };
  for (const int marked : {0, 1}) {
    SCOPED_TRACE(marked == 0 ? "the mark in the first line" : "the mark in the second line");
    LayoutBench bench({1000, 1000});
    bench.m_Operator.BeginOperation(1);
    for (int bar = 0; bar < 2; ++bar) {
      CMeasure* measure = bench.Measure(bar, 0);
      measure->SetFavouriteMeasureParamDirect(MEASURE_VERTICAL_OFFSET, at(-6));
      ASSERT_NE(measure->InsertNoteAtPercentPos(&bench.m_Operator, 72, 0.0, 128, 0), nullptr);
      CVerticalEventChunk* event = measure->FindVEforTime(0, true);
      ASSERT_NE(event, nullptr);
      event->SetLyricLine(&bench.m_Operator, 0, CString("la"), ' ');
      measure->RecalculateNumLyricLines();
    }
    CVerticalEventChunk* sung = bench.Measure(marked, 0)->FindVEforTime(0, true);
    CDynaSymbolChunk* mark =
        CDynaSymbolChunk::Create(&bench.m_Operator, bench.Measure(marked, 0), 5, sung->GetLogicalPos());
    ASSERT_NE(mark, nullptr);
    mark->SetBasePitchEx(&bench.m_Operator, at(-4));
    bench.m_Operator.FinishOperation();

    std::unique_ptr<CQVFPage> page(bench.Page(8000, 40 * kLineHeight));
    CQVFSystem* lines[2];
    for (int bar = 0; bar < 2; ++bar) {
      lines[bar] = new CQVFSystem(&bench.m_Score.GetStaffPropRects());
      lines[bar]->AddSystemRef(bench.Bar(bar));
      ASSERT_TRUE(page->AddSystem(lines[bar]));
    }
    int bases[2];
    for (int i = 0; i < 2; ++i) {
      lines[i]->CreateRectangles(false);
      bases[i] = lines[i]->GetFirstStaff()->GetLyricBasePos();
    }
    EXPECT_LT(fine(bases[marked]), fine(at(-6))) << "the mark lowers the lyrics under it";
    EXPECT_EQ(bases[1 - marked], bases[marked]) << "the other line's lyrics stand as low";
    // The line without the mark alone on a page of its own.
    std::unique_ptr<CQVFPage> alone(bench.Page(8000, 40 * kLineHeight, 1));
    auto* line = new CQVFSystem(&bench.m_Score.GetStaffPropRects());
    line->AddSystemRef(bench.Bar(1 - marked));
    ASSERT_TRUE(alone->AddSystem(line));
    line->CreateRectangles(false);
    EXPECT_EQ(line->GetFirstStaff()->GetLyricBasePos(), at(-6));
    for (CQVFSystem* each : {lines[0], lines[1], line}) each->GetFirstStaff()->RemoveChunkRectangles(false);
    if (marked == 0) continue;
    // The marked line tried on a page with room for the first line alone:
    // refused, it leaves that line as it stood.
    std::unique_ptr<CQVFPage> full(bench.Page(8000, line->GetHeight() + 1, 2));
    auto* first = new CQVFSystem(&bench.m_Score.GetStaffPropRects());
    first->AddSystemRef(bench.Bar(0));
    ASSERT_TRUE(full->AddSystem(first));
    const int height = first->GetHeight();
    auto* refused = new CQVFSystem(&bench.m_Score.GetStaffPropRects());
    refused->AddSystemRef(bench.Bar(1));
    EXPECT_FALSE(full->AddSystem(refused));
    delete refused;
    EXPECT_EQ(first->GetHeight(), height);
    first->CreateRectangles(false);
    EXPECT_EQ(first->GetFirstStaff()->GetLyricBasePos(), at(-6));
    first->GetFirstStaff()->RemoveChunkRectangles(false);
  }
}
