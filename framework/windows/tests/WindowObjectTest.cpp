// Window objects on a display: creation over platform windows and views,
// painting through CDC, synthetic input through the message map, posted
// messages from worker threads, timers, failure and destruction. Skips
// without a display (scripts/test starts one).
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "framework/drawing/CBrush.h"
#include "framework/drawing/CDC.h"
#include "framework/windows/AfxWindowHelpers.h"
#include "framework/windows/CWinApp.h"
#include "framework/windows/CWnd.h"
#include "framework/windows/Win32Messages.h"
#include "framework/windows/Win32Windows.h"
#include "platform/tests/EventPump.h"
#include "platform/events/EventLoop.h"
#include "platform/events/EventTarget.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/windows/Alert.h"
#include "platform/windows/Application.h"
#include "platform/windows/Keys.h"
#include "platform/windows/SyntheticInput.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// A top-level window object over a platform window.
class CTestFrame : public CWnd {
 public:
  // Counts the WM_IDLEUPDATECMDUI messages that reach the frame; the idle test compares it with
  // the same counter in the view.
  int idlePasses = 0;
  LRESULT OnIdleUpdate(WPARAM, LPARAM) {
    ++idlePasses;
    return 0;
  }
  // Counts command 4321, which the frame receives when the window it was posted to no longer
  // exists.
  int queuedCommands = 0;
  void OnQueuedCommand() { ++queuedCommands; }
  // Supplies the platform window that CreateEx ties to this object. The parent argument is ignored
  // because the frame is top-level, and the title is set only when a text was given. FALSE reports
  // that no platform window could be made, so m_hWindow is then left as it was.
  BOOL CreateMacView(plat::Window*, const CRect& b, DWORD, LPCSTR text, UINT) override {
    plat::Window* win = plat::Window::create(plat::Window::kDocumentWindow,
                                             plat::Window::kCloseBox | plat::Window::kResizable,
                                             plat::makeRect(b.left, b.top, b.Width(), b.Height()));
    if (!win) return FALSE;
    if (text) win->setTitle(text);
    m_hWindow = HandleOf(win->handle());
    return TRUE;
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestFrame, CWnd)
  ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdate)
  ON_COMMAND(4321, OnQueuedCommand)
END_MESSAGE_MAP()

// A drawing view with a message map.
class CTestView : public CWnd {
 public:
  std::vector<std::string> log;
  int draws = 0;
  // When set, OnCreate answers -1, which is how a WM_CREATE handler refuses the creation. It has
  // to be set before CreateEx is called.
  bool failCreate = false;
  // A view is made inside the content view of its parent's window, so without a window there is
  // nothing to put it in and creation is refused. Unlike the frame, it stores its handle in
  // m_hView, not in m_hWindow.
  BOOL CreateMacView(plat::Window* window, const CRect& b, DWORD, LPCSTR, UINT) override {
    if (!window) return FALSE;
    plat::View* v = plat::View::create(window->contentView(), plat::makeRect(b.left, b.top, b.Width(), b.Height()));
    m_hView = HandleOf(v->handle());
    return TRUE;
  }
  int OnCreate(LPCREATESTRUCT cs) override { return failCreate ? -1 : CWnd::OnCreate(cs); }
  // Paints a pattern that the pixel tests rely on: the whole 160 x 120 client area in green, then
  // a black mark from (10, 10) up to but not including (30, 40). The mark must come second or the
  // green would cover it. Change the colours or the rectangles only together with the sampled
  // points in the tests.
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
  // The repeat count is left out of the log; the key code and the flags are what the tests
  // compare.
  void OnKeyDown(UINT c, UINT, UINT flags) override { log.push_back("keydown " + std::to_string(c) + " " + std::to_string(flags)); }
  void OnKeyUp(UINT c, UINT, UINT flags) override { log.push_back("keyup " + std::to_string(c) + " " + std::to_string(flags)); }
  void OnChar(UINT c, UINT, UINT) override { log.push_back("char " + std::to_string(c)); }
  void OnTimer(UINT_PTR id) override { log.push_back("timer " + std::to_string(id)); }
  // The client sizes reported to the view, in order of arrival, so that a test can reject a wrong
  // size that was told only briefly.
  std::vector<CSize> sizes;
  void OnSize(UINT, int cx, int cy) override { sizes.push_back(CSize(cx, cy)); }
  // Packs the sender and its running number into one int: thread 3 with number 199 becomes 300199.
  // Division and remainder by 100000 take it apart again, which holds as long as lParam is not
  // negative and stays below 100000.
  LRESULT OnPosted(WPARAM w, LPARAM l) {
    posted.push_back(int(w) * 100000 + int(l));
    return 0;
  }
  std::vector<int> posted;
  int idlePasses = 0;
  LRESULT OnIdleUpdate(WPARAM, LPARAM) {
    ++idlePasses;
    return 0;
  }
  // Logs the wParam of CB_SHOWDROPDOWN, where 0 asks for the list to be closed.
  LRESULT OnShowDropDown(WPARAM show, LPARAM) {
    log.push_back("dropdown " + std::to_string(show));
    return 0;
  }
  // One handler serves the whole command range of the map, so the id it is given is what tells the
  // scroll-bar parts apart.
  void OnPart(UINT id) { log.push_back("command " + std::to_string(id)); }
  void add(const char* what, UINT flags, CPoint p) {
    log.push_back(std::string(what) + " " + std::to_string(flags) + " " + std::to_string(p.x) + "," + std::to_string(p.y));
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CTestView, CWnd)
  ON_WM_PAINT()
  ON_WM_SIZE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_LBUTTONDBLCLK()
  ON_WM_RBUTTONDOWN()
  ON_WM_KEYDOWN()
  ON_WM_KEYUP()
  ON_WM_CHAR()
  ON_WM_TIMER()
  ON_MESSAGE(WM_USER + 7, OnPosted)
  ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdate)
  ON_MESSAGE(CB_SHOWDROPDOWN, OnShowDropDown)
  ON_COMMAND_RANGE(ID_CONTROL_UP, ID_CONTROL_INDICATOR, OnPart)
END_MESSAGE_MAP()

using test_support::pump;
using test_support::pumpUntil;
using test_support::pumpUntilShown;

// Gives the tests a running application, a visible frame and a drawn child view with id 9. The
// frame and the view are members, so they outlive TearDown and therefore the application object.
// They are destroyed in reverse order of declaration, the view before its parent frame. Windows
// that a test declares locally are gone before TearDown runs.
class WindowObjectTest : public ::testing::Test {
 protected:
  // The display is checked first: a skip returns from here with app still null, and TearDown,
  // which runs all the same, then deletes a null pointer, which does nothing. The handlers are
  // installed before the windows are made.
  void SetUp() override {
    if (!plat::openDisplay()) GTEST_SKIP() << "no display";
    app = new CWinApp("test");
    app->InstallHandlers();
    ASSERT_TRUE(frame.CreateEx(0, nullptr, "Orkenna window objects", WS_VISIBLE, 40, 40, 240, 180, nullptr, 0));
    // Many expected values below come from this rectangle: the client area is 160 x 120, and the
    // view's corner lies at (20, 20) in the frame's content.
    ASSERT_TRUE(view.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, 20, 20, 160, 120, frame.m_hWnd, 9));
    frame.PlatformWindow()->select();
    // Waiting for the first drawing lets the tests start with a view that is on screen, and a
    // missing first draw is reported here and not as a puzzling failure later.
    ASSERT_TRUE(pumpUntil([&] { return view.draws > 0; })) << "the view was never drawn";
  }
  void TearDown() override {
    // Some tests make the fixture's frame the main window. The module state outlives the test, so
    // the pointer must be cleared before the frame goes away.
    AfxGetModuleState()->m_pMainWnd = nullptr;
    delete app;
    app = nullptr;
  }
  // Owned by the fixture: created in SetUp and deleted in TearDown.
  CWinApp* app = nullptr;
  CTestFrame frame;
  CTestView view;
};

}  // namespace

// Checks the links between objects, handles, parent and child id in both directions, then the
// geometry, and last the pixels that OnDraw leaves in the captured view.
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
  // The client area is 160 wide and starts at p.x, so column 159 is the last one inside and column
  // 160 the first one outside.
  EXPECT_EQ(HTCLIENT, view.OnNcHitTest(CPoint(p.x + 159, p.y)));
  EXPECT_EQ(HTNOWHERE, view.OnNcHitTest(CPoint(p.x + 160, p.y)));

  ASSERT_GT(view.draws, 0);
  // Draws now, so that the capture does not depend on when the event loop would next have drawn
  // the view.
  view.PlatformView()->render();
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(view.PlatformView()->capture(&px, &w, &h));
  // Colours may lose a unit on their way through the drawing layer.
  auto near = [&](int x, int y, int r, int g, int b) {
    // The capture holds four bytes a pixel, row after row. With a width of 160, the point (100,
    // 100) starts at byte (100 * 160 + 100) * 4 = 64400. The row is widened to size_t before the
    // multiplication.
    const uint8_t* q = &px[(size_t(y) * w + x) * 4];
    return std::abs(q[0] - r) <= 2 && std::abs(q[1] - g) <= 2 && std::abs(q[2] - b) <= 2;
  };
  // The three points tell the parts of the pattern apart: (100, 100) is far from the mark, (20,
  // 20) is inside it, and (35, 20) is five pixels beyond its right edge at 30.
  EXPECT_TRUE(near(100, 100, 0, 255, 0));
  EXPECT_TRUE(near(20, 20, 0, 0, 0));
  EXPECT_TRUE(near(35, 20, 0, 255, 0));
}

