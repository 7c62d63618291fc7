// Combo boxes, edit fields and scroll bars: their data and what they tell
// their parent; the list and combo exchanges of dialog data.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/foundation/AfxMsgMap.h"
#include "framework/windows/CComboBox.h"
#include "framework/windows/CDataExchange.h"
#include "framework/windows/CEdit.h"
#include "framework/windows/CListBox.h"
#include "framework/windows/CScrollBar.h"
#include "framework/windows/CWnd.h"
#include "framework/windows/tests/LayoutWindowTest.h"
#include "platform/tests/EventPump.h"
#include "platform/events/EventTarget.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/menus/Menu.h"
#include "platform/windows/Application.h"
#include "platform/windows/DialogNib.h"
#include "platform/windows/PopupButton.h"
#include "platform/windows/ScrollBar.h"
#include "platform/windows/TextField.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// Items 10 to 13 are a popup combo, an editable combo, an edit field and a list box; the tests
// find them by these numbers.
const char* kLayout = R"(<layout><window name="1" width="320" height="220">
  <control kind="Comb" id="10" frame="10 10 150 20" style="512"><item text="first"/><item text="second"/></control>
  <control kind="ComE" id="11" frame="10 40 150 20" style="512">
    <item text="one"/><item text="two"/><item text="three"/>
  </control>
  <control kind="Edit" id="12" frame="10 70 150 20" text="hello"/>
  <control kind="LBox" id="13" frame="170 10 140 100" style="64"/>
</window></layout>)";

// Stands in as the parent and writes down, as one line of text each, what its controls tell it.
// Tests compare the whole log, so a missing, extra or misplaced report fails them.
class CRecorder : public CWnd {
 public:
  BOOL OnCommand(WPARAM wParam, LPARAM) override {
    // The low word is the control's number and the high word the notification code: "cmd 30 1" is
    // code 1 from control 30.
    log.push_back("cmd " + std::to_string(LOWORD(wParam)) + " " + std::to_string(HIWORD(wParam)));
    return TRUE;
  }
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_MEASUREITEM) {
      auto* mis = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      log.push_back("measure " + std::to_string(mis->CtlType) + " " + std::to_string(mis->itemID));
      // These sizes are the parent's answer to the control; the owner-draw test expects the 18 to
      // come back through the menu event.
      mis->itemHeight = 18;
      mis->itemWidth = 90;
      return 1;
    }
    if (message == WM_DRAWITEM) {
      auto* dis = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      log.push_back("draw " + std::to_string(dis->itemID) + " " + std::to_string(dis->itemState) + " " +
                    std::to_string(dis->rcItem.top) + " " + std::to_string(dis->itemData) +
                    (dis->hDC ? " dc" : " none"));
      return 1;
    }
    // Scroll messages end here and do not reach CWnd. The "v" and "h" lines therefore come from
    // separate calls to the handlers below, and a test can tell the two routes apart.
    if (message == WM_VSCROLL || message == WM_HSCROLL) {
      log.push_back((message == WM_VSCROLL ? "vmsg " : "hmsg ") + std::to_string(wParam));
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
  void OnVScroll(UINT code, int pos, CScrollBar*) override {
    log.push_back("v " + std::to_string(code) + " " + std::to_string(pos));
  }
  void OnHScroll(UINT code, int pos, CScrollBar*) override {
    log.push_back("h " + std::to_string(code) + " " + std::to_string(pos));
  }
  std::vector<std::string> log;
};

class ControlDataTest : public LayoutWindowTest<CRecorder> {
 protected:
  ControlDataTest() : LayoutWindowTest(kLayout) {}
  // Gives the view the keyboard focus of the window taking keys.
  void Focus(plat::View* v) {
    // The window comes first: a view gets typed keys only if its window is the one taking them.
    plat::Window::setUserFocusWindow(window);
    window->setKeyboardFocus(v, 1);
  }
};

