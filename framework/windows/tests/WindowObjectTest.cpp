// Window objects on a display: creation over platform windows and views,
// painting through CDC, synthetic input through the message map, posted
// messages from worker threads, timers, failure and destruction. Skips
// without a display (scripts/test starts one).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "framework/foundation/CBrush.h"
#include "framework/foundation/CDC.h"
#include "framework/windows/CWinApp.h"
#include "framework/windows/CWnd.h"
#include "framework/windows/Win32Messages.h"
#include "framework/windows/Win32Windows.h"
#include "platform/Application.h"
#include "platform/EventLoop.h"
#include "platform/Keys.h"
#include "platform/SyntheticInput.h"
#include "platform/View.h"
#include "platform/Window.h"

namespace {

// A top-level window object over a platform window.
class CTestFrame : public CWnd {
 public:
  BOOL CreateMacView(plat::Window*, const CRect& b, DWORD, LPCSTR text, UINT) override {
    plat::Window* win = plat::Window::create(plat::Window::kDocumentWindow,
                                             plat::Window::kCloseBox | plat::Window::kResizable,
                                             plat::makeRect(b.left, b.top, b.Width(), b.Height()));
    if (!win) return FALSE;
    if (text) win->setTitle(text);
    m_hWindow = HandleOf(win->handle());
    return TRUE;
  }
};

// A drawing view with a message map.
class CTestView : public CWnd {
 public:
  std::vector<std::string> log;
  int draws = 0;
  bool failCreate = false;
  BOOL CreateMacView(plat::Window* window, const CRect& b, DWORD, LPCSTR, UINT) override {
    if (!window) return FALSE;
    plat::View* v = plat::View::create(window->contentView(), plat::makeRect(b.left, b.top, b.Width(), b.Height()));
    m_hView = HandleOf(v->handle());
    return TRUE;
  }
  int OnCreate(LPCREATESTRUCT cs) override { return failCreate ? -1 : CWnd::OnCreate(cs); }
  void OnDraw(CDC* pDC) override {
    ++draws;
    CBrush green(RGB(0, 255, 0));
    CRect all(0, 0, 160, 120);
    pDC->FillRect(&all, &green);
    CBrush black(RGB(0, 0, 0));
    CRect mark(10, 10, 30, 40);
    pDC->FillRect(&mark, &black);
  }
  void OnLButtonDown(UINT flags, CPoint p) override { add("down", flags, p); }
  void OnLButtonUp(UINT flags, CPoint p) override { add("up", flags, p); }
  void OnLButtonDblClk(UINT flags, CPoint p) override { add("dblclk", flags, p); }
  void OnRButtonDown(UINT flags, CPoint p) override { add("rdown", flags, p); }
  void OnKeyDown(UINT c, UINT, UINT flags) override { log.push_back("keydown " + std::to_string(c) + " " + std::to_string(flags)); }
  void OnKeyUp(UINT c, UINT, UINT flags) override { log.push_back("keyup " + std::to_string(c) + " " + std::to_string(flags)); }
  void OnChar(UINT c, UINT, UINT) override { log.push_back("char " + std::to_string(c)); }
  void OnTimer(UINT_PTR id) override { log.push_back("timer " + std::to_string(id)); }
  LRESULT OnPosted(WPARAM w, LPARAM l) {
    posted.push_back(int(w) * 100000 + int(l));
    return 0;
  }
  std::vector<int> posted;
  void add(const char* what, UINT flags, CPoint p) {
    log.push_back(std::string(what) + " " + std::to_string(flags) + " " + std::to_string(p.x) + "," + std::to_string(p.y));
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestView, CWnd)
  ON_WM_PAINT()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_RBUTTONDOWN()
  ON_WM_KEYDOWN()
  ON_WM_KEYUP()
  ON_WM_CHAR()
  ON_WM_TIMER()
  ON_MESSAGE(WM_USER + 7, OnPosted)
END_MESSAGE_MAP()

void pump(double s = 0.02) { plat::EventLoop::main()->run(s); }

class WindowObjectTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!plat::openDisplay()) GTEST_SKIP() << "no display";
    app = new CWinApp("test");
    app->InstallHandlers();
    ASSERT_TRUE(frame.CreateEx(0, nullptr, "Orkenna window objects", WS_VISIBLE, 40, 40, 240, 180, nullptr, 0));
    ASSERT_TRUE(view.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, 20, 20, 160, 120, frame.m_hWnd, 9));
    frame.PlatformWindow()->select();
    for (int i = 0; i < 50 && view.draws == 0; ++i) pump();
  }
  void TearDown() override {
    delete app;
    app = nullptr;
  }
  CWinApp* app = nullptr;
  CTestFrame frame;
  CTestView view;
};

}  // namespace

