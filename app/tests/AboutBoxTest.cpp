// The about box in the running application, under the private X server:
// the program's name in its title, the version and notice lines, the two
// pictures, and the credits that a double-click on the program's picture
// opens and whose OK button pages through four screens. The splash and the
// task window at start-up.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/COrkenna4App.h"
#include "app/COrkenna4Doc.h"
#include "midi-ui/CMidiNewView.h"
#include "app/tests/ModalSteps.h"
#include "app/tests/RunningApplication.h"
#include "platform/graphics/Image.h"
#include "platform/tests/EventPump.h"
#include "platform/windows/SyntheticInput.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"
#include "ui/CAboutDlg.h"
#include "ui/CTaskDlg.h"

namespace {

bool Kept(CDialog* dlg, const char* name) {
  plat::Window* window = dlg != nullptr ? dlg->PlatformWindow() : nullptr;
  if (window == nullptr || !window->isVisible()) return false;
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  if (!window->contentView()->capture(&px, &w, &h) || w < 2 || h < 2) return false;
  plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/" + name, px.data(), w, h, size_t(w) * 4);
  return true;
}

std::string TextOf(CWnd* wnd, int id = 0) {
  CString text;
  if (id == 0)
    wnd->GetWindowTextA(text);
  else
    wnd->GetDlgItemText(id, text);
  return LPCSTR(text);
}

bool ClickOk(CDialog* dlg) {
  CWnd* ok = dlg != nullptr ? dlg->GetDlgItem(IDOK) : nullptr;
  return ok != nullptr && plat::clickControl(ok->PlatformView());
}

using RunningAbout = RunningApplication;

TEST_F(RunningAbout, TheBoxNamesTheProgramAndItsPictureOpensTheCredits) {
  std::string title, version, notice;
  bool outsideOpensNothing = false;
  struct Screen {
    std::string title, text, button;
  };
  std::vector<Screen> screens;
  auto lookAtCredits = [&] {
    CAboutDevelopersDlg* credits = RunningDialog<CAboutDevelopersDlg>();
    screens.push_back({TextOf(credits), TextOf(credits, CAboutDevelopersDlg::IDC_TEXT),
                       TextOf(credits->GetDlgItem(IDOK))});
    return ClickOk(credits);
  };
  Ticker user({[&] {
                 CAboutDlg* about = RunningDialog<CAboutDlg>();
                 if (!Kept(about, "about-box.png")) return false;
                 title = TextOf(about);
                 version = TextOf(about, CAboutDlg::IDC_VERSION);
                 notice = TextOf(about, CAboutDlg::IDC_NOTICE);
                 outsideOpensNothing = !about->OpenCreditsAt(CPoint(300, 100));
                 // A double-click on the program's picture.
                 about->PostMessage(WM_LBUTTONDBLCLK, 0, MAKELPARAM(60, 60));
                 return true;
               },
               [&] { return Kept(RunningDialog<CAboutDevelopersDlg>(), "about-credits.png") && lookAtCredits(); },
               lookAtCredits, lookAtCredits, lookAtCredits,
               [&] {
                 if (RunningDialog<CAboutDevelopersDlg>() != nullptr) return false;
                 return ClickOk(RunningDialog<CAboutDlg>());
               }});
  app->SendMessage(WM_COMMAND, 57664);
  ASSERT_TRUE(user.Done());
  EXPECT_EQ(title, "About Orkenna");
  EXPECT_EQ(version, "Version 4.0");
  EXPECT_FALSE(notice.empty());
  EXPECT_TRUE(outsideOpensNothing);
  // Screen 0 shows when the credits open; each OK shows the next, the
  // third retitles the dialog, the fourth retitles it again and renames the
  // button, and the OK after the fourth closes it.
  ASSERT_EQ(screens.size(), 4u);
  EXPECT_EQ(screens[0].text.rfind("Orkenna\nReads printed music", 0), 0u) << screens[0].text;
  EXPECT_EQ(screens[0].button, "Next");
  EXPECT_EQ(screens[1].text, "Made by the Orkenna team.");
  EXPECT_EQ(screens[2].title, "Thanks");
  EXPECT_EQ(screens[2].text.find("Built on free software"), 0u) << screens[2].text;
  EXPECT_EQ(screens[3].title, "Thank You");
  EXPECT_EQ(screens[3].button, "OK");
  EXPECT_EQ(screens[3].text, "Thank you for making music with Orkenna.");
  EXPECT_EQ(RunningDialog<CAboutDlg>(), nullptr);
}

}  // namespace

// A document opened while the task window shows closes the window.
TEST_F(RunningAbout, OpeningADocumentClosesTheTaskWindow) {
  CTaskDlg tasks;
  ASSERT_TRUE(tasks.Create(CTaskDlg::IDD));
  tasks.ShowWindow(SW_SHOW);
  ASSERT_EQ(CTaskDlg::CurrentDisplayedTaskDlg, &tasks);
  const std::string scale = std::string(ORKENNA_SHARED_TESTDATA) + "/midi/midi/test-c-major-scale.mid";
  EXPECT_NE(app->OpenDocumentFile(scale.c_str()), nullptr);
  EXPECT_EQ(CTaskDlg::CurrentDisplayedTaskDlg, nullptr);
  EXPECT_FALSE(tasks.IsWindowVisible());
  tasks.DestroyWindow();
}

