// The grid of bars by staves: insertions and removals of bars, staves and
// measures keep it rectangular, with bar i's closing barline shared as bar
// i+1's opening barline; barlines go when their last bar lets go of them.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "score-model/elements/CBarlineChunk.h"
#include "score-model/elements/CJumpChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CScoreLoadCheck.h"
#include "score-model/structure/CScoreObjectList.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"
#include "score-model/tests/ScoreTestSupport.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

class Grid : public ::testing::Test {
 protected:
  void SetUp() override {
    score.CreateScoreEmpty(&doc);
    part = new CPart(doc.m_Generator.GetNewID());
    part->CreatePart(&score);
    score.AddPart(part);
    grid = part->GetSystemManager();
  }

  // Every bar's stored index is its position, every staff's too.
  void ExpectWhole() {
    ASSERT_TRUE(grid->IsConsistent());
    for (int b = 0; b < grid->GetNumOfSystems(); ++b) {
      EXPECT_EQ(b, grid->GetSystemRef(static_cast<unsigned long>(b))->GetIndex());
      EXPECT_EQ(static_cast<unsigned long>(b), grid->GetSystemRef(static_cast<unsigned long>(b))->GetPosition());
    }
    for (int s = 0; s < grid->GetNumOfStaffs(); ++s) EXPECT_EQ(s, grid->GetStaffRef(s)->GetIndex());
  }

  TestScoreDocument doc;
  CScore score;
  CPart* part = nullptr;
  CSystemManager* grid = nullptr;
};

TEST_F(Grid, RandomEditsKeepItRectangularWithSharedBarlines) {
  std::mt19937 random(20261213);
  for (int step = 0; step < 3000; ++step) {
    int bars = grid->GetNumOfSystems();
    int staves = grid->GetNumOfStaffs();
    switch (random() % 6) {
      case 0: {  // a bar by identifiers, then its measures
        unsigned long pos = random() % static_cast<unsigned long>(bars + 1);
        CSystem* bar = grid->InsertNewSystem(doc.m_Generator.GetNewID(), doc.m_Generator.GetNewID(), pos,
                                             random() % 2 == 0);
        bar->CreateAllMeasures();
        break;
      }
      case 1:  // a bar by position
        grid->InsertNewSystem(random() % static_cast<unsigned long>(bars + 1), 1000, random() % 9);
        break;
      case 2:
        if (staves < 6) {
          unsigned long pos = random() % static_cast<unsigned long>(staves + 1);
          grid->InsertNewStaff(0u, static_cast<int>(random() % 3), pos);
          grid->CreateMissingMeasures(pos);
        }
        break;
      case 3:
      case 4:
        if (bars > 1) {
          CRemovedObjectList removed;
          grid->RemoveSystemAndMeasures(grid->GetSystemRef(random() % static_cast<unsigned long>(bars)),
                                        random() % 2 == 0, &removed);
          EXPECT_EQ(staves + 1, static_cast<int>(removed.size()));  // the measures and one barline
        }
        break;
      default:
        if (staves > 1) grid->RemoveEmptyStaff(grid->GetStaffRef(static_cast<int>(random() % staves)));
        break;
    }
    ASSERT_NO_FATAL_FAILURE(ExpectWhole()) << "step " << step;
  }
}

// Inserting in front of bar 0 keeps bar 0's opening barline on it; the
// insertion by position at 0 gives the old first bar a new one.
TEST_F(Grid, InsertionsKeepTheBarlineOfTheReferenceBar) {
  CSystem* first = grid->GetSystemRef(0);
  CBarlineChunk* opening = first->GetBarline(true);
  CBarlineChunk* closing = first->GetBarline(false);
  CSystem* front = grid->InsertNewSystem(100, 101, 0, true);
  front->CreateAllMeasures();
  EXPECT_EQ(opening, first->GetBarline(true));
  EXPECT_EQ(101u, front->GetBarline(true)->GetID());
  EXPECT_EQ(opening, front->GetBarline(false));
  CSystem* last = grid->InsertNewSystem(102, 103, 2, false);
  last->CreateAllMeasures();
  EXPECT_EQ(closing, last->GetBarline(true));
  EXPECT_EQ(103u, last->GetBarline(false)->GetID());
  ExpectWhole();

  CRemovedObjectList removed;
  CBarlineChunk* old = grid->GetSystemRef(0)->GetBarline(true);
  unsigned int oldId = old->GetID();
  CSystem* byPosition = grid->InsertNewSystem(0, 500, 1);
  EXPECT_NE(nullptr, grid->FindBarlineByID(byPosition->GetBarline(true)->GetID()));
  EXPECT_EQ(nullptr, grid->FindBarlineByID(oldId));
  ExpectWhole();
}