TEST_F(WindowObjectTest, ObjectsAreTiedToTheirHandlesAndPaintThroughCDC) {
  EXPECT_EQ(&frame, CWnd::FromHandle(frame.m_hWnd));
  EXPECT_EQ(&view, CWnd::FromHandle(view.m_hWnd));
  EXPECT_EQ(&frame, view.GetParent());
  EXPECT_EQ(&view, frame.GetChildren().at(9));
  EXPECT_EQ(frame.m_hWnd, ::GetParent(view.m_hWnd));
  EXPECT_EQ(9, view.GetDlgCtrlID());
  EXPECT_EQ(LONG(WS_CHILD | WS_VISIBLE), GetWindowLong(view.m_hWnd, GWL_STYLE));
  CRect client;
  view.GetClientRect(&client);
  EXPECT_EQ(CRect(0, 0, 160, 120), client);
  CRect onScreen;
  view.GetWindowRect(&onScreen);
  POINT p = {0, 0};
  view.ClientToScreen(&p);
  EXPECT_EQ(onScreen.left, p.x);
  EXPECT_EQ(HTCLIENT, view.OnNcHitTest(CPoint(p.x + 159, p.y)));
  EXPECT_EQ(HTNOWHERE, view.OnNcHitTest(CPoint(p.x + 160, p.y)));

  ASSERT_GT(view.draws, 0);
  view.PlatformView()->render();
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(view.PlatformView()->capture(&px, &w, &h));
  // Colours may lose a unit on their way through the drawing layer.
  auto near = [&](int x, int y, int r, int g, int b) {
    const uint8_t* q = &px[(size_t(y) * w + x) * 4];
    return std::abs(q[0] - r) <= 2 && std::abs(q[1] - g) <= 2 && std::abs(q[2] - b) <= 2;
  };
  EXPECT_TRUE(near(100, 100, 0, 255, 0));
  EXPECT_TRUE(near(20, 20, 0, 0, 0));
  EXPECT_TRUE(near(35, 20, 0, 255, 0));
}

TEST_F(WindowObjectTest, SyntheticMouseAndKeysReachTheMap) {
  plat::View* v = view.PlatformView();
  plat::Window* w = frame.PlatformWindow();
  plat::synthesizeMouse(v, plat::MouseAction::kPress, plat::Point{5, 7}, 1);
  plat::synthesizeMouse(v, plat::MouseAction::kRelease, plat::Point{5, 7}, 1);
  plat::synthesizeMouse(v, plat::MouseAction::kPress, plat::Point{5, 7}, 1);
  plat::synthesizeMouse(v, plat::MouseAction::kRelease, plat::Point{5, 7}, 1);
  plat::synthesizeMouse(v, plat::MouseAction::kPress, plat::Point{50, 60}, 2);
  plat::synthesizeMouse(v, plat::MouseAction::kRelease, plat::Point{50, 60}, 2);
  w->setKeyboardFocus(v, -1);
  plat::synthesizeKey(w, plat::kKeyA, true);
  plat::synthesizeKey(w, plat::kKeyA, false);
  plat::synthesizeKey(w, plat::kKeyRight, true);
  plat::synthesizeKey(w, plat::kKeyRight, false);
  pump();
  std::vector<std::string> expected = {
      "down 1 5,7", "up 0 5,7", "dblclk 1 5,7", "up 0 5,7", "rdown 2 50,60",
      // Key handlers get the high word of lParam as their flags: bit 8 for
      // an extended key, 0xC000 for a release.
      "keydown 65 0", "char 97", "keyup 65 49152", "keydown 39 256", "char 29", "keyup 39 49408"};
  EXPECT_EQ(expected, view.log);
}

