// How the program's start ends: a start-up that makes no main window must not
// end the process as if all went well.
#include <gtest/gtest.h>

#include "framework/windows/CWinApp.h"
#include "framework/windows/CFrameWnd.h"
#include "framework/windows/Win32Windows.h"
#include "platform/windows/Application.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

class CStartApp : public CWinApp {
 public:
  CStartApp(BOOL result, bool makesWindow) : CWinApp("start"), m_result(result), m_makesWindow(makesWindow) {}
  BOOL InitInstance() override {
    ++initialised;
    if (m_makesWindow) {
      m_window = new CFrameWnd;
      if (m_window->Create(nullptr, "Start", 0, CRect(0, 0, 200, 100))) m_pMainWnd = m_window;
    }
    return m_result;
  }
  int Run() override {
    ++ran;
    // The loop would wait for the user; the test ends it as a quit would.
    if (m_pMainWnd) {
      m_pMainWnd->DestroyWindow();
      m_pMainWnd = nullptr;
    }
    return 0;
  }
  int initialised = 0;
  int ran = 0;

 private:
  BOOL m_result;
  bool m_makesWindow;
  CFrameWnd* m_window = nullptr;
};

TEST(ProgramStart, AFailedStartWithoutAMainWindowEndsWithStatusOne) {
  if (!plat::openDisplay()) GTEST_SKIP() << "no display";
  struct Case {
    BOOL result;
    bool makesWindow;
    int status;
  } cases[] = {
      {FALSE, false, 1},  // no main window: nothing ran for the user
      {TRUE, true, 0},    // the normal start and quit
      {FALSE, true, 0},   // a failure after the main window exists runs on
  };
  for (const Case& c : cases) {
    CStartApp app(c.result, c.makesWindow);
    char name[] = "orkenna";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(AfxWinMain(1, argv), c.status) << c.result << " " << c.makesWindow;
    EXPECT_EQ(app.initialised, 1);
    EXPECT_EQ(app.ran, 1);
    AfxGetModuleState()->m_pMainWnd = nullptr;
  }
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
