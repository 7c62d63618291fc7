// The custom tablature strings: the stored tunings read from the built-in
// and the user's file (the user's replacing built-in ones of the same name,
// blanks written as "_", built-in ones never written), the dialog's rows
// following the string count, and the tuning's name following the pitches
// once the changes stop, and the tunings stored and loaded through the
// dialog's buttons. The picture goes to custom-tablature-dialog.png.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "framework/windows/CDialog.h"
#include "framework/windows/tests/DialogSteps.h"
#include "platform/events/EventLoop.h"
#include "platform/files/Bundle.h"
#include "platform/graphics/Image.h"
#include "platform/tests/EventPump.h"
#include "platform/windows/Application.h"
#include "platform/windows/SyntheticInput.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"
#include "ui/CCustTabDlg.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// Runs as an initialiser through the comma expression, so the folder is set before any test here
// loads the built-in tunings.
const bool s_appFolderSet = (plat::SetApplicationFolder(ORKENNA_APP_DIR), true);

// HOME in a fresh folder for one test, so that the user's file is the
// test's own.
class ScopedHome {
 public:
  ScopedHome() {
    // The old value is copied into a string before setenv runs, since the pointer from getenv need
    // not stay valid afterwards.
    const char* old = std::getenv("HOME");
    m_old = old != nullptr ? old : "";
    // mkdtemp writes the final name over the six X's, so this must be a writable array and not a
    // pointer to a literal.
    char folder[] = "/tmp/custtab-XXXXXX";
    m_home = mkdtemp(folder);
    setenv("HOME", m_home.c_str(), 1);
  }
  ~ScopedHome() {
    setenv("HOME", m_old.c_str(), 1);
    // The overload with an error code does not throw, which matters in a destructor: a folder that
    // cannot be removed must not end the test run.
    std::error_code ignored;
    std::filesystem::remove_all(m_home, ignored);
  }
  // Gives the path without creating its folders. Tests that write the file themselves make the
  // folders first; the first test leaves that to Save.
  std::string CCustTabTemplatesFile() const { return m_home + "/Library/Orkenna/tab_templates.dat"; }

 private:
  std::string m_old, m_home;
};

// A missing file reads as an empty string, so a file that was never written shows up as a failed
// comparison.
std::string Read(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Null when the dialog has no such control. The tests use the result directly, so they must pass
// ids the dialog has.
plat::View* Control(CWnd& dialog, int id) {
  CWnd* item = dialog.GetDlgItem(id);
  return item == nullptr ? nullptr : item->PlatformView();
}

}  // namespace

TEST(CustTabTemplatesTest, UserTuningsReplaceBuiltInOnesAndOnlyTheyAreWritten) {
  // Must come before Load and Save, so that the user's file is looked up in the fresh folder.
  ScopedHome home;
  CCustTabTemplates templates;
  templates.Load();
  // Checked first, because the index operator below adds an entry when the name is absent.
  ASSERT_EQ(templates.count("Guitar"), 1u) << "the built-in tunings";
  EXPECT_TRUE(templates["Guitar"].builtIn);
  // Default dialog data holds the standard guitar strings, so looking them up by pitch gives that
  // name.
  EXPECT_EQ(templates.Match(CCustTabDlgData()), "Guitar");

  // The key has the blank and the stored name the underscore. The fields are the name, the string
  // count, the pitches and the built-in mark.
  CCustTabTemplate mine{"My_Tuning", 4, {60, 55, 50, 45}, false};
  templates["My Tuning"] = mine;
  // The last pitch is 50 where the built-in tuning has 52, so the two can be told apart after
  // loading.
  CCustTabTemplate guitar{"Guitar", 6, {76, 71, 67, 62, 57, 50}, false};
  templates["Guitar"] = guitar;
  templates.Save();
  // The lines come out in name order. Bass was loaded as well but is built in, so it is left out.
  EXPECT_EQ(Read(home.CCustTabTemplatesFile()), "Guitar 6 76 71 67 62 57 50\nMy_Tuning 4 60 55 50 45\n");

  CCustTabTemplates again;
  again.Load();
  ASSERT_EQ(again.count("My Tuning"), 1u);
  EXPECT_EQ(again["My Tuning"].pitches, (std::vector<int>{60, 55, 50, 45}));
  EXPECT_FALSE(again["Guitar"].builtIn) << "the user's Guitar hides the built-in one";
  EXPECT_EQ(again["Guitar"].pitches[5], 50);
  // Tunings the user has not replaced still come from the built-in file.
  EXPECT_EQ(again.count("Bass"), 1u);

  // A broken file is read up to its first broken tuning.
  std::ofstream(home.CCustTabTemplatesFile()) << "Fine 2 40 45\nBroken 99 1 2\nLater 1 40\n";
  CCustTabTemplates broken;
  broken.LoadFromFile(home.CCustTabTemplatesFile().c_str(), false);
  // "Broken" claims 99 strings and gives two, so reading stops there. "Later" is well formed but
  // comes after it and is not read either.
  EXPECT_EQ(broken.size(), 1u);
  EXPECT_EQ(broken.count("Fine"), 1u);
  CCustTabTemplates none;
  // A missing file is no error and gives an empty set.
  none.LoadFromFile("/nonexistent/tab_templates.dat", false);
  EXPECT_TRUE(none.empty());
}

