// Controls of a laid-out window: wrapping by kind, the dialog-item members,
// and each control kind's notifications to its parent.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "framework/foundation/AfxMsgMap.h"
#include "framework/windows/CButton.h"
#include "framework/windows/CProgressCtrl.h"
#include "framework/windows/CSliderCtrl.h"
#include "framework/windows/CSpinButtonCtrl.h"
#include "framework/windows/CStatic.h"
#include "framework/windows/CTabCtrl.h"
#include "framework/windows/CToolTipCtrl.h"
#include "framework/windows/CWnd.h"
#include "framework/windows/tests/LayoutWindowTest.h"
#include "platform/windows/Application.h"
#include "platform/windows/DialogNib.h"
#include "platform/windows/HelpTag.h"
#include "platform/windows/SyntheticInput.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// Checks how framework objects stand in for the controls of a window built from this layout
// string. The tests wrap controls through GetDlgItem, drive them by member calls or synthetic
// input, and compare the platform view's value or text with what the framework object reports.
// What the controls tell their parent lands as short strings in the dialog's log, in order of
// arrival, so a test compares the whole sequence at once. The log grows until it is cleared. Later
// tests make buttons and a progress bar in code, and the tool tip tests use no layout.
const char* kLayout = R"(<layout><window name="1" width="400" height="300">
  <control kind="Bton" id="1" frame="300 260 80 24" text="OK"/>
  <control kind="CBox" id="10" frame="10 10 100 20" min="0" max="2"/>
  <control kind="RBut" id="20" frame="10 40 100 20" min="0" max="1"/>
  <control kind="RBut" id="21" frame="10 60 100 20" min="0" max="1" value="1"/>
  <control kind="GBut" id="30" frame="10 90 100 60" min="0" max="3"/>
  <control kind="GBox" id="40" frame="200 10 150 100" text="Group">
    <control kind="STTC" id="41" frame="10 20 100 20" text="inside"/>
  </control>
  <control kind="PrBr" id="50" frame="10 160 100 10" max="100"/>
  <control kind="Edit" id="60" frame="10 180 60 20" text="7"/>
  <control kind="Spin" id="61" frame="72 180 16 20" min="0" max="100"/>
  <control kind="Slid" id="70" frame="10 210 120 20" max="100"/>
  <control kind="Slid" id="71" frame="140 210 20 20" max="100"/>
  <control kind="Tabs" id="80" frame="200 120 150 60" min="0" max="3" value="1"/>
  <control kind="STTC" id="90" frame="200 200 100 20" text="click" style="256"/>
</window></layout>)";

// A dialog-like window object recording what its controls tell it.
class CRecorder : public CWnd {
 public:
  // The low word of wParam is the control's ID and the high word its notification code, so an edit
  // change from control 60 is logged as "cmd 60 768". Returning TRUE reports the command as
  // handled.
  BOOL OnCommand(WPARAM wParam, LPARAM) override {
    log.push_back("cmd " + std::to_string(LOWORD(wParam)) + " " + std::to_string(HIWORD(wParam)));
    return TRUE;
  }
  // The header is the first part of the larger notification structures, so lParam can be read as
  // NMHDR first and as NMUPDOWN once the code shows that it is one. The code is unsigned in the
  // header; the cast to int gives the familiar negative numbers, such as -722 for UDN_DELTAPOS.
  BOOL OnNotify(WPARAM, LPARAM lParam, LRESULT*) override {
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    std::string s = "notify " + std::to_string(hdr->idFrom) + " " + std::to_string(int(hdr->code));
    if (int(hdr->code) == UDN_DELTAPOS) {
      auto* ud = reinterpret_cast<NMUPDOWN*>(lParam);
      s += " pos " + std::to_string(ud->iPos) + " delta " + std::to_string(ud->iDelta);
    }
    log.push_back(s);
    return TRUE;
  }
  // The letter in the entry tells which of the two scroll handlers a slider reached; the scroll
  // code and the sender are dropped.
  void OnHScroll(UINT, int nPos, CScrollBar*) override { log.push_back("h " + std::to_string(nPos)); }
  void OnVScroll(UINT, int nPos, CScrollBar*) override { log.push_back("v " + std::to_string(nPos)); }
  std::vector<std::string> log;
};

class ControlsTest : public LayoutWindowTest<CRecorder> {
 protected:
  ControlsTest() : LayoutWindowTest(kLayout) {}
  // Finds the platform view directly, so a test can check the control's real state apart from what
  // the framework object says. The kind must have four characters, packed with the first in the
  // highest byte; going through uint8_t keeps a negative char from spreading its sign bits over
  // the others.
  plat::View* view(const char* kind, int id) {
    return window->contentView()->findByID(plat::ViewID{plat::FourCC(uint8_t(kind[0])) << 24 |
                                                            plat::FourCC(uint8_t(kind[1])) << 16 |
                                                            plat::FourCC(uint8_t(kind[2])) << 8 | uint8_t(kind[3]),
                                                        id});
  }
};

