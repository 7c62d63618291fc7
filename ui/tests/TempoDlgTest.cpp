// The tempo dialog: a change of the beat unit keeps the sounding tempo (the
// number held to 30..200), typed numbers are held to the range, the slider
// follows the number in tens and the number follows the slider, and a mark
// of another beat unit opens as a quarter.
#include <gtest/gtest.h>

#include <string>

#include "platform/files/Bundle.h"
#include "platform/windows/Application.h"
#include "ui/CTempoDlg.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

const bool s_appFolderSet = (plat::SetApplicationFolder(ORKENNA_APP_DIR), true);

int Shown(CTempoDlg& dialog) { return int(dialog.GetDlgItemInt(CTempoDlg::IDC_BPM, nullptr, TRUE)); }

class TempoDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!plat::openDisplay()) GTEST_SKIP() << "no display";
  }
};

}  // namespace

TEST_F(TempoDlgTest, AnotherBeatUnitKeepsTheSoundingTempo) {
  const struct {
    int bpm;
    int entry;  // eighth, quarter, dotted quarter, half
    int shown;
    int base, dots, saved;
  } cases[] = {
      {120, 0, 200, 5, 0, 200},  // 240 eighths a minute, held to 200
      {90, 2, 60, 4, 1, 60},
      {90, 3, 45, 3, 0, 45},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    CTempoDlg dialog;
    dialog.m_nBPM = c.bpm;
    ASSERT_TRUE(dialog.Create(CTempoDlg::IDD));
    ASSERT_EQ(dialog.m_base.GetCurSel(), 1) << "a quarter";
    dialog.m_base.SetCurSel(c.entry);
    dialog.OnSelChangeBase();
    EXPECT_EQ(Shown(dialog), c.shown);
    dialog.SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_EQ(dialog.m_nBase, c.base);
    EXPECT_EQ(dialog.m_nDots, c.dots);
    EXPECT_EQ(dialog.m_nBPM, c.saved);
    dialog.DestroyWindow();
  }
}

TEST_F(TempoDlgTest, TypedNumbersAreHeldToTheRangeAndMoveTheSlider) {
  CTempoDlg dialog;
  ASSERT_TRUE(dialog.Create(CTempoDlg::IDD));
  EXPECT_EQ(Shown(dialog), 120);
  EXPECT_EQ(dialog.m_slider.GetPos(), 12);
  const struct {
    const char* typed;
    int saved, slider;
  } cases[] = {{"250", 200, 20}, {"10", 30, 3}, {"84", 84, 8}};
  for (const auto& c : cases) {
    dialog.SetDlgItemText(CTempoDlg::IDC_BPM, c.typed);
    dialog.OnChangeEdit();
    EXPECT_EQ(dialog.m_nBPM, c.saved) << c.typed;
    EXPECT_EQ(dialog.m_slider.GetPos(), c.slider) << c.typed;
  }
  // The slider at 7 writes 70.
  dialog.m_slider.SetPos(7);
  dialog.SendMessage(WM_HSCROLL, 5 | (7 << 16), reinterpret_cast<LPARAM>(dialog.m_slider.GetSafeHwnd()));
  EXPECT_EQ(Shown(dialog), 70);
  EXPECT_EQ(dialog.m_nBPM, 70);
  dialog.DestroyWindow();
}

TEST_F(TempoDlgTest, AWholeNoteMarkOpensAsAQuarterWithItsNumber) {
  CTempoDlg dialog;
  dialog.m_nBase = 1;
  dialog.m_nBPM = 50;
  ASSERT_TRUE(dialog.Create(CTempoDlg::IDD));
  EXPECT_EQ(dialog.m_base.GetCurSel(), 1);
  dialog.SendMessage(WM_COMMAND, IDOK, 0);
  EXPECT_EQ(dialog.m_nBase, 4);
  EXPECT_EQ(dialog.m_nDots, 0);
  EXPECT_EQ(dialog.m_nBPM, 50);
  dialog.DestroyWindow();
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
