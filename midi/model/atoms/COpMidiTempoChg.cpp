/*
 * Sets the tempo of one event, found by its path at each run.
 */
#include "midi/model/atoms/COpMidiTempoChg.h"

#include "midi/model/CMidiTempo.h"

COpMidiTempoChg::COpMidiTempoChg(CMidiTempo* event, long newTempo)
    : CMidiAtomOperation(MidiOf(event)), m_Path(MakeEventPath(event)), m_nOldTempo(event->GetTempo()), m_nNewTempo(newTempo) {}

COpMidiTempoChg::COpMidiTempoChg(CMidi* midi, const CMidiPath& path, long oldTempo, long newTempo)
    : CMidiAtomOperation(midi), m_Path(path), m_nOldTempo(oldTempo), m_nNewTempo(newTempo) {}

bool COpMidiTempoChg::Execute() {
  auto* event = FindEvent<CMidiTempo>(m_Path);
  if (event == nullptr) return false;
  event->SetTempo(m_nNewTempo);
  return true;
}

// A change from 500000 to 400000 (120 to 150 quarters a minute) is undone as 400000 to 500000.
COperation* COpMidiTempoChg::CreateInverted() { return new COpMidiTempoChg(m_pMidi, m_Path, m_nNewTempo, m_nOldTempo); }
