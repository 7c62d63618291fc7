// The relink dialog over the sample score's first part, with three staves
// or more and the second staff hidden in the first line: the ticks show
// the staves the line shows; ticking another staff moves the line's music
// there as one undo step, for the line or to the end of the part; ticks
// that do not match the line give a message and change nothing; and merging
// with a line does nothing when the barlines differ and nothing at all when
// the merge cannot be finished. The dialog is kept as relink-dialog.png.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/foundation/AfxMessageBox.h"
#include "framework/windows/CComboBox.h"
#include "layout/CQVFStaff.h"
#include "score-dialogs/CRelinkDlg.h"
#include "score-dialogs/tests/ScoreDialogsSupport.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

using Dlg = CRelinkDlg;

std::vector<std::string> g_messages;
int NoteMessage(LPCSTR text, UINT, UINT) {
  g_messages.push_back(text != nullptr ? text : "");
  return IDOK;
}

class RelinkDlgTest : public ScoreDialogTest {
 protected:
  void SetUp() override {
    ScoreDialogTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    g_messages.clear();
    AfxSetDoMessageBoxHandler(&NoteMessage);
    op.BeginOperation(1);
    while (Grid()->GetNumOfNoOssiaStaffs() < 3) ASSERT_NE(Grid()->InsertNewStaff(&op, 0, 0x7fffffff), nullptr);
    op.FinishOperation();
    Relayout(0, 0);
  }
  void TearDown() override {
    AfxSetDoMessageBoxHandler(nullptr);
    ScoreDialogTest::TearDown();
  }
  CSystemManager* Grid() { return score.GetPart(0)->GetSystemManager(); }
  CQVFSystem* Line() {
    EXPECT_TRUE(ctx->Validate());
    return ctx->GetSystem();
  }
  void Relayout(int page, int line) {
    score.RearrangePages(nullptr);
    GoTo(page, line);
  }
  // Hides the staff in the current line (or from it to the end).
  void HideInLine(int staff, bool toEnd) {
    op.BeginOperation(1);
    Line()->HideStaff(&op, staff, toEnd);
    op.FinishOperation();
    Relayout(ctx->GetPageIndex(), ctx->GetSystemIndex());
  }
  std::vector<CSystem*> LineBars() {
    std::vector<CSystem*> bars;
    for (int i = 0; i < Line()->GetNumOfSystems(); ++i) bars.push_back(Line()->GetSystem(i));
    return bars;
  }
  void Open(Dlg& dialog) {
    dialog.m_pContext = ctx;
    ASSERT_TRUE(dialog.Create(Dlg::IDD));
    dialog.ShowWindow(SW_SHOW);
  }
  std::vector<int> Ticks(Dlg& dialog) {
    std::vector<int> rows;
    for (int r = 0; r < dialog.m_nRows && r < Dlg::kVisibleRows; ++r)
      if (dialog.IsDlgButtonChecked(Dlg::IDC_FIRST_CHECK + r)) rows.push_back(r);
    return rows;
  }
  // The first line of the first page from which the next line (on the same
  // page) has as many bars (equal) or not; -1 when there is none.
  int LineWithNext(bool equal) {
    for (int l = 0; l + 1 < LinesOn(0); ++l) {
      GoTo(0, l);
      if (Line()->CheckIfNumberOfBarlinesIsEqualWithNextSystem() == equal) return l;
    }
    return -1;
  }
};

}  // namespace

// The first line shows staves 1 and 3 (of three or more): rows 1 and 3 are
// ticked. Unticking 3 and ticking 2, then Apply, moves the music of the
// line's second shown staff onto staff 2 as one undo step; undo gives the
// score back.
TEST_F(RelinkDlgTest, TickingAnotherStaffMovesTheLinesMusicThere) {
  HideInLine(1, false);
  const std::vector<char> before = ScoreFileBytes(score);
  std::vector<CMeasure*> third;
  for (CSystem* bar : LineBars()) third.push_back(bar->GetNoOssiaMeasureRef(2));
  const int steps = Steps();
  Dlg dialog;
  Open(dialog);
  std::vector<int> expected{0};
  for (int r = 2; r < Grid()->GetNumOfNoOssiaStaffs() && r < Dlg::kVisibleRows; ++r) expected.push_back(r);
  EXPECT_EQ(Ticks(dialog), expected);
  EXPECT_EQ(dialog.m_nTicked, dialog.m_nLineStaves);
  Click(dialog, Dlg::IDC_FIRST_CHECK + 2);
  Click(dialog, Dlg::IDC_FIRST_CHECK + 1);
  EXPECT_EQ(dialog.m_bModified, 1);
  EXPECT_EQ(dialog.m_nTicked, dialog.m_nLineStaves);
  EXPECT_EQ(Ticks(dialog)[1], 1) << "the second row's box shows its tick";
  KeepPicture(dialog, "relink-dialog.png");
  Click(dialog, Dlg::IDC_APPLY);
  EXPECT_TRUE(g_messages.empty());
  EXPECT_EQ(Steps(), steps + 1);
  EXPECT_EQ(dialog.m_bModified, 0);
  const std::vector<CSystem*> bars = LineBars();
  for (size_t i = 0; i < bars.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(bars[i]->GetNoOssiaMeasureRef(1), third[i]) << "the third staff's music is on the second";
    EXPECT_TRUE(bars[i]->GetNoOssiaMeasureRef(1)->IsShown());
    EXPECT_FALSE(bars[i]->GetNoOssiaMeasureRef(2)->IsShown());
  }
  dialog.DestroyWindow();
  ASSERT_TRUE(undo.Undo());
  EXPECT_EQ(Difference(before, ScoreFileBytes(score)), "");
}

