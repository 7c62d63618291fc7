// CGotoDlg: asks where to go in a score: a part, a page or a bar number,
// each within its own limits, and whether to go there in a new window. The
// caller fills m_value, m_min and m_max for the three targets and reads the
// chosen target (m_enGoTo, kept from one dialog to the next) and its value
// after OK. Layout 158. CGoToCtrl draws the line from the number field to
// the chosen target. Main thread only.
#pragma once

#include "framework/windows/CDialog.h"
#include "framework/windows/CSpinButtonCtrl.h"
#include "framework/windows/CStatic.h"

class CGoToCtrl : public CStatic {
 public:
  // A line from the control's right middle to its left edge: at the top
  // for part, the middle for page, the bottom for bar.
  void OnDraw(CDC* pDC) override;
  int m_direction = 0;
};

class CGotoDlg : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  enum : UINT { IDD = 158 };
  enum : int {
    IDC_PART = 1056,
    IDC_PAGE = 1057,
    IDC_BAR = 1058,
    IDC_NUMBER = 1152,
    IDC_SPIN = 1168,
    IDC_RANGE = 1089,
    IDC_TARGET = 1088,
    IDC_LINE = 1090,
    IDC_NEW_WINDOW = 1040
  };
  // The targets, as indices of the arrays below.
  enum : int { kPart = 0, kPage = 1, kBar = 2 };

  explicit CGotoDlg(CWnd* parent = nullptr);

  BOOL OnInitDialog() override;
  void OnOK() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnRangeGoTo(UINT nID);

  // The range text ("%d ... %d") and the spin's range for the target.
  void DisplayRange();
  // The target's number in the field and the spin.
  void DisplayPos();
  // The typed number into the target's value, held within its limits; the
  // new-window box's state.
  void SaveAndValidate();
  void SaveDirection();

  int m_max[3];
  int m_min[3];
  int m_value[3];
  int m_bNewWindow = 1;
  CGoToCtrl m_ctrl;
  // The target chosen last; page on first use.
  static int m_enGoTo;

 private:
  CSpinButtonCtrl m_spin;
};
