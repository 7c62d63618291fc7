/*
 * Builds an instrument from a plain record of values and adds it to the model's list. The deletion
 * atom fills the same record, so undo and redo hand values to each other and never a pointer to an
 * instrument that may be gone.
 */
#include "midi/model/atoms/COpMidiInstrumentIns.h"

#include "score-base/midi-link/CMidiInstrument.h"
#include "midi/model/CInstrumentList.h"
#include "midi/model/CMidi.h"
#include "midi/model/atoms/COpMidiInstrumentDel.h"

CMidiInstrumentValues CMidiInstrumentValues::Of(CMidiInstrument* instrument) {
  CMidiInstrumentValues values;
  values.m_nID = instrument->GetID();
  values.m_nProgram = instrument->GetBasicInstrument();
  values.m_nDevice = instrument->GetDevice();
  values.m_nChannel = instrument->GetChannel();
  values.m_bPercussion = instrument->GetPercussion();
  values.m_bLock = instrument->GetLock();
  return values;
}

COpMidiInstrumentIns::COpMidiInstrumentIns(CMidi* midi, const CMidiInstrumentValues& values)
    : CMidiAtomOperation(midi), m_Values(values) {}

bool COpMidiInstrumentIns::Execute() {
  CInstrumentList* list = m_pMidi == nullptr ? nullptr : m_pMidi->GetInstrumentList();
  // A taken identifier is refused before anything is allocated, so a failed run leaves nothing to
  // free.
  if (list == nullptr || list->GetInstrumentByID(m_Values.m_nID) != nullptr) return false;
  auto* instrument = new CMidiInstrument(m_Values.m_nID, nullptr);
  instrument->SetBasicInstrument(static_cast<unsigned char>(m_Values.m_nProgram & 0x7F));
  instrument->SetDevice(m_Values.m_nDevice);
  // Only the low four bits count, so channel 16 is set as 0; the program above is cut to seven
  // bits in the same way.
  instrument->SetChannel(static_cast<unsigned char>(m_Values.m_nChannel & 0x0F));
  instrument->SetPercussion(m_Values.m_bPercussion);
  instrument->SetLock(m_Values.m_bLock);
  list->AddInstrument(instrument);
  return true;
}

COperation* COpMidiInstrumentIns::CreateInverted() { return new COpMidiInstrumentDel(m_pMidi, m_Values); }