// The task window shown after a document has opened closes too when a
// MIDI overview opens on the document, and when a score's window finishes
// its start-up (its first timer step).
TEST_F(RunningAbout, AnOverviewOrAScoreWindowThatOpensClosesTheTaskWindow) {
  const std::string scale = std::string(ORKENNA_SHARED_TESTDATA) + "/midi/midi/test-c-major-scale.mid";
  const std::string sample = std::string(ORKENNA_APP_DIR) + "/Resources/samples/sample-score.qvf";
  struct Case {
    const char* what;
    const std::string& path;
    bool overview;
  } const cases[] = {{"MIDI overview", scale, true}, {"score window", sample, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto* doc = dynamic_cast<COrkenna4Doc*>(app->OpenDocumentFile(c.path.c_str()));
    ASSERT_NE(doc, nullptr);
    CTaskDlg tasks;
    ASSERT_TRUE(tasks.Create(CTaskDlg::IDD));
    tasks.ShowWindow(SW_SHOW);
    ASSERT_EQ(CTaskDlg::CurrentDisplayedTaskDlg, &tasks);
    if (c.overview) {
      ASSERT_NE(doc->NewMidiView(MIDI_VIEW_OVERVIEW, nullptr, nullptr), nullptr);
      EXPECT_EQ(CTaskDlg::CurrentDisplayedTaskDlg, nullptr);
    } else {
      EXPECT_TRUE(test_support::pumpUntil([] { return CTaskDlg::CurrentDisplayedTaskDlg == nullptr; }));
    }
    EXPECT_FALSE(tasks.IsWindowVisible());
    tasks.DestroyWindow();
  }
}

// Start-up with the task window on (preference 67, as a new user's
// settings have it).
class TaskWindowAtStart : public RunningApplication {
 protected:
  void SetUp() override {
    m_bTaskWindowAtStart = true;
    RunningApplication::SetUp();
  }
};

// The splash has gone when start-up ends; the task window comes up as the
// event loop starts, with the last score's button, and a click on that
// button opens the score and closes the window.
TEST_F(TaskWindowAtStart, TheWindowShowsAtStartAndItsButtonOpensTheLastScore) {
  EXPECT_TRUE(app->GetPropertyValue_bool(67));
  EXPECT_EQ(app->m_splash.PlatformWindow(), nullptr);
  const std::string sample = std::string(ORKENNA_APP_DIR) + "/Resources/samples/sample-score.qvf";
  app->SetHiddenPropertyValue_string(265, sample.c_str());
  bool lastScoreOffered = false;
  Ticker user({[&] {
    CTaskDlg* tasks = RunningDialog<CTaskDlg>();
    if (tasks == nullptr || CTaskDlg::CurrentDisplayedTaskDlg != tasks || !Kept(tasks, "task-window-at-start.png"))
      return false;
    lastScoreOffered = tasks->GetButton(0).IsWindowVisible() != FALSE;
    plat::View* button = tasks->GetButton(0).PlatformView();
    if (button == nullptr) return false;
    plat::synthesizeMouse(button, plat::MouseAction::kPress, plat::Point{30, 30}, 1);
    plat::synthesizeMouse(button, plat::MouseAction::kRelease, plat::Point{30, 30}, 1);
    return true;
  }});
  EXPECT_TRUE(test_support::pumpUntil([&] { return user.Done() && Documents() == 1; }));
  EXPECT_TRUE(lastScoreOffered);
  EXPECT_EQ(CTaskDlg::CurrentDisplayedTaskDlg, nullptr);
  EXPECT_EQ(RunningDialog<CTaskDlg>(), nullptr);
}

// A document opened before the start-up's request is handled (a file given
// on the command line) keeps the task window away.
TEST_F(TaskWindowAtStart, ADocumentOpenAlreadyKeepsTheWindowAway) {
  const std::string scale = std::string(ORKENNA_SHARED_TESTDATA) + "/midi/midi/test-c-major-scale.mid";
  ASSERT_NE(app->OpenDocumentFile(scale.c_str()), nullptr);
  bool shown = false;
  // Every task window on screen is counted and closed (one inside another
  // included).
  Ticker watcher({[&] {
    for (CDialog* d = CDialog::GetFirstDialog(); d != nullptr; d = d->GetNextDialog())
      if (auto* tasks = dynamic_cast<CTaskDlg*>(d); tasks != nullptr && tasks->PlatformWindow() != nullptr) {
        shown = true;
        tasks->EndDialog(IDCANCEL);
      }
    return false;
  }});
  app->m_pMainWnd->SendMessage(WM_COMMAND, 32899);
  EXPECT_FALSE(shown);
  // Without a document the command shows it.
  app->CloseAllDocuments(FALSE);
  app->m_pMainWnd->SendMessage(WM_COMMAND, 32899);
  EXPECT_TRUE(shown);
}