TEST_F(ControlDataTest, PopupComboNotifiesOnlyForTheUsersChoice) {
  CComboBox combo;
  ASSERT_TRUE(combo.Create(DWORD(WS_CHILD) | CBS_HASSTRINGS, CRect(10, 100, 110, 140), &dlg, 30));
  EXPECT_EQ(combo.GetItemHeight(-1), 20);  // 40 high asked, 20 made
  // Only index -1, the control itself, has a height; single items of a popup do not.
  EXPECT_EQ(combo.GetItemHeight(0), CB_ERR);
  for (const char* t : {"a", "b", "c"}) combo.AddString(t);
  EXPECT_EQ(combo.GetCount(), 3);
  EXPECT_EQ(combo.PlatformView()->maximum(), 3);
  EXPECT_EQ(combo.SetCurSel(1), 1);
  // SetCurSel stays silent, but SelectString below reports its choice once, although the program
  // made it too.
  EXPECT_TRUE(dlg.log.empty());
  EXPECT_EQ(combo.SetCurSel(3), CB_ERR);
  EXPECT_EQ(combo.SelectString(-1, "c"), 2);
  EXPECT_EQ(combo.GetCurSel(), 2);
  EXPECT_EQ((std::vector<std::string>{"cmd 30 1"}), dlg.log);
  dlg.log.clear();
  // The user's choice: the change and the popup's command.
  plat::PopupButton::of(combo.PlatformView())->choose(0);
  EXPECT_EQ((std::vector<std::string>{"cmd 30 1", "cmd 30 9"}), dlg.log);
  EXPECT_EQ(combo.SetCurSel(-1), -1);
  // The view counts items from 1 and uses 0 for no choice, so index -1 shows as value 0.
  EXPECT_EQ(combo.PlatformView()->value(), 0);
  EXPECT_EQ(combo.SelectString(-1, "z"), CB_ERR);
  // "a" exists, but a start index of 3 is past the last of the three items, so the search is
  // refused.
  EXPECT_EQ(combo.SelectString(3, "a"), CB_ERR);
  // A popup has no text field whose length could be limited.
  EXPECT_EQ(combo.LimitText(5), CB_ERR);
  // The combo is a local object, so it is taken out of the parent's children before it goes out of
  // scope.
  dlg.m_children.erase(30);
}

TEST_F(ControlDataTest, ComboItemTextsAndDataStayWithTheirIndex) {
  CComboBox combo;
  ASSERT_TRUE(combo.Create(DWORD(WS_CHILD) | CBS_HASSTRINGS, CRect(10, 100, 110, 120), &dlg, 31));
  for (const char* t : {"alpha", "b\xC3\xA9ta"}) combo.AddString(t);
  EXPECT_EQ(combo.SetItemData(1, 7), 1);
  EXPECT_EQ(combo.InsertString(0, "zero"), 0);
  // The insertion moved "alpha" from index 0 to 1, while the 7 stayed at index 1. It was stored
  // for "b\xC3\xA9ta" and now answers for "alpha".
  EXPECT_EQ(combo.GetItemData(1), 7u);  // data belongs to the index
  EXPECT_EQ(combo.GetItemData(0), DWORD_PTR(CB_ERR));  // never stored
  CString text;
  combo.GetLBText(2, text);
  EXPECT_EQ(text, CString("b\xC3\xA9ta"));
  // Lengths count characters: the text is four characters in five UTF-8 bytes. The UTF-8 maximum
  // below allows three bytes for each character, 4 * 3 = 12.
  EXPECT_EQ(combo.GetLBTextLen(2), 4);
  EXPECT_EQ(combo.GetLBTextMaxUtf8Len(2), 12);
  EXPECT_EQ(combo.GetLBTextLen(3), CB_ERR);
  EXPECT_EQ(combo.FindString(-1, "al"), 1);
  // The search starts after the given index and does not wrap round, so "alpha" at index 1 is not
  // found from 1.
  EXPECT_EQ(combo.FindString(1, "al"), CB_ERR);
  // An item matches when it begins with the text sought; "alpha" is too short to begin with
  // "alphabet".
  EXPECT_EQ(combo.FindString(-1, "alphabet"), CB_ERR);
  EXPECT_EQ(combo.DeleteString(3), CB_ERR);
  // Answers the number of items left. The texts move down again, and the 7 still stays at index 1.
  EXPECT_EQ(combo.DeleteString(0), 2);
  EXPECT_EQ(combo.GetItemData(1), 7u);
  combo.ResetContent();
  EXPECT_EQ(combo.GetCount(), 0);
  EXPECT_EQ(combo.GetItemData(0), DWORD_PTR(CB_ERR));  // index 0 ... count: 1 is beyond
  dlg.m_children.erase(31);

  // Without CBS_HASSTRINGS an item has no text; its data is the text.
  CComboBox owner;
  ASSERT_TRUE(owner.Create(WS_CHILD, CRect(10, 100, 110, 120), &dlg, 32));
  const char* kept = "kept";
  EXPECT_EQ(owner.AddString(kept), 0);
  owner.GetLBText(0, text);
  EXPECT_EQ(text, CString(""));
  // The very pointer passed to AddString comes back, not a copy of its text, so the caller must
  // keep the string alive.
  EXPECT_EQ(owner.GetItemDataPtr(0), static_cast<const void*>(kept));
  dlg.m_children.erase(32);
}

