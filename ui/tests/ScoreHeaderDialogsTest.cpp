// The score header and add-empty-pages dialogs: the first character typed
// into the title, composer or part-name field ticks that field's box (and
// only the first: a longer text leaves a box the user cleared alone); the
// empty-pages dialog shows its two numbers and reads them back on OK.
#include <gtest/gtest.h>

#include "framework/windows/CEdit.h"
#include "platform/files/Bundle.h"
#include "platform/windows/Application.h"
#include "ui/CAddEmptyPagesDlg.h"
#include "ui/CFirstPageDlg.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

const bool s_appFolderSet = (plat::SetApplicationFolder(ORKENNA_APP_DIR), true);

class ScoreHeaderDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!plat::openDisplay()) GTEST_SKIP() << "no display";
  }
};

}  // namespace

TEST_F(ScoreHeaderDialogs, TheFirstTypedCharacterTicksTheFieldsBox) {
  const struct {
    int field, box;
    const char* typed;
    bool ticked;
  } cases[] = {
      {CFirstPageDlg::IDC_TITLE, CFirstPageDlg::IDC_TITLE_CHECK, "S", true},
      {CFirstPageDlg::IDC_COMPOSER, CFirstPageDlg::IDC_COMPOSER_CHECK, "J", true},
      {CFirstPageDlg::IDC_PART_NAME, CFirstPageDlg::IDC_PART_NAME_CHECK, "V", true},
      {CFirstPageDlg::IDC_TITLE, CFirstPageDlg::IDC_TITLE_CHECK, "Song", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    CFirstPageDlg dialog;
    dialog.m_nPartNameCheck = 0;
    ASSERT_TRUE(dialog.Create(CFirstPageDlg::IDD));
    ASSERT_EQ(dialog.IsDlgButtonChecked(c.box), 0u);
    dialog.SetDlgItemText(c.field, c.typed);
    dialog.SendMessage(WM_COMMAND, WPARAM(c.field) | (WPARAM(EN_CHANGE) << 16),
                       reinterpret_cast<LPARAM>(dialog.GetDlgItem(c.field)->GetSafeHwnd()));
    EXPECT_EQ(dialog.IsDlgButtonChecked(c.box) != 0, c.ticked);
    dialog.DestroyWindow();
  }
}

TEST_F(ScoreHeaderDialogs, TheEmptyPagesDialogShowsAndReadsItsNumbers) {
  CAddEmptyPagesDlg dialog;
  dialog.m_nLines = 4;
  dialog.m_nBarsPerLine = 5;
  ASSERT_TRUE(dialog.Create(CAddEmptyPagesDlg::IDD));
  EXPECT_EQ(int(dialog.GetDlgItemInt(CAddEmptyPagesDlg::IDC_LINES, nullptr, TRUE)), 4);
  EXPECT_EQ(int(dialog.GetDlgItemInt(CAddEmptyPagesDlg::IDC_BARS, nullptr, TRUE)), 5);
  dialog.SetDlgItemText(CAddEmptyPagesDlg::IDC_LINES, "9");
  dialog.SetDlgItemText(CAddEmptyPagesDlg::IDC_BARS, "2");
  dialog.SendMessage(WM_COMMAND, IDOK, 0);
  EXPECT_EQ(dialog.m_nLines, 9);
  EXPECT_EQ(dialog.m_nBarsPerLine, 2);
  dialog.DestroyWindow();
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
