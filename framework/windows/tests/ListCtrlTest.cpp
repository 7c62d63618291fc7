// Multi-column lists from a layout: inserting rows, their texts and item
// values, the browser's cells and selection, sorting by column (as text and
// as a number, by the header), the bounded text copy, and the Win32
// requests no class answers; the tree and header shells. A sorted list is
// rendered to list-ctrl.png in the build folder.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/windows/CListCtrl.h"
#include "framework/windows/CTreeCtrl.h"
#include "framework/windows/CWnd.h"
#include "platform/tests/EventPump.h"
#include "framework/windows/tests/LayoutWindowTest.h"
#include "platform/graphics/Image.h"
#include "platform/windows/DataBrowser.h"
#include "platform/windows/SyntheticInput.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

const char* kLayout = R"(<layout><window name="1" width="340" height="160">
  <control kind="LCtr" id="20" frame="10 10 320 140" header="18">
    <column property="col1" title="Name" width="110"/>
    <column property="con1" title="As number" width="90"/>
    <column property="col2" title="Part" width="120"/>
  </control>
</window></layout>)";

class ListCtrlTest : public LayoutWindowTest<CWnd> {
 protected:
  ListCtrlTest() : LayoutWindowTest(kLayout) {}
  void SetUp() override {
    LayoutWindowTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    list = dynamic_cast<CListCtrl*>(dlg.GetDlgItem(20));
    ASSERT_NE(nullptr, list);
    browser = plat::DataBrowser::of(list->PlatformView());
    ASSERT_NE(nullptr, browser);
  }
  // Rows of (column 0, column 1) texts, appended.
  void Fill(std::initializer_list<std::pair<const char*, const char*>> rows) {
    for (const auto& r : rows) {
      const int i = list->InsertItem(list->GetItemCount(), r.first);
      list->SetItemText(i, 1, r.second);
    }
  }
  // The browser's cell text of the item at a display row.
  std::string Shown(uint32_t row, const char (&property)[5]) {
    uint32_t id = 0;
    EXPECT_EQ(0, browser->itemAtRow(row, &id));
    std::string text;
    browser->itemDataProc()(list->PlatformView(), id, plat::fourCC(property), &text);
    return text;
  }
  std::vector<std::string> Column0ByRow() {
    std::vector<std::string> out;
    for (uint32_t r = 0; r < browser->itemCount(); ++r) out.push_back(Shown(r, "col1"));
    return out;
  }

  CListCtrl* list = nullptr;
  plat::DataBrowser* browser = nullptr;
};

}  // namespace

TEST_F(ListCtrlTest, InsertingShiftsWholeRowsAndTheBrowserShowsEveryRow) {
  Fill({{"a", "A1"}, {"b", "B1"}});
  list->SetItemData(0, 7);
  // Inserted in front: the new row keeps what row 0 held apart from column 0.
  EXPECT_EQ(0, list->InsertItem(0, "new"));
  EXPECT_EQ(3, list->GetItemCount());
  EXPECT_EQ(3u, browser->itemCount());
  EXPECT_EQ("new", std::string(list->GetItemText(0, 0, nullptr, 0) == 3 ? "new" : "?"));
  char text[16];
  list->GetItemText(0, 1, text, sizeof text);
  EXPECT_STREQ("A1", text);
  EXPECT_EQ(7u, list->GetItemData(0));
  EXPECT_EQ(7u, list->GetItemData(1));
  list->GetItemText(1, 0, text, sizeof text);
  EXPECT_STREQ("a", text);
  // Appended: empty columns and no item value.
  EXPECT_EQ(3, list->InsertItem(3, "last"));
  list->GetItemText(3, 1, text, sizeof text);
  EXPECT_STREQ("", text);
  EXPECT_EQ(0u, list->GetItemData(3));
  // Outside the rows.
  EXPECT_EQ(-1, list->InsertItem(5, "no"));
  EXPECT_EQ(-1, list->InsertItem(-1, "no"));
  EXPECT_EQ(4, list->GetItemCount());
  EXPECT_FALSE(list->SetItemText(4, 0, "no"));
  EXPECT_FALSE(list->SetItemData(4, 1));
  EXPECT_EQ(0u, list->GetItemData(-1));
  EXPECT_FALSE(list->DeleteItem(0));
  EXPECT_EQ(4, list->GetItemCount());
  // Finding by column 0 after a start row.
  LVFINDINFO find{0, "a", 0, {0, 0}, 0};
  EXPECT_EQ(1, list->FindItem(&find));
  EXPECT_EQ(-1, list->FindItem(&find, 1));
  // The browser reads the cells by column property; other properties give
  // nothing.
  EXPECT_EQ("A1", Shown(0, "col2"));
  std::string none = "unchanged";
  EXPECT_EQ(0, browser->itemDataProc()(list->PlatformView(), 1, plat::fourCC("tab0"), &none));
  EXPECT_EQ("unchanged", none);
  EXPECT_TRUE(list->DeleteAllItems());
  EXPECT_EQ(0, list->GetItemCount());
  EXPECT_EQ(0u, browser->itemCount());
}

