/*
 * Edits a four-column matrix in which cells are linked by identifier, while the place of each on
 * the matrix is its separate m_nRow. Because links go through m_nParent and m_nID, sorting or
 * erasing in a column leaves them intact but shifts the indices a caller may hold. Insertion
 * appends to the column's vector and pushes occupied rows down; Reorder later brings index order
 * in line with row order. DuplicateBranch builds on InsertCell, and JoinBranch on DuplicateBranch,
 * the string counts and the child searches. The search for free rows relies on m_nRows, which
 * UpdateMatrix refreshes. The two verify methods stop at the first broken rule and select the cell
 * concerned.
 */
#include "ui/CScrStrucTree.h"

#include <algorithm>
#include <cstdlib>

namespace {
// Stands as the name of a padded segment. Padding must add names as well as -1 origins, since the
// span of a cell is counted from its names.
const char kFillName[] = "---";
}

// ---------------------------------------------------------------------------
// Cells and columns

void CScrStrucElem::Init() {
  m_nID = -1;
  m_src.clear();
  m_nParent = -1;
  m_nRow = 0;
  m_nFlags = 0;
  m_color = 0;
}

CString CScrStrucElem::JoinedNames() const {
  CString joined;
  for (size_t i = 0; i < m_names.size(); ++i) {
    if (i > 0) joined += " / ";
    joined += m_names[i];
  }
  return joined;
}

// The direct try succeeds while identifiers still equal indices; once cells have been removed or
// sorted, the linear search takes over.
int CScrStrucArr::FindIdx(int id) const {
  if (IsValid(id) && m_elems[static_cast<size_t>(id)].m_nID == id) return id;
  for (int i = 0; i < GetSize(); ++i)
    if (m_elems[static_cast<size_t>(i)].m_nID == id) return i;
  return -1;
}

void CScrStrucArr::RemoveAt(int index) {
  if (IsValid(index)) m_elems.erase(m_elems.begin() + index);
}

void CStringCounter::IncreaseStringCount(const CString& s) {
  for (auto& entry : m_counts)
    if (entry.first == s) {
      ++entry.second;
      return;
    }
  m_counts.emplace_back(s, 1);
}

// The result serves as a zero-based occurrence number: the first request for a string gives 0, the
// second 1.
int CStringCounter::GetIncreaseStringCount(const CString& s) {
  for (auto& entry : m_counts)
    if (entry.first == s) return entry.second++;
  m_counts.emplace_back(s, 1);
  return 0;
}

// ---------------------------------------------------------------------------
// The tree: finding and selecting

void CScrStrucTree::CopyColumns(const CScrStrucTree& other) {
  // Each column brings its m_nNextID along, so cells added to the copy do not reuse identifiers
  // already present. m_nShownCols stays as it was in the receiving tree.
  for (int c = 0; c < kColumns; ++c) m_arr[c] = other.m_arr[c];
}

void CScrStrucTree::UpdateMatrix() {
  int largest = -1;
  // Hidden columns do not count, and neither do the further rows of a cell with several segments:
  // a cell at row 4 with span 3 gives 5 rows.
  for (int c = 0; c < m_nShownCols && c < kColumns; ++c)
    for (const CScrStrucElem& e : m_arr[c].m_elems) largest = std::max(largest, int(e.m_nRow));
  m_nRows = largest + 1;
}

bool CScrStrucTree::ArrayToMatrix(CScrStrucPos& mat, const CScrStrucPos& cell) const {
  mat = CScrStrucPos();
  if (!IsValid(cell)) return false;
  mat = CScrStrucPos(cell.col, Elem(cell).m_nRow);
  return true;
}

// With span set, a hit on any row the cell covers counts; otherwise only its first row does. If
// cells overlap, the lowest index wins.
bool CScrStrucTree::MatrixToArray(CScrStrucPos& cell, const CScrStrucPos& mat, bool span) const {
  cell = CScrStrucPos();
  if (mat.col < 0 || mat.col >= kColumns || mat.idx < 0) return false;
  const CScrStrucArr& arr = m_arr[mat.col];
  for (int i = 0; i < arr.GetSize(); ++i) {
    const bool hit = span ? Covers(arr[i], mat.idx) : arr[i].m_nRow == mat.idx;
    if (hit) {
      cell = CScrStrucPos(mat.col, i);
      return true;
    }
  }
  return false;
}

