// The custom tablature strings: the stored tunings read from the built-in
// and the user's file (the user's replacing built-in ones of the same name,
// blanks written as "_", built-in ones never written), the dialog's rows
// following the string count, and the tuning's name following the pitches
// once the changes stop. The picture goes to custom-tablature-dialog.png.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/files/Bundle.h"
#include "platform/graphics/Image.h"
#include "platform/tests/EventPump.h"
#include "platform/windows/Application.h"
#include "platform/windows/SyntheticInput.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"
#include "ui/CCustTabDlg.h"

namespace {

const bool s_appFolderSet = (plat::SetApplicationFolder(ORKENNA_APP_DIR), true);

// HOME in a fresh folder for one test, so that the user's file is the
// test's own.
class ScopedHome {
 public:
  ScopedHome() {
    const char* old = std::getenv("HOME");
    m_old = old != nullptr ? old : "";
    char folder[] = "/tmp/custtab-XXXXXX";
    m_home = mkdtemp(folder);
    setenv("HOME", m_home.c_str(), 1);
  }
  ~ScopedHome() {
    setenv("HOME", m_old.c_str(), 1);
    std::remove(CCustTabTemplatesFile().c_str());
  }
  std::string CCustTabTemplatesFile() const { return m_home + "/Library/Orkenna/tab_templates.dat"; }

 private:
  std::string m_old, m_home;
};

std::string Read(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

plat::View* Control(CWnd& dialog, int id) {
  CWnd* item = dialog.GetDlgItem(id);
  return item == nullptr ? nullptr : item->PlatformView();
}

}  // namespace

TEST(CustTabTemplatesTest, UserTuningsReplaceBuiltInOnesAndOnlyTheyAreWritten) {
  ScopedHome home;
  CCustTabTemplates templates;
  templates.Load();
  ASSERT_EQ(templates.count("Guitar"), 1u) << "the built-in tunings";
  EXPECT_TRUE(templates["Guitar"].builtIn);
  EXPECT_EQ(templates.Match(CCustTabDlgData()), "Guitar");

  CCustTabTemplate mine{"My_Tuning", 4, {60, 55, 50, 45}, false};
  templates["My Tuning"] = mine;
  CCustTabTemplate guitar{"Guitar", 6, {76, 71, 67, 62, 57, 50}, false};
  templates["Guitar"] = guitar;
  templates.Save();
  EXPECT_EQ(Read(home.CCustTabTemplatesFile()), "Guitar 6 76 71 67 62 57 50\nMy_Tuning 4 60 55 50 45\n");

  CCustTabTemplates again;
  again.Load();
  ASSERT_EQ(again.count("My Tuning"), 1u);
  EXPECT_EQ(again["My Tuning"].pitches, (std::vector<int>{60, 55, 50, 45}));
  EXPECT_FALSE(again["Guitar"].builtIn) << "the user's Guitar hides the built-in one";
  EXPECT_EQ(again["Guitar"].pitches[5], 50);
  EXPECT_EQ(again.count("Bass"), 1u);

  // A broken file is read up to its first broken tuning.
  std::ofstream(home.CCustTabTemplatesFile()) << "Fine 2 40 45\nBroken 99 1 2\nLater 1 40\n";
  CCustTabTemplates broken;
  broken.LoadFromFile(home.CCustTabTemplatesFile().c_str(), false);
  EXPECT_EQ(broken.size(), 1u);
  EXPECT_EQ(broken.count("Fine"), 1u);
  CCustTabTemplates none;
  none.LoadFromFile("/nonexistent/tab_templates.dat", false);
  EXPECT_TRUE(none.empty());
}

TEST(CustTabDlgTest, RowsFollowTheCountAndTheNameFollowsThePitches) {
  if (!plat::openDisplay()) GTEST_SKIP() << "no display";
  ScopedHome home;
  CCustTabDlg dialog;
  ASSERT_TRUE(dialog.Create(CCustTabDlg::IDD));
  EXPECT_EQ(dialog.m_strings[0].GetCount(), 128);
  EXPECT_EQ(dialog.m_strings[0].GetCurSel(), 127 - 76);
  EXPECT_EQ(dialog.m_strings[5].GetCurSel(), 127 - 52);
  for (int i = 0; i < CCustTabDlgData::kMaxStrings; ++i)
    EXPECT_EQ(Control(dialog, CCustTabDlg::IDC_FIRST_STRING + i)->isVisible(), i < 6) << i;
  EXPECT_EQ(Control(dialog, CCustTabDlg::IDC_NAME)->text(), "Guitar");

  // Drop D, one string after another: the name follows once they stop.
  dialog.m_strings[5].SetCurSel(127 - 50);
  dialog.OnCbnSelchangeCmbString1();
  EXPECT_EQ(Control(dialog, CCustTabDlg::IDC_NAME)->text(), "Guitar") << "not yet";
  dialog.OnTimer(CCustTabDlg::kNameTimer);
  EXPECT_EQ(Control(dialog, CCustTabDlg::IDC_NAME)->text(), "Guitar drop D");
  EXPECT_EQ(dialog.m_data.m_nPitches[5], 50);

  dialog.SetDlgItemText(CCustTabDlg::IDC_STRINGS, "4");
  dialog.OnEnChangeNumStrings();
  for (int i = 0; i < CCustTabDlgData::kMaxStrings; ++i)
    EXPECT_EQ(Control(dialog, CCustTabDlg::IDC_FIRST_STRING + i)->isVisible(), i < 4) << i;
  EXPECT_EQ(Control(dialog, CCustTabDlg::IDC_NAME)->text(), "");
  dialog.SetDlgItemText(CCustTabDlg::IDC_STRINGS, "40");
  dialog.OnEnChangeNumStrings();
  EXPECT_EQ(dialog.m_data.m_nStrings, 20) << "20 rows at most";

  plat::Window* window = dialog.PlatformWindow();
  ASSERT_NE(window, nullptr);
  dialog.ShowWindow(SW_SHOW);
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(test_support::pumpUntil([&] { return window->contentView()->capture(&px, &w, &h) && w > 1; }));
  EXPECT_TRUE(plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/custom-tablature-dialog.png", px.data(), w, h,
                             size_t(w) * 4));
  ASSERT_TRUE(plat::clickControl(Control(dialog, IDOK)));
  EXPECT_EQ(dialog.m_nDialogResult, IDOK);
  EXPECT_EQ(dialog.m_data.m_nStrings, 20);
  dialog.DestroyWindow();
}