TEST_F(ListCtrlTest, RowsSortByColumnAsTextOrAsNumber) {
  Fill({{"10", "x"}, {"9", "y"}, {"100", "z"}});
  // The browser's ascending order shows the greatest first.
  struct Case {
    plat::FourCC property;
    plat::DataBrowser::SortOrder order;
    std::vector<std::string> rows;
  };
  const auto up = plat::DataBrowser::kSortAscending, down = plat::DataBrowser::kSortDescending;
  const plat::FourCC text = plat::fourCC("col1"), number = plat::fourCC("con1"), part = plat::fourCC("col2");
  for (const Case& c : {Case{text, up, {"9", "100", "10"}}, Case{text, down, {"10", "100", "9"}},
                        Case{number, up, {"100", "10", "9"}}, Case{number, down, {"9", "10", "100"}},
                        Case{part, up, {"100", "9", "10"}}}) {
    ASSERT_EQ(0, browser->setSortProperty(c.property));
    browser->setSortOrder(c.order);
    EXPECT_EQ(c.rows, Column0ByRow()) << c.property << " " << c.order;
  }
  // Items outside the rows and properties of no column compare as not greater.
  auto compare = CListCtrl::MyDataBrowserItemCompareCallback;
  EXPECT_FALSE(compare(list->PlatformView(), 4, 1, plat::fourCC("col1")));
  EXPECT_FALSE(compare(list->PlatformView(), 2, 1, plat::fourCC("tab1")));
  // A changed text sorts again.
  browser->setSortProperty(text);
  browser->setSortOrder(up);
  list->SetItemText(1, 0, "0");
  EXPECT_EQ((std::vector<std::string>{"100", "10", "0"}), Column0ByRow());
}

TEST_F(ListCtrlTest, AClickOnAColumnHeaderSortsByItAndASecondClickReverses) {
  Fill({{"10", "x"}, {"9", "y"}, {"100", "z"}});
  window->show();
  plat::View* v = list->PlatformView();
  ASSERT_TRUE(test_support::pumpUntilShown(v));
  // The header of the second column ("As number", numeric).
  ASSERT_TRUE(plat::synthesizeMouse(v, plat::MouseAction::kPress, plat::Point{150, 8}, 1));
  plat::synthesizeMouse(v, plat::MouseAction::kRelease, plat::Point{150, 8}, 1);
  ASSERT_TRUE(test_support::pumpUntil([&] { return browser->sortProperty() != 0; }));
  EXPECT_EQ(plat::fourCC("con1"), browser->sortProperty());
  EXPECT_EQ((std::vector<std::string>{"100", "10", "9"}), Column0ByRow());
  ASSERT_TRUE(plat::synthesizeMouse(v, plat::MouseAction::kPress, plat::Point{150, 8}, 1));
  plat::synthesizeMouse(v, plat::MouseAction::kRelease, plat::Point{150, 8}, 1);
  ASSERT_TRUE(test_support::pumpUntil([&] { return browser->sortOrder() == plat::DataBrowser::kSortDescending; }));
  EXPECT_EQ((std::vector<std::string>{"9", "10", "100"}), Column0ByRow());
  // A click on the second displayed row selects the item shown there (row 0
  // of the list, "10").
  ASSERT_TRUE(plat::synthesizeMouse(v, plat::MouseAction::kPress, plat::Point{40, 18 + 20 + 5}, 1));
  plat::synthesizeMouse(v, plat::MouseAction::kRelease, plat::Point{40, 18 + 20 + 5}, 1);
  ASSERT_TRUE(test_support::pumpUntil([&] { return list->GetSelectedCount() == 1; }));
  EXPECT_EQ(0, list->GetNextItem(-1, LVNI_SELECTED));
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(v->capture(&px, &w, &h));
  EXPECT_TRUE(plat::WritePng("list-ctrl.png", px.data(), w, h, size_t(w) * 4));
}

