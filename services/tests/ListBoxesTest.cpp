// The scrolling multi-column list, the history drop-down list and the
// line-thickness combo.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/drawing/CDC.h"
#include "framework/foundation/Win32Memory.h"
#include "framework/windows/CWnd.h"
#include "framework/windows/Win32Messages.h"
#include "platform/events/EventLoop.h"
#include "platform/graphics/Image.h"
#include "platform/tests/EventPump.h"
#include "framework/windows/CEdit.h"
#include "platform/windows/Application.h"
#include "platform/windows/SyntheticInput.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"
#include "services/CLineThickBox.h"
#include "services/CMenuListBox.h"
#include "services/CScrollListBox.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

using test_support::pumpUntil;

// Drives the list controls inside a real window and checks their return values, the messages they
// give their parent, and the pixels they draw. The fixture attaches a CParent to a platform
// window; each test creates its control as a child of it, calls handlers directly or synthesizes
// mouse input, and reads the results. Messages sent directly end up in the parent's log at once,
// while posted ones have to be taken from the queue or pumped first. Pictures and device contexts
// need the window shown and the event loop served until the control is in place.
class CParent : public CWnd {
 public:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    // Entries read "message wParam lParam". WM_COMMAND and WM_VSCROLL carry a window handle in
    // lParam, which differs from run to run, so 0 is logged for them; mouse messages keep theirs,
    // since tests read the position from it.
    if (message == WM_VSCROLL || message == WM_MOUSEMOVE || message == WM_COMMAND || message == WM_LBUTTONDOWN)
      log.push_back(std::to_string(message) + " " + std::to_string(wParam) + " " +
                    std::to_string(message == WM_COMMAND || message == WM_VSCROLL ? 0 : lParam));
    return CWnd::WindowProc(message, wParam, lParam);
  }
  std::vector<std::string> log;
};

class ListBoxesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!plat::openDisplay()) GTEST_SKIP() << "no display";
    window = plat::Window::create(plat::Window::kModalWindow, 0, plat::makeRect(50, 50, 300, 200));
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(parent.Attach(HandleOf(window->handle())));
  }
  void TearDown() override {
    // GoogleTest calls TearDown even after a skipped SetUp, and then window is still null.
    if (!window) return;
    // The controls are locals of the test body and already destructed here, so their entries are
    // dropped before the parent lets go of the handle and the window is disposed.
    parent.m_children.clear();
    parent.Detach();
    window->dispose();
  }
  plat::Window* window = nullptr;
  CParent parent;
};

TEST_F(ListBoxesTest, RowsAndColumnsKeepTheirColoursAndStates) {
  CScrollListBox list;
  ASSERT_TRUE(list.Create(WS_CHILD, CRect(0, 0, 200, 100), &parent, 10));
  // Create adds the style bits 0x20 and 0x40 itself: the caller passed only WS_CHILD.
  EXPECT_EQ(list.GetStyle() & 0x60, 0x60u);
  // Two stops make three columns, so column indexes 0 to 2 are valid and 3 is refused below.
  int tabs[2] = {40, 80};
  EXPECT_TRUE(list.SetTabStops(2, tabs));
  list.AddString("a\tb\tc");
  list.AddString("d");
  // The setters for rows and columns return the index they changed, or -1 when it is out of range.
  // A result of 0, as from EnableItem(0, FALSE), therefore means success on row 0.
  EXPECT_EQ(list.SetItemColor(1, RGB(255, 0, 0)), 1);
  EXPECT_EQ(list.GetItemColor(1), RGB(255, 0, 0));
  EXPECT_EQ(list.GetItemColor(0), GetSysColor(COLOR_WINDOWTEXT));
  EXPECT_EQ(list.SetItemColor(5, 0), -1);
  EXPECT_EQ(list.EnableItem(0, FALSE), 0);
  EXPECT_FALSE(list.IsItemEnabled(0));
  EXPECT_EQ(list.SetTabColor(3, 0), -1);  // count + 1
  EXPECT_EQ(list.SetTabColor(2, RGB(0, 0, 255)), 2);
  EXPECT_EQ(list.GetTabColor(2), RGB(0, 0, 255));
  EXPECT_EQ(list.GetTabColor(3), 0xFFFFFFFFu);
  EXPECT_EQ(list.EnableTab(1, FALSE), 1);
  EXPECT_FALSE(list.IsTabEnabled(1));
  EXPECT_FALSE(list.IsTabEnabled(7));
  // A negative margin is refused with -1 and changes nothing. Otherwise the previous margin comes
  // back: 0 at first, then 4 when 2 is set.
  EXPECT_EQ(list.SetRightMargin(-3), -1);
  EXPECT_EQ(list.SetRightMargin(4), 0);
  EXPECT_EQ(list.SetRightMargin(2), 4);
  // A new text keeps the row's colour; its enabled state comes back.
  EXPECT_EQ(list.SetText(1, "e\tf"), 1);
  CString text;
  list.GetText(1, text);
  EXPECT_EQ(text, CString("e\tf"));
  EXPECT_EQ(list.GetItemColor(1), RGB(255, 0, 0));
  EXPECT_EQ(list.SetText(2, "x"), -1);
  // A row without its record.
  delete static_cast<SLB_ITEM_DATA*>(list.GetItemDataPtr(1));
  // The row's record is a heap object reached through its item data. The pointer is cleared right
  // after the delete so that DestroyWindow doesn't meet a dangling one. Without a record the
  // colour is 0xFFFFFFFF, which no RGB value equals.
  list.SetItemDataPtr(1, nullptr);
  EXPECT_EQ(list.GetItemColor(1), 0xFFFFFFFFu);
  list.DestroyWindow();
}

