// The score-structure tree: the working model from which new score
// documents are built by rearranging the score parts, staves and voices of
// the open documents. It is a matrix of cells in four columns: 0 documents,
// 1 score parts, 2 staves, 3 voices. Every cell of columns 1 to 3 names its
// parent in the column to its left. A cell carries the list of the initial
// cells (the tree as first built from the documents) whose content it stands
// for, one per time segment, so that one cell can play several of them one
// after the other (a joined cell); it spans one matrix row per segment.
//
// Positions are pairs of integers: a cell position is (column, index in the
// column's vector), a matrix position is (column, row). The operations are
// pure data; the editor dialog shows them and the builder reads the result.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "framework/foundation/CString.h"

typedef uint32_t ScrStrucColor;  // 0x00BBGGRR

// A (column, index) or (column, row) pair; (-1, -1) when nothing was found.
struct CScrStrucPos {
  int col = -1;
  int idx = -1;
  CScrStrucPos() = default;
  CScrStrucPos(int c, int i) : col(c), idx(i) {}
  bool operator==(const CScrStrucPos& o) const { return col == o.col && idx == o.idx; }
};

class CScrStrucElem {
 public:
  enum : uint16_t { kSelected = 1, kMarked = 2 };

  CScrStrucElem() { Init(); }
  // Clears every field but the name list.
  void Init();
  void SetSel(bool sel) { m_nFlags = sel ? (m_nFlags | kSelected) : (m_nFlags & ~kSelected); }
  bool IsSel() const { return (m_nFlags & kSelected) != 0; }
  bool IsMarked() const { return (m_nFlags & kMarked) != 0; }
  void SetMark(bool mark) { m_nFlags = mark ? (m_nFlags | kMarked) : (m_nFlags & ~kMarked); }
  // Rows the cell covers: one per name.
  int GetSpan() const { return static_cast<int>(m_names.size()); }
  // The names joined with " / ".
  CString JoinedNames() const;

  int16_t m_nID;
  std::vector<int16_t> m_src;  // initial cells, one per segment; -1 an empty segment
  int16_t m_nParent;
  int16_t m_nRow;
  uint16_t m_nFlags;
  ScrStrucColor m_color;
  std::vector<CString> m_names;  // one per segment
};

class CScrStrucArr {
 public:
  // Index of the cell with that identifier (trying the index equal to it
  // first), -1 when absent.
  int FindIdx(int id) const;
  void RemoveAt(int index);
  int GetSize() const { return static_cast<int>(m_elems.size()); }
  bool IsValid(int index) const { return index >= 0 && index < GetSize(); }
  CScrStrucElem& operator[](int i) { return m_elems[static_cast<size_t>(i)]; }
  const CScrStrucElem& operator[](int i) const { return m_elems[static_cast<size_t>(i)]; }
  // Takes the next identifier of the column.
  int16_t NewID() { return m_nNextID++; }

  std::vector<CScrStrucElem> m_elems;
  int16_t m_nNextID = 0;
};

// Counts how often each string was asked for.
class CStringCounter {
 public:
  void IncreaseStringCount(const CString& s);
  // The current count of s (0 when absent), then raises it by one.
  int GetIncreaseStringCount(const CString& s);

  std::vector<std::pair<CString, int>> m_counts;
};

// How JoinBranch finds the cell a joined one goes into.
enum JoinBranchMode { kJoinByName = 0, kJoinByColor = 1 };

class CScrStrucTree : public CStringCounter {
 public:
  enum { kColumns = 4, kMaxRow = 16383, kMaxScoreParts = 32, kMaxStaves = 3, kMaxVoices = 4 };
  // Codes of VerifyTree and VerifyTreeWithOrgTree.
  enum {
    kVerifyOK = 0,
    kVerifyNoParent = 1,
    kVerifyNoChildren = 2,
    kVerifyTooManyParts = 3,
    kVerifyTooManyStaves = 4,
    kVerifyTooManyVoices = 5,
    kVerifyMixedVoices = 6
  };

  CScrStrucTree() = default;
  // Copying takes the four columns with their counters, not the string
  // counter or the matrix size.
  CScrStrucTree(const CScrStrucTree& other) : CStringCounter() { CopyColumns(other); }
  CScrStrucTree& operator=(const CScrStrucTree& other) {
    if (this != &other) CopyColumns(other);
    return *this;
  }
  void CopyColumns(const CScrStrucTree& other);

  CScrStrucArr& Col(int c) { return m_arr[c]; }
  const CScrStrucArr& Col(int c) const { return m_arr[c]; }
  bool IsValid(const CScrStrucPos& p) const { return p.col >= 0 && p.col < kColumns && m_arr[p.col].IsValid(p.idx); }
  CScrStrucElem& Elem(const CScrStrucPos& p) { return m_arr[p.col][p.idx]; }
  const CScrStrucElem& Elem(const CScrStrucPos& p) const { return m_arr[p.col][p.idx]; }

  // rows = 1 + the largest first row in the shown columns (0 when empty).
  void UpdateMatrix();
  bool ArrayToMatrix(CScrStrucPos& mat, const CScrStrucPos& cell) const;
  bool MatrixToArray(CScrStrucPos& cell, const CScrStrucPos& mat, bool span) const;
  CScrStrucElem* GetElemFromID(int col, int id);
  bool FindParent(CScrStrucPos& parent, const CScrStrucPos& cell) const;
  // The children of a cell: the next column's cells naming it, index order.
  std::vector<int> Children(const CScrStrucPos& cell) const;

  void UnselectAll(int keepCol = -1);
  bool SelectCells(const CScrStrucPos& first, const CScrStrucPos& last);
  bool FindFirstSelection(CScrStrucPos& out) const;
  bool FindNextSelection(CScrStrucPos& pos) const;
  int CountSelection() const;

  bool SwapSelCell(const CScrStrucPos& mat, int dir);
  bool MoveSelection(int col, int delta);
  bool InsertSpace(const CScrStrucPos& mat);
  int InsertCell(const CScrStrucPos& mat);
  int RemoveBranch(const CScrStrucPos& cell);
  int RemoveJoinBranch(const CScrStrucPos& cell) { return RemoveBranch(cell); }
  int DuplicateBranch(const CScrStrucPos& src, const CScrStrucPos& mat);
  int DuplicateFillBranch(CScrStrucPos& cell, const CScrStrucPos& mat, int count);
  bool FillBranch(const CScrStrucPos& cell, int count);
  bool FillChildBranches(const CScrStrucPos& cell, int count);
  bool FindChildByName(CScrStrucPos& out, const CScrStrucPos& parent, const CString& name, int occurrence) const;
  bool FindChildByColor(CScrStrucPos& out, const CScrStrucPos& parent, ScrStrucColor color) const;
  int JoinBranch(CScrStrucPos& cell, const CScrStrucPos& mat, const CScrStrucPos& targetParent, int count,
                 JoinBranchMode mode);
  // The order of Reorder: ascending first row.
  static bool CompareItems(const CScrStrucElem& a, const CScrStrucElem& b) { return a.m_nRow < b.m_nRow; }
  int Reorder(int col);
  void ReorderAll();
  bool Untie(int parentCol);
  void Arrange();
  int VerifyTree(CScrStrucPos& out);
  int VerifyTreeWithOrgTree(const CScrStrucTree& initial, CScrStrucPos& out);

  int m_nShownCols = 3;
  int m_nRows = 0;

 private:
  bool Covers(const CScrStrucElem& e, int row) const { return row >= e.m_nRow && row < e.m_nRow + e.GetSpan(); }

  CScrStrucArr m_arr[kColumns];
};