// Made-up input takes the route of real input: from the toolkit event through the framework's
// translation to the message map. Comparing the complete log checks the order as well, and shows
// that nothing extra was delivered.
TEST_F(WindowObjectTest, SyntheticMouseAndKeysReachTheMap) {
  plat::View* v = view.PlatformView();
  plat::Window* w = frame.PlatformWindow();
  plat::synthesizeMouse(v, plat::MouseAction::kPress, plat::Point{5, 7}, 1);
  plat::synthesizeMouse(v, plat::MouseAction::kRelease, plat::Point{5, 7}, 1);
  // A second press of the same button at the same place, right after the first, has to arrive as a
  // double click in place of a second button-down.
  plat::synthesizeMouse(v, plat::MouseAction::kPress, plat::Point{5, 7}, 1);
  plat::synthesizeMouse(v, plat::MouseAction::kRelease, plat::Point{5, 7}, 1);
  plat::synthesizeMouse(v, plat::MouseAction::kPress, plat::Point{50, 60}, 2);
  plat::synthesizeMouse(v, plat::MouseAction::kRelease, plat::Point{50, 60}, 2);
  // Keys are sent to the window, not to a view, so the view needs the keyboard focus to receive
  // them.
  w->setKeyboardFocus(v, -1);
  plat::synthesizeKey(w, plat::kKeyA, true);
  plat::synthesizeKey(w, plat::kKeyA, false);
  plat::synthesizeKey(w, plat::kKeyRight, true);
  plat::synthesizeKey(w, plat::kKeyRight, false);
  // Mouse flags name the buttons still held, so a press of the left button shows 1, the right one
  // 2, and a release 0. The right release leaves no entry because the view's map does not ask for
  // it. The letter gives key code 65 but character 97, the small a. For the released arrow key
  // both flag parts add up: 49152 + 256 = 49408.
  std::vector<std::string> expected = {
      "down 1 5,7", "up 0 5,7", "dblclk 1 5,7", "up 0 5,7", "rdown 2 50,60",
      // Key handlers get the high word of lParam as their flags: bit 8 for
      // an extended key, 0xC000 for a release.
      "keydown 65 0", "char 97", "keyup 65 49152", "keydown 39 256", "char 29", "keyup 39 49408"};
  pumpUntil([&] { return view.log.size() >= expected.size(); });
  EXPECT_EQ(expected, view.log);
}

// Posting is allowed from any thread, while delivery happens on the main thread when it pumps. The
// order is promised for the posts of one thread; how the four threads interleave is left open.
TEST_F(WindowObjectTest, PostsFromFourThreadsArriveInOrderAndStaleOnesAreDropped) {
  std::vector<std::thread> threads;
  HWND target = view.m_hWnd;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([=] {
      for (int i = 0; i < 200; ++i) ::PostMessageA(target, WM_USER + 7, WPARAM(t), LPARAM(i));
    });
  // All threads finish before the first pump, so the 4 * 200 = 800 messages wait in the queue
  // together and none may be lost.
  for (auto& th : threads) th.join();
  pumpUntil([&] { return view.posted.size() >= 800; });
  ASSERT_EQ(800u, view.posted.size());
  // The number expected next from each thread, counted separately because the threads' messages
  // may be mixed.
  int next[4] = {0, 0, 0, 0};
  for (int v : view.posted) {
    int t = v / 100000, i = v % 100000;
    EXPECT_EQ(next[t], i);
    // Continues from the number actually seen, so that one gap is reported once and not again for
    // all later messages of that thread.
    next[t] = i + 1;
  }
  // A window destroyed with messages still queued: they are dropped, and
  // posting to its handle afterwards is refused.
  CTestView* doomed = new CTestView;
  ASSERT_TRUE(doomed->CreateEx(0, nullptr, nullptr, WS_CHILD, 0, 0, 10, 10, frame.m_hWnd, 10));
  HWND stale = doomed->m_hWnd;
  EXPECT_TRUE(::PostMessageA(stale, WM_USER + 7, 1, 1));
  MSG peeked;
  // PM_NOREMOVE leaves the message in the queue, so it is still waiting when the window is
  // destroyed. The range holds WM_USER + 7; the next call starts one above it and must find
  // nothing.
  EXPECT_TRUE(::PeekMessage(&peeked, stale, WM_USER, WM_USER + 10, PM_NOREMOVE));
  EXPECT_FALSE(::PeekMessage(&peeked, stale, WM_USER + 8, WM_USER + 10, PM_NOREMOVE));
  EXPECT_TRUE(::PostMessageA(stale, WM_USER + 7, 2, 2));
  // Two messages are still queued for the window here. If one were delivered later, it would call
  // into a deleted object.
  delete doomed;
  EXPECT_FALSE(IsWindow(stale));
  EXPECT_FALSE(::PostMessageA(stale, WM_USER + 7, 3, 3));
  EXPECT_FALSE(::PeekMessage(&peeked, stale, 0, 0, PM_NOREMOVE));
  // Runs the queue once more after the deletion, then checks that the frame has forgotten child 10
  // as well.
  pump(0);
  EXPECT_EQ(0u, frame.GetChildren().count(10));
}

