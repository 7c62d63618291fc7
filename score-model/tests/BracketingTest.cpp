// The editable copy of a part's bracketing: group ends completed, new staves
// joined to their neighbours' groups, and the changed staves written back
// as one undoable action.
#include <gtest/gtest.h>

#include <vector>

#include "score-model/structure/CBracketingInfo.h"
#include "score-model/structure/CStaff.h"
#include "score-model/tests/AtomRoundTrip.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// A part whose staves carry the given flags and kinds.
class Bracketing : public ::testing::Test {
 protected:
  // The bench's grid must already hold its first staff: insertion starts at index 1, while the
  // second loop sets flags from index 0. `kinds` may be shorter than `flags`; staves past its end
  // keep the type they were created with.
  void MakeStaves(const std::vector<unsigned long>& flags, const std::vector<int>& kinds = {}) {
    CSystemManager* grid = bench.Grid();
    for (size_t i = 1; i < flags.size(); ++i) {
      grid->InsertNewStaff(0u, 0, static_cast<unsigned long>(i));
      grid->CreateMissingMeasures(static_cast<unsigned long>(i));
    }
    for (size_t i = 0; i < flags.size(); ++i) {
      CStaff* staff = grid->GetStaffRef(static_cast<int>(i));
      staff->SetBracketing(static_cast<unsigned int>(flags[i]));
      if (i < kinds.size()) staff->SetStaffType(kinds[i]);
    }
  }
  // Reads the flags held in the info's entries, not those on the staves, so a test can see an edit
  // before it is written back.
  static std::vector<unsigned long> Flags(const CBracketingInfo& info) {
    std::vector<unsigned long> out;
    for (int i = 0; i < info.GetCount(); ++i) out.push_back(info.GetEntry(i).m_nFlags);
    return out;
  }

  EditBench bench;
};

