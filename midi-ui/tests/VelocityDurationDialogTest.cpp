// The velocity-and-duration dialog on its own: the scroll bars' steps, the
// percentages kept at 1 or more and within a widened range, bad typing put
// back; and the scaling of selected notes (a tied chain once, over its
// whole length; velocities stop at 127, durations at 1 tick).
#include <gtest/gtest.h>

#include <string>

#include "framework/windows/CEdit.h"
#include "midi-ui/CMidiVelocityDurationDialog.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiSystem.h"
#include "midi/model/CMidiTrack.h"
#include "midi/model/tests/MidiTestSupport.h"
#include "operations/CScoreOperator.h"
#include "platform/files/Bundle.h"
#include "platform/windows/Application.h"

namespace {

const bool s_appFolderSet = (plat::SetApplicationFolder(ORKENNA_APP_DIR), true);

class VelocityDurationDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!plat::openDisplay()) GTEST_SKIP() << "no display";
  }
  static std::string Text(CDialog& dialog, int id) {
    CString text;
    dialog.GetDlgItemText(id, text);
    return text.GetString();
  }
  static void Type(CDialog& dialog, int id, const char* text) {
    dialog.SetDlgItemText(id, text);
    dialog.SendMessage(WM_COMMAND, MAKEWPARAM(id, EN_CHANGE), LPARAM(dialog.GetDlgItem(id)->GetSafeHwnd()));
  }
};

}  // namespace

TEST_F(VelocityDurationDialogTest, TheBarsStepAndTheEditsKeepWholeNumbersOfAtLeastOne) {
  using D = CMidiVelocityDurationDialog;
  struct Case {
    UINT start;
    UINT code;
    int pos;
    UINT value;
  } const cases[] = {
      {5, SB_PAGEUP, 0, 1},     {195, SB_PAGEDOWN, 0, 200}, {100, SB_LINEUP, 0, 99},
      {100, SB_LINEDOWN, 0, 101}, {100, SB_THUMBTRACK, 42, 42}, {100, SB_TOP, 0, 1},
      {100, SB_BOTTOM, 0, 200},  {100, SB_ENDSCROLL, 0, 100},
  };
  for (const Case& c : cases) {
    D dialog;
    dialog.m_nVelocity = c.start;
    ASSERT_TRUE(dialog.Create(D::IDD));
    dialog.OnHScroll(c.code, c.pos, &dialog.m_VelocityBar);
    EXPECT_EQ(dialog.m_nVelocity, c.value) << c.code;
    EXPECT_EQ(dialog.m_VelocityBar.GetScrollPos(), int(c.value)) << c.code;
    EXPECT_EQ(Text(dialog, D::IDC_VELOCITY), std::to_string(c.value)) << c.code;
    dialog.DestroyWindow();
  }

  D dialog;
  ASSERT_TRUE(dialog.Create(D::IDD));
  // Only digits, and not only zeros: anything else is put back.
  for (const char* bad : {"0", "00", "12a", "-5"}) {
    Type(dialog, D::IDC_DURATION, bad);
    EXPECT_EQ(Text(dialog, D::IDC_DURATION), "100") << bad;
  }
  // A number above the range widens it when the edit is left.
  Type(dialog, D::IDC_DURATION, "300");
  dialog.OnKillfocusEdit(&dialog.m_DurationEdit, &dialog.m_DurationBar, &dialog.m_nDuration);
  int low = -1, high = -1;
  dialog.m_DurationBar.GetScrollRange(&low, &high);
  EXPECT_EQ(low, 0);
  EXPECT_EQ(high, 300);
  EXPECT_EQ(dialog.m_DurationBar.GetScrollPos(), 300);
  EXPECT_EQ(dialog.m_nDuration, 300u);
  dialog.DestroyWindow();
}

TEST(VelocityDurationScaling, SelectedNotesScaleOnceOverTheirChain) {
  struct Case {
    int velocity;
    long ticks;
    double v, d;
    int velocityAfter;
    long ticksAfter;
  } const cases[] = {
      {64, 120, 1.5, 1.0, 96, 120},   {100, 120, 1.5, 1.0, 127, 120}, {90, 1, 1.0, 0.4, 90, 1},
      {90, 120, 1.0, 0.33, 90, 40},   {90, 120, 1.0, 1.0, 90, 120},
  };
  for (const Case& c : cases) {
    MidiFixture f;
    auto* track = new CMidiTrack(f.midi.GenID(), f.part, false);
    f.part->AppendTrack(track);
    f.part->AppendNewSystem(true);
    CMidiMeasure* measure = f.Bar(0)->GetMeasureByTrack(track);
    CScoreOperator op(&f.document, nullptr, nullptr);
    auto* note = new CMidiNote(f.midi.GenID(), 60, c.velocity, 0, c.ticks);
    auto* other = new CMidiNote(f.midi.GenID(), 62, c.velocity, 240, c.ticks);
    measure->InsertEvent(note);
    measure->InsertEvent(other);
    note->Select();
    op.BeginOperation(0);
    EXPECT_TRUE(CMidiVelocityDurationDialog::ChangeVDTrack(&op, track, c.v, c.d));
    op.FinishOperation();
    EXPECT_EQ(note->GetVelocity(MIDI_TIME_PLAYED), c.velocityAfter) << c.velocity << " " << c.v;
    EXPECT_EQ(note->GetTotalDuration(MIDI_TIME_PLAYED), c.ticksAfter) << c.ticks << " " << c.d;
    EXPECT_EQ(other->GetVelocity(MIDI_TIME_PLAYED), c.velocity) << "not selected";
    EXPECT_EQ(other->GetTotalDuration(MIDI_TIME_PLAYED), c.ticks) << "not selected";
  }
}
