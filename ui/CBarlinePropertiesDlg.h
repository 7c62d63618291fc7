// CBarlinePropertiesDlg: a barline's properties: whether its bar is locked
// to the time signature (combo 2036: 0 locked, 1 not), its parameter 2
// (combo 2037, 0 to 2), hidden (1158), the line of music split at it
// (1182) and how often a repeat is played (combo 2047: plays - 2). The
// caller withholds the split, the plays (only repeat barlines have them)
// and the lock (switched off for the document) through the enable flags.
// Layout 342.
#pragma once

#include "framework/windows/CDialog.h"

class CBarlinePropertiesDlg : public CDialog {
 public:
  enum : UINT { IDD = 342 };
  enum : int { IDC_LOCK = 2036, IDC_PARAM2 = 2037, IDC_HIDDEN = 1158, IDC_SPLIT = 1182, IDC_TIMES = 2047,
               IDC_TIMES_TEXT = 2091, IDC_LOCK_TEXT = 2092, IDC_LOCK_NOTE = 2093 };

  explicit CBarlinePropertiesDlg(CWnd* pParent = nullptr);
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;

  int m_nLockIndex = 0;
  int m_nParam2Index = 0;
  BOOL m_bHidden = FALSE;
  BOOL m_bSplit = FALSE;
  int m_nTimesIndex = 0;
  BOOL m_bEnableSplit = TRUE;
  BOOL m_bEnableTimes = FALSE;
  BOOL m_bEnableLock = TRUE;
};