TEST_F(ControlsTest, GetDlgItemWrapsEachKindOnceInItsClass) {
  // The group box (40) is expected as a CStatic, while push button, check box, radio button and
  // radio group share CButton.
  struct Case {
    int id;
    const CRuntimeClass* cls;
  } cases[] = {{1, RUNTIME_CLASS(CButton)},         {10, RUNTIME_CLASS(CButton)},    {20, RUNTIME_CLASS(CButton)},
               {30, RUNTIME_CLASS(CButton)},        {40, RUNTIME_CLASS(CStatic)},    {61, RUNTIME_CLASS(CSpinButtonCtrl)},
               {70, RUNTIME_CLASS(CSliderCtrl)},    {80, RUNTIME_CLASS(CTabCtrl)}};
  for (const Case& c : cases) {
    CWnd* item = dlg.GetDlgItem(c.id);
    ASSERT_NE(item, nullptr) << c.id;
    // IsKindOf also accepts a derived class, so this proves the class or one below it.
    EXPECT_TRUE(item->IsKindOf(c.cls)) << c.id;
    EXPECT_EQ(dlg.GetDlgItem(c.id), item) << "the same object again";
  }
  EXPECT_EQ(dlg.GetDlgItem(50), nullptr);  // progress bars are not found by ID
  EXPECT_EQ(dlg.GetDlgItem(999), nullptr);
}

TEST_F(ControlsTest, ButtonStatesByID) {
  // An ID without a control gives 2, which keeps it apart from an unchecked button's 0.
  EXPECT_EQ(dlg.IsDlgButtonChecked(999), 2u);
  EXPECT_EQ(dlg.IsDlgButtonChecked(1), 0u);
  dlg.CheckDlgButton(10, 2);  // only 0 and 1 are set
  EXPECT_EQ(dlg.IsDlgButtonChecked(10), 0u);
  dlg.CheckDlgButton(10, 1);
  EXPECT_EQ(dlg.IsDlgButtonChecked(10), 1u);
  // Button 21 starts checked through its value="1" in the layout, so this shows both halves of the
  // call: 20 is set and 21 is cleared.
  dlg.CheckRadioButton(20, 22, 20);  // no control 22: skipped
  EXPECT_EQ(view("RBut", 20)->value(), 1);
  EXPECT_EQ(view("RBut", 21)->value(), 0);
  // IDs 19 and 22 have no control; the search passes over them and still finds 20.
  EXPECT_EQ(dlg.GetCheckedRadioButton(19, 22), 20);
  auto* group = static_cast<CButton*>(dlg.GetDlgItem(30));
  // The framework counts the group's buttons from 0 and the platform from 1, so index 0 is stored
  // as value 1. Platform value 0 is left to mean that none is chosen.
  group->Mac_SetValue(0);
  EXPECT_EQ(view("GBut", 30)->value(), 1);
  EXPECT_EQ(group->Mac_GetValue(), 0);
}

TEST_F(ControlsTest, DialogItemTexts) {
  // An edit control holds a line end as a single \r, so the pair is shortened on the way in. The
  // button's title below keeps both characters.
  dlg.SetDlgItemText(60, "a\r\nb");
  EXPECT_EQ(view("Edit", 60)->text(), "a\rb");
  dlg.SetDlgItemText(1, "x\r\ny");
  EXPECT_EQ(view("Bton", 1)->text(), "x\r\ny");
  // The number passes through an unsigned parameter and the control's text; casting the result
  // back to int shows that the sign survived.
  dlg.SetDlgItemInt(60, UINT(-5));
  EXPECT_EQ(int(dlg.GetDlgItemInt(60)), -5);
  char buf[3];
  dlg.SetDlgItemText(41, "inner");
  // The size counts the terminator: 3 bytes hold "in" and a null, and the result is the 2
  // characters copied.
  EXPECT_EQ(dlg.GetDlgItemText(41, buf, 3), 2);
  EXPECT_STREQ(buf, "in");
}

