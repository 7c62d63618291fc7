// The console's skinned combo box: the pop-up list placed with the selected
// item over the box (all items or nine with a bar), the choice by mouse with
// its notifications, the cancels by Escape and right click, the work area's
// bottom, taking over a template list and the calls made before the list
// exists. The open pop-up's picture goes to console-combo.png in the build
// folder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/windows/CComboBox.h"
#include "framework/windows/Win32Windows.h"
#include "framework/windows/tests/LayoutWindowTest.h"
#include "midi-ui/CMCButton.h"
#include "midi-ui/CMCComboBox.h"
#include "midi-ui/CMCResManager.h"
#include "platform/files/Bundle.h"
#include "platform/graphics/Image.h"
#include "platform/tests/EventPump.h"
#include "platform/windows/SyntheticInput.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

const bool s_appFolderSet = (plat::SetApplicationFolder(ORKENNA_APP_DIR), true);

const char kHostLayout[] = R"(<layout><window name="1" title="Console" width="320" height="220">
  <control kind="Comb" id="60" frame="20 150 80 24" style="515">
    <item text="Alpha"/><item text="Beta"/><item text="Gamma"/>
  </control>
</window></layout>)";

CString Text(CWnd* wnd) {
  CString text;
  wnd->GetWindowTextA(text);
  return text;
}

// The window the combo boxes sit in; it records the notifications.
class ComboHost : public CWnd {
 public:
  BOOL OnCommand(WPARAM wParam, LPARAM) override {
    notes.push_back({int(wParam & 0xFFFF), int(wParam >> 16)});
    return TRUE;
  }
  std::vector<std::pair<int, int>> notes;
};

class ConsoleComboBoxTest : public LayoutWindowTest<ComboHost> {
 protected:
  ConsoleComboBoxTest() : LayoutWindowTest(kHostLayout) {}
  void TearDown() override {
    for (CMCComboBox* box : {&combo, &other}) {
      dlg.m_children.erase(box->GetDlgCtrlID());
      if (box->GetSafeHwnd() != nullptr) box->DestroyWindow();
    }
    LayoutWindowTest::TearDown();
  }
  // A drop-down list at (20, 20) of the host with `count` items "Item n".
  void Make(CMCComboBox& combo, int count, UINT id = 30) {
    ASSERT_TRUE(combo.Create(DWORD(CBS_DROPDOWNLIST) | DWORD(WS_VISIBLE), CRect(20, 20, 100, 40), &dlg, id));
    for (int i = 0; i < count; ++i) combo.AddString(("Item " + std::to_string(i)).c_str());
  }
  void Show() {
    window->show();
    ASSERT_TRUE(test_support::pumpUntilShown(window->contentView()));
  }
  // Opens the pop-up with a click of the window system on the text.
  void Open(CMCComboBox& combo) {
    plat::View* text = combo.GetStatic()->PlatformView();
    ASSERT_TRUE(plat::synthesizeMouse(text, plat::MouseAction::kPress, plat::Point{10, 8}, 1));
    ASSERT_TRUE(plat::synthesizeMouse(text, plat::MouseAction::kRelease, plat::Point{10, 8}, 1));
    ASSERT_TRUE(test_support::pumpUntil([&] { return combo.GetPopUnrollWnd()->IsOpen(); }));
  }
  static CRect ScreenRect(CWnd* wnd) {
    CRect r;
    wnd->GetWindowRect(&r);
    return r;
  }
  CMCComboBox combo;
  CMCComboBox other;
};

