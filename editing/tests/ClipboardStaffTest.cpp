// The score clipboard as a copying engine, as a score made from other
// scores uses it: one staff of a part copied alone (the other staves left
// out), its multi-bar rest turned into single bars, and the staff pasted
// into another score's staff inside the caller's undo step.
#include <gtest/gtest.h>

#include <vector>

#include "editing/CClipboard.h"
#include "operations/CUndoManager.h"
#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"
#include "score-model/structure/ClipboardData.h"
#include "score-model/tests/NotationTestSupport.h"

namespace {

// The staff steps of every note in the measure, in event order.
std::vector<int> Steps(const CMeasure* measure) {
  std::vector<int> steps;
  if (measure == nullptr) return steps;
  for (CMeasureChunk* c = measure->GetFirstChunk(CVerticalEventChunk::kType); c != nullptr;
       c = measure->GetNextChunk(c, CVerticalEventChunk::kType)) {
    auto* event = static_cast<CVerticalEventChunk*>(c);
    for (int v = 0; v < 4; ++v)
      if (auto* stem = dynamic_cast<CStemChunk*>(event->GetStem(v)))
        for (CNoteChunk* note : stem->GetNotes().GetList()) steps.push_back(note->GetStep());
  }
  return steps;
}

CMeasure* MeasureOf(CSystemManager* grid, int bar, int staff) {
  CSystem* system = grid != nullptr ? grid->GetSystemRef(static_cast<unsigned long>(bar)) : nullptr;
  return system != nullptr ? system->GetMeasureRef(staff) : nullptr;
}

}  // namespace

TEST(ClipboardStaff, OneStaffCopiedAloneWithItsMultiBarRestAsBarsPastesIntoAnotherStaff) {
  // The source: two staves over three bars, a note in each staff's first
  // bar (different steps), a note in the lower staff's third bar and a rest
  // of three bars in the second bar.
  NotationBench source;
  CSystemManager* grid = source.bench.Grid();
  CStaff* lower = grid->InsertNewStaff(source.NewID(), 0, 1);
  ASSERT_NE(lower, nullptr);
  grid->CreateMissingMeasures(1);
  ASSERT_EQ(grid->GetNumOfStaffs(), 2);
  ASSERT_NE(MeasureOf(grid, 0, 1), nullptr);
  ASSERT_EQ(MeasureOf(grid, 0, 1), lower->GetMeasure(0));
  source.Chord(0, 1000, QVF_QUARTER, {0x8004});
  const auto chordIn = [&](int bar, int step) {
    auto* event = new CVerticalEventChunk(source.NewID());
    event->SetLogicalPos(1000);
    event->InsertSelfToMeasure(MeasureOf(grid, bar, 1));
    source.AddStem(event, QVF_QUARTER, {step});
  };
  chordIn(0, 0x8002);
  chordIn(2, 0x8006);
  grid->GetSystemRef(1)->SetMultiRestDirect(3);

  // The lower staff's voices marked, as the score builder marks them.
  CPart* part = source.bench.Part();
  part->ToCopy(false);
  lower->ToCopy(true);
  const int voices[] = {0, 1, 2, 3};
  for (int m = 0; m < lower->GetNumOfMeasures(); ++m)
    if (CMeasure* measure = lower->GetMeasure(m)) measure->ToCopyVoices(voices, 4, true, false);

  CClipboard clipboard;
  clipboard.SetShowDialog(false);
  clipboard.CopyOneStaff(part, false, 1);
  part->ToCopy(false);
  ASSERT_FALSE(clipboard.IsEmpty());
  CSystemManager* copy = clipboard.GetPart()->GetSystemManager();
  ASSERT_EQ(copy->GetNumOfStaffs(), 1) << "only the asked staff is kept";
  EXPECT_EQ(Steps(MeasureOf(copy, 0, 0)), std::vector<int>{0x8002}) << "the lower staff's note, not the upper's";
  ASSERT_EQ(copy->GetNumOfSystems(), 3);
  EXPECT_EQ(copy->GetSystemRef(1)->GetMultiRest(), 3);

  clipboard.ConvertMultiRestsToMeasures();
  ASSERT_EQ(copy->GetNumOfSystems(), 5) << "the rest of three bars is three bars";
  for (int b = 0; b < copy->GetNumOfSystems(); ++b) EXPECT_LE(copy->GetSystemRef(b)->GetMultiRest(), 1) << b;
  EXPECT_EQ(Steps(MeasureOf(copy, 4, 0)), std::vector<int>{0x8006}) << "the last bar follows the rest's bars";
  EXPECT_EQ(grid->GetSystemRef(1)->GetMultiRest(), 3) << "the source keeps its rest";

  // Pasted into a second score's staff in one step of the caller; undo
  // gives that score's file back byte for byte.
  NotationBench target;
  CSystemManager* into = target.bench.Grid();
  for (int b = into->GetNumOfSystems(); b < 5; ++b) into->InsertNewSystem(b, 1000, BarlineType(0));
  const std::vector<char> before = target.bench.Bytes();
  const int steps = target.bench.m_Undo.GetUndoStackLength();
  ClipboardData data;
  data.flags[ClipboardData::kWholeBars] = true;
  target.bench.Do([&](CScoreOperator& op) { clipboard.Paste(target.Staff(), &op, &data, 0); });
  EXPECT_EQ(target.bench.m_Undo.GetUndoStackLength(), steps + 1);
  EXPECT_EQ(Steps(target.Measure(0)), std::vector<int>{0x8002});
  EXPECT_EQ(Steps(target.Measure(4)), std::vector<int>{0x8006});
  target.bench.m_Undo.Undo();
  EXPECT_EQ("", Difference(before, target.bench.Bytes()));
}