// A save that cannot complete (files may not grow past 32 bytes here)
// leaves the user's file as it was.
TEST(CustTabTemplatesTest, ASaveThatCannotCompleteLeavesTheUsersFile) {
  ScopedHome home;
  // An output stream creates the file but not its folders, and Save has not run yet to make them.
  std::filesystem::create_directories(std::filesystem::path(home.CCustTabTemplatesFile()).parent_path());
  std::ofstream(home.CCustTabTemplatesFile()) << "Old_Friend 2 40 45\n";
  CCustTabTemplates templates;
  templates.Load();
  // The first of these lines alone takes 39 bytes, which is past the limit of 32, so the write is
  // bound to fail.
  for (const char* name : {"A_Long_Tuning_Name", "Another_Long_Tuning_Name", "Yet_Another_One"})
    templates[name] = CCustTabTemplate{name, 6, {76, 71, 67, 62, 57, 52}, false};
  // By default this signal ends the process. Ignored, it lets the write past the limit fail with
  // an error that Save can act on.
  signal(SIGXFSZ, SIG_IGN);
  rlimit old{};
  getrlimit(RLIMIT_FSIZE, &old);
  rlimit small = old;
  // Lowers the soft limit and keeps the hard one, so the old value can be put back without special
  // rights.
  small.rlim_cur = 32;
  setrlimit(RLIMIT_FSIZE, &small);
  templates.Save();
  // The limit holds for the whole process, so it is lifted before anything else writes a file.
  setrlimit(RLIMIT_FSIZE, &old);
  EXPECT_EQ(Read(home.CCustTabTemplatesFile()), "Old_Friend 2 40 45\n");
  // Counts what lies in the folder, since a half-written file under another name would not show in
  // the comparison above.
  size_t files = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(home.CCustTabTemplatesFile()).parent_path()))
    files += entry.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1u) << "no partial file beside it";
}

