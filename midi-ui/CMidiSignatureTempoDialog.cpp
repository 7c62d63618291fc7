/*
 * Edits a key, mode, time signature and tempo. ReadBar loads a bar's values before the dialog
 * opens, OnInitDialog fills the lists from them, and DoDataExchange brings the choices back. The
 * tempo lives in m_nTempo, the scroll bar and the edit at once; scrolling and leaving the edit
 * both end in UpdateTempo, which aligns the three. Typed text is only checked until the edit loses
 * focus, and m_strLastTempo keeps the text that Refuse restores.
 */
#include "midi-ui/CMidiSignatureTempoDialog.h"

#include <algorithm>
#include <cstdlib>

#include "framework/foundation/Win32Memory.h"
#include "framework/windows/CComboBox.h"
#include "framework/windows/CDataExchange.h"
#include "midi/model/CMidiMetaKeySignature.h"
#include "midi/model/CMidiSystem.h"
#include "midi-ui/NumberFieldText.h"

BEGIN_MESSAGE_MAP(CMidiSignatureTempoDialog, CDialog)
  ON_WM_HSCROLL()
END_MESSAGE_MAP()

CMidiSignatureTempoDialog::CMidiSignatureTempoDialog(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}

// Must run before the dialog is shown to have an effect on its controls. The list index is the key
// plus 7, so a key of -2 gives 5; a bar without a key signature gets 7, the same as a key of 0. A
// null bar leaves the members as they were.
void CMidiSignatureTempoDialog::ReadBar(const CMidiSystem* bar) {
  if (bar == nullptr) return;
  const CMidiMetaKeySignature* key = bar->GetKeySignature();
  m_nKeyIndex = key != nullptr ? key->GetKey() + 7 : 7;
  m_nMode = key != nullptr ? key->GetTonality() : 0;
  m_nNumerator = bar->GetNumerator();
  m_nDenominator = bar->GetDenominator();
}

void CMidiSignatureTempoDialog::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_TEMPO_BAR, m_TempoBar);
  DDX_Control(pDX, IDC_TEMPO, m_TempoEdit);
  DDX_CBIndex(pDX, IDC_KEY, m_nKeyIndex);
  // The two signature lists are filled and selected by OnInitDialog; on OK
  // their selections come back as indexes.
  if (pDX->m_bSaveAndValidate) {
    // After OK these members hold list positions, not values: 6/8 comes back as numerator 5 and
    // denominator 3, to be read as 5 + 1 and 1 << 3. No selection gives -1.
    DDX_CBIndex(pDX, IDC_DENOMINATOR, m_nDenominator);
    DDX_CBIndex(pDX, IDC_NUMERATOR, m_nNumerator);
  }
  DDX_Text(pDX, IDC_TEMPO, m_nTempo);
  DDX_Radio(pDX, IDC_MODE, m_nMode);
}

BOOL CMidiSignatureTempoDialog::OnInitDialog() {
  // The base call writes the tempo into the edit; the flag keeps OnUpdateEditTempo from treating
  // that as typing.
  m_bWriting = true;
  CDialog::OnInitDialog();
  if (auto* numerators = dynamic_cast<CComboBox*>(GetDlgItem(IDC_NUMERATOR))) {
    numerators->ResetContent();
    CString text;
    for (int n = 1; n <= kNumerators; ++n) {
      text.Format("%u", unsigned(n));
      numerators->AddString(text);
    }
    numerators->SetCurSel(m_nNumerator >= 1 && m_nNumerator <= kNumerators ? m_nNumerator - 1 : -1);
  }
  if (auto* denominators = dynamic_cast<CComboBox*>(GetDlgItem(IDC_DENOMINATOR))) {
    denominators->ResetContent();
    CString text;
    // Row i stands for 1 << i, so a denominator of 8 selects row 3. A value that matches no row
    // leaves -1, which shows no selection.
    int selected = -1;
    for (int i = 0; i < kDenominators; ++i) {
      text.Format("%u", 1u << i);
      denominators->AddString(text);
      if ((1 << i) == m_nDenominator) selected = i;
    }
    denominators->SetCurSel(selected);
  }
  // The range is set before the position, because a scroll bar limits its position to the current
  // range.
  m_TempoBar.SetScrollRange(kLowestTempo, kHighestTempo, FALSE);
  m_TempoBar.SetScrollPos(int(m_nTempo), TRUE);
  m_bWriting = false;
  // Read after the exchange has filled the edit, so Refuse has a text to restore from the start.
  GetDlgItemText(IDC_TEMPO, m_strLastTempo);
  return TRUE;
}

