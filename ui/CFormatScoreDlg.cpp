/*
 * Collects the settings for re-formatting a part and keeps each group's controls enabled only
 * while its box is checked. Check box clicks save the controls into the members, from which
 * EnableItems then works. Nothing is applied to the score here; the members carry the choices to
 * the caller. Page setup leaves the dialog by posting a command to the main window.
 */
#include "ui/CFormatScoreDlg.h"

#include "framework/foundation/AfxState.h"
#include "framework/windows/CDataExchange.h"
#include "framework/windows/CSpinButtonCtrl.h"

namespace {

const UINT kWmCommand = 0x0111;

void EnableItem(CWnd* dialog, int id, bool enable) {
  // An identifier without a control is passed over.
  if (CWnd* item = dialog->GetDlgItem(id)) item->EnableWindow(enable ? TRUE : FALSE);
}

}  // namespace

BEGIN_MESSAGE_MAP(CFormatScoreDlg, CDialog)
  ON_COMMAND(CFormatScoreDlg::IDC_SET_BARS_PER_LINE, OnChecksChanged)
  ON_COMMAND(CFormatScoreDlg::IDC_RESPACE, OnChecksChanged)
  ON_COMMAND(CFormatScoreDlg::IDC_SET_INDENT, OnChecksChanged)
  ON_COMMAND(CFormatScoreDlg::IDC_SET_DISTANCES, OnChecksChanged)
  ON_COMMAND(CFormatScoreDlg::IDC_SET_SCALE, OnChecksChanged)
  ON_COMMAND(CFormatScoreDlg::IDC_OPTIMAL, OnScaleOptimal)
  ON_COMMAND(CFormatScoreDlg::IDC_PAGE_SETUP, OnOpenPageSetup)
END_MESSAGE_MAP()

CFormatScoreDlg::CFormatScoreDlg(CWnd* parent) : CDialog(IDD, parent) {}

void CFormatScoreDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_BARS_PER_LINE, m_nBarsPerLine);
  DDX_Check(pDX, IDC_SET_BARS_PER_LINE, m_bSetBarsPerLine);
  DDX_Check(pDX, IDC_RESPACE, m_bRespace);
  DDX_Check(pDX, IDC_SET_INDENT, m_bSetIndent);
  DDX_Check(pDX, IDC_SET_DISTANCES, m_bSetDistances);
  DDX_Check(pDX, IDC_SET_SCALE, m_bSetScale);
  // One string serves all four unit labels. On saving, each label is read back into that same
  // member.
  for (int id : {2079, 2080, 2081, 2082}) DDX_Text(pDX, id, m_strUnit);
  DDX_Text(pDX, IDC_SYSTEM_DISTANCE, m_dSystemDistance);
  DDX_Text(pDX, IDC_BOTTOM_DISTANCE, m_dBottomDistance);
  DDX_Text(pDX, IDC_TOP_DISTANCE, m_dTopDistance);
  DDX_Text(pDX, IDC_INDENT, m_dIndent);
  DDX_Text(pDX, IDC_SCALE, m_nScale);
}

BOOL CFormatScoreDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // The cast yields null both for a missing control and for one of another class, and the setup is
  // then skipped.
  if (auto* spin = dynamic_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_BARS_SPIN))) {
    spin->SetRange(1, 10);
    spin->SetBuddy(GetDlgItem(IDC_BARS_PER_LINE));
  }
  if (auto* spin = dynamic_cast<CSpinButtonCtrl*>(GetDlgItem(IDC_SCALE_SPIN))) {
    spin->SetRange(10, 300);
    spin->SetBuddy(GetDlgItem(IDC_SCALE));
  }
  EnableItems();
  return TRUE;
}

// Works from the members, not from the controls, so a caller must have exchanged the data first,
// as OnInitDialog's base call and OnChecksChanged do. Re-spacing has no controls of its own and so
// does not appear here.
void CFormatScoreDlg::EnableItems() {
  const bool bars = m_bSetBarsPerLine != 0, indent = m_bSetIndent != 0, distances = m_bSetDistances != 0,
             scale = m_bSetScale != 0;
  for (int id : {int(IDC_BARS_PER_LINE), int(IDC_BARS_SPIN)}) EnableItem(this, id, bars);
  for (int id : {int(IDC_INDENT), 2078, 2079}) EnableItem(this, id, indent);
  for (int id : {int(IDC_TOP_DISTANCE), int(IDC_BOTTOM_DISTANCE), int(IDC_SYSTEM_DISTANCE), 2080, 2081, 2082, 2083,
                 2084, 2085})
    EnableItem(this, id, distances);
  for (int id : {int(IDC_SCALE), int(IDC_OPTIMAL), 2128, int(IDC_SCALE_SPIN)}) EnableItem(this, id, scale);
}

void CFormatScoreDlg::OnChecksChanged() {
  UpdateData(TRUE);
  EnableItems();
}

void CFormatScoreDlg::OnScaleOptimal() {
  // Saving first keeps what was typed in the other fields, because the second exchange rewrites
  // every control from the members.
  UpdateData(TRUE);
  m_nScale = m_nOptimalScale;
  UpdateData(FALSE);
}

void CFormatScoreDlg::OnOpenPageSetup() {
  // Posted rather than sent, so the command is handled after this handler has returned and not
  // while the dialog is still up inside it.
  if (CWnd* main = AfxGetMainWnd()) main->PostMessage(kWmCommand, ID_PAGE_SETUP_COMMAND, 0);
  // The value 2 equals IDCANCEL, so the caller gets the same result as from Cancel.
  EndDialog(2);
}
