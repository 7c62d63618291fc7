#include "midi/model/CMidiMetaEOT.h"

#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiTrack.h"

CMidiMetaEOT::CMidiMetaEOT(unsigned int id) : CMidiMetaEvent(id, kMetaType) {}

CMidiMetaEOT::~CMidiMetaEOT() = default;

CMidiTrackEvent* CMidiMetaEOT::Clone() const {
  auto* copy = new CMidiMetaEOT(GetID());
  copy->SetTimes(GetTime(MIDI_TIME_PLAYED), GetTime(MIDI_TIME_DISPLAY));
  return copy;
}

bool CMidiMetaEOT::RemoveSelfFromMeasure(CMidiMeasure* measure, bool deleteSelf) {
  if (deleteSelf && measure != nullptr && measure == GetMeasure() && measure->GetTrack() != nullptr)
    measure->GetTrack()->OnEOTDeleted(this);
  return CMidiMetaEvent::RemoveSelfFromMeasure(measure, deleteSelf);
}
