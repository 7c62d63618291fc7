/*
 * Lets the user pick a trill speed and shows at once how many notes it gives. The slider feeds
 * m_nSpeed and the number field m_nSpeedShown, and the handlers keep the two in step. Applying the
 * speed to trills is left to the caller, which reads the members after OK.
 */
#include "ui/CTrillPropDlg.h"

#include "framework/windows/CDataExchange.h"
#include "framework/windows/CScrollBar.h"
#include "framework/windows/CSliderCtrl.h"
#include "services/CGProperties.h"

namespace {
const UINT kPrefSpeed = 1030;
// The mask keeps the low six bits, enough for the fastest trill, 32.
const int kFactorySpeed = 8, kSpeedBits = 63;
const int kSlowestTrill = 1, kFastestTrill = 32;
}  // namespace

BEGIN_MESSAGE_MAP(CTrillPropDlg, CDialog)
  ON_WM_HSCROLL()
  ON_COMMAND(CTrillPropDlg::IDC_DEFAULT, OnDefault)
  ON_COMMAND(CTrillPropDlg::IDC_RESET_DEFAULTS, OnResetDefaults)
END_MESSAGE_MAP()

CTrillPropDlg::CTrillPropDlg(CWnd* pParent) : CDialog(UINT(IDD), pParent) {}

// Short notes round up to whole pairs: speed 5 gives 20, 10, 6, 4 and 2.
void CTrillPropDlg::Examples(int speed, int counts[kExamples]) {
  counts[0] = 4 * speed;
  counts[1] = 2 * speed;
  counts[2] = 2 * ((speed + 1) / 2);
  counts[3] = 2 * ((speed + 3) / 4);
  counts[4] = 2 * ((speed + 7) / 8);
}

void CTrillPropDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Slider(pDX, IDC_SLIDER, m_nSpeed);
  DDX_Text(pDX, IDC_SPEED, m_nSpeedShown);
  DDX_Check(pDX, IDC_SET_DEFAULT, m_bSetDefault);
  DDX_Check(pDX, IDC_APPLY_TO_ALL, m_bApplyToAll);
}

BOOL CTrillPropDlg::OnInitDialog() {
  // The range and shown speed must be set before the base call, which moves the members into the
  // controls.
  if (auto* slider = dynamic_cast<CSliderCtrl*>(GetDlgItem(IDC_SLIDER))) {
    slider->SetRangeMin(kSlowestTrill);
    slider->SetRangeMax(kFastestTrill);
  }
  m_nSpeedShown = m_nSpeed;
  CDialog::OnInitDialog();
  ShowExamples();
  return TRUE;
}

void CTrillPropDlg::ShowExamples() {
  int counts[kExamples];
  Examples(m_nSpeed, counts);
  for (int i = 0; i < kExamples; ++i) SetDlgItemInt(IDC_FIRST_EXAMPLE + i, UINT(counts[i]), TRUE);
}

void CTrillPropDlg::OnHScroll(UINT, int, CScrollBar* pScrollBar) {
  CWnd* slider = GetDlgItem(IDC_SLIDER);
  // Scroll messages from other bars are ignored.
  if (pScrollBar == nullptr || slider == nullptr || pScrollBar->GetSafeHwnd() != slider->GetSafeHwnd()) return;
  m_nSpeed = static_cast<CSliderCtrl*>(slider)->GetPos();
  SetDlgItemInt(IDC_SPEED, UINT(m_nSpeed), TRUE);
  ShowExamples();
}

void CTrillPropDlg::OnDefault() {
  // Reads the check boxes first, or UpdateData(FALSE) would put back their old state.
  UpdateData(TRUE);
  m_nSpeed = m_nSpeedShown = g_Properties->GetHiddenPropertyValue_int(kPrefSpeed) & kSpeedBits;
  UpdateData(FALSE);
  ShowExamples();
}

void CTrillPropDlg::OnResetDefaults() { g_Properties->SetHiddenPropertyValue_int(kPrefSpeed, kFactorySpeed); }

void CTrillPropDlg::OnOK() {
  // A field that fails validation keeps the dialog open and nothing is stored.
  if (!UpdateData(TRUE)) return;
  if (m_bSetDefault) g_Properties->SetHiddenPropertyValue_int(kPrefSpeed, m_nSpeed & kSpeedBits);
  EndDialog(IDOK);
}
