/*
 * Offers the denominator of a time signature as a drop-down in which the item index is the
 * exponent of two. CreateControl fills the list in that order and UpdateFromControl depends on it
 * to turn an index back into a value.
 */
#include "midi/model/CMidiMetrumDenominator.h"

#include "framework/windows/CComboBox.h"
#include "midi/model/CMidiTimeSignature.h"

namespace {
long DenominatorOf(const CMidiTimeSignature* event) {
  return event == nullptr ? 4 : event->GetSignature().m_nDenominator;
}
}  // namespace

CMidiMetrumDenominator::CMidiMetrumDenominator(CMidiTimeSignature* event, int index, const CString& label)
    : CMidiNumericBoundParam(DenominatorOf(event), 1, 64, event, index, label) {}

CWnd* CMidiMetrumDenominator::CreateControl(const CRect& rect, CWnd* parent, UINT id) {
  CComboBox* combo = CreateCombo(rect, parent, id, false);
  if (combo == nullptr) return nullptr;
  // Stays -1, meaning nothing selected, if the value is not a power of two, such as 6.
  int selection = -1;
  for (long d = 1; d <= m_nMax; d <<= 1) {
    CString text;
    text.Format("%ld", d);
    int item = combo->AddString(text);
    if (d == m_nValue) selection = item;
  }
  combo->SetCurSel(selection);
  return combo;
}

bool CMidiMetrumDenominator::UpdateFromControl(CWnd* control) {
  int selection = 0;
  if (!ComboSelection(control, selection)) return false;
  // Refuse no selection rather than shift by a negative count.
  if (selection < 0 || selection > 30) return false;
  // Item 3 gives 1 << 3 = 8. The limit of 30 above keeps the shift inside a 32-bit signed long.
  SetValue(1L << selection);
  return true;
}

void CMidiMetrumDenominator::UpdateFromEvent() {
  if (auto* event = dynamic_cast<CMidiTimeSignature*>(m_pEvent))
    m_nValue = m_nSavedValue = event->GetSignature().m_nDenominator;
  else
    m_nValue = m_nSavedValue;
}
