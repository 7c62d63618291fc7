// The dialog base with previous/next buttons over the sample score (its
// pages, then a second part of one page): the buttons step the editing
// controller through every line, enabled only where a step can go; a step
// with changes not applied asks first, and the answer and its check box
// decide between applying, dropping and staying. Also the cell the list
// reports for an in-place editor.
#include <gtest/gtest.h>

#include "score-dialogs/CEMFPrevNextDialog.h"
#include "score-dialogs/tests/ScoreDialogsSupport.h"
#include "framework/windows/CDataExchange.h"
#include "platform/windows/Keys.h"
#include "services/CScrollListBox.h"
#include "ui/CCheckedMessageBox.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

const UINT kLayout = 312;  // a dialog with the six buttons and an in-place list
const int kButtons[6] = {1029, 1030, 1031, 1032, 1033, 1034};

// Counts reloads and applications; asks before each step.
class ProbeDialog : public CEMFPrevNextDialog {
 public:
  ProbeDialog() : CEMFPrevNextDialog(kLayout) {}
  BOOL PreChangePrevNext() override { return PreChangePrevNextWithAsk(); }
  void PostChangePrevNext() override { ++reloads; }
  void OnApply() override {
    ++applied;
    m_bModified = 0;
  }
  void DoDataExchange(CDataExchange* pDX) override {
    CEMFPrevNextDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_EMF_LIST, list);
  }
  CScrollListBox list;
  int reloads = 0, applied = 0;
};

class PrevNextDialogTest : public ScoreDialogTest {
 protected:
  void Open(ProbeDialog& dialog) {
    dialog.m_pContext = ctx;
    ASSERT_TRUE(dialog.Create(kLayout));
    dialog.ShowWindow(SW_SHOW);
  }
  std::vector<bool> ButtonStates(ProbeDialog& dialog) {
    std::vector<bool> states;
    for (int id : kButtons) states.push_back(Enabled(dialog, id));
    return states;
  }
};

}  // namespace

// From the first line of the score the next-line button visits every line
// of every page of both parts in order, the view redrawn at each step; the
// buttons at both ends are disabled where nothing lies beyond.
TEST_F(PrevNextDialogTest, NextLineVisitsEveryLineAndTheEndsDisableTheirButtons) {
  ASSERT_GE(Pages(), 2) << "the sample's pages and the second part's";
  GoTo(0, 0);
  ProbeDialog dialog;
  Open(dialog);
  EXPECT_EQ(ButtonStates(dialog), (std::vector<bool>{false, false, false, true, true, true}));
  std::vector<std::pair<int, int>> visited{{ctx->GetPageIndex(), ctx->GetSystemIndex()}};
  int lines = 0;
  for (int p = 0; p < Pages(); ++p) lines += LinesOn(p);
  for (int guard = 0; guard < lines + 2 && Enabled(dialog, CEMFPrevNextDialog::IDC_NEXT_SYSTEM); ++guard) {
    const int redraws = view.invalidated;
    Click(dialog, CEMFPrevNextDialog::IDC_NEXT_SYSTEM);
    EXPECT_GT(view.invalidated, redraws);
    visited.emplace_back(ctx->GetPageIndex(), ctx->GetSystemIndex());
  }
  ASSERT_EQ(int(visited.size()), lines);
  int i = 0;
  for (int p = 0; p < Pages(); ++p)
    for (int l = 0; l < LinesOn(p); ++l, ++i) EXPECT_EQ(visited[size_t(i)], std::make_pair(p, l));
  EXPECT_EQ(dialog.reloads, lines - 1);
  EXPECT_EQ(ctx->GetPart(), score.GetPart(1));
  EXPECT_EQ(ButtonStates(dialog), (std::vector<bool>{true, true, true, false, false, false}));
  // Back from a page's first line to the last line of the page before, and
  // by part to the first part's last page.
  Click(dialog, CEMFPrevNextDialog::IDC_PREV_SYSTEM);
  EXPECT_EQ(ctx->GetPageIndex(), Pages() - 2);
  EXPECT_EQ(ctx->GetSystemIndex(), LinesOn(Pages() - 2) - 1);
  GoTo(Pages() - 1, 0);
  dialog.EnablePrevNextBtns(TRUE);
  Click(dialog, CEMFPrevNextDialog::IDC_PREV_PART);
  EXPECT_EQ(ctx->GetPageIndex(), Pages() - 2);
  EXPECT_EQ(ctx->GetSystemIndex(), 0);
  Click(dialog, CEMFPrevNextDialog::IDC_NEXT_PART);
  EXPECT_EQ(ctx->GetPageIndex(), Pages() - 1);
  dialog.DestroyWindow();
}