TEST_F(Grid, RemovingTheOnlyBarDeletesBothBarlinesAndReportsThemByIdentifier) {
  CSystem* bar = grid->GetSystemRef(0);
  unsigned int opening = bar->GetBarline(true)->GetID();
  unsigned int closing = bar->GetBarline(false)->GetID();
  (new CJumpChunk(77, 6))->InsertSelfToBarline(bar->GetBarline(false));
  CRemovedObjectList removed;
  grid->RemoveSystemAndMeasures(bar, true, &removed);
  EXPECT_EQ(0, grid->GetNumOfSystems());
  std::vector<std::pair<unsigned int, unsigned long>> got;
  for (const CRemovedObject& r : removed) got.emplace_back(r.m_nID, r.m_nType);
  ASSERT_EQ(4u, got.size());
  EXPECT_EQ(CMeasure::kType, got[0].second);
  EXPECT_EQ(std::make_pair(opening, CBarlineChunk::kType), got[1]);
  EXPECT_EQ(std::make_pair(closing, CBarlineChunk::kType), got[2]);
  EXPECT_EQ(std::make_pair(77u, CJumpChunk::kType), got[3]);
}

TEST_F(Grid, LookupsAnswerNullOrNotFound) {
  EXPECT_EQ(nullptr, grid->GetStaffRef(-1));
  EXPECT_EQ(nullptr, grid->GetSystemRef(1));
  CStaff stranger(999);
  EXPECT_EQ(SYSTEM_NOT_FOUND, grid->FindStaffPosition(&stranger));
  grid->InsertNewStaff(0u, 1, 0);
  EXPECT_TRUE(grid->HasOssia());
  EXPECT_EQ(1, grid->GetNumOfNoOssiaStaffs());
  EXPECT_EQ(grid->GetStaffRef(1), grid->GetNoOssiaStaffRef(0));
  EXPECT_EQ(0ul, grid->FindNoOssiaStaffPosition(grid->GetStaffRef(1)));
}

// Bars: widths at least 1, six layout parameters and no seventh, the run of
// bars kept on one line, neighbours through the barlines.
TEST_F(Grid, BarWidthsParametersAndNeighbours) {
  grid->InsertNewSystem(1, 2000, 1);
  CSystem* a = grid->GetSystemRef(0);
  CSystem* b = grid->GetSystemRef(1);
  a->SetFavouriteWidth(-5);
  EXPECT_EQ(1, a->GetFavouriteWidth());
  a->SetFavouriteWidth(3000);
  a->SetFavouriteSystemParamDirect(6, 9);
  EXPECT_EQ(0, a->GetFavouriteSystemParam(6));
  EXPECT_EQ(1, a->GetFavouriteSystemParam(SYSTEM_LOCK_TO_TIME_SIGNATURE));
  EXPECT_EQ(3000, a->GetFavouriteWidthWithNextConnected());
  a->GetBarline(false)->SetPropertyDirect(BARLINE_BREAK, BARLINE_KEEP_IN_LINE);
  b->GetBarline(false)->SetPropertyDirect(BARLINE_BREAK, BARLINE_KEEP_IN_LINE);
  EXPECT_EQ(5000, a->GetFavouriteWidthWithNextConnected());
  EXPECT_TRUE(b->KeepInLineWithPrev());
  EXPECT_EQ(b, a->GetNextSystem());
  EXPECT_EQ(a, b->GetPrevSystem());
  EXPECT_EQ(nullptr, b->GetNextSystem());
  a->SetCurrentWidthByFactor(1.5);
  EXPECT_EQ(4500, a->GetCurrentWidth());
}