TEST_F(WindowObjectTest, PostsFromFourThreadsArriveInOrderAndStaleOnesAreDropped) {
  std::vector<std::thread> threads;
  HWND target = view.m_hWnd;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([=] {
      for (int i = 0; i < 200; ++i) ::PostMessageA(target, WM_USER + 7, WPARAM(t), LPARAM(i));
    });
  for (auto& th : threads) th.join();
  for (int i = 0; i < 100 && view.posted.size() < 800; ++i) pump(0.01);
  ASSERT_EQ(800u, view.posted.size());
  int next[4] = {0, 0, 0, 0};
  for (int v : view.posted) {
    int t = v / 100000, i = v % 100000;
    EXPECT_EQ(next[t], i);
    next[t] = i + 1;
  }
  // A window destroyed with messages still queued: they are dropped, and
  // posting to its handle afterwards is refused.
  CTestView* doomed = new CTestView;
  ASSERT_TRUE(doomed->CreateEx(0, nullptr, nullptr, WS_CHILD, 0, 0, 10, 10, frame.m_hWnd, 10));
  HWND stale = doomed->m_hWnd;
  EXPECT_TRUE(::PostMessageA(stale, WM_USER + 7, 1, 1));
  MSG peeked;
  EXPECT_TRUE(::PeekMessage(&peeked, stale, WM_USER, WM_USER + 10, PM_NOREMOVE));
  EXPECT_FALSE(::PeekMessage(&peeked, stale, WM_USER + 8, WM_USER + 10, PM_NOREMOVE));
  EXPECT_TRUE(::PostMessageA(stale, WM_USER + 7, 2, 2));
  delete doomed;
  EXPECT_FALSE(IsWindow(stale));
  EXPECT_FALSE(::PostMessageA(stale, WM_USER + 7, 3, 3));
  EXPECT_FALSE(::PeekMessage(&peeked, stale, 0, 0, PM_NOREMOVE));
  pump();
  EXPECT_EQ(0u, frame.GetChildren().count(10));
}

TEST_F(WindowObjectTest, WindowTimersPostTimerMessages) {
  EXPECT_EQ(3u, view.SetTimer(3, 10, nullptr));
  EXPECT_EQ(3u, view.SetTimer(3, 10, nullptr));  // replaces the first
  for (int i = 0; i < 100 && view.log.size() < 2; ++i) pump(0.01);
  EXPECT_TRUE(view.KillTimer(3));
  EXPECT_FALSE(view.KillTimer(3));
  ASSERT_GE(view.log.size(), 2u);
  EXPECT_EQ("timer 3", view.log[0]);
}

TEST_F(WindowObjectTest, AFailedCreationLeavesNoHandleOrChildBehind) {
  CTestView failing;
  failing.failCreate = true;
  EXPECT_FALSE(failing.CreateEx(0, nullptr, nullptr, WS_CHILD, 0, 0, 10, 10, frame.m_hWnd, 11));
  EXPECT_EQ(nullptr, failing.m_hWnd);
  EXPECT_EQ(0u, frame.GetChildren().count(11));
  EXPECT_EQ(nullptr, ::GetDlgItem(frame.m_hWnd, 11));
  // A plain window object makes no platform object.
  CWnd plain;
  EXPECT_FALSE(plain.CreateEx(0, nullptr, nullptr, WS_CHILD, 0, 0, 10, 10, frame.m_hWnd, 12));
}