// Each group kind has three bits: member, top and bottom, at 1/2/4, 16/32/64 and 256/512/1024. The
// first member of a run gains the top bit and the last the bottom bit, kind by kind. In the split
// case, 0x51 on the second staff ends the 16 run there, so the third staff starts a new one
// (0x31), while the barline run goes on through to the fourth (0x55).
TEST_F(Bracketing, CorrectCompletesTheEndsOfEveryGroupKind) {
  struct Case {
    const char* what;
    std::vector<unsigned long> before, after;
  } cases[] = {
      {"three barline members", {1, 1, 1}, {3, 1, 5}},
      {"a member between non-members", {0, 16, 0}, {0, 16 | 32 | 64, 0}},
      {"a finished grand staff stays", {0x307, 0x507}, {0x307, 0x507}},
      {"a bottom splits a run", {0x11, 0x51, 0x11, 0x11}, {0x33, 0x51, 0x31, 0x55}},
      {"bits are never taken away", {0x777, 0x777}, {0x777, 0x777}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EditBench fresh;
    CSystemManager* grid = fresh.Grid();
    for (size_t i = 1; i < c.before.size(); ++i) grid->InsertNewStaff(0u, 0, static_cast<unsigned long>(i));
    for (size_t i = 0; i < c.before.size(); ++i)
      grid->GetStaffRef(static_cast<int>(i))->SetBracketing(static_cast<unsigned int>(c.before[i]));
    CBracketingInfo info(fresh.Part());
    info.Correct();
    EXPECT_EQ(c.after, Flags(info));
    // Correct() edits only the info's entries, so the staves must still have their old flags until
    // SetBracketing() writes them.
    for (size_t i = 0; i < c.before.size(); ++i)
      EXPECT_EQ(c.before[i], grid->GetStaffRef(static_cast<int>(i))->GetBracketing()) << "the staves wait";
  }
}

TEST_F(Bracketing, AnInsertedStaffJoinsTheGroupsOnItsSide) {
  struct Case {
    const char* what;
    std::vector<unsigned long> staves;
    // By the case names, 0 is a normal staff, 1 an ossia above and 2 an ossia below. The kind
    // decides whether the staff takes over a group's end or stays out of the group.
    int kind;              // of the inserted staff
    unsigned long flags;   // of the inserted staff
    int pos;
    // Picks the neighbour to join: the following staff if true, the preceding one if false. With
    // no neighbour on that side, the new staff ends with no flags, as in the last case.
    bool toNext;
    std::vector<unsigned long> after;
  } cases[] = {
      {"a normal staff above a brace's top takes the top", {0x37, 0x57}, 0, 7, 0, true, {0x33, 0x15, 0x57}},
      {"an ossia above a barline group's top gets a barline of its own", {3, 5}, 1, 0, 0, true, {7, 3, 5}},
      {"an ossia above a group's inner member joins it", {3, 1, 5}, 1, 0, 1, true, {3, 1, 1, 5}},
      {"an ossia below a barline group's bottom gets one of its own", {3, 5}, 2, 0, 2, false, {3, 5, 7}},
      {"a normal staff below a grand staff takes its bottom", {0x307, 0x507}, 0, 7, 2, false, {0x307, 0x103, 0x505}},
      {"next to a staff in no group it is in none", {0}, 0, 0x777, 1, false, {0, 0}},
      {"with nothing below it is in none", {7}, 0, 7, 1, true, {7, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EditBench fresh;
    CSystemManager* grid = fresh.Grid();
    for (size_t i = 1; i < c.staves.size(); ++i) grid->InsertNewStaff(0u, 0, static_cast<unsigned long>(i));
    for (size_t i = 0; i < c.staves.size(); ++i)
      grid->GetStaffRef(static_cast<int>(i))->SetBracketing(static_cast<unsigned int>(c.staves[i]));
    CStaff added(9000);
    added.SetStaffType(c.kind);
    added.SetBracketing(static_cast<unsigned int>(c.flags));
    CBracketingInfo info(fresh.Part());
    info.InsertStaffAtPos(c.pos, &added);
    // One call settles one group kind, so three are needed to replace all the flags the staff came
    // with. In the first case the new staff's 7 becomes 0x33: it takes the top of both runs, and
    // the old top drops from 0x37 to 0x15, keeping its barline bottom.
    for (auto [m, t, b] : {std::tuple{1ul, 2ul, 4ul}, std::tuple{16ul, 32ul, 64ul}, std::tuple{256ul, 512ul, 1024ul}}) {
      if (c.toNext)
        info.ConnectStaffToNext(c.pos, m, t, b);
      else
        info.ConnectStaffToPrev(c.pos, m, t, b);
    }
    EXPECT_EQ(c.after, Flags(info));
  }
}

TEST_F(Bracketing, BeforeAndAfterInsertOnEitherSide) {
  MakeStaves({0x37, 0x57});
  CStaff above(9000), below(9001);
  CBracketingInfo info(bench.Part());
  // Both positions name the neighbour by its index once the new staff is in: before 1 gives entry
  // 0, and after 2 gives entry 3.
  info.InsertStaffBefore(1, &above);
  info.InsertStaffAfter(2, &below);
  EXPECT_EQ(&above, info.GetEntry(0).m_pStaff);
  EXPECT_EQ(&below, info.GetEntry(3).m_pStaff);
  EXPECT_EQ((std::vector<unsigned long>{0x33, 0x15, 0x13, 0x55}), Flags(info));
}

TEST_F(Bracketing, SetBracketingWritesTheChangedStavesAsOneAction) {
  MakeStaves({1, 1, 7});
  // The third staff is already a complete group of its own (7), so its top bit ends the run of the
  // first two, which become 3 and 5, and its own flags stay as they are.
  CStaff* third = bench.Grid()->GetStaffRef(2);
  bench.ExpectRoundTrip("corrected", [&](CScoreOperator& op) {
    CBracketingInfo info(bench.Part());
    info.Correct();
    info.SetBracketing(&op);
  });
  EXPECT_EQ(3u, bench.Grid()->GetStaffRef(0)->GetBracketing());
  EXPECT_EQ(5u, bench.Grid()->GetStaffRef(1)->GetBracketing());
  EXPECT_EQ(7u, third->GetBracketing());
  std::vector<char> before = bench.Bytes();
  // An info written back without edits must leave the score's bytes unchanged.
  CBracketingInfo unedited(bench.Part());
  unedited.SetBracketing(&bench.m_Operator);
  EXPECT_EQ("", Difference(before, bench.Bytes()));
  EXPECT_EQ(bench.Grid()->GetStaffRef(0)->GetName(), unedited.GetPartName(0));
}

TEST_F(Bracketing, APartCorrectsItsBracketingAndANewStaffJoinsItsModelsGroups) {
  MakeStaves({0x11, 0x11});
  bench.Part()->CorrectBracketing(&bench.m_Operator);
  EXPECT_EQ(44106u, bench.m_Undo.GetLastOperation()->GetNameID());
  EXPECT_EQ(0x33u, bench.Grid()->GetStaffRef(0)->GetBracketing());
  EXPECT_EQ(0x55u, bench.Grid()->GetStaffRef(1)->GetBracketing());
  CStaff* added = bench.Part()->CreateNewStaff(&bench.m_Operator, 2, 0, bench.Grid()->GetStaffRef(1));
  ASSERT_NE(nullptr, added);
  // The model staff was the bottom of both runs (0x55). The new staff below it takes over both
  // bottom bits, leaving the model a plain inner member (0x11).
  EXPECT_EQ(0x11u, bench.Grid()->GetStaffRef(1)->GetBracketing());
  EXPECT_EQ(0x55u, added->GetBracketing());
  // A single undo must also give the model its bottom bits back. `added` is not used after this
  // point, since the undo takes back its creation.
  bench.m_Undo.Undo();
  EXPECT_EQ(0x55u, bench.Grid()->GetStaffRef(1)->GetBracketing());
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
