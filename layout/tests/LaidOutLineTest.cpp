// Lines of music and their staves: bars spread over the width, heights and
// squeezing, the visible staves, the begin and end zones, the staff's extent,
// measures under a position and the bracketing groups of a line.
#include <gtest/gtest.h>

#include <memory>

#include "layout/tests/LayoutTestSupport.h"
#include "score-model/elements/CBarlineChunk.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CDynaSymbolChunk.h"
#include "score-model/elements/CHairpinChunkData.h"
#include "score-model/elements/CLyricSyllabe.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/elements/CRestChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/elements/CTimeSignatureChunk.h"
#include "score-model/structure/CStaff.h"

namespace {

// A five-line staff with the measure defaults: 2286 above and below, 609
// between lines.
const int kStaffHeight = 4 * 609;
const int kDistances = 2 * 2286;

}  // namespace

TEST(LaidOutLine, BarsSpreadOverTheBarAreaByTheirFavouriteWidthsTruncated) {
  struct Case {
    int usable, left, right;
    int first, second;
  } cases[] = {{1000, 0, 0, 250, 750}, {999, 0, 0, 249, 749}, {1300, 200, 100, 250, 750}};
  for (const Case& c : cases) {
    LayoutBench bench({100, 300});
    bench.Bar(0)->SetFavouriteSystemParamDirect(SYSTEM_LEFT_INDENT, c.left);
    bench.Bar(0)->SetFavouriteSystemParamDirect(SYSTEM_RIGHT_INDENT, c.right);
    std::unique_ptr<CQVFSystem> line(bench.Line(0, 2));
    EXPECT_EQ(line->GetWidth(), 400 + c.left + c.right);
    line->CorrectWidth(c.usable);
    EXPECT_EQ(bench.Bar(0)->GetCurrentWidth(), c.first) << c.usable;
    EXPECT_EQ(bench.Bar(1)->GetCurrentWidth(), c.second) << c.usable;
    EXPECT_EQ(line->GetBarAreaWidth(), c.usable - c.left - c.right);
  }
}

