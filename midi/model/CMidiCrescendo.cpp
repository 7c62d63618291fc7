/*
 * Spreads a velocity ramp over the notes of a group, reading its two ends from the linked dynamics
 * object; without that object, without notes or with equal ends, the notes are left alone.
 */
#include "midi/model/CMidiCrescendo.h"

#include "midi/model/CMidiNote.h"
#include "score-model/elements/CDynamicsChunkData.h"

CMidiCrescendo::CMidiCrescendo(unsigned int id) : CMidiNoteGroup(MIDI_GROUP_CRESCENDO, id) {}

CDynamicsChunkData* CMidiCrescendo::GetCorrespondingScoreCrescendo() const {
  return dynamic_cast<CDynamicsChunkData*>(GetCorrespondingScoreObject());
}

void CMidiCrescendo::SetCorrespondingScoreCrescendo(CDynamicsChunkData* dynamics) {
  SetCorrespondingScoreObject(dynamics);
}

void CMidiCrescendo::RecalculateGroup(CMidiMeasure* measure) {
  CDynamicsChunkData* dynamics = GetCorrespondingScoreCrescendo();
  if (dynamics == nullptr || GetNotes().empty()) return;
  const int begin = dynamics->GetBeginVelocity();
  const int end = dynamics->GetEndVelocity();
  if (begin == end) return;
  const long t0 = GetNotes().front()->GetAbsTime(MIDI_TIME_PLAYED);
  const long t1 = GetNotes().back()->GetAbsTime(MIDI_TIME_PLAYED);
  for (CMidiNote* note : GetNotes()) {
    // The ramp is measured over the whole group, but notes are written one measure at a time.
    if (note->GetMeasure() != measure || !note->ApplyGroup(this)) continue;
    long velocity = begin;
    // From 40 to 100 over ticks 0 to 960, a note at 240 gets 60 * 240 / 960 + 40 = 55. Multiplying
    // first keeps the integer division from losing the fraction. Notes sharing one time get the
    // begin velocity.
    if (t1 - t0 > 0) velocity = (end - begin) * (note->GetAbsTime(MIDI_TIME_PLAYED) - t0) / (t1 - t0) + begin;
    const int clamped = CMidiNote::ClampVelocity(static_cast<int>(velocity));
    note->SetVelocities(clamped, clamped, false);
    note->SetOffVelocities(clamped, clamped, false);
  }
}
