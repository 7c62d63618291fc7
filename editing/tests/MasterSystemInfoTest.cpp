// The master description of a part of four staves in the staff list (A, an
// ossia above B, B, C) whose one line of music leaves B out: the rows taken
// from the part, from the line and from both, a staff's row found or put
// back in master order, and the row edits the system dialog makes.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "editing/CMasterSystemInfo.h"
#include "layout/CLaidOutFactory.h"
#include "layout/CQVFPage.h"
#include "layout/CQVFStaff.h"
#include "layout/CQVFSystem.h"
#include "score-model/structure/CSystem.h"
#include "score-model/tests/NotationTestSupport.h"

namespace {

// Hiding the ossia and B in every bar makes staff list, master order and line disagree: C is staff
// 3, master index 2 and row 1 of the line. A mix-up of these numberings therefore shows in the
// rows.
class MasterSystemInfoTest : public ::testing::Test {
 protected:
  MasterSystemInfoTest() {
    CLaidOutFactory::Install();
    CSystemManager* grid = n.bench.Grid();
    grid->InsertNewStaff(0u, 1, 1);  // the ossia above B
    grid->InsertNewStaff(0u, 0, 2);  // B
    grid->InsertNewStaff(0u, 0, 3);  // C
    // The inserted staves need a measure in each bar before the loop below dereferences them;
    // staff 0 is the one the bench started with.
    for (unsigned long pos = 1; pos < 4; ++pos) grid->CreateMissingMeasures(pos);
    grid->LinkMeasuresToStaves();
    const char* names[] = {"A", "ossia", "B", "C"};
    for (int s = 0; s < 4; ++s) {
      grid->GetStaffRef(s)->SetName(CString(names[s]));
      grid->GetStaffRef(s)->SetNameAbbr(CString(names[s]) + ".");
      for (int bar = 0; bar < grid->GetNumOfSystems(); ++bar)
        grid->GetSystemRef(static_cast<unsigned long>(bar))->GetMeasureRef(s)->SetShown(s == 0 || s == 3);
    }
    // Laying out comes after the hiding, so that the line is built with A and C alone.
    n.bench.m_Score.RearrangePages(nullptr);
  }

  // Looked up anew at each call; the cast is unchecked, so the part must already have its first
  // page laid out.
  CQVFSystem* Line() { return static_cast<CQVFPage*>(n.bench.Part()->GetPage(0))->GetSystem(0); }

  // Each row as name, master index and v (visible) or - (not), with * when
  // it knows a laid-out staff.
  static std::string Rows(const CMasterSystemInfo& info) {
    std::string s;
    for (int i = 0; i < info.GetCount(); ++i) {
      if (!s.empty()) s += ' ';
      s += std::string(info.GetPartName(i)) + std::to_string(info.GetMasterIndex(i)) +
           (info.IsStaffVisible(i) ? "v" : "-") + (info.GetQVFStaff(i) != nullptr ? "*" : "");
    }
    return s;
  }

  NotationBench n;
};

}  // namespace

