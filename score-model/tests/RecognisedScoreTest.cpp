// Recognised pages into one score: page scores merged into one grid (bar and
// staff counts, the shared barline at each seam, page images and rectangles,
// every page's ties and slurs),
// the staves paired between grids, the clean-up of bars made by doubled
// barlines, the numbering of recognised endings, the staff kinds read from
// line counts, the part's own pass, and the measure's lyric tidying.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "score-model/atoms/COpClefIns.h"
#include "score-model/atoms/COpKeySignatureIns.h"
#include "score-model/elements/CBarlineChunk.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CControlEvChunk.h"
#include "score-model/elements/CLyricSyllabe.h"
#include "score-model/elements/CMetaEvChunk.h"
#include "score-model/elements/CSlurChunkData.h"
#include "score-model/elements/CTieChunkData.h"
#include "score-model/elements/CTextChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CLyricDictionaryData.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"
#include "score-model/structure/ILyricDictionary.h"
#include "score-model/tests/NotationTestSupport.h"
#include "score-model/tests/ScoreTestSupport.h"
#include "services/CGProperties.h"
#include "services/CProgressInterface.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// A page score as recognition leaves it: one part of the given staves and
// bars; each measure's recognition rectangle lies on the page's image 0.
std::unique_ptr<CScore> Page(TestScoreDocument& doc, int staves, int bars, const char* image) {
  // The loops below start at 1 because the new part's grid already holds one bar and one staff.
  // Inserting from 0 would give one too many of each.
  auto score = std::make_unique<CScore>();
  score->CreateScoreEmpty(&doc);
  auto* part = new CPart(doc.m_Generator.GetNewID());
  part->CreatePart(score.get());
  score->AddPart(part);
  CSystemManager* grid = part->GetSystemManager();
  for (int b = 1; b < bars; ++b) grid->InsertNewSystem(static_cast<unsigned long>(b), SYSTEM_DEFAULT_WIDTH, 1);
  // The bars exist before the extra staves go in, so a staff inserted here has no measures until
  // CreateMissingMeasures fills it in for the bars already there. LinkMeasuresToStaves then runs
  // once, after the last insertion.
  for (int s = 1; s < staves; ++s) {
    grid->InsertNewStaff(0u, 0, static_cast<unsigned long>(s));
    grid->CreateMissingMeasures(static_cast<unsigned long>(s));
  }
  grid->LinkMeasuresToStaves();
  // The rectangles tile without overlap, so a measure can be told from its neighbours. Bar 2 on
  // staff 1 gets (200, 50, 290, 90): 100 units per bar with a gap of 10, and 50 per staff with the
  // same gap.
  for (int b = 0; b < bars; ++b)
    for (int s = 0; s < staves; ++s)
      grid->GetSystemRef(static_cast<unsigned long>(b))->GetMeasureRef(s)->SetRecogRectDirect(
          CRecogRect(0, CRect(100 * b, 50 * s, 100 * b + 90, 50 * s + 40)));
  // The image goes into slot 0, the same page number the rectangles above carry. A merge has to
  // renumber both together, or a measure would point at another page's image.
  part->AssociateImage(0, image, 0);
  return score;
}

// Every bar's closing barline is the next bar's opening one.
void ExpectSharedBarlines(const CSystemManager* grid) {
  // The loop compares pointers, not styles: two equal-looking barline objects at a seam would
  // still fail. It stops one bar early because the last closing barline has no following bar to
  // share it with.
  EXPECT_TRUE(grid->IsConsistent());
  for (int b = 0; b + 1 < grid->GetNumOfSystems(); ++b)
    EXPECT_EQ(grid->GetSystemRef(static_cast<unsigned long>(b))->GetBarline(false),
              grid->GetSystemRef(static_cast<unsigned long>(b + 1))->GetBarline(true))
        << "between bars " << b << " and " << b + 1;
}

