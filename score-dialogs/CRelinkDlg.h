// CRelinkDlg (dialog 183): which staves of the part the current line of
// music really shows. Every staff of the current part (ossia staves aside)
// has a row with a tick box, ten rows on screen at a time; the staves the
// line shows are ticked when the dialog comes to a line. The user ticks as
// many staves as the line shows, and Apply moves the music of the line's
// k-th shown staff onto the k-th ticked staff, as one undoable action
// ("Relink Staves"), for the line or to the end of the part.
//
// With the merge box ticked, the previous-line and next-line buttons merge
// the current line with that line (when both have as many barlines) as one
// undoable action ("Merge Lines") instead of moving.
#pragma once

#include <vector>

#include "framework/windows/CButton.h"
#include "framework/windows/CScrollBar.h"
#include "score-dialogs/CEMFPrevNextDialog.h"
#include "services/CScrollListBox.h"

class CQVFSystem;

class CRelinkDlg : public CEMFPrevNextDialog {
  DECLARE_MESSAGE_MAP()

 public:
  enum : UINT { IDD = 183 };
  enum : int {
    IDC_MERGE = 1165,
    IDC_SCROLL = 1168,
    IDC_SCOPE = 1136,
    IDC_NAME_COMBO = 1137,
    IDC_NAME_EDIT = 1152,
    IDC_APPLY = 1028,
    IDC_FIRST_CHECK = 1040,
    IDC_LAST_CHECK = 1049
  };
  enum : unsigned { IDS_UNDO_RELINK = 44102, IDS_UNDO_MERGE = 44101, IDS_TOO_FEW = 78, IDS_TOO_MANY = 79 };
  // The reach of a relink by scope index: the line only, or every later bar
  // of the part too.
  static const int m_anLevels[2];
  static int MapScopeLevel(int index);
  // The list's columns start at these tab stops (dialog units, two pixels
  // each): name, abbreviation.
  static const int m_anTabStops[2];
  static constexpr int kPixelsPerDialogUnit = 2;
  static constexpr int kVisibleRows = 10;

  explicit CRelinkDlg(CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  CString FormatItemString(int row) override;
  void OnPrevPart() override;
  void OnPrevPage() override;
  void OnPrevSystem() override;
  void OnNextSystem() override;
  void OnNextPage() override;
  void OnNextPart() override;
  BOOL PreChangePrevNext() override;
  void PostChangePrevNext() override;
  void OnApply() override;
  void OnVScroll(UINT nSBCode, int nPos, CScrollBar* pScrollBar) override;
  void OnLButtonDown(UINT nFlags, CPoint point) override;

  virtual void OnSetFocusScopeCombo();
  virtual void OnSelChangeStringCombo();
  virtual void OnEditChangeStringCombo();
  virtual void OnRangePartCheck(UINT id);

  // Reloads the rows and ticks from the current line.
  void InitData();
  // The boxes show the ticks of the rows from top on.
  void SetPartCheck(int top);
  // Relinks the line onto the ticked staves; FALSE (after the message)
  // when the ticks do not match the line's staves.
  BOOL Apply();

  CButton m_btnMerge;
  CScrollListBox m_list;
  CScrollBar m_scroll;
  int m_nScope = 0;
  int m_anCheck[kVisibleRows] = {};
  std::vector<int> m_anLinked;   // the ticked rows in ascending order, after Apply
  int m_nLineStaves = 0;
  int m_nRows = 0;
  std::vector<int> m_abTicked;   // per row
  int m_nTicked = 0;

 private:
  CQVFSystem* Line() const;
  void SetTop(int top);
  // Merges the line with the next or previous one when both have as many
  // barlines; nothing otherwise.
  void Merge(bool withNext);
};
