// The spacing dialog over the sample score's first part: a staff's
// distances edited in place with the little arrows change the laid-out
// line at once, every change rebuilt from the line as the dialog found it;
// Cancel gives the line back, each line visited is one undo step, Copy To
// reaches the rest of the part or all of it, and the display units follow
// the preference. The dialog with an edit open is kept as
// spacing-dialog.png in the build folder.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "layout/CQVFStaff.h"
#include "framework/windows/CComboBox.h"
#include "framework/windows/Win32Messages.h"
#include "platform/windows/Keys.h"
#include "score-dialogs/CQVFSpacingDlg.h"
#include "score-dialogs/tests/ScoreDialogsSupport.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"

namespace {
namespace ORKENNA_TEST_FILE {

using test_support::pumpUntil;

namespace {

using Dlg = CQVFSpacingDlg;

class SpacingDlgTest : public ScoreDialogTest {
 protected:
  void SetUp() override {
    ScoreDialogTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    GoTo(0, 0);
    ASSERT_GE(Line()->GetNumOfStaffs(), 2) << "the sample's first line has two staves or more";
  }
  CQVFSystem* Line() {
    EXPECT_TRUE(ctx->Validate());
    return ctx->GetSystem();
  }
  CSystemManager* Grid() { return score.GetPart(0)->GetSystemManager(); }
  // Page positions of the tops of two staves of the current line.
  int Gap(int upper, int lower) {
    CQVFSystem* line = Line();
    return line->GetTopPosOnPageForStaff(line->GetStaffOfNum(lower)) -
           line->GetTopPosOnPageForStaff(line->GetStaffOfNum(upper));
  }
  void Open(Dlg& dialog) {
    dialog.m_pContext = ctx;
    ASSERT_TRUE(dialog.Create(Dlg::IDD));
    dialog.ShowWindow(SW_SHOW);
    ASSERT_TRUE(test_support::pumpUntilShown(dialog.m_list.PlatformView()));
  }
  // The user clicks the cell of the row and column: the list selects the
  // row and the dialog lays the column's edit and arrows over the cell.
  void ClickCell(Dlg& dialog, int row, int column) {
    dialog.m_list.SetCurSel(row);
    POINT cell{column, 0};
    CRect r;
    dialog.GetListCell(&dialog.m_list, &cell, &r, FALSE);
    CRect listRect;
    dialog.m_list.GetWindowRect(&listRect);
    dialog.ScreenToClient(&listRect);
    CPoint inList(r.CenterPoint().x - listRect.left, r.CenterPoint().y - listRect.top);
    CPoint screen = inList;
    dialog.m_list.ClientToScreen(&screen);
    ASSERT_TRUE(plat::setGlobalMouse(screen.x, screen.y));
    const plat::Point at{double(inList.x), double(inList.y)};
    ASSERT_TRUE(plat::synthesizeMouse(dialog.m_list.PlatformView(), plat::MouseAction::kPress, at, 1));
    ASSERT_TRUE(plat::synthesizeMouse(dialog.m_list.PlatformView(), plat::MouseAction::kRelease, at, 1));
    // The list posts the press to the dialog; a modal loop would hand it
    // on, here the test does.
    ASSERT_TRUE(pumpUntil([&] {
      MSG msg{};
      if (!::PeekMessage(&msg, dialog.m_hWnd, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE)) return false;
      dialog.SendMessage(msg.message, msg.wParam, msg.lParam);
      return true;
    }));
    ASSERT_TRUE(pumpUntil([&] { return dialog.IsListEditMode(); })) << "the cell's edit opens";
    ASSERT_EQ(dialog.m_nSel, row);
    ASSERT_TRUE(dialog.GetDlgItem(Dlg::IDC_TOP + column - 3)->IsWindowVisible());
  }
  void Arrow(Dlg& dialog, int spin, bool up, int times = 1) {
    for (int i = 0; i < times; ++i) ASSERT_TRUE(plat::pressControlArrow(dialog.GetDlgItem(spin)->PlatformView(), up));
  }
  int SystemDistanceOfBar(int bar) { return Grid()->GetSystemRef(bar)->GetFavouriteSystemParam(SYSTEM_DISTANCE); }
};

}  // namespace

// Preference 48 chooses tenths of an inch (0) or millimetres (1): a line
// distance of 457 layout units shows as 0.50 and as 1.27, in the row and
// in the cell's edit.
TEST_F(SpacingDlgTest, TheDisplayUnitsFollowThePreference) {
  CQVFStaff* first = Line()->GetStaffOfNum(0);
  op.BeginOperation(1);
  Line()->ChangeDistances(&op, 0, first->GetTopDistance(), first->GetBottomDistance(), 457, false);
  op.FinishOperation();
  ctx->RearrangePages();
  ASSERT_EQ(Line()->GetStaffOfNum(0)->GetLineDistance(), 457);
  const struct {
    int unit;
    const char* shown;
    double edited;
  } cases[] = {{0, "0.50", 0.50}, {1, "1.27", 1.27}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.unit);
    g_Properties->SetPropertyValue_int(Dlg::IDP_UNITS, c.unit);
    Dlg dialog;
    Open(dialog);
    CString row;
    dialog.m_list.GetText(0, row);
    EXPECT_EQ(std::string(CListBox::GetTabValue(row, 5).GetString()), c.shown) << row.GetString();
    ClickCell(dialog, 0, 5);
    EXPECT_DOUBLE_EQ(dialog.m_dLine, c.edited);
    if (c.unit == 1) KeepPicture(dialog, "spacing-dialog.png");
    dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
  }
}

// The arrows of the second staff's distance above move it down at once;
// then the first staff's distance below changes and the second staff keeps
// its new distance. Nothing is an undo step yet; Cancel gives the line back
// byte for byte.
TEST_F(SpacingDlgTest, ArrowsChangeTheLineAtOnceAndCancelGivesItBack) {
  const std::vector<char> before = ScoreFileBytes(score);
  const int steps = Steps(), gap = Gap(0, 1);
  Dlg dialog;
  Open(dialog);
  ClickCell(dialog, 1, 3);
  const int above = Line()->GetStaffOfNum(1)->GetTopDistance();
  Arrow(dialog, Dlg::IDC_SPIN_TOP, true, 3);
  const int raised = Line()->GetStaffOfNum(1)->GetTopDistance();
  EXPECT_EQ(raised, Dlg::ToLayout(dialog.m_dTop));
  EXPECT_GT(raised, above);
  EXPECT_EQ(Gap(0, 1), gap + raised - above) << "the second staff moved down by its new distance";
  ClickCell(dialog, 0, 4);
  const int below = Line()->GetStaffOfNum(0)->GetBottomDistance();
  Arrow(dialog, Dlg::IDC_SPIN_BOTTOM, true, 2);
  const int lowered = Line()->GetStaffOfNum(0)->GetBottomDistance();
  EXPECT_GT(lowered, below);
  EXPECT_EQ(Line()->GetStaffOfNum(1)->GetTopDistance(), raised) << "the earlier change stays";
  // The edited staff takes all three of the dialog's values, its line
  // distance rounded to the shown hundredths as well.
  EXPECT_EQ(Gap(0, 1), Line()->GetStaffOfNum(0)->GetHeight() + lowered + raised);
  EXPECT_GT(Gap(0, 1), gap + raised - above);
  EXPECT_EQ(Steps(), steps);
  dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
  EXPECT_EQ(Difference(before, ScoreFileBytes(score)), "");
  EXPECT_EQ(Gap(0, 1), gap);
  EXPECT_EQ(Steps(), steps);
}

// A change, the next line and back, a second change: Cancel takes back only
// the second, and the first is one undo step. OK instead keeps both as two
// steps (one per line visited with changes), and undoing them gives the
// score back.
TEST_F(SpacingDlgTest, EachLineVisitedIsOneUndoStep) {
  ASSERT_GE(LinesOn(0), 2);
  for (const int end : {IDCANCEL, IDOK}) {
    SCOPED_TRACE(end);
    GoTo(0, 0);
    const std::vector<char> before = ScoreFileBytes(score);
    const int steps = Steps();
    const int distance = SystemDistanceOfBar(0);
    Dlg dialog;
    Open(dialog);
    Arrow(dialog, Dlg::IDC_SPIN_SYSTEM, true, 2);
    const int first = SystemDistanceOfBar(0);
    EXPECT_NE(first, distance);
    Click(dialog, Dlg::IDC_NEXT_SYSTEM);
    EXPECT_EQ(ctx->GetSystemIndex(), 1);
    EXPECT_EQ(Steps(), steps + 1);
    Click(dialog, Dlg::IDC_PREV_SYSTEM);
    EXPECT_EQ(ctx->GetSystemIndex(), 0);
    EXPECT_EQ(Steps(), steps + 1) << "a line left unchanged adds no step";
    EXPECT_DOUBLE_EQ(dialog.m_dSystem, Dlg::Rounded(Dlg::ToDisplay(first), 10));
    Arrow(dialog, Dlg::IDC_SPIN_SYSTEM, true, 3);
    EXPECT_NE(SystemDistanceOfBar(0), first);
    dialog.SendMessage(WM_COMMAND, WPARAM(end), 0);
    if (end == IDCANCEL) {
      EXPECT_EQ(SystemDistanceOfBar(0), first);
      EXPECT_EQ(Steps(), steps + 1);
      ASSERT_TRUE(undo.Undo());
    } else {
      EXPECT_EQ(Steps(), steps + 2);
      ASSERT_TRUE(undo.Undo());
      ASSERT_TRUE(undo.Undo());
    }
    score.RearrangePages(nullptr);
    EXPECT_EQ(Difference(before, ScoreFileBytes(score)), "");
  }
}

// Copy To on the second line: to the end of the part the line's system
// distance reaches its bars and every later bar, not the first line's; to
// the whole part it reaches every bar. Either way the laid-out line shows it
// and the copy closes the line's step.
TEST_F(SpacingDlgTest, CopyToReachesTheRestOfThePartOrAllOfIt) {
  ASSERT_GE(LinesOn(0), 2);
  for (const int scope : {0, 1}) {
    SCOPED_TRACE(scope);
    GoTo(0, 1);
    const int firstBar = int(Line()->GetFirstSystem()->GetPosition());
    ASSERT_GT(firstBar, 0);
    const int steps = Steps();
    std::vector<int> distances;
    for (int b = 0; b < Grid()->GetNumOfSystems(); ++b) distances.push_back(SystemDistanceOfBar(b));
    Dlg dialog;
    Open(dialog);
    Arrow(dialog, Dlg::IDC_SPIN_SYSTEM, true, 4);
    const int wanted = Dlg::ToLayout(dialog.m_dSystem);
    static_cast<CComboBox*>(dialog.GetDlgItem(Dlg::IDC_COPY_SCOPE))->SetCurSel(scope);
    Click(dialog, Dlg::IDC_COPY_TO);
    EXPECT_EQ(Steps(), steps + 1);
    for (int b = 0; b < Grid()->GetNumOfSystems(); ++b) {
      const bool reached = scope == 1 || b >= firstBar;
      EXPECT_EQ(SystemDistanceOfBar(b), reached ? wanted : distances[size_t(b)]) << "bar " << b;
    }
    EXPECT_EQ(Line()->GetSystemDistance(), wanted);
    dialog.SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_EQ(Steps(), steps + 1);
    ASSERT_TRUE(undo.Undo());
    score.RearrangePages(nullptr);
  }
}

// The top modifier's arrows stop at -3200 display units, which the line's
// first bar keeps in layout units.
TEST_F(SpacingDlgTest, TheTopModifierArrowsStopAtTheirLowerEnd) {
  Dlg dialog;
  Open(dialog);
  auto* spin = static_cast<CSpinButtonCtrl*>(dialog.GetDlgItem(Dlg::IDC_SPIN_TOP_MODIFIER));
  spin->SetPos(-3199);
  Arrow(dialog, Dlg::IDC_SPIN_TOP_MODIFIER, false, 2);
  EXPECT_EQ(spin->GetPos(), -3200);
  EXPECT_DOUBLE_EQ(dialog.m_dTopModifier, -3200);
  EXPECT_EQ(Line()->GetFirstSystem()->GetFavouriteSystemParam(SYSTEM_TOP_OFFSET), Dlg::ToLayout(-3200));
  dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
}

// A system distance that pushes the page's last line onto the next page: the
// dialog stays on that line, and its rows and values are the line's.
TEST_F(SpacingDlgTest, TheDialogFollowsItsLineOntoTheNextPage) {
  const int last = LinesOn(0) - 1;
  GoTo(0, last);
  const CSystem* first = Line()->GetFirstSystem();
  Dlg dialog;
  Open(dialog);
  auto* spin = static_cast<CSpinButtonCtrl*>(dialog.GetDlgItem(Dlg::IDC_SPIN_SYSTEM));
  spin->SetPos(99);
  Arrow(dialog, Dlg::IDC_SPIN_SYSTEM, true);
  ASSERT_GT(ctx->GetPageIndex(), 0) << "the line went to the next page";
  EXPECT_EQ(Line()->GetFirstSystem(), first);
  EXPECT_EQ(Line()->GetSystemDistance(), Dlg::ToLayout(dialog.m_dSystem));
  dialog.SendMessage(WM_COMMAND, IDCANCEL, 0);
  EXPECT_EQ(Line()->GetFirstSystem(), first);
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
