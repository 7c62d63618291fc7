/*
 * Applies a new pressure to an event that is looked up by its path at each execution, so the atom
 * holds no event pointer. Building from a live event reads the old pressure there.
 */
#include "midi/model/atoms/COpMidiChannelPressureChg.h"

#include "midi/model/CMidiChannelPressure.h"

COpMidiChannelPressureChg::COpMidiChannelPressureChg(CMidiChannelPressure* event, int newPressure)
    : CMidiAtomOperation(MidiOf(event)), m_Path(MakeEventPath(event)), m_nOldPressure(event->GetPressure()), m_nNewPressure(newPressure) {}

COpMidiChannelPressureChg::COpMidiChannelPressureChg(CMidi* midi, const CMidiPath& path, int oldPressure, int newPressure)
    : CMidiAtomOperation(midi), m_Path(path), m_nOldPressure(oldPressure), m_nNewPressure(newPressure) {}

bool COpMidiChannelPressureChg::Execute() {
  auto* event = FindEvent<CMidiChannelPressure>(m_Path);
  if (event == nullptr) return false;
  event->SetPressure(m_nNewPressure);
  return true;
}

// A change from 40 to 90 gives an atom from 90 to 40 on the same path.
COperation* COpMidiChannelPressureChg::CreateInverted() { return new COpMidiChannelPressureChg(m_pMidi, m_Path, m_nNewPressure, m_nOldPressure); }
