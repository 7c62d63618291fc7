// List boxes: items with data, selection with anchors, finding, columns,
// geometry, clicks through the data browser and the notifications.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/foundation/AfxMsgMap.h"
#include "framework/windows/CListBox.h"
#include "framework/windows/CWnd.h"
#include "framework/windows/tests/LayoutWindowTest.h"
#include "platform/tests/EventPump.h"
#include "platform/graphics/Image.h"
#include "platform/windows/Application.h"
#include "platform/windows/DataBrowser.h"
#include "platform/windows/DialogNib.h"
#include "platform/windows/SyntheticInput.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// Builds a window from the layout text below, takes the list box with ID 10 from it, and checks
// that object's Win32-style calls against what the browser behind it holds. The parent is a
// recorder that logs the list's notifications as text, so a test can compare their exact order.
// Row numbers in the calls start at 0, while browser item IDs start at 1. Tests that send mouse
// input show the window first and pump events until the result arrives.
const char* kLayout = R"(<layout><window name="1" width="320" height="200">
  <control kind="LBox" id="10" frame="10 10 300 120" style="64">
    <column property="tab0" width="90"/>
    <column property="tab1" width="210"/>
  </control>
</window></layout>)";

// Stands in as the parent window. The low word of wParam is the control ID and the high word the
// notification code, so "cmd 10 1" is LBN_SELCHANGE from list 10.
class CRecorder : public CWnd {
 public:
  BOOL OnCommand(WPARAM wParam, LPARAM) override {
    log.push_back("cmd " + std::to_string(LOWORD(wParam)) + " " + std::to_string(HIWORD(wParam)));
    return TRUE;
  }
  std::vector<std::string> log;
};

class ListBoxTest : public LayoutWindowTest<CRecorder> {
 protected:
  ListBoxTest() : LayoutWindowTest(kLayout) {}
  void SetUp() override {
    LayoutWindowTest::SetUp();
    // GTEST_SKIP and a failed ASSERT return only from the base SetUp, so without this check the
    // next line would run with no window attached.
    if (IsSkipped() || HasFatalFailure()) return;
    // The wrapper stays in dlg.m_children and the base TearDown deletes it, so tests must not
    // delete list. The cast gives null if the control was wrapped as another class.
    list = dynamic_cast<CListBox*>(dlg.GetDlgItem(10));
    ASSERT_NE(list, nullptr);
  }
  void Fill(std::initializer_list<const char*> texts) {
    for (const char* t : texts) list->AddString(t);
  }
  std::vector<std::string> Texts() {
    std::vector<std::string> out;
    for (int i = 0; i < list->GetCount(); ++i) {
      CString s;
      list->GetText(i, s);
      out.push_back(s.GetString());
    }
    return out;
  }
  // Asks the browser's own data callback for a cell, so it takes an item ID: 1 for row 0. The
  // array reference accepts only four-letter property literals, as fourCC needs.
  std::string Cell(uint32_t id, const char (&property)[5]) {
    plat::DataBrowser* b = list->Browser();
    std::string text;
    EXPECT_EQ(b->itemDataProc()(list->PlatformView(), id, plat::fourCC(property), &text), 0);
    return text;
  }
  CListBox* list = nullptr;
};