TEST_F(ConsoleComboBoxTest, LongListOpensAroundTheSelectionAndAClickChoosesAnItem) {
  Make(combo, 49);
  EXPECT_EQ(combo.GetCurSel(), -1);
  combo.SetCurSel(24);
  EXPECT_STREQ(Text(combo.GetStatic()).GetString(), "Item 24");
  Show();
  Open(combo);

  CMCPopUnrollWnd* pop = combo.GetPopUnrollWnd();
  CMCListBox* list = pop->m_pList;
  EXPECT_EQ(CCmdTarget::m_pMac_MouseLocker, pop);
  // Nine items, 20 to 28, with item 24 in the middle over the combo box, and
  // the bar 11 pixels wide at the right.
  EXPECT_EQ(list->GetTopIndex(), 20);
  const int item = pop->m_nItemHeight;
  const CRect box = ScreenRect(&combo), popRect = ScreenRect(pop), listRect = ScreenRect(list);
  EXPECT_EQ(popRect.Height(), 9 * item + 2);
  EXPECT_EQ(popRect.left, box.left);
  EXPECT_EQ(popRect.Width(), box.Width() + 11);
  EXPECT_EQ(listRect.Width(), box.Width());
  CRect selected;
  list->GetItemRect(24, &selected);
  EXPECT_NEAR(listRect.top + (selected.top + selected.bottom) / 2, (box.top + box.bottom) / 2, 1);
  EXPECT_TRUE(pop->m_pScroll->IsWindowVisible());
  EXPECT_EQ(ScreenRect(pop->m_pScroll).Width(), 11);
  int min = -1, max = -1;
  pop->m_pScroll->GetScrollRange(&min, &max);
  EXPECT_EQ(max, 40);
  EXPECT_EQ(pop->m_pScroll->GetScrollPos(), 20);

  std::vector<uint8_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(test_support::pumpUntil([&] { return pop->PlatformWindow()->contentView()->capture(&px, &w, &h) && w > 1; }));
  EXPECT_TRUE(plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/console-combo.png", px.data(), w, h, size_t(w) * 4));
  // Laid out and drawn, the list still shows items 20 to 28.
  EXPECT_EQ(list->GetTopIndex(), 20);

  // The bar scrolls the list: a line down, then the thumb to the end.
  pop->SendMessage(WM_VSCROLL, SB_LINEDOWN, reinterpret_cast<LPARAM>(pop->m_pScroll->GetSafeHwnd()));
  EXPECT_EQ(list->GetTopIndex(), 21);
  EXPECT_EQ(pop->m_pScroll->GetScrollPos(), 21);
  pop->SendMessage(WM_VSCROLL, SB_BOTTOM, reinterpret_cast<LPARAM>(pop->m_pScroll->GetSafeHwnd()));
  EXPECT_EQ(list->GetTopIndex(), 40);
  pop->SendMessage(WM_VSCROLL, SB_PAGEUP, reinterpret_cast<LPARAM>(pop->m_pScroll->GetSafeHwnd()));
  EXPECT_EQ(list->GetTopIndex(), 32);

  // The list follows the mouse; a press on item 34 chooses it.
  const int row = 34 - list->GetTopIndex();
  const plat::Point over{20, double(row * item + item / 2)};
  ASSERT_TRUE(plat::synthesizeMouse(list->PlatformView(), plat::MouseAction::kMove, over, 0));
  ASSERT_TRUE(test_support::pumpUntil([&] { return list->GetCurSel() == 34; }));
  EXPECT_EQ(combo.GetCurSel(), 34);  // followed, not chosen yet
  EXPECT_TRUE(dlg.notes.empty());
  ASSERT_TRUE(plat::synthesizeMouse(list->PlatformView(), plat::MouseAction::kPress, over, 1));
  ASSERT_TRUE(plat::synthesizeMouse(list->PlatformView(), plat::MouseAction::kRelease, over, 1));
  ASSERT_TRUE(test_support::pumpUntil([&] { return !pop->IsOpen(); }));
  EXPECT_EQ(dlg.notes, (std::vector<std::pair<int, int>>{{30, CBN_SELCHANGE}, {30, CBN_SELENDOK}}));
  EXPECT_EQ(combo.GetCurSel(), 34);
  EXPECT_STREQ(Text(combo.GetStatic()).GetString(), "Item 34");
  EXPECT_EQ(CCmdTarget::m_pMac_MouseLocker, nullptr);
  EXPECT_FALSE(pop->IsWindowVisible());
}

TEST_F(ConsoleComboBoxTest, ShortListShowsEveryItemAndEscapeOrARightClickCancels) {
  Make(combo, 5);
  combo.SetCurSel(1);
  Show();
  Open(combo);
  CMCPopUnrollWnd* pop = combo.GetPopUnrollWnd();
  CMCListBox* list = pop->m_pList;
  EXPECT_EQ(list->GetTopIndex(), 0);
  EXPECT_EQ(ScreenRect(pop).Height(), 5 * pop->m_nItemHeight + 2);
  EXPECT_EQ(ScreenRect(pop).Width(), ScreenRect(&combo).Width());
  EXPECT_FALSE(pop->m_pScroll->IsWindowVisible());

  // Following the mouse to item 3, then Escape: the selection at opening
  // comes back and the parent hears the cancel.
  const int item = pop->m_nItemHeight;
  ASSERT_TRUE(plat::synthesizeMouse(list->PlatformView(), plat::MouseAction::kMove,
                                    plat::Point{20, double(3 * item + item / 2)}, 0));
  ASSERT_TRUE(test_support::pumpUntil([&] { return list->GetCurSel() == 3; }));
  // Escape reaches the pop-up through the framework's key dispatch (the list
  // holding the keys passes it on).
  list->SendMessage(WM_KEYDOWN, 0x1B, 0);
  EXPECT_FALSE(pop->IsOpen());
  EXPECT_EQ(combo.GetCurSel(), 1);
  EXPECT_EQ(dlg.notes, (std::vector<std::pair<int, int>>{{30, CBN_SELENDCANCEL}}));
  EXPECT_EQ(CCmdTarget::m_pMac_MouseLocker, nullptr);

  // A right click in the open list cancels as well.
  dlg.notes.clear();
  Open(combo);
  ASSERT_TRUE(plat::synthesizeMouse(list->PlatformView(), plat::MouseAction::kMove,
                                    plat::Point{20, double(4 * item + item / 2)}, 0));
  ASSERT_TRUE(test_support::pumpUntil([&] { return list->GetCurSel() == 4; }));
  ASSERT_TRUE(plat::synthesizeMouse(list->PlatformView(), plat::MouseAction::kPress,
                                    plat::Point{20, double(4 * item + item / 2)}, 2));
  ASSERT_TRUE(test_support::pumpUntil([&] { return !pop->IsOpen(); }));
  EXPECT_EQ(combo.GetCurSel(), 1);
  EXPECT_EQ(dlg.notes, (std::vector<std::pair<int, int>>{{30, CBN_SELENDCANCEL}}));
}

TEST_F(ConsoleComboBoxTest, PopUpStaysInsideTheWorkArea) {
  Make(combo, 30);
  combo.SetCurSel(29);
  CRect area;
  ASSERT_TRUE(::SystemParametersInfoA(48, 0, &area, 0));
  if (area.IsRectEmpty()) GTEST_SKIP() << "no work area";
  CMCPopUnrollWnd* pop = combo.GetPopUnrollWnd();
  // The last item over a box at the bottom would hang below the work area:
  // the pop-up ends at its bottom. At the top, the first item over a box
  // there starts the pop-up at the work area's top.
  pop->SetRectangles(CRect(area.left + 10, area.bottom - 20, area.left + 90, area.bottom));
  EXPECT_EQ(ScreenRect(pop).bottom, area.bottom);
  EXPECT_EQ(ScreenRect(pop).Height(), 9 * pop->m_nItemHeight + 2);
  combo.SetCurSel(0);
  pop->SetRectangles(CRect(area.left + 10, area.top, area.left + 90, area.top + 20));
  EXPECT_EQ(ScreenRect(pop).top, area.top);
}

TEST_F(ConsoleComboBoxTest, TakesOverATemplateListAndCopiesItsItems) {
  CComboBox* source = dynamic_cast<CComboBox*>(dlg.GetDlgItem(60));
  ASSERT_NE(source, nullptr);
  source->SetItemData(0, 7);
  source->SetItemData(2, 9);
  source->SetCurSel(2);
  ASSERT_TRUE(combo.SubclassDlgItem(60, &dlg));
  EXPECT_EQ(source->GetDlgCtrlID(), 30);
  EXPECT_EQ(dlg.GetDlgItem(60), &combo);
  EXPECT_FALSE(source->IsWindowVisible());
  ASSERT_EQ(combo.GetCount(), 3);
  CString text;
  combo.GetLBText(1, text);
  EXPECT_STREQ(text.GetString(), "Beta");
  EXPECT_EQ(combo.GetItemData(0), DWORD_PTR(7));
  EXPECT_EQ(combo.GetItemData(2), DWORD_PTR(9));
  EXPECT_EQ(combo.GetCurSel(), 2);
  EXPECT_STREQ(Text(combo.GetStatic()).GetString(), "Gamma");
  // The children's ids follow from the box's.
  EXPECT_EQ(combo.GetStatic()->GetDlgCtrlID(), 122);
  EXPECT_EQ(combo.GetPopUnrollWnd()->m_pList->GetDlgCtrlID(), 124);
  EXPECT_EQ(combo.GetPopUnrollWnd()->m_pScroll->GetDlgCtrlID(), 125);
  // Refilling the template and copying it again replaces the items.
  source->DeleteString(0);
  source->SetCurSel(0);
  combo.CopyData(source);
  EXPECT_EQ(combo.GetCount(), 2);
  EXPECT_EQ(combo.GetCurSel(), 0);
  EXPECT_EQ(combo.FindStringExact(-1, "Gamma"), 1);
}

TEST(ConsoleComboBoxBareTest, CallsBeforeTheListExistsAnswerWithoutEffect) {
  CMCComboBox combo;
  EXPECT_EQ(combo.GetCurSel(), 0);
  EXPECT_EQ(combo.GetCount(), 0);
  EXPECT_EQ(combo.AddString("x"), 0);
  EXPECT_EQ(combo.FindStringExact(-1, "x"), -1);
  EXPECT_EQ(combo.InitStorage(4, 16), -1);
  EXPECT_EQ(combo.SetCurSel(1), 0);
  EXPECT_EQ(combo.SetItemHeight(0, 12), -1);
  EXPECT_EQ(combo.GetPopUnrollWndWidth(), 0);
  combo.SetPopUnrollWndWidth(40);
  EXPECT_EQ(combo.GetPopUnrollWndWidth(), 40);
  combo.CopyData(nullptr);
}

}  // namespace

