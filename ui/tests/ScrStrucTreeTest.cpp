// The score-structure tree's operations as data: inserting and removing
// cells and branches, duplicating, joining, moving the selection, the
// matrix conversions, arranging and the rule checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/CScrStrucTree.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// Adds a cell the way the tree is built from documents: its own identifier
// as its one source entry and one name.
int Add(CScrStrucTree& tree, int col, int parent, int row, const char* name, ScrStrucColor color = 0) {
  CScrStrucElem e;
  e.m_nID = tree.Col(col).NewID();
  e.m_src.assign(1, e.m_nID);
  e.m_names.assign(1, CString(name));
  e.m_nParent = static_cast<int16_t>(parent);
  e.m_nRow = static_cast<int16_t>(row);
  e.m_color = color;
  tree.Col(col).m_elems.push_back(e);
  return e.m_nID;
}

std::vector<int> Rows(const CScrStrucTree& tree, int col) {
  std::vector<int> rows;
  for (const CScrStrucElem& e : tree.Col(col).m_elems) rows.push_back(e.m_nRow);
  return rows;
}

std::vector<int> Selected(const CScrStrucTree& tree, int col) {
  std::vector<int> ids;
  for (const CScrStrucElem& e : tree.Col(col).m_elems)
    if (e.IsSel()) ids.push_back(e.m_nID);
  return ids;
}

std::vector<std::string> Names(const CScrStrucElem& e) {
  std::vector<std::string> names;
  for (const CString& n : e.m_names) names.emplace_back(n.GetString());
  return names;
}

// Two documents: "A" with parts P0 (staves S0: voices 0, 1; S1: voice 0)
// and P1 (staff S2: voice 0); "B" with part P2 (staff S3: voice 0).
CScrStrucTree TwoDocuments() {
  CScrStrucTree t;
  const int a = Add(t, 0, -1, 0, "A");
  const int p0 = Add(t, 1, a, 0, "P0");
  const int s0 = Add(t, 2, p0, 0, "S0");
  Add(t, 3, s0, 0, "v1", 0x0000FF);
  Add(t, 3, s0, 1, "v2", 0x00FF00);
  const int s1 = Add(t, 2, p0, 4, "S1");
  Add(t, 3, s1, 2, "v1", 0x0000FF);
  const int p1 = Add(t, 1, a, 8, "P1");
  const int s2 = Add(t, 2, p1, 8, "S2");
  Add(t, 3, s2, 3, "v1", 0x0000FF);
  const int b = Add(t, 0, -1, 12, "B");
  const int p2 = Add(t, 1, b, 12, "P2");
  const int s3 = Add(t, 2, p2, 12, "S3");
  Add(t, 3, s3, 4, "v1", 0x0000FF);
  t.m_nShownCols = 4;
  t.UpdateMatrix();
  return t;
}

}  // namespace