// Barline styles from a file outside 0 to 8 read as the single line, jump
// kinds outside 0 to 12 as none; merging two barlines joins their data.
TEST_F(Grid, BarlineValuesFromOutsideAreHeldToTheirRange) {
  for (long long style : {-1LL, 9LL, 0x7FFFFFFFLL}) EXPECT_EQ(1, CBarlineChunk::ValidStyle(style));
  EXPECT_EQ(8, CBarlineChunk::ValidStyle(8));
  for (long long kind : {13LL, 255LL}) EXPECT_EQ(0, CJumpChunk::ValidKind(kind));
  EXPECT_EQ(12, CJumpChunk::ValidKind(12));
  CBarlineChunk a(1), b(2);
  b.SetAltRepeatNumDirect(2);
  b.SetAltRepeatEndDirect(true);
  b.SetPropertyDirect(BARLINE_REPEAT_COUNT, 4);
  (new CJumpChunk(3, 1))->InsertSelfToBarline(&b);
  a.SetAltRepeatNumDirect(1);
  a.AddDataFromBarline(&b);
  EXPECT_EQ(3u, a.GetAltRepeatNum());
  EXPECT_TRUE(a.GetAltRepeatEnd());
  EXPECT_EQ(4, a.GetRepeatCount());
  EXPECT_EQ(0, b.GetNumOfJumps());
  ASSERT_EQ(1, a.GetNumOfJumps());
  EXPECT_EQ(&a, a.GetJumpSymbol(0)->GetBarline());
  EXPECT_EQ(nullptr, a.GetJumpSymbol(1));
  bool present[REPEAT_KIND_COUNT] = {};
  a.AddJumpSymbolTypes(present);
  EXPECT_TRUE(present[1]);
}

}  // namespace