namespace {

// A view whose map holds an entry for each of the less common window
// messages; every handler notes its name and the parameters it was given.
class CAllMessagesView : public CTestView {
 public:
  std::vector<std::string> got;
  void note(const std::string& s) { got.push_back(s); }
  static std::string n(long long v) { return std::to_string(v); }
  // Names the window a handler was given by comparing pointers: "self" shows that the handle in
  // the message was turned back into this very object.
  std::string who(CWnd* w) const { return w == this ? "self" : w ? "other" : "none"; }
  void OnActivateApp(BOOL a, DWORD t) override { note("activateapp " + n(a) + " " + n(t)); }
  void OnCancelMode() override { note("cancelmode"); }
  void OnChildActivate() override { note("childactivate"); }
  void OnEndSession(BOOL e) override { note("endsession " + n(e)); }
  void OnIconEraseBkgnd(CDC* dc) override { note(std::string("iconerase ") + (dc ? "dc" : "none")); }
  // The menu handle is noted only as present or absent, since its value is an address that differs
  // from run to run. The clipboard handlers below do the same with their memory handles.
  void OnMenuSelect(UINT id, UINT f, HMENU m) override { note("menuselect " + n(id) + " " + n(f) + " " + n(m != nullptr)); }
  BOOL OnQueryEndSession() override { note("queryendsession"); return TRUE; }
  BOOL OnQueryNewPalette() override { note("querynewpalette"); return TRUE; }
  BOOL OnQueryOpen() override { note("queryopen"); return TRUE; }
  void OnWindowPosChanging(WINDOWPOS* p) override { note("poschanging " + n(p->cx)); }
  void OnWindowPosChanged(WINDOWPOS* p) override { note("poschanged " + n(p->cy)); }
  void OnChangeUIState(UINT a, UINT e) override { note("changeuistate " + n(a) + " " + n(e)); }
  void OnUpdateUIState(UINT a, UINT e) override { note("updateuistate " + n(a) + " " + n(e)); }
  BOOL OnNcActivate(BOOL a) override { note("ncactivate " + n(a)); return TRUE; }
  BOOL OnNcCreate(LPCREATESTRUCT cs) override { note("nccreate " + n(cs->cx)); return TRUE; }
  void OnNcPaint() override { note("ncpaint"); }
  void OnDeadChar(UINT c, UINT r, UINT f) override { note("deadchar " + n(c) + " " + n(r) + " " + n(f)); }
  // The returned 1 is MA_ACTIVATE, the ordinary answer to WM_MOUSEACTIVATE.
  int OnMouseActivate(CWnd* top, UINT hit, UINT msg) override {
    note("mouseactivate " + who(top) + " " + n(hit) + " " + n(msg));
    return 1;
  }
  void OnDestroyClipboard() override { note("destroyclipboard"); }
  void OnDrawClipboard() override { note("drawclipboard"); }
  void OnRenderAllFormats() override { note("renderall"); }
  void OnRenderFormat(UINT f) override { note("renderformat " + n(f)); }
  void OnHScrollClipboard(CWnd* w, UINT c, UINT p) override { note("hscrollclip " + who(w) + " " + n(c) + " " + n(p)); }
  void OnVScrollClipboard(CWnd* w, UINT c, UINT p) override { note("vscrollclip " + who(w) + " " + n(c) + " " + n(p)); }
  void OnPaintClipboard(CWnd* w, HGLOBAL h) override { note("paintclip " + who(w) + " " + n(h != nullptr)); }
  void OnSizeClipboard(CWnd* w, HGLOBAL h) override { note("sizeclip " + who(w) + " " + n(h != nullptr)); }
  void OnMDIActivate(BOOL on, CWnd* a, CWnd* d) override { note("mdiactivate " + n(on) + " " + who(a) + " " + who(d)); }
  void OnEnterMenuLoop(BOOL t) override { note("entermenuloop " + n(t)); }
  void OnExitMenuLoop(BOOL t) override { note("exitmenuloop " + n(t)); }
  void OnMoving(UINT side, LPRECT r) override { note("moving " + n(side) + " " + n(r->left)); }
  void OnNcLButtonDown(UINT h, CPoint p) override { nc("nclbuttondown", h, p); }
  void OnNcLButtonUp(UINT h, CPoint p) override { nc("nclbuttonup", h, p); }
  void OnNcLButtonDblClk(UINT h, CPoint p) override { nc("nclbuttondblclk", h, p); }
  void OnNcRButtonDown(UINT h, CPoint p) override { nc("ncrbuttondown", h, p); }
  void OnNcRButtonUp(UINT h, CPoint p) override { nc("ncrbuttonup", h, p); }
  void OnNcRButtonDblClk(UINT h, CPoint p) override { nc("ncrbuttondblclk", h, p); }
  void OnNcMButtonDown(UINT h, CPoint p) override { nc("ncmbuttondown", h, p); }
  void OnNcMButtonUp(UINT h, CPoint p) override { nc("ncmbuttonup", h, p); }
  void OnNcMButtonDblClk(UINT h, CPoint p) override { nc("ncmbuttondblclk", h, p); }
  void OnNcMouseMove(UINT h, CPoint p) override { nc("ncmousemove", h, p); }
  // Shared by the non-client mouse handlers, so that their notes have one form: name, hit-test
  // code, then the point.
  void nc(const char* what, UINT hit, CPoint p) { note(std::string(what) + " " + n(hit) + " " + n(p.x) + "," + n(p.y)); }
  DECLARE_MESSAGE_MAP()
};

// CTestView is named as the base map, so messages without an entry here, such as the painting and
// mouse messages, are still looked up in the map of the drawing view.
BEGIN_MESSAGE_MAP(CAllMessagesView, CTestView)
  ON_WM_ACTIVATEAPP()
  ON_WM_CANCELMODE()
  ON_WM_CHILDACTIVATE()
  ON_WM_ENDSESSION()
  ON_WM_ICONERASEBKGND()
  ON_WM_MENUSELECT()
  ON_WM_QUERYENDSESSION()
  ON_WM_QUERYNEWPALETTE()
  ON_WM_QUERYOPEN()
  ON_WM_WINDOWPOSCHANGING()
  ON_WM_WINDOWPOSCHANGED()
  ON_WM_CHANGEUISTATE()
  ON_WM_UPDATEUISTATE()
  ON_WM_NCACTIVATE()
  ON_WM_NCCREATE()
  ON_WM_NCPAINT()
  ON_WM_DEADCHAR()
  ON_WM_MOUSEACTIVATE()
  ON_WM_DESTROYCLIPBOARD()
  ON_WM_DRAWCLIPBOARD()
  ON_WM_RENDERALLFORMATS()
  ON_WM_RENDERFORMAT()
  ON_WM_HSCROLLCLIPBOARD()
  ON_WM_VSCROLLCLIPBOARD()
  ON_WM_PAINTCLIPBOARD()
  ON_WM_SIZECLIPBOARD()
  ON_WM_MDIACTIVATE()
  ON_WM_ENTERMENULOOP()
  ON_WM_EXITMENULOOP()
  ON_WM_MOVING()
  ON_WM_NCLBUTTONDOWN()
  ON_WM_NCLBUTTONUP()
  ON_WM_NCLBUTTONDBLCLK()
  ON_WM_NCRBUTTONDOWN()
  ON_WM_NCRBUTTONUP()
  ON_WM_NCRBUTTONDBLCLK()
  ON_WM_NCMBUTTONDOWN()
  ON_WM_NCMBUTTONUP()
  ON_WM_NCMBUTTONDBLCLK()
  ON_WM_NCMOUSEMOVE()
END_MESSAGE_MAP()

}  // namespace

// Posts one message for each row and compares the notes with the last column. This checks how
// every handler's parameters are unpacked from wParam and lParam, and that messages posted from
// one thread keep their order.
TEST_F(WindowObjectTest, PostedMessagesReachEachHandlerWithItsParameters) {
  CAllMessagesView v;
  ASSERT_TRUE(v.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, 10, 150, 60, 20, frame.m_hWnd, 22));
  ASSERT_TRUE(pumpUntilShown(v.PlatformView()));
  // Creating and showing the view sends messages of their own kind. Waiting until it is shown and
  // then clearing keeps those out of the comparison.
  v.got.clear();
  const WPARAM self = reinterpret_cast<WPARAM>(v.m_hWnd);
  // A posted message carries just the address of such a structure, so pos, cs and moved have to
  // stay alive until the queue has been pumped at the end of the test.
  WINDOWPOS pos = {};
  pos.cx = 31;
  pos.cy = 47;
  CREATESTRUCT cs = {};
  cs.cx = 55;
  RECT moved = {12, 0, 40, 20};
  // Only its address matters: it stands in for a menu or memory handle that is not null.
  int block = 0;
  const LPARAM selfL = LPARAM(self), posL = reinterpret_cast<LPARAM>(&pos), blockL = reinterpret_cast<LPARAM>(&block);
  struct Row {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    const char* handled;
  };
  // MAKELONG puts its first argument in the low word, so MAKELONG(101, 0x80) arrives as 101 and
  // 128. The symbolic values show up as numbers: HTCAPTION is 2, HTMINBUTTON 8, HTGROWBOX 4 and
  // WM_LBUTTONDOWN 513. For WM_MDIACTIVATE, lParam names the window being activated; as that is
  // the view itself, the handler's first argument is 1.
  const Row rows[] = {
      {WM_ACTIVATEAPP, 1, 77, "activateapp 1 77"},
      {WM_CANCELMODE, 0, 0, "cancelmode"},
      {WM_CHILDACTIVATE, 0, 0, "childactivate"},
      {WM_ENDSESSION, 1, 0, "endsession 1"},
      {WM_ICONERASEBKGND, 0, 0, "iconerase none"},
      {WM_MENUSELECT, MAKELONG(101, 0x80), blockL, "menuselect 101 128 1"},
      {WM_QUERYENDSESSION, 0, 0, "queryendsession"},
      {WM_QUERYNEWPALETTE, 0, 0, "querynewpalette"},
      {WM_QUERYOPEN, 0, 0, "queryopen"},
      {WM_WINDOWPOSCHANGING, 0, posL, "poschanging 31"},
      {WM_WINDOWPOSCHANGED, 0, posL, "poschanged 47"},
      {WM_CHANGEUISTATE, MAKELONG(2, 1), 0, "changeuistate 2 1"},
      {WM_UPDATEUISTATE, MAKELONG(1, 2), 0, "updateuistate 1 2"},
      {WM_NCACTIVATE, 1, 0, "ncactivate 1"},
      {WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs), "nccreate 55"},
      {WM_NCPAINT, 0, 0, "ncpaint"},
      {WM_DEADCHAR, 0x5E, MAKELONG(1, 0x29), "deadchar 94 1 41"},
      {WM_MOUSEACTIVATE, self, MAKELONG(HTCAPTION, WM_LBUTTONDOWN), "mouseactivate self 2 513"},
      {WM_DESTROYCLIPBOARD, 0, 0, "destroyclipboard"},
      {WM_DRAWCLIPBOARD, 0, 0, "drawclipboard"},
      {WM_RENDERALLFORMATS, 0, 0, "renderall"},
      {WM_RENDERFORMAT, 13, 0, "renderformat 13"},
      {WM_HSCROLLCLIPBOARD, self, MAKELONG(4, 9), "hscrollclip self 4 9"},
      {WM_VSCROLLCLIPBOARD, 0, MAKELONG(5, 8), "vscrollclip none 5 8"},
      {WM_PAINTCLIPBOARD, self, blockL, "paintclip self 1"},
      {WM_SIZECLIPBOARD, self, 0, "sizeclip self 0"},
      {WM_MDIACTIVATE, 0, selfL, "mdiactivate 1 self none"},
      {WM_ENTERMENULOOP, 1, 0, "entermenuloop 1"},
      {WM_EXITMENULOOP, 0, 0, "exitmenuloop 0"},
      {WM_MOVING, WMSZ_LEFT, reinterpret_cast<LPARAM>(&moved), "moving 1 12"},
      {WM_NCLBUTTONDOWN, HTCAPTION, MAKELONG(3, 4), "nclbuttondown 2 3,4"},
      {WM_NCLBUTTONUP, HTCAPTION, MAKELONG(5, 6), "nclbuttonup 2 5,6"},
      {WM_NCLBUTTONDBLCLK, HTCAPTION, MAKELONG(7, 8), "nclbuttondblclk 2 7,8"},
      {WM_NCRBUTTONDOWN, HTMINBUTTON, MAKELONG(1, 2), "ncrbuttondown 8 1,2"},
      {WM_NCRBUTTONUP, HTMINBUTTON, MAKELONG(2, 3), "ncrbuttonup 8 2,3"},
      {WM_NCRBUTTONDBLCLK, HTMINBUTTON, MAKELONG(3, 4), "ncrbuttondblclk 8 3,4"},
      {WM_NCMBUTTONDOWN, HTGROWBOX, MAKELONG(4, 5), "ncmbuttondown 4 4,5"},
      {WM_NCMBUTTONUP, HTGROWBOX, MAKELONG(5, 6), "ncmbuttonup 4 5,6"},
      {WM_NCMBUTTONDBLCLK, HTGROWBOX, MAKELONG(6, 7), "ncmbuttondblclk 4 6,7"},
      {WM_NCMOUSEMOVE, HTCAPTION, MAKELONG(9, 10), "ncmousemove 2 9,10"},
  };
  std::vector<std::string> expected;
  for (const Row& r : rows) {
    // Everything is posted before the first pump, so the queue order alone decides the order of
    // the notes.
    ASSERT_TRUE(v.PostMessage(r.message, r.wParam, r.lParam)) << r.handled;
    expected.push_back(r.handled);
  }
  ASSERT_TRUE(pumpUntil([&] { return v.got.size() >= expected.size(); }));
  EXPECT_EQ(expected, v.got);
}

