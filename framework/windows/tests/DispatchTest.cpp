// The window procedure's special messages and reflection: commands eaten by
// a disabling update handler, notifications without a source, command kinds
// in window-message entries, and notifications a parent receives offered to
// the control's own map under the reflected numbers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/drawing/CDC.h"
#include "framework/windows/CCmdUI.h"
#include "framework/windows/CWnd.h"
#include "platform/graphics/GraphicsContext.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

constexpr UINT kReflect = 0xBC00;

// A control with reflected handlers.
class CReflectingControl : public CWnd {
 public:
  std::vector<std::string> log;
  HBRUSH OnReflectedColour(CDC*, UINT type) {
    log.push_back("colour " + std::to_string(type));
    return reinterpret_cast<HBRUSH>(uintptr_t(0xC0 + type));
  }
  void OnReflectedDraw(WPARAM, LPARAM l) {
    log.push_back("draw " + std::to_string(reinterpret_cast<DRAWITEMSTRUCT*>(l)->itemID));
  }
  void OnReflectedClick() { log.push_back("clicked"); }
  void OnReflectedNotify(NMHDR* hdr, LRESULT* result) {
    log.push_back("notify " + std::to_string(int(hdr->code)));
    *result = 42;
  }
  void OnReflectedScroll(UINT code, int pos, CScrollBar*) {
    log.push_back("scroll " + std::to_string(code) + " " + std::to_string(pos));
  }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CReflectingControl, CWnd)
  {kReflect + WM_CTLCOLOR, 0, 0, 0, AfxSig_hbr_DW, AFX_PMSG_CAST(HBRUSH (CWnd::*)(CDC*, UINT), &ThisClass::OnReflectedColour)},
  {kReflect + WM_DRAWITEM, 0, 0, 0, AfxSig_v_wl43, AFX_PMSG_CAST(void (CWnd::*)(WPARAM, LPARAM), &ThisClass::OnReflectedDraw)},
  {kReflect + WM_HSCROLL, 0, 0, 0, AfxSig_v_iiW, AFX_PMSG_CAST(void (CWnd::*)(UINT, int, CScrollBar*), &ThisClass::OnReflectedScroll)},
  {0xBD11 /* reflected WM_COMMAND */, 5, 0, 0, AfxSigCmd_v, AFX_PMSG_CAST(void (CCmdTarget::*)(), &ThisClass::OnReflectedClick)},
  {kReflect + WM_NOTIFY, UINT(uint16_t(-12)), 0, 0, AfxSigNotify_v, AFX_PMSG_CAST(void (CCmdTarget::*)(NMHDR*, LRESULT*), &ThisClass::OnReflectedNotify)},
END_MESSAGE_MAP()

// A window whose command 300 is disabled by its update handler and whose
// map holds entries of command kinds for window messages.
class CCommandWnd : public CWnd {
 public:
  int ran = 0;
  void OnRun() { ++ran; }
  void OnUpdateRun(CCmdUI* ui) { ui->Enable(FALSE); }
  void OnNothing() { ++ran; }
  void OnNote(NMHDR*, LRESULT* result) { *result = 5; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCommandWnd, CWnd)
  ON_COMMAND(300, OnRun)
  ON_UPDATE_COMMAND_UI(300, OnUpdateRun)
  ON_COMMAND(301, OnRun)
  ON_NOTIFY(-12, 77, OnNote)
  {WM_USER + 31, 0, 0, 0, 53, AFX_PMSG_CAST(void (CCmdTarget::*)(), &ThisClass::OnNothing)},
  {WM_USER + 32, 0, 0, 0, 61, AFX_PMSG_CAST(void (CCmdTarget::*)(), &ThisClass::OnNothing)},
  {WM_USER + 33, 0, 0, 0, 70, AFX_PMSG_CAST(void (CCmdTarget::*)(), &ThisClass::OnNothing)},
END_MESSAGE_MAP()

}  // namespace

TEST(Dispatch, AMenuCommandDisabledByItsUpdateHandlerIsEatenAndNotRun) {
  CCommandWnd w;
  LRESULT r = 0;
  EXPECT_TRUE(w.OnWndMsg(WM_COMMAND, 300, 0, &r));
  EXPECT_EQ(1, r);
  EXPECT_EQ(0, w.ran);
  EXPECT_TRUE(w.OnWndMsg(WM_COMMAND, 301, 0, &r));
  EXPECT_EQ(1, w.ran);
  EXPECT_FALSE(w.OnWndMsg(WM_COMMAND, 302, 0, &r));
  EXPECT_FALSE(w.OnWndMsg(WM_COMMAND, 0, 0, &r));
}

