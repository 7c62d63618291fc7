/*
 * Fills the program drop-down and reloads the cell from its event. Both work on the value range
 * set in the constructor, where a list item's index is the program less the minimum.
 */
#include "midi/model/CMidiInstrumentParam.h"

#include "framework/windows/CComboBox.h"
#include "score-base/midi-link/CMidiInstrument.h"
#include "midi/model/CInstrumentList.h"
#include "midi/model/CMidi.h"
#include "midi/model/CMidiProgramChange.h"
#include "score-base/user-libraries/CMidiInstruments.h"

CMidiInstrumentParam::CMidiInstrumentParam(long value, CMidiTrackEvent* event, int index, const CString& label)
    : CMidiNumericBoundParam(value, 0, 127, event, index, label) {}

CWnd* CMidiInstrumentParam::CreateControl(const CRect& rect, CWnd* parent, UINT id) {
  CComboBox* combo = CreateCombo(rect, parent, id, false);
  if (combo == nullptr) return nullptr;
  CMidi* midi = m_pEvent == nullptr ? nullptr : m_pEvent->GetMidi();
  CInstrumentList* list = midi == nullptr ? nullptr : midi->GetInstrumentList();
  // A cell without an event, model or instrument list uses name set 0.
  auto set = static_cast<INSTR_IDENT>(list == nullptr ? 0 : list->GetInstrumentSet());
  // Names must go in by ascending program, since the selection is made by index: program 40 is
  // item 40.
  for (long program = m_nMin; program <= m_nMax; ++program)
    combo->AddString(CMidiInstruments::GetInstrName(static_cast<int>(program), set));
  combo->SetCurSel(static_cast<int>(m_nValue - m_nMin));
  return combo;
}

void CMidiInstrumentParam::UpdateFromEvent() {
  // Program changes are channel events too, so they must be tested first, or their instrument's
  // basic program would be shown instead.
  if (auto* change = dynamic_cast<CMidiProgramChange*>(m_pEvent)) {
    m_nValue = m_nSavedValue = change->GetInstrumentType() & 0xFF;
    return;
  }
  auto* event = dynamic_cast<CMidiEvent*>(m_pEvent);
  // With no event or no instrument, the cell falls back to its saved value, dropping an unsaved
  // edit.
  if (event != nullptr && event->GetInstrument() != nullptr)
    m_nValue = m_nSavedValue = event->GetInstrument()->GetBasicInstrument() & 0xFF;
  else
    m_nValue = m_nSavedValue;
}