// A pop-up with up and down buttons: they stand above and below the nine
// items with their pictures, step the list by one item (the up button is
// disabled at the top, the down one at the end) and show the list's
// picture with them in console-combo-buttons.png.
TEST_F(ConsoleComboBoxTest, UpAndDownButtonsStepTheListAndDisableAtItsEnds) {
  CMCPopUnrollWnd* pop = combo.GetPopUnrollWnd();
  pop->SetUseBtnUpDown(TRUE);
  Make(combo, 12);
  combo.SetCurSel(0);
  Show();
  Open(combo);
  CMCListBox* list = pop->m_pList;
  ASSERT_NE(pop->m_pBtnUp, nullptr);
  ASSERT_NE(pop->m_pBtnDown, nullptr);
  for (UINT id : {151u, 152u, 153u, 154u, 155u, 156u}) {
    CSize size;
    EXPECT_NE(theResManager.GetBitmap(id, &size), nullptr) << id;
    EXPECT_EQ(size.cy, 12) << id;
  }
  EXPECT_TRUE(pop->m_pBtnUp->IsWindowVisible());
  EXPECT_TRUE(pop->m_pBtnDown->IsWindowVisible());
  const CRect popRect = ScreenRect(pop), up = ScreenRect(pop->m_pBtnUp), down = ScreenRect(pop->m_pBtnDown),
              items = ScreenRect(list);
  EXPECT_EQ(up.top, popRect.top);
  EXPECT_EQ(down.bottom, popRect.bottom);
  EXPECT_LE(up.bottom, items.top);
  EXPECT_GE(down.top, items.bottom);
  EXPECT_EQ(list->GetTopIndex(), 0);
  EXPECT_FALSE(pop->m_pBtnUp->IsWindowEnabled()) << "at the top";
  EXPECT_TRUE(pop->m_pBtnDown->IsWindowEnabled());

  std::vector<uint8_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(test_support::pumpUntil([&] { return pop->PlatformWindow()->contentView()->capture(&px, &w, &h) && w > 1; }));
  EXPECT_TRUE(plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/console-combo-buttons.png", px.data(), w, h,
                             size_t(w) * 4));

  // Twelve items, nine shown: three steps down reach the end.
  const auto press = [&](CMCRepButton* button) {
    pop->SendMessage(WM_COMMAND, WPARAM(button->GetDlgCtrlID()), reinterpret_cast<LPARAM>(button->GetSafeHwnd()));
  };
  for (int step = 1; step <= 4; ++step) press(pop->m_pBtnDown);
  EXPECT_EQ(list->GetTopIndex(), 3);
  EXPECT_FALSE(pop->m_pBtnDown->IsWindowEnabled()) << "at the end";
  EXPECT_TRUE(pop->m_pBtnUp->IsWindowEnabled());
  press(pop->m_pBtnUp);
  EXPECT_EQ(list->GetTopIndex(), 2);
  EXPECT_TRUE(pop->m_pBtnDown->IsWindowEnabled());
}

