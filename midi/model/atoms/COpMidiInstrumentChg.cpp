#include "midi/model/atoms/COpMidiInstrumentChg.h"

#include "midi/link/CMidiInstrument.h"
#include "midi/model/CInstrumentList.h"
#include "midi/model/CMidi.h"

COpMidiInstrumentChg::COpMidiInstrumentChg(CMidi* midi, CMidiInstrument* instrument, int program)
    : CMidiAtomOperation(midi), m_nID(instrument->GetID()), m_nOld(instrument->GetBasicInstrument()), m_nNew(program) {}

COpMidiInstrumentChg::COpMidiInstrumentChg(CMidi* midi, unsigned int id, int oldProgram, int newProgram)
    : CMidiAtomOperation(midi), m_nID(id), m_nOld(oldProgram), m_nNew(newProgram) {}

bool COpMidiInstrumentChg::Execute() {
  CInstrumentList* list = m_pMidi == nullptr ? nullptr : m_pMidi->GetInstrumentList();
  CMidiInstrument* instrument = list == nullptr ? nullptr : list->GetInstrumentByID(m_nID);
  if (instrument == nullptr) return false;
  instrument->SetBasicInstrument(static_cast<unsigned char>(m_nNew & 0x7F));
  return true;
}

COperation* COpMidiInstrumentChg::CreateInverted() { return new COpMidiInstrumentChg(m_pMidi, m_nID, m_nNew, m_nOld); }