// The window's bounds event covers both dragging and resizing, and the difference lies in the two
// rectangles. Here the left edge goes from 40 to 70 while the size stays 240 x 180, so the child's
// handler must hear of a move with the new left edge 70.
TEST_F(WindowObjectTest, AWindowDraggedWithoutResizingIsMovingNotSizing) {
  CAllMessagesView v;
  ASSERT_TRUE(v.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, 10, 150, 60, 20, frame.m_hWnd, 23));
  ASSERT_TRUE(pumpUntilShown(v.PlatformView()));
  v.got.clear();
  plat::Window* w = frame.PlatformWindow();
  // The event is made and sent by hand, so the test holds the reference and gives it back after
  // sending.
  plat::Event* e = plat::Event::create(plat::kEventClassWindow, plat::kEventWindowBoundsChanging, plat::currentEventTime());
  e->set(plat::kEventParamDirectObject, plat::typeWindowRef, w->handle());
  e->set(plat::kEventParamPreviousBounds, plat::typeHIRect, plat::makeRect(40, 40, 240, 180));
  e->set(plat::kEventParamCurrentBounds, plat::typeHIRect, plat::makeRect(70, 40, 240, 180));
  plat::sendEventToEventTarget(e, w->target());
  e->release();
  EXPECT_EQ((std::vector<std::string>{"moving 0 70"}), v.got);
}

// Setting a timer with an id already in use replaces it. The two KillTimer calls show this: the
// first finds a timer, and the second finds none, so no duplicate had been left running.
TEST_F(WindowObjectTest, WindowTimersPostTimerMessages) {
  EXPECT_EQ(3u, view.SetTimer(3, 10, nullptr));
  EXPECT_EQ(3u, view.SetTimer(3, 10, nullptr));  // replaces the first
  pumpUntil([&] { return view.log.size() >= 2; });
  EXPECT_TRUE(view.KillTimer(3));
  EXPECT_FALSE(view.KillTimer(3));
  ASSERT_GE(view.log.size(), 2u);
  EXPECT_EQ("timer 3", view.log[0]);
}

TEST_F(WindowObjectTest, AFailedCreationLeavesNoHandleOrChildBehind) {
  CTestView failing;
  // Makes OnCreate refuse, so creation has to be undone: no handle in the object, no entry in the
  // parent's list of children, and nothing found under the id 11.
  failing.failCreate = true;
  EXPECT_FALSE(failing.CreateEx(0, nullptr, nullptr, WS_CHILD, 0, 0, 10, 10, frame.m_hWnd, 11));
  EXPECT_EQ(nullptr, failing.m_hWnd);
  EXPECT_EQ(0u, frame.GetChildren().count(11));
  EXPECT_EQ(nullptr, ::GetDlgItem(frame.m_hWnd, 11));
  // A plain window object makes no platform object.
  CWnd plain;
  EXPECT_FALSE(plain.CreateEx(0, nullptr, nullptr, WS_CHILD, 0, 0, 10, 10, frame.m_hWnd, 12));
}

// Covers the Win32 scroll functions in three situations: on a scroll-bar control, on a data
// browser that owns its bars, and on windows that have no bars. The views are made directly with
// the platform layer, so the test also disposes of them.
TEST_F(WindowObjectTest, ScrollBarFunctionsUseTheControlValueAndTheDataBrowsersBars) {
  plat::View* root = frame.PlatformWindow()->contentView();
  plat::View* bar = plat::View::create(root, plat::makeRect(0, 0, 15, 100));
  bar->setKind(plat::fourCC("sbar"));
  bar->setMaximum(1000);
  int changes = 0;
  static const plat::EventTypeSpec kChanged[] = {{plat::kEventClassControl, plat::kEventControlValueFieldChanged}};
  bar->target()->installHandler(
      [](plat::EventHandlerCallRef, plat::Event*, void* n) -> int32_t {
        // The handler captures nothing, as it is passed as a plain function with a data pointer;
        // the counter therefore comes in through that pointer.
        ++*static_cast<int*>(n);
        return plat::kNoErr;
      },
      kChanged, 1, &changes);
  HWND hb = HandleOf(bar->handle());
  // The answer is 1 for success, not the previous position that Win32 would give.
  EXPECT_EQ(1, SetScrollPos(hb, SB_CTL, 250, TRUE));
  EXPECT_EQ(250, GetScrollPos(hb, SB_CTL));
  EXPECT_EQ(1, SetScrollPos(hb, SB_CTL, 5000, TRUE));  // kept within the range
  EXPECT_EQ(1000, GetScrollPos(hb, SB_CTL));
  SetScrollPos(hb, SB_CTL, 1000, TRUE);  // no change, no report
  bar->setMaximum(500);                  // the range moves the value
  EXPECT_EQ(500, GetScrollPos(hb, SB_CTL));
  // The three reports are 0 to 250, 250 to 1000 (5000 is cut to the maximum) and 1000 to 500 when
  // the range shrinks. Setting 1000 a second time changes nothing and adds none.
  EXPECT_EQ(3, changes);
  EXPECT_EQ(1, SetScrollPos(frame.m_hWnd, SB_VERT, 7, TRUE));  // a window keeps no position
  EXPECT_EQ(0, GetScrollPos(frame.m_hWnd, SB_VERT));

  // A data browser answers the range of its own bar of that direction,
  // told apart by the scroll bars' thickness.
  plat::View* browser = plat::View::create(root, plat::makeRect(20, 0, 100, 100));
  browser->setKind(plat::fourCC("datb"));
  // A decoy: a child of the browser with a range of its own but not the scroll-bar kind. If the
  // search went by position or size alone, its 99 would turn up in the results.
  plat::View* plain = plat::View::create(browser, plat::makeRect(0, 0, 15, 15));
  plain->setMaximum(99);
  // The vertical bar is 15 wide and the horizontal one below is 11 high, so the two differ in
  // thickness as well as in direction.
  plat::View* vert = plat::View::create(browser, plat::makeRect(85, 0, 15, 85));
  vert->setKind(plat::fourCC("sbar"));
  vert->setMaximum(80);
  plat::View* horz = plat::View::create(browser, plat::makeRect(0, 89, 85, 11));
  horz->setKind(plat::fourCC("sbar"));
  horz->setMaximum(60);
  // A minimum other than zero shows that the lower end is really read from the bar and not just
  // set to 0.
  horz->setMinimum(5);
  plat::View* empty = plat::View::create(root, plat::makeRect(0, 110, 50, 50));
  empty->setKind(plat::fourCC("datb"));
  struct RangeCase {
    plat::View* view;
    int bar;
    BOOL result;
    int min, max;
  } cases[] = {
      {browser, SB_VERT, TRUE, 0, 80}, {browser, SB_HORZ, TRUE, 5, 60},
      {bar, SB_VERT, FALSE, 0, 0},     // not a data browser: zeros
      {empty, SB_VERT, FALSE, -1, -1},  // a data browser without bars: untouched
  };
  for (const RangeCase& c : cases) {
    // Starting at -1 separates the two ways of failing: a view that is no data browser writes
    // zeros, and a browser without bars leaves both values alone.
    int lo = -1, hi = -1;
    EXPECT_EQ(c.result, GetScrollRange(HandleOf(c.view->handle()), c.bar, &lo, &hi)) << c.bar;
    EXPECT_EQ(c.min, lo);
    EXPECT_EQ(c.max, hi);
  }
  int lo = -1;
  // The browser does have a vertical bar, but without a place for the maximum the call fails.
  EXPECT_FALSE(GetScrollRange(HandleOf(browser->handle()), SB_VERT, &lo, nullptr));
  // Showing a bar is refused, while hiding one is reported as done.
  EXPECT_FALSE(ShowScrollBar(hb, SB_HORZ, TRUE));
  EXPECT_TRUE(ShowScrollBar(hb, SB_HORZ, FALSE));

  // A window object without scroll-bar controls.
  EXPECT_EQ(1, view.SetScrollPos(SB_VERT, 5));
  EXPECT_EQ(0, view.GetScrollPos(SB_VERT));
  EXPECT_EQ(0, view.GetScrollLimit(SB_VERT));
  CRect r(1, 2, 3, 4);
  view.RepositionBars(0, 0xFFFF, 0, 0, &r);  // laying out: nothing to do
  EXPECT_EQ(CRect(1, 2, 3, 4), r);
  // This query, made with the last argument FALSE, gives an empty rectangle, as there are no bars
  // that would take up room. The next one, with the default, gives the whole client area of 160 x
  // 120.
  view.RepositionBars(0, 0xFFFF, 0, 0x8001, &r, nullptr, FALSE);
  EXPECT_EQ(CRect(0, 0, 0, 0), r);
  view.RepositionBars(0, 0xFFFF, 0, 1, &r);
  EXPECT_EQ(CRect(0, 0, 160, 120), r);
  // The frame outlives this test, and the handler on bar holds the address of the local counter.
  // Disposing of the views here keeps a later value change from writing to a variable that is
  // gone.
  browser->dispose();
  bar->dispose();
  empty->dispose();
}

