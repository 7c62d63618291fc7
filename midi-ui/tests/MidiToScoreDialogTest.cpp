// The MIDI-to-score dialog: its starting choices, quantisation turned off
// and on, the two grids adjusting each other, the labels and rounding that
// follow the snapped range, and a model split already. The dialog's
// picture goes to midi-to-score-dialog.png in the build folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "midi-ui/CMidi2ScoreDialog.h"
#include "midi/model/tests/MidiTestSupport.h"
#include "platform/files/Bundle.h"
#include "platform/graphics/Image.h"
#include "platform/tests/EventPump.h"
#include "platform/windows/Application.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// The initialiser runs when the program loads, before a test creates a dialog; the comma operator
// drops the call's own result and leaves true.
const bool s_appFolderSet = (plat::SetApplicationFolder(ORKENNA_APP_DIR), true);

using D = CMidi2ScoreDialog;

// The tests create the dialog without a modal loop, set a control by hand and then call its
// handler themselves, so each step finishes before the next check.
class MidiToScoreDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip raised in SetUp also keeps the test body from running, so no dialog is created
    // without a display.
    if (!plat::openDisplay()) GTEST_SKIP() << "no display";
  }
  // The id must name a control of a dialog already created, because the pointer is used at once.
  bool Enabled(CDialog& dialog, int id) { return dialog.GetDlgItem(id)->IsWindowEnabled() != FALSE; }
  std::string Text(CDialog& dialog, int id) {
    CString text;
    dialog.GetDlgItem(id)->GetWindowTextA(text);
    return text.GetString();
  }
  // Labels are compared with the string resource itself, so a change of wording there does not
  // break the tests.
  static std::string String(UINT id) {
    CString text;
    text.LoadString(id);
    return text.GetString();
  }
  // GoogleTest builds a new fixture for each test, so a split flag set in one does not reach the
  // next.
  MidiFixture midi{1};
};

TEST_F(MidiToScoreDialogTest, StartsWithSixteenthsAndTurnsQuantisationOffAndOn) {
  // The flag has to be set before the dialog exists: the split box opens checked and enabled when
  // it is false, cleared and disabled when it is true.
  midi.midi.SetSplitDone(false);  // as a format-0 file leaves it
  D dialog(&midi.midi);
  ASSERT_TRUE(dialog.Create(D::IDD));
  // These fields hold list indexes, not ticks. GetResNoteOn turns the index into ticks: 6 gives
  // 120 / 4 = 30.
  EXPECT_EQ(dialog.m_nResNoteOn, 6);
  EXPECT_EQ(dialog.m_nResNoteOffDur, 6);
  EXPECT_EQ(dialog.GetResNoteOn(), 30);  // a sixteenth at division 120
  EXPECT_EQ(dialog.m_bTriplets, 0);
  EXPECT_FALSE(Enabled(dialog, D::IDC_TRIPLETS));
  EXPECT_EQ(dialog.m_bSplitTracks, 1);
  EXPECT_TRUE(Enabled(dialog, D::IDC_SPLIT_TRACKS));
  EXPECT_EQ(dialog.m_nVoiceLimitIndex, 0);
  EXPECT_EQ(dialog.m_nDensityIndex, 3);
  EXPECT_EQ(dialog.m_nNoteRange, 0);
  EXPECT_EQ(dialog.m_nSubNoteRange, 2);
  EXPECT_EQ(Text(dialog, D::IDC_DURATION_LABEL), String(24617));
  EXPECT_FALSE(Enabled(dialog, D::IDC_ROUND_DOWN));

  // The finest grid for starts means no quantisation.
  dialog.m_ResNoteOn.SetCurSel(0);
  // Index 0 for starts pulls the duration grid from 6 to 0 as well and ticks the no-quantise box.
  dialog.OnSelChangeNoteOn();
  EXPECT_EQ(dialog.IsDlgButtonChecked(D::IDC_NO_QUANTIZE), 1u);
  EXPECT_EQ(dialog.m_nResNoteOn, 0);
  EXPECT_EQ(dialog.m_nResNoteOffDur, 0);
  EXPECT_EQ(dialog.m_ResNoteOffDur.GetCurSel(), 0);
  for (int id : {D::IDC_RES_NOTE_ON, D::IDC_RES_NOTE_OFF, D::IDC_RANGE_END, D::IDC_ROUND_NEAREST, D::IDC_START_LABEL})
    EXPECT_FALSE(Enabled(dialog, id)) << id;
  dialog.CheckDlgButton(D::IDC_NO_QUANTIZE, 0);
  // Clearing the box brings both grids back to 6, the index they had before 0 was chosen.
  dialog.OnNoQuantizeCheck();
  EXPECT_EQ(dialog.m_nResNoteOn, 6);
  EXPECT_EQ(dialog.m_ResNoteOffDur.GetCurSel(), 6);
  EXPECT_TRUE(Enabled(dialog, D::IDC_RES_NOTE_ON));

  // Snapping durations names the second grid so and lets it round.
  dialog.CheckRadioButton(D::IDC_RANGE_END, D::IDC_RANGE_DURATION, D::IDC_RANGE_DURATION);
  dialog.OnQuantNoteRangeClick(D::IDC_RANGE_DURATION);
  EXPECT_EQ(dialog.m_nNoteRange, 1);
  EXPECT_EQ(Text(dialog, D::IDC_DURATION_LABEL), String(24618));
  EXPECT_TRUE(Enabled(dialog, D::IDC_ROUND_DOWN));
  // The first two ids bound the radio group and the third is the button to check; rounding moves
  // from 2, its opening value, to 1.
  dialog.CheckRadioButton(D::IDC_ROUND_DOWN, D::IDC_ROUND_NEAREST, D::IDC_ROUND_UP);
  dialog.OnQuantSubNoteRangeClick(D::IDC_ROUND_UP);
  EXPECT_EQ(dialog.m_nSubNoteRange, 1);

  dialog.ShowWindow(SW_SHOW);
  plat::Window* window = dialog.PlatformWindow();
  ASSERT_NE(window, nullptr);
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  // Capture is retried while events are pumped, until the shown window yields a picture; the
  // assertion stops the test before empty pixels could be written.
  ASSERT_TRUE(test_support::pumpUntil([&] { return window->contentView()->capture(&px, &w, &h); }));
  EXPECT_TRUE(plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/midi-to-score-dialog.png", px.data(), w, h,
                             size_t(w) * 4));
  dialog.DestroyWindow();
}

