/*
 * Edits a pitch through a drop-down: CreateControl fills it from the highest pitch down, and
 * UpdateFromControl turns the chosen item back into a pitch through SetValue, which clamps to
 * 0..127.
 */
#include "midi/model/CMidiPitchParam.h"

#include <algorithm>

#include "framework/windows/CComboBox.h"
#include "midi/model/CMidiNote.h"

CMidiPitchParam::CMidiPitchParam(long value, CMidiTrackEvent* event, int index, const CString& label)
    : CMidiNumericBoundParam(value, 0, 127, event, index, label) {}

CWnd* CMidiPitchParam::CreateControl(const CRect& rect, CWnd* parent, UINT id) {
  CComboBox* combo = CreateCombo(rect, parent, id, false);
  if (combo == nullptr) return nullptr;
  for (long pitch = m_nMax; pitch >= m_nMin; --pitch)
    combo->AddString(CMidiNote::GetReadableNote(static_cast<int>(pitch)));
  // Pitch 60 selects item 67, and 127 - 67 gives 60 back; both directions rely on the items
  // staying in the order they were added.
  combo->SetCurSel(static_cast<int>(127 - m_nValue));
  return combo;
}

bool CMidiPitchParam::UpdateFromControl(CWnd* control) {
  int selection = 0;
  if (!ComboSelection(control, selection)) return false;
  SetValue(127 - selection);
  return true;
}

void CMidiPitchParam::UpdateFromEvent() {
  if (auto* note = dynamic_cast<CMidiNote*>(m_pEvent))
    m_nValue = m_nSavedValue = note->GetPitch();
  else
    m_nValue = m_nSavedValue;
}

void CMidiPitchParam::SetValue(long value) { m_nValue = std::clamp(value, 0L, 127L); }