// Texts are stored with a bare CR as the line end, so the LF of a CRLF pair disappears, and they
// are read back as UTF-8. The first half uses the window's title, the second half a view whose
// kind is set by hand.
TEST_F(WindowObjectTest, WindowTextsKeepCRAndReadTheApplicationEncoding) {
  frame.SetWindowText("Score\r\nOne");
  CString text;
  frame.GetWindowTextA(text);
  EXPECT_EQ("Score\rOne", std::string(text));
  // Room for five characters and the terminating zero: the text is cut to "Score", and the
  // returned 5 does not count the zero.
  char buffer[6];
  EXPECT_EQ(5, frame.GetWindowTextA(buffer, sizeof buffer));
  EXPECT_STREQ("Score", buffer);
  EXPECT_EQ(0, frame.GetWindowTextLengthA());  // windows report no length
  // The byte 0x8E cannot stand alone in UTF-8. Read in the application's encoding it is an
  // accented e, which comes back as the two bytes C3 A9.
  AfxSetWindowText(frame.m_hWnd, "caf\x8E");   // not UTF-8: the application's encoding
  frame.GetWindowTextA(text);
  EXPECT_EQ("caf\xC3\xA9", std::string(text));

  view.m_kind = plat::fourCC("STTC");
  view.SetWindowText("caf\x8E\r\n");
  view.GetWindowTextA(text);
  EXPECT_EQ("caf\xC3\xA9\r", std::string(text));
  // The length counts bytes of the converted text: three letters, two bytes for the accented e and
  // one CR.
  EXPECT_EQ(6, view.GetWindowTextLengthA());
  // With the kind taken away the same view reports no length, so the answer depends on m_kind.
  view.m_kind = 0;
  EXPECT_EQ(0, view.GetWindowTextLengthA());
}

// The first half checks that GetDC hands out one shared object with a count of its users. The
// second half draws into a bitmap through a CDC made for the view and reads the result from the
// pixels.
TEST_F(WindowObjectTest, DeviceContextsAreSharedAndFollowTheWindowsClientAreaAndOpacity) {
  CDC* dc = view.GetDC();
  ASSERT_NE(nullptr, dc);
  EXPECT_EQ(dc, view.GetDC());
  CBrush blue(RGB(0, 0, 255));
  CRect box(5, 5, 25, 25);
  dc->FillRect(&box, &blue);
  // GetDC was called twice, so two releases are needed. The first leaves the cached object in
  // place, and after the second dc must not be used any more.
  EXPECT_TRUE(view.ReleaseDC(dc));  // one user left
  EXPECT_EQ(dc, view.m_pCachedDC);
  EXPECT_TRUE(view.ReleaseDC(dc));  // the last one ends the drawing
  EXPECT_EQ(nullptr, view.m_pCachedDC);
  EXPECT_FALSE(view.ReleaseDC(nullptr));
  CWnd unattached;
  EXPECT_EQ(nullptr, unattached.GetDC());

  // A device context made for the view knows its client area (160 x 120)
  // as the bounds of its clip region, and draws with the opacity its view
  // stores.
  float half = 0.5f;
  // The property holds an integer, so the opacity travels as the bit pattern of the float and not
  // as a converted number: 0.5 is stored as 0x3F000000, whereas a conversion would have made it 0.
  uint32_t bits = 0;
  std::memcpy(&bits, &half, sizeof bits);
  ASSERT_TRUE(plat::setProperty(PlatHandle(view.m_hView), plat::fourCC("ORKN"), plat::fourCC("MVTr"), intptr_t(bits)));
  // The bitmap is larger than the view's 160 x 120 and starts out all zero, so drawing beyond the
  // client area would be visible. The context draws straight into this memory, which must outlive
  // it.
  std::vector<uint8_t> px(200 * 200 * 4, 0);
  plat::GraphicsContext* gc = plat::GraphicsContext::CreateBitmap(px.data(), 200, 200, 200 * 4);
  ASSERT_NE(nullptr, gc);
  {
    CDC windowDC(&view, AfxHdcFromContext(gc));
    CRect clip;
    windowDC.GetClipBox(&clip);
    EXPECT_EQ(CRect(0, 0, 160, 120), clip);
    CRect all(0, 0, 200, 200);
    // Intersecting can only shrink a clip region. The larger rectangle leaves it at 160 x 120, so
    // the red fill of 200 x 200 is still cut at the client area.
    windowDC.IntersectClipRect(&all);
    CBrush red(RGB(255, 0, 0));
    windowDC.FillRect(&all, &red);
  }
  // The CDC is destroyed at the end of the block above, before the context is flushed, read and
  // released.
  gc->flush();
  auto alphaAt = [&](int x, int y) { return int(px[(size_t(y) * 200 + x) * 4 + 3]); };
  // Half of 255 is 127.5, hence about 128 inside the client area. Column 180 lies to the right of
  // its edge at 160 and keeps the initial 0.
  EXPECT_NEAR(128, alphaAt(10, 100), 2);
  EXPECT_EQ(0, alphaAt(180, 100));
  gc->release();
}

TEST_F(WindowObjectTest, EachIdlePeriodBringsOneUpdatePassToTheMainWindowAndItsChildren) {
  // The update pass goes from the main window down to its children, so without a main window
  // neither counter would move.
  AfxGetModuleState()->m_pMainWnd = &frame;
  ASSERT_TRUE(app->InstallIdleTimer());
  ASSERT_TRUE(pumpUntil([&] { return frame.idlePasses >= 1; }));
  // The child has been reached exactly as often as the frame: the one pass covers both.
  EXPECT_EQ(1, view.idlePasses);
  // Idle on: the second idle call finds nothing more to do and ends the
  // period's work without a further pass.
  ASSERT_TRUE(pumpUntil([&] { return app->m_nIdleCount < 0; }));
  EXPECT_EQ(1, frame.idlePasses);
  plat::EventLoop::main()->noteUserEvent();  // a key or a click ends the idle period
  ASSERT_TRUE(pumpUntil([&] { return frame.idlePasses >= 2; }));
  EXPECT_EQ(2, view.idlePasses);
}

// Calls the installed action procedure directly with part codes, as the toolkit does while the
// mouse is held on a part. Codes 22 and 129 become commands 11026 and 11028, which lie in the
// range that the view's map sends to OnPart. Code 5 produces no command.
TEST_F(WindowObjectTest, TheActionProcedureTurnsTrackedPartsIntoCommands) {
  view.SetControlAction();
  view.SetControlAction();
  // The second SetControlAction changes nothing: the flag stays 1 and the procedure is in place
  // once.
  EXPECT_EQ(1, view.m_actionInstalled);
  plat::View* v = view.PlatformView();
  ASSERT_EQ(&CWnd::WndActionProc, v->actionProc());
  v->actionProc()(v, 22);   // page up
  v->actionProc()(v, 129);  // the thumb
  v->actionProc()(v, 5);    // not a tracked part
  EXPECT_EQ((std::vector<std::string>{"command 11026", "command 11028"}), view.log);
}