TEST_F(ControlDataTest, EditableComboReportsChoicesOnceAndTypingWithinItsLimit) {
  auto* combo = dynamic_cast<CComboBox*>(dlg.GetDlgItem(11));
  ASSERT_NE(combo, nullptr);
  plat::TextField* field = combo->ComboField();
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(combo->GetCount(), 3);
  field->chooseItem(2);
  // Choosing the same item again changes nothing, so the log holds one report, not two.
  field->chooseItem(2);
  EXPECT_EQ(combo->GetCurSel(), 2);
  EXPECT_EQ(combo->PlatformView()->text(), "three");
  EXPECT_EQ((std::vector<std::string>{"cmd 11 1"}), dlg.log);
  dlg.log.clear();
  Focus(combo->PlatformView());
  EXPECT_TRUE(field->typeText("x"));
  // Typed text no longer stands for a list item, so the choice is dropped, and the report carries
  // code 5 instead of 1.
  EXPECT_EQ(combo->GetCurSel(), CB_ERR);
  EXPECT_EQ((std::vector<std::string>{"cmd 11 5"}), dlg.log);
  // At most five characters: the sixth is refused.
  EXPECT_EQ(combo->LimitText(5), 1);
  // Selects the whole text; an end of 100 is past it. "abcd" then replaces everything, so the
  // limit is counted from 4, "e" makes 5, and "f" is refused.
  field->setSelection(0, 100);
  EXPECT_TRUE(field->typeText("abcd"));
  EXPECT_TRUE(field->typeText("e"));
  EXPECT_FALSE(field->typeText("f"));
  EXPECT_EQ(combo->PlatformView()->text(), "abcde");
  // SelectString searches popup buttons only.
  EXPECT_EQ(combo->SelectString(-1, "one"), CB_ERR);
}

TEST_F(ControlDataTest, EditFieldSelectionAndChangeReports) {
  auto* edit = dynamic_cast<CEdit*>(dlg.GetDlgItem(12));
  ASSERT_NE(edit, nullptr);
  plat::View* v = edit->PlatformView();
  int32_t sel[2] = {-1, -1};
  auto readSel = [&] { plat::getViewData(v, plat::fourCC("sele"), sizeof sel, sel, nullptr); };
  // An end of -1 means the end of the text, so all five characters of "hello" are selected.
  EXPECT_EQ(edit->SetSel(0, -1), 0);
  readSel();
  EXPECT_EQ(sel[0], 0);
  EXPECT_EQ(sel[1], 5);
  // A start of -1 removes the selection: both ends come out equal.
  edit->SetSel(-1, 0);
  readSel();
  EXPECT_EQ(sel[0], sel[1]);
  // The one-argument form packs both ends: start 1 in the low word and end 3 in the high word.
  edit->SetSel(DWORD(3 << 16 | 1));
  readSel();
  EXPECT_EQ(sel[0], 1);
  EXPECT_EQ(sel[1], 3);
  Focus(v);
  // Text put in through the field's data is reported; SetWindowText is not.
  const std::string text = "typed";
  plat::setViewData(v, plat::fourCC("text"), text.size(), text.data());
  EXPECT_EQ(v->text(), "typed");
  edit->SetWindowText("quiet");
  // One line only: the change made through the view's data was reported, and SetWindowText added
  // none.
  EXPECT_EQ((std::vector<std::string>{"cmd 12 768"}), dlg.log);
  // Return ends the editing; losing the focus is reported.
  plat::TextField::of(v)->accept();
  EXPECT_EQ(window->keyboardFocus(), nullptr);
  // Calls the handler directly to check the report for a lost focus, code 512.
  edit->OnKillFocus(nullptr);
  EXPECT_EQ(dlg.log.back(), "cmd 12 512");

  CEdit multi;
  ASSERT_TRUE(multi.Create(DWORD(WS_CHILD) | ES_MULTILINE | ES_RIGHT, CRect(0, 100, 100, 160), &dlg, 33));
  // Starts at 9 so that the 0 can only have come from the view: a multi-line field is not a
  // single-line one.
  uint8_t single = 9;
  plat::getViewData(multi.PlatformView(), plat::fourCC("sglc"), 1, &single, nullptr);
  EXPECT_EQ(single, 0);
  dlg.m_children.erase(33);
}