TEST_F(ListBoxesTest, CellColoursByFlags) {
  CScrollListBox list;
  ASSERT_TRUE(list.Create(WS_CHILD, CRect(0, 0, 200, 100), &parent, 11));
  int tabs[1] = {50};
  list.SetTabStops(1, tabs);
  const COLORREF red = RGB(255, 0, 0), text = GetSysColor(COLOR_WINDOWTEXT), grey = GetSysColor(COLOR_GRAYTEXT),
                 light = GetSysColor(COLOR_HIGHLIGHTTEXT);
  list.SetTabColor(1, red);
  // GetDrawCellColor takes the record as an argument, so these live on the stack and the list
  // needs no rows.
  SLB_ITEM_DATA redRow{red, TRUE}, plainRow{text, TRUE}, offRow{text, FALSE};
  struct Case {
    unsigned long flags;
    SLB_ITEM_DATA* row;
    unsigned column;
    int selected;
    COLORREF colour;
  } cases[] = {
      {0, &plainRow, 0, 0, text},     {0, &plainRow, 0, 1, light},  {0x08, &plainRow, 0, 1, text},
      {0x01, &redRow, 0, 1, red},     {0x01, &redRow, 1, 1, light}, {0x01, &redRow, 1, 0, red},
      {0, &offRow, 0, 0, grey},       {0x02, &offRow, 0, 0, text},
  };
  // With no flags a selected cell takes the highlight colour and a disabled row the grey one. Flag
  // 0x08 keeps the normal colour under selection, 0x01 does so for column 0 but not column 1, and
  // 0x02 leaves disabled cells ungreyed.
  for (const Case& c : cases) {
    list.SetFlags(c.flags | 0x10000);
    EXPECT_EQ(list.GetDrawCellColor(c.row, c.column, c.selected), c.colour) << c.flags << " " << c.column;
  }
  // A disabled column greys its cells even in an enabled row, and flag 0x02 lifts that too.
  list.EnableTab(0, FALSE);
  list.SetFlags(0x10000);
  EXPECT_EQ(list.GetDrawCellColor(&plainRow, 0, 0), grey);
  list.SetFlags(0x02 | 0x10000);
  EXPECT_EQ(list.GetDrawCellColor(&plainRow, 0, 0), text);
  list.DestroyWindow();
}

TEST_F(ListBoxesTest, TextsTooWideEndInDots) {
  CScrollListBox list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 100), &parent, 12));
  window->show();
  CDC* dc = nullptr;
  // GetDC may give null until the shown window is ready, so the loop is served until a context
  // arrives.
  pumpUntil([&] { return (dc = list.GetDC()) != nullptr; });
  ASSERT_NE(dc, nullptr);
  // A cell 2 wide can't hold even the dots, yet they are returned whole; only the empty rectangle
  // below gives an empty text.
  EXPECT_EQ(list.TruncTextWithDots(dc, CRect(0, 0, 2, 10), "long text"), CString("..."));
  EXPECT_EQ(list.TruncTextWithDots(dc, CRect(0, 0, 500, 10), "fits"), CString("fits"));
  CString cut = list.TruncTextWithDots(dc, CRect(0, 0, 40, 10), "a rather long text");
  EXPECT_EQ(cut.Right(3), CString("..."));
  // The width limit includes the dots, not just the part of the text that was kept.
  EXPECT_LE(dc->GetTextExtent(cut).cx, 40);
  EXPECT_EQ(list.TruncTextWithDots(dc, CRect(0, 0, 0, 0), "x"), CString(""));
  list.ReleaseDC(dc);
  list.DestroyWindow();
  window->hide();
}