TEST(LaidOutLine, ThePiecesLastLineKeepsItsBarsWidthsUnlessTheyNearlyFillIt) {
  // Bars of 100, 300 and 400: lines of bars 0-1 and of bar 2 alone.
  struct Case {
    const char* name;
    int first, count, usable;
    int widths[2];  // current widths after the spread
  } cases[] = {
      {"last line, a quarter full", 2, 1, 1600, {400, 0}},
      {"last line, nearly full", 2, 1, 480, {480, 0}},
      {"a line before the last", 0, 2, 1600, {400, 1200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LayoutBench bench({100, 300, 400});
    std::unique_ptr<CQVFSystem> line(bench.Line(c.first, c.count));
    line->CorrectWidth(c.usable);
    for (int i = 0; i < c.count; ++i) EXPECT_EQ(bench.Bar(c.first + i)->GetCurrentWidth(), c.widths[i]) << i;
    EXPECT_EQ(line->GetBarAreaWidth(), c.usable);
  }
}

TEST(LaidOutLine, OnceTheZonesAreKnownEachBarGetsThemOnTopOfItsShareOfTheLine) {
  LayoutBench bench({1000, 3000});
  std::unique_ptr<CQVFSystem> line(bench.Line(0, 2));
  line->CorrectWidth(8000);
  line->CalculateZones();
  const QVFSystemReferences& records = line->GetReferences();
  const int zones0 = records[0].m_nBegZone + records[0].m_nEndZone;
  const int zones1 = records[1].m_nBegZone + records[1].m_nEndZone;
  ASSERT_GT(zones0, 0);
  // The widths the bars' symbols are spaced in keep the favourite 1 : 3
  // after the zones, and the bars still fill the line.
  const int inside0 = bench.Bar(0)->GetCurrentWidth() - zones0;
  const int inside1 = bench.Bar(1)->GetCurrentWidth() - zones1;
  EXPECT_NEAR(inside1, 3 * inside0, 3);
  EXPECT_NEAR(bench.Bar(0)->GetCurrentWidth() + bench.Bar(1)->GetCurrentWidth(), 8000, 2);
  EXPECT_EQ(line->GetSharedWidth(0), inside0);
  // Storing the widths stores the shares: the next layout gives the same.
  line->StoreWidths();
  EXPECT_EQ(bench.Bar(0)->GetFavouriteWidth(), inside0);
}

TEST(LaidOutLine, HeightAddsTheStavesAndTwiceTheSystemDistanceAndSqueezingShrinksOnlyTheDistances) {
  LayoutBench bench({100}, {0});
  bench.Bar(0)->SetFavouriteSystemParamDirect(SYSTEM_DISTANCE, 100);
  bench.Bar(0)->SetFavouriteSystemParamDirect(SYSTEM_TOP_OFFSET, -50);
  std::unique_ptr<CQVFSystem> line(bench.Line(0, 1));
  const int height = 2 * (kStaffHeight + kDistances) + 200 - 50;
  EXPECT_EQ(line->UpdateHeight(), height);
  // A larger excess than all distances together changes nothing.
  line->CorrectHeight(2 * kDistances + 1);
  EXPECT_EQ(line->GetHeight(), height);
  // An excess of all distances takes them all.
  line->CorrectHeight(2 * kDistances);
  EXPECT_EQ(line->GetHeight(), 2 * kStaffHeight + 150);
  EXPECT_EQ(line->GetStaffOfNum(1)->GetTopDistance(), 0);
  // The measures keep their favourite distances.
  EXPECT_EQ(bench.Measure(0, 1)->GetFavouriteMeasureParam(MEASURE_TOP_DISTANCE), 2286);
}

TEST(LaidOutLine, ALineWhoseBarsHideEveryStaffStillShowsTheFirstNormalStaff) {
  LayoutBench bench({100, 100}, {1, 0});
  for (int bar = 0; bar < 2; ++bar)
    for (int staff = 0; staff < 3; ++staff) bench.Measure(bar, staff)->SetShown(false);
  std::unique_ptr<CQVFSystem> line(bench.Line(0, 2));
  ASSERT_EQ(line->GetNumOfStaffs(), 1);
  EXPECT_EQ(line->GetFirstStaff()->GetStaff(), bench.Grid()->GetStaffRef(0));
  EXPECT_TRUE(bench.Measure(1, 0)->IsVisibleInLayout());
  EXPECT_FALSE(bench.Measure(1, 2)->IsVisibleInLayout());
}

TEST(LaidOutLine, AnOpeningRepeatWidensTheBeginZone) {
  LayoutBench bench({100, 100, 100});
  const int L = 609;
  // Repeats open the first and the second bar.
  bench.Bar(0)->GetBarline(true)->SetPropertyDirect(BARLINE_STYLE, 4);
  bench.Bar(1)->GetBarline(true)->SetPropertyDirect(BARLINE_STYLE, 4);
  std::unique_ptr<CQVFSystem> line(bench.Line(0, 3));
  line->CalculateZones();
  const QVFSystemReferences& records = line->GetReferences();
  EXPECT_EQ(records[1].m_nZoneStart, L / 2);
  EXPECT_EQ(records[1].m_nClefEnd, L / 2 + L + L / 2);
  EXPECT_EQ(records[1].m_nBegZone, records[1].m_nTimeEnd);
  EXPECT_EQ(records[2].m_nClefEnd, L / 2);
  // The first bar: its clef column, then L more in its time column and 2 L
  // more in its zone.
  EXPECT_EQ(records[0].m_nTimeEnd, records[0].m_nKeyEnd + L);
  EXPECT_EQ(records[0].m_nBegZone, records[0].m_nTimeEnd + 2 * L);
  EXPECT_EQ(bench.Bar(0)->GetBeginZone(), records[0].m_nBegZone);
}

TEST(LaidOutLine, EndZonesWarnOfTheNextLinesTimeSignatureAndTheLastLineWritesZero) {
  LayoutBench bench({100, 100, 100});
  const int L = 609;
  auto* time = new CTimeSignatureChunk(bench.m_Document.m_Generator.GetNewID());
  time->Set(3, 4, true);
  time->AssociateToSystem(bench.Bar(2), true);
  std::unique_ptr<CQVFSystem> first(bench.Line(0, 2));
  first->CalculateZones();
  EXPECT_EQ(first->GetReferences()[1].m_nEndZone, 2 * L);
  EXPECT_EQ(first->GetReferences()[0].m_nEndZone, 0);
  EXPECT_EQ(bench.Bar(1)->GetEndZone(), 2 * L);
  // The last line of the part: every end field 0, and the bar's stored end
  // zone too (an earlier layout's value would move its symbols).
  bench.Bar(2)->SetEndZone(1234);
  std::unique_ptr<CQVFSystem> last(bench.Line(2, 1));
  last->CalculateZones();
  EXPECT_EQ(last->GetReferences()[0].m_nWarningEnd, 0);
  EXPECT_EQ(bench.Bar(2)->GetEndZone(), 0);
}

TEST(LaidOutStaff, AStaffNarrowerThanFiveLinesTakesTheFiveLineExtentAndTheWidestMeasureWins) {
  LayoutBench bench({100, 100});
  bench.Measure(0, 0)->AutoSetupNumLines(1);
  bench.Measure(1, 0)->AutoSetupNumLines(1);
  std::unique_ptr<CQVFSystem> narrow(bench.Line(0, 2));
  EXPECT_EQ(narrow->GetFirstStaff()->GetLowestPos(), 32768);
  EXPECT_EQ(narrow->GetFirstStaff()->GetHighestPos(), 32776);
  EXPECT_EQ(narrow->GetFirstStaff()->GetHeight(), kStaffHeight);
  bench.Measure(1, 0)->AutoSetupNumLines(5);
  bench.Measure(0, 0)->SetFavouriteMeasureParamDirect(MEASURE_NUM_LINES, 6);
  bench.Measure(0, 0)->SetFavouriteMeasureParamDirect(MEASURE_FIRST_LINE_FIELD, 32766);
  std::unique_ptr<CQVFSystem> wide(bench.Line(0, 2));
  EXPECT_EQ(wide->GetFirstStaff()->GetLowestPos(), 32766);
  EXPECT_EQ(wide->GetFirstStaff()->GetHighestPos(), 32776);
}

TEST(LaidOutStaff, FindsTheMeasureUnderAPosition) {
  LayoutBench bench({100, 300});
  std::unique_ptr<CQVFSystem> line(bench.Line(0, 2));
  line->CorrectWidth(1000);  // 250 and 750
  CQVFStaff* staff = line->GetFirstStaff();
  struct Case {
    int x;
    bool clamp;
    int measure;  // -1 none
    int offset;
  } cases[] = {{0, false, 0, 0},     {249, false, 0, 249}, {250, false, 1, 0},  {999, false, 1, 749},
               {1000, false, -1, 0}, {1000, true, 1, 750}, {-5, false, -1, 0}, {-5, true, 0, -5}};
  for (const Case& c : cases) {
    int offset = -99;
    CMeasure* found = staff->FindMeasure(c.x, &offset, c.clamp);
    EXPECT_EQ(found, c.measure < 0 ? nullptr : bench.Measure(c.measure, 0)) << c.x << " " << c.clamp;
    if (c.measure >= 0) {
      EXPECT_EQ(offset, c.offset) << c.x;
    }
  }
  EXPECT_EQ(staff->GetPrevMeasure(bench.Measure(0, 0)), nullptr);
  EXPECT_EQ(staff->GetPrevMeasure(nullptr), bench.Measure(0, 0));
  EXPECT_EQ(staff->GetNextMeasure(bench.Measure(0, 0)), bench.Measure(1, 0));
}

TEST(LaidOutStaff, TheFirstVisibleMemberOfAGroupTakesTheGroupsTopInTheLine) {
  LayoutBench bench({100}, {0, 0});
  // Group 2 spans the three staves; its declared top is hidden here.
  bench.Grid()->GetStaffRef(0)->SetBracketing(QVF_GROUP2_MEMBER | QVF_GROUP2_TOP);
  bench.Grid()->GetStaffRef(1)->SetBracketing(QVF_GROUP2_MEMBER);
  bench.Grid()->GetStaffRef(2)->SetBracketing(QVF_GROUP2_MEMBER | QVF_GROUP2_BOTTOM);
  bench.Measure(0, 0)->SetShown(false);
  std::unique_ptr<CQVFSystem> line(bench.Line(0, 1));
  ASSERT_EQ(line->GetNumOfStaffs(), 2);
  EXPECT_TRUE(line->GetStaffOfNum(0)->GetBracketing() & QVF_GROUP2_TOP);
  EXPECT_FALSE(line->GetStaffOfNum(0)->GetBracketing() & QVF_GROUP2_BOTTOM);
  EXPECT_TRUE(line->GetStaffOfNum(1)->GetBracketing() & QVF_GROUP2_BOTTOM);
  // Every staff is a member of group 1; the ends of the line close it.
  EXPECT_TRUE(line->GetStaffOfNum(0)->GetBracketing() & QVF_GROUP1_TOP);
  EXPECT_TRUE(line->GetStaffOfNum(1)->GetBracketing() & QVF_GROUP1_BOTTOM);
}

TEST(LaidOutStaff, LyricLinesCountTheMostVersesOfItsMeasures) {
  LayoutBench bench({100, 100, 100});
  bench.Measure(0, 0)->SetNumLyricLines(0);
  bench.Measure(1, 0)->SetNumLyricLines(2);
  bench.Measure(2, 0)->SetNumLyricLines(1);
  std::unique_ptr<CQVFSystem> line(bench.Line(0, 3));
  EXPECT_EQ(line->GetFirstStaff()->GetNumLyricLines(), 2);
  EXPECT_TRUE(line->GetFirstStaff()->HasLyric());
  EXPECT_TRUE(line->GetFirstStaff()->IsLyricLineEmpty(0));
}

TEST(LaidOutStaff, EmptyingTheLinesStaffReachesOnlyItsMeasures) {
  LayoutBench bench({100, 100, 100});
  auto rest = [&](int bar, int voice) {
    auto* event = new CVerticalEventChunk(bench.m_Document.m_Generator.GetNewID());
    event->SetLogicalPos(1000);
    event->InsertSelfToMeasure(bench.Measure(bar, 0));
    for (int v = 0; v <= voice; ++v)
      EXPECT_TRUE((new CRestChunk(bench.m_Document.m_Generator.GetNewID(), QVF_QUARTER, 0))->InsertSelfToVE(event));
  };
  for (int bar = 0; bar < 3; ++bar) rest(bar, 1);
  std::unique_ptr<CQVFSystem> line(bench.Line(0, 2));
  CQVFStaff* staff = line->GetFirstStaff();
  bench.Do([&](CScoreOperator& op) { staff->RemoveChunksAndHide(&op); });
  EXPECT_EQ(0, bench.Measure(0, 0)->GetNumVEs());
  EXPECT_FALSE(bench.Measure(1, 0)->IsShown());
  EXPECT_TRUE(bench.Measure(2, 0)->IsShown());
}

TEST(LaidOutLine, TheTimeSignatureKeepsInsideTheBeginZoneOnEveryKindOfStaff) {
  // The signature's rectangle (two line distances of its staff) ends where
  // the bar's events may start: on a tablature staff too, whose small
  // signature is centred in a rectangle of its own line distance.
  struct Case {
    const char* staff;
    ClefType clef;
    int lines;
  } cases[] = {{"five lines", CLEF_TREBLE, 5}, {"tablature", CLEF_TABLATURE, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.staff);
    LayoutBench bench({4000, 4000});
    for (int bar = 0; bar < 2; ++bar) bench.Measure(bar, 0)->AutoSetupNumLines(c.lines);
    CClefChunk* clef = bench.Measure(0, 0)->InsertBeginingClef(nullptr, bench.m_Document.m_Generator.GetNewID());
    clef->SetClefTypeDirect(c.clef);
    auto* time = new CTimeSignatureChunk(bench.m_Document.m_Generator.GetNewID());
    time->Set(4, 4, true);
    for (int bar = 1; bar >= 0; --bar) time->AssociateToSystem(bench.Bar(bar), true);
    bench.Grid()->SetupClefsAndSignatures();
    std::unique_ptr<CQVFSystem> line(bench.Line(0, 2));
    ASSERT_EQ(line->GetFirstStaff()->IsTabulature(), c.clef == CLEF_TABLATURE);
    line->CorrectWidth(8000);
    line->CreateRectangles(false);
    const CStaffRect* rect = time->GetSingleStaffRect();
    ASSERT_NE(rect, nullptr);
    const int start = bench.Measure(0, 0)->GetOriginX();
    EXPECT_GT(rect->GetRect().right - rect->GetRect().left, 0);
    EXPECT_LE(rect->GetRect().right, start + bench.Bar(0)->GetBeginZone());
  }
}

TEST(LaidOutStaff, LyricsStandUnderTheLowestSymbolOfTheirStaffInTheLine) {
  // Packed positions: the own-staff selector 0x08, the step above bits 8
  // (bottom line 0x8000). The lyrics are stored 6 steps under the bottom
  // line; a symbol reaching lower takes them along, 5 steps under it.
  auto at = [](int step) { return 0x08000000 | ((0x8000 + step) << 8); };
  struct Case {
    const char* what;
    int top, bottom;  // the symbol's rectangle, in steps; no symbol when equal
    int selector;
    int base;  // expected, in steps
    bool dynamic = false;
  } cases[] = {
      {"nothing drawn", 0, 0, 0x08, -6},
      {"a note on the staff", 3, -1, 0x08, -6},
      {"a low note on ledger lines", 0, -4, 0x08, -9},
      {"the staff below's symbol", 0, -12, 0x20, -6},
      {"a dynamic mark under the staff, its letters hanging a step under its box", -4, -6, 0x08, -12, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LayoutBench bench({1000, 1000});
    bench.Measure(0, 0)->SetFavouriteMeasureParamDirect(MEASURE_VERTICAL_OFFSET, at(-6));
    std::unique_ptr<CQVFSystem> line(bench.Line(0, 2));
    CQVFStaff* staff = line->GetFirstStaff();
    CRectManager<CStaffRect>& pool = bench.m_Score.GetStaffRects();
    CChunk* symbol = c.dynamic ? static_cast<CChunk*>(new CDynaSymbolChunk(bench.m_Document.m_Generator.GetNewID(), 8))
                               : new CVerticalEventChunk(bench.m_Document.m_Generator.GetNewID());
    int index = -1;
    if (c.top != c.bottom) {
      index = pool.GetNew();
      const int selector = c.selector << 24;
      pool.GetAt(index)->Set(symbol, 1500, selector | ((0x8000 + c.top) << 8), 1600,
                             selector | ((0x8000 + c.bottom) << 8), 1500);
      pool.GetAt(index)->SetStaff(staff);
      staff->GetObjectRects().push_back(index);
    }
    EXPECT_EQ(staff->GetLyricBasePos(), at(c.base));
    if (index >= 0) {
      staff->GetObjectRects().remove(index);
      pool.GetAt(index)->SetStaff(nullptr);
      pool.FreeRect(index);
    }
    delete symbol;
  }
}

// The lyric line stands clear of what stands over its syllables only: a low
// note or mark beside the syllables, between them, leaves it where it is.
// Without a syllable laid out every symbol of the line counts.
TEST(LaidOutStaff, LyricsStandClearOfWhatStandsOverTheirSyllables) {
  auto at = [](int step) { return 0x08000000 | ((0x8000 + step) << 8); };
  struct Case {
    const char* what;
    int left;  // the symbol's left; the syllable spans 1400 to 1600
    int top, bottom;
    bool dynamic, syllable;
    int base;  // expected, in steps
  } cases[] = {
      {"a low note under the syllable", 1500, 0, -4, false, true, -9},
      {"a low note beside it", 2500, 0, -4, false, true, -6},
      {"a low mark beside it", 2500, -4, -6, true, true, -6},
      {"a low mark over its edge", 1580, -4, -6, true, true, -12},
      {"a low note, no syllable laid out", 2500, 0, -4, false, false, -9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LayoutBench bench({1000, 1000});
    bench.Measure(0, 0)->SetFavouriteMeasureParamDirect(MEASURE_VERTICAL_OFFSET, at(-6));
    std::unique_ptr<CQVFSystem> line(bench.Line(0, 2));
    CQVFStaff* staff = line->GetFirstStaff();
    CRectManager<CStaffRect>& pool = bench.m_Score.GetStaffRects();
    CVerticalEventChunk sung(bench.m_Document.m_Generator.GetNewID());
    CLyricSyllabe syllable(CString("la"), ' ', 0);
    syllable.SetWidth(200);
    ASSERT_TRUE(sung.SetLyricLineDirect(syllable, 0));
    std::unique_ptr<CChunk> symbol(
        c.dynamic ? static_cast<CChunk*>(new CDynaSymbolChunk(bench.m_Document.m_Generator.GetNewID(), 8))
                  : new CVerticalEventChunk(bench.m_Document.m_Generator.GetNewID()));
    std::vector<int> indices;
    const int index = pool.GetNew();
    pool.GetAt(index)->Set(symbol.get(), c.left, at(c.top), c.left + 100, at(c.bottom), c.left);
    pool.GetAt(index)->SetStaff(staff);
    staff->GetObjectRects().push_back(index);
    int lyric = -1;
    if (c.syllable) {
      lyric = pool.GetNew();
      pool.GetAt(lyric)->Set(&sung, 1500, at(-6), 1501, at(-7), 1500);
      pool.GetAt(lyric)->SetFlags(STAFFRECT_LYRIC);
      pool.GetAt(lyric)->SetStaff(staff);
      staff->GetLyricRects().push_back(lyric);
    }
    EXPECT_EQ(staff->GetLyricBasePos(), at(c.base));
    staff->GetObjectRects().remove(index);
    pool.GetAt(index)->SetStaff(nullptr);
    pool.FreeRect(index);
    if (lyric >= 0) {
      staff->GetLyricRects().remove(lyric);
      pool.GetAt(lyric)->SetStaff(nullptr);
      pool.FreeRect(lyric);
    }
  }
}

TEST(LaidOutStaff, ADynamicUnderTheStaffStandsClearUnderTheSymbolsItMeets) {
  // Packed positions as above (bottom line at step 0). The mark's rectangle
  // spans a step either side of its place; placed 4 steps under the bottom
  // line its top is at -3, which the layout lowers to 2 steps under the
  // lowest symbol of its own staff it meets across x, and an f, whose letters
  // rise a step higher than a p's, to 3.
  auto at = [](int step) { return 0x08000000 | ((0x8000 + step) << 8); };
  const int p = 5, f = 8;  // the kinds of p and f
  struct Case {
    const char* what;
    int kind;
    int place;         // the mark's stored place, in steps
    int top, bottom;   // another symbol's rectangle, in steps; none when equal
    int shift;         // its x from the mark's left edge, in line distances
    int selector;
    int expectedTop;   // the mark's rectangle top, in steps
  } cases[] = {
      {"nothing else drawn", f, -4, 0, 0, 0, 0x08, -3},
      {"a note on the bottom line", f, -4, 1, -1, 0, 0x08, -4},
      {"a p under that note", p, -4, 1, -1, 0, 0x08, -3},
      {"a stem reaching 4 steps under the staff", f, -4, 3, -4, 0, 0x08, -7},
      {"a p under that stem", p, -4, 3, -4, 0, 0x08, -6},
      {"a hairpin's box under the staff", f, -4, -5, -8, 0, 0x08, -11},
      {"a low stem a line distance beside the mark", f, -4, 3, -4, -2, 0x08, -3},
      {"the staff below's symbol", f, -4, 0, -12, 0, 0x20, -3},
      {"a mark above the staff over a low stem", f, 12, 3, -4, 0, 0x08, 13},
      {"a mark already far enough under", f, -12, 3, -4, 0, 0x08, -11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LayoutBench bench({1000, 1000});
    CDynaSymbolChunk* mark = CDynaSymbolChunk::Create(&bench.m_Operator, bench.Measure(0, 0), c.kind, 8192);
    ASSERT_NE(mark, nullptr);
    bench.m_Operator.BeginOperation(1);
    mark->SetBasePitchEx(&bench.m_Operator, at(c.place));
    bench.m_Operator.FinishOperation();
    std::unique_ptr<CQVFSystem> line(bench.Line(0, 2));
    line->CorrectWidth(4000);
    line->CreateRectangles(false);
    CQVFStaff* staff = line->GetFirstStaff();
    const CStaffRect* own = mark->GetSingleStaffRect();
    ASSERT_NE(own, nullptr);
    const int left = own->GetRect().left, d = staff->GetLineDistance();
    CRectManager<CStaffRect>& pool = bench.m_Score.GetStaffRects();
    auto* symbol = new CVerticalEventChunk(bench.m_Document.m_Generator.GetNewID());
    if (c.top != c.bottom) {
      const int index = pool.GetNew();
      const int selector = c.selector << 24;
      const int x = left + c.shift * d;
      pool.GetAt(index)->Set(symbol, x, selector | ((0x8000 + c.top) << 8), x + d / 2,
                             selector | ((0x8000 + c.bottom) << 8), x);
      pool.GetAt(index)->SetStaff(staff);
      staff->GetObjectRects().push_back(index);
    }
    staff->PlaceDynamicsUnderTheirStaff();
    EXPECT_EQ(mark->GetSingleStaffRect()->GetRect().bottom, at(c.expectedTop));
    EXPECT_EQ(mark->GetDrawnPitchEx(), at(c.expectedTop - 1)) << "the mark is drawn in its rectangle";
    EXPECT_EQ(mark->GetPitchEx(), at(c.place)) << "the stored place stays";
    staff->RemoveChunkRectangles(false);
    delete symbol;
  }
}

// A mark, the hairpin from it and the mark it leads to stand on one line
// under the staff: the line the lowest of them needs (here under a low stem
// at the second mark); the hairpin keeps clear of the marks at its ends. A mark of the next bar, far from them, keeps its own
// place; the hairpin is drawn where its rectangle stands, its stored base
// unchanged.
TEST(LaidOutStaff, MarksAndTheHairpinsBetweenThemStandOnOneLine) {
  auto at = [](int step) { return 0x08000000 | ((0x8000 + step) << 8); };
  auto middle = [](const CChunk* chunk) {
    const CRect& r = chunk->GetSingleStaffRect()->GetRect();
    return (r.top + r.bottom) / 2;
  };
  LayoutBench bench({2000, 2000});
  bench.m_Operator.BeginOperation(1);
  CDynaSymbolChunk* soft = CDynaSymbolChunk::Create(&bench.m_Operator, bench.Measure(0, 0), 5, 4096);
  CHairpinChunkData* hairpin = CHairpinChunkData::Create(&bench.m_Operator, bench.Measure(0, 0), 4096,
                                                         bench.Measure(0, 0), 24576, LONG_SUBTYPE_CRESCENDO);
  CDynaSymbolChunk* loud = CDynaSymbolChunk::Create(&bench.m_Operator, bench.Measure(0, 0), 8, 24576);
  CDynaSymbolChunk* later = CDynaSymbolChunk::Create(&bench.m_Operator, bench.Measure(1, 0), 6, 24576);
  ASSERT_TRUE(soft != nullptr && hairpin != nullptr && loud != nullptr && later != nullptr);
  for (CDynaSymbolChunk* mark : {soft, loud, later}) mark->SetBasePitchEx(&bench.m_Operator, at(-4));
  hairpin->SetBasePitchExOp(&bench.m_Operator, at(-6));
  bench.m_Operator.FinishOperation();
  std::unique_ptr<CQVFSystem> line(bench.Line(0, 2));
  line->CorrectWidth(16000);
  hairpin->RecalculateSelf();  // its piece follows the bars' new widths
  line->CreateRectangles(false);
  CQVFStaff* staff = line->GetFirstStaff();
  ASSERT_EQ(hairpin->GetPieces().size(), 1u);
  const auto* piece = static_cast<const CHarpinChunk*>(hairpin->GetPieces().front());
  ASSERT_NE(piece->GetSingleStaffRect(), nullptr);
  // Laid out alone, they stand on the hairpin's stored middle, the lowest.
  EXPECT_EQ(middle(soft), at(-6));
  EXPECT_EQ(middle(piece), at(-6));
  EXPECT_EQ(middle(loud), at(-6));
  EXPECT_EQ(middle(later), at(-4));
  // Written at the marks' notes, the hairpin begins after the one and ends
  // before the other, half a line distance of white between.
  const int d = line->GetFirstStaff()->GetLineDistance();
  EXPECT_EQ(piece->GetSingleStaffRect()->GetRect().left, soft->GetSingleStaffRect()->GetRect().right + d / 2);
  EXPECT_EQ(piece->GetSingleStaffRect()->GetRect().right, loud->GetSingleStaffRect()->GetRect().left - d / 2);

  // A stem under the loud mark alone, reaching 8 steps under the staff.
  CRectManager<CStaffRect>& pool = bench.m_Score.GetStaffRects();
  auto* stem = new CVerticalEventChunk(bench.m_Document.m_Generator.GetNewID());
  const CRect& mark = loud->GetSingleStaffRect()->GetRect();
  const int index = pool.GetNew();
  pool.GetAt(index)->Set(stem, mark.right - 10, at(3), mark.right, at(-8), mark.right - 10);
  pool.GetAt(index)->SetStaff(staff);
  staff->GetObjectRects().push_back(index);
  staff->PlaceDynamicsUnderTheirStaff();

  EXPECT_LE(loud->GetSingleStaffRect()->GetRect().bottom, at(-10)) << "2 steps under the stem";
  EXPECT_LE(middle(loud), at(-11));
  EXPECT_EQ(middle(soft), middle(loud));
  EXPECT_EQ(middle(piece), middle(loud));
  EXPECT_EQ(piece->GetDrawnBasePitchEx(), middle(piece));
  EXPECT_EQ(hairpin->GetBasePitchEx(), at(-6)) << "the stored base stays";
  EXPECT_EQ(middle(later), at(-4));
  staff->RemoveChunkRectangles(false);
  delete stem;
}

// A hairpin written to its bar's end stops half a line distance before the
// barline, on the bar's width in the line, not on it or past it.
TEST(LaidOutStaff, AHairpinToItsBarsEndStopsBeforeTheBarline) {
  auto at = [](int step) { return 0x08000000 | ((0x8000 + step) << 8); };
  for (const bool recalculated : {true, false}) {
    SCOPED_TRACE(recalculated ? "pieces laid out on the line's widths" : "pieces left on the favourite widths");
    LayoutBench bench({2000, 2000});
    bench.m_Operator.BeginOperation(1);
    CHairpinChunkData* hairpin = CHairpinChunkData::Create(&bench.m_Operator, bench.Measure(0, 0), 4096,
                                                           bench.Measure(0, 0), 32768, LONG_SUBTYPE_CRESCENDO);
    ASSERT_NE(hairpin, nullptr);
    hairpin->SetBasePitchExOp(&bench.m_Operator, at(-6));
    bench.m_Operator.FinishOperation();
    std::unique_ptr<CQVFSystem> line(bench.Line(0, 2));
    line->CorrectWidth(8000);
    if (recalculated) hairpin->RecalculateSelf();
    line->CreateRectangles(false);
    ASSERT_EQ(hairpin->GetPieces().size(), 1u);
    const CStaffRect* rect = hairpin->GetPieces().front()->GetSingleStaffRect();
    ASSERT_NE(rect, nullptr);
    const int d = line->GetFirstStaff()->GetLineDistance();
    EXPECT_EQ(std::max(rect->GetRect().left, rect->GetRect().right), bench.Measure(0, 0)->GetCurrentWidth() - d / 2);
    line->GetFirstStaff()->RemoveChunkRectangles(false);
  }
}

namespace {
// Writes down the ends of each wedge drawn.
class WedgeDC : public CScoreDC {
 public:
  void SetDefaultColor(unsigned long, int, unsigned long) override {}
  void RestoreColor(int) override {}
  void DrawHarpin(int x0, int clipLeft, int clipRight, int x1, bool, int, int) override {
    ends.emplace_back(x0, x1);
    clips.emplace_back(clipLeft, clipRight);
  }
  std::vector<std::pair<int, int>> ends, clips;
};
}  // namespace

// A hairpin over a barline that begins after the mark at its first note and
// ends before the mark at its last: each piece draws the one wedge between
// those drawn ends, so that its lines run straight through the barline.
TEST(LaidOutStaff, AHairpinOverABarlineIsDrawnAsOneWedgeBetweenItsDrawnEnds) {
  auto at = [](int step) { return 0x08000000 | ((0x8000 + step) << 8); };
  LayoutBench bench({2000, 2000});
  bench.m_Operator.BeginOperation(1);
  CDynaSymbolChunk* soft = CDynaSymbolChunk::Create(&bench.m_Operator, bench.Measure(0, 0), 5, 4096);
  CHairpinChunkData* hairpin = CHairpinChunkData::Create(&bench.m_Operator, bench.Measure(0, 0), 4096,
                                                         bench.Measure(1, 0), 24576, LONG_SUBTYPE_CRESCENDO);
  CDynaSymbolChunk* loud = CDynaSymbolChunk::Create(&bench.m_Operator, bench.Measure(1, 0), 8, 24576);
  ASSERT_TRUE(soft != nullptr && hairpin != nullptr && loud != nullptr);
  for (CDynaSymbolChunk* mark : {soft, loud}) mark->SetBasePitchEx(&bench.m_Operator, at(-4));
  hairpin->SetBasePitchExOp(&bench.m_Operator, at(-4));
  bench.m_Operator.FinishOperation();
  std::unique_ptr<CQVFSystem> line(bench.Line(0, 2));
  line->CorrectWidth(16000);
  hairpin->RecalculateSelf();
  line->CreateRectangles(false);
  ASSERT_EQ(hairpin->GetPieces().size(), 2u);
  const int d = line->GetFirstStaff()->GetLineDistance();
  const CStaffRect* first = hairpin->GetPieces().front()->GetSingleStaffRect();
  const CStaffRect* last = hairpin->GetPieces().back()->GetSingleStaffRect();
  ASSERT_TRUE(first != nullptr && last != nullptr);
  const int start = soft->GetSingleStaffRect()->GetRect().right + d / 2;
  const int end = loud->GetSingleStaffRect()->GetRect().left - d / 2;
  EXPECT_EQ(first->GetRect().left, start);
  EXPECT_EQ(last->GetRect().right, end);
  WedgeDC dc;
  for (CLongChunk* piece : hairpin->GetPieces())
    piece->Draw(&dc, const_cast<CStaffRect*>(piece->GetSingleStaffRect()), 0, false);
  ASSERT_EQ(dc.ends.size(), 2u);
  for (const auto& [x0, x1] : dc.ends) {
    EXPECT_EQ(x0, start) << "every piece starts the wedge after the soft mark";
    EXPECT_EQ(x1, end) << "every piece ends the wedge before the loud mark";
  }
  line->GetFirstStaff()->RemoveChunkRectangles(false);
}

// A hairpin carried over a line break: on the second line its wedge begins
// after the clef and signatures that open the line.
TEST(LaidOutStaff, AHairpinCarriedOverALineBreakBeginsAfterTheClef) {
  auto at = [](int step) { return 0x08000000 | ((0x8000 + step) << 8); };
  LayoutBench bench({2000, 2000, 2000});
  bench.m_Operator.BeginOperation(1);
  CHairpinChunkData* hairpin = CHairpinChunkData::Create(&bench.m_Operator, bench.Measure(0, 0), 4096,
                                                         bench.Measure(1, 0), 24576, LONG_SUBTYPE_DECRESCENDO);
  ASSERT_NE(hairpin, nullptr);
  hairpin->SetBasePitchExOp(&bench.m_Operator, at(-6));
  bench.m_Operator.FinishOperation();
  std::unique_ptr<CQVFSystem> line(bench.Line(1, 2));
  line->CalculateZones();
  line->CorrectWidth(8000);
  hairpin->RecalculateSelf();
  line->CreateRectangles(false);
  const int zone = bench.Measure(1, 0)->GetCurrentBeginZoneWidth();
  ASSERT_GT(zone, 0) << "the line opens with a clef";
  ASSERT_EQ(hairpin->GetPieces().size(), 2u);
  CLongChunk* carried = hairpin->GetPieces().back();
  const CStaffRect* rect = carried->GetSingleStaffRect();
  ASSERT_NE(rect, nullptr);
  EXPECT_EQ(std::min(rect->GetRect().left, rect->GetRect().right), zone);
  WedgeDC dc;
  carried->Draw(&dc, const_cast<CStaffRect*>(rect), 0, false);
  ASSERT_EQ(dc.clips.size(), 1u);
  EXPECT_EQ(dc.clips[0].first, zone) << "nothing of the wedge is drawn under the clef";
  line->GetFirstStaff()->RemoveChunkRectangles(false);
}

TEST(LaidOutLine, TwoStavesClearTheirSkylinesWhereTheyMeetAcrossX) {
  // The upper staff's skyline below and the lower one's above; padding 100.
  struct Case {
    const char* what;
    QVFSkyline upper, lower;
    int shift;
    int clearance;
  } cases[] = {
      {"nothing out of either staff", {}, {}, 0, 0},
      {"beams below the upper staff alone", {{0, 500, 1000}}, {}, 0, 1000},
      {"a high note over the lower staff alone", {}, {{0, 500, 800}}, 0, 800},
      {"one over the other", {{0, 500, 1000}}, {{400, 600, 800}}, 0, 1800},
      {"side by side, further apart than the padding", {{0, 500, 1000}}, {{601, 900, 800}}, 0, 1000},
      {"side by side, within the padding", {{0, 500, 1000}}, {{599, 900, 800}}, 0, 1800},
      {"the lower line's indent brings them together", {{0, 500, 1000}}, {{700, 900, 800}}, -300, 1800},
      {"the pieces that meet add up, the deepest ones apart do not",
       {{0, 100, 2000}, {1000, 1200, 1500}},
       {{1100, 1300, 900}, {3000, 3200, 1900}},
       0,
       2400},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(CQVFSystem::Clearance(c.upper, c.lower, c.shift, 100), c.clearance);
  }
}
