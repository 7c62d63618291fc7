#include "midi/model/CMidiTempo.h"

#include "midi/model/CMidi.h"

namespace {

const unsigned long GENERAL_MESSAGE_TEMPO = 137;

}  // namespace

CMidiTempo::CMidiTempo(unsigned int id) : CMidiMetaEvent(id, kMetaType), m_nTempo(500000) {}

CMidiTempo::~CMidiTempo() = default;

long CMidiTempo::BPMToMidiTempo(long bpm) { return bpm < 1 ? 0 : 60000000 / bpm; }

long CMidiTempo::MidiTempoToBPM(long tempo) { return tempo < 1 ? 0 : 60000000 / tempo; }

CMidiTrackEvent* CMidiTempo::Clone() const {
  auto* copy = new CMidiTempo(GetID());
  copy->SetTimes(GetTime(MIDI_TIME_PLAYED), GetTime(MIDI_TIME_DISPLAY));
  copy->m_nTempo = m_nTempo;
  return copy;
}

unsigned long CMidiTempo::GetShortMessage(int) {
  return (GENERAL_MESSAGE_TEMPO << 24) | (static_cast<unsigned long>(m_nTempo) & 0xFFFFFF);
}

bool CMidiTempo::RemoveSelfFromMeasure(CMidiMeasure* measure, bool deleteSelf) {
  if (deleteSelf && measure != nullptr && measure == GetMeasure()) {
    CMidi* midi = GetMidi();
    if (midi != nullptr && midi->GetDefaultTempoEvent() == this) midi->OnDefaultTempoDeleted();
  }
  return CMidiMetaEvent::RemoveSelfFromMeasure(measure, deleteSelf);
}