TEST_F(ControlDataTest, ScrollBarsKeepTheirSizeAndReportUserChanges) {
  CScrollBar tall, shortBar;
  ASSERT_TRUE(tall.Create(DWORD(WS_CHILD) | SBS_VERT, CRect(200, 0, 240, 100), &dlg, 40));
  ASSERT_TRUE(shortBar.Create(DWORD(WS_CHILD) | SBS_HORZ, CRect(0, 150, 10, 190), &dlg, 41));
  plat::Rect t = tall.PlatformView()->frame(), s = shortBar.PlatformView()->frame();
  // The thickness is fixed: 40 was asked for and 15 is made, while the length of 100 is kept. The
  // short bar below also gets a least length, 30 instead of the 10 asked for.
  EXPECT_EQ(t.size.width, 15);
  EXPECT_EQ(t.size.height, 100);
  EXPECT_EQ(s.size.width, 30);
  EXPECT_EQ(s.size.height, 15);
  int lo = -1, hi = -1;
  tall.GetScrollRange(&lo, &hi);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 1000);
  EXPECT_TRUE(tall.SetScrollPos(5));
  // SetScrollPos is silent, whereas SetScrollInfo below tells the parent.
  EXPECT_TRUE(dlg.log.empty());
  SCROLLINFO info{};
  info.fMask = SIF_POS | SIF_PAGE;
  info.nPos = 7;
  info.nPage = 50;
  tall.SetScrollInfo(&info);
  // The message packs the position in the high word and code 5 in the low word: 7 * 65536 + 5 =
  // 458757.
  EXPECT_EQ((std::vector<std::string>{"vmsg " + std::to_string((7 << 16) | 5)}), dlg.log);
  SCROLLINFO out{};
  tall.GetScrollInfo(&out, SIF_RANGE | SIF_PAGE | SIF_POS);
  EXPECT_EQ(out.nPage, 50u);
  EXPECT_EQ(out.nPos, 7);
  EXPECT_EQ(out.nMax, 1000);
  dlg.log.clear();
  // Called directly, these handlers only report their code and the current position. None moves
  // the bar, so the position stays 7; the short bar was never moved and reports 0.
  tall.OnUp();
  tall.OnPageDown();
  tall.OnIndicator();
  shortBar.OnDown();
  EXPECT_EQ((std::vector<std::string>{"v 0 7", "v 3 7", "v 5 7", "h 1 0"}), dlg.log);
  // A press on the down arrow moves the bar and tells the parent.
  dlg.log.clear();
  tall.SetScrollRange(0, 10);
  tall.SetScrollPos(0);
  // The bar is 100 high, so y = 95 falls on the arrow at its lower end. With the range cut to 0 to
  // 10 the position goes from 0 to 1; the message is sent first, and the handler is called after
  // it.
  plat::ScrollBar::of(tall.PlatformView())->press(plat::Point{7, 95});
  EXPECT_EQ(tall.GetScrollPos(), 1);
  EXPECT_EQ((std::vector<std::string>{"vmsg " + std::to_string((1 << 16) | 5), "v 1 1"}), dlg.log);
  dlg.m_children.erase(40);
  dlg.m_children.erase(41);
}