// The pages are added one at a time to a score that starts without parts, and what is needed from
// a page is noted before its merge. For {3, 2, 4} the grid must end with 9 bars, the pages
// starting at bars 0, 3 and 5.
TEST(RecognisedPages, TwoAndThreePagesMergeIntoOneGridInPageOrder) {
  for (const std::vector<int>& bars : {std::vector<int>{3, 2}, std::vector<int>{3, 2, 4}}) {
    SCOPED_TRACE(bars.size());
    TestScoreDocument doc;
    CScore score;
    score.CreateScoreEmpty(&doc);
    std::vector<std::unique_ptr<CScore>> pages;
    // Measure IDs on the lower staff, taken while the page still owns its part. After the merge
    // the page has no parts left, so the ID is what proves that the original measure moved and was
    // not made anew.
    std::vector<unsigned int> firstMeasures;
    std::vector<CLongChunkData*> spanners;  // a tie on the upper staff and a slur on the lower one of each page
    for (size_t p = 0; p < bars.size(); ++p) {
      pages.push_back(Page(doc, 2, bars[p], ("page" + std::to_string(p) + ".tif").c_str()));
      firstMeasures.push_back(pages.back()->GetPart(0)->GetSystemManager()->GetSystemRef(0)->GetMeasureRef(1)->GetID());
      CSystemManager* own = pages.back()->GetPart(0)->GetSystemManager();
      for (int s = 0; s < 2; ++s) {
        // The cast gives both branches of the conditional one common pointer type. The spanners
        // are stored tie, slur, tie, slur, so index k stands for page k / 2 and staff k % 2 in the
        // checks further down.
        CLongChunkData* spanner = s == 0 ? static_cast<CLongChunkData*>(new CTieChunkData(doc.m_Generator.GetNewID()))
                                         : new CSlurChunkData(doc.m_Generator.GetNewID());
        ASSERT_TRUE(spanner->InsertSelf(own->GetStaffRef(static_cast<unsigned long>(s))));
        spanners.push_back(spanner);
      }
      // The second argument is false, which asks for a merge into the last part. The first page
      // finds no part to merge into, yet the score must still end with exactly one part.
      score.AddDataFromScore(pages.back().get(), false, false);
      EXPECT_EQ(pages.back()->GetNumOfParts(), 0);
    }
    ASSERT_EQ(score.GetNumOfParts(), 1);
    CPart* part = score.GetPart(0);
    CSystemManager* grid = part->GetSystemManager();
    int total = 0, at = 0;
    for (int n : bars) total += n;
    EXPECT_EQ(grid->GetNumOfSystems(), total);
    EXPECT_EQ(grid->GetNumOfStaffs(), 2);
    ExpectSharedBarlines(grid);
    // Every page's ties and slurs stay, on the staff their page's staff joined.
    for (size_t k = 0; k < spanners.size(); ++k) {
      CStaff* staff = grid->GetStaffRef(static_cast<unsigned long>(k % 2));
      EXPECT_TRUE(staff->HoldsLongChunk(spanners[k])) << "page " << k / 2 << " staff " << k % 2;
      // Ownership is checked from both sides: the staff lists the spanner, and the spanner points
      // back to that staff. The second check is skipped when the first has already failed.
      if (staff->HoldsLongChunk(spanners[k])) { EXPECT_EQ(spanners[k]->GetStaff(), staff); }
    }
    // The two lists together must be as long as the spanners added, which rules out duplicates and
    // leftovers that the single lookups above would not notice.
    EXPECT_EQ(grid->GetStaffRef(0)->GetLongChunks().size() + grid->GetStaffRef(1)->GetLongChunks().size(),
              spanners.size());
    // Each page's bars follow the last page's, their measures pointing at
    // that page's image slot.
    EXPECT_EQ(part->GetImages().GetCount(), static_cast<int>(bars.size()));
    // The variable at is the grid index where page p begins and grows by that page's bar count.
    // For {3, 2, 4} it takes the values 0, 3 and 5.
    for (size_t p = 0; p < bars.size(); ++p) {
      CMeasure* measure = grid->GetSystemRef(static_cast<unsigned long>(at))->GetMeasureRef(1);
      EXPECT_EQ(measure->GetID(), firstMeasures[p]);
      EXPECT_EQ(measure->GetRecogRect().GetPage(), static_cast<int>(p));
      EXPECT_EQ(measure->GetStaff(), grid->GetStaffRef(1));
      CString path;
      int imagePage = -1;
      // Just the last nine characters are compared, since the stored path may have a folder in
      // front. Nine is the length of "page0.tif", so the comparison holds while page numbers have
      // a single digit.
      ASSERT_TRUE(part->GetImageData(static_cast<int>(p), path, imagePage));
      EXPECT_EQ(std::string(path.GetString()).substr(std::string(path.GetString()).size() - 9),
                "page" + std::to_string(p) + ".tif");
      at += bars[p];
    }
  }
}

// The two pages differ in staff count, 1 and 3, so finding three staves in part 1 shows that the
// second page was appended whole and not paired with the first. The part's index and its score
// pointer must be those of the receiving score.
TEST(RecognisedPages, APageAsANewPartIsAppended) {
  TestScoreDocument doc;
  CScore score;
  score.CreateScoreEmpty(&doc);
  auto first = Page(doc, 1, 2, "a.tif");
  auto second = Page(doc, 3, 1, "b.tif");
  score.AddDataFromScore(first.get(), true, false);
  score.AddDataFromScore(second.get(), true, false);
  ASSERT_EQ(score.GetNumOfParts(), 2);
  EXPECT_EQ(score.GetPart(1)->GetPartIndex(), 1);
  EXPECT_EQ(score.GetPart(1)->GetScore(), &score);
  EXPECT_EQ(score.GetPart(1)->GetSystemManager()->GetNumOfStaffs(), 3);
}

