/*
 * Converts a spread to a slider position and back in steps of 32, with the stored preference as
 * the source of the default. The two check flags are only carried to the caller; nothing here acts
 * on them.
 */
#include "ui/CArpeggioPropDlg.h"

#include "framework/windows/CDataExchange.h"
#include "framework/windows/CSliderCtrl.h"
#include "services/CGProperties.h"

namespace {
const UINT kPrefSpread = 1062;
const int kFactorySpread = 32;
const int kStep = 32, kArpeggioPositions = 5;
}  // namespace

BEGIN_MESSAGE_MAP(CArpeggioPropDlg, CDialog)
  ON_COMMAND(CArpeggioPropDlg::IDC_DEFAULT, OnDefault)
  ON_COMMAND(CArpeggioPropDlg::IDC_RESET_DEFAULTS, OnResetDefaults)
END_MESSAGE_MAP()

CArpeggioPropDlg::CArpeggioPropDlg(CWnd* pParent) : CDialog(UINT(IDD), pParent) {}

// Only exact multiples match: 96 gives position 3, while 50 keeps the middle position set first.
void CArpeggioPropDlg::SetValue(int spread) {
  m_nPos = 2;
  for (int i = 0; i < kArpeggioPositions; ++i)
    if (spread == i * kStep) m_nPos = i;
}

int CArpeggioPropDlg::GetValue() const { return m_nPos > 3 ? 4 * kStep : (m_nPos < 0 ? 0 : m_nPos) * kStep; }

void CArpeggioPropDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Slider(pDX, IDC_SLIDER, m_nPos);
  DDX_Check(pDX, IDC_APPLY_TO_ALL, m_bApplyToAll);
  DDX_Check(pDX, IDC_SET_DEFAULT, m_bSetDefault);
}

BOOL CArpeggioPropDlg::OnInitDialog() {
  // The range must be in place before the base call, whose data exchange moves the slider to
  // m_nPos.
  if (auto* slider = dynamic_cast<CSliderCtrl*>(GetDlgItem(IDC_SLIDER))) {
    slider->SetRangeMin(0);
    slider->SetRangeMax(kArpeggioPositions - 1);
  }
  return CDialog::OnInitDialog();
}

void CArpeggioPropDlg::OnDefault() {
  // Reading the controls first keeps both checks as the user left them when everything is written
  // back.
  UpdateData(TRUE);
  SetValue(g_Properties->GetHiddenPropertyValue_int(kPrefSpread));
  UpdateData(FALSE);
}

void CArpeggioPropDlg::OnResetDefaults() { g_Properties->SetHiddenPropertyValue_int(kPrefSpread, kFactorySpread); }
