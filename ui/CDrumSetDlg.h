// The drum-set dialog (layout 102): edits a percussion staff's map from
// staff positions to drum keys. A tab control (2015) chooses the number of
// staff lines (tab k: k + 1 lines); the grid (CDrumStatic, 1088) shows that
// row of the map as drum names linked to staff positions, and the user links
// them by dragging. Default (1024) puts the built-in map in, Load Template
// (1025) and Save Template (1026) recall and store named maps; the name of a
// stored template equal to the map shows in 2189.
//
// The caller fills m_resultMap and m_nLines, runs the dialog and, after
// IDOK, takes m_resultMap back. The grid reads rows from the map it was last
// given: the result map until Default or Load Template, the working map
// afterwards; the result map's row for a line count takes the grid's row when
// its tab is left or OK is pressed on it.
#pragma once

#include <string>
#include <vector>

#include "framework/drawing/CFont.h"
#include "framework/drawing/CPen.h"
#include "framework/foundation/CArray.h"
#include "framework/foundation/CMap.h"
#include "framework/windows/CDialog.h"
#include "framework/windows/CStatic.h"
#include "framework/windows/CTabCtrl.h"
#include "score-model/structure/CDrumSet.h"
#include "ui/CDrumSetTemplates.h"

// One hit-test field of the grid: a drum name (kind 0) or a staff position
// (kind 1).
struct CDrumField {
  enum : int { kDrumName = 0, kPosition = 1 };
  CRect m_rect;
  int m_nKey = 0;    // the drum's key, or the key linked to the position (0: none)
  int m_nIndex = 0;  // creation index of a drum name, or the position 0..24
  int m_nKind = kDrumName;
  CPoint m_anchor[2] = {CPoint(-1, -1), CPoint(-1, -1)};  // where link lines end; (-1, -1) absent
};

class CDrumStatic : public CStatic {
  DECLARE_MESSAGE_MAP()

 public:
  enum : int { kFirstKey = 35, kLastKey = 81, kNotifyChanged = 1 };
  static const int kRowHeight = 15;

  CDrumStatic();
  ~CDrumStatic() override;

  // Stores the map and line count, loads the drum names, clears the drag
  // and the audition, and lays the fields out.
  bool Init(CDrumSet* map, int lines);
  // Another line count: lays out again and repaints.
  void SetNumLines(int lines);
  // The fields for the line count, with the map's row in them.
  void Recalculate();
  // The map's row for the line count into the current row and the position
  // fields; repaints.
  void GetLinksFrom(CDrumSet* map, int row);
  void OnDraw(CDC* pDC) override;

  void OnDestroy() override;
  void OnMouseMove(UINT nFlags, CPoint point) override;
  void OnLButtonDown(UINT nFlags, CPoint point) override;
  void OnLButtonUp(UINT nFlags, CPoint point) override;
  void OnLButtonDblClk(UINT nFlags, CPoint point) override;
  void OnRButtonDown(UINT nFlags, CPoint point) override;
  BOOL OnEraseBkgnd(CDC*) override { return TRUE; }
  void OnKillFocus(CWnd* pNewWnd) override;

  // The field under the point (drum names first), or null.
  CDrumField* FieldAt(CPoint point);
  // The position field of a position 0..24, or null.
  CDrumField* PositionField(int position);
  // The drum-name field of a key, or null.
  CDrumField* DrumField(int key);
  // The number of staff lines the picture shows (a two-line staff shows the
  // three-line picture without its middle line).
  int DrawnLines() const { return m_nLines == 2 ? 3 : m_nLines; }

  CDrumSet* m_pMap = nullptr;
  int m_nLines = 5;
  CRect m_area = CRect(162, 12, 297, 388);
  COLORREF m_crBackground = 0xFFFFFF;
  COLORREF m_crLink = 0;
  COLORREF m_crText = 0;
  COLORREF m_crSelection = 0xFF0000;
  CArray<CDrumField, const CDrumField&> m_drumFields;
  CMap<int, int, int, int> m_keyMap;  // drum key -> index in m_drumFields
  CDrumField m_positions[CDrumSet::kPositions];
  unsigned char m_row[CDrumSet::kPositions] = {};
  CString m_names[kLastKey - kFirstKey + 1];
  bool m_bDragging = false;
  CDrumField* m_pDragStart = nullptr;
  bool m_bHasTarget = false;
  CDrumField* m_pDragTarget = nullptr;
  int m_nPlayingKey = 0;

 private:
  void DrawTemplate(CDC* pDC);
  void DrawStaff(CDC* pDC);
  void DrawDrumName(CDC* pDC, const CDrumField& field);
  void DrawLinks(CDC* pDC);
  // Drag feedback at once on the window's own drawing context.
  void DrawChanging(bool withTemplate);
  bool InDrag(const CDrumField* field) const {
    return m_bDragging && field != nullptr && (field == m_pDragStart || (m_bHasTarget && field == m_pDragTarget));
  }
  void Link(CDrumField* a, CDrumField* b);
  void EndDrag();
  void Changed();
  void Audition(CDrumField* field);
  void StopAudition();
  void CreateDrawingObjects();

  CFont m_font;
  CPen m_linkPen;
  CPen m_selectionPen;
};

class CDrumSetDlg : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  enum : UINT { IDD = 102 };
  enum : int {
    IDC_DEFAULT = 1024,
    IDC_LOAD_TEMPLATE = 1025,
    IDC_SAVE_TEMPLATE = 1026,
    IDC_GRID = 1088,
    IDC_NUM_LINES = 2015,
    IDC_TEMPLATE_NAME = 2189
  };

  explicit CDrumSetDlg(CWnd* parent = nullptr);

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  virtual void OnDefault();
  virtual void OnLoadTemplate();
  virtual void OnSaveTemplate();
  virtual void OnTcnSelchangeNumLines(NMHDR* pNMHDR, LRESULT* pResult);
  virtual void OnDrumStaticChanged(NMHDR* pNMHDR, LRESULT* pResult);

  CDrumSet m_resultMap;
  CDrumSet m_workMap;
  CDrumSetTemplates m_templates;
  CString m_strTemplateName;
  int m_nLines = 5;
  CDrumStatic m_grid;
  CTabCtrl m_tabs;

 private:
  void ShowTemplateName(const CDrumSet& map);
  void StoreRow(CDrumSet& map, int lines);
};
