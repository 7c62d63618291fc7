// CQVFSpacingDlg (dialog 312): the vertical spacing of the current line of
// music. One row per staff of the line (ossia staves too) with its distance
// above, its distance below and the distance between its staff lines, each
// edited in place (an edit field with little arrows over the clicked cell);
// the line's system distance and top modifier below the list.
//
// Every change shows at once: the dialog keeps one undoable action
// ("Staff Spacing") open on the line and builds it again from scratch after
// each change, so the view always shows the dialog's values. Moving to
// another line closes the action (one undo step per line visited); Cancel
// throws the open one away; Copy To extends the values to the rest of the
// part or to the whole part.
//
// Values are shown in tenths of an inch or in millimetres (application
// preference 48: 0 or 1) and kept in layout units of 1/9144 inch.
#pragma once

#include <vector>

#include "framework/windows/CSpinButtonCtrl.h"
#include "score-dialogs/CEMFPrevNextDialog.h"
#include "services/CScrollListBox.h"

class CQVFStaff;
class CQVFSystem;
class CScoreOperator;
class CSystem;

class CQVFSpacingDlg : public CEMFPrevNextDialog {
  DECLARE_MESSAGE_MAP()

 public:
  enum : UINT { IDD = 312 };
  enum : int {
    IDC_TOP = 1152,
    IDC_BOTTOM = 1153,
    IDC_LINE = 1154,
    IDC_SYSTEM = 1155,
    IDC_TOP_MODIFIER = 1156,
    IDC_SPIN_TOP = 2061,
    IDC_SPIN_BOTTOM = 2062,
    IDC_SPIN_LINE = 2063,
    IDC_SPIN_SYSTEM = 2064,
    IDC_SPIN_TOP_MODIFIER = 2065,
    IDC_COPY_TO = 1028,
    IDC_COPY_SCOPE = 1138
  };
  // The application preference of the display units: 0 tenths of an inch,
  // 1 millimetres.
  enum : UINT { IDP_UNITS = 48 };
  enum : unsigned { IDS_UNDO_SPACING = 44114 };
  // The list's columns start at these tab stops (dialog units, two pixels
  // each): number, name, abbreviation, above, below, line distance.
  static const int m_anTabStops[6];
  static constexpr int kPixelsPerDialogUnit = 2;
  // The little arrows take this much of an edited cell's right side.
  static constexpr int kSpinWidth = 15;

  explicit CQVFSpacingDlg(CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;
  void OnCancel() override;
  BOOL PreChangePrevNext() override;
  BOOL PreChangePrevNextWithAsk() override;
  void PostChangePrevNext() override;
  CString FormatItemString(int row) override;
  void OnLButtonDown(UINT nFlags, CPoint point) override;

  virtual void OnChangeDist();
  virtual void OnChangeSysSpacing();
  virtual void OnCopyTo();
  virtual void OnRangeDeltaPos(UINT id);

  // Display value of a layout value, and back (truncated).
  static double ToDisplay(int layoutUnits);
  static int ToLayout(double display);
  // A display value rounded to 1 / scale (adding 0.5 to the scaled value
  // and truncating toward zero).
  static double Rounded(double display, int scale);

  // Whether one of the in-place edits is open.
  bool IsListEditMode() const;
  // Fills the list with the current line's staves.
  void DisplaySystem();
  // The five spins' positions from the values.
  void SetupSpins();
  // Builds the open action again from the dialog's values: the selected
  // staff's values, the other staves' current ones, the line's system
  // distance and top modifier; with toEnd also every later bar of the
  // part. The pages are laid out again; the action stays open.
  void Apply(bool toEnd);
  // Apply, then the system distance for every bar and each staff's
  // distances for the whole part.
  void ApplyToPart();
  // Opens the in-place edit of the clicked cell of the selected row.
  bool TryToBeginListEdit();
  // Closes an open edit and refills the list; the dialog stays.
  void FinishEditMode();

  CScrollListBox m_list;
  POINT m_cell{0, 0};
  double m_dTopModifier = 0;
  double m_dTop = 10;
  double m_dBottom = 10;
  double m_dLine = 10;
  double m_dSystem = 0;
  int m_nSel = -1;
  int m_nCopyScope = 1;
  CScoreOperator* m_pOperator = nullptr;
  bool m_bReady = false;

 private:
  struct Distances {
    int top, bottom, line;
  };
  void OnSpinDeltaPos(NMHDR* hdr, LRESULT* result);
  // The current line after validation; null without one.
  CQVFSystem* Line() const;
  // The pages laid out again, the current line kept where its first bar
  // went.
  void LayOutKeepingLine();
  // The values Apply gives each staff of the line.
  std::vector<Distances> LineDistances();
  void ShowValues();

  CSpinButtonCtrl m_spins[5];
  bool m_bLoading = false;
};