TEST_F(ControlDataTest, OwnerDrawnPopupItemsAreMeasuredAndDrawnByTheParent) {
  CComboBox combo;
  ASSERT_TRUE(combo.Create(DWORD(WS_CHILD) | CBS_OWNERDRAWFIXED, CRect(10, 100, 110, 120), &dlg, 34));
  // The 3 is passed as a pointer but must never be read as text: without CBS_HASSTRINGS it is kept
  // as the item's data and returns as the fourth number of the draw line.
  combo.AddString(reinterpret_cast<LPCSTR>(uintptr_t(3)));  // without strings: the data
  plat::Menu* menu = combo.PopupMenu();
  ASSERT_NE(menu, nullptr);
  dlg.log.clear();  // the popup's own list has drawn the item already
  auto send = [&](plat::Event* e) {
    // Menu items count from 1, while the parent is told an item index from 0: item 1 arrives as 0.
    uint16_t item = 1;
    e->set(plat::fourCC("item"), plat::fourCC("midx"), item);
    plat::sendEventToEventTarget(e, menu->target());
  };
  plat::Event* height = plat::Event::create(plat::kEventClassMenu, plat::kEventMenuMeasureItemHeight, 0);
  send(height);
  int16_t measured = 0;
  EXPECT_TRUE(height->get(plat::fourCC("mith"), plat::fourCC("shrt"), measured));
  EXPECT_EQ(measured, 18);
  height->release();
  std::vector<uint8_t> pixels(40 * 40 * 4);
  plat::GraphicsContext* gc = plat::GraphicsContext::CreateBitmap(pixels.data(), 40, 40, 40 * 4);
  plat::Event* draw = plat::Event::create(plat::kEventClassMenu, plat::kEventMenuDrawItemContent, 0);
  draw->set(plat::kEventParamDrawingContext, plat::typeDrawingContext, gc);
  // The top of 20 is unlike the item's other numbers, so the log shows that the rectangle reached
  // the parent.
  draw->set(plat::fourCC("mitb"), plat::typeHIRect, plat::makeRect(0, 20, 40, 18));
  uint32_t selected = 1;
  draw->set(plat::fourCC("mdrs"), plat::typeUInt32, selected);
  send(draw);
  draw->release();
  gc->release();
  // The draw line reads: item 0, state 1 (selected), top 20, data 3, with a device context.
  // Measuring reports control type 3 and item 0.
  EXPECT_EQ((std::vector<std::string>{"measure 3 0", "draw 0 1 20 3 dc"}), dlg.log);
  dlg.m_children.erase(34);
}

TEST_F(ControlDataTest, ComboAndListExchanges) {
  auto* popup = dynamic_cast<CComboBox*>(dlg.GetDlgItem(10));
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->SetCurSel(1), 1);
  // Index 1 is value 2 in the view, which counts from 1; the renamed menu item below is therefore
  // item 2.
  EXPECT_EQ(popup->PlatformView()->value(), 2);
  CString value = "renamed", field = "typed", listText = "keep";
  // The starting values "keep" and 9 differ from what the list box gives, so the checks at the end
  // prove that both were overwritten.
  int index = 9;
  auto exchange = [&](BOOL save) {
    // FALSE carries the variables into the controls and TRUE reads them back. The same four calls
    // serve both directions.
    CDataExchange dx(&dlg, save);
    DDX_CBString(&dx, 10, value);
    DDX_CBString(&dx, 11, field);
    DDX_LBString(&dx, 13, listText);
    DDX_LBIndex(&dx, 13, index);
  };
  exchange(FALSE);
  plat::Menu* menu = popup->PopupMenu();
  EXPECT_EQ(menu->itemText(2), "renamed");  // the chosen item takes the text
  EXPECT_EQ(dlg.GetDlgItem(11)->PlatformView()->text(), "typed");
  // Both are emptied so that the texts checked next can only have come from the controls.
  value = field = "";
  exchange(TRUE);
  EXPECT_EQ(value, CString("renamed"));
  EXPECT_EQ(field, CString("typed"));
  // List boxes answer no list messages: an empty text and index 0.
  EXPECT_EQ(listText, CString(""));
  EXPECT_EQ(index, 0);
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
