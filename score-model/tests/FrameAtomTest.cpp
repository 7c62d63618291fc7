// The atoms of the score's frame (staves, bars, the score's settings): each
// one, done as an action, changes the saved score; undo gives back the
// bytes of before and redo those of after. A part insertion at an index
// outside the part list fails and changes nothing.
#include <gtest/gtest.h>

#include "score-model/atoms/COpPartDel.h"
#include "score-model/atoms/COpPartIns.h"
#include "score-model/atoms/COpScoreDrumTrack.h"
#include "score-model/atoms/COpScoreTextStylesChange.h"
#include "score-model/atoms/COpScoreTitleComposer.h"
#include "score-model/atoms/COpScoreVoicesChange.h"
#include "score-model/atoms/COpStaffBracketing.h"
#include "score-model/atoms/COpStaffDrumSet.h"
#include "score-model/atoms/COpStaffNameAbbr.h"
#include "score-model/atoms/COpStaffTemplate.h"
#include "score-model/atoms/COpSystemSetMultiRest.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/tests/AtomRoundTrip.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// Puts atoms on the score, its staves and its bars to work in three ways: through the bench's
// round-trip check, through an operator handed out by bench.Do, and directly by DoIt or
// ExecuteAtom where a refusal is expected. Each test builds its own EditBench, so no score or undo
// state passes from one to the next. The first test wraps the making of each atom in a lambda, and
// the bench decides when to call it. The others check what a byte comparison would not name, such
// as bar numbers, the template index and the number of parts.
TEST(FrameAtoms, EachAtomRoundTripsThroughUndoAndRedo) {
  EditBench bench;
  CSystemManager* grid = bench.Grid();
  grid->InsertNewSystem(1, SYSTEM_DEFAULT_WIDTH, 1);
  CStaff* staff = grid->GetStaffRef(0);
  CSystem* bar = grid->GetSystemRef(0);
  CScore* score = &bench.m_Score;
  CDrumSet drums;
  drums.SetWithSwap(5, 3, 81);
  // Styles, voices and patterns are changed in local copies, so the score still holds the old
  // values when the atoms run. Changing the score itself here would leave the atoms nothing to
  // change.
  CETextStyleMgr styles = score->GetTextStyles();
  styles.AddRecogStyle(19, true);
  CVoices voices = score->GetVoices();
  voices.AddVoice();
  CDrumPatternList patterns = score->GetDrumPatternList();
  patterns.Add(CString("Rock"), 0);
  struct Case {
    const char* name;
    std::function<CAtomOperation*()> make;
  };
  const Case cases[] = {
      {"staff bracketing", [&] { return new COpStaffBracketing(staff, 0x307); }},
      {"staff drum set", [&] { return new COpStaffDrumSet(staff, drums); }},
      {"staff name and abbreviation", [&] { return new COpStaffNameAbbr(staff, CString("Flute"), CString("Fl.")); }},
      {"multi-measure rest", [&] { return new COpSystemSetMultiRest(bar, 4); }},
      {"title and composer", [&] { return new COpScoreTitleComposer(score, CString("Air"), CString("Anon.")); }},
      {"text styles", [&] { return new COpScoreTextStylesChange(score, styles); }},
      {"instrument templates", [&] { return new COpScoreVoicesChange(score, voices); }},
      {"drum track", [&] { return new COpScoreDrumTrack(score, patterns, bench.Part()); }},
  };
  for (const Case& c : cases) bench.ExpectAtomRoundTrip(c.name, c.make);
  if (score->GetVoices().GetCount() > 1) {
    // The target must differ from the present index, or the saved bytes would not change: a staff
    // at 0 goes to 1, a staff at any other index goes to 0. Index 1 exists only when there are at
    // least two templates, hence the condition above.
    int other = staff->GetTemplateIndex() == 0 ? 1 : 0;
    bench.ExpectAtomRoundTrip("staff template", [&] { return new COpStaffTemplate(staff, other); });
  }
}

TEST(FrameAtoms, AMultiMeasureRestRenumbersTheBars) {
  EditBench bench;
  CSystemManager* grid = bench.Grid();
  grid->InsertNewSystem(1, SYSTEM_DEFAULT_WIDTH, 1);
  bench.Do([&](CScoreOperator& op) { grid->GetSystemRef(0)->SetMultiRest(&op, 4); });
  EXPECT_EQ(4, grid->GetSystemRef(0)->GetMultiRest());
  // Bar 0 counts as four measures, so if it has number 1 the next bar has number 5, and after undo
  // number 2 again.
  EXPECT_EQ(grid->GetSystemRef(0)->GetNumber() + 4, grid->GetSystemRef(1)->GetNumber());
  ASSERT_TRUE(bench.m_Undo.Undo());
  EXPECT_EQ(grid->GetSystemRef(0)->GetNumber() + 1, grid->GetSystemRef(1)->GetNumber());
}

TEST(FrameAtoms, AStaffTemplateOutsideTheTemplatesIsIgnored) {
  EditBench bench;
  CStaff* staff = bench.Grid()->GetStaffRef(0);
  int before = staff->GetTemplateIndex();
  // The count itself is the first index past the end, so this call and the next try both sides of
  // the valid range.
  COpStaffTemplate::DoIt(staff, bench.m_Score.GetVoices().GetCount());
  COpStaffTemplate::DoIt(staff, -1);
  EXPECT_EQ(before, staff->GetTemplateIndex());
}

TEST(FrameAtoms, PartAtomsOutsideThePartListFail) {
  EditBench bench;
  std::vector<char> before = bench.Bytes();
  bench.m_Operator.BeginOperation(1);
  auto* beyond = new COpPartIns(5, 9001, 9002, 9003, 9004, 9005, 9006);
  EXPECT_FALSE(bench.m_Operator.ExecuteAtom(beyond));
  // A refused atom stays with the caller: ExecuteAtom has neither kept nor freed it, so each one
  // is deleted here.
  delete beyond;
  auto* negative = new COpPartIns(-1, 9001, 9002, 9003, 9004, 9005, 9006);
  EXPECT_FALSE(bench.m_Operator.ExecuteAtom(negative));
  delete negative;
  auto* gone = new COpPartDel(3, 9001, 9002, 9003, 9004, 9005, 9006);
  EXPECT_FALSE(bench.m_Operator.ExecuteAtom(gone));
  delete gone;
  bench.m_Operator.FinishOperation();
  EXPECT_EQ(1, bench.m_Score.GetNumOfParts());
  EXPECT_EQ("", Difference(before, bench.Bytes()));
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