TEST_F(ControlsTest, SpinStepsWithinItsRangeThroughTheBuddyOrNotifies) {
  auto* spin = static_cast<CSpinButtonCtrl*>(dlg.GetDlgItem(61));
  // Without a buddy: WM_NOTIFY with the position and the step, even at a bound.
  spin->SetPos(100);
  spin->OnUp();
  spin->SetPos(0);
  spin->OnDown();
  spin->OnUp();
  // The position reported is the one after the step, held to the range: up from 100 stays 100,
  // down from 0 stays 0, up from 0 gives 1. The delta is the step asked for, even when the
  // position could not move.
  EXPECT_EQ((std::vector<std::string>{"notify 61 -722 pos 100 delta 1", "notify 61 -722 pos 0 delta -1",
                                      "notify 61 -722 pos 1 delta 1"}),
            dlg.log);
  // With a buddy: its typed text is taken over ("12abc" reads 12).
  CWnd* edit = dlg.GetDlgItem(60);
  spin->SetBuddy(edit);
  dlg.SetDlgItemText(60, "12abc");
  EXPECT_EQ(spin->GetPos(), 12);
  // The number read from the buddy's text is also the value of the spin control itself by now.
  EXPECT_EQ(view("Spin", 61)->value(), 12);
  // Drops the three notifications above and anything the text change sent, so that what follows
  // counts the commands of the two SetPos calls alone.
  dlg.log.clear();
  spin->SetPos(12);  // the text changes to "12": one edit-change command
  spin->SetPos(12);  // nothing changes: nothing sent
  EXPECT_EQ(std::vector<std::string>{"cmd 60 768"}, dlg.log);
  // Undoes the link between the two controls before the fixture takes the window down.
  spin->SetBuddy(nullptr);
}

TEST_F(ControlsTest, SliderTabAndStaticReportToTheParent) {
  auto* wide = static_cast<CSliderCtrl*>(dlg.GetDlgItem(70));
  auto* square = static_cast<CSliderCtrl*>(dlg.GetDlgItem(71));
  wide->SetPos(30);
  // SetPos adds no entry of its own; the single "h 30" comes from this call.
  wide->OnIndicator();
  // Control 71 is as wide as it is high (20 by 20) and still reports as a horizontal slider, at
  // its starting position 0.
  square->OnIndicator();
  auto* tabs = static_cast<CTabCtrl*>(dlg.GetDlgItem(80));
  // The layout gives the tabs value 1, and the selection counts from 0, so the first tab reads as
  // 0.
  EXPECT_EQ(tabs->GetCurSel(), 0);
  tabs->SetCurSel(2);  // the platform's value-changed event reaches the tab control's map
  // Style 256 in the layout is SS_NOTIFY, which makes a static control report clicks; control 41
  // has no style attribute.
  auto* notifying = static_cast<CStatic*>(dlg.GetDlgItem(90));
  notifying->OnLButtonDown(0, CPoint(1, 1));
  auto* plain = static_cast<CStatic*>(dlg.GetDlgItem(41));
  plain->OnLButtonDown(0, CPoint(1, 1));  // no notify bit: nothing sent
  EXPECT_EQ((std::vector<std::string>{"h 30", "h 0", "notify 80 -551", "cmd 90 0"}), dlg.log);
  EXPECT_EQ(tabs->GetCurSel(), 2);
}

TEST_F(ControlsTest, UserInputOnTheControlsReachesTheParent) {
  // Wrapping a control installs its handlers and action procedure. (The
  // buttons' commands reach a dialog's command map: DialogTest.)
  for (int id : {61, 70, 80}) ASSERT_NE(dlg.GetDlgItem(id), nullptr) << id;
  // Check box 10 is not among the controls wrapped above. The click changes its value all the
  // same, and the expected log has no entry for it.
  ASSERT_TRUE(plat::clickControl(view("CBox", 10)));
  EXPECT_EQ(dlg.IsDlgButtonChecked(10), 1u);
  ASSERT_TRUE(plat::pressControlArrow(view("Spin", 61), true));
  ASSERT_TRUE(plat::chooseControlValue(view("Slid", 70), 30));
  // This is the platform's value, counted from 1, so choosing 3 gives selection 2 on the next
  // line.
  ASSERT_TRUE(plat::chooseControlValue(view("Tabs", 80), 3));
  EXPECT_EQ(static_cast<CTabCtrl*>(dlg.GetDlgItem(80))->GetCurSel(), 2);
  EXPECT_EQ((std::vector<std::string>{"notify 61 -722 pos 1 delta 1", "h 30", "notify 80 -551"}), dlg.log);
}

