// The staff's index of spanners by bar: after every edit of a table (a
// spanner made, removed, moved to other bars, a beam changed, bars inserted,
// divided, joined and removed, each undone and redone, and a loaded score),
// the spanners it finds for every range of bars are those a walk over every
// spanner of the staff finds, in the staff's order.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "score-model/elements/CBeamChunkData.h"
#include "score-model/elements/CHairpinChunkData.h"
#include "score-model/elements/CLongChunk.h"
#include "score-model/elements/CLongChunkEnd.h"
#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/CSlurChunkData.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CTieChunkData.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"
#include "score-model/tests/SpannerKindsSupport.h"

namespace {
namespace ORKENNA_TEST_FILE {

// What the index stands for: every spanner of the staff, in its order, that
// has its first or last piece's bar within a..b or between them, or lacks
// either piece, measure or bar.
std::vector<CLongChunkData*> WalkEverySpanner(const CStaff* staff, int a, int b) {
  std::vector<CLongChunkData*> found;
  for (CLongChunkData* data : staff->GetLongChunks()) {
    CLongChunk* first = data->GetFirstMeasureAssociation();
    CLongChunk* last = data->GetLastMeasureAssociation();
    CMeasure* from = first != nullptr ? first->GetMeasure() : nullptr;
    CMeasure* to = last != nullptr ? last->GetMeasure() : nullptr;
    // A spanner that can't be placed is reported for whatever range is asked, even a reversed one,
    // so this test comes before the bar numbers are read through the two systems.
    if (from == nullptr || to == nullptr || from->GetSystem() == nullptr || to->GetSystem() == nullptr) {
      found.push_back(data);
      continue;
    }
    // Either end may be the earlier one, so the two bars are ordered before the overlap test. A
    // spanner over bars 5 to 7 is found for 6..6, since 5 <= 6 and 7 >= 6, but not for 8..9, since
    // 7 < 8.
    const int x = from->GetSystem()->GetIndex(), y = to->GetSystem()->GetIndex();
    if (std::min(x, y) <= b && std::max(x, y) >= a) found.push_back(data);
  }
  return found;
}

bool EveryWalkedSpannerHasBars(const CStaff* staff) {
  // The reversed range 1..0 keeps the spanners without bars, but also one that starts in bar 0 and
  // ends in a later bar (0 <= 0 and 1 >= 1). That is why the predicate below looks at the pieces
  // again instead of testing the list for emptiness.
  const std::vector<CLongChunkData*> all = WalkEverySpanner(staff, 1, 0);
  return std::none_of(all.begin(), all.end(), [](CLongChunkData* data) {
    CLongChunk* first = data->GetFirstMeasureAssociation();
    return first == nullptr || first->GetMeasure() == nullptr || first->GetMeasure()->GetSystem() == nullptr ||
           data->GetLastMeasureAssociation()->GetMeasure() == nullptr ||
           data->GetLastMeasureAssociation()->GetMeasure()->GetSystem() == nullptr;
  });
}

// Every range of bars from before the first to past the last, empty and
// reversed ranges too, on every staff.
void ExpectIndexAgreesWithTheWalk(CSystemManager* grid, const std::string& when) {
  SCOPED_TRACE(when);
  // Read at each call, because the edits change the number of bars between calls.
  const int bars = grid->GetNumOfSystems();
  for (int s = 0; s < grid->GetNumOfStaffs(); ++s) {
    const CStaff* staff = grid->GetStaffRef(s);
    int wrong = 0;
    // For a = 5 the inner loop starts at b = 3, which gives the reversed ranges 5..3 and 5..4
    // before 5..5. The vectors are compared whole, so a right set in the wrong order fails too.
    // The counter rises on mismatches alone, and no more than three are printed for a staff.
    for (int a = -2; a <= bars + 1; ++a)
      for (int b = a - 2; b <= bars + 1; ++b)
        if (staff->FindLongSymbolsWithin(a, b) != WalkEverySpanner(staff, a, b) && wrong++ < 3)
          ADD_FAILURE() << "staff " << s << ", bars " << a << " to " << b << ": "
                        << staff->FindLongSymbolsWithin(a, b).size() << " spanners found, "
                        << WalkEverySpanner(staff, a, b).size() << " by the walk";
    EXPECT_EQ(staff->EveryLongSymbolReachesBars(), EveryWalkedSpannerHasBars(staff)) << "staff " << s;
  }
}

// Two staves of 24 bars: in every measure four eighths in two beamed pairs
// and a slur over the first pair, every third bar tied into the next, a slur
// over bars 5 to 7 and a crescendo over bars 2 to 21 (longer than the index's
// short reaches) on the first staff.
class SpannerIndex : public ::testing::Test {
 protected:
  static constexpr int kBars = 24;