// Ticks that do not match the line's staves: one too many gives message 79
// with 1, one too few message 78 with 1; the dialog stays and nothing
// changes.
TEST_F(RelinkDlgTest, TicksThatDoNotMatchTheLineAreRefused) {
  HideInLine(1, false);
  const std::vector<char> before = ScoreFileBytes(score);
  const int steps = Steps();
  const struct {
    int box;
    unsigned message;
  } cases[] = {{1, Dlg::IDS_TOO_MANY}, {0, Dlg::IDS_TOO_FEW}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    g_messages.clear();
    Dlg dialog;
    Open(dialog);
    Click(dialog, Dlg::IDC_FIRST_CHECK + c.box);
    dialog.SendMessage(WM_COMMAND, IDOK, 0);
    CString wanted;
    AfxFormatString1(wanted, c.message, "1");
    ASSERT_EQ(g_messages.size(), 1u);
    EXPECT_EQ(g_messages[0], std::string(wanted.GetString()));
    EXPECT_TRUE(dialog.IsWindowVisible()) << "the dialog stays";
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(Difference(before, ScoreFileBytes(score)), "");
    dialog.DestroyWindow();
  }
}

// With the second staff hidden from the first line to the end of the part,
// relinking the first line onto staves 1 and 2 changes only the line's bars
// with scope 0, and every later bar too with scope 1.
TEST_F(RelinkDlgTest, TheScopeReachesTheLineOrEveryLaterBar) {
  HideInLine(1, true);
  const int lineBars = Line()->GetNumOfSystems();
  ASSERT_GT(Grid()->GetNumOfSystems(), lineBars);
  for (const int scope : {0, 1}) {
    SCOPED_TRACE(scope);
    GoTo(0, 0);
    const int steps = Steps();
    Dlg dialog;
    Open(dialog);
    static_cast<CComboBox*>(dialog.GetDlgItem(Dlg::IDC_SCOPE))->SetCurSel(scope);
    Click(dialog, Dlg::IDC_FIRST_CHECK + 2);
    Click(dialog, Dlg::IDC_FIRST_CHECK + 1);
    dialog.SendMessage(WM_COMMAND, IDOK, 0);
    ASSERT_EQ(Steps(), steps + 1);
    for (int b = 0; b < Grid()->GetNumOfSystems(); ++b) {
      const bool moved = b < lineBars || scope == 1;
      EXPECT_EQ(Grid()->GetSystemRef(b)->GetNoOssiaMeasureRef(1)->IsShown(), moved) << "bar " << b;
    }
    dialog.DestroyWindow();
    ASSERT_TRUE(undo.Undo());
    Relayout(0, 0);
  }
}

// With the merge box ticked, the next-line button on two lines with
// different barline counts does nothing at all.
TEST_F(RelinkDlgTest, MergingLinesWithDifferentBarlinesDoesNothing) {
  // A bar more after the first line: some line now has a bar more or less
  // than the next.
  GoTo(0, 0);
  ctx->InsertSystemBelow();
  Relayout(0, 0);
  const int line = LineWithNext(false);
  ASSERT_GE(line, 0) << "neighbouring lines of different bar counts";
  GoTo(0, line);
  const std::vector<char> before = ScoreFileBytes(score);
  const int steps = Steps();
  Dlg dialog;
  Open(dialog);
  dialog.CheckDlgButton(Dlg::IDC_MERGE, 1);
  Click(dialog, Dlg::IDC_NEXT_SYSTEM);
  EXPECT_EQ(ctx->GetSystemIndex(), line);
  EXPECT_EQ(Steps(), steps);
  EXPECT_EQ(Difference(before, ScoreFileBytes(score)), "");
  dialog.DestroyWindow();
}

// A merge that cannot be finished (a part of three staves whose upper bar
// fills up after its first measure moves in) is taken back whole, whether
// the next line merges into the current one or the current one into the
// previous: no step, the score as it was.
TEST_F(RelinkDlgTest, AMergeThatCannotFinishLeavesTheScoreAsItWas) {
  const int upper = LineWithNext(true);
  ASSERT_GE(upper, 0) << "the sample has neighbouring lines of equal bar counts";
  // The upper line's first bar with its last staff hidden: one measure of
  // the lower bar can move in, the next finds no staff.
  GoTo(0, upper);
  CSystem* bar = Line()->GetFirstSystem();
  op.BeginOperation(1);
  bar->GetMeasureRef(bar->GetNumOfMeasures() - 1)->RemoveChunksAndHide(&op, true);
  op.FinishOperation();
  Relayout(0, upper);
  for (const bool next : {true, false}) {
    SCOPED_TRACE(next);
    GoTo(0, next ? upper : upper + 1);
    const std::vector<char> before = ScoreFileBytes(score);
    const int steps = Steps();
    Dlg dialog;
    Open(dialog);
    dialog.CheckDlgButton(Dlg::IDC_MERGE, 1);
    const int at = ctx->GetSystemIndex();
    Click(dialog, next ? Dlg::IDC_NEXT_SYSTEM : Dlg::IDC_PREV_SYSTEM);
    EXPECT_EQ(ctx->GetSystemIndex(), at) << "a merge was tried, not a step";
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(Difference(before, ScoreFileBytes(score)), "");
    dialog.DestroyWindow();
  }
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