TEST_F(ListBoxTest, InsertingAndDeletingKeepItemsAndBrowserIDsInStep) {
  Fill({"a", "b", "c"});
  list->SetItemData(0, 10);
  list->SetItemData(1, 11);
  list->SetItemData(2, 12);
  EXPECT_EQ(list->InsertString(1, "x"), 1);
  EXPECT_EQ((std::vector<std::string>{"a", "x", "b", "c"}), Texts());
  EXPECT_EQ(list->Browser()->itemCount(), 4u);
  // The new item keeps the data of the item that was at its index before.
  EXPECT_EQ(list->GetItemData(1), 11u);
  // "b" moved from row 1 to row 2 and took its 11 along, so the data now reads 10, 11, 11, 12.
  EXPECT_EQ(list->GetItemData(2), 11u);
  EXPECT_EQ(list->AddString("end"), 4);
  EXPECT_EQ(list->GetItemData(4), 0u);
  // The list has five items here: 6 lies past the end and -2 is no position, but -1 appends,
  // giving row 5.
  EXPECT_EQ(list->InsertString(6, "far"), LB_ERR);
  EXPECT_EQ(list->InsertString(-2, "far"), LB_ERR);
  EXPECT_EQ(list->InsertString(-1, "last"), 5);

  list->ResetContent();
  Fill({"a", "b", "c"});
  EXPECT_EQ(list->DeleteString(3), LB_ERR);
  // The index is unsigned, so -1 arrives as a huge row number and must fail like 3 does.
  EXPECT_EQ(list->DeleteString(UINT(-1)), LB_ERR);
  // The result is the number of items left, not the deleted row.
  EXPECT_EQ(list->DeleteString(2), 2);
  EXPECT_EQ((std::vector<std::string>{"a", "b"}), Texts());
  char buffer[8];
  EXPECT_EQ(list->GetText(1, buffer), 1);
  EXPECT_STREQ(buffer, "b");
  EXPECT_EQ(list->GetText(2, buffer), LB_ERR);
  EXPECT_EQ(list->GetTextLen(0), 1);
  // The error comes back as an unsigned value, so stored data of -1 would look the same as a
  // failure.
  EXPECT_EQ(list->GetItemData(5), DWORD_PTR(LB_ERR));
  EXPECT_EQ(list->SetItemData(5, 1), LB_ERR);
}

TEST_F(ListBoxTest, SelectionAnchorsAndCounts) {
  EXPECT_EQ(list->SetCurSel(0), LB_ERR);  // no items
  Fill({"a", "b", "c", "d"});
  EXPECT_EQ(list->GetCurSel(), LB_ERR);
  // Success is 0, not the chosen row.
  EXPECT_EQ(list->SetCurSel(2), 0);
  EXPECT_EQ(list->GetCurSel(), 2);
  // SetSel adds to the selection where SetCurSel replaces it, so rows 0 and 2 are now both
  // selected.
  EXPECT_EQ(list->SetSel(0, TRUE), 1);
  EXPECT_EQ(list->GetCurSel(), LB_ERR);  // two selected
  EXPECT_EQ(list->GetSelCount(), 2);
  int indices[4] = {-9, -9, -9, -9};
  // The count limits how many rows are copied. They come lowest first, so row 0 precedes row 2
  // although 2 was selected earlier.
  EXPECT_EQ(list->GetSelItems(1, indices), 1);
  EXPECT_EQ(indices[0], 0);
  EXPECT_EQ(list->GetSelItems(4, indices), 2);
  EXPECT_EQ(indices[1], 2);
  EXPECT_EQ(list->GetSel(2), 1);
  EXPECT_EQ(list->GetSel(1), 0);
  EXPECT_EQ(list->GetSel(-1), LB_ERR);
  EXPECT_EQ(list->SetSel(0, 2), LB_ERR);
  EXPECT_EQ(list->SetCurSel(-1), 0);
  EXPECT_EQ(list->GetSelCount(), 0);
  // Both ends belong to the range: rows 1, 2 and 3 give 3. A reversed range gives 0.
  EXPECT_EQ(list->SelItemRange(TRUE, 1, 3), 3);
  EXPECT_EQ(list->GetSelCount(), 3);
  EXPECT_EQ(list->SelItemRange(TRUE, 3, 1), 0);
  // Row -1 addresses all rows at once.
  EXPECT_EQ(list->SetSel(-1, FALSE), 1);
  EXPECT_EQ(list->GetSelCount(), 0);
  EXPECT_EQ(list->SetCurSel(4), LB_ERR);
  // Changes made in code tell the parent nothing.
  EXPECT_TRUE(dlg.log.empty());
}