// AfxCancelModes sends the closing message to the combo box with the focus, unless the window
// passed in is that combo box. Of the three calls just the middle one qualifies, so the log ends
// with a single entry.
TEST_F(WindowObjectTest, CancellingModesClosesTheFocusedComboBoxList) {
  CTestView combo;
  combo.m_kind = plat::fourCC("Comb");
  ASSERT_TRUE(combo.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 60, 20, frame.m_hWnd, 12));
  combo.PlatformView()->setKind(plat::fourCC("popb"));
  EXPECT_TRUE(_AfxIsComboBoxControl(combo.m_hWnd, 0));
  EXPECT_FALSE(_AfxIsComboBoxControl(view.m_hWnd, 0));
  plat::Window* w = frame.PlatformWindow();
  // The focus is looked up in two steps, the window that has the user's focus and then the view
  // focused in it, so the test sets both.
  plat::Window::setUserFocusWindow(w);
  w->setKeyboardFocus(combo.PlatformView(), -1);
  AfxCancelModes(combo.m_hWnd);  // the receiver itself has the focus
  AfxCancelModes(frame.m_hWnd);
  w->setKeyboardFocus(view.PlatformView(), -1);
  AfxCancelModes(frame.m_hWnd);  // the focus is no combo box, nor is its parent
  EXPECT_EQ((std::vector<std::string>{"dropdown 0"}), combo.log);

  // Removes WS_VISIBLE and adds WS_DISABLED, leaving WS_CHILD as it was. The answer tells whether
  // the style changed, so the same call made again returns FALSE.
  EXPECT_TRUE(_AfxModifyStyle(view.m_hWnd, GWL_STYLE, WS_VISIBLE, WS_DISABLED, 0));
  EXPECT_EQ(LONG(WS_CHILD | WS_DISABLED), GetWindowLong(view.m_hWnd, GWL_STYLE));
  EXPECT_FALSE(_AfxModifyStyle(view.m_hWnd, GWL_STYLE, WS_VISIBLE, WS_DISABLED, 0));
  EXPECT_TRUE(_AfxCompareClassName(view.m_hWnd, ""));
  EXPECT_FALSE(_AfxCompareClassName(view.m_hWnd, "Button"));
}

TEST_F(WindowObjectTest, AViewDrawsOnceInItsOwnPlaceAndTakesOnlyItsOwnSize) {
  // Drawing the whole window draws the view once, at its own place: the
  // window's content must not hand its drawing context to the view's
  // handlers on the window's target.
  plat::View* content = frame.PlatformWindow()->contentView();
  // Compared as a difference, because the view has already been drawn an unknown number of times
  // since SetUp.
  int before = view.draws;
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(content->capture(&px, &w, &h));
  EXPECT_EQ(before + 1, view.draws);
  auto green = [&](int x, int y) {
    const uint8_t* q = &px[(size_t(y) * w + x) * 4];
    return q[0] < 10 && q[1] > 245 && q[2] < 10;
  };
  EXPECT_FALSE(green(5, 5));     // the window's corner, outside the view
  // The view's corner is at (20, 20), so this is its own point (100, 100), away from the black
  // mark.
  EXPECT_TRUE(green(20 + 100, 20 + 100));  // inside the view

  // Resizing the window resizes its content, not the view.
  view.sizes.clear();
  frame.MoveWindow(40, 40, 300, 260);
  view.MoveWindow(20, 20, 170, 130);
  // Every size the view is told comes before the window's content has its
  // new size.
  CRect client;
  frame.GetClientRect(&client);
  // The window system may apply the new size later, so the capture is repeated until both
  // dimensions agree with the client area. By then the resizing has gone through, and a wrong size
  // sent to the view would be in the list.
  ASSERT_TRUE(pumpUntil([&] { return content->capture(&px, &w, &h) && w == client.Width() && h == client.Height(); }))
      << "the window never took its new size";
  ASSERT_FALSE(view.sizes.empty());
  // All recorded sizes are checked and not just the last one, since a wrong size followed by the
  // right one would also be an error.
  for (const CSize& size : view.sizes) EXPECT_EQ(CSize(170, 130), size);
}

namespace {

// Window objects whose handlers throw when asked to: each kind of handler
// that the event bridge calls directly, and one that the toolkit reaches
// without the framework.
std::string g_throwIn;
// Throws only in the one place named by g_throwIn and passes the place along as the text of the
// exception. The names have to match the table in the test exactly, or the case would wait for an
// alert that never comes.
void maybeThrow(const char* where) {
  if (g_throwIn == where) throw std::runtime_error(where);
}

// The overrides do nothing except throw on request; they do not call the base class.
class CThrowingFrame : public CTestFrame {
 public:
  void OnSize(UINT, int, int) override { maybeThrow("frame size"); }
  void OnActivate(UINT, CWnd*, BOOL) override { maybeThrow("activate"); }
  void OnShowWindow(BOOL, UINT) override { maybeThrow("show"); }
  void OnClose() override { maybeThrow("close"); }
  DECLARE_MESSAGE_MAP()
};
// The map of CTestFrame has no entries for these four messages, so they are added here for the
// overrides to be called.
BEGIN_MESSAGE_MAP(CThrowingFrame, CTestFrame)
  ON_WM_SIZE()
  ON_WM_ACTIVATE()
  ON_WM_SHOWWINDOW()
  ON_WM_CLOSE()
END_MESSAGE_MAP()

class CThrowingView : public CTestView {
 public:
  void OnDraw(CDC*) override { maybeThrow("draw"); }
  void OnLButtonDown(UINT, CPoint) override { maybeThrow("button down"); }
  void OnLButtonUp(UINT, CPoint) override { maybeThrow("button up"); }
  void OnMouseMove(UINT, CPoint) override { maybeThrow("move"); }
  void OnSize(UINT, int, int) override { maybeThrow("view size"); }
  void OnDestroy() override { maybeThrow("destroy"); }
  void OnTimer(UINT_PTR) override { maybeThrow("timer"); }
  DECLARE_MESSAGE_MAP()
};
// Just two entries are new. The other overrides are reached through the inherited entries of
// CTestView, because those call virtual functions.
BEGIN_MESSAGE_MAP(CThrowingView, CTestView)
  ON_WM_MOUSEMOVE()
  ON_WM_DESTROY()
END_MESSAGE_MAP()

}  // namespace

// Each case makes one handler throw, expects the stop alert, and then proves with an ordinary
// posted message that the event loop still works. The exception must be caught before it passes
// through toolkit code, whichever way the handler was reached.
TEST_F(WindowObjectTest, AnExceptionFromAnyHandlerShowsTheStopAlertAndTheLoopGoesOn) {
  CThrowingFrame tf;
  ASSERT_TRUE(tf.CreateEx(0, nullptr, "throwing", WS_VISIBLE, 300, 40, 200, 150, nullptr, 0));
  CThrowingView tv;
  ASSERT_TRUE(tv.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, 10, 10, 100, 80, tf.m_hWnd, 3));
  tf.PlatformWindow()->select();
  plat::View* v = tv.PlatformView();
  ASSERT_TRUE(pumpUntilShown(v));
  plat::Window* w = tf.PlatformWindow();
  // A handler of the platform's own, reached from the toolkit without the
  // framework's handler frames.
  static const plat::EventTypeSpec kDraw[] = {{plat::kEventClassControl, plat::kEventControlDraw}};
  v->target()->installHandler(
      [](plat::EventHandlerCallRef, plat::Event*, void*) -> int32_t {
        maybeThrow("toolkit");
        return plat::kEventNotHandledErr;
      },
      kDraw, 1, nullptr);
  // A view of its own for the destroy case, which disposes of the platform view under the object.
  // The C++ object remains and is deleted after the loop.
  CTestView* doomed = new CThrowingView;
  ASSERT_TRUE(doomed->CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 5, 5, tf.m_hWnd, 4));
  struct Case {
    const char* where;
    std::function<void()> act;
  } cases[] = {
      {"draw", [&] { std::vector<uint8_t> px; int a, b; v->capture(&px, &a, &b); }},
      {"toolkit", [&] { std::vector<uint8_t> px; int a, b; v->capture(&px, &a, &b); }},
      {"button down", [&] { plat::synthesizeMouse(v, plat::MouseAction::kPress, plat::Point{5, 5}, 1); }},
      {"button up", [&] { plat::synthesizeMouse(v, plat::MouseAction::kRelease, plat::Point{5, 5}, 1); }},
      {"move", [&] { plat::synthesizeMouse(v, plat::MouseAction::kMove, plat::Point{6, 6}, 0); }},
      {"view size", [&] { tv.MoveWindow(10, 10, 90, 70); }},
      {"frame size", [&] { tf.MoveWindow(300, 40, 220, 160); }},
      {"activate", [&] { w->setActive(false); w->setActive(true); }},
      {"show", [&] { tf.ShowWindow(SW_HIDE); tf.ShowWindow(SW_SHOW); }},
      {"close", [&] { plat::synthesizeCloseRequest(w); }},
      {"destroy", [&] { doomed->PlatformView()->dispose(); }},
      {"timer", [&] { tv.SetTimer(1, 10, nullptr); }},
  };
  // The cases share the same windows and run in the order of the table, so the button is pressed
  // in one case before the next releases it.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    // Alerts left over from an earlier case must not be taken for the one expected now.
    plat::HeadlessAlerts::Reset();
    g_throwIn = c.where;
    c.act();
    EXPECT_TRUE(pumpUntil([] { return !plat::HeadlessAlerts::TakeShown().empty(); }))
        << "no stop alert";
    // Disarmed before anything else is pumped, since a redraw or another event could otherwise
    // throw a second time during the check that follows.
    g_throwIn.clear();
    // Matters for the timer case, whose timer would go on firing; in the other cases there is no
    // such timer to stop.
    tv.KillTimer(1);
    // The loop goes on: a posted message still arrives.
    size_t before = view.posted.size();
    // Goes to the view of the fixture, whose handlers do not throw, so its arrival says something
    // about the loop alone.
    ASSERT_TRUE(view.PostMessage(WM_USER + 7, 0, 1));
    ASSERT_TRUE(pumpUntil([&] { return view.posted.size() > before; }));
  }
  delete doomed;
}