void CMidiSignatureTempoDialog::OnHScroll(UINT nSBCode, int nPos, CScrollBar* pScrollBar) {
  if (pScrollBar == nullptr || pScrollBar->GetDlgCtrlID() != IDC_TEMPO_BAR) {
    CDialog::OnHScroll(nSBCode, nPos, pScrollBar);
    return;
  }
  int low = kLowestTempo, high = kHighestTempo;
  // The bar's own range is asked for because UpdateTempo may have widened it beyond the constants.
  pScrollBar->GetScrollRange(&low, &high);
  long tempo = m_nTempo;
  switch (nSBCode) {
    // A horizontal bar's left and right are the codes of up and down.
    case SB_LINEUP: tempo -= 1; break;
    case SB_LINEDOWN: tempo += 1; break;
    case SB_PAGEUP: tempo -= 10; break;
    case SB_PAGEDOWN: tempo += 10; break;
    case SB_THUMBPOSITION:
    // nPos carries a position only for the two thumb codes.
    case SB_THUMBTRACK: tempo = nPos; break;
    case SB_TOP: tempo = low; break;
    case SB_BOTTOM: tempo = high; break;
    default: return;
  }
  m_nTempo = std::clamp(tempo, long(low), long(high));
  UpdateTempo();
}

void CMidiSignatureTempoDialog::UpdateTempo() {
  // A typed 0, or an empty text that strtol reads as 0, becomes 1 here.
  if (m_nTempo < 1) m_nTempo = 1;
  int low = kLowestTempo, high = kHighestTempo;
  m_TempoBar.GetScrollRange(&low, &high);
  // A typed tempo outside the range stretches the bar to include it, and the range is not shrunk
  // again. Without this the bar would show a different position from the edit's number.
  if (m_nTempo < low || m_nTempo > high)
    m_TempoBar.SetScrollRange(std::min(long(low), m_nTempo), std::max(long(high), m_nTempo), FALSE);
  m_TempoBar.SetScrollPos(int(m_nTempo), TRUE);
  CString text;
  text.Format("%d", int(m_nTempo));
  m_bWriting = true;
  m_TempoEdit.SetWindowText(text);
  m_bWriting = false;
  m_strLastTempo = text;
}

// m_nTempo is left alone, so the number and the bar keep their last accepted tempo.
void CMidiSignatureTempoDialog::Refuse() {
  m_bWriting = true;
  m_TempoEdit.SetWindowText(m_strLastTempo);
  m_bWriting = false;
  MessageBeep(MB_ICONHAND);
  m_TempoEdit.SetSel(0, -1);
}

void CMidiSignatureTempoDialog::OnSetfocusEditTempo() { m_TempoEdit.SetSel(0, -1); }

void CMidiSignatureTempoDialog::OnUpdateEditTempo() {
  if (m_bWriting) return;
  CString text;
  GetDlgItemText(IDC_TEMPO, text);
  if (!number_field::TypedTextAllowed(text)) {
    Refuse();
    return;
  }
  // An emptied field is not remembered, so a later refusal does not bring back a blank.
  if (!text.IsEmpty()) m_strLastTempo = text;
}

// A number too large for long is held at the type's maximum by strtol and then cut to
// kFastestTempo, so overflow needs no check of its own.
void CMidiSignatureTempoDialog::OnKillfocusEditTempo() {
  CString text;
  GetDlgItemText(IDC_TEMPO, text);
  if (!number_field::LeftTextAllowed(text)) {
    Refuse();
    return;
  }
  // Beyond 60,000,000 beats a minute a quarter would last under a
  // microsecond, which a MIDI tempo cannot hold.
  m_nTempo = std::min(std::strtol(text.GetString(), nullptr, 10), kFastestTempo);
  // Rewrites the edit from the number, so the text shows the tempo actually kept.
  UpdateTempo();
}

BOOL CMidiSignatureTempoDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = int(LOWORD(wParam));
  const UINT code = HIWORD(wParam);
  // The handlers use m_TempoEdit, so messages that arrive before DoDataExchange has attached it go
  // to the base class.
  if (id == IDC_TEMPO && m_TempoEdit.GetSafeHwnd() != nullptr) {
    if (code == EN_UPDATE || code == EN_CHANGE) {
      OnUpdateEditTempo();
      return TRUE;
    }
    if (code == EN_KILLFOCUS) {
      OnKillfocusEditTempo();
      return TRUE;
    }
    if (code == EN_SETFOCUS) {
      OnSetfocusEditTempo();
      return TRUE;
    }
  }
  return CDialog::OnCommand(wParam, lParam);
}
