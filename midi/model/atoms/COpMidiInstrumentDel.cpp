#include "midi/model/atoms/COpMidiInstrumentDel.h"

#include "midi/link/CMidiInstrument.h"
#include "midi/model/CInstrumentList.h"
#include "midi/model/CMidi.h"

COpMidiInstrumentDel::COpMidiInstrumentDel(CMidi* midi, CMidiInstrument* instrument)
    : CMidiAtomOperation(midi), m_Values(CMidiInstrumentValues::Of(instrument)) {}

COpMidiInstrumentDel::COpMidiInstrumentDel(CMidi* midi, const CMidiInstrumentValues& values)
    : CMidiAtomOperation(midi), m_Values(values) {}

bool COpMidiInstrumentDel::Execute() {
  CInstrumentList* list = m_pMidi == nullptr ? nullptr : m_pMidi->GetInstrumentList();
  CMidiInstrument* instrument = list == nullptr ? nullptr : list->GetInstrumentByID(m_Values.m_nID);
  if (instrument == nullptr) return false;
  // The undo brings back what is deleted now.
  m_Values = CMidiInstrumentValues::Of(instrument);
  list->DeleteInstrument(instrument);
  return true;
}

COperation* COpMidiInstrumentDel::CreateInverted() { return new COpMidiInstrumentIns(m_pMidi, m_Values); }