// A step with changes not applied: preference 769 at 0 asks. The third
// button keeps the dialog where it is with its changes; the first applies
// and, with its check box ticked, makes the next step apply unasked; at 2 a
// step drops the changes without asking.
TEST_F(PrevNextDialogTest, PendingChangesAreAppliedDroppedOrKeptAsAnsweredOrAsTheSettingSays) {
  ASSERT_GE(LinesOn(0), 2);
  struct Case {
    int setting;
    int answer;  // the box's button (IDYES, IDNO, IDCANCEL); 0 when no box comes
    bool tick;
    bool moved;
    int applied;
    int modified;
    int settingAfter;
  };
  const Case cases[] = {
      {0, IDCANCEL, false, false, 0, 1, 0},
      {0, IDNO, false, true, 0, 0, 0},
      {0, IDYES, false, true, 1, 0, 0},
      {0, IDYES, true, true, 1, 0, 1},
      {0, IDNO, true, true, 0, 0, 2},
      {1, 0, false, true, 1, 0, 1},
      {2, 0, false, true, 0, 1, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "setting " << c.setting << ", answer " << c.answer << ", tick " << c.tick);
    g_Properties->SetPropertyValue_int(CEMFPrevNextDialog::IDP_PENDING_CHANGES, c.setting);
    GoTo(0, 0);
    ProbeDialog dialog;
    Open(dialog);
    dialog.m_bModified = 1;
    bool asked = false;
    ModalScript user({[&] {
      auto* box = RunningDialog<CCheckedMessageBox>();
      if (box == nullptr) return false;
      asked = true;
      EXPECT_EQ(box->IsDlgButtonChecked(CCheckedMessageBox::IDC_CHECK), 0u) << "the check box starts cleared";
      if (c.tick) box->CheckDlgButton(CCheckedMessageBox::IDC_CHECK, 1);
      const int button = c.answer == IDYES ? IDOK : c.answer == IDNO ? IDCANCEL : CCheckedMessageBox::IDC_BUTTON3;
      box->SendMessage(WM_COMMAND, WPARAM(button), 0);
      return true;
    }});
    Click(dialog, CEMFPrevNextDialog::IDC_NEXT_SYSTEM);
    EXPECT_EQ(asked, c.answer != 0);
    EXPECT_EQ(ctx->GetSystemIndex(), c.moved ? 1 : 0);
    EXPECT_EQ(dialog.reloads, c.moved ? 1 : 0);
    EXPECT_EQ(dialog.applied, c.applied);
    // Dropping unasked leaves the flag to the subclass's reload.
    EXPECT_EQ(dialog.m_bModified, c.modified);
    EXPECT_EQ(g_Properties->GetPropertyValue_int(CEMFPrevNextDialog::IDP_PENDING_CHANGES), c.settingAfter);
    dialog.DestroyWindow();
  }
}

// The cell of the selected row: a column by number gives its extent from
// the columns' widths; one past the last, or under a point right of the last
// column, gives the strip to the row's right edge and the column count.
TEST_F(PrevNextDialogTest, TheListCellOfAColumnAndTheStripRightOfTheLastColumn) {
  ProbeDialog dialog;
  Open(dialog);
  for (int i = 0; i < 3; ++i) dialog.list.AddString("1.\tViolin\tVl.\t1.0\t2.0\t0.50");
  dialog.list.SetCurSel(1);
  const int columns = dialog.list.GetNumTabStops();
  ASSERT_EQ(columns, 6);
  std::vector<int> widths(6);
  dialog.list.GetTabStops(6, widths.data());
  CRect row;
  dialog.list.GetItemRect(1, &row);
  CRect listRect;
  dialog.list.GetWindowRect(&listRect);
  dialog.ScreenToClient(&listRect);
  int left = 0;
  for (int c = 0; c <= columns + 1; ++c) {
    SCOPED_TRACE(c);
    POINT cell{c, 0};
    CRect r;
    const int column = dialog.GetListCell(&dialog.list, &cell, &r, FALSE);
    const bool inside = c < columns;
    EXPECT_EQ(column, inside ? c : columns);
    const int right = inside ? left + widths[size_t(c)] : int(row.right);
    EXPECT_EQ(r, CRect(listRect.left + left, listRect.top + row.top, listRect.left + right, listRect.top + row.bottom));
    if (inside) left += widths[size_t(c)];
  }
  // The mouse right of the last column, in the row.
  CPoint at(left + 5, row.top + 2);
  dialog.list.ClientToScreen(&at);
  ASSERT_TRUE(plat::setGlobalMouse(at.x, at.y));
  POINT cell{-1, -1};
  CRect r;
  EXPECT_EQ(dialog.GetListCell(&dialog.list, &cell, &r, TRUE), columns);
  EXPECT_EQ(cell.x, columns);
  EXPECT_EQ(cell.y, 1);
  EXPECT_EQ(r.left, listRect.left + left);
  // An edit field over a cell makes the list keep that cell (2 pixels more
  // all round) free; closing it rewrites the row and clears the frame.
  POINT third{3, 0};
  dialog.GetListCell(&dialog.list, &third, &r, FALSE);
  dialog.BeginListEdit(&dialog.list, 1152, &r);
  EXPECT_TRUE(dialog.GetDlgItem(1152)->IsWindowVisible());
  CRect expected = r;
  expected.OffsetRect(-listRect.left, -listRect.top);
  expected.InflateRect(2, 2);
  EXPECT_EQ(dialog.list.m_rectExclude, expected);
  dialog.EndListEdit(&dialog.list, 1152, POINT{3, 1});
  EXPECT_FALSE(dialog.GetDlgItem(1152)->IsWindowVisible());
  EXPECT_TRUE(dialog.list.m_rectExclude.IsRectEmpty());
  CString text;
  dialog.list.GetText(1, text);
  EXPECT_EQ(text, CString("")) << "the base formats rows as empty";
  EXPECT_EQ(dialog.list.GetCount(), 3);
  dialog.DestroyWindow();
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