namespace {

// Voltas: a barline with ending 1 starts it, a later one with the end mark
// and no numbers of its own ends it; each finds the other.
TEST_F(Grid, VoltaStartAndEndFindEachOther) {
  grid->InsertNewSystem(1, 1000, 1);
  grid->InsertNewSystem(2, 1000, 1);
  CBarlineChunk* start = grid->GetSystemRef(1)->GetBarline(true);
  CBarlineChunk* end = grid->GetSystemRef(2)->GetBarline(false);
  start->SetAltRepeatNumDirect(1);
  end->SetAltRepeatEndDirect(true);
  EXPECT_EQ(end, start->FindAltRepeatEnd());
  CBarlineChunk* found = nullptr;
  EXPECT_EQ(1u, end->GetAltRepeatEndNum(&found));
  EXPECT_EQ(start, found);
  grid->GetSystemRef(1)->GetBarline(false)->SetAltRepeatNumDirect(2);  // another volta starts first
  EXPECT_EQ(nullptr, start->FindAltRepeatEnd());
  // The first barline (no bar before it) refuses the barline commands.
  CBarlineChunk* first = grid->GetSystemRef(0)->GetBarline(true);
  EXPECT_FALSE(first->IsOperationRealizable(nullptr, 64, 0, 0));
  EXPECT_TRUE(start->IsOperationRealizable(nullptr, 64, 16457, 0));
}

// A measure that stands in two staves' slots of a bar (as a damaged file can
// name it) leaves every cross-reference of the grid in agreement: only its
// second meeting tells, and the grid is not whole.
TEST_F(Grid, AMeasureInTwoSlotsOfABarIsNotConsistent) {
  grid->InsertNewStaff(0u, 0, 1);
  grid->CreateMissingMeasures(1);
  ExpectWhole();
  CSystem* bar = grid->GetSystemRef(0);
  CStaff* upper = grid->GetStaffRef(0);
  CStaff* lower = grid->GetStaffRef(1);
  CMeasure* top = bar->GetMeasureRef(0);
  CMeasure* low = bar->GetMeasureRef(1);
  bar->SetMeasure(1, top);
  lower->SetMeasure(0, top);
  EXPECT_FALSE(grid->IsConsistent());
  bar->SetMeasure(1, low);
  lower->SetMeasure(0, low);
  upper->SetMeasure(0, top);
  EXPECT_TRUE(grid->IsConsistent());
}

// A part lists in steps what it lists at once, in the same order: a step
// after each bar (its closing barline with it), each staff, the first
// opening barline and the part itself.
TEST_F(Grid, AListingInStepsListsWhatOneListingDoes) {
  grid->InsertNewStaff(0u, 0, 1);
  grid->CreateMissingMeasures(1);
  for (unsigned int i = 0; i < 3; ++i) grid->InsertNewSystem(200 + 2 * i, 201 + 2 * i, i + 1, true)->CreateAllMeasures();
  ExpectWhole();
  CScoreObjectList all;
  part->AddToList(all);
  CScoreObjectList listed;
  std::vector<CScoreObject*> stepped;
  std::vector<size_t> steps;
  part->AddToList(listed, [&](CScoreObjectList& piece) {
    steps.push_back(piece.size());
    stepped.insert(stepped.end(), piece.begin(), piece.end());
    piece.clear();
  });
  EXPECT_EQ(stepped, std::vector<CScoreObject*>(all.begin(), all.end()));
  EXPECT_EQ(steps.size(), 4u + 2u + 1u + 1u);
  EXPECT_EQ(steps.back(), 1u);
  EXPECT_EQ(stepped.back(), part);
}

// The load check of a part: a batch of what the part reaches is whole (an
// empty entry aside); one object left out of it, wherever it is reached, or
// one object more make it not whole. The same answers come from the check
// of the score with the batch marked by the load's finishing walk, which
// also renumbers the batch in order and notes each entry's key. Each check
// leaves no mark, so that the whole batch checks whole again after it, also
// when a part's grid is not whole.
TEST_F(Grid, TheLoadCheckComparesTheBatchWithWhatThePartReaches) {
  grid->InsertNewStaff(0u, 0, 1);
  grid->CreateMissingMeasures(1);
  grid->InsertNewSystem(200, 201, 1, true)->CreateAllMeasures();
  CScoreObjectList all;
  part->AddToList(all);
  ASSERT_TRUE(CScoreLoadCheck::IsWhole(all, part));
  CScoreObject stranger(CMeasure::kType, 999);
  const auto without = [&](CScoreObject* left) {
    CScoreObjectList batch;
    for (CScoreObject* object : all)
      if (object != left) batch.push_back(object);
    return batch;
  };
  CScoreObjectList more = all, empty = all;
  more.push_back(&stranger);
  empty.insert(empty.begin() + 1, nullptr);
  const struct {
    const char* name;
    CScoreObjectList batch;
    bool whole;
  } cases[] = {
      {"an empty entry", empty, true},
      {"the first bar's first object left out", without(all.front()), false},
      {"the second staff left out", without(grid->GetStaffRef(1)), false},
      {"the first opening barline left out", without(grid->GetSystemRef(0)->GetBarline(true)), false},
      {"the part left out", without(part), false},
      {"one object more", more, false},
  };
  const auto finish = [](const CScoreObjectList& batch, unsigned int first, CScoreLoadCheck::Marked& marked) {
    CScoreLoadCheck::Keys keys;
    CScoreLoadCheck::Found found;
    CScoreLoadCheck::FinishObjects(batch, first, marked, keys, found);
    EXPECT_FALSE(found.notesOnOtherStaves);
    EXPECT_FALSE(found.pedals);
    ASSERT_EQ(keys.size(), batch.size());
    unsigned int id = first;
    for (size_t i = 0; i < batch.size(); ++i) {
      if (batch[i] == nullptr) {
        EXPECT_EQ(keys[i], 0u);
        continue;
      }
      EXPECT_EQ(batch[i]->GetID(), id++);
      EXPECT_EQ(keys[i], CScoreLoadCheck::Key{batch[i]->GetType()} << 32 | batch[i]->GetID());
    }
  };
  unsigned int first = 500;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CScoreLoadCheck::IsWhole(c.batch, part), c.whole);
    EXPECT_TRUE(CScoreLoadCheck::IsWhole(all, part));
    CScoreLoadCheck::Marked marked;
    finish(c.batch, first, marked);
    first += 100;
    EXPECT_EQ(CScoreLoadCheck::IsWhole(c.batch, &score, marked), c.whole);
    EXPECT_TRUE(CScoreLoadCheck::IsWhole(all, part));
  }
  // A copy made while the batch stands marked (as an object finishing could
  // make one) is no object of the batch: a batch holding it too is not
  // whole.
  CScoreLoadCheck::Marked marked;
  finish(all, first, marked);
  EXPECT_EQ(marked.distinct, all.size());
  CScoreObject copy(*all.front());
  EXPECT_TRUE(CScoreLoadCheck::IsWhole(all, &score, marked));
  CScoreObjectList withCopy = all;
  withCopy.push_back(&copy);
  EXPECT_FALSE(CScoreLoadCheck::IsWhole(withCopy, part));
  // A part without a grid: the score is not whole, and the marks go.
  finish(all, first + 100, marked);
  score.AddPart(new CPart(doc.m_Generator.GetNewID()));
  EXPECT_FALSE(CScoreLoadCheck::IsWhole(all, &score, marked));
  EXPECT_TRUE(CScoreLoadCheck::IsWhole(all, part));
}

