/*
 * Edits a metronome mark through a beat-unit list, a number field and a slider that follow each
 * other. The number field leads: the slider and the unit list write their result there and call
 * OnChangeEdit, which reads it into m_nBPM, moves the slider and redraws the preview. The Update
 * methods do nothing until OnInitDialog has set m_bReady.
 */
#include "ui/CTempoDlg.h"

#include <algorithm>

#include "framework/drawing/CDC.h"
#include "framework/foundation/Win32Memory.h"
#include "framework/windows/CDataExchange.h"
#include "framework/windows/CEdit.h"
#include "framework/windows/CScrollBar.h"
#include "score-drawing/CMarcantoFont.h"
#include "score-model/elements/CTempoMarkChunk.h"

namespace {
// The four beat units, in the combo's order: the note value in the low
// four bits, the dots from bit 8 (eighth, quarter, dotted quarter, half).
constexpr DWORD kUnits[] = {5, 4, 0x104, 3};
// Index into kUnits of the plain quarter, value 4.
constexpr int kQuarterEntry = 1;
constexpr int kTens = 10;
}  // namespace

void CTempoCtrl::SetChunk(int base, int dots, int bpm, COLORREF color) {
  m_nBase = base;
  m_nDots = dots;
  m_nBPM = bpm;
  m_crColor = color;
  if (GetSafeHwnd() != nullptr) Invalidate(TRUE);
}

void CTempoCtrl::OnDraw(CDC* pDC) {
  CRect r;
  GetClientRect(&r);
  CMarcantoFont font;
  font.Use(pDC, 12, 12, 100.0);
  pDC->SetTextColor(m_crColor);
  font.DrawTempoMark(10, r.bottom - 20, m_nBase, m_nDots, m_nBPM);
}

BEGIN_MESSAGE_MAP(CTempoDlg, CDialog)
  ON_WM_HSCROLL()
  ON_CONTROL(EN_CHANGE, CTempoDlg::IDC_BPM, OnChangeEdit)
  ON_CONTROL(CBN_SELCHANGE, CTempoDlg::IDC_BASE, OnSelChangeBase)
  ON_COMMAND(CTempoDlg::IDC_VISIBLE, OnChangeVisibility)
END_MESSAGE_MAP()

CTempoDlg::CTempoDlg(CWnd* parent) : CDialog(UINT(IDD), parent) {}

void CTempoDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_PREVIEW, m_preview);
  DDX_Control(pDX, IDC_SLIDER, m_slider);
  DDX_Control(pDX, IDC_SPIN, m_spin);
  DDX_Control(pDX, IDC_BASE, m_base);
}

BOOL CTempoDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // Units are matched to entries by position, so they are attached only when the list has exactly
  // four.
  if (m_base.GetSafeHwnd() != nullptr && m_base.GetCount() == 4)
    for (int i = 0; i < 4; ++i) m_base.SetItemData(i, kUnits[i]);
  if (m_spin.GetSafeHwnd() != nullptr) {
    m_spin.SetRange(kSlowest, kFastest);
    m_spin.SetBuddy(GetDlgItem(IDC_BPM));
  }
  if (m_slider.GetSafeHwnd() != nullptr) {
    m_slider.SetRangeMin(kSlowest / kTens);
    m_slider.SetRangeMax(kFastest / kTens);
  }
  // Until this is set, change notifications raised during the setup above have no effect, as
  // UpdateTempo returns false.
  m_bReady = GetDlgItem(IDC_VISIBLE) != nullptr && GetDlgItem(IDC_BPM) != nullptr && GetDlgItem(IDC_BASE) != nullptr;
  UpdateAll(false);
  OnChangeEdit();
  return TRUE;
}

