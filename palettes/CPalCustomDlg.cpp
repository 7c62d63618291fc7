/*
 * Runs a dialog of one or two numbers whose upper bound follows from the dialog id. The
 * constructor fills m_nValues, OnInitDialog ties each arrow control to its edit, and OnOK reads
 * the edits into the same array and closes only when InRange agrees. After a refused OK the array
 * therefore holds the rejected numbers.
 */
#include "palettes/CPalCustomDlg.h"

#include "framework/foundation/Win32Memory.h"
#include "framework/windows/CDataExchange.h"

// The count is clamped because m_nValues and m_spins have two places.
CPalCustomDlg::CPalCustomDlg(UINT dialog, int count, const int* values, CWnd* parent)
    : CDialog(dialog, parent), m_nDialog(dialog), m_nCount(count < 1 ? 1 : count > 2 ? 2 : count) {
  for (int i = 0; i < m_nCount; ++i) m_nValues[i] = values != nullptr ? values[i] : 1;
}

bool CPalCustomDlg::InRange() const {
  for (int i = 0; i < m_nCount; ++i)
    if (m_nValues[i] < 1 || m_nValues[i] > High()) return false;
  return true;
}

void CPalCustomDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  for (int i = 0; i < m_nCount; ++i) {
    DDX_Control(pDX, IDC_FIRST_SPIN + i, m_spins[i]);
    DDX_Text(pDX, IDC_FIRST + i, m_nValues[i]);
  }
}

BOOL CPalCustomDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  for (int i = 0; i < m_nCount; ++i) {
    m_spins[i].SetBuddy(GetDlgItem(IDC_FIRST + i));
    m_spins[i].SetRange32(1, High());
    m_spins[i].SetPos(m_nValues[i]);
  }
  return TRUE;
}

void CPalCustomDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  // What is typed is not bounded by the arrows: a zero or an overlong
  // number must not reach the score.
  if (!InRange()) {
    MessageBeep(0);
    return;
  }
  EndDialog(IDOK);
}

namespace {
struct Pair {
  int values[2];
};
}  // namespace

// The temporary Pair lives until the base constructor returns, which has copied the values by
// then.
CPalCustomRestDlg::CPalCustomRestDlg(int measures, CWnd* parent)
    : CPalCustomDlg(kRestDialog, 1, Pair{{measures, 0}}.values, parent) {}

CPalCustomTimeSignatureDlg::CPalCustomTimeSignatureDlg(int numerator, int denominator, CWnd* parent)
    : CPalCustomDlg(kTimeSignatureDialog, 2, Pair{{numerator, denominator}}.values, parent) {}

CPalCustomRhytmicGroupDlg::CPalCustomRhytmicGroupDlg(int first, int second, CWnd* parent)
    : CPalCustomDlg(kTupletDialog, 2, Pair{{first, second}}.values, parent) {}
