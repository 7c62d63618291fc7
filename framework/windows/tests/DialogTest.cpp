// Dialogs from layouts: the modal run in the nested loop (driven by a posted
// OK command), the modeless form, and a missing layout.
#include <gtest/gtest.h>

#include "framework/foundation/Win32Resources.h"
#include "framework/windows/CDataExchange.h"
#include "framework/windows/CDialog.h"
#include "framework/windows/Win32Windows.h"
#include "platform/events/EventLoop.h"
#include "platform/windows/Application.h"
#include "platform/windows/Window.h"

namespace {

class CCheckDlg : public CDialog {
 public:
  explicit CCheckDlg(UINT id) : CDialog(id) {}
  void DoDataExchange(CDataExchange* pDX) override { DDX_Check(pDX, 1040, m_checked); }
  BOOL OnInitDialog() override {
    BOOL ok = CDialog::OnInitDialog();
    loadedCheck = IsDlgButtonChecked(1040);
    CheckDlgButton(1040, 0);  // the user clears the box, then presses OK
    // The OK button's command arrives from the running modal loop.
    timer = plat::EventLoop::main()->installTimer(
        0.05, 0, [](plat::EventLoopTimerRef, void* self) { static_cast<CCheckDlg*>(self)->SendMessage(WM_COMMAND, IDOK, 0); },
        this);
    return ok;
  }
  void OnOK() override {
    lockedDuringRun = CCmdTarget::m_pMac_MouseLocker == this;
    visibleDuringRun = IsWindowVisible();
    CDialog::OnOK();
  }
  plat::EventLoopTimerRef timer = nullptr;
  int m_checked = 1;
  UINT loadedCheck = 9;
  bool lockedDuringRun = false;
  BOOL visibleDuringRun = FALSE;
};

class DialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!plat::openDisplay()) GTEST_SKIP() << "no display";
  }
};

TEST_F(DialogTest, ModalRunExchangesDataAndEndsWithOK) {
  CCheckDlg dlg(180);
  EXPECT_EQ(dlg.DoModal(), IDOK);
  plat::EventLoop::removeTimer(dlg.timer);
  EXPECT_EQ(dlg.loadedCheck, 1u);
  EXPECT_EQ(dlg.m_checked, 0);
  EXPECT_TRUE(dlg.lockedDuringRun);
  EXPECT_TRUE(dlg.visibleDuringRun);
  EXPECT_EQ(CCmdTarget::m_pMac_MouseLocker, nullptr);
  EXPECT_FALSE(plat::Window::isValid(PlatHandle(dlg.m_hWnd)));
}

TEST_F(DialogTest, AMissingLayoutCancelsAndRestoresTheMouseLock) {
  CDialog other;
  CCmdTarget::m_pMac_MouseLocker = &other;
  CDialog dlg(4242);
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  EXPECT_EQ(CCmdTarget::m_pMac_MouseLocker, &other);
  CDialog noTemplate;
  EXPECT_EQ(noTemplate.DoModal(), IDCANCEL);
  CCmdTarget::m_pMac_MouseLocker = nullptr;
}

TEST_F(DialogTest, ModelessDialogLoadsHiddenAndEnds) {
  CDialog missing;
  EXPECT_FALSE(missing.Create(4242u));
  CDialog dlg;
  ASSERT_TRUE(dlg.Create(180u));
  EXPECT_EQ(dlg.m_nIDHelp, 180u);
  ASSERT_TRUE(plat::Window::isValid(PlatHandle(dlg.m_hWnd)));
  EXPECT_FALSE(dlg.IsWindowVisible());
  CWnd* box = dlg.GetDlgItem(1040);
  EXPECT_NE(box, nullptr);
  delete box;  // wrappers made by GetDlgItem are their caller's to free
  dlg.EndDialog(IDCANCEL);
  EXPECT_EQ(dlg.m_nDialogResult, IDCANCEL);
  EXPECT_FALSE(plat::Window::isValid(PlatHandle(dlg.m_hWnd)));
}

TEST(DialogListTest, DialogsAreListedInConstructionOrder) {
  CDialog a;
  {
    CDialog b(7);
    EXPECT_EQ(CDialog::GetFirstDialog(), &a);
    EXPECT_EQ(a.GetNextDialog(), &b);
    EXPECT_EQ(b.m_nIDHelp, 7u);
    EXPECT_EQ(b.OnHelpHitTest(0, 0), 0x20007);
  }
  EXPECT_EQ(a.GetNextDialog(), nullptr);
}

}  // namespace
