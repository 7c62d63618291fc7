#include "midi/model/CMidiTimeSignature.h"

#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiSystem.h"

CMidiTimeSignature::CMidiTimeSignature(unsigned int id) : CMidiMetaEvent(id, kMetaType) {}

CMidiTimeSignature::~CMidiTimeSignature() = default;

CMidiTimeSignatureData CMidiTimeSignature::GetSignature() const {
  CMidiMeasure* measure = GetMeasure();
  if (measure == nullptr || measure->GetSystem() == nullptr) return CMidiTimeSignatureData();
  return measure->GetSystem()->GetSignature();
}

CMidiTrackEvent* CMidiTimeSignature::Clone() const {
  auto* copy = new CMidiTimeSignature(GetID());
  copy->SetTimes(GetTime(MIDI_TIME_PLAYED), GetTime(MIDI_TIME_DISPLAY));
  return copy;
}