// Four threads post to a window's handle while the main thread creates, pumps and deletes 400
// windows in turn. There is no result to compare: the test passes when nothing crashes or hangs,
// which makes it most telling under a thread or address checker.
TEST_F(WindowObjectTest, PostsFromWorkersRaceSafelyWithWindowsBeingCreatedAndDestroyed) {
  // The handle the workers aim at. It is not cleared when a window is deleted, so posts to a
  // handle already destroyed are part of the test.
  std::atomic<HWND> current{nullptr};
  std::atomic<bool> stop{false};
  std::vector<std::thread> workers;
  // Each window gets a budget of posts that the workers spend while it is
  // pumped and destroyed: every creation and destruction is raced, and the
  // main thread's work stays bounded however slow the machine is.
  std::atomic<int> budget{0};
  for (int t = 0; t < 4; ++t)
    workers.emplace_back([&] {
      while (!stop.load()) {
        HWND h = current.load();
        int left = budget.load();
        // Takes one post from the budget only if no other thread has changed it since it was read.
        // A worker that loses this race yields and tries again, so the budget never falls below
        // zero. With 64 for each of 400 windows there are at most 25600 posts.
        if (h && left > 0 && budget.compare_exchange_weak(left, left - 1))
          ::PostMessageA(h, WM_USER + 7, 0, 0);
        else
          std::this_thread::yield();
      }
    });
  for (int i = 0; i < 400; ++i) {
    CTestView* v = new CTestView;
    ASSERT_TRUE(v->CreateEx(0, nullptr, nullptr, WS_CHILD, 0, 0, 10, 10, frame.m_hWnd, 100));
    current.store(v->m_hWnd);
    budget.store(64);
    // Delivers what has arrived so far. The workers go on posting during the deletion that
    // follows, which is the moment under test.
    pump(0);
    delete v;
  }
  // The workers refer to local variables of this test, so they have to be stopped and joined
  // before it returns. The last pump then clears out messages still queued for deleted windows.
  stop.store(true);
  for (auto& th : workers) th.join();
  pump(0);
}

TEST_F(WindowObjectTest, APostFromAWorkerTakesThePointerPositionLastKnownOnTheMainThread) {
  // A made-up movement over the view reports a position where the window
  // system's pointer is not; a worker must not ask the window system.
  plat::synthesizeMouse(view.PlatformView(), plat::MouseAction::kMove, plat::Point{7, 9}, 0);
  pump(0);
  // Joined at once, so the message is in the queue before the main thread looks for it.
  std::thread([&] { EXPECT_TRUE(::PostMessageA(view.m_hWnd, WM_USER + 8, 0, 0)); }).join();
  MSG m;
  // The range holds just this one message, so others that the movement may have queued for the
  // view are not picked up by mistake.
  ASSERT_TRUE(::PeekMessage(&m, view.m_hWnd, WM_USER + 8, WM_USER + 8, PM_REMOVE));
  // The position in a message is in screen coordinates; converted to the view's own it must be the
  // (7, 9) of the made-up movement.
  POINT p = m.pt;
  view.ScreenToClient(&p);
  EXPECT_EQ(7, p.x);
  EXPECT_EQ(9, p.y);
}

// Queued messages for a destroyed window are dropped, but a command is treated differently: it
// still goes to the main window, where the frame's map has an entry for 4321.
TEST_F(WindowObjectTest, AQueuedCommandForAWindowDestroyedMeanwhileTakesTheFallbackRoute) {
  AfxGetModuleState()->m_pMainWnd = &frame;
  CTestView* doomed = new CTestView;
  ASSERT_TRUE(doomed->CreateEx(0, nullptr, nullptr, WS_CHILD, 0, 0, 10, 10, frame.m_hWnd, 13));
  // An ordinary message in front of the command, so that dropping the one and rerouting the other
  // are seen together in the same queue.
  ASSERT_TRUE(doomed->PostMessage(WM_USER + 7, 5, 5));
  ASSERT_TRUE(doomed->PostMessage(WM_COMMAND, 4321, 0));
  delete doomed;
  ASSERT_TRUE(pumpUntil([&] { return frame.queuedCommands > 0; }));
  // Exactly one: the command must not be delivered twice by way of the fallback.
  EXPECT_EQ(1, frame.queuedCommands);
  EXPECT_TRUE(doomed != nullptr);
}

TEST_F(WindowObjectTest, ValidatingTakesBackAPendingRedraw) {
  // A second view beside the first, overlapping nothing: the window draws
  // what is pending in one pass, so once the witness has redrawn, a redraw
  // of the view still pending would have come too. An expose from the
  // server can arrive at any time and redraw both: try again when one did.
  // Without the validation every attempt draws.
  CTestView witness;
  // Ends at (230, 175), which fits the frame's 240 x 180, and starts to the right of and below the
  // first view, which ends at (180, 140).
  ASSERT_TRUE(witness.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, 190, 145, 40, 30, frame.m_hWnd, 10));
  // Forces one redraw of the witness and waits for it. Afterwards a redraw of the other view that
  // was still pending would have been carried out too, so its counter can be trusted.
  auto settle = [&] {
    const int seen = witness.draws;
    witness.Invalidate();
    return pumpUntil([&] { return witness.draws > seen; });
  };
  bool heldBack = false;
  for (int attempt = 0; attempt < 3 && !heldBack; ++attempt) {
    ASSERT_TRUE(settle()) << "the witness never redrew";
    const int before = view.draws;
    view.Invalidate();
    // Takes back the invalidation of the whole view before the loop has run. The second half of
    // the attempt does the same for a part of 50 x 50.
    EXPECT_TRUE(view.RedrawWindow(nullptr, nullptr, RDW_VALIDATE));
    ASSERT_TRUE(settle());
    const bool wholeHeldBack = view.draws == before;
    CRect part(0, 0, 50, 50);
    view.InvalidateRect(&part);
    EXPECT_TRUE(view.RedrawWindow(&part, nullptr, RDW_VALIDATE));
    ASSERT_TRUE(settle());
    // Both halves must hold in the same attempt, and one good attempt out of three is enough.
    heldBack = wholeHeldBack && view.draws == before;
  }
  EXPECT_TRUE(heldBack);
  // The counter-check: an invalidation that is not taken back does draw the view. Without it, a
  // view that had stopped drawing altogether would pass the loop above.
  const int before = view.draws;
  view.Invalidate();
  EXPECT_TRUE(pumpUntil([&] { return view.draws > before; }));
}

TEST_F(WindowObjectTest, TranslatingAKeyWithoutItsEventTypesTheLayoutsCharacter) {
  // No key event is being handled: the character comes from the keyboard
  // layout, keypad keys included.
  struct {
    UINT vk;
    WPARAM ch;
  } cases[] = {{'A', 'a'}, {'7', '7'}, {0x0D /* return */, '\r'}, {0x6A /* multiply */, '*'}, {0x6B /* add */, '+'},
               {0x67 /* keypad 7 */, '7'}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.vk);
    // A key-down message filled in by hand, with a repeat count of 1 as its lParam. It is given
    // straight to TranslateMessage and never queued.
    MSG key = {view.m_hWnd, WM_KEYDOWN, c.vk, 1, 0, {0, 0}};
    EXPECT_TRUE(TranslateMessage(&key));
    MSG ch;
    // The character is posted to the queue, not returned. Removing it here makes sure that the
    // next case reads its own character.
    ASSERT_TRUE(::PeekMessage(&ch, view.m_hWnd, WM_CHAR, WM_CHAR, PM_REMOVE));
    EXPECT_EQ(c.ch, ch.wParam);
  }
}