TEST_F(ControlsTest, ButtonsMadeInCodeByStyle) {
  struct Case {
    DWORD style;
    bool made;
    const char* kind;
  } cases[] = {{0, true, "Bton"}, {1, false, ""}, {2, false, ""}, {3, true, "CBox"},
               {7, true, "STTC"}, {9, true, "RBut"}, {12, true, "GBut"}};
  // Raised before use, so the buttons get 501 to 507, clear of the layout's IDs and of the
  // progress bar's 600.
  UINT id = 500;
  for (const Case& c : cases) {
    CButton b;
    BOOL made = b.Create("T", WS_CHILD | c.style, CRect(0, 0, 50, 20), &dlg, ++id);
    // Styles 1 and 2 are refused by Create. Their empty kind is not looked at, since the checks
    // below run for a made button.
    EXPECT_EQ(made != FALSE, c.made) << c.style;
    if (made) {
      // A group box keeps the static kind tag but shows as a group box.
      EXPECT_EQ(b.PlatformView()->controlKind(), c.style == 7 ? plat::fourCC("GBox") : b.m_kind) << c.style;
      EXPECT_EQ(b.m_kind, plat::FourCC(uint8_t(c.kind[0])) << 24 | plat::FourCC(uint8_t(c.kind[1])) << 16 |
                              plat::FourCC(uint8_t(c.kind[2])) << 8 | uint8_t(c.kind[3]));
    }
  }
  CProgressCtrl progress;
  ASSERT_TRUE(progress.Create(WS_CHILD, CRect(0, 0, 50, 10), &dlg, 600));
  progress.SetRange32(0, 10);
  // Beyond the upper bound of 10, so the position is held there.
  progress.SetPos(20);
  EXPECT_EQ(progress.GetPos(), 10);
}

TEST(ToolTipTest, OneToolWithItsHotRectangle) {
  CToolTipCtrl tip;
  EXPECT_FALSE(tip.AddTool(nullptr, "x"));  // no record yet
  ASSERT_TRUE(tip.Create(nullptr));
  RECT r{0, 0, 5, 5};
  // A tool limited to a rectangle is refused, and so, on the next line, is the text pointer -1,
  // which asks for the text by callback.
  EXPECT_FALSE(tip.AddTool(nullptr, "x", &r));
  EXPECT_FALSE(tip.AddTool(nullptr, reinterpret_cast<LPCSTR>(intptr_t(-1))));
  EXPECT_TRUE(tip.AddTool(nullptr, std::string(300, 'a').c_str()));
  // The text of 300 characters is cut to 255, not refused.
  EXPECT_EQ(tip.Record()->content[1].size(), 255u);
  MSG msg{};
  msg.pt.x = 100;
  msg.pt.y = 40;
  tip.RelayEvent(&msg);
  // The hot rectangle is built around the relayed mouse point: left is its x, 100, and bottom lies
  // 10 below its y, 40 + 10 = 50.
  EXPECT_EQ(tip.Record()->hot.left, 100);
  EXPECT_EQ(tip.Record()->hot.bottom, 50);
  tip.Activate(TRUE);
  EXPECT_TRUE(tip.IsShowing());
  tip.DelTool(nullptr);
  EXPECT_EQ(tip.Record()->contentType[0], plat::fourCC("none"));
}

TEST(ToolTipTest, ActivationShowsTheToolsTextAtItsHotRectangle) {
  if (!plat::openDisplay()) GTEST_SKIP() << "no display";
  CToolTipCtrl tip;
  ASSERT_TRUE(tip.Create(nullptr));
  tip.Activate(TRUE);  // no text: nothing shows
  EXPECT_FALSE(plat::HelpTag::isShowing());
  ASSERT_TRUE(tip.AddTool(nullptr, "Transpose"));
  MSG msg{};
  msg.pt.x = 200;
  msg.pt.y = 100;
  tip.RelayEvent(&msg);
  tip.Activate(TRUE);
  EXPECT_EQ(plat::HelpTag::text(), "Transpose");
  // The mouse is at y 100, so the hot rectangle ends at 110 and the tag has to appear below it
  // rather than over the pointer.
  EXPECT_GE(plat::HelpTag::frame().origin.y, 110);
  tip.Activate(FALSE);
  EXPECT_FALSE(plat::HelpTag::isShowing());
}

TEST(ToolTipTest, AddedToolTextsAreInternedOnce) {
  CToolTipCtrl tip;
  // Two arrays with equal contents at different addresses, so one map entry shows that texts are
  // compared by content and not by pointer.
  char first[] = "Tempo", second[] = "Tempo";
  TOOLINFO a{}, b{}, resource{}, callback{};
  a.lpszText = first;
  b.lpszText = second;
  resource.lpszText = first;
  resource.hinst = reinterpret_cast<HINSTANCE>(1);  // a resource text is not interned
  callback.lpszText = reinterpret_cast<LPSTR>(intptr_t(-1));
  // Calls the message handler directly, without creating the tip. The callback entry's text is -1,
  // not a readable address, so it must be passed over before any string access.
  for (TOOLINFO* info : {&a, &b, &resource, &callback}) tip.OnAddTool(0, reinterpret_cast<LPARAM>(info));
  EXPECT_EQ(tip.TextMap().GetCount(), 1);
  LPCSTR key = nullptr;
  ASSERT_TRUE(tip.TextMap().LookupKey("Tempo", key));
  EXPECT_NE(key, first);  // the map keeps its own copy
  EXPECT_EQ(tip.OnWindowFromPoint(0, 0), 0);
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