// A page score carrying a second part: only the first is merged, and the
// page's other parts are destroyed rather than dropped (the leak checker
// fails this test otherwise), both when the page becomes a part and when it
// is merged into the last part.
TEST(RecognisedPages, ThePagesOtherPartsAreDestroyed) {
  // The base part has one bar and the page two. As a new part the last part therefore has 2 bars,
  // and merged it has 1 + 2 = 3. In both modes the page must end with no parts, although only its
  // first one was taken over.
  for (bool asNewPart : {true, false}) {
    SCOPED_TRACE(asNewPart);
    TestScoreDocument doc;
    CScore score;
    score.CreateScoreEmpty(&doc);
    auto base = Page(doc, 1, 1, "a.tif");
    score.AddDataFromScore(base.get(), true, false);
    auto page = Page(doc, 1, 2, "b.tif");
    auto* extra = new CPart(doc.m_Generator.GetNewID());
    extra->CreatePart(page.get());
    page->AddPart(extra);
    ASSERT_EQ(page->GetNumOfParts(), 2);
    score.AddDataFromScore(page.get(), asNewPart, false);
    EXPECT_EQ(page->GetNumOfParts(), 0);
    EXPECT_EQ(score.GetNumOfParts(), asNewPart ? 2 : 1);
    EXPECT_EQ(score.GetPart(score.GetNumOfParts() - 1)->GetSystemManager()->GetNumOfSystems(), asNewPart ? 2 : 3);
  }
}

// The staves of two grids are paired by kind from the top or from the
// bottom; a staff without partner gets an empty one in the other grid.
TEST(RecognisedPages, StavesPairFromTheTopOrFromTheBottom) {
  // From the top, the other grid's staves 0 and 1 meet own staves 0 and 1. From the bottom they
  // meet 1 and 2, so the moved measure lands on staff 1. In the last case the types differ, which
  // leaves a single pair: 2 + 2 - 1 = 3 staves.
  struct Case {
    const char* name;
    int ownStaves, otherStaves;
    bool fromBottom;
    STAFF_TYPE otherFirstType;
    int staves;           // after the merge
    int otherMeasureOn;   // the staff that takes the other grid's first staff's measure
  } cases[] = {
      {"three over two from the top", 3, 2, false, 0, 3, 0},
      {"three over two from the bottom", 3, 2, true, 0, 3, 1},
      {"an ossia meets a normal staff", 2, 2, false, 1, 3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestScoreDocument doc;
    auto own = Page(doc, c.ownStaves, 2, "a.tif");
    auto other = Page(doc, c.otherStaves, 3, "b.tif");
    CSystemManager* grid = own->GetPart(0)->GetSystemManager();
    CSystemManager* otherGrid = other->GetPart(0)->GetSystemManager();
    // The type has to be set before the merge, since pairing goes by kind. The measure's ID is
    // read here too, because the other grid has no bars left afterwards.
    otherGrid->GetStaffRef(0)->SetStaffType(c.otherFirstType);
    const unsigned int moved = otherGrid->GetStaffRef(0)->GetMeasure(0)->GetID();
    grid->AddDataFromSystemManager(otherGrid, c.fromBottom);
    EXPECT_EQ(grid->GetNumOfStaffs(), c.staves);
    EXPECT_EQ(grid->GetNumOfSystems(), 5);
    EXPECT_EQ(otherGrid->GetNumOfSystems(), 0);
    // The emptied grid keeps its staves, and their number has grown to match the result: a staff
    // without partner was given one on this side as well.
    EXPECT_EQ(otherGrid->GetNumOfStaffs(), c.staves);
    ExpectSharedBarlines(grid);
    // The receiving grid had bars 0 and 1, so index 2 is the other grid's first bar.
    EXPECT_EQ(grid->GetStaffRef(c.otherMeasureOn)->GetMeasure(2)->GetID(), moved);
  }
}

// The barline at the seam is the first grid's last one, carrying the
// other's first barline's marks.
TEST(RecognisedPages, TheSeamKeepsTheFirstGridsBarlineWithTheOthersMarks) {
  TestScoreDocument doc;
  auto own = Page(doc, 1, 2, "a.tif");
  auto other = Page(doc, 1, 2, "b.tif");
  CSystemManager* grid = own->GetPart(0)->GetSystemManager();
  // The barline's address is kept from before the merge, so the check below can tell the surviving
  // object from a copy. Once the grids are joined, it must also open bar 2, the first bar taken
  // from the other grid.
  CBarlineChunk* seam = grid->GetLastSystem()->GetBarline(false);
  other->GetPart(0)->GetSystemManager()->GetFirstSystem()->GetBarline(true)->SetAltRepeatNumDirect(2);
  grid->AddDataFromSystemManager(other->GetPart(0)->GetSystemManager(), false);
  EXPECT_EQ(grid->GetSystemRef(2)->GetBarline(true), seam);
  EXPECT_EQ(seam->GetAltRepeatNum(), 2u);
  EXPECT_EQ(seam->GetPart(), own->GetPart(0));
  // The barline closing the last moved bar came from the other part, and must now name the
  // receiving part as its own.
  EXPECT_EQ(grid->GetSystemRef(3)->GetBarline(false)->GetPart(), own->GetPart(0));
}

// Four bars on one staff; bar 1 holds only a clef, bar 2 a note.
struct DoubledBarlineBars {
  // The inserted bar at index 3 is the fourth one. The clef is placed in bar 1 with no note beside
  // it, which makes that bar a candidate for the clean-up, while the note in bar 2 serves as a
  // marker for where that bar's contents go.
  DoubledBarlineBars() {
    n.bench.Grid()->InsertNewSystem(3, 1000, BarlineType(1));
    n.bench.Grid()->LinkMeasuresToStaves();
    COpClefIns::DoIt(Bar(1)->GetMeasureRef(0), 0, n.NewID());
    note = n.Chord(2, 16000, QVF_QUARTER, {4})->GetVerticalEvent();
  }
  // The bar is looked up by its current index on each call. After Run has removed a bar, Bar(1)
  // may be a different system from the one it returned before, so pointers from earlier calls
  // should not be kept.
  CSystem* Bar(int i) { return n.bench.Grid()->GetSystemRef(static_cast<unsigned long>(i)); }
  int Bars() { return n.bench.Grid()->GetNumOfSystems(); }
  // The pass gets an operator and its changes are enclosed between BeginOperation and
  // FinishOperation. Assertions belong after this method returns, when the operation has been
  // finished.
  void Run() {
    CScoreOperator op(&n.bench.m_Document, nullptr, &n.bench.m_Document.m_Generator);
    op.BeginOperation(0);
    n.bench.Grid()->ManageDoubledBarlines(&op);
    op.FinishOperation();
  }

  NotationBench n;
  CVerticalEventChunk* note = nullptr;
};

TEST(DoubledBarlines, AClefBarEndingInARepeatStartHandsTheRepeatToItsOpeningBarline) {
  // Each pair is the opening barline's style before the pass and after it; the closing style is 4
  // throughout. Styles 3, 5 and 2 combine with the repeat start into 8, 6 and 7, whereas 1 and 0
  // are simply replaced by 4.
  const BarlineType cases[][2] = {{3, 8}, {5, 6}, {2, 7}, {1, 4}, {0, 4}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c[0]);
    DoubledBarlineBars g;
    ASSERT_EQ(g.Bars(), 4);
    g.Bar(1)->GetBarline(true)->SetPropertyDirect(BARLINE_STYLE, c[0]);
    g.Bar(1)->GetBarline(false)->SetPropertyDirect(BARLINE_STYLE, 4);
    g.Run();
    ASSERT_EQ(g.Bars(), 3);
    EXPECT_EQ(g.Bar(1)->GetBarline(true)->GetStyle(), c[1]);
    // The bar after the removed barline lives on in the clef's bar.
    EXPECT_EQ(g.note->GetMeasure(), g.Bar(1)->GetMeasureRef(0));
    EXPECT_TRUE(g.n.bench.Grid()->IsConsistent());
  }
}