TEST(CustTabDlgTest, RowsFollowTheCountAndTheNameFollowsThePitches) {
  if (!plat::openDisplay()) GTEST_SKIP() << "no display";
  ScopedHome home;
  CCustTabDlg dialog;
  ASSERT_TRUE(dialog.Create(CCustTabDlg::IDD));
  // The list runs from pitch 127 down to 0, so row and pitch are turned into each other by 127 -
  // x: pitch 76 is row 51 and pitch 52 is row 75.
  EXPECT_EQ(dialog.m_strings[0].GetCount(), 128);
  EXPECT_EQ(dialog.m_strings[0].GetCurSel(), 127 - 76);
  EXPECT_EQ(dialog.m_strings[5].GetCurSel(), 127 - 52);
  // The string rows have consecutive ids, so row i is reached by adding i to the first one.
  for (int i = 0; i < CCustTabDlgData::kMaxStrings; ++i)
    EXPECT_EQ(Control(dialog, CCustTabDlg::IDC_FIRST_STRING + i)->isVisible(), i < 6) << i;
  EXPECT_EQ(Control(dialog, CCustTabDlg::IDC_NAME)->text(), "Guitar");

  // Drop D, one string after another: the name follows once they stop.
  dialog.m_strings[5].SetCurSel(127 - 50);
  // Called directly, as is the timer's handler below. The same handler serves the sixth row,
  // although its name speaks of the first.
  dialog.OnCbnSelchangeCmbString1();
  EXPECT_EQ(Control(dialog, CCustTabDlg::IDC_NAME)->text(), "Guitar") << "not yet";
  // Calling the handler stands for the timer running out, so the test need not wait.
  dialog.OnTimer(CCustTabDlg::kNameTimer);
  EXPECT_EQ(Control(dialog, CCustTabDlg::IDC_NAME)->text(), "Guitar drop D");
  EXPECT_EQ(dialog.m_data.m_nPitches[5], 50);

  dialog.SetDlgItemText(CCustTabDlg::IDC_STRINGS, "4");
  dialog.OnEnChangeNumStrings();
  for (int i = 0; i < CCustTabDlgData::kMaxStrings; ++i)
    EXPECT_EQ(Control(dialog, CCustTabDlg::IDC_FIRST_STRING + i)->isVisible(), i < 4) << i;
  // Four strings with these pitches match no stored tuning, and the name is cleared at once,
  // without the timer.
  EXPECT_EQ(Control(dialog, CCustTabDlg::IDC_NAME)->text(), "");
  dialog.SetDlgItemText(CCustTabDlg::IDC_STRINGS, "40");
  dialog.OnEnChangeNumStrings();
  EXPECT_EQ(dialog.m_data.m_nStrings, 20) << "20 rows at most";

  plat::Window* window = dialog.PlatformWindow();
  ASSERT_NE(window, nullptr);
  dialog.ShowWindow(SW_SHOW);
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  // Keeps handling events until the window can be captured with a real size; right after
  // ShowWindow it may not have been drawn.
  ASSERT_TRUE(test_support::pumpUntil([&] { return window->contentView()->capture(&px, &w, &h) && w > 1; }));
  EXPECT_TRUE(plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/custom-tablature-dialog.png", px.data(), w, h,
                             size_t(w) * 4));
  // The dialog was made with Create, so OK leaves its result and data to be read here, and the
  // test destroys the window itself.
  ASSERT_TRUE(plat::clickControl(Control(dialog, IDOK)));
  EXPECT_EQ(dialog.m_nDialogResult, IDOK);
  EXPECT_EQ(dialog.m_data.m_nStrings, 20);
  dialog.DestroyWindow();
}

namespace {

using Ticker = test_support::DialogSteps;

// Finds the first dialog of the given type that has a window. The steps below use it both ways:
// non-null means the dialog has opened, null that it has closed.
template <class Dialog>
Dialog* Running() {
  for (CDialog* d = CDialog::GetFirstDialog(); d != nullptr; d = d->GetNextDialog())
    if (auto* dlg = dynamic_cast<Dialog*>(d); dlg != nullptr && dlg->GetSafeHwnd() != nullptr) return dlg;
  return nullptr;
}

// Keeps the order of the list, so a position in the result is also the row to select in the combo
// box.
std::vector<std::string> Names(CComboBox& combo) {
  std::vector<std::string> names;
  for (int i = 0; i < combo.GetCount(); ++i) {
    CString text;
    combo.GetLBText(i, text);
    names.push_back(text.GetString());
  }
  return names;
}

}  // namespace

