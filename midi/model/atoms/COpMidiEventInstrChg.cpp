/*
 * Assigns an instrument to a channel event, keeping identifiers instead of pointers between
 * executions. IdOf turns an instrument into the stored number, and Execute turns that number back
 * through the model's list.
 */
#include "midi/model/atoms/COpMidiEventInstrChg.h"

#include "score-base/midi-link/CMidiInstrument.h"
#include "midi/model/CInstrumentList.h"
#include "midi/model/CMidi.h"
#include "midi/model/CMidiEvent.h"

unsigned int COpMidiEventInstrChg::IdOf(const CMidiInstrument* instrument) {
  // An instrument that has no identifier yet is stored like no instrument at all, as 0.
  if (instrument == nullptr || instrument->GetID() == MIDI_NO_ID) return 0;
  return instrument->GetID();
}

COpMidiEventInstrChg::COpMidiEventInstrChg(CMidiEvent* event, CMidiInstrument* instrument)
    : CMidiAtomOperation(MidiOf(event)),
      m_Path(MakeEventPath(event)),
      m_nOld(IdOf(event->GetInstrument())),
      m_nNew(IdOf(instrument)) {}

COpMidiEventInstrChg::COpMidiEventInstrChg(CMidi* midi, const CMidiPath& path, unsigned int oldInstrument,
                                           unsigned int newInstrument)
    : CMidiAtomOperation(midi), m_Path(path), m_nOld(oldInstrument), m_nNew(newInstrument) {}

// The event must not be null; a null instrument leaves the event without one.
bool COpMidiEventInstrChg::DoIt(CMidiEvent* event, CMidiInstrument* instrument) {
  event->SetInstrument(instrument);
  return true;
}

bool COpMidiEventInstrChg::Execute() {
  auto* event = FindEvent<CMidiEvent>(m_Path);
  if (event == nullptr) return false;
  CMidiInstrument* instrument = nullptr;
  // For 0 the list is not consulted, and the null instrument is passed on to DoIt.
  if (m_nNew != 0) {
    CInstrumentList* list = m_pMidi->GetInstrumentList();
    instrument = list == nullptr ? nullptr : list->GetInstrumentByID(m_nNew);
  }
  return DoIt(event, instrument);
}

COperation* COpMidiEventInstrChg::CreateInverted() { return new COpMidiEventInstrChg(m_pMidi, m_Path, m_nNew, m_nOld); }