// The pointer goes into the column's vector, so inserting, removing or sorting cells there makes
// it stale.
CScrStrucElem* CScrStrucTree::GetElemFromID(int col, int id) {
  if (col < 0 || col >= kColumns) return nullptr;
  CScrStrucElem* found = nullptr;
  for (CScrStrucElem& e : m_arr[col].m_elems)
    if (e.m_nID == id) found = &e;
  return found;
}

bool CScrStrucTree::FindParent(CScrStrucPos& parent, const CScrStrucPos& cell) const {
  parent = CScrStrucPos();
  if (!IsValid(cell) || cell.col < 1) return false;
  const int parentId = Elem(cell).m_nParent;
  if (parentId < 0) return false;
  const int idx = m_arr[cell.col - 1].FindIdx(parentId);
  if (idx < 0) return false;
  parent = CScrStrucPos(cell.col - 1, idx);
  return true;
}

// Index order equals row order only after Reorder has run on the child column.
std::vector<int> CScrStrucTree::Children(const CScrStrucPos& cell) const {
  std::vector<int> children;
  if (!IsValid(cell) || cell.col + 1 >= kColumns) return children;
  const int id = Elem(cell).m_nID;
  const CScrStrucArr& next = m_arr[cell.col + 1];
  for (int i = 0; i < next.GetSize(); ++i)
    if (next[i].m_nParent == id) children.push_back(i);
  return children;
}

// The default of -1 matches no column, so the selection is cleared everywhere.
void CScrStrucTree::UnselectAll(int keepCol) {
  for (int c = 0; c < kColumns; ++c)
    if (c != keepCol)
      for (CScrStrucElem& e : m_arr[c].m_elems) e.SetSel(false);
}

bool CScrStrucTree::SelectCells(const CScrStrucPos& first, const CScrStrucPos& last) {
  if (!IsValid(first) || !IsValid(last) || first.col != last.col || first.col >= m_nShownCols) return false;
  if (first.idx == last.idx) {
    Elem(first).SetSel(true);
    return true;
  }
  // The range is taken by rows, not indices, because index order may differ from what is shown.
  // Cells selected before stay selected.
  const int a = Elem(first).m_nRow;
  const int b = Elem(last).m_nRow;
  const int lo = std::min(a, b);
  const int hi = std::max(a, b);
  for (CScrStrucElem& e : m_arr[first.col].m_elems)
    if (e.m_nRow >= lo && e.m_nRow <= hi) e.SetSel(true);
  return true;
}

bool CScrStrucTree::FindFirstSelection(CScrStrucPos& out) const {
  out = CScrStrucPos();
  for (int c = 0; c < m_nShownCols && c < kColumns; ++c)
    for (int i = 0; i < m_arr[c].GetSize(); ++i)
      if (m_arr[c][i].IsSel()) {
        out = CScrStrucPos(c, i);
        return true;
      }
  return false;
}

// The search includes pos.idx itself and stays in that column. To go on past a hit the caller must
// raise idx first; after removing the hit, the same idx already names the following cell.
bool CScrStrucTree::FindNextSelection(CScrStrucPos& pos) const {
  if (pos.col < 0 || pos.col >= kColumns || pos.idx < 0) {
    pos = CScrStrucPos();
    return false;
  }
  const CScrStrucArr& arr = m_arr[pos.col];
  for (int i = pos.idx; i < arr.GetSize(); ++i)
    if (arr[i].IsSel()) {
      pos.idx = i;
      return true;
    }
  pos = CScrStrucPos();
  return false;
}

// Counts in the leftmost shown column that has a selection; selected cells further right are
// ignored.
int CScrStrucTree::CountSelection() const {
  for (int c = 0; c < m_nShownCols && c < kColumns; ++c) {
    int n = 0;
    for (const CScrStrucElem& e : m_arr[c].m_elems) n += e.IsSel() ? 1 : 0;
    if (n > 0) return n;
  }
  return 0;
}

// ---------------------------------------------------------------------------
// Moving, inserting, removing

