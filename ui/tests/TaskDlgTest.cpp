// The task window under the private X server: its buttons stand above their
// captions, the first only when a score was opened before; the description
// follows the pointer's enter and leave reports; a click on a button closes
// the window, and CloseTaskDlg closes the one on screen. The window is kept
// as task-window.png in the build folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files/Bundle.h"
#include "platform/graphics/Image.h"
#include "platform/tests/EventPump.h"
#include "platform/windows/Application.h"
#include "platform/windows/SyntheticInput.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"
#include "services/ApplicationProperties.h"
#include "services/CGProperties.h"
#include "services/IPropertiesOwner.h"
#include "framework/windows/Win32Messages.h"
#include "ui/CTaskDlg.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

const bool s_appFolderSet = (plat::SetApplicationFolder(ORKENNA_APP_DIR), true);

std::string Str(UINT id) {
  CString s;
  s.LoadString(id);
  return s.GetString();
}

class TaskDlgTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!plat::openDisplay()) GTEST_SKIP() << "no display";
    BuildApplicationProperties(&settings);
    BuildApplicationHiddenProperties(&settings, CString(""));
    g_Properties.SetOwner(&settings);
  }
  void TearDown() override {
    if (dialog.GetSafeHwnd() != nullptr) dialog.DestroyWindow();
    g_Properties.SetOwner(nullptr);
  }
  std::string Info() {
    CString text;
    dialog.GetDlgItemText(CTaskDlg::IDC_INFO, text);
    return text.GetString();
  }
  // What the buttons posted to the window, handed over as the program's
  // message loop hands it over.
  void Deliver() {
    MSG msg;
    while (dialog.GetSafeHwnd() != nullptr && ::PeekMessage(&msg, dialog.m_hWnd, 0, 0, PM_REMOVE))
      dialog.SendMessage(msg.message, msg.wParam, msg.lParam);
  }
  CRect ClientRectOf(CWnd* w) {
    CRect r;
    w->GetWindowRect(&r);
    dialog.ScreenToClient(&r);
    return r;
  }
  IPropertiesOwner settings;
  CTaskDlg dialog;
};

}  // namespace

TEST_F(TaskDlgTest, EachButtonStandsAboveItsCaptionAndTheFirstOnlyAfterAScoreWasOpened) {
  ASSERT_TRUE(dialog.Create(CTaskDlg::IDD));
  EXPECT_EQ(CTaskDlg::CurrentDisplayedTaskDlg, &dialog);
  for (int i = 0; i < CTaskDlg::kButtons; ++i) {
    SCOPED_TRACE(i);
    CTaskButton& button = dialog.GetButton(i);
    ASSERT_NE(button.GetSafeHwnd(), nullptr);
    const CRect b = ClientRectOf(&button), caption = ClientRectOf(dialog.GetDlgItem(CTaskDlg::IDC_FIRST_CAPTION + i));
    EXPECT_EQ(b.Size(), CSize(60, 60));
    EXPECT_EQ(b.top, caption.top - 65);
    EXPECT_NEAR(b.CenterPoint().x, caption.CenterPoint().x, 1);
    EXPECT_EQ(button.IsWindowVisible() != FALSE, i != 0) << "no score opened yet";
    EXPECT_EQ(dialog.GetDlgItem(CTaskDlg::IDC_FIRST_CAPTION + i)->IsWindowVisible() != FALSE, i != 0);
  }
  dialog.DestroyWindow();

  g_Properties->SetHiddenPropertyValue_string(265, CString("/home/user/scores/Minuet.qvf"));
  CTaskDlg again;
  ASSERT_TRUE(again.Create(CTaskDlg::IDD));
  EXPECT_TRUE(again.GetButton(0).IsWindowVisible());
  again.SendMessage(CTaskButton::WM_TASK_BUTTON_INFO, 0, CTaskDlg::kFirstButton);
  EXPECT_EQ(std::string(again.GetInfo().GetString()), Str(63534) + "\n/home/user/scores/Minuet.qvf");
  again.ShowWindow(SW_SHOW);
  plat::Window* window = again.PlatformWindow();
  ASSERT_NE(window, nullptr);
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(test_support::pumpUntil([&] { return window->contentView()->capture(&px, &w, &h); }));
  EXPECT_TRUE(plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/task-window.png", px.data(), w, h, size_t(w) * 4));
  again.DestroyWindow();
}

TEST_F(TaskDlgTest, TheDescriptionFollowsThePointerFromButtonToButton) {
  ASSERT_TRUE(dialog.Create(CTaskDlg::IDD));
  // The reports as the buttons send them: enter 101, leave 101, enter 104;
  // a late leave of a button no longer hovered changes nothing.
  struct Step {
    WPARAM leave;
    int id;
    int hovered;
    UINT shown;  // 0: empty
  } const steps[] = {
      {0, 101, 101, 63535}, {1, 101, 0, 0}, {0, 104, 104, 63536}, {1, 101, 104, 63536},
      {0, 107, 107, 63533}, {0, 99, 107, 63533},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.id);
    dialog.SendMessage(CTaskButton::WM_TASK_BUTTON_INFO, s.leave, s.id);
    EXPECT_EQ(dialog.GetHovered(), s.hovered);
    EXPECT_EQ(Info(), s.shown != 0 ? Str(s.shown) : std::string());
  }
  // The pointer itself over button 102.
  dialog.ShowWindow(SW_SHOW);
  plat::View* view = dialog.GetButton(2).PlatformView();
  ASSERT_NE(view, nullptr);
  plat::synthesizeMouse(view, plat::MouseAction::kMove, plat::Point{30, 30}, 0);
  EXPECT_EQ(dialog.GetButton(2).GetState(), CTaskButton::kOver);
  EXPECT_TRUE(test_support::pumpUntil([&] {
    Deliver();
    return dialog.GetHovered() == 102;
  }));
  EXPECT_EQ(Info(), Str(63531));
}

TEST_F(TaskDlgTest, AClickOnAButtonClosesTheWindowAndCloseTaskDlgClosesTheOneShown) {
  EXPECT_EQ(CTaskDlg::CommandOf(102), 32867u);
  EXPECT_EQ(CTaskDlg::CommandOf(106), 32913u);
  EXPECT_EQ(CTaskDlg::CommandOf(108), 0u);
  ASSERT_TRUE(dialog.Create(CTaskDlg::IDD));
  dialog.ShowWindow(SW_SHOW);
  plat::View* view = dialog.GetButton(3).PlatformView();
  ASSERT_NE(view, nullptr);
  plat::synthesizeMouse(view, plat::MouseAction::kPress, plat::Point{30, 30}, 1);
  plat::synthesizeMouse(view, plat::MouseAction::kRelease, plat::Point{30, 30}, 1);
  EXPECT_EQ(dialog.GetButton(3).GetState(), CTaskButton::kOver);
  EXPECT_TRUE(test_support::pumpUntil([&] {
    Deliver();
    return CTaskDlg::CurrentDisplayedTaskDlg == nullptr;
  }));
  dialog.DestroyWindow();

  CTaskDlg::CloseTaskDlg();  // none shown: nothing happens
  ASSERT_TRUE(dialog.Create(CTaskDlg::IDD));
  dialog.ShowWindow(SW_SHOW);
  ASSERT_EQ(CTaskDlg::CurrentDisplayedTaskDlg, &dialog);
  CTaskDlg::CloseTaskDlg();
  EXPECT_EQ(CTaskDlg::CurrentDisplayedTaskDlg, nullptr);
  EXPECT_FALSE(dialog.IsWindowVisible());
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