  void SetUp() override {
    // Built through an operator that records nothing: no undoable action.
    CScoreOperator build(&n.bench.m_Document, nullptr, &n.bench.m_Document.m_Generator);
    build.BeginOperation(0);
    CSystemManager* grid = n.bench.Grid();
    // The bench starts with three bars, 0 to 2, so the new ones are numbered from 3 up to 23.
    for (int b = 3; b < kBars; ++b) grid->InsertNewSystem(static_cast<unsigned long>(b), 1000, BarlineType(0));
    // The second staff has to get its measures here, because the loop below asks both staves for
    // each of their 24 bars.
    grid->InsertNewStaff(0u, 0, 1u);
    grid->CreateMissingMeasures(1u);
    grid->LinkMeasuresToStaves();
    for (int s = 0; s < 2; ++s) {
      CStaff* staff = grid->GetStaffRef(s);
      CNoteChunk* tieFrom = nullptr;
      for (int b = 0; b < kBars; ++b) {
        CMeasure* measure = staff->GetMeasure(b);
        CBeamChunkData* beam = nullptr;
        CNoteChunk* last = nullptr;
        for (int i = 0; i < 4; ++i) {
          auto* event = new CVerticalEventChunk(n.NewID());
          // The events stand at 2000, 9000, 16000 and 23000. The bar's own slur runs from 1500 to
          // 10000 and so covers the first two, which are also the first beamed pair.
          event->SetLogicalPos(2000 + i * 7000);
          event->InsertSelfToMeasure(measure);
          CStemChunk* stem = n.AddStem(event, QVF_EIGHTH, {(b + i) % 7});
          last = stem->GetFirstNote2();
          // The tied note takes the pitch of the note before it, since the formula gives them
          // different ones: the last stem of bar 2 gets (2 + 3) % 7 = 5, the first of bar 3 gets
          // 3.
          if (i == 0 && tieFrom != nullptr) {
            last->ChangePitchDirect(tieFrom->GetPitch(), true);
            auto* tie = new CTieChunkData(n.NewID());
            tie->InsertSelf(staff);
            tie->AssociateDirect(tieFrom);
            tie->AssociateDirect(last);
            tie->CheckMeasures();
          }
          // Stems 0 and 2 open a new beam and stems 1 and 3 join the one just opened, so the
          // pointer is set before its first use in each bar.
          if (i % 2 == 0) beam = CBeamChunkData::CreateBeam(nullptr, staff);
          beam->AssociateDirect(stem);
          beam->CheckMeasures();
        }
        // Bars 2, 5, 8 and so on hand their last note to the next bar. Bar 23 sets it too, but the
        // loop ends there, so the last tie runs from bar 20 into bar 21. The pointer is declared
        // per staff, so no tie crosses staves.
        tieFrom = b % 3 == 2 ? last : nullptr;
        if (CSlurChunkData* slur = CSlurChunkData::Create(&build, measure, 1500, measure, 10000))
          slur->CheckMeasures();
      }
    }
    CStaff* top = grid->GetStaffRef(0);
    if (CSlurChunkData* slur = CSlurChunkData::Create(&build, top->GetMeasure(5), 1500, top->GetMeasure(7), 30000))
      slur->CheckMeasures();
    crescendo = CHairpinChunkData::Create(&build, top->GetMeasure(2), 100, top->GetMeasure(21), 30000,
                                          LONG_SUBTYPE_CRESCENDO);
    build.FinishOperation();
    // Checked after the operation is finished, so a failure doesn't leave it open. A fatal failure
    // in SetUp keeps the test body from running, which lets the edits use the pointer unchecked.
    ASSERT_NE(crescendo, nullptr);
    crescendo->CheckMeasures();
  }

  CSystemManager* Grid() const { return n.bench.Grid(); }
  CStaff* Top() const { return Grid()->GetStaffRef(0); }
  CMeasure* Measure(int staff, int bar) const { return Grid()->GetStaffRef(staff)->GetMeasure(bar); }
  // Bars count from 0 and are looked up at each call, so once bars are inserted or removed the
  // same number can name a different bar.
  CSystem* Bar(int bar) const { return Grid()->GetSystemRef(static_cast<unsigned long>(bar)); }
  // The first spanner of the type that has a piece in the measure.
  CLongChunkData* SpannerIn(CMeasure* measure, unsigned long type) const {
    // The search goes by pieces, so the spanner it returns may begin or end in another bar. Where
    // several of one type have pieces here, the measure's chunk order decides.
    for (CMeasureChunk* chunk : measure->GetChunks())
      if (chunk->IsLongChunk())
        if (CLongChunkData* data = static_cast<CLongChunk*>(chunk)->GetLongChunkData(); data->GetType() == type)
          return data;
    return nullptr;
  }
  // The staves' spanners shaped for the bars as they now stand, as the
  // editor does after an action.
  void CheckEverySpanner() {
    for (int s = 0; s < Grid()->GetNumOfStaffs(); ++s) Grid()->GetStaffRef(s)->CheckLongSymbols();
  }