TEST_F(ListBoxesTest, KeysAndSelectionChangesArePostedToTheParent) {
  CScrollListBox list;
  ASSERT_TRUE(list.Create(WS_CHILD, CRect(0, 0, 200, 100), &parent, 13));
  list.AddString("a");
  list.OnKeyDown(34, 1, 0);  // Page Down
  list.OnKeyDown(65, 1, 0);  // another key
  list.OnControlSelChanged(0);
  MSG msg;
  // Taking the posted messages here keeps them from WindowProc, which would mask lParam. The last
  // field is 0 only if lParam is the list's handle.
  while (::PeekMessage(&msg, parent.m_hWnd, WM_VSCROLL, WM_VSCROLL, PM_REMOVE))
    parent.log.push_back(std::to_string(msg.message) + " " + std::to_string(msg.wParam) + " " +
                         std::to_string(msg.lParam == reinterpret_cast<LPARAM>(list.m_hWnd) ? 0 : 1));
  // WM_COMMAND (273) comes first though it was caused last: it was sent directly, while the scroll
  // messages (277) waited in the queue. 65549 is 1 << 16 plus control id 13; Page Down gives
  // scroll code 3.
  EXPECT_EQ((std::vector<std::string>{"273 65549 0", "277 3 0", "277 0 0", "277 0 0"}), parent.log);
  list.DestroyWindow();
}

// With tab stops at 40 and 80: three cells per row, the middle column
// marked by a dot. list-columns.png in the build folder.
TEST_F(ListBoxesTest, PictureOfCellsAndTheMarkedColumn) {
  CScrollListBox list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 210, 110), &parent, 14));
  int tabs[2] = {40, 80};
  list.SetTabStops(2, tabs);
  // Column 1 is the empty cell between the two tabs of the first rows, so a dark pixel there can't
  // come from text.
  list.m_nMarkedColumn = 1;
  list.AddString("one\t\tfirst");
  list.AddString("two\t\tsecond row");
  list.AddString("three");
  list.SetItemColor(1, RGB(200, 0, 0));
  list.SetCurSel(0);
  window->show();
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  // Captures by reference, so it reads the buffer and width of the latest capture, four bytes per
  // pixel.
  auto at = [&](int x, int y) { return &px[(size_t(y) * size_t(w) + size_t(x)) * 4]; };
  // The dot of row 1 (y 30 ... 50 in the list) in the middle cell (40 ... 80):
  // a capture shows it once the list has its place in the window.
  auto dotShown = [&] { return w > 10 + 48 && h > 10 + 30 && int(at(10 + 48, 10 + 30)[0]) < 60; };
  // The capture has to stand first in the condition: it fills px, w and h, which dotShown then
  // reads.
  EXPECT_TRUE(pumpUntil([&] { return window->contentView()->capture(&px, &w, &h) && dotShown(); }))
      << "no dot in the marked column";
  EXPECT_TRUE(plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/list-columns.png", px.data(), w, h, size_t(w) * 4));
  list.DestroyWindow();
  window->hide();
}

