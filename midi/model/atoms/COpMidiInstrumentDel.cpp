/*
 * Takes an instrument out of the list after copying its values, from which the inverse atom builds
 * a new one.
 */
#include "midi/model/atoms/COpMidiInstrumentDel.h"

#include "score-base/midi-link/CMidiInstrument.h"
#include "midi/model/CInstrumentList.h"
#include "midi/model/CMidi.h"

COpMidiInstrumentDel::COpMidiInstrumentDel(CMidi* midi, CMidiInstrument* instrument)
    : COpMidiInstrumentBase(midi, instrument->GetID()), m_Values(CMidiInstrumentValues::Of(instrument)) {}

COpMidiInstrumentDel::COpMidiInstrumentDel(CMidi* midi, const CMidiInstrumentValues& values)
    : COpMidiInstrumentBase(midi, values.m_nID), m_Values(values) {}

bool COpMidiInstrumentDel::Execute() {
  CMidiInstrument* instrument = nullptr;
  if (!FindInstrument(instrument)) return false;
  if (instrument == nullptr) return true;
  // The undo brings back what is deleted now.
  m_Values = CMidiInstrumentValues::Of(instrument);
  // The copy above must come first, since the instrument is given up to the list here.
  m_pMidi->GetInstrumentList()->DeleteInstrument(instrument);
  return true;
}

// After Execute the inverse carries the values found at deletion; before it, those from the
// constructor.
COperation* COpMidiInstrumentDel::CreateInverted() { return new COpMidiInstrumentIns(m_pMidi, m_Values); }