TEST_F(ListBoxTest, FindingStrings) {
  Fill({"a", "b", "a"});
  // The search begins at the row after start: from 1, "a" is found at row 2, and -1 starts at row
  // 0. With three items, -2 and 4 are rejected as starts. Case matters here.
  struct Case {
    int start;
    const char* text;
    int found;
  } exact[] = {{1, "a", 2}, {-1, "b", 1}, {-2, "a", LB_ERR}, {4, "a", LB_ERR}, {0, "A", LB_ERR}, {2, "c", LB_ERR}};
  for (const Case& c : exact) EXPECT_EQ(list->FindString(c.start, c.text), c.found) << c.start << c.text;
  EXPECT_EQ(list->FindString(0, nullptr), LB_ERR);
  // Ignoring case, wrapping to the start; only with LBS_HASSTRINGS.
  EXPECT_EQ(list->FindStringExact(1, "A"), 2);
  // Row 2 is the last one, so the search wraps to row 0 and finds "b" at row 1.
  EXPECT_EQ(list->FindStringExact(2, "b"), 1);
  EXPECT_EQ(list->FindStringExact(3, "a"), LB_ERR);
  list->ModifyStyle(LBS_HASSTRINGS, 0);
  EXPECT_EQ(list->FindStringExact(1, "A"), LB_ERR);
  // A failed selection search clears the selection.
  list->SetCurSel(0);
  EXPECT_EQ(list->SelectString(0, "b"), 1);
  EXPECT_EQ(list->GetCurSel(), 1);
  EXPECT_EQ(list->SelectString(0, "z"), LB_ERR);
  EXPECT_EQ(list->GetSelCount(), 0);
}

TEST_F(ListBoxTest, TabSeparatedFieldsFillTheirColumns) {
  list->AddString("one\ttwo");
  EXPECT_EQ(list->GetNumTabStops(), 2);
  int widths[3] = {0, 0, -1};
  list->GetTabStops(3, widths);
  EXPECT_EQ(widths[0], 90);
  EXPECT_EQ(widths[1], 210);
  EXPECT_EQ(widths[2], -1);  // no third column
  EXPECT_EQ(Cell(1, "tab0"), "one");
  EXPECT_EQ(Cell(1, "tab1"), "two");
  EXPECT_EQ(Cell(1, "name"), "one\ttwo");  // another property shows the whole text
  // A field index past the last tab gives an empty string, not an error.
  EXPECT_EQ(list->GetTabValue("one\ttwo", 2), CString(""));
  EXPECT_EQ(list->GetTabValue("one\ttwo\tthree", 1), CString("two"));
  EXPECT_EQ(list->SetColumnWidth(1, 150), 0);
  EXPECT_NE(list->SetColumnWidth(5, 150), 0);  // no such column
  EXPECT_NE(list->SetColumnWidth(10, 150), 0);
  list->GetTabStops(2, widths);
  EXPECT_EQ(widths[1], 150);
}

TEST_F(ListBoxTest, RowGeometryAndTheRowUnderAPoint) {
  // Eight rows of 20 make 160, taller than the list, which leaves room to scroll down two rows
  // below.
  Fill({"a", "b", "c", "d", "e", "f", "g", "h"});
  EXPECT_EQ(list->GetItemHeight(0), 20);
  CRect r;
  EXPECT_EQ(list->GetItemRect(2, &r), 1);
  // Row 2 spans 2 * 20 = 40 to 60, counted from the top of the list.
  EXPECT_EQ(CRect(10, 40, 300 - 25, 60), r);
  BOOL outside = TRUE;
  EXPECT_EQ(list->ItemFromPoint(CPoint(20, 45), outside), 2u);
  EXPECT_FALSE(outside);
  // Height 400 would be row 20, so the answer is held to the last row, 7, and outside is set.
  EXPECT_EQ(list->ItemFromPoint(CPoint(20, 400), outside), 7u);
  EXPECT_TRUE(outside);
  EXPECT_EQ(list->SetTopIndex(2), 0);
  EXPECT_EQ(list->GetTopIndex(), 2);
  // Height 5 falls in the first visible row, which is row 2 after scrolling.
  EXPECT_EQ(list->ItemFromPoint(CPoint(20, 5), outside), 2u);
  // Rows of no height: no row lies under any point, and nothing divides by 0.
  EXPECT_EQ(list->SetItemHeight(0, 0), 1);
  EXPECT_EQ(list->GetTopIndex(), 0);
  outside = FALSE;
  EXPECT_EQ(list->ItemFromPoint(CPoint(20, 45), outside), 7u);
  EXPECT_TRUE(outside);
  // Per-row heights only for variable owner-drawn lists.
  list->ModifyStyle(0, LBS_OWNERDRAWVARIABLE);
  EXPECT_EQ(list->SetItemHeight(3, 33), 1);
  EXPECT_EQ(list->GetItemHeight(3), 33);
  // Only row 3 got its own height; row 2 still has the common height of 0 set above.
  EXPECT_EQ(list->GetItemHeight(2), 0);
  EXPECT_EQ(list->GetItemHeight(99), LB_ERR);
}