TEST(ScrStrucTree, InsertCellOpensItsRowAndConsumesAnIdentifier) {
  const struct {
    const char* what;
    std::vector<std::pair<int, int>> cells;  // (row, names) of column 1
    int rows;                                // matrix rows
    int col, row;
    int index;                  // InsertCell's result
    std::vector<int> rowsAfter;  // the column's rows after, index order
  } cases[] = {
      {"free row", {{0, 1}, {2, 1}}, 3, 1, 1, 2, {0, 2, 1}},
      {"taken row pushes down to the first free one", {{0, 1}, {1, 1}, {3, 1}}, 4, 1, 0, 3, {1, 2, 3, 0}},
      {"a joined cell covering the row moves", {{0, 2}, {3, 1}}, 4, 1, 1, 2, {1, 3, 1}},
      {"below the matrix nothing moves", {{0, 1}}, 1, 1, 5, 1, {0, 5}},
      {"column 4 refused", {{0, 1}}, 1, 4, 0, -1, {0}},
      {"negative row refused", {{0, 1}}, 1, 1, -1, -1, {0}},
      {"row past the largest refused", {{0, 1}}, 1, 1, 16384, -1, {0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CScrStrucTree t;
    for (const auto& [row, span] : c.cells) {
      const int id = Add(t, 1, 0, row, "x");
      t.Col(1)[t.Col(1).FindIdx(id)].m_names.resize(static_cast<size_t>(span), CString("x"));
    }
    t.m_nRows = c.rows;
    const int before = t.Col(c.col < 4 ? c.col : 0).m_nNextID;
    EXPECT_EQ(t.InsertCell(CScrStrucPos(c.col, c.row)), c.index);
    EXPECT_EQ(Rows(t, 1), c.rowsAfter);
    if (c.col < 4) {
      EXPECT_EQ(t.Col(c.col).m_nNextID, before + 1);
    }
    if (c.index >= 0) {
      const CScrStrucElem& e = t.Col(c.col)[c.index];
      EXPECT_EQ(e.m_src, std::vector<int16_t>{-1});
      EXPECT_EQ(Names(e), std::vector<std::string>{""});
      EXPECT_EQ(e.m_nParent, -1);
    }
  }
}

TEST(ScrStrucTree, MatrixAndArrayPositionsConvert) {
  CScrStrucTree t = TwoDocuments();
  t.Col(2)[0].m_names.push_back(CString("S0b"));  // S0 covers rows 0 and 1
  const struct {
    int col, row;
    bool span;
    CScrStrucPos expected;
  } cases[] = {
      {2, 0, false, {2, 0}}, {2, 1, false, {-1, -1}}, {2, 1, true, {2, 0}}, {2, 4, true, {2, 1}},
      {4, 0, true, {-1, -1}}, {2, -1, true, {-1, -1}}, {1, 12, false, {1, 2}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.col) + "," + std::to_string(c.row));
    CScrStrucPos cell(9, 9);
    EXPECT_EQ(t.MatrixToArray(cell, CScrStrucPos(c.col, c.row), c.span), c.expected.col >= 0);
    EXPECT_EQ(cell, c.expected);
  }
  CScrStrucPos mat;
  EXPECT_TRUE(t.ArrayToMatrix(mat, CScrStrucPos(1, 1)));
  EXPECT_EQ(mat, CScrStrucPos(1, 8));
  EXPECT_FALSE(t.ArrayToMatrix(mat, CScrStrucPos(1, 3)));
  EXPECT_EQ(mat, CScrStrucPos(-1, -1));
  CScrStrucPos parent;
  EXPECT_TRUE(t.FindParent(parent, CScrStrucPos(3, 4)));
  EXPECT_EQ(parent, CScrStrucPos(2, 3));
  EXPECT_FALSE(t.FindParent(parent, CScrStrucPos(0, 0)));
  // The rows follow the shown columns only.
  t.m_nShownCols = 3;
  t.UpdateMatrix();
  EXPECT_EQ(t.m_nRows, 13);
  CScrStrucTree empty;
  empty.UpdateMatrix();
  EXPECT_EQ(empty.m_nRows, 0);
}

TEST(ScrStrucTree, RemovingABranchTakesEveryDescendant) {
  const struct {
    CScrStrucPos cell;
    int removed;
    std::vector<int> left;  // cells left in columns 0 to 3
  } cases[] = {
      {{0, 0}, 10, {1, 1, 1, 1}},  // document A: 2 parts, 3 staves, 4 voices and itself
      {{1, 0}, 6, {2, 2, 2, 2}},   // part P0
      {{2, 0}, 3, {2, 3, 3, 3}},   // staff S0 with its two voices
      {{3, 1}, 1, {2, 3, 4, 4}},   // one voice
      {{3, 5}, 0, {2, 3, 4, 5}},   // no such cell
      {{4, 0}, 0, {2, 3, 4, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.cell.col) + "," + std::to_string(c.cell.idx));
    CScrStrucTree t = TwoDocuments();
    EXPECT_EQ(t.RemoveBranch(c.cell), c.removed);
    EXPECT_EQ(t.RemoveJoinBranch(CScrStrucPos(4, 0)), 0);
    for (int col = 0; col < 4; ++col) EXPECT_EQ(t.Col(col).GetSize(), c.left[static_cast<size_t>(col)]) << col;
  }
}

TEST(ScrStrucTree, DuplicatingABranchCopiesItsSubtreeUnderTheCopy) {
  CScrStrucTree t = TwoDocuments();
  const int copy = t.DuplicateBranch(CScrStrucPos(1, 0), CScrStrucPos(1, 1));
  ASSERT_EQ(copy, 3);
  const CScrStrucElem& part = t.Col(1)[copy];
  EXPECT_EQ(part.m_nParent, -1);
  EXPECT_EQ(part.m_src, std::vector<int16_t>{0});
  EXPECT_EQ(Names(part), std::vector<std::string>{"P0"});
  // Two staff copies under the copy, three voice copies under those, with
  // their sources, names and colours.
  std::vector<int> staffIds;
  for (const CScrStrucElem& s : t.Col(2).m_elems)
    if (s.m_nParent == part.m_nID) staffIds.push_back(s.m_nID);
  ASSERT_EQ(staffIds.size(), 2u);
  int voices = 0;
  for (const CScrStrucElem& v : t.Col(3).m_elems)
    for (int id : staffIds)
      if (v.m_nParent == id) {
        ++voices;
        EXPECT_NE(v.m_color, 0u);
      }
  EXPECT_EQ(voices, 3);
  EXPECT_EQ(t.Col(2).GetSize(), 6);
  EXPECT_EQ(t.Col(3).GetSize(), 8);
  // Filled copies are padded at the front, filled branches at the back.
  CScrStrucPos cell(2, 3);
  EXPECT_EQ(t.DuplicateFillBranch(cell, CScrStrucPos(2, 20), 3), 6);
  EXPECT_EQ(cell, CScrStrucPos(2, 6));
  EXPECT_EQ(t.Col(2)[6].m_src, (std::vector<int16_t>{-1, -1, 3}));
  EXPECT_EQ(Names(t.Col(2)[6]), (std::vector<std::string>{"---", "---", "S3"}));
  EXPECT_TRUE(t.FillChildBranches(CScrStrucPos(1, 0), 2));
  EXPECT_EQ(t.Col(2)[0].m_src, (std::vector<int16_t>{0, -1}));
  EXPECT_EQ(Names(t.Col(3)[1]), (std::vector<std::string>{"v2", "---"}));
  EXPECT_EQ(t.Col(1)[0].m_src.size(), 1u);  // the cell itself is not padded
  EXPECT_EQ(t.DuplicateBranch(CScrStrucPos(1, 9), CScrStrucPos(1, 0)), -1);
}

TEST(ScrStrucTree, JoiningByNameCountsOccurrencesOverTheTreesLife) {
  // Three score parts each with one staff named "Piano": the second part's
  // staff joins the first's; the third's, the name now counted once, is
  // copied beside it, padded at the front.
  CScrStrucTree t;
  const int doc = Add(t, 0, -1, 0, "D");
  for (int p = 0; p < 3; ++p) {
    const int part = Add(t, 1, doc, p * 4, "P");
    const int staff = Add(t, 2, part, p * 4, "Piano");
    Add(t, 3, staff, p, "v", 0x0000FF);
  }
  t.m_nShownCols = 4;
  int segments = 1;
  for (int n = 1; n <= 2; ++n) {
    segments += 1;
    CScrStrucPos child(2, t.Col(2).FindIdx(n));
    const CScrStrucPos mat(2, t.Col(2)[child.idx].m_nRow);
    EXPECT_GE(t.JoinBranch(child, mat, CScrStrucPos(1, 0), segments, kJoinByName), 0);
  }
  std::vector<CScrStrucElem> underFirst;
  for (const CScrStrucElem& s : t.Col(2).m_elems)
    if (s.m_nParent == 0) underFirst.push_back(s);
  ASSERT_EQ(underFirst.size(), 2u);
  EXPECT_EQ(underFirst[0].m_src, (std::vector<int16_t>{0, 1}));
  EXPECT_EQ(underFirst[1].m_src, (std::vector<int16_t>{-1, -1, 2}));
  EXPECT_EQ(Names(underFirst[1]), (std::vector<std::string>{"---", "---", "Piano"}));
  // The joined staff's voice took the second part's voice by colour.
  EXPECT_EQ(t.Col(3)[0].m_src, (std::vector<int16_t>{0, 1}));
}

TEST(ScrStrucTree, JoiningByColourMatchesTheFirstChildOfThatColour) {
  CScrStrucTree t = TwoDocuments();
  CScrStrucPos voice(3, 2);  // S1's voice, blue
  EXPECT_EQ(t.JoinBranch(voice, CScrStrucPos(3, 2), CScrStrucPos(2, 0), 2, kJoinByColor), 0);
  EXPECT_EQ(t.Col(3)[0].m_src, (std::vector<int16_t>{0, 2}));
  CScrStrucPos other(3, 1);  // green: S3 has none, so a copy goes there
  const int copy = t.JoinBranch(other, CScrStrucPos(3, 9), CScrStrucPos(2, 3), 2, kJoinByColor);
  EXPECT_EQ(copy, 5);
  EXPECT_EQ(other, CScrStrucPos(3, 5));
  EXPECT_EQ(t.Col(3)[5].m_nParent, 3);
  EXPECT_EQ(t.Col(3)[5].m_src, (std::vector<int16_t>{-1, 1}));
}

TEST(ScrStrucTree, TheStringCounterCountsEachString) {
  CStringCounter counter;
  EXPECT_EQ(counter.GetIncreaseStringCount("a"), 0);
  EXPECT_EQ(counter.GetIncreaseStringCount("a"), 1);
  counter.IncreaseStringCount("b");
  counter.IncreaseStringCount("a");
  EXPECT_EQ(counter.GetIncreaseStringCount("b"), 1);
  EXPECT_EQ(counter.GetIncreaseStringCount("a"), 3);
  // Copying a tree takes its columns and counters, never the string counter
  // or the matrix size.
  CScrStrucTree t = TwoDocuments();
  t.GetIncreaseStringCount("x");
  CScrStrucTree copy(t);
  EXPECT_TRUE(copy.m_counts.empty());
  EXPECT_EQ(copy.m_nShownCols, 3);
  EXPECT_EQ(copy.m_nRows, 0);
  EXPECT_EQ(copy.Col(3).m_nNextID, 5);
  EXPECT_EQ(copy.Col(3).GetSize(), 5);
}

TEST(ScrStrucTree, SelectionIsFoundAndCounted) {
  CScrStrucTree t = TwoDocuments();
  EXPECT_EQ(t.CountSelection(), 0);
  CScrStrucPos pos;
  EXPECT_FALSE(t.FindFirstSelection(pos));
  EXPECT_TRUE(t.SelectCells(CScrStrucPos(2, 3), CScrStrucPos(2, 1)));  // rows 4 to 12
  EXPECT_EQ(Selected(t, 2), (std::vector<int>{1, 2, 3}));
  t.Col(3)[0].SetSel(true);
  EXPECT_EQ(t.CountSelection(), 3);  // the left-most column holding any
  EXPECT_TRUE(t.FindFirstSelection(pos));
  EXPECT_EQ(pos, CScrStrucPos(2, 1));
  pos.idx = 2;
  EXPECT_TRUE(t.FindNextSelection(pos));  // starts at the index itself
  EXPECT_EQ(pos, CScrStrucPos(2, 2));
  t.UnselectAll(3);
  EXPECT_TRUE(Selected(t, 2).empty());
  EXPECT_EQ(Selected(t, 3), std::vector<int>{0});
  EXPECT_FALSE(t.SelectCells(CScrStrucPos(2, 0), CScrStrucPos(1, 0)));
  t.m_nShownCols = 3;
  EXPECT_FALSE(t.SelectCells(CScrStrucPos(3, 0), CScrStrucPos(3, 1)));
  EXPECT_TRUE(t.FindFirstSelection(pos) == false);  // the voice column is hidden
}

TEST(ScrStrucTree, MovingTheSelectionTradesPlacesWithCellsInTheWay) {
  const struct {
    const char* what;
    std::vector<int> rows;      // column 1, one name each
    std::vector<int> selected;  // indexes
    int delta;
    bool result;
    std::vector<int> after;
  } cases[] = {
      {"down by one", {0, 1, 2}, {0}, 1, true, {1, 0, 2}},
      {"down by two", {0, 1, 2}, {0}, 2, true, {2, 0, 1}},
      {"down past the end grows", {0, 1}, {1}, 3, true, {0, 4}},
      {"two down together", {0, 1, 2}, {0, 1}, 1, true, {1, 2, 0}},
      {"up by one", {0, 1, 2}, {2}, -1, true, {0, 2, 1}},
      {"up held at row 0", {0, 1, 2}, {1}, -5, true, {1, 0, 2}},
      {"up from row 0 moves nothing", {0, 1, 2}, {0}, -1, false, {0, 1, 2}},
      {"down with nothing selected", {0, 1}, {}, 2, true, {0, 1}},
      {"up with nothing selected", {0, 1}, {}, -2, false, {0, 1}},
      {"zero delta", {0, 1}, {0}, 0, false, {0, 1}},
      {"delta out of range", {0, 1}, {0}, 16384, false, {0, 1}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CScrStrucTree t;
    for (int row : c.rows) Add(t, 1, 0, row, "x");
    for (int i : c.selected) t.Col(1)[i].SetSel(true);
    t.UpdateMatrix();
    EXPECT_EQ(t.MoveSelection(1, c.delta), c.result);
    EXPECT_EQ(Rows(t, 1), c.after);
  }
  CScrStrucTree t = TwoDocuments();
  t.m_nShownCols = 3;
  EXPECT_FALSE(t.MoveSelection(3, 1));  // a hidden column
  // A swap at a row holding no cell fails; an unselected cell stays.
  EXPECT_FALSE(t.SwapSelCell(CScrStrucPos(1, 5), 1));
  EXPECT_TRUE(t.SwapSelCell(CScrStrucPos(1, 0), 1));
  EXPECT_EQ(Rows(t, 1), (std::vector<int>{0, 8, 12}));
}

TEST(ScrStrucTree, ArrangePacksChildrenAndCentresParents) {
  CScrStrucTree t = TwoDocuments();
  t.Arrange();
  EXPECT_EQ(Rows(t, 3), (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(Rows(t, 2), (std::vector<int>{0, 2, 3, 4}));  // S0 between its voices 0 and 1
  EXPECT_EQ(Rows(t, 1), (std::vector<int>{1, 3, 4}));
  EXPECT_EQ(Rows(t, 0), (std::vector<int>{2, 4}));
  // With the voices hidden the staves keep their packed rows.
  t = TwoDocuments();
  t.m_nShownCols = 3;
  t.Arrange();
  EXPECT_EQ(Rows(t, 2), (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(Rows(t, 1), (std::vector<int>{0, 2, 3}));
  // Parents without children go below every parent that has some, one row
  // apart (below row 0 when none has any); parentless children follow the
  // others.
  CScrStrucTree u;
  u.m_nShownCols = 3;
  const int a = Add(u, 0, -1, 0, "A");
  Add(u, 0, -1, 1, "B");
  Add(u, 0, -1, 2, "C");
  Add(u, 1, a, 5, "P");
  Add(u, 1, a, 3, "Q");
  Add(u, 1, -1, 0, "R");
  u.Arrange();
  EXPECT_EQ(Rows(u, 1), (std::vector<int>{1, 2, 3}));  // Q, P, then R
  EXPECT_EQ(u.Col(1)[2].m_nID, 2);
  EXPECT_EQ(Rows(u, 0), (std::vector<int>{1, 2, 3}));  // A between Q and P
  u.Col(0)[0].m_nRow = 7;
  u.Arrange();
  EXPECT_EQ(Rows(u, 0), (std::vector<int>{2, 3, 1}));  // B, C below A
  EXPECT_EQ(u.Reorder(4), 0);
  EXPECT_EQ(u.Reorder(0), 3);
  EXPECT_EQ(u.Col(0)[0].m_nID, a);
}

TEST(ScrStrucTree, VerifyReportsTheFirstBrokenRule) {
  enum Break { kNone, kParentless, kEmptyPart, kEmptyDocument, kParts33, kStaves4, kVoices5, kGoneParent };
  const struct {
    Break change;
    int code;
    CScrStrucPos cell;
  } cases[] = {
      {kNone, 0, {-1, -1}},          {kParentless, 1, {2, 4}},   {kGoneParent, 1, {1, 2}},
      {kEmptyPart, 2, {1, 3}},       {kEmptyDocument, 2, {0, 2}}, {kParts33, 3, {0, 1}},
      {kStaves4, 4, {1, 2}},         {kVoices5, 5, {2, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.change));
    CScrStrucTree t = TwoDocuments();
    t.Col(1)[0].SetSel(true);
    switch (c.change) {
      case kNone: break;
      case kParentless: Add(t, 2, -1, 20, "dup"); break;
      case kGoneParent: t.Col(1)[2].m_nParent = 9; break;
      case kEmptyPart: Add(t, 1, 0, 20, "empty"); break;
      case kEmptyDocument: Add(t, 0, -1, 20, "empty"); break;
      case kParts33:
        for (int i = 0; i < 32; ++i) Add(t, 2, Add(t, 1, 1, 20 + i, "p"), 20 + i, "s");
        break;
      case kStaves4:
        for (int i = 0; i < 3; ++i) Add(t, 2, 2, 20 + i, "s");
        break;
      case kVoices5:
        for (int i = 0; i < 4; ++i) Add(t, 3, 3, 20 + i, "v");
        break;
    }
    CScrStrucPos out(7, 7);
    EXPECT_EQ(t.VerifyTree(out), c.code);
    EXPECT_EQ(out, c.cell);
    // Only the offending cell ends selected.
    for (int col = 0; col < 4; ++col)
      for (int i = 0; i < t.Col(col).GetSize(); ++i)
        EXPECT_EQ(t.Col(col)[i].IsSel(), CScrStrucPos(col, i) == c.cell) << col << "," << i;
  }
}

TEST(ScrStrucTree, VoicesOfOneStaffMustComeFromOneInitialStaff) {
  const CScrStrucTree initial = TwoDocuments();
  CScrStrucTree t = initial;
  CScrStrucPos out;
  EXPECT_EQ(t.VerifyTreeWithOrgTree(initial, out), 0);
  // S1's voice (from initial staff 1) moved under S0 (voices from staff 0).
  t.Col(3)[2].m_nParent = 0;
  EXPECT_EQ(t.VerifyTreeWithOrgTree(initial, out), 6);
  EXPECT_EQ(out, CScrStrucPos(2, 0));
  EXPECT_TRUE(t.Col(2)[0].IsSel());
  // Voices without a source, or padded at the front, take part in no check.
  t = initial;
  t.Col(3)[2].m_nParent = 0;
  t.Col(3)[2].m_src.assign({-1, 2});
  const int fresh = t.InsertCell(CScrStrucPos(3, 9));
  t.Col(3)[fresh].m_nParent = 0;
  t.Col(3)[fresh].m_src.clear();
  EXPECT_EQ(t.VerifyTreeWithOrgTree(initial, out), 0);
  EXPECT_EQ(out, CScrStrucPos(-1, -1));
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