// A click tells the parent where it was; the parent lays an edit field over
// the cell, rows leave the editor's place alone, and the edited text goes
// back into the row. list-cell-editing.png in the build folder.
TEST_F(ListBoxesTest, AClickLetsTheParentEditTheCellUnderIt) {
  CScrollListBox list;
  ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE, CRect(10, 10, 210, 110), &parent, 15));
  int tabs[2] = {40, 120};
  list.SetTabStops(2, tabs);
  list.AddString("1\tViolin\tstrings");
  list.AddString("2\tFlute\twoodwinds");
  window->show();
  plat::View* v = list.PlatformView();
  ASSERT_TRUE(test_support::pumpUntilShown(v));
  plat::synthesizeMouse(v, plat::MouseAction::kPress, plat::Point{60, 25}, 1);
  plat::synthesizeMouse(v, plat::MouseAction::kRelease, plat::Point{60, 25}, 1);
  // The posted press, taken from the queue or already handed to the parent.
  LPARAM where = -1;
  pumpUntil([&] {
    MSG msg{};
    // WindowProc may have logged the press before this call sees it, so both places are searched.
    // For the point (70, 35), lParam is (35 << 16) + 70 = 2293830, and -1 means not found yet.
    if (::PeekMessage(&msg, parent.m_hWnd, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE)) where = msg.lParam;
    for (const std::string& entry : parent.log)
      if (entry.rfind("513 ", 0) == 0) where = LPARAM(std::stoll(entry.substr(entry.rfind(' ') + 1)));
    return where >= 0;
  });
  ASSERT_GE(where, 0);
  EXPECT_EQ(list.GetCurSel(), 1);
  // The parent's side: the point in its own coordinates, the cell under it.
  CPoint at(LONG(int16_t(LOWORD(where))), LONG(int16_t(HIWORD(where))));
  EXPECT_EQ(at, CPoint(70, 35));
  BOOL outside = TRUE;
  // The list sits at (10, 10) in the parent, so (70, 35) becomes (60, 25) in the list: row 1, and
  // between the stops 40 and 120, column 1.
  const int row = int(list.ItemFromPoint(CPoint(at.x - 10, at.y - 10), outside));
  ASSERT_EQ(row, 1);
  CRect rowRect;
  list.GetItemRect(row, &rowRect);
  CRect cell(40, rowRect.top, 120, rowRect.bottom);
  CEdit editor;
  // The editor is a child of the parent, not of the list, so the cell is moved by the list's
  // origin of 10.
  ASSERT_TRUE(editor.Create(WS_CHILD | WS_VISIBLE, CRect(cell.left + 10, cell.top + 10, cell.right + 10, cell.bottom + 10),
                            &parent, 16));
  editor.SetWindowText("Oboe");
  // This rectangle is in the list's own coordinates, unlike the editor's, and is 2 larger on each
  // side than the cell.
  list.m_rectExclude = cell;
  list.m_rectExclude.InflateRect(2, 2);
  list.Invalidate(FALSE);
  // The picture is taken once the editor has its place over the cell.
  ASSERT_TRUE(test_support::pumpUntilShown(editor.PlatformView()));
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(window->contentView()->capture(&px, &w, &h));
  EXPECT_TRUE(plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/list-cell-editing.png", px.data(), w, h,
                             size_t(w) * 4));
  // The editing ends: the text goes back into its cell.
  CString text;
  editor.GetWindowTextA(text);
  // The excluded area is emptied before the new text is set, so that the row can be drawn whole
  // again.
  list.m_rectExclude.SetRectEmpty();
  // SetText replaces the entire row, so the unchanged outer columns are put back with their tabs.
  EXPECT_EQ(list.SetText(unsigned(row), "2\t" + text + "\twoodwinds"), row);
  list.GetText(row, text);
  EXPECT_EQ(text, CString("2\tOboe\twoodwinds"));
  editor.DestroyWindow();
  list.DestroyWindow();
  window->hide();
}

TEST_F(ListBoxesTest, HistoryListSelectsUpToThePointerAndReportsTheChoice) {
  CMenuListBox list;
  ASSERT_TRUE(list.Create(DWORD(WS_CHILD) | LBS_EXTENDEDSEL, CRect(0, 0, 100, 100), &parent, 20));
  // The same window is parent and owner, so the log catches messages sent to either.
  list.m_pOwner = &parent;
  for (const char* t : {"a", "b", "c", "d", "e"}) list.AddString(t);
  list.OnMouseMove(1, CPoint(5, 45));
  // GetNumOfSelected gives the index of the last row reached, not a count: y 45 lies in row 2, so
  // rows 0 to 2 make three selected.
  EXPECT_EQ(list.GetNumOfSelected(), 2);
  EXPECT_EQ(list.GetSelCount(), 3);
  EXPECT_EQ(list.GetSel(3), 0);
  list.OnMouseMove(1, CPoint(5, -4));  // above the list: nothing selected, the row kept
  EXPECT_EQ(list.GetSelCount(), 0);
  EXPECT_EQ(list.GetNumOfSelected(), 2);
  list.OnLButtonUp(0, CPoint(5, 65));
  EXPECT_EQ(list.GetNumOfSelected(), 3);
  // The first move reports row 2 in the high word of lParam over 0xFFFF, the move above the list
  // reports zeros, and the release sends a command whose wParam 100554 is 1 << 16 plus 35018, not
  // the control id 20.
  EXPECT_EQ((std::vector<std::string>{"512 1 " + std::to_string((2 << 16) | 0xFFFF), "512 0 0", "273 100554 0"}),
            parent.log);
  list.DestroyWindow();
}

TEST(LineThickBoxTest, ItemsAreSixteenHigh) {
  // The box is never created as a window: MeasureItem only fills in the structure, so this test
  // needs no display.
  CLineThickBox box;
  MEASUREITEMSTRUCT mis{};
  box.MeasureItem(&mis);
  EXPECT_EQ(mis.itemHeight, 16u);
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
