/*
 * Moves a key signature's check and combo index between controls and members, and converts an
 * accidental count and kind to one index and back.
 */
#include "ui/CKeySignaturePropertiesDlg.h"

#include "framework/windows/CDataExchange.h"

CKeySignaturePropertiesDlg::CKeySignaturePropertiesDlg(CWnd* pParent) : CDialog(UINT(IDD), pParent) {}

void CKeySignaturePropertiesDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Check(pDX, IDC_CHECK, m_bCheck);
  DDX_CBIndex(pDX, IDC_KEY, m_nKeyIndex);
}

int CKeySignaturePropertiesDlg::IndexOf(int count, int kind) {
  return kind == kFlatKind ? kNoAccidentals - count : kNoAccidentals + count;
}

// Index 4 gives 3 flats; index 7 gives count 0 with the sharp kind, whatever kind went in.
void CKeySignaturePropertiesDlg::FromIndex(int index, int& count, int& kind) {
  count = index < kNoAccidentals ? kNoAccidentals - index : index - kNoAccidentals;
  kind = index < kNoAccidentals ? kFlatKind : kSharpKind;
}