// The drop-down style shows an edit with the unroll button at its right, a
// button as wide as the box is high; a press on the button unrolls the list
// and the chosen item's text goes into the edit; typing in the edit becomes
// the box's text and tells the parent.
TEST_F(ConsoleComboBoxTest, TheEditableStyleUnrollsFromItsButtonAndTellsOfTyping) {
  ASSERT_TRUE(combo.Create(DWORD(CBS_DROPDOWN) | DWORD(WS_VISIBLE), CRect(20, 20, 120, 40), &dlg, 30));
  for (const char* item : {"Alpha", "Beta", "Gamma"}) combo.AddString(item);
  ASSERT_NE(combo.GetEdit(), nullptr);
  ASSERT_NE(combo.GetUnrollButton(), nullptr);
  EXPECT_EQ(combo.GetStatic(), nullptr);
  EXPECT_EQ(combo.GetEdit()->GetDlgCtrlID(), 61);
  EXPECT_EQ(combo.GetUnrollButton()->GetDlgCtrlID(), 63);
  Show();
  const CRect box = ScreenRect(&combo), edit = ScreenRect(combo.GetEdit()), button = ScreenRect(combo.GetUnrollButton());
  EXPECT_EQ(button.Width(), box.Height() + 1);
  EXPECT_EQ(button.right, box.right);
  EXPECT_EQ(edit.left, box.left);
  EXPECT_EQ(edit.right, button.left);

  plat::View* press = combo.GetUnrollButton()->PlatformView();
  ASSERT_TRUE(plat::synthesizeMouse(press, plat::MouseAction::kPress, plat::Point{5, 5}, 1));
  ASSERT_TRUE(plat::synthesizeMouse(press, plat::MouseAction::kRelease, plat::Point{5, 5}, 1));
  CMCPopUnrollWnd* pop = combo.GetPopUnrollWnd();
  ASSERT_TRUE(test_support::pumpUntil([&] { return pop->IsOpen(); }));
  CMCListBox* list = pop->m_pList;
  CRect beta;
  list->GetItemRect(1, &beta);
  const plat::Point over{20, double(beta.CenterPoint().y)};
  ASSERT_TRUE(plat::synthesizeMouse(list->PlatformView(), plat::MouseAction::kMove, over, 0));
  ASSERT_TRUE(plat::synthesizeMouse(list->PlatformView(), plat::MouseAction::kPress, over, 1));
  ASSERT_TRUE(plat::synthesizeMouse(list->PlatformView(), plat::MouseAction::kRelease, over, 1));
  ASSERT_TRUE(test_support::pumpUntil([&] { return !pop->IsOpen(); }));
  EXPECT_EQ(combo.GetCurSel(), 1);
  EXPECT_STREQ(Text(combo.GetEdit()).GetString(), "Beta");

  dlg.notes.clear();
  combo.GetEdit()->SetWindowText("Delta");
  combo.SendMessage(WM_COMMAND, MAKEWPARAM(61, EN_CHANGE), reinterpret_cast<LPARAM>(combo.GetEdit()->GetSafeHwnd()));
  EXPECT_STREQ(Text(&combo).GetString(), "Delta");
  ASSERT_FALSE(dlg.notes.empty());
  for (const auto& note : dlg.notes) EXPECT_EQ(note, std::make_pair(30, int(CBN_EDITCHANGE)));
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