bool CScrStrucTree::SwapSelCell(const CScrStrucPos& mat, int dir) {
  // An unselected cell is left alone and still gives true, which lets MoveSelection sweep over
  // whole row ranges.
  CScrStrucPos cell;
  if (!MatrixToArray(cell, mat, false)) return false;
  CScrStrucElem& moving = Elem(cell);
  if (!moving.IsSel()) return true;
  CScrStrucPos other;
  // The neighbour is looked up before the cell moves, since afterwards both would share a row and
  // the search could return either. It takes over the row being vacated.
  if (MatrixToArray(other, CScrStrucPos(mat.col, mat.idx + dir), false) && other.idx != cell.idx)
    Elem(other).m_nRow = static_cast<int16_t>(mat.idx);
  moving.m_nRow = static_cast<int16_t>(mat.idx + dir);
  return true;
}

bool CScrStrucTree::MoveSelection(int col, int delta) {
  if (col < 0 || col >= m_nShownCols || col >= kColumns || delta == 0 || delta < -kMaxRow || delta > kMaxRow)
    return false;
  CScrStrucArr& arr = m_arr[col];
  auto selectedRows = [&arr](int& lo, int& hi) {
    lo = kMaxRow + 1;
    hi = -1;
    for (const CScrStrucElem& e : arr.m_elems)
      if (e.IsSel()) {
        lo = std::min(lo, int(e.m_nRow));
        hi = std::max(hi, int(e.m_nRow));
      }
    return hi >= 0;
  };
  int lo = 0;
  int hi = 0;
  if (delta > 0) {
    for (int pass = 0; pass < delta; ++pass) {
      if (!selectedRows(lo, hi)) break;
      // Going from the bottom up moves each selected cell once per pass; top down would meet the
      // same cell again in its new row. With rows 2 and 3 selected and an unselected cell at 4,
      // the block ends at 3 and 4 and the other cell at 2.
      for (int r = hi; r >= 0; --r) SwapSelCell(CScrStrucPos(col, r), +1);
    }
    return true;
  }
  if (!selectedRows(lo, hi)) return false;
  // The topmost selected row limits the way up, so no row becomes negative: a delta of -5 with the
  // selection starting at row 2 makes two passes, and at row 0 the result is false.
  const int passes = std::min(-delta, lo);
  for (int pass = 0; pass < passes; ++pass) {
    selectedRows(lo, hi);
    const int last = std::max(m_nRows - 1, hi);
    for (int r = lo; r <= last; ++r) SwapSelCell(CScrStrucPos(col, r), -1);
  }
  return passes > 0;
}

// Opens one row at r by moving only the unbroken run of occupied rows from there to the first gap.
// Single-row cells at 2, 3 and 5 with r = 2 give q = 4, so they end at 3, 4 and 5. If r is free,
// nothing moves.
bool CScrStrucTree::InsertSpace(const CScrStrucPos& mat) {
  const int c = mat.col;
  const int r = mat.idx;
  if (c < 0 || c >= kColumns || r < 0 || r > kMaxRow) return false;
  CScrStrucArr& arr = m_arr[c];
  auto covered = [&](int row) {
    for (const CScrStrucElem& e : arr.m_elems)
      if (Covers(e, row)) return true;
    return false;
  };
  int q = r;
  while (q < m_nRows && covered(q)) ++q;
  for (CScrStrucElem& e : arr.m_elems) {
    const int first = e.m_nRow;
    const int last = e.m_nRow + e.GetSpan() - 1;
    if (last >= r && first <= q - 1) ++e.m_nRow;
  }
  return true;
}

// The new cell has one empty segment and no parent; linking it is up to the caller. Being
// appended, it leaves existing indices valid, but references into the column's vector may dangle.
int CScrStrucTree::InsertCell(const CScrStrucPos& mat) {
  if (mat.col < 0 || mat.col >= kColumns) return -1;
  CScrStrucArr& arr = m_arr[mat.col];
  CScrStrucElem cell;
  cell.m_nID = arr.NewID();
  cell.m_src.assign(1, -1);
  cell.m_names.assign(1, CString(""));
  cell.m_nRow = static_cast<int16_t>(std::clamp(mat.idx, 0, int(kMaxRow)));
  if (!InsertSpace(mat)) return -1;
  arr.m_elems.push_back(cell);
  return arr.GetSize() - 1;
}

