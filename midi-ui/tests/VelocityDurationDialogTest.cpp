// The MIDI views' editing dialogs on their own. The velocity-and-duration
// dialog: the scroll bars' steps, the
// percentages kept at 1 or more and within a widened range, bad typing put
// back; and the scaling of selected notes (a tied chain once, over its
// whole length; velocities stop at 127, durations at 1 tick).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/windows/CEdit.h"
#include "midi-ui/CMidiPasteDialog.h"
#include "midi-ui/CMidiTrackDialog.h"
#include "midi-ui/CMidiVelocityDurationDialog.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiSystem.h"
#include "midi/model/CMidiTrack.h"
#include "midi/model/tests/MidiTestSupport.h"
#include "operations/CScoreOperator.h"
#include "platform/files/Bundle.h"
#include "platform/graphics/Image.h"
#include "platform/tests/EventPump.h"
#include "platform/windows/Application.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"

namespace {
namespace ORKENNA_TEST_FILE {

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

namespace {

void Picture(CDialog& dialog, const std::string& file) {
  dialog.ShowWindow(SW_SHOW);
  plat::Window* window = dialog.PlatformWindow();
  ASSERT_NE(window, nullptr);
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(test_support::pumpUntil([&] { return window->contentView()->capture(&px, &w, &h); }));
  EXPECT_TRUE(plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/" + file, px.data(), w, h, size_t(w) * 4));
}

}  // namespace

// The three editing dialogs of the MIDI views as a user sees them (kept as
// midi-velocity-duration-dialog.png, midi-paste-dialog.png and
// midi-track-dialog.png in the build folder): the paste dialog at the
// paste position with one copy, the mixing mode and the preset track; the
// track dialog with the track's name and nothing to transpose.
TEST_F(VelocityDurationDialogTest, TheEditingDialogsOpenWithTheirPresets) {
  MidiFixture f;
  auto* track = new CMidiTrack(f.midi.GenID(), f.part, false);
  f.part->AppendTrack(track);
  track->SetName(CString("Melody"));
  for (int i = 0; i < 3; ++i) f.part->AppendNewSystem(true);

  CMidiVelocityDurationDialog vd;
  ASSERT_TRUE(vd.Create(CMidiVelocityDurationDialog::IDD));
  EXPECT_EQ(Text(vd, CMidiVelocityDurationDialog::IDC_VELOCITY), "100");
  Picture(vd, "midi-velocity-duration-dialog.png");
  vd.DestroyWindow();

  CMidiPasteDialog paste(f.part);
  paste.m_nReferenceTime = 480 * 2 + 240;
  paste.m_pTrack = track;
  ASSERT_TRUE(paste.Create(CMidiPasteDialog::IDD));
  EXPECT_EQ(Text(paste, CMidiPasteDialog::IDC_START), std::string(f.part->GetStringForTime(480 * 2 + 240).GetString()));
  EXPECT_EQ(Text(paste, CMidiPasteDialog::IDC_REPEAT), "1");
  EXPECT_EQ(paste.IsDlgButtonChecked(CMidiPasteDialog::IDC_MODE + 2), 1u) << "the second mode: mix";
  EXPECT_EQ(paste.IsDlgButtonChecked(CMidiPasteDialog::IDC_INTO_COPIED), 1u);
  ASSERT_GE(paste.m_TrackList.GetCurSel(), 0);
  EXPECT_EQ(reinterpret_cast<CMidiTrack*>(paste.m_TrackList.GetItemData(paste.m_TrackList.GetCurSel())), track);
  // The arrows stop at 100 and at 1; the start steps by a quarter without
  // a view and not below 0.
  paste.SetDlgItemText(CMidiPasteDialog::IDC_REPEAT, "100");
  paste.OnSpin(CMidiPasteDialog::IDC_REPEAT_SPIN, 1);
  EXPECT_EQ(Text(paste, CMidiPasteDialog::IDC_REPEAT), "100");
  paste.SetDlgItemText(CMidiPasteDialog::IDC_REPEAT, "1");
  paste.OnSpin(CMidiPasteDialog::IDC_REPEAT_SPIN, -1);
  EXPECT_EQ(Text(paste, CMidiPasteDialog::IDC_REPEAT), "1");
  paste.m_nStartTime = 60;
  paste.OnSpin(CMidiPasteDialog::IDC_START_SPIN, -1);
  EXPECT_EQ(paste.m_nStartTime, 0);
  paste.OnSpin(CMidiPasteDialog::IDC_START_SPIN, 1);
  EXPECT_EQ(paste.m_nStartTime, int(f.midi.GetDivision()));
  Picture(paste, "midi-paste-dialog.png");
  paste.DestroyWindow();

  CMidiTrackDialog dialog;
  dialog.m_pTrack = track;
  ASSERT_TRUE(dialog.Create(CMidiTrackDialog::IDD));
  EXPECT_EQ(Text(dialog, CMidiTrackDialog::IDC_NAME), "Melody");
  EXPECT_EQ(Text(dialog, CMidiTrackDialog::IDC_TRANSPOSE), "0");
  for (const char* text : {"64", "-64", " +3"}) {
    Type(dialog, CMidiTrackDialog::IDC_TRANSPOSE, text);
    EXPECT_EQ(Text(dialog, CMidiTrackDialog::IDC_TRANSPOSE), text);
  }
  Type(dialog, CMidiTrackDialog::IDC_TRANSPOSE, "64");
  dialog.OnSpin(1);  // 65 is put back
  EXPECT_EQ(Text(dialog, CMidiTrackDialog::IDC_TRANSPOSE), "64");
  Type(dialog, CMidiTrackDialog::IDC_TRANSPOSE, "0");
  Picture(dialog, "midi-track-dialog.png");
  dialog.DestroyWindow();
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
