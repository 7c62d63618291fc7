/*
 * Changes the program and the default flag of one program change together, finding the event by
 * its path at each run.
 */
#include "midi/model/atoms/COpMidiPChChg.h"

#include "midi/model/CMidiProgramChange.h"

COpMidiPChChg::COpMidiPChChg(CMidiProgramChange* event, int newType, bool newDefault)
    : CMidiAtomOperation(MidiOf(event)), m_Path(MakeEventPath(event)), m_nOldType(event->GetInstrumentType()), m_nNewType(newType), m_bOldDefault(event->IsDefault()), m_bNewDefault(newDefault) {}

COpMidiPChChg::COpMidiPChChg(CMidi* midi, const CMidiPath& path, int oldType, int newType, bool oldDefault, bool newDefault)
    : CMidiAtomOperation(midi), m_Path(path), m_nOldType(oldType), m_nNewType(newType), m_bOldDefault(oldDefault), m_bNewDefault(newDefault) {}

bool COpMidiPChChg::Execute() {
  auto* event = FindEvent<CMidiProgramChange>(m_Path);
  if (event == nullptr) return false;
  // In the other order SetInstrumentType would still run under the old flag.
  event->SetDefault(m_bNewDefault);
  // The cast keeps the low eight bits, so 256 would arrive as 0.
  event->SetInstrumentType(static_cast<unsigned char>(m_nNewType));
  return true;
}

// Program 5 to 9 is undone as 9 to 5, with the flags swapped likewise.
COperation* COpMidiPChChg::CreateInverted() { return new COpMidiPChChg(m_pMidi, m_Path, m_nNewType, m_nOldType, m_bNewDefault, m_bOldDefault); }