TEST_F(ListBoxTest, ClicksChangeTheSelectionAndTellTheParentOnlyOnChange) {
  Fill({"a", "b", "c"});
  window->show();
  plat::View* v = list->PlatformView();
  ASSERT_TRUE(test_support::pumpUntilShown(v));
  // Each click tells the parent one thing: wait for it before the next.
  auto click = [&](double y, uint32_t mods = 0) {
    // The size is taken before the press, so the wait ends only on an entry this click caused.
    const size_t told = dlg.log.size();
    plat::synthesizeMouse(v, plat::MouseAction::kPress, plat::Point{30, y}, 1, mods);
    plat::synthesizeMouse(v, plat::MouseAction::kRelease, plat::Point{30, y}, 1, mods);
    test_support::pumpUntil([&] { return dlg.log.size() > told; });
  };
  click(30);  // row 1
  ASSERT_FALSE(dlg.log.empty());
  EXPECT_EQ(list->GetCurSel(), 1);
  EXPECT_EQ(list->GetCaretIndex(), 1);
  // Row 1 stays selected, so this click logs only code 2, LBN_DBLCLK, and no second code 1.
  click(30);  // the same row again: a double click, the selection unchanged
  click(50);  // row 2
  click(10, plat::kShiftKey);  // extends from row 0 to row 2
  EXPECT_EQ(list->GetSelCount(), 3);
  EXPECT_EQ((std::vector<std::string>{"cmd 10 1", "cmd 10 2", "cmd 10 1", "cmd 10 1"}), dlg.log);
  window->hide();
}

TEST_F(ListBoxTest, DoubleClickAndFocusNotify) {
  // The handlers are called directly, so no shown window or event pump is needed. Code 4 is
  // LBN_SETFOCUS.
  list->OnLButtonDblClk(0, CPoint(1, 1));
  list->OnSetFocus(nullptr);
  EXPECT_EQ((std::vector<std::string>{"cmd 10 2", "cmd 10 4"}), dlg.log);
}

TEST_F(ListBoxTest, ListMadeInCodeHasOneColumnAndItsScrollBars) {
  CListBox made;
  ASSERT_TRUE(made.Create(DWORD(WS_CHILD) | WS_VSCROLL | LBS_HASSTRINGS, CRect(0, 0, 120, 80), &dlg, 20));
  plat::DataBrowser* b = made.Browser();
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->columnCount(), 1u);
  // Both flags start opposite to the expected values, so a call that wrote nothing would fail the
  // checks.
  bool h = true, vbar = false;
  b->scrollBars(&h, &vbar);
  EXPECT_FALSE(h);
  EXPECT_TRUE(vbar);
  EXPECT_EQ(made.AddString("x"), 0);
  EXPECT_EQ(made.GetCount(), 1);
  // This list lives on the stack. Its entry must go before TearDown, which detaches and deletes
  // every object in m_children.
  dlg.m_children.erase(20);
}

// A list box with columns and a selected row, looked at as a picture:
// list-box.png in the build folder.
TEST_F(ListBoxTest, PictureOfAListWithColumns) {
  const char* rows[] = {"Violin\t1\tStrings", "Viola\t2\tStrings", "Flute\t3\tWoodwinds", "Horn\t4\tBrass"};
  for (const char* r : rows) list->AddString(r);
  list->SetCurSel(1);
  list->SetColumnWidth(0, 90);
  window->show();
  ASSERT_TRUE(test_support::pumpUntilShown(list->PlatformView()));
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(window->contentView()->capture(&px, &w, &h));
  EXPECT_TRUE(plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/list-box.png", px.data(), w, h, size_t(w) * 4));
  // The selected row (row 1, y 20 ... 40 in the list at 10, 10) is highlighted.
  auto at = [&](int x, int y) { return &px[(size_t(y) * size_t(w) + size_t(x)) * 4]; };
  const uint8_t* sel = at(200, 10 + 30);
  // Height 70 in the list falls in row 3 (60 to 80), which is not selected and so shows the plain
  // background.
  const uint8_t* plain = at(200, 10 + 70);
  EXPECT_LT(int(sel[0]), 128);
  EXPECT_GT(int(plain[0]), 200);
  window->hide();
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
