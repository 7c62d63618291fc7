/*
 * Renders a glissando as a chain of added notes between the MIDI twins of its two score notes. The
 * score object is the single source: GetEnds looks the twins up afresh on each call, so no note
 * pointers are kept here. RecalculateGroup either shortens the start note and fills the gap
 * through a COrnamentChain, or removes the added notes when nothing can be played.
 */
#include "midi/model/CMidiGlissando.h"

#include <cmath>
#include <cstdlib>

#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/CMidiTrack.h"
#include "midi/model/COrnamentChain.h"
#include "midi/model/MidiTwinLookup.h"
#include "score-model/elements/CGlissChunkData.h"
#include "score-model/elements/CNoteChunk.h"

CMidiGlissando::CMidiGlissando(unsigned int id) : CMidiNormalNoteAddingGroup(MIDI_GROUP_GLISSANDO, id) {}

CGlissChunkData* CMidiGlissando::GetCorrespondingScoreGliss() const {
  return dynamic_cast<CGlissChunkData*>(GetCorrespondingScoreObject());
}

void CMidiGlissando::SetCorrespondingScoreGliss(CGlissChunkData* gliss) { SetCorrespondingScoreObject(gliss); }

void CMidiGlissando::GetEnds(CMidiNote*& start, CMidiNote*& end) const {
  CGlissChunkData* gliss = GetCorrespondingScoreGliss();
  start = gliss == nullptr ? nullptr : MidiTwinOfNote(gliss->GetFirstNote());
  end = gliss == nullptr ? nullptr : MidiTwinOfNote(gliss->GetSecondNote());
}

bool CMidiGlissando::RemoveNote(CMidiNote* note) {
  bool viaNote = CMidiNormalNoteAddingGroup::RemoveNote(note);
  // The added notes were computed from both ends, so they are void once a note leaves.
  RemoveAddedNotes(true);
  return viaNote;
}

void CMidiGlissando::MarkMeasureForRecalculation(CMidiMeasure*) { MarkAllForRecalculation(); }

long CMidiGlissando::GetAbsStartTime() const {
  CMidiNote* a;
  CMidiNote* b;
  GetEnds(a, b);
  return a == nullptr ? 0 : a->GetAbsTime(MIDI_TIME_PLAYED);
}

void CMidiGlissando::RecalculateGroup(CMidiMeasure* measure) {
  CMidiNote* a;
  CMidiNote* b;
  GetEnds(a, b);
  if (a == nullptr || b == nullptr) return;
  if (measure != a->GetMeasure() && a->GetMeasure() != b->GetMeasure()) return;
  const long aStart = a->GetAbsTime(MIDI_TIME_PLAYED);
  const long bStart = b->GetAbsTime(MIDI_TIME_PLAYED);
  // Fewer than two semitones leave no pitch in between to play.
  const int steps = std::abs(b->GetPitch() - a->GetPitch());
  if (a->GetNextTiedNote() != nullptr || b->GetPrevTiedNote() != nullptr || !a->ApplyGroup(this) ||
      !b->ApplyGroup(this) || steps < 2 || bStart < aStart + 1 || a->GetTrack() == nullptr) {
    RemoveAddedNotes(true);
    return;
  }
  double tEnd = static_cast<double>(bStart);
  CGlissChunkData* gliss = GetCorrespondingScoreGliss();
  // gliss is not null here, because GetEnds found two notes through it.
  if (gliss->GetSecondNote() != nullptr && gliss->GetSecondNote()->GetGlissOut() != nullptr)
    tEnd -= b->GetDuration(MIDI_TIME_PLAYED) / 2;
  // From pitch 60 at tick 0 to 64 at tick 480 there are 4 steps of 120 ticks: the start note lasts
  // to 120, then 61, 62 and 63 start at 120, 240 and 360.
  const double x = (tEnd - aStart) / steps;
  const double dv = static_cast<double>(b->GetVelocity(MIDI_TIME_PLAYED) - a->GetVelocity(MIDI_TIME_PLAYED)) / steps;
  const long first = static_cast<long>(std::ceil(x));
  CMidiTrack* track = a->GetTrack();
  COrnamentChain::SetPlayedLength(track, a, first);
  // The glissando renders in one measure only: it reuses its added notes
  // from the start of its list and appends new ones at the end.
  COrnamentChain chain(this, this, track, GetAddedNotes().begin(), GetAddedNotes().end());
  const int direction = b->GetPitch() > a->GetPitch() ? 1 : -1;
  CMidiNote* previous = a;
  long e = aStart + first;
  double velocity = a->GetVelocity(MIDI_TIME_PLAYED);
  for (int k = 1; k < steps; ++k, velocity += dv) {
    const long s = static_cast<long>(std::trunc(aStart + first + k * x + 0.5));
    // Steps shorter than a tick can round to the same time. Such a pitch is left out, while pitch
    // and velocity still advance with k.
    if (s == e) continue;
    CMidiNote* note = chain.Add(previous, a, a->GetPitch() + k * direction, e, s - e);
    // The first added note has the start note's velocity: from 80 to 100 in 4 steps the added
    // notes get 80, 85 and 90.
    note->SetVelocity(CMidiNote::ClampVelocity(static_cast<int>(std::trunc(velocity + 0.5))), true);
    previous = note;
    e = s;
  }
  chain.Finish();
}
