/*
 * Checks window and application objects without opening a display. A message given to
 * AfxCallWndProc ends in the window object's virtual WindowProc, and the answer comes back to the
 * caller. An application object makes itself known through AfxGetApp while it lives, and
 * AfxMessageBox asks that object's DoMessageBox or, when none exists, raises a headless alert.
 * This state is shared by the whole process, so the application objects live in inner blocks and
 * are gone before a check that expects none.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/foundation/AfxMessageBox.h"
#include "framework/foundation/AfxState.h"
#include "framework/foundation/Win32Resources.h"
#include "platform/windows/Alert.h"
#include "framework/windows/CWinApp.h"
#include "framework/windows/CWnd.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

class CEchoWnd : public CWnd {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    m_nLast = message;
    return static_cast<LRESULT>(wParam) + lParam;
  }
  UINT m_nLast = 0;
};

TEST(WindowAccessTest, CallWndProcReachesTheVirtualWindowProcedure) {
  CEchoWnd wnd;
  EXPECT_EQ(AfxCallWndProc(&wnd, nullptr, 273, 40, 2), 42);
  EXPECT_EQ(wnd.m_nLast, 273u);
  // With no window object there is nobody to ask, and the answer is 0 instead of the sum 42.
  EXPECT_EQ(AfxCallWndProc(nullptr, nullptr, 273, 40, 2), 0);
  // A window without handlers answers 0.
  CWnd plain;
  EXPECT_EQ(AfxCallWndProc(&plain, nullptr, 15, 0, 0), 0);
}

TEST(WindowAccessTest, TheApplicationObjectRegistersItself) {
  EXPECT_EQ(AfxGetApp(), nullptr);
  {
    // Planted so that the zero read below must come from the constructor.
    AfxGetThreadState()->m_msgCur.message = 99;
    CWinApp app;
    EXPECT_EQ(AfxGetApp(), &app);
    EXPECT_EQ(AfxGetThread(), &app);
    EXPECT_TRUE(app.IsKindOf(RUNTIME_CLASS(CWinThread)));
    // Constructing the thread object clears the message being handled.
    EXPECT_EQ(AfxGetThreadState()->m_msgCur.message, 0u);
  }
  EXPECT_EQ(AfxGetApp(), nullptr);
}

class CBoxApp : public CWinApp {
 public:
  int DoMessageBox(LPCSTR lpszPrompt, UINT nType, UINT nIDPrompt) override {
    asked = std::string(lpszPrompt) + " " + std::to_string(nType) + " " + std::to_string(nIDPrompt);
    return IDRETRY;
  }
  std::string asked;
};

TEST(WindowAccessTest, AfxMessageBoxGoesThroughTheApplicationsDoMessageBox) {
  {
    CBoxApp app;
    EXPECT_EQ(IDRETRY, AfxMessageBox("Disk full", MB_RETRYCANCEL, 9));
    EXPECT_EQ("Disk full 5 9", app.asked);
  }
  // Without an application the framework's own box answers (headless: OK).
  plat::HeadlessAlerts::Reset();
  EXPECT_EQ(IDOK, AfxMessageBox("Done", MB_OK));
  std::vector<plat::AlertRequest> shown = plat::HeadlessAlerts::TakeShown();
  ASSERT_EQ(1u, shown.size());
  EXPECT_EQ(plat::AlertKind::Caution, shown[0].kind);  // the exclamation added
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
