/*
 * Moves an event between channels by exchanging its instrument, since the channel is read from the
 * instrument. Only channel numbers are stored, so each execution looks the instrument up afresh in
 * the model's list.
 */
#include "midi/model/atoms/COpMidiEventChanChg.h"

#include "score-base/midi-link/CMidiInstrument.h"
#include "midi/model/CInstrumentList.h"
#include "midi/model/CMidi.h"
#include "midi/model/CMidiEvent.h"

COpMidiEventChanChg::COpMidiEventChanChg(CMidiEvent* event, unsigned char channel)
    : CMidiAtomOperation(MidiOf(event)),
      m_Path(MakeEventPath(event)),
      m_nOld(static_cast<unsigned char>(CMidiEvent::ChannelOf(event->GetInstrument()))),
      m_nNew(channel) {}

COpMidiEventChanChg::COpMidiEventChanChg(CMidi* midi, const CMidiPath& path, unsigned char oldChannel,
                                         unsigned char newChannel)
    : CMidiAtomOperation(midi), m_Path(path), m_nOld(oldChannel), m_nNew(newChannel) {}

bool COpMidiEventChanChg::Execute() {
  auto* event = FindEvent<CMidiEvent>(m_Path);
  if (event == nullptr) return false;
  CInstrumentList* list = m_pMidi->GetInstrumentList();
  CMidiInstrument* instrument = list == nullptr ? nullptr : list->GetInstrumentForChannel(m_nNew);
  // The model has no instrument on that channel yet: one is made there.
  if (instrument == nullptr && list != nullptr) instrument = m_pMidi->CreateInstrumentForChannel(m_nNew);
  // Reached with null when the model has no instrument list or none could be made; the event then
  // keeps its present instrument.
  if (instrument == nullptr) return false;
  event->SetInstrument(instrument);
  return true;
}

// A move from channel 2 to 5 inverts to one from 5 to 2.
COperation* COpMidiEventChanChg::CreateInverted() { return new COpMidiEventChanChg(m_pMidi, m_Path, m_nNew, m_nOld); }