// Two bars come close to qualifying. Bar 1 holds only a clef but closes with style 5 instead of 4;
// bar 3 has a clef and closes with style 4 but has no bar after it to take in. The count must stay
// at 4.
TEST(DoubledBarlines, OtherClosingStylesAndTheLastBarAreLeftAlone) {
  DoubledBarlineBars g;
  g.Bar(1)->GetBarline(false)->SetPropertyDirect(BARLINE_STYLE, 5);
  COpClefIns::DoIt(g.Bar(3)->GetMeasureRef(0), 0, g.n.NewID());
  g.Bar(3)->GetBarline(false)->SetPropertyDirect(BARLINE_STYLE, 4);
  g.Run();
  EXPECT_EQ(g.Bars(), 4);
  EXPECT_EQ(g.Bar(3)->GetBarline(false)->GetStyle(), 4);
}

// The clef from the fixture is removed first, so the key signature is all that bar 1 holds. Style
// 2 is put on the barline between bars 0 and 1, and it must still close bar 0 after the two are
// joined.
TEST(DoubledBarlines, ABarHoldingOnlyAKeyChangeJoinsTheBarBefore) {
  DoubledBarlineBars g;
  g.Bar(1)->GetMeasureRef(0)->RemoveAllDirect(CClefChunk::kType);
  COpKeySignatureIns::DoIt(g.Bar(1)->GetMeasureRef(0), g.n.NewID());
  g.Bar(1)->GetBarline(true)->SetPropertyDirect(BARLINE_STYLE, 2);
  g.Run();
  ASSERT_EQ(g.Bars(), 3);
  EXPECT_EQ(g.Bar(0)->GetBarline(false)->GetStyle(), 2);
  EXPECT_TRUE(g.n.bench.Grid()->IsConsistent());
}

