// Input events as Win32 messages: an option-click becomes the right button
// and a control-click carries the right button's flag, a double click on a window without a double-click entry is
// two clicks, wheel turns carry their delta, axis flag and screen point,
// modifier keys arrive as key-down and key-up of their virtual keys, and a
// held key counts its repeats (skips without a display); a system hot key
// matches by key code and the same modifiers.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "framework/windows/CCmdTarget.h"
#include "framework/windows/CWinApp.h"
#include "framework/windows/CWnd.h"
#include "platform/events/Event.h"
#include "platform/events/EventLoop.h"
#include "platform/events/SymbolicHotKeys.h"
#include "platform/tests/EventPump.h"
#include "platform/windows/Application.h"
#include "platform/windows/Keys.h"
#include "platform/windows/SyntheticInput.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

using test_support::pumpUntil;

// A top-level window for the fixture. It ignores the parent passed in and makes its own platform
// window from the requested rectangle, left and top plus width and height.
class CInputFrame : public CWnd {
 public:
  BOOL CreateMacView(plat::Window*, const CRect& b, DWORD, LPCSTR, UINT) override {
    plat::Window* win = plat::Window::create(plat::Window::kDocumentWindow, plat::Window::kCloseBox,
                                             plat::makeRect(b.left, b.top, b.Width(), b.Height()));
    // A window that could not be made is reported as FALSE, before its handle is read.
    if (!win) return FALSE;
    m_hWindow = HandleOf(win->handle());
    return TRUE;
  }
};

// The child that receives the input. Its handlers turn each message into one line of text in log,
// so a test that compares the whole vector checks order and count as well as the values.
class CInputView : public CWnd {
 public:
  std::vector<std::string> log;
  BOOL CreateMacView(plat::Window* window, const CRect& b, DWORD, LPCSTR, UINT) override {
    // A child needs a window, because its platform view is put inside that window's content view.
    if (!window) return FALSE;
    plat::View* v = plat::View::create(window->contentView(), plat::makeRect(b.left, b.top, b.Width(), b.Height()));
    m_hView = HandleOf(v->handle());
    return TRUE;
  }
  void OnLButtonDown(UINT f, CPoint p) override { add("ldown", f, p); }
  void OnLButtonUp(UINT f, CPoint p) override { add("lup", f, p); }
  void OnRButtonDown(UINT f, CPoint p) override { add("rdown", f, p); }
  void OnRButtonUp(UINT f, CPoint p) override { add("rup", f, p); }
  // The delta is logged as it arrives, and the point is in screen coordinates, unlike the client
  // points of the button handlers. TRUE reports the turn as handled.
  BOOL OnMouseWheel(UINT f, short delta, CPoint p) override {
    log.push_back("wheel " + std::to_string(f) + " " + std::to_string(delta) + " " + std::to_string(p.x) + "," +
                  std::to_string(p.y));
    return TRUE;
  }
  void OnKeyDown(UINT c, UINT rep, UINT f) override {
    log.push_back("keydown " + std::to_string(c) + " " + std::to_string(rep) + " " + std::to_string(f));
  }
  void OnKeyUp(UINT c, UINT rep, UINT f) override {
    log.push_back("keyup " + std::to_string(c) + " " + std::to_string(rep) + " " + std::to_string(f));
  }
  // Shared by the four button handlers: name, flags, then the point, so flags 10 at (8, 9) on a
  // left press give "ldown 10 8,9".
  void add(const char* what, UINT f, CPoint p) {
    log.push_back(std::string(what) + " " + std::to_string(f) + " " + std::to_string(p.x) + "," + std::to_string(p.y));
  }
  DECLARE_MESSAGE_MAP()
};

// The map has no double-click entry on purpose: the click test expects the second press to arrive
// as another button-down, and an ON_WM_LBUTTONDBLCLK here would change that.
BEGIN_MESSAGE_MAP(CInputView, CWnd)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_RBUTTONDOWN()
  ON_WM_RBUTTONUP()
  ON_WM_MOUSEWHEEL()
  ON_WM_KEYDOWN()
  ON_WM_KEYUP()
END_MESSAGE_MAP()

class InputEventTest : public ::testing::Test {
 protected:
  // The order matters: the display is checked before any window is made, and the frame comes
  // before the view, which takes frame.m_hWnd as its parent.
  void SetUp() override {
    if (!plat::openDisplay()) GTEST_SKIP() << "no display";
    app = new CWinApp("input");
    app->InstallHandlers();
    ASSERT_TRUE(frame.CreateEx(0, nullptr, "input", WS_VISIBLE, 50, 50, 200, 160, nullptr, 0));
    ASSERT_TRUE(view.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, 10, 10, 150, 120, frame.m_hWnd, 5));
    frame.PlatformWindow()->select();
    // Synthesized keys are sent to the window, not to the view, so the view must hold the focus
    // for its key handlers to log them.
    frame.PlatformWindow()->setKeyboardFocus(view.PlatformView(), -1);
    ASSERT_TRUE(test_support::pumpUntilShown(view.PlatformView()));
  }
  // Runs after a skipped SetUp too; app is then still null and the delete does nothing.
  void TearDown() override {
    delete app;
    app = nullptr;
  }
  CWinApp* app = nullptr;
  // Declared before view, so the child is destroyed first and its parent after it.
  CInputFrame frame;
  CInputView view;
};

}  // namespace