  // Declared before the bench, so the settings are installed before it is built and withdrawn
  // after it is destroyed.
  SpannerSettings settings;
  NotationBench n;
  CHairpinChunkData* crescendo = nullptr;
};

// The edits add up: each one is redone at the end of its round and stays in the score for the
// next. Bar numbers in a later entry therefore count the bars as the earlier entries left them,
// and moving or adding an entry changes what those after it act on.
TEST_F(SpannerIndex, FindsWhatTheWalkFindsAfterEachEditItsUndoAndItsRedo) {
  struct Edit {
    const char* what;
    std::function<void(CScoreOperator&)> run;
  };
  // The lambdas capture by reference and look up their measures when they run, not when the table
  // is built.
  const Edit edits[] = {
      {"a slur made over bars 9 to 12",
       [&](CScoreOperator& op) {
         if (CSlurChunkData* slur = CSlurChunkData::Create(&op, Measure(0, 9), 1500, Measure(0, 12), 9000))
           slur->CheckMeasures();
       }},
      {"the slur of bar 4 removed", [&](CScoreOperator& op) { SpannerIn(Measure(0, 4), CSlurChunkData::kType)->Remove(&op, nullptr); }},
      {"the tie out of bar 2 removed",
       [&](CScoreOperator& op) { SpannerIn(Measure(1, 2), CTieChunkData::kType)->Remove(&op, nullptr); }},
      {"the crescendo's end moved to bar 23",
       [&](CScoreOperator& op) {
         crescendo->GetEndEnd()->ChangeMeasure(&op, Measure(0, 23));
         crescendo->CheckMeasures();
       }},
      {"the crescendo's end moved back to bar 3",
       [&](CScoreOperator& op) {
         // The crescendo shrinks from bars 2 to 23 to bars 2 to 3, so a range such as 10..12 that
         // found it before this edit must no longer do so.
         crescendo->GetEndEnd()->ChangeMeasure(&op, Measure(0, 3));
         crescendo->CheckMeasures();
       }},
      {"the slur over bars 5 to 7 taken to bar 6 alone",
       [&](CScoreOperator& op) {
         CLongChunkData* slur = nullptr;
         // The slur is picked by both its ends, because bar 5 also holds a slur of its own that a
         // search by piece could return instead.
         for (CLongChunkData* data : Top()->GetLongChunks())
           if (data->GetType() == CSlurChunkData::kType && data->GetLastMeasureAssociation() != nullptr &&
               data->GetFirstMeasureAssociation()->GetMeasure() == Measure(0, 5) &&
               data->GetLastMeasureAssociation()->GetMeasure() == Measure(0, 7))
             slur = data;
         // This returns from the lambda alone; the test body goes on to its check of the undo
         // stack.
         ASSERT_NE(slur, nullptr);
         // With the start moved first, the slur passes through bars 6 to 7 and its ends are never
         // reversed.
         slur->GetStartEnd()->ChangeMeasure(&op, Measure(0, 6));
         slur->GetEndEnd()->ChangeMeasure(&op, Measure(0, 6));
         slur->CheckMeasures();
       }},
      {"a beam made over the last stem of bar 10 and the first of bar 11",
       [&](CScoreOperator& op) {
         auto stemAt = [&](int bar, bool first) {
           auto* event = static_cast<CVerticalEventChunk*>(first ? Measure(1, bar)->GetFirstChunk(CVerticalEventChunk::kType)
                                                                 : Measure(1, bar)->GetLastChunk(CVerticalEventChunk::kType));
           return static_cast<CStemChunk*>(event->GetStem(0));
         };
         // Both stems are fetched before a beam is removed. Their old beams go whole, so the other
         // stem of each pair, at 16000 in bar 10 and at 9000 in bar 11, is left without one.
         CStemChunk* a = stemAt(10, false);
         CStemChunk* b = stemAt(11, true);
         a->GetBeam()->Remove(&op, nullptr);
         b->GetBeam()->Remove(&op, nullptr);
         CBeamChunkData* beam = CBeamChunkData::CreateBeam(&op, Grid()->GetStaffRef(1));
         beam->AssociateDirect(a);
         beam->AssociateDirect(b);
         beam->CheckMeasures();
       }},
      {"a bar inserted before bar 3", [&](CScoreOperator& op) { Grid()->InsertNewSystem(&op, 3, true); }},
      {"a bar inserted after the last", [&](CScoreOperator& op) { Grid()->InsertNewSystem(&op, kBars - 1, false); }},
      {"bar 6 divided", [&](CScoreOperator& op) { Bar(6)->DivideSystem(Bar(6)->GetCurrentWidth() / 2, &op); }},
      {"bar 8 joined with bar 9", [&](CScoreOperator& op) { Bar(8)->JoinSystemWith(Bar(9), &op, false); }},
      {"bar 1 removed", [&](CScoreOperator& op) { Bar(1)->Remove(&op); }},
      {"bar 21 removed (the crescendo's end)", [&](CScoreOperator& op) { Bar(21)->Remove(&op); }},
  };
  // A baseline: if this holds, a later mismatch comes from an edit, its undo or its redo.
  ExpectIndexAgreesWithTheWalk(Grid(), "as built");
  EditBench& bench = n.bench;
  for (const Edit& edit : edits) {
    SCOPED_TRACE(edit.what);
    const int undoable = bench.m_Undo.GetUndoStackLength();
    bench.Do(edit.run);
    // Exactly one new action must be on the stack, or the Undo below would take back something
    // other than this edit.
    ASSERT_EQ(undoable + 1, bench.m_Undo.GetUndoStackLength()) << "the edit left no undoable action";
    // The index is compared before the spanners are checked as well as after, since it has to be
    // right while their pieces still stand as the edit left them.
    ExpectIndexAgreesWithTheWalk(Grid(), "after the edit");
    CheckEverySpanner();
    ExpectIndexAgreesWithTheWalk(Grid(), "after the edit, the spanners checked");
    ASSERT_TRUE(bench.m_Undo.Undo());
    ExpectIndexAgreesWithTheWalk(Grid(), "after the undo");
    CheckEverySpanner();
    ExpectIndexAgreesWithTheWalk(Grid(), "after the undo, the spanners checked");
    // The redo puts the edit back for good, which is the state the next entry starts from.
    ASSERT_TRUE(bench.m_Undo.Redo());
    ExpectIndexAgreesWithTheWalk(Grid(), "after the redo");
    CheckEverySpanner();
    ExpectIndexAgreesWithTheWalk(Grid(), "after the redo, the spanners checked");
  }
}

TEST_F(SpannerIndex, FindsWhatTheWalkFindsOnALoadedScoreAndAfterItsEdits) {
  ExpectIndexAgreesWithTheWalk(Grid(), "before the save");
  const std::vector<char> bytes = ScoreFileBytes(n.bench.m_Score);
  EditTestDocument document;
  CScore loaded;
  // The document is given its score before the load and before the operator below is built on it.
  document.m_pScore = &loaded;
  ASSERT_TRUE(LoadScoreFile(bytes, loaded, document));
  CSystemManager* grid = loaded.GetPart(0)->GetSystemManager();
  ExpectIndexAgreesWithTheWalk(grid, "loaded");
  CScoreOperator op(&document, nullptr, &document.m_Generator);
  op.BeginOperation(1);
  // Every bar moves up by one: the slur over bars 5 to 7 now covers 6 to 8 and the crescendo 3 to
  // 22, though neither was itself edited.
  grid->InsertNewSystem(&op, 0, true);
  op.FinishOperation();
  ExpectIndexAgreesWithTheWalk(grid, "a bar inserted at the start");
  op.BeginOperation(1);
  CStaff* top = grid->GetStaffRef(0);
  if (CSlurChunkData* slur = CSlurChunkData::Create(&op, top->GetMeasure(1), 1500, top->GetMeasure(3), 9000))
    slur->CheckMeasures();
  op.FinishOperation();
  ExpectIndexAgreesWithTheWalk(grid, "a slur made");
  // The chunks change measure directly, with no operator and no check of their spanners, so the
  // comparison that follows sees whether the index notices a move made this way.
  top->GetMeasure(4)->MoveAllChunksTo(top->GetMeasure(20));
  ExpectIndexAgreesWithTheWalk(grid, "the symbols of bar 4 moved into bar 20");
  top->CheckLongSymbols();
  ExpectIndexAgreesWithTheWalk(grid, "and the spanners checked");
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