TEST_F(ListCtrlTest, TheSelectionIsTheBrowsersAndIsWalkedByPositions) {
  Fill({{"a", ""}, {"b", ""}, {"c", ""}, {"d", ""}});
  list->SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  list->SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
  list->SetItemState(3, LVIS_SELECTED, 0);  // no selected bit in the mask: nothing
  EXPECT_EQ(2u, list->GetSelectedCount());
  POSITION pos = list->GetFirstSelectedItemPosition();
  EXPECT_EQ(1u, uintptr_t(pos));
  EXPECT_EQ(0, list->GetNextSelectedItem(pos));
  EXPECT_EQ(3u, uintptr_t(pos));
  EXPECT_EQ(2, list->GetNextSelectedItem(pos));
  EXPECT_EQ(nullptr, pos);
  EXPECT_EQ(0, list->GetNextItem(-1, LVNI_SELECTED));
  EXPECT_EQ(2, list->GetNextItem(0, LVNI_SELECTED));
  EXPECT_EQ(-1, list->GetNextItem(0, LVNI_ALL));
  list->SetItemState(0, 0, LVIS_SELECTED);
  EXPECT_EQ(1u, list->GetSelectedCount());
}

TEST_F(ListCtrlTest, GetItemTextAlwaysTerminatesAndChecksRowAndColumn) {
  Fill({{"abcdef", "x"}});
  char buffer[8];
  std::memset(buffer, '#', sizeof buffer);
  EXPECT_EQ(6, list->GetItemText(0, 0, buffer, 4));
  EXPECT_STREQ("abc", buffer);
  EXPECT_EQ('#', buffer[4]);
  EXPECT_EQ(6, list->GetItemText(0, 0, buffer, 8));
  EXPECT_STREQ("abcdef", buffer);
  struct Case {
    int row, column;
  };
  for (const Case& c : {Case{1, 0}, Case{-1, 0}, Case{0, 9}, Case{0, -1}}) {
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(0, list->GetItemText(c.row, c.column, buffer, sizeof buffer)) << c.row << ", " << c.column;
    EXPECT_STREQ("", buffer);
  }
  EXPECT_FALSE(list->SetItemText(0, 9, "no"));
  EXPECT_EQ(6, list->GetItemText(0, 0, nullptr, 0));
}

TEST_F(ListCtrlTest, Win32RequestsGoUnansweredAndTheTreeAndHeaderAreShells) {
  Fill({{"a", ""}});
  EXPECT_EQ(0u, list->GetBkColor());
  EXPECT_EQ(0, list->InsertColumn(0, "More"));
  EXPECT_EQ(0, list->GetColumnWidth(0));
  EXPECT_EQ(nullptr, list->GetImageList(0));
  EXPECT_EQ(nullptr, list->CreateDragImage(0, nullptr));
  EXPECT_EQ("", std::string(list->GetItemText(0, 0).GetString()));
  EXPECT_FALSE(list->SortItems(nullptr, 0));
  CTreeCtrl tree;
  EXPECT_FALSE(tree.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 100), &dlg, 30));
  EXPECT_EQ(nullptr, tree.InsertItem("root"));
  EXPECT_FALSE(tree.GetCheck(nullptr));
  EXPECT_EQ(0u, tree.GetItemData(nullptr));
  CHeaderCtrl header;
  EXPECT_FALSE(header.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 100, 20), &dlg, 31));
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
