// CDynaChunkPropDlg: one or two playback values of a score element (a
// dynamics mark's velocity, a tempo word's speed, a slur's extension, a
// crescendo's or hairpin's begin and end velocities, a tempo change's begin
// and end values), each on a slider (1156, 1157) mirrored by a number (1162,
// 1163), with an optional none check (1197) that disables the second value,
// an optional text field (1185) for the element's own text, and checks that
// apply the values to every like element (1158) and keep them as the
// default (1178). Default (1164) loads the default values; Reset defaults
// (1165) makes the factory values the defaults, shown at the next Default.
// Layout 270. The caller configures the dialog, runs it and reads the
// result members after OK.
#pragma once

#include "framework/foundation/CString.h"
#include "framework/windows/CDialog.h"
#include "framework/windows/CSliderCtrl.h"

class CDynaChunkPropDlg : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  enum : UINT { IDD = 270 };
  enum : int {
    IDC_SLIDER1 = 1156,
    IDC_SLIDER2 = 1157,
    IDC_LABEL1 = 1159,
    IDC_LABEL2 = 1160,
    IDC_EDIT1 = 1162,
    IDC_EDIT2 = 1163,
    IDC_APPLY_TO_ALL = 1158,
    IDC_SET_DEFAULT = 1178,
    IDC_NONE = 1197,
    IDC_TEXT = 1185,
    IDC_TEXT_LABEL = 2075,
    IDC_TEXT_NOTE = 2076,
    IDC_DEFAULT = 1164,
    IDC_RESET_DEFAULTS = 1165
  };

  explicit CDynaChunkPropDlg(CWnd* pParent = nullptr);

  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnHScroll(UINT nSBCode, int nPos, CScrollBar* pScrollBar) override;
  virtual void OnDefault();
  virtual void OnResetDefaults();
  virtual void OnNone();

  CString m_strCaption;
  CString m_strLabel1, m_strLabel2;
  int m_nValue1 = 0, m_nValue2 = 0;
  int m_nEdit1 = 0, m_nEdit2 = 0;
  int m_nMin = 0, m_nMax = 0;
  BOOL m_bApplyToAll = FALSE;
  CString m_strApplyToAllText;
  BOOL m_bSetDefault = FALSE;
  BOOL m_bNone = FALSE;
  CString m_strNoneText;
  CString m_strText;
  int m_nDefault1 = 0, m_nDefault2 = 0;
  BOOL m_bDefaultNone = FALSE;
  int m_nReset1 = 0, m_nReset2 = 0;
  BOOL m_bResetNone = FALSE;
  BOOL m_bResetRequested = FALSE;
  BOOL m_bHideFirst = FALSE, m_bHideSecond = FALSE;
  BOOL m_bNoNoneCheck = TRUE;
  BOOL m_bShowText = FALSE;
  BOOL m_bShowApplyToAll = TRUE, m_bShowSetDefault = TRUE, m_bShowResetDefaults = TRUE;
  BOOL m_bFirstNotAboveSecond = FALSE;
  BOOL m_bSecondNotAboveFirst = FALSE;

  CSliderCtrl m_slider1, m_slider2;
};