TEST_F(MidiToScoreDialogTest, TheGridsFollowEachOther) {
  // Every case starts from 6 and 6. In each row the start index ends no lower than the duration
  // index: durations at 3 leave starts at 6, durations at 8 raise starts to 8, and starts at 3
  // lower durations to 3.
  struct Case {
    const char* what;
    bool starts;  // the start grid is chosen, else the duration grid
    int chosen;
    int on, off;  // both grids afterwards
    int triplets;
  } const cases[] = {
      {"eighth triplets for starts", true, 5, 5, 5, 1},
      {"quarters for durations", false, 3, 6, 3, 0},
      {"thirty-seconds for durations", false, 8, 8, 8, 0},
      {"thirty-second triplets for durations", false, 9, 9, 9, 1},
      {"quarters for starts", true, 3, 3, 3, 0},
  };
  for (const Case& c : cases) {
    // A new dialog for each case keeps one row's choice out of the next.
    D dialog(&midi.midi);
    ASSERT_TRUE(dialog.Create(D::IDD));
    if (c.starts) {
      dialog.m_ResNoteOn.SetCurSel(c.chosen);
      dialog.OnSelChangeNoteOn();
    } else {
      dialog.m_ResNoteOffDur.SetCurSel(c.chosen);
      dialog.OnSelChangeNoteOffDur();
    }
    EXPECT_EQ(dialog.m_nResNoteOn, c.on) << c.what;
    EXPECT_EQ(dialog.m_nResNoteOffDur, c.off) << c.what;
    // The list selections are checked as well as the fields, since the grid that was not chosen
    // must move on screen too.
    EXPECT_EQ(dialog.m_ResNoteOn.GetCurSel(), c.on) << c.what;
    EXPECT_EQ(dialog.m_ResNoteOffDur.GetCurSel(), c.off) << c.what;
    EXPECT_EQ(dialog.IsDlgButtonChecked(D::IDC_TRIPLETS), static_cast<UINT>(c.triplets)) << c.what;
    // The triplet box only reports the grid, showing 1 for indexes 5 and 9, and stays disabled
    // either way.
    EXPECT_FALSE(Enabled(dialog, D::IDC_TRIPLETS)) << c.what;
    dialog.DestroyWindow();
  }
  D dialog(&midi.midi);
  // No window is needed for this lookup. An eighth is 60 ticks, so its triplet is 60 * 2 / 3 = 40;
  // a thirty-second is 15, so its triplet is 10.
  EXPECT_EQ(dialog.GetNoteRes(5), 40);
  EXPECT_EQ(dialog.GetNoteRes(9), 10);
  EXPECT_EQ(dialog.GetNoteRes(42), 3);  // outside the table: the finest grid
}

TEST_F(MidiToScoreDialogTest, AModelSplitAlreadyCannotBeSplitAgain) {
  midi.midi.SetSplitDone(true);
  D dialog(&midi.midi);
  ASSERT_TRUE(dialog.Create(D::IDD));
  EXPECT_EQ(dialog.m_bSplitTracks, 0);
  EXPECT_EQ(dialog.IsDlgButtonChecked(D::IDC_SPLIT_TRACKS), 0u);
  EXPECT_FALSE(Enabled(dialog, D::IDC_SPLIT_TRACKS));
  dialog.DestroyWindow();
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
