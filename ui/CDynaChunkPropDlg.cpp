/*
 * Runs a dialog with two sliders, a number field for each, and optional check boxes, text and
 * buttons. OnInitDialog sets the ranges and hides what the flags leave out; after that, handlers
 * change member variables and UpdateData(FALSE) shows them. A handler that does so must first
 * fetch what the user entered, or the refresh would overwrite it. OnNone reads the check box
 * itself, not m_bNone, so it has to run after the refresh.
 */
#include "ui/CDynaChunkPropDlg.h"

#include "framework/windows/CDataExchange.h"
#include "framework/windows/CScrollBar.h"

namespace {
const UINT IDS_NONE = 63507;
}  // namespace

BEGIN_MESSAGE_MAP(CDynaChunkPropDlg, CDialog)
  ON_WM_HSCROLL()
  ON_COMMAND(CDynaChunkPropDlg::IDC_DEFAULT, OnDefault)
  ON_COMMAND(CDynaChunkPropDlg::IDC_RESET_DEFAULTS, OnResetDefaults)
  ON_COMMAND(CDynaChunkPropDlg::IDC_NONE, OnNone)
END_MESSAGE_MAP()

CDynaChunkPropDlg::CDynaChunkPropDlg(CWnd* pParent) : CDialog(UINT(IDD), pParent) {
  m_strNoneText.LoadString(IDS_NONE);
}

void CDynaChunkPropDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_SLIDER1, m_slider1);
  DDX_Control(pDX, IDC_SLIDER2, m_slider2);
  DDX_Text(pDX, IDC_LABEL1, m_strLabel1);
  DDX_Text(pDX, IDC_LABEL2, m_strLabel2);
  DDX_Slider(pDX, IDC_SLIDER1, m_nValue1);
  DDX_Slider(pDX, IDC_SLIDER2, m_nValue2);
  DDX_Text(pDX, IDC_EDIT1, m_nEdit1);
  DDX_Text(pDX, IDC_EDIT2, m_nEdit2);
  DDX_Check(pDX, IDC_APPLY_TO_ALL, m_bApplyToAll);
  DDX_Check(pDX, IDC_SET_DEFAULT, m_bSetDefault);
  DDX_Check(pDX, IDC_NONE, m_bNone);
  DDX_Text(pDX, IDC_TEXT, m_strText);
}

BOOL CDynaChunkPropDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetWindowText(m_strCaption);
  SetDlgItemText(IDC_APPLY_TO_ALL, m_strApplyToAllText);
  for (CSliderCtrl* slider : {&m_slider1, &m_slider2})
    if (slider->GetSafeHwnd() != nullptr) {
      slider->SetRangeMin(m_nMin);
      slider->SetRangeMax(m_nMax);
    }
  m_nEdit1 = m_nValue1;
  m_nEdit2 = m_nValue2;
  const auto show = [this](int id, bool on) {
    if (CWnd* item = GetDlgItem(id)) item->ShowWindow(on ? SW_SHOW : SW_HIDE);
  };
  if (m_bNoNoneCheck)
    show(IDC_NONE, false);
  else
    SetDlgItemText(IDC_NONE, m_strNoneText);
  if (m_bHideFirst) {
    show(IDC_SLIDER1, false);
    show(IDC_EDIT1, false);
  }
  if (m_bHideSecond) {
    show(IDC_SLIDER2, false);
    show(IDC_EDIT2, false);
  }
  if (!m_bShowText)
    for (int id : {int(IDC_TEXT), int(IDC_TEXT_LABEL), int(IDC_TEXT_NOTE)}) show(id, false);
  if (!m_bShowApplyToAll) show(IDC_APPLY_TO_ALL, false);
  if (!m_bShowSetDefault) show(IDC_SET_DEFAULT, false);
  if (!m_bShowResetDefaults) show(IDC_RESET_DEFAULTS, false);
  // CDialog::OnInitDialog already placed the sliders, but before their ranges were set: in the
  // control's default range of 0 to 100, a value of 120 would stop at 100. This second transfer
  // places them within m_nMin to m_nMax.
  UpdateData(FALSE);
  if (!m_bNoNoneCheck) OnNone();
  return TRUE;
}

void CDynaChunkPropDlg::OnHScroll(UINT, int, CScrollBar* pScrollBar) {
  if (pScrollBar == nullptr) return;
  const bool first = m_slider1.GetSafeHwnd() != nullptr && pScrollBar->GetSafeHwnd() == m_slider1.GetSafeHwnd();
  const bool second = m_slider2.GetSafeHwnd() != nullptr && pScrollBar->GetSafeHwnd() == m_slider2.GetSafeHwnd();
  if (!first && !second) return;
  m_nValue1 = m_slider1.GetPos();
  m_nValue2 = m_slider2.GetPos();
  // Fetched one by one because UpdateData(TRUE) would also parse the number fields, which are
  // about to be replaced.
  m_bApplyToAll = IsDlgButtonChecked(IDC_APPLY_TO_ALL) != 0;
  m_bSetDefault = IsDlgButtonChecked(IDC_SET_DEFAULT) != 0;
  m_bNone = IsDlgButtonChecked(IDC_NONE) != 0;
  GetDlgItemText(IDC_TEXT, m_strText);
  // The slider not moved follows the one moved.
  if (m_bFirstNotAboveSecond && m_nValue1 > m_nValue2) {
    if (first)
      m_nValue2 = m_nValue1;
    else
      m_nValue1 = m_nValue2;
  }
  // With both flags set the two values stay equal: the first slider moved to 20 against 50 passes
  // the check above, and here the second becomes 20.
  if (m_bSecondNotAboveFirst && m_nValue2 > m_nValue1) {
    if (second)
      m_nValue1 = m_nValue2;
    else
      m_nValue2 = m_nValue1;
  }
  m_nEdit1 = m_nValue1;
  m_nEdit2 = m_nValue2;
  UpdateData(FALSE);
}

void CDynaChunkPropDlg::OnNone() {
  if (CWnd* slider = GetDlgItem(IDC_SLIDER2))
    slider->EnableWindow(IsDlgButtonChecked(IDC_NONE) != 0 ? FALSE : TRUE);
}

void CDynaChunkPropDlg::OnDefault() {
  UpdateData(TRUE);
  m_nValue1 = m_nEdit1 = m_nDefault1;
  m_nValue2 = m_nEdit2 = m_nDefault2;
  if (!m_bNoNoneCheck) m_bNone = m_bDefaultNone;
  UpdateData(FALSE);
  if (!m_bNoNoneCheck) OnNone();
}

// Changes only the stored defaults; the controls keep what they show until OnDefault copies the
// new defaults in.
void CDynaChunkPropDlg::OnResetDefaults() {
  m_nDefault1 = m_nReset1;
  m_nDefault2 = m_nReset2;
  m_bResetRequested = TRUE;
  if (!m_bNoNoneCheck) m_bDefaultNone = m_bResetNone;
}

void CDynaChunkPropDlg::OnOK() {
  // A number field that does not parse makes this fail, and the dialog stays open.
  if (!UpdateData(TRUE)) return;
  m_strText.TrimLeft();
  m_strText.TrimRight();
  UpdateData(FALSE);
  EndDialog(IDOK);
}
