/*
 * Offers the numerator of a time signature as a drop-down of consecutive numbers. Reading the
 * choice back is left to the base class.
 */
#include "midi/model/CMidiMetrumNumerator.h"

#include "framework/windows/CComboBox.h"
#include "midi/model/CMidiTimeSignature.h"

namespace {
long NumeratorOf(const CMidiTimeSignature* event) {
  return event == nullptr ? 1 : event->GetSignature().m_nNumerator;
}
}  // namespace

CMidiMetrumNumerator::CMidiMetrumNumerator(CMidiTimeSignature* event, int index, const CString& label)
    : CMidiNumericBoundParam(NumeratorOf(event), 1, 32, event, index, label) {}

CWnd* CMidiMetrumNumerator::CreateControl(const CRect& rect, CWnd* parent, UINT id) {
  CComboBox* combo = CreateCombo(rect, parent, id, false);
  if (combo == nullptr) return nullptr;
  for (long n = m_nMin; n <= m_nMax; ++n) {
    CString text;
    text.Format("%ld", n);
    combo->AddString(text);
  }
  // The list begins at the minimum of 1, so the value 6 is item 5.
  combo->SetCurSel(static_cast<int>(m_nValue - m_nMin));
  return combo;
}

void CMidiMetrumNumerator::UpdateFromEvent() {
  // The cast also fails for a null event; the last saved value is then restored instead.
  if (auto* event = dynamic_cast<CMidiTimeSignature*>(m_pEvent))
    m_nValue = m_nSavedValue = event->GetSignature().m_nNumerator;
  else
    m_nValue = m_nSavedValue;
}