// Ending numbers along the closing barlines: what recognition saw (255 =
// numbers it could not read; "end" = an ending closes there) and what the
// pass makes of them.
TEST(RecognisedEndings, UnreadNumbersCountThePasses) {
  // The numbers behave as bits, so the next pass is the doubled value: an unread mark after 1
  // becomes 2, and after 4 it becomes 8. An end on a barline that has a number of its own does not
  // restart the count, as the first case shows; an end with number 0 does, as the second shows.
  struct Barline {
    unsigned int numbers;
    bool end;
    unsigned int expected;
  };
  struct Case {
    const char* name;
    std::vector<Barline> closing;
  } cases[] = {
      {"first then second ending", {{255, false, 1}, {255, true, 2}, {0, true, 0}, {0, false, 0}}},
      {"an ending after a closed one restarts at 1", {{255, false, 1}, {0, true, 0}, {255, false, 1}, {0, true, 0}}},
      {"read numbers stand and lead on", {{4, false, 4}, {255, true, 8}, {0, true, 0}, {0, false, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestScoreDocument doc;
    auto page = Page(doc, 1, static_cast<int>(c.closing.size()), "a.tif");
    CSystemManager* grid = page->GetPart(0)->GetSystemManager();
    for (size_t i = 0; i < c.closing.size(); ++i) {
      CBarlineChunk* barline = grid->GetSystemRef(i)->GetBarline(false);
      barline->SetAltRepeatNumDirect(c.closing[i].numbers);
      barline->SetAltRepeatEndDirect(c.closing[i].end);
    }
    // The pass runs once over the whole grid after the marks are set, because the value given to
    // an unread barline depends on the ones before it.
    grid->NumberRecognisedEndings();
    for (size_t i = 0; i < c.closing.size(); ++i)
      EXPECT_EQ(grid->GetSystemRef(i)->GetBarline(false)->GetAltRepeatNum(), c.closing[i].expected) << "barline " << i;
  }
}

TEST(RecognisedPages, ThePagesStylesBecomeRecognitionStylesAndItsTextsFollow) {
  TestScoreDocument doc;
  CScore score;
  score.CreateScoreEmpty(&doc);
  // The score already has an italic recognition style of size 14. The italic page must reuse it,
  // and the upright page, which differs in nothing but the slant, must add one.
  const int existing = score.GetTextStyles().AddRecogStyle(14, true);
  for (bool italic : {true, false}) {
    SCOPED_TRACE(italic ? "a style the score has" : "a new style");
    auto page = Page(doc, 1, 1, "a.tif");
    tagETextStyle style = page->GetTextStyles().GetAt(0);
    // A negative lfHeight in a Windows font description gives the character height, so -14 here
    // corresponds to the 14 passed to AddRecogStyle above.
    style.lf.lfHeight = -14;
    style.lf.lfItalic = italic ? 1 : 0;
    const int own = page->GetTextStyles().Add(style);
    CScoreOperator direct(&doc, nullptr, &doc.m_Generator);
    CTextChunk* text =
        CTextChunk::Create(&direct, page->GetPart(0)->GetSystemManager()->GetSystemRef(0)->GetMeasureRef(0), 4000);
    ASSERT_NE(text, nullptr);
    CTextData data = text->GetData();
    // The index own refers to the page's style table and means nothing in the score's table. The
    // merge therefore has to rewrite the index inside the text, not just carry the style over.
    data.SetStyle(own);
    text->SetData(nullptr, data);
    const int before = score.GetTextStyles().GetSize();
    score.AddDataFromScore(page.get(), false, false);
    // A new style goes to the end of the score's table, so its index is the size minus one, read
    // after the merge.
    const int expected = italic ? existing : score.GetTextStyles().GetSize() - 1;
    EXPECT_EQ(score.GetTextStyles().GetSize(), before + (italic ? 0 : 1));
    EXPECT_EQ(text->GetData().GetStyle(), expected);
  }
}

class RecognisedStaffKinds : public ::testing::Test {
 protected:
  // g_Properties is global while its owner belongs to a test. Detaching it here keeps later tests
  // from reaching an owner that no longer exists.
  void TearDown() override { g_Properties.SetOwner(nullptr); }
};

// Line counts per measure (a negative count: that measure opens with a
// percussion clef), whether the first measure has a clef, the setting 547,
// and the kind the pass gives the staff.
TEST_F(RecognisedStaffKinds, LineCountsDecideTheKind) {
  // The two rows with {5, -6, 6, 5, 6} differ only in the first measure's clef. Without it the
  // result is percussion followed by six-line tablature; with it, plain six-line tablature. The
  // last row shows that one five-line measure among six-line ones does not prevent tablature.
  struct Case {
    const char* name;
    std::vector<int> lines;
    bool firstHasClef;
    bool preferPercussion;
    RecogStaffKind expected;
  } cases[] = {
      {"five lines stay", {5, 5, 5}, true, false, RECOG_STAFF_KEEP},
      {"four lines become four-line tablature", {4, 4, 4}, true, false, RECOG_STAFF_TAB4},
      {"four lines become percussion when preferred", {4, 4, 4}, true, true, RECOG_STAFF_PERCUSSION},
      {"one line is percussion", {1, 1}, true, false, RECOG_STAFF_PERCUSSION},
      {"a percussion clef and six lines", {5, -6, 6, 5, 6}, false, false, RECOG_STAFF_PERCUSSION_THEN_TAB6},
      {"the same with a first clef", {5, -6, 6, 5, 6}, true, false, RECOG_STAFF_TAB6},
      {"six lines are tablature", {6, 6, 5}, true, false, RECOG_STAFF_TAB6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IPropertiesOwner application;
    application.InitializeHiddenProperties(false);
    application.CreateItem_bool(547, false, c.preferPercussion);
    g_Properties.SetOwner(&application);
    TestScoreDocument doc;
    auto page = Page(doc, 1, static_cast<int>(c.lines.size()), "a.tif");
    CStaff* staff = page->GetPart(0)->GetSystemManager()->GetStaffRef(0);
    for (size_t i = 0; i < c.lines.size(); ++i) {
      CMeasure* measure = staff->GetMeasure(static_cast<int>(i));
      measure->SetFavouriteMeasureParamDirect(MEASURE_NUM_LINES, std::abs(c.lines[i]));
      // A negative count brings its own clef, so a measure gets one if its count is negative or if
      // it is the first and the case asks for it. Only the negative ones are then turned into
      // percussion clefs. The line count itself was stored without its sign.
      if (c.lines[i] < 0 || (i == 0 && c.firstHasClef)) {
        COpClefIns::DoIt(measure, 0, doc.m_Generator.GetNewID());
        if (c.lines[i] < 0) measure->GetBeginingClef()->SetClefTypeDirect(CLEF_PERCUSSION);
      }
    }
    EXPECT_EQ(CSystemManager::GetRecognisedStaffKind(staff), c.expected);
    // The owner is local to this loop pass and must be detached before it is destroyed at the
    // closing brace; TearDown would come too late for that.
    g_Properties.SetOwner(nullptr);
  }
}

TEST_F(RecognisedStaffKinds, AStaffWithNoShownMeasureStays) {
  TestScoreDocument doc;
  auto page = Page(doc, 1, 2, "a.tif");
  CStaff* staff = page->GetPart(0)->GetSystemManager()->GetStaffRef(0);
  // A line count of 1 leads to percussion in the table above. Getting the keep result here shows
  // that hidden measures are not counted.
  for (int i = 0; i < 2; ++i) {
    staff->GetMeasure(i)->SetShown(false);
    staff->GetMeasure(i)->SetFavouriteMeasureParamDirect(MEASURE_NUM_LINES, 1);
  }
  EXPECT_EQ(CSystemManager::GetRecognisedStaffKind(staff), RECOG_STAFF_KEEP);
}

class RecognisedPart : public ::testing::Test {
 protected:
  // The atoms of the pass find their objects through the document's score.
  struct PageDocument : TestScoreDocument {
    CScore* GetScore() const override { return score; }
    // Not owned: the page's unique_ptr in the test keeps the score alive. It has to be set before
    // the part's pass runs, since it is null until then.
    CScore* score = nullptr;
  };

  void SetUp() override {
    CProgressInterface::sWorkSyncAndDontShowProgress = true;
    application.InitializeProperties(false);
    application.CreateItem_int(1873, false, 0);
    application.CreateItem_int(1874, false, 1);
    g_Properties.SetOwner(&application);
  }
  // The fixture's members are destroyed after TearDown, so the global lets go of the application
  // while it still exists.
  void TearDown() override { g_Properties.SetOwner(nullptr); }
  IPropertiesOwner application;
};

// The pan controllers a staff's first measure holds, in list order.
std::vector<int> PanValues(const CStaff* staff) {
  // Chunks of other types and controllers other than 10 are skipped, so a staff without pan events
  // gives an empty list. One entry is expected per voice, which is why the caller compares against
  // four equal values.
  std::vector<int> values;
  for (CMeasureChunk* chunk : staff->GetMeasure(0)->GetChunks())
    if (auto* control = dynamic_cast<CControlEvChunk*>(chunk); control != nullptr && control->GetControllerNumber(0) == 10)
      values.push_back(control->GetValue(0));
  return values;
}

TEST_F(RecognisedPart, TwoStavesOfTemplatesZeroAndOneBecomeAPianoGrandStaff) {
  PageDocument doc;
  auto page = Page(doc, 2, 2, "a.tif");
  doc.score = page.get();
  CPart* part = page->GetPart(0);
  part->PostRecogRecalculation(nullptr, nullptr);
  CSystemManager* grid = part->GetSystemManager();
  EXPECT_EQ(grid->GetStaffRef(0)->GetTemplateIndex(), 0);
  EXPECT_EQ(grid->GetStaffRef(1)->GetTemplateIndex(), 1);
  // The bracketing value is a set of flags, so the bit is masked out instead of comparing the
  // whole value.
  EXPECT_TRUE(grid->GetStaffRef(0)->GetBracketing() & STAFF_GRAND_FIRST);
  EXPECT_TRUE(grid->GetStaffRef(1)->GetBracketing() & STAFF_GRAND_LAST);
  // The upper hand to the right, the lower to the left, in every voice.
  EXPECT_EQ(PanValues(grid->GetStaffRef(0)), std::vector<int>(4, 114 * 128));
  // The values are 7-bit controller positions multiplied by 128. The middle would be 64 * 128 =
  // 8192, so 14 * 128 = 1792 lies to the left of it and the upper staff's 114 * 128 = 14592 to the
  // right.
  EXPECT_EQ(PanValues(grid->GetStaffRef(1)), std::vector<int>(4, 14 * 128));
  // Each staff's track name follows its template.
  for (int i = 0; i < 2; ++i) {
    ASSERT_NE(grid->GetStaffRef(i)->GetNameChunk(), nullptr);
    EXPECT_EQ(grid->GetStaffRef(i)->GetNameChunk()->GetTextData(), grid->GetStaffRef(i)->GetName());
  }
}

// Recognition leaves the voices of an event in the slots the page gave
// them; the part's pass puts the higher stem first.
TEST_F(RecognisedPart, ThePassPutsTheVoicesInOrder) {
  application.CreateItem_int(1872, false, 0);
  NotationBench n;
  CStemChunk* high[3] = {};
  for (int bar = 0; bar < 3; ++bar) {
    CVerticalEventChunk* event = n.AddEvent(bar, 8000);
    // The lower stem is added first and takes slot 0, which leaves the higher one in slot 1, the
    // wrong order on purpose. The assertion confirms this start; without it the test could pass
    // with nothing having been reordered.
    n.AddStem(event, QVF_QUARTER, {0x8000});
    high[bar] = n.AddStem(event, QVF_QUARTER, {0x8008});
    ASSERT_EQ(event->FindStem(high[bar]), 1);
  }
  n.bench.Part()->PostRecogRecalculation(nullptr, nullptr);
  for (int bar = 0; bar < 3; ++bar) EXPECT_EQ(high[bar]->GetVerticalEvent()->FindStem(high[bar]), 0) << "bar " << bar;
}

TEST_F(RecognisedPart, AStaffOfFourLinesBecomesAFourStringTablature) {
  application.InitializeHiddenProperties(false);
  application.CreateItem_bool(547, false, false);
  application.CreateItem_int(1872, false, 0);
  PageDocument doc;
  auto page = Page(doc, 1, 2, "a.tif");
  doc.score = page.get();
  CStaff* staff = page->GetPart(0)->GetSystemManager()->GetStaffRef(0);
  COpClefIns::DoIt(staff->GetMeasure(0), 0, doc.m_Generator.GetNewID());
  // Both bars get four lines and setting 547 is false, which is the combination that yields
  // four-line tablature in the staff kind table. This test follows that decision through the full
  // pass to the staff itself.
  for (int i = 0; i < 2; ++i) staff->GetMeasure(i)->SetFavouriteMeasureParamDirect(MEASURE_NUM_LINES, 4);
  page->GetPart(0)->PostRecogRecalculation(nullptr, nullptr);
  EXPECT_TRUE(staff->IsTabulature());
  EXPECT_EQ(staff->GetMeasure(1)->GetFavouriteMeasureParam(MEASURE_NUM_LINES), 4);
  EXPECT_EQ(staff->GetTemplateIndex(), 13);
}

TEST_F(RecognisedPart, FiveStavesAreNamedByTheirNumbers) {
  TestScoreDocument doc;
  auto page = Page(doc, 5, 1, "a.tif");
  CPart* part = page->GetPart(0);
  part->PostRecogRecalculation(nullptr, nullptr);
  // Staff indices count from 0 but the names from 1, so index 4 is "Staff 5", abbreviated "St. 5".
  for (int j = 0; j < 5; ++j) {
    CStaff* staff = part->GetSystemManager()->GetStaffRef(j);
    EXPECT_STREQ(staff->GetName().GetString(), ("Staff " + std::to_string(j + 1)).c_str());
    EXPECT_STREQ(staff->GetNameAbbr().GetString(), ("St. " + std::to_string(j + 1)).c_str());
  }
}

// Lyric lines of one measure, per event (an empty text: no syllable), before
// and after the tidying.
TEST(RecognisedLyrics, EmptyLinesSinkAndALoneLowerVerseBecomesTheFirst) {
  using Lines = std::vector<std::vector<std::string>>;
  // In the second case the first line is empty in both events and is dropped, but "c" stays on the
  // second line because the other event really has two verses. In the third no event has more than
  // one syllable, so "y" moves up to the first line.
  struct Case {
    const char* name;
    Lines before, after;
  } cases[] = {
      {"syllables only on the second line", {{"", "la"}, {"", "li"}}, {{"la"}, {"li"}}},
      {"one event with two verses keeps them", {{"", "a", "b"}, {"", "", "c"}}, {{"a", "b"}, {"", "c"}}},
      {"lines filled in different events", {{"x", ""}, {"", "y"}}, {{"x"}, {"y"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NotationBench n;
    std::vector<CVerticalEventChunk*> events;
    for (size_t e = 0; e < c.before.size(); ++e) {
      CVerticalEventChunk* event = n.Chord(0, 1000 + 8000 * static_cast<int>(e), QVF_QUARTER, {4})->GetVerticalEvent();
      for (size_t line = 0; line < c.before[e].size(); ++line)
        if (!c.before[e][line].empty())
          event->SetLyricLineDirect(CLyricSyllabe(c.before[e][line].c_str(), ' ', static_cast<int>(line)),
                                    static_cast<int>(line));
      events.push_back(event);
    }
    n.Measure(0)->PostRecogOptimizeLyric();
    // The number of lines is asserted before any is read, so the inner loop stays within the lines
    // the event has. An expected empty text, as in {"", "c"}, means the line exists but holds
    // nothing.
    for (size_t e = 0; e < events.size(); ++e) {
      ASSERT_EQ(events[e]->GetNumLyricLines(), static_cast<int>(c.after[e].size())) << "event " << e;
      for (size_t line = 0; line < c.after[e].size(); ++line)
        EXPECT_STREQ(events[e]->GetLyric(static_cast<int>(line)).GetText().GetString(), c.after[e][line].c_str())
            << "event " << e << " line " << line;
    }
  }
}

// A dictionary that mends one misread syllable and notes the verses it saw.
class MendingDictionary : public ILyricDictionary {
 public:
  void VerifyLyric(CLyricDictionaryData& verse, CProgressInterface*) override {
    // The verse is recorded before it is mended, so seen shows exactly what the pass handed over.
    // The replacement has the same length as the original, which leaves the positions of the later
    // syllables unchanged.
    seen.push_back(verse.m_strText.GetString());
    verse.m_strText.Replace("Gla|", "Glo|");
  }
  void VerifyText(CString&) const override {}
  std::vector<std::string> seen;
};

TEST(RecognisedLyrics, VersesAreCheckedAndCutBackIntoTheirEventsWithoutUnreadMarks) {
  for (bool withDictionary : {false, true}) {
    SCOPED_TRACE(withDictionary ? "with a dictionary" : "without");
    NotationBench n;
    // The position of a pair in the list is its verse number, and the character beside the text is
    // the separator that follows the syllable.
    auto event = [&](int bar, int pos, std::vector<std::pair<const char*, char>> verses) {
      CVerticalEventChunk* e = n.Chord(bar, pos, QVF_QUARTER, {4})->GetVerticalEvent();
      for (size_t v = 0; v < verses.size(); ++v)
        e->SetLyricLineDirect(CLyricSyllabe(verses[v].first, verses[v].second, static_cast<int>(v)),
                              static_cast<int>(v));
      return e;
    };
    CVerticalEventChunk* a = event(0, 1000, {{"Gla", '-'}, {"one", ' '}});
    CVerticalEventChunk* b = event(0, 9000, {{"ri@a", '-'}});
    CVerticalEventChunk* c = event(0, 17000, {{"in~", ' '}});
    CVerticalEventChunk* d = event(1, 1000, {{"te", ' '}});
    MendingDictionary dictionary;
    n.Staff()->PostRecog_VerifyLyric(withDictionary ? &dictionary : nullptr, nullptr);
    EXPECT_STREQ(a->GetLyric(0).GetText().GetString(), withDictionary ? "Glo" : "Gla");
    EXPECT_EQ(a->GetLyric(0).GetSeparator(), '-') << "the separator stays";
    EXPECT_STREQ(b->GetLyric(0).GetText().GetString(), "ria");
    EXPECT_STREQ(c->GetLyric(0).GetText().GetString(), "in");
    EXPECT_STREQ(d->GetLyric(0).GetText().GetString(), "te") << "the verse runs on across the bar";
    EXPECT_STREQ(a->GetLyric(1).GetText().GetString(), "one");
    if (withDictionary) {
      // The dictionary is called once per verse, not per bar: "te" from bar 1 ends the first
      // string. A '-' separator appears as '|' and a blank as a blank. The marks '@' and '~' are
      // still present here, so they are removed after the dictionary has had its turn.
      EXPECT_EQ(dictionary.seen, (std::vector<std::string>{"Gla|ri@a|in~ te ", "one "}));
    }
  }
}

TEST(RecognisedLyrics, SyllableOffsetsAndUnreadMarks) {
  CLyricDictionaryData verse;
  verse.m_strText = "Glo|ria in ";
  verse.CreateSylables();
  // The syllables start at 0, 4 and 8, each start lying just behind a '|' or a blank. The text is
  // 11 characters long, and that end position closes the list twice.
  EXPECT_EQ(verse.m_Checked, (std::vector<int>{0, 4, 8, 11, 11}));
  // With keepGaps a run of unread marks becomes a single blank, so "a***b" turns into "a b";
  // without it the run disappears and the letters close up. The '$' is not among the marks and
  // survives either way.
  struct Case {
    const char* text;
    bool keepGaps;
    const char* expected;
  } cases[] = {
      {"Al**le~lu", true, "Al le lu"},
      {"Al**le~lu", false, "Allelu"},
      {"a***b@c^d$", true, "a b c d$"},
      {"a***b@c^d$", false, "abcd$"},
  };
  for (const Case& c : cases) {
    CString text(c.text);
    ILyricDictionary::RemoveIncorrectLetters(text, c.keepGaps);
    EXPECT_STREQ(text.GetString(), c.expected) << c.text << (c.keepGaps ? " keeping gaps" : "");
  }
}

TEST(RecognisedMeasure, EventsWithoutVoicesGoAndTheHeadWidthFallsBackToTheLineDistance) {
  NotationBench n;
  // This event gets no stem and so has no voice. It must be the one removed, leaving the chord's
  // event as the measure's single one.
  n.AddEvent(0, 3000);
  n.Chord(0, 9000, QVF_QUARTER, {4});
  CMeasure* measure = n.Measure(0);
  measure->PostRecogRemoveEmptyVEs();
  EXPECT_EQ(measure->GetNumVEs(), 1);
  EXPECT_DOUBLE_EQ(measure->CalcRecogNoteheadWidth(), measure->GetFavouriteMeasureParam(MEASURE_LINE_DISTANCE));
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