// Save Tuning stores the strings on screen under a name of two words (its
// blank written as "_") in the user's file, beside the user's tunings there
// and without the built-in ones; Load Tuning lists the tunings by name and
// puts the chosen one's count and pitches into the rows, and the name shows.
TEST(CustTabDlgTest, TuningsAreSavedAndLoadedThroughTheButtons) {
  if (!plat::openDisplay()) GTEST_SKIP() << "no display";
  ScopedHome home;
  std::filesystem::create_directories(std::filesystem::path(home.CCustTabTemplatesFile()).parent_path());
  std::ofstream(home.CCustTabTemplatesFile()) << "Old_Friend 2 40 45\n";
  // Filled in by the steps and compared after the dialog has closed. They are declared before the
  // steps, which hold references to them.
  std::vector<std::string> offered, listed;
  std::string nameAfterSave, nameAfterLoad;
  int stringsAfterLoad = 0;
  std::vector<int> pitchesAfterLoad;
  CCustTabDlg dialog;
  // Pairs of a condition and an action, set up before DoModal because that call blocks. Each
  // action opens or closes the dialog that the next condition waits for.
  Ticker steps({
      {[] { return Running<CCustTabDlg>() != nullptr && Running<CCustTabDlg>()->PlatformWindow()->isVisible(); },
       [&] {
         CCustTabDlg* d = Running<CCustTabDlg>();
         // Four strings, the lowest dropped to D.
         d->SetDlgItemText(CCustTabDlg::IDC_STRINGS, "4");
         // The count is applied before the fourth row is changed, so the change lands in the
         // four-string tuning.
         d->OnEnChangeNumStrings();
         d->m_strings[3].SetCurSel(127 - 50);
         EXPECT_TRUE(plat::clickControl(Control(*d, CCustTabDlg::IDC_SAVE_TEMPLATE)));
       }},
      {[] { return Running<CCustTabSaveTemplateDlg>() != nullptr; },
       [&] {
         // The naming dialog runs inside the click on Save Tuning, so it is filled in by a step of
         // its own.
         CCustTabSaveTemplateDlg* namer = Running<CCustTabSaveTemplateDlg>();
         offered = Names(namer->m_combo);
         namer->SetDlgItemText(CSaveTemplateDlg::IDC_NAME, "Low Four");
         EXPECT_TRUE(plat::clickControl(Control(*namer, IDOK)));
       }},
      {[] { return Running<CCustTabSaveTemplateDlg>() == nullptr; },
       [&] {
         CCustTabDlg* d = Running<CCustTabDlg>();
         nameAfterSave = Control(*d, CCustTabDlg::IDC_NAME)->text();
         EXPECT_TRUE(plat::clickControl(Control(*d, CCustTabDlg::IDC_LOAD_TEMPLATE)));
       }},
      {[] { return Running<CCustTabLoadTemplateDlg>() != nullptr; },
       [&] {
         CCustTabLoadTemplateDlg* chooser = Running<CCustTabLoadTemplateDlg>();
         listed = Names(chooser->m_combo);
         // The file has "Old_Friend", but the list shows the blank. A failed ASSERT here leaves
         // this step and not the whole test.
         const auto old = std::find(listed.begin(), listed.end(), "Old Friend");
         ASSERT_NE(old, listed.end());
         chooser->m_combo.SetCurSel(int(old - listed.begin()));
         EXPECT_TRUE(plat::clickControl(Control(*chooser, IDOK)));
       }},
      {[] { return Running<CCustTabLoadTemplateDlg>() == nullptr; },
       [&] {
         CCustTabDlg* d = Running<CCustTabDlg>();
         nameAfterLoad = Control(*d, CCustTabDlg::IDC_NAME)->text();
         // Takes the visible rows alone, so the length of the result checks the string count along
         // with the pitches.
         for (int i = 0; i < CCustTabDlgData::kMaxStrings; ++i)
           if (Control(*d, CCustTabDlg::IDC_FIRST_STRING + i)->isVisible())
             pitchesAfterLoad.push_back(127 - d->m_strings[i].GetCurSel());
         EXPECT_TRUE(plat::clickControl(Control(*d, IDOK)));
         // Can be read after the click on OK, because the dialog object belongs to the test and
         // outlives its window.
         stringsAfterLoad = d->m_data.m_nStrings;
       }},
  });
  EXPECT_EQ(dialog.DoModal(), IDOK);
  // Checked before the results: if a step had not run, the values below would still be empty and
  // their failures misleading.
  ASSERT_TRUE(steps.Done());
  EXPECT_NE(std::find(offered.begin(), offered.end(), "Old Friend"), offered.end()) << "stored names are offered";
  EXPECT_NE(std::find(offered.begin(), offered.end(), "Guitar"), offered.end());
  // The new tuning has the first three guitar pitches and 50 for the changed row. The tuning
  // already in the file is kept, and the built-in ones are absent.
  EXPECT_EQ(Read(home.CCustTabTemplatesFile()), "Low_Four 4 76 71 67 50\nOld_Friend 2 40 45\n");
  EXPECT_EQ(nameAfterSave, "") << "saving leaves the name shown as it was";
  EXPECT_NE(std::find(listed.begin(), listed.end(), "Low Four"), listed.end());
  EXPECT_EQ(nameAfterLoad, "Old Friend");
  EXPECT_EQ(pitchesAfterLoad, (std::vector<int>{40, 45}));
  EXPECT_EQ(stringsAfterLoad, 2);
  // The loaded pitches must also reach the data the caller reads after OK, and not just the rows
  // on screen.
  EXPECT_EQ(dialog.m_data.m_nPitches[0], 40);
  EXPECT_EQ(dialog.m_data.m_nPitches[1], 45);
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