TEST_F(InputEventTest, AnOptionClickIsARightClickAndADoubleClickWithoutItsEntryIsTwoClicks) {
  plat::View* v = view.PlatformView();
  using plat::MouseAction;
  plat::synthesizeMouse(v, MouseAction::kPress, plat::Point{4, 6}, 1, plat::kOptionKey);
  plat::synthesizeMouse(v, MouseAction::kRelease, plat::Point{4, 6}, 1, plat::kOptionKey);
  plat::synthesizeMouse(v, MouseAction::kPress, plat::Point{8, 9}, 1, plat::kControlKey);
  plat::synthesizeMouse(v, MouseAction::kRelease, plat::Point{8, 9}, 1, plat::kControlKey);
  plat::synthesizeMouse(v, MouseAction::kPress, plat::Point{20, 30}, 1);
  plat::synthesizeMouse(v, MouseAction::kRelease, plat::Point{20, 30}, 1);
  // A second press at the same point with no modifier; it must log the same "ldown 1 20,30" as the
  // first.
  plat::synthesizeMouse(v, MouseAction::kPress, plat::Point{20, 30}, 1);
  plat::synthesizeMouse(v, MouseAction::kRelease, plat::Point{20, 30}, 1);
  // Option-click: the right button; control-click with the primary button:
  // the right button's flag with the control flag (MK_CONTROL 8, MK_RBUTTON 2).
  std::vector<std::string> expected = {"rdown 1 4,6", "rup 0 4,6", "ldown 10 8,9", "lup 8 8,9",
                                       "ldown 1 20,30", "lup 0 20,30", "ldown 1 20,30", "lup 0 20,30"};
  // The wait ends once enough lines are in; the comparison after it then checks their content and
  // order.
  pumpUntil([&] { return view.log.size() >= expected.size(); });
  EXPECT_EQ(expected, view.log);
}

TEST_F(InputEventTest, WheelTurnsCarryDeltaAxisAndTheScreenPoint) {
  plat::View* v = view.PlatformView();
  plat::synthesizeWheel(v, plat::Point{15, 25}, 1);
  plat::synthesizeWheel(v, plat::Point{15, 25}, -1, true);
  pumpUntil([&] { return view.log.size() >= 2; });
  // The window's place on the screen is not fixed here, so the expected point is converted from
  // the view's client point (15, 25).
  POINT screen = {15, 25};
  view.ClientToScreen(&screen);
  std::string at = std::to_string(screen.x) + "," + std::to_string(screen.y);
  // Fatal on a mismatch, because the next lines index both entries.
  ASSERT_EQ(2u, view.log.size());
  EXPECT_EQ("wheel 0 1 " + at, view.log[0]);
  EXPECT_EQ("wheel 32768 -1 " + at, view.log[1]);  // 0x8000: the horizontal axis
}

TEST_F(InputEventTest, ModifierKeysAndHeldKeysArriveWithTheirCountsAndFlags) {
  plat::Window* w = frame.PlatformWindow();
  plat::synthesizeKey(w, plat::kKeyShift, true);
  plat::synthesizeKey(w, plat::kKeyShift, false);
  // A held key: down, two repeats, up.
  plat::synthesizeKey(w, plat::kKeyS, true);
  // Another down without an up between is a repeat. The count goes 0, 1, 2 and the release keeps
  // 2. Flag 16384 (0x4000) says the key was already down; the release adds 0x8000, giving 49152.
  // Key 16 is shift and 83 is S.
  plat::synthesizeKey(w, plat::kKeyS, true);
  plat::synthesizeKey(w, plat::kKeyS, true);
  plat::synthesizeKey(w, plat::kKeyS, false);
  std::vector<std::string> expected = {"keydown 16 0 0", "keyup 16 0 49152",
                                       "keydown 83 0 0", "keydown 83 1 16384", "keydown 83 2 16384",
                                       "keyup 83 2 49152"};
  pumpUntil([&] { return view.log.size() >= expected.size(); });
  EXPECT_EQ(expected, view.log);
}

// Uses no fixture, so it runs without a display.
TEST(SystemHotKeys, AKeyIsASystemHotKeyOnlyWithTheSameModifiersEnabledOrNot) {
  // The third value is the enabled flag. The entry for 122 is disabled and is still expected to
  // match.
  plat::setSymbolicHotKeys({{48, plat::kCmdKey, true}, {122, plat::kShiftKey, false}});
  struct Case {
    uint32_t code, modifiers;
    bool hotKey;
  };
  // Modifiers must be equal, not merely included: 48 fails with none and with command plus shift.
  // Code 49 is in no entry.
  for (const Case& c : {Case{48, plat::kCmdKey, true}, Case{48, 0, false},
                        Case{48, plat::kCmdKey | plat::kShiftKey, false},
                        Case{122, plat::kShiftKey, true}, Case{49, plat::kCmdKey, false}})
    EXPECT_EQ(CCmdTarget::MacIsSystemHotKey(c.code, c.modifiers), c.hotKey) << c.code << " " << c.modifiers;
  // An empty list replaces the earlier entries, so the pair that matched in the loop no longer
  // does, and no test entries are left behind.
  plat::setSymbolicHotKeys({});
  EXPECT_FALSE(CCmdTarget::MacIsSystemHotKey(48, plat::kCmdKey));
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