TEST(Dispatch, ANotificationWithoutSourceIsNotHandled) {
  CCommandWnd w;
  NMHDR hdr = {nullptr, 1, UINT(-12)};
  LRESULT r = 0;
  EXPECT_FALSE(w.OnWndMsg(WM_NOTIFY, 1, reinterpret_cast<LPARAM>(&hdr), &r));
  EXPECT_FALSE(w.OnWndMsg(WM_NOTIFY, 1, 0, &r));
}

TEST(Dispatch, ANotificationWithANegativeCodeFindsItsEntry) {
  // Notifications travel with their code in the low 16 bits of the command
  // code, as OnNotify sends them.
  CCommandWnd w;
  NMHDR hdr = {reinterpret_cast<HWND>(1), 77, UINT(-12)};
  LRESULT r = 0;
  AFX_NOTIFY notify = {&r, &hdr};
  EXPECT_TRUE(w.OnCmdMsg(77, int(MAKELONG(hdr.code, WM_NOTIFY)), &notify, nullptr));
  EXPECT_EQ(5, r);
}

TEST(Dispatch, CommandKindsInWindowMessageEntriesCountAsHandledWithNothingCalled) {
  CCommandWnd w;
  for (UINT m : {WM_USER + 31, WM_USER + 32, WM_USER + 33}) {
    SCOPED_TRACE(m);
    LRESULT r = -1;
    EXPECT_TRUE(w.OnWndMsg(m, 1, 2, &r));
    EXPECT_EQ(0, r);
  }
  EXPECT_EQ(0, w.ran);
}

TEST(Dispatch, ReflectedNotificationsReachTheControlsOwnMap) {
  CReflectingControl control;
  CWnd parent;
  LRESULT r = 0;

  // Colour: the parent's default asks the control; a control without a
  // reflected colour handler gives no brush.
  std::vector<uint8_t> pixels(4 * 4 * 4);
  plat::GraphicsContext* gc = plat::GraphicsContext::CreateBitmap(pixels.data(), 4, 4, 16);
  ASSERT_NE(nullptr, gc);
  {
    CDC dc(nullptr, AfxHdcFromContext(gc));
    EXPECT_EQ(reinterpret_cast<HBRUSH>(uintptr_t(0xC1)), parent.OnCtlColor(&dc, &control, CTLCOLOR_EDIT));
    CWnd plain;
    EXPECT_EQ(nullptr, parent.OnCtlColor(&dc, &plain, CTLCOLOR_EDIT));
  }
  gc->release();

  // Owner drawing, scrolling, a control's command and a notification.
  DRAWITEMSTRUCT dis = {};
  dis.CtlType = ODT_BUTTON;
  dis.itemID = 9;
  EXPECT_TRUE(control.OnChildNotify(WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&dis), &r));
  EXPECT_EQ(1, r);
  EXPECT_TRUE(control.OnChildNotify(WM_HSCROLL, MAKEWPARAM(1, 40000), 0, &r));
  r = 0;
  EXPECT_TRUE(control.OnChildNotify(WM_COMMAND, MAKEWPARAM(77, 5), 0, &r));
  EXPECT_EQ(1, r);
  EXPECT_FALSE(control.OnChildNotify(WM_COMMAND, MAKEWPARAM(77, 6), 0, &r));
  NMHDR hdr = {reinterpret_cast<HWND>(1), 77, UINT(-12)};
  EXPECT_TRUE(control.OnChildNotify(WM_NOTIFY, 77, reinterpret_cast<LPARAM>(&hdr), &r));
  EXPECT_EQ(42, r);
  EXPECT_FALSE(control.OnChildNotify(WM_TIMER, 0, 0, &r));

  // The scroll default of a parent hands the message being handled to the
  // scroll bar; without a current message nothing is reflected.
  EXPECT_FALSE(control.SendChildNotifyLastMsg(&r));
  {
    MSG msg = {nullptr, WM_HSCROLL, MAKEWPARAM(2, 7), 0, 0, {0, 0}};
    CMacCurrentMessage current(&msg);
    parent.OnHScroll(2, 7, reinterpret_cast<CScrollBar*>(&control));
  }
  EXPECT_EQ((std::vector<std::string>{"colour 1", "draw 9", "scroll 1 -25536", "clicked", "notify -12", "scroll 2 7"}),
            control.log);
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
