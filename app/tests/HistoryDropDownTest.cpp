// The undo and redo history drop-down over a document's own history: its
// size for the number of actions, the label while hovering, and a click that
// undoes or redoes every highlighted action.
#include <gtest/gtest.h>

#include "app/CDialogUndoRedo.h"
#include "app/COrkenna4Doc.h"
#include "operations/COperation.h"
#include "platform/windows/Application.h"

namespace {

// An action that counts how often it was done and undone.
struct Counts {
  int done = 0;
  int undone = 0;
};
class CCountedAction : public COperation {
 public:
  CCountedAction(Counts* counts, bool inverse) : m_pCounts(counts), m_bInverse(inverse) {}
  COperation* CreateInverted() override { return new CCountedAction(m_pCounts, !m_bInverse); }
  bool Execute() override {
    ++(m_bInverse ? m_pCounts->undone : m_pCounts->done);
    return true;
  }

 private:
  Counts* m_pCounts;
  bool m_bInverse;
};

class HistoryDropDown : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!plat::openDisplay()) GTEST_SKIP() << "no display";
  }
  CString Label(CDialogUndoRedo& dialog) {
    CString text;
    dialog.GetDlgItemText(CDialogUndoRedo::IDC_LABEL, text);
    return text;
  }
  // The middle of a row of the list, in the drop-down's coordinates.
  CPoint Row(CDialogUndoRedo& dialog, int row) {
    const int h = dialog.GetList().GetItemHeight(0);
    return CPoint(20, row * h + h / 2);
  }
};

}  // namespace

TEST_F(HistoryDropDown, HoveringCountsTheRowsAndAClickActsOnThemAll) {
  struct Case {
    const char* name;
    unsigned kind;
    int actions, undoneBefore;
    int rows, shownRows;
    int hover;  // the row under the pointer (0 = first)
    const char* label;
    int undone, redone;  // by the click
  };
  const Case cases[] = {
      {"five to undo, the third hovered", CDialogUndoRedo::kUndo, 5, 0, 5, 5, 2, "Undo 3 actions", 3, 0},
      {"forty to undo: thirty rows shown", CDialogUndoRedo::kUndo, 40, 0, 40, 30, 0, "Undo 1 action", 1, 0},
      {"five to redo, the second hovered", CDialogUndoRedo::kRedo, 5, 5, 5, 5, 1, "Redo 2 actions", 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    COrkenna4Doc doc;
    Counts counts;
    CUndoManager* history = doc.GetUndoManager();
    for (int i = 0; i < c.actions; ++i) history->AddOperation(new CCountedAction(&counts, false));
    for (int i = 0; i < c.undoneBefore; ++i) ASSERT_TRUE(history->Undo());
    counts = Counts();

    CDialogUndoRedo dialog;
    dialog.SetDocument(&doc, history);
    dialog.Prepare(c.kind, CRect(100, 80, 130, 100));
    ASSERT_TRUE(dialog.Create(UINT(CDialogUndoRedo::IDD)));
    EXPECT_EQ(dialog.GetList().GetCount(), c.rows);
    const int h = dialog.GetList().GetItemHeight(0);
    ASSERT_GT(h, 0);
    CRect frame;
    dialog.GetWindowRect(&frame);
    EXPECT_EQ(frame.left, 100);
    EXPECT_EQ(frame.top, 100);
    EXPECT_EQ(frame.Width(), 200);
    EXPECT_EQ(frame.Height(), (c.shownRows + 1) * h + 19);

    // Opening highlights the first row.
    dialog.OnActivate(WA_ACTIVE, nullptr, FALSE);
    EXPECT_STREQ(Label(dialog), c.kind == CDialogUndoRedo::kUndo ? "Undo 1 action" : "Redo 1 action");
    dialog.OnMouseMove(0, Row(dialog, c.hover));
    EXPECT_STREQ(Label(dialog), c.label);
    EXPECT_EQ(dialog.GetList().GetNumOfSelected(), c.hover);

    // The click, as the list reports it.
    dialog.GetList().OnLButtonUp(0, CPoint(20, Row(dialog, c.hover).y));
    EXPECT_EQ(counts.undone, c.undone);
    EXPECT_EQ(counts.done, c.redone);
    EXPECT_EQ(dialog.m_nDialogResult, IDOK);
  }
}

TEST_F(HistoryDropDown, LeavingItUndoesNothing) {
  COrkenna4Doc doc;
  Counts counts;
  for (int i = 0; i < 3; ++i) doc.GetUndoManager()->AddOperation(new CCountedAction(&counts, false));
  CDialogUndoRedo dialog;
  dialog.SetDocument(&doc, doc.GetUndoManager());
  dialog.Prepare(CDialogUndoRedo::kUndo, CRect(0, 0, 10, 10));
  ASSERT_TRUE(dialog.Create(UINT(CDialogUndoRedo::IDD)));
  dialog.OnActivate(WA_ACTIVE, nullptr, FALSE);
  dialog.OnActivate(WA_INACTIVE, nullptr, FALSE);
  EXPECT_EQ(dialog.m_nDialogResult, IDCANCEL);
  EXPECT_EQ(counts.undone, 0);
  EXPECT_EQ(doc.GetUndoManager()->GetUndoStackLength(), 3);
}
