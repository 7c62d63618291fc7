// The score-structure editor (CScrStrucDlg, layout 132): the user
// rearranges the open documents' score parts, staves and voices before new
// documents are built from them. The tree control (CScrStrucCtrl) draws the
// working tree as four columns of boxes (documents, score parts, staves,
// voices) joined by lines to their parents; the buttons insert, delete,
// duplicate, merge, join, arrange and reset cells; a drag reorders cells in
// their column or gives them a new parent in the column to the left; the
// context menu renames a cell (CScrStrucInfoDlg, layout 133). OK is refused
// until the tree keeps the rules of VerifyTree and VerifyTreeWithOrgTree.
//
// The caller fills m_tree (the handed-in tree) before DoModal; it is also the
// initial tree against which voice origins are checked, and receives the
// edited tree on OK.
#pragma once

#include "framework/drawing/CFont.h"
#include "framework/windows/CDialog.h"
#include "framework/windows/CScrollBar.h"
#include "framework/windows/CStatic.h"
#include "ui/CScrStrucTree.h"

class CBrush;
class CDC;
class CScrStrucDlg;

// The press of the left button: the pressed cell and matrix position, how
// many cells were selected then, and flags.
struct CClickState {
  enum : unsigned { kWasSelected = 1, kChanged = 2 };
  void Clear() {
    m_cell = CScrStrucPos();
    m_mat = CScrStrucPos();
    m_nSelCount = 0;
    m_nFlags = 0;
  }
  bool IsPressed() const { return m_cell.col >= 0; }
  CScrStrucPos m_cell;
  CScrStrucPos m_mat;
  int m_nSelCount = 0;
  unsigned m_nFlags = 0;
};

// Up to four brushes selected into a device context one over the other,
// each with the background colour of its colour.
class CBrushStack {
 public:
  enum { kDepth = 4 };
  explicit CBrushStack(CDC* dc) : m_pDC(dc) {}
  ~CBrushStack();
  CBrushStack(const CBrushStack&) = delete;
  CBrushStack& operator=(const CBrushStack&) = delete;
  // A fifth push empties the stack without restoring anything and gives 0.
  int Push(COLORREF color);
  int Pop();
  int Depth() const { return m_nDepth; }

 private:
  CDC* m_pDC;
  int m_nDepth = 0;
  CBrush* m_brushes[kDepth] = {};
  CBrush* m_saved[kDepth] = {};
  COLORREF m_savedBk[kDepth] = {};
};

class CScrStrucCtrl : public CStatic {
  DECLARE_MESSAGE_MAP()

 public:
  enum { kRowHeight = 19, kGap = 40 };
  CScrStrucCtrl();

  // The cell's rectangle in control coordinates; false for a bad cell or no
  // tree.
  bool GetCellRect(CRect& rect, const CScrStrucPos& cell) const;
  // The matrix position under a control point.
  bool Locate(CScrStrucPos& mat, CPoint point) const;
  BOOL OnEraseBkgnd(CDC* pDC) override;
  void OnDraw(CDC* pDC) override;
  // Presses, releases and moves over the control go to the dialog, in its
  // client coordinates.
  void OnLButtonDown(UINT nFlags, CPoint point) override;
  void OnLButtonUp(UINT nFlags, CPoint point) override;
  void OnLButtonDblClk(UINT nFlags, CPoint point) override;
  void OnMouseMove(UINT nFlags, CPoint point) override;
  void OnRButtonDown(UINT nFlags, CPoint point) override;

  CScrStrucTree* m_pTree = nullptr;
  CSize m_cellSize;  // column width, row height
  CRect m_viewRect;  // the visible part of the matrix; its top is the scroll offset
  CFont m_font;
  CScrStrucDlg* m_pDlg = nullptr;

 private:
  CPoint ToDialog(CPoint point) const;
};

// The name and origin of one cell.
class CScrStrucInfoDlg : public CDialog {
 public:
  enum : UINT { IDD = 133 };
  enum : int { IDC_NAME = 1152, IDC_INFO = 1153 };
  explicit CScrStrucInfoDlg(CWnd* parent = nullptr);
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;

  BOOL m_bEditable = TRUE;
  CString m_strInfo;
  CString m_strName;
};

class CScrStrucDlg : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  enum : UINT { IDD = 132 };
  enum : int {
    IDC_INSERT = 1024,
    IDC_DELETE = 1025,
    IDC_DUPLICATE = 1026,
    IDC_RESET = 1027,
    IDC_ARRANGE = 1028,
    IDC_MERGE = 1029,
    IDC_JOIN = 1030,
    IDC_SHOW_VOICES = 1040,
    IDC_TREE = 1119,
    IDC_SCROLL = 1168,
    ID_INSERT_FIRST = 256,
    ID_INSERT_LAST = 259,
    ID_ITEM_INFO = 260,
    IDR_INSERT_MENU = 1310,
    IDR_CELL_MENU = 1311
  };
  // The preference that lets the refused-drag message show.
  enum : UINT { kPrefRefusedDragMessage = 81 };

  explicit CScrStrucDlg(CWnd* parent = nullptr);

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnVScroll(UINT nSBCode, int nPos, CScrollBar* pScrollBar) override;
  void OnLButtonDown(UINT nFlags, CPoint point) override;
  void OnLButtonUp(UINT nFlags, CPoint point) override;
  void OnLButtonDblClk(UINT nFlags, CPoint point) override;
  void OnMouseMove(UINT nFlags, CPoint point) override;
  void OnRButtonDown(UINT nFlags, CPoint point) override;

  virtual void OnInsert();
  virtual void OnDelete();
  virtual void OnDuplicate();
  virtual void OnReset();
  virtual void OnArrange();
  virtual void OnMerge();
  virtual void OnJoin();
  virtual void OnShowVoices();
  virtual void OnRangeInsert(UINT id);
  virtual void OnItemInfo();

  void Insert(int col, int row);
  void GrayOut();
  bool SetScrollMetrics(bool redraw);
  bool MakeVisible(int row);
  // A dialog point in control coordinates, when the control exists and the
  // point lies in it.
  bool DlgToCtl(CPoint& out, CPoint point) const;
  void ImportTree();
  void ExportTree();
  void RedrawTree();

  CScrollBar m_scrollBar;
  CScrStrucCtrl m_treeCtrl;
  CScrStrucTree m_tree;      // handed in; receives the result on OK
  CScrStrucTree m_workTree;  // what the commands edit
  CClickState m_click;
  int m_nRefusedDrag = 0;

 protected:
  // Shows the message after a refused drag; true when the user asked not to
  // see it again.
  virtual bool ShowRefusedDragMessage();
  // Runs the cell's information dialog.
  virtual INT_PTR RunInfoDialog(CScrStrucInfoDlg& dialog) { return dialog.DoModal(); }

 private:
  CScrStrucPos m_lastMove;
  void ShowAtRow(int row);
};
