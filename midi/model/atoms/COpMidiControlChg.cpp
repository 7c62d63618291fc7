/*
 * Rewrites a control event's controller number and value as one step. The event is resolved from
 * its path at each execution, and a failed lookup leaves both fields alone.
 */
#include "midi/model/atoms/COpMidiControlChg.h"

#include "midi/model/CMidiControlEvent.h"

COpMidiControlChg::COpMidiControlChg(CMidiControlEvent* event, int newController, int newValue)
    : CMidiAtomOperation(MidiOf(event)), m_Path(MakeEventPath(event)), m_nOldController(event->GetControllerNumber()), m_nNewController(newController), m_nOldValue(event->GetValue()), m_nNewValue(newValue) {}

COpMidiControlChg::COpMidiControlChg(CMidi* midi, const CMidiPath& path, int oldController, int newController, int oldValue, int newValue)
    : CMidiAtomOperation(midi), m_Path(path), m_nOldController(oldController), m_nNewController(newController), m_nOldValue(oldValue), m_nNewValue(newValue) {}

bool COpMidiControlChg::Execute() {
  auto* event = FindEvent<CMidiControlEvent>(m_Path);
  if (event == nullptr) return false;
  event->SetControllerNumber(m_nNewController);
  event->SetValue(m_nNewValue);
  return true;
}

// Each old/new pair is swapped on its own: controller 7 to 10 with value 100 to 64 becomes 10 to 7
// with 64 to 100.
COperation* COpMidiControlChg::CreateInverted() { return new COpMidiControlChg(m_pMidi, m_Path, m_nNewController, m_nOldController, m_nNewValue, m_nOldValue); }