bool CTempoDlg::UpdateBase(int save) {
  if (!m_bReady) return false;
  if (save) {
    const int sel = m_base.GetCurSel();
    if (sel >= 0) {
      const DWORD data = DWORD(m_base.GetItemData(sel));
      // Entry 0x104 splits into base 4 and 1 dot. Without a selection both members keep their
      // values.
      m_nBase = int(data & 15);
      m_nDots = int(data >> 8);
    }
    return true;
  }
  const DWORD wanted = (DWORD(m_nDots) << 8) | DWORD(m_nBase);
  int found = -1;
  for (int i = 0; i < m_base.GetCount() && found < 0; ++i)
    if (DWORD(m_base.GetItemData(i)) == wanted) found = i;
  // Another unit shows as the quarter; the members stay as they are.
  m_base.SetCurSel(found >= 0 ? found : kQuarterEntry);
  return true;
}

bool CTempoDlg::UpdateTempo(int save) {
  if (!m_bReady) return false;
  if (save) {
    // Only the member is limited, not the field, so typing is not disturbed: after the "1" of
    // "120" the member is 30 while the field still reads 1. An empty field reads as 0 and also
    // gives 30.
    m_nBPM = std::clamp(int(GetDlgItemInt(IDC_BPM, nullptr, TRUE)), kSlowest, kFastest);
    return true;
  }
  // Writing the field raises another change notification, so an equal value is left alone.
  if (int(GetDlgItemInt(IDC_BPM, nullptr, TRUE)) != m_nBPM) SetDlgItemInt(IDC_BPM, UINT(m_nBPM), TRUE);
  return true;
}

bool CTempoDlg::UpdateAll(int save) {
  // Both results are taken before they are combined, so the tempo is updated even when the unit
  // fails.
  const bool base = UpdateBase(save);
  const bool tempo = UpdateTempo(save);
  return base && tempo;
}

bool CTempoDlg::UpdatePreview() {
  if (!m_bReady) return false;
  m_preview.SetChunk(m_nBase, m_nDots, m_nBPM, ::GetSysColor(COLOR_WINDOWTEXT));
  return true;
}

void CTempoDlg::OnChangeEdit() {
  if (!UpdateTempo(true)) return;
  // Rounds to the nearest ten: 124 gives position 12, 125 gives 13.
  if (m_slider.GetSafeHwnd() != nullptr && m_slider.GetPos() != (m_nBPM + 5) / kTens)
    m_slider.SetPos((m_nBPM + 5) / kTens);
  UpdatePreview();
}

void CTempoDlg::OnHScroll(UINT, int, CScrollBar* pScrollBar) {
  CWnd* slider = GetDlgItem(IDC_SLIDER);
  // Scroll messages from other controls are ignored.
  if (pScrollBar == nullptr || slider == nullptr || pScrollBar->GetSafeHwnd() != slider->GetSafeHwnd()) return;
  SetDlgItemInt(IDC_BPM, UINT(m_slider.GetPos() * kTens), TRUE);
  OnChangeEdit();
}

void CTempoDlg::OnSelChangeBase() {
  // UpdateBase overwrites the members, so the old unit is saved first for the conversion.
  const int oldBase = m_nBase, oldDots = m_nDots;
  if (!UpdateBase(true)) return;
  // The sounding tempo stays: beats of the new unit per minute.
  const long long oldLength = CTempoMarkChunk::GetAbsBaseTime(oldBase, oldDots);
  const long long newLength = CTempoMarkChunk::GetAbsBaseTime(m_nBase, m_nDots);
  // A unit twice as long halves the number, 120 to 60. MulDiv rounds to the nearest whole number,
  // and the test keeps it from dividing by zero.
  if (newLength > 0) m_nBPM = MulDiv(m_nBPM, int(oldLength), int(newLength));
  // Here the range wins over the sounding tempo: 120 with a unit half as long would be 240 and
  // becomes 200. OnChangeEdit then reads the limited value back into m_nBPM.
  SetDlgItemInt(IDC_BPM, UINT(std::clamp(m_nBPM, kSlowest, kFastest)), TRUE);
  OnChangeEdit();
}

void CTempoDlg::OnOK() {
  // Takes the values while the controls still exist, for the caller to read after DoModal.
  UpdateAll(true);
  CDialog::OnOK();
}