namespace {

// A view whose map asks for the cursor, hit-test, mouse-leave and sizing
// events and the control notifications, and records what reaches it.
class CSlotView : public CTestView {
 public:
  std::vector<std::string> got;
  // What OnNcHitTest answers, so that a test can pretend that the point lies in another part of
  // the window, such as the caption.
  LRESULT hitAnswer = HTCLIENT;
  LRESULT OnNcHitTest(CPoint) override {
    got.push_back("hit test");
    return hitAnswer;
  }
  BOOL OnSetCursor(CWnd*, UINT hit, UINT) override {
    got.push_back("cursor " + std::to_string(hit));
    return TRUE;
  }
  void OnMouseLeave() override { got.push_back("leave"); }
  // Changes the rectangle it is given, as a WM_SIZING handler may. The odd width of 123 makes it
  // easy to see whether the change finds its way back into the event.
  void OnSizing(UINT edge, LPRECT r) override {
    got.push_back("sizing " + std::to_string(edge));
    r->right = r->left + 123;
  }
  void OnControlClick(HWND, CPoint) override { got.push_back("click"); }
  void OnControlSelChanged(int index) override { got.push_back("selection " + std::to_string(index)); }
  void OnControlValueFieldChanged() override { got.push_back("value"); }
  void OnControlSetData() override { got.push_back("set data"); }
  void OnTextFieldDidChange() override { got.push_back("text changed"); }
  void OnTextFieldAccepted() override { got.push_back("text accepted"); }
  DECLARE_MESSAGE_MAP()
};
// The ON_MAC_EVENT entries name an event but no function; what they ask for arrives in the virtual
// functions overridden above. The mouse-leave and sizing entries are written out in full with
// their signature and handler.
BEGIN_MESSAGE_MAP(CSlotView, CTestView)
  ON_WM_SETCURSOR()
  ON_WM_NCHITTEST()
  {WM_MOUSELEAVE, 0, 0, 0, AfxSig_v_v, AFX_PMSG_CAST(void (CWnd::*)(), &ThisClass::OnMouseLeave)},
  {WM_SIZING, 0, 0, 0, AfxSig_v_wl51, AFX_PMSG_CAST(void (CWnd::*)(UINT, LPRECT), &ThisClass::OnSizing)},
  ON_MAC_EVENT(WM_MAC_CONTROLCLICK)
  ON_MAC_EVENT(WM_MAC_CONTROLSETDATA)
  ON_MAC_EVENT(WM_MAC_VALUEFIELDCHANGED)
  ON_MAC_EVENT(WM_MAC_COMBOITEMSELECTED)
  ON_MAC_EVENT(WM_MAC_SELCHANGED)
  ON_MAC_EVENT(WM_MAC_TEXTDIDCHANGE)
  ON_MAC_EVENT(WM_MAC_TEXTACCEPTED)
END_MESSAGE_MAP()

// An event naming a view (or a window) as its direct object.
plat::Event* eventFor(plat::FourCC cls, uint32_t kind, plat::Handle object, bool window = false) {
  plat::Event* e = plat::Event::create(cls, kind, plat::currentEventTime());
  // The parameter type must agree with the kind of handle: window says whether object belongs to a
  // window or to a view. The new event belongs to the caller, who normally passes it on to send.
  e->set(plat::kEventParamDirectObject, window ? plat::typeWindowRef : plat::typeViewRef, object);
  return e;
}

// Uses up the caller's reference. To read an answer out of the event afterwards, the caller has to
// retain it first and release it when done, as the hit-test and sizing steps below do.
int32_t send(plat::Event* e, plat::EventTarget* target) {
  int32_t r = plat::sendEventToEventTarget(e, target);
  e->release();
  return r;
}

}  // namespace

// Sends each kind of event by hand and checks what arrives in the handlers, clearing the record
// between the steps so that each comparison covers its own step alone.
TEST_F(WindowObjectTest, CursorHitTestLeaveSizingAndControlEntriesReceiveTheirEvents) {
  CSlotView slot;
  ASSERT_TRUE(slot.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, 10, 150, 60, 20, frame.m_hWnd, 21));
  ASSERT_TRUE(pumpUntilShown(slot.PlatformView()));
  plat::View* v = slot.PlatformView();
  plat::Window* w = frame.PlatformWindow();
  plat::Handle vh = v->handle();
  POINT inside = {5, 5};
  slot.ClientToScreen(&inside);
  // Events carry the mouse position in screen coordinates, so the view's point (5, 5) is converted
  // first.
  plat::Point global{double(inside.x), double(inside.y)};

  // Moving the mouse over it asks the hit-test code and the cursor.
  plat::synthesizeMouse(v, plat::MouseAction::kMove, plat::Point{5, 5}, 0);
  // The hit test comes first because its answer is passed on to the cursor handler: HTCLIENT is
  // the 1 in "cursor 1".
  EXPECT_EQ((std::vector<std::string>{"hit test", "cursor 1"}), slot.got);
  slot.got.clear();

  send(eventFor(plat::kEventClassControl, plat::kEventControlTrackingAreaExited, vh), v->target());
  EXPECT_EQ((std::vector<std::string>{"leave"}), slot.got);
  slot.got.clear();

  // The window's hit test: a caption answer makes the part the drag region.
  slot.hitAnswer = HTCAPTION;
  plat::Event* hit = eventFor(plat::kEventClassWindow, plat::kEventWindowHitTest, w->handle(), true);
  hit->set(plat::kEventParamMouseLocation, plat::typeHIPoint, global);
  // A second reference, because send gives up the first and the part code is read from the event
  // after that.
  hit->retain();
  EXPECT_EQ(plat::kNoErr, send(hit, w->target()));
  int16_t part = 0;
  EXPECT_TRUE(hit->get(plat::kEventParamWindowPartCode, plat::typeWindowPartCode, part));
  EXPECT_EQ(2, part);
  hit->release();
  slot.got.clear();

  // Dragging the right edge: the handler's rectangle becomes the bounds.
  plat::Event* sizing = eventFor(plat::kEventClassWindow, plat::kEventWindowBoundsChanging, w->handle(), true);
  // The left edge stays at 40 and the right one goes from 280 to 300. One moved edge means sizing,
  // and it is reported as 2, which is WMSZ_RIGHT.
  sizing->set(plat::kEventParamPreviousBounds, plat::typeHIRect, plat::makeRect(40, 40, 240, 180));
  sizing->set(plat::kEventParamCurrentBounds, plat::typeHIRect, plat::makeRect(40, 40, 260, 180));
  sizing->retain();
  send(sizing, w->target());
  plat::Rect now;
  EXPECT_TRUE(sizing->get(plat::kEventParamCurrentBounds, plat::typeHIRect, now));
  // The width asked for was 260. Finding 123 shows that the rectangle changed by the handler was
  // written back into the event.
  EXPECT_EQ(123, now.size.width);
  sizing->release();
  EXPECT_EQ((std::vector<std::string>{"sizing 2"}), slot.got);
  slot.got.clear();

  // Control notifications, for its own view only.
  plat::Event* click = eventFor(plat::kEventClassControl, plat::kEventControlClick, vh);
  click->set(plat::kEventParamMouseLocation, plat::typeHIPoint, global);
  send(click, v->target());
  send(eventFor(plat::kEventClassControl, plat::kEventControlSetData, vh), v->target());
  send(eventFor(plat::kEventClassControl, plat::kEventControlValueFieldChanged, vh), v->target());
  plat::Event* selected = eventFor(plat::kEventClassComboBox, plat::kEventComboBoxListItemSelected, vh);
  // Has the 64-bit type that belongs to typeCFIndex, the type under which the index is stored.
  int64_t index = 4;
  selected->set(plat::kEventParamComboBoxListSelectedItemIndex, plat::typeCFIndex, index);
  send(selected, v->target());
  send(eventFor(plat::kEventClassControl, plat::kEventControlSetData, view.PlatformView()->handle()),
       view.PlatformView()->target());  // another view's: not this one's
  // The text events concern the field being edited, so the view is given the focus before they are
  // sent.
  w->setKeyboardFocus(v, -1);
  plat::Window::setUserFocusWindow(w);
  send(eventFor(plat::kEventClassTextField, plat::kEventTextDidChange, vh), v->target());
  send(eventFor(plat::kEventClassTextField, plat::kEventTextAccepted, vh), v->target());
  // Six entries for seven events: the one sent to the other view must have left no trace here.
  EXPECT_EQ((std::vector<std::string>{"click", "set data", "value", "selection 4", "text changed", "text accepted"}),
            slot.got);
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