int CScrStrucTree::RemoveBranch(const CScrStrucPos& cell) {
  if (!IsValid(cell)) return 0;
  int removed = 0;
  const std::vector<int> children = Children(cell);
  // Children go from the highest index down, because each removal shifts the indices after it. A
  // staff with two voices gives 3.
  for (auto it = children.rbegin(); it != children.rend(); ++it)
    removed += RemoveBranch(CScrStrucPos(cell.col + 1, *it));
  m_arr[cell.col].RemoveAt(cell.idx);
  return removed + 1;
}

// The copy gets fresh identifiers and is not selected. Its top cell has no parent until the caller
// sets one; the copied children are tied to the new cell here.
int CScrStrucTree::DuplicateBranch(const CScrStrucPos& src, const CScrStrucPos& mat) {
  if (!IsValid(src) || mat.col != src.col) return -1;
  const std::vector<int> children = Children(src);
  const int copy = InsertCell(mat);
  if (copy < 0) return -1;
  CScrStrucArr& arr = m_arr[src.col];
  arr[copy].m_src = arr[src.idx].m_src;
  arr[copy].m_names = arr[src.idx].m_names;
  arr[copy].m_color = arr[src.idx].m_color;
  const int16_t copyId = arr[copy].m_nID;
  for (int child : children) {
    const CScrStrucPos childPos(src.col + 1, child);
    // The child's row is read afresh each time, as earlier copies may have pushed it down.
    // Single-row children at 0 and 1 end at 0 and 2, their copies at 1 and 3.
    const int childCopy = DuplicateBranch(childPos, CScrStrucPos(src.col + 1, Elem(childPos).m_nRow + 1));
    if (childCopy >= 0) m_arr[src.col + 1][childCopy].m_nParent = copyId;
  }
  return copy;
}

// On success cell is redirected to the copy. Padding goes in front, so the content sits in the
// last segments: with count 3, a cell named A becomes ---, ---, A.
int CScrStrucTree::DuplicateFillBranch(CScrStrucPos& cell, const CScrStrucPos& mat, int count) {
  const int copy = DuplicateBranch(cell, mat);
  if (copy < 0) return -1;
  cell.idx = copy;
  CScrStrucElem& e = Elem(cell);
  while (static_cast<int>(e.m_src.size()) < count) e.m_src.insert(e.m_src.begin(), int16_t(-1));
  while (static_cast<int>(e.m_names.size()) < count) e.m_names.insert(e.m_names.begin(), CString(kFillName));
  return copy;
}

// Pads at the end, the opposite of DuplicateFillBranch: the content keeps its segments and the
// later ones are empty.
bool CScrStrucTree::FillBranch(const CScrStrucPos& cell, int count) {
  if (!IsValid(cell)) return false;
  CScrStrucElem& e = Elem(cell);
  while (static_cast<int>(e.m_src.size()) < count) e.m_src.push_back(-1);
  while (static_cast<int>(e.m_names.size()) < count) e.m_names.push_back(CString(kFillName));
  return true;
}

// Pads everything below the cell but not the cell itself.
bool CScrStrucTree::FillChildBranches(const CScrStrucPos& cell, int count) {
  if (!IsValid(cell)) return false;
  for (int child : Children(cell)) {
    const CScrStrucPos childPos(cell.col + 1, child);
    FillBranch(childPos, count);
    FillChildBranches(childPos, count);
  }
  return true;
}

// Only the first segment's name is compared, so a cell already joined with others is still found
// under its original name. Occurrence counts from 0 in index order.
bool CScrStrucTree::FindChildByName(CScrStrucPos& out, const CScrStrucPos& parent, const CString& name,
                                    int occurrence) const {
  out = CScrStrucPos();
  int seen = 0;
  for (int child : Children(parent)) {
    const CScrStrucElem& e = m_arr[parent.col + 1][child];
    if (e.m_names.empty() || !(e.m_names.front() == name)) continue;
    if (seen++ == occurrence) {
      out = CScrStrucPos(parent.col + 1, child);
      return true;
    }
  }
  return false;
}

bool CScrStrucTree::FindChildByColor(CScrStrucPos& out, const CScrStrucPos& parent, ScrStrucColor color) const {
  out = CScrStrucPos();
  for (int child : Children(parent))
    if (m_arr[parent.col + 1][child].m_color == color) {
      out = CScrStrucPos(parent.col + 1, child);
      return true;
    }
  return false;
}

