/*
 * Sets the bend of one event, which is found by its path at each run; a lost event fails the atom.
 */
#include "midi/model/atoms/COpMidiPitchBendChg.h"

#include "midi/model/CMidiPitchBend.h"

// The old bend is read here, so build the atom before changing the event.
COpMidiPitchBendChg::COpMidiPitchBendChg(CMidiPitchBend* event, int newBend)
    : CMidiAtomOperation(MidiOf(event)), m_Path(MakeEventPath(event)), m_nOldBend(event->GetBend()), m_nNewBend(newBend) {}

COpMidiPitchBendChg::COpMidiPitchBendChg(CMidi* midi, const CMidiPath& path, int oldBend, int newBend)
    : CMidiAtomOperation(midi), m_Path(path), m_nOldBend(oldBend), m_nNewBend(newBend) {}

bool COpMidiPitchBendChg::Execute() {
  auto* event = FindEvent<CMidiPitchBend>(m_Path);
  if (event == nullptr) return false;
  event->SetBend(m_nNewBend);
  return true;
}

COperation* COpMidiPitchBendChg::CreateInverted() { return new COpMidiPitchBendChg(m_pMidi, m_Path, m_nNewBend, m_nOldBend); }