TEST_F(Grid, MeasureVisibilityOfABar) {
  grid->InsertNewStaff(0u, 1, 0);
  grid->CreateMissingMeasures(0);
  grid->InsertNewStaff(0u, 0, 2);
  grid->CreateMissingMeasures(2);
  CSystem* bar = grid->GetSystemRef(0);
  CMeasure* ossia = bar->GetMeasureRef(0);
  CMeasure* middle = bar->GetMeasureRef(1);
  CMeasure* low = bar->GetMeasureRef(2);
  EXPECT_EQ(middle, bar->GetNoOssiaMeasureRef(0));
  EXPECT_EQ(low, bar->GetNoOssiaMeasureRef(1));
  middle->SetVisibleInLayout(false);
  EXPECT_EQ(ossia, bar->GetUpMeasure(low, true));
  EXPECT_EQ(middle, bar->GetUpMeasure(low, false));
  EXPECT_EQ(nullptr, bar->GetDownMeasure(low, false));
  ossia->SetShown(false);
  low->SetShown(false);
  EXPECT_EQ(1, bar->GetUnhiddenMeasuresNum());
  EXPECT_EQ(middle, bar->GetLastVisibleMeasure());
  EXPECT_FALSE(bar->MergeableMeasure(2));
  middle->SetShown(false);
  EXPECT_TRUE(bar->IsHidden());
  bar->UnhideAllMeasures();
  EXPECT_EQ(2, bar->GetUnhiddenNoOssiaMeasuresNum());
}

}  // namespace

// An importer that builds a bar without a stream names its part, barlines,
// time signature and measures by identifier; binding then finds them.
TEST(BarLoadIdentifiers, SetByAnImporterTheyBindLikeLoadedOnes) {
  auto* bar = new CSystem(1, 0, nullptr, 0);
  EXPECT_FALSE(bar->HasTimeSignatureID());
  bar->SetBegBarlineID(7);
  bar->SetEndBarlineID(8);
  bar->AddMeasureID(9);
  bar->AddMeasureID(10);
  bar->SetTimeSignatureID(11);
  EXPECT_TRUE(bar->HasTimeSignatureID());
  ASSERT_EQ(bar->GetNumOfMeasures(), 2);
  auto* opening = new CBarlineChunk(7);
  auto* closing = new CBarlineChunk(8);
  auto* second = new CMeasure(10);
  bar->ConnectSelfTo(closing);
  bar->ConnectSelfTo(opening);
  bar->ConnectSelfTo(second);
  EXPECT_EQ(bar->GetBarline(true), opening);
  EXPECT_EQ(bar->GetBarline(false), closing);
  EXPECT_EQ(bar->GetMeasureRef(0), nullptr);
  EXPECT_EQ(bar->GetMeasureRef(1), second);
  bar->ForgetBarline(opening);
  bar->ForgetBarline(closing);
  delete opening;
  delete closing;
  delete bar;
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