// Either appends the cell's segments to a matching child of targetParent or, without a match,
// places a padded copy there. The result is the index of the cell that received the content. The
// source branch stays in the tree in both cases.
int CScrStrucTree::JoinBranch(CScrStrucPos& cell, const CScrStrucPos& mat, const CScrStrucPos& targetParent,
                              int count, JoinBranchMode mode) {
  if (!IsValid(cell) || !IsValid(targetParent) || targetParent.col + 1 != cell.col) return -1;
  CScrStrucPos match;
  bool found;
  if (mode == kJoinByName) {
    const CScrStrucElem& e = Elem(cell);
    const CString name = e.m_names.empty() ? CString("") : e.m_names.front();
    // Equal names pair off in turn: the second cell called Violin goes into the target's second
    // Violin. The counts live in the tree and are not cleared here, so they carry over between
    // calls.
    const int occurrence = GetIncreaseStringCount(name);
    found = FindChildByName(match, targetParent, name, occurrence);
  } else {
    found = FindChildByColor(match, targetParent, Elem(cell).m_color);
  }
  if (!found || match.idx == cell.idx) {
    const int copy = DuplicateFillBranch(cell, mat, count);
    if (copy < 0) return -1;
    // By now cell refers to the copy, so the new parent is set on the copy and not on the source.
    Elem(cell).m_nParent = Elem(targetParent).m_nID;
    UpdateMatrix();
    return copy;
  }
  const std::vector<int> children = Children(cell);
  {
    const CScrStrucElem source = Elem(cell);
    CScrStrucElem& target = Elem(match);
    // Origins and names grow together: origin 3 joined by origin 7 becomes 3, 7 and the cell spans
    // two rows.
    target.m_src.insert(target.m_src.end(), source.m_src.begin(), source.m_src.end());
    target.m_names.insert(target.m_names.end(), source.m_names.begin(), source.m_names.end());
  }
  for (int child : children) {
    // A local position is needed because JoinBranch may redirect it to a copy. The child indices
    // collected earlier stay valid, as the recursion only appends cells. Below the top level
    // matching is by colour, whatever the mode.
    CScrStrucPos childPos(cell.col + 1, child);
    const CScrStrucPos childMat(childPos.col, Elem(childPos).m_nRow);
    JoinBranch(childPos, childMat, match, count, kJoinByColor);
  }
  return match.idx;
}

// ---------------------------------------------------------------------------
// Ordering, layout, verification

int CScrStrucTree::Reorder(int col) {
  if (col < 0 || col >= kColumns) return 0;
  std::vector<CScrStrucElem>& elems = m_arr[col].m_elems;
  // The stable sort keeps cells with equal rows in their former order. Positions held from before
  // may now name other cells.
  std::stable_sort(elems.begin(), elems.end(), &CompareItems);
  return static_cast<int>(elems.size());
}

void CScrStrucTree::ReorderAll() {
  for (int c = 0; c < kColumns; ++c) Reorder(c);
}

// Packs the child column without gaps in the order of the parents, then puts cells without a found
// parent at the end. If the first parent has children of span 1 and 2 and the second has one
// child, their rows are 0, 1 and 3. The mark separates placed cells from the rest and is cleared
// before returning.
bool CScrStrucTree::Untie(int parentCol) {
  if (parentCol < 0 || parentCol > 2) return false;
  Reorder(parentCol);
  Reorder(parentCol + 1);
  CScrStrucArr& childArr = m_arr[parentCol + 1];
  int cursor = 0;
  for (int i = 0; i < m_arr[parentCol].GetSize(); ++i)
    for (int child : Children(CScrStrucPos(parentCol, i))) {
      CScrStrucElem& e = childArr[child];
      e.m_nRow = static_cast<int16_t>(std::min(cursor, int(kMaxRow)));
      cursor += e.GetSpan();
      e.SetMark(true);
    }
  for (CScrStrucElem& e : childArr.m_elems)
    if (!e.IsMarked()) {
      e.m_nRow = static_cast<int16_t>(std::min(cursor, int(kMaxRow)));
      cursor += e.GetSpan();
    }
  for (CScrStrucElem& e : childArr.m_elems) e.SetMark(false);
  return true;
}

