// Dialogs from layouts: the modal run in the nested loop (driven by a posted
// OK command), the modeless form, and a missing layout.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/foundation/Win32Resources.h"
#include "framework/windows/CDataExchange.h"
#include "framework/windows/CDialog.h"
#include "framework/windows/Win32Windows.h"
#include "framework/windows/tests/DialogSteps.h"
#include "platform/events/EventLoop.h"
#include "platform/windows/Application.h"
#include "platform/windows/ControlScript.h"
#include "platform/windows/Window.h"

namespace {
namespace ORKENNA_TEST_FILE {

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

// A dialog whose box the user ticks before pressing OK or Cancel.
class CBoxDlg : public CDialog {
 public:
  CBoxDlg() : CDialog(180u) {}
  void DoDataExchange(CDataExchange* pDX) override { DDX_Check(pDX, 1040, m_checked); }
  int m_checked = 0;
};

TEST_F(DialogTest, AScriptedUserTicksTheBoxAndEndsWithEitherButton) {
  const plat::FourCC box = plat::fourCC("CBox"), button = plat::fourCC("Bton");
  struct Case {
    int32_t buttonID;
    INT_PTR result;
    int checked;  // the member after the run
  } cases[] = {{IDOK, IDOK, 1}, {IDCANCEL, IDCANCEL, 0}};
  for (const Case& c : cases) {
    CBoxDlg dlg;
    plat::ControlScript script({{plat::ControlScript::kClick, box, 1040}, {plat::ControlScript::kClick, button, c.buttonID}});
    EXPECT_EQ(dlg.DoModal(), c.result);
    EXPECT_EQ(script.performed(), 2u);
    EXPECT_EQ(dlg.m_checked, c.checked);
  }
}

// Scripted steps keep their order: a step that runs the loop for a while
// (to let a posted message arrive) holds the next step back until it has
// returned, while a step that opens a modal dialog lets the next steps run
// inside it.
TEST_F(DialogTest, ScriptedStepsWaitForAStepRunningTheLoopAndRunInsideADialogAStepOpens) {
  CBoxDlg outer, inner;
  std::vector<std::string> log;
  test_support::DialogSteps steps({
      {[&] { return outer.GetSafeHwnd() != nullptr; },
       [&] {
         log.push_back("1 begins");
         // Longer than the steps' own rhythm.
         plat::EventLoop::main()->run(0.3);
         log.push_back("1 ends");
       }},
      {[] { return true; },
       [&] {
         log.push_back("2 opens a dialog");
         inner.DoModal();
         log.push_back("2 ends");
       }},
      {[&] { return inner.GetSafeHwnd() != nullptr; },
       [&] {
         log.push_back("3 closes it");
         inner.EndDialog(IDOK);
       }},
      {[&] { return log.back() == "2 ends"; },
       [&] {
         log.push_back("4");
         outer.EndDialog(IDOK);
       }},
  });
  EXPECT_EQ(outer.DoModal(), IDOK);
  EXPECT_TRUE(steps.Done());
  EXPECT_EQ(log, (std::vector<std::string>{"1 begins", "1 ends", "2 opens a dialog", "3 closes it", "2 ends", "4"}));
}

// A script that cannot go on fails the test and closes the dialogs, so that
// the test ends rather than hanging in the modal loop: a step that never
// finds what it waits for, a step that runs the loop for longer than the
// limit without opening a dialog, or a dialog that the steps never close.
TEST_F(DialogTest, AScriptThatCannotGoOnFailsTheTestAndClosesTheDialog) {
  const struct {
    bool ready;       // the step finds what it waits for
    double runsLoop;  // seconds the step's action runs the loop
    const char* failure;
  } cases[] = {{false, 0, "found nothing to act on"},
               {true, 1.5, "ran the loop without returning or opening a dialog"},
               {true, 0, "left a dialog open"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.failure);
    CBoxDlg dlg;
    test_support::DialogSteps steps(
        {{[&] { return c.ready && dlg.GetSafeHwnd() != nullptr; },
          [&] {
            if (c.runsLoop > 0) plat::EventLoop::main()->run(c.runsLoop);
          }}},
        0.5);
    INT_PTR result = 0;
    EXPECT_NONFATAL_FAILURE(result = dlg.DoModal(), c.failure);
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_TRUE(steps.GaveUp());
    EXPECT_EQ(steps.Done(), c.ready);
  }
}

// Records the hooks of the window messages a dialog maps.
class CHookDlg : public CDialog {
 public:
  void PreInitDialog() override { ++preInit; }
  BOOL OnInitDialog() override { return ++init, TRUE; }
  void OnSetFont(CFont* font) override { fontSeen = font; }
  void OnPaint() override { ++paints; }
  int preInit = 0, init = 0, paints = 0;
  CFont* fontSeen = nullptr;
};

TEST_F(DialogTest, InitDialogSetFontAndPaintReachTheirHooks) {
  CHookDlg dlg;
  ASSERT_TRUE(dlg.Create(180u));
  dlg.InstallHandlers();
  auto* font = reinterpret_cast<CFont*>(0x1234);
  EXPECT_EQ(dlg.SendMessage(WM_INITDIALOG, 0, 0), 0);
  EXPECT_EQ(dlg.SendMessage(WM_SETFONT, 0, reinterpret_cast<LPARAM>(font)), 0);
  dlg.SendMessage(WM_PAINT, 0, 0);
  EXPECT_EQ(dlg.preInit, 1);
  EXPECT_EQ(dlg.init, 1);  // from Create only: WM_INITDIALOG does not call it
  EXPECT_EQ(dlg.fontSeen, font);
  EXPECT_EQ(dlg.paints, 1);
  EXPECT_EQ(dlg.SendMessage(WM_HELPHITTEST, 0, 0), 0x20000 + 180);
  dlg.EndDialog(IDCANCEL);
}

// A parent window counting the commands routed to it.
class CCountingWnd : public CWnd {
 public:
  BOOL OnCmdMsg(UINT nID, int nCode, void*, AFX_CMDHANDLERINFO*) override {
    seen.push_back(nID);
    (void)nCode;
    return TRUE;
  }
  std::vector<UINT> seen;
};

TEST(DialogRoutingTest, OnlyCommandIDsGoOnToTheParent) {
  CCountingWnd parent;
  CDialog dlg(180u, &parent);
  struct Case {
    UINT id;
    int code;
    bool routed;
  } cases[] = {{0x8000, CN_COMMAND, true},   {0xEFFF, int(CN_UPDATE_COMMAND_UI), true}, {0xF000, CN_COMMAND, false},
               {0x7FFF, CN_COMMAND, false},  {0x8001, 5, false}};
  for (const Case& c : cases) EXPECT_EQ(dlg.OnCmdMsg(c.id, c.code, nullptr, nullptr) != FALSE, c.routed) << c.id;
  EXPECT_EQ((std::vector<UINT>{0x8000, 0xEFFF}), parent.seen);
  EXPECT_EQ(dlg.PreModal(), nullptr);
  EXPECT_EQ(dlg.m_hWndTop, nullptr);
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

}  // namespace ORKENNA_TEST_FILE
}  // namespace