TEST_F(MasterSystemInfoTest, RowsFromThePartTheLineAndBoth) {
  ASSERT_NE(Line(), nullptr);
  CMasterSystemInfo line;
  line.GetFromSystem(Line());
  // GetFromCurrSystem below is given this snapshot alone, yet has to list B, which the line lacks,
  // so the snapshot must know its part.
  ASSERT_EQ(line.GetPart(), n.bench.Part());
  const struct {
    const char* what;
    std::function<void(CMasterSystemInfo&)> build;
    const char* rows;
    int result;  // what the last call answers; -2 when it answers nothing
  } cases[] = {
      {"the part", [&](CMasterSystemInfo& i) { i.GetFromPart(n.bench.Part()); }, "A0- B1- C2-", -2},
      {"the line", [&](CMasterSystemInfo& i) { i.GetFromSystem(Line()); }, "A0v* C2v*", -2},
      {"the part with the line's staves marked", [&](CMasterSystemInfo& i) { i.GetFromCurrSystem(&line); },
       "A0v* B1- C2v*", -2},
      {"B put back into the line", [&](CMasterSystemInfo& i) {
         // Works on a copy, so that the later cases still start from the line's two rows.
         i = line;
         // The argument is a master index and the answer a row: B, master 1, goes between A0 and
         // C2 and becomes row 1.
         EXPECT_EQ(i.InsertStaveFromMaster(1), 1);
       }, "A0v* B1- C2v*", -2},
      {"B put back twice", [&](CMasterSystemInfo& i) {
         i = line;
         i.InsertStaveFromMaster(1);
         // A staff that already has a row gets no second one; the answer is the row it has.
         EXPECT_EQ(i.InsertStaveFromMaster(1), 1);
       }, "A0v* B1- C2v*", -2},
      {"A is found where it is", [&](CMasterSystemInfo& i) {
         i = line;
         EXPECT_EQ(i.InsertStaveFromMaster(0), 0);
       }, "A0v* C2v*", -2},
      {"a staff past the end is appended", [&](CMasterSystemInfo& i) {
         i.GetFromSystem(Line());
         // Takes a row, not a master index: row 1 is C here. The hidden row keeps its laid-out
         // staff, hence C2-* below.
         i.HideStaff(1);
         // Master index 2 is found at row 1, since B has no row before it.
         EXPECT_EQ(i.InsertStaveFromMaster(2), 1) << "C is there already";
         EXPECT_EQ(i.InsertStaveFromMaster(7), -1) << "no such staff";
       }, "A0v* C2-*", -2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CMasterSystemInfo info;
    c.build(info);
    EXPECT_EQ(Rows(info), c.rows);
  }
  CMasterSystemInfo both;
  both.GetFromCurrSystem(&line);
  EXPECT_EQ(both.GetQVFStaff(0), line.GetQVFStaff(0));
  EXPECT_EQ(both.GetStaff(1), n.bench.Grid()->GetStaffRef(2)) << "the row of B is the staff after the ossia";
  EXPECT_FALSE(both.IsOssia(1));
  EXPECT_TRUE(both.HasVisibleMeasures(0));
  EXPECT_FALSE(both.HasVisibleMeasures(1));
}

TEST_F(MasterSystemInfoTest, RowEditsChangeTheSnapshotOnly) {
  CMasterSystemInfo info;
  info.GetFromPart(n.bench.Part());
  for (int v = 0; v < 4; ++v) info.SetVoiceInstrIdxMaster(0, v, 10 + v);
  // The abbreviation comes before the name.
  info.SetPartAbbrName(1, "Ab.", "Name");
  EXPECT_EQ(std::string(info.GetPartName(1)), "Name");
  EXPECT_EQ(std::string(info.GetPartAbbr(1)), "Ab.");

  // The target row comes first: row 2 takes A's name and instruments, so its voice 3 reads 10 + 3
  // = 13.
  info.CopyData(2, 0);
  EXPECT_EQ(std::string(info.GetPartName(2)), "A");
  EXPECT_EQ(info.GetVoiceInstrIdxMaster(2, 3), 13);
  EXPECT_EQ(info.GetStaff(2), n.bench.Grid()->GetStaffRef(3)) << "the row keeps its staff";

  CVoices& templates = n.bench.m_Score.GetVoices();
  ASSERT_GT(templates.GetCount(), 1);
  // With more than one template the last index is at least 1, so a template number left at 0 would
  // fail below.
  const int t = templates.GetCount() - 1;
  info.SetDataFromVoices(0, t, &templates);
  EXPECT_EQ(std::string(info.GetPartName(0)), std::string(templates.m_voices[t].name));
  EXPECT_EQ(std::string(info.GetPartAbbr(0)), std::string(templates.m_voices[t].abbr));
  EXPECT_EQ(info.GetTemplateNum(0), t);
  // The template's single instrument goes to all four voices, replacing 10 to 13.
  for (int v = 0; v < 4; ++v) EXPECT_EQ(info.GetVoiceInstrIdxMaster(0, v), templates.m_voices[t].instrument) << v;

  EXPECT_EQ(std::string(n.bench.Grid()->GetStaffRef(0)->GetName()), "A") << "the score is untouched";
  EXPECT_TRUE(info.CanAdd());
  EXPECT_TRUE(info.CanRemove());
  // A description never filled from a part or line has no rows, and then neither edit is offered.
  CMasterSystemInfo empty;
  EXPECT_FALSE(empty.CanAdd());
  EXPECT_FALSE(empty.CanRemove());
}