void CScrStrucTree::Arrange() {
  // Left to right matters: each column is packed in the order its parent column has just been
  // given.
  Untie(0);
  Untie(1);
  Untie(2);
  // The last shown column keeps its packed rows and the columns to its left are centred on it,
  // from right to left, because each level averages rows that must already be final.
  for (int level = std::min(m_nShownCols, int(kColumns)) - 2; level >= 0; --level) {
    Reorder(level);
    CScrStrucArr& arr = m_arr[level];
    int largest = 0;
    for (int i = arr.GetSize() - 1; i >= 0; --i) {
      const std::vector<int> children = Children(CScrStrucPos(level, i));
      if (children.empty()) continue;
      long sum = 0;
      for (int child : children) sum += m_arr[level + 1][child].m_nRow;
      // The integer mean of the children's first rows: 0, 1 and 3 give 4 / 3 = 1.
      arr[i].m_nRow = static_cast<int16_t>(sum / static_cast<long>(children.size()));
      largest = std::max(largest, int(arr[i].m_nRow));
      arr[i].SetMark(true);
    }
    for (CScrStrucElem& e : arr.m_elems)
      if (!e.IsMarked()) {
        // Childless cells follow one by one below the lowest centred cell, so they do not land on
        // its first row.
        largest = std::min(largest + 1, int(kMaxRow));
        e.m_nRow = static_cast<int16_t>(largest);
      }
    for (CScrStrucElem& e : arr.m_elems) e.SetMark(false);
  }
}

// Replaces the current selection with the offending cell, if there is one.
int CScrStrucTree::VerifyTree(CScrStrucPos& out) {
  UnselectAll(-1);
  out = CScrStrucPos();
  auto fail = [&](int code, int col, int idx) {
    out = CScrStrucPos(col, idx);
    m_arr[col][idx].SetSel(true);
    return code;
  };
  // Parents are checked in all columns first, so the child counts below miss no cell. Documents
  // have no parent and start the check at column 1.
  for (int c = 1; c < kColumns; ++c)
    for (int i = 0; i < m_arr[c].GetSize(); ++i) {
      // A parent that no longer exists is no parent either.
      CScrStrucPos parent;
      if (m_arr[c][i].m_nParent == -1 || !FindParent(parent, CScrStrucPos(c, i))) return fail(kVerifyNoParent, c, i);
    }
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < m_arr[c].GetSize(); ++i) {
      const int n = static_cast<int>(Children(CScrStrucPos(c, i)).size());
      // Documents and score parts need a child; a staff without voices passes.
      if (n == 0 && c < 2) return fail(kVerifyNoChildren, c, i);
      if (c == 0 && n > kMaxScoreParts) return fail(kVerifyTooManyParts, c, i);
      if (c == 1 && n > kMaxStaves) return fail(kVerifyTooManyStaves, c, i);
      if (c == 2 && n > kMaxVoices) return fail(kVerifyTooManyVoices, c, i);
    }
  return kVerifyOK;
}

// Requires that the voices of a staff come from one staff of the initial tree, judged by their
// first segment. Origins 4 and 5 pass if both have the same parent there. Unlike VerifyTree it
// leaves the existing selection in place.
int CScrStrucTree::VerifyTreeWithOrgTree(const CScrStrucTree& initial, CScrStrucPos& out) {
  out = CScrStrucPos();
  const CScrStrucArr& initialVoices = initial.Col(3);
  for (int s = 0; s < m_arr[2].GetSize(); ++s) {
    int originStaff = -1;
    // A separate flag is needed because -1 can itself be the parent value of an initial voice.
    bool haveOrigin = false;
    for (int v : Children(CScrStrucPos(2, s))) {
      const CScrStrucElem& voice = m_arr[3][v];
      if (voice.m_src.empty()) continue;
      // A voice padded at the front by a join has no origin of its own: it
      // takes part in no comparison.
      const int origin = voice.m_src.front();
      if (!initialVoices.IsValid(origin)) continue;
      // The origin is used as an index into the initial voice column, not as an identifier, so
      // that column must keep the order it had when m_src was filled.
      const int staff = initialVoices[origin].m_nParent;
      if (!haveOrigin) {
        originStaff = staff;
        haveOrigin = true;
      } else if (staff != originStaff) {
        out = CScrStrucPos(2, s);
        m_arr[2][s].SetSel(true);
        return kVerifyMixedVoices;
      }
    }
  }
  return kVerifyOK;
}
