/*
 * Turns two notated notes into an alternating run. RecalculateGroup checks that the pair still
 * qualifies, shortens the first note, lets COrnamentChain add the notes in between, and finally
 * moves the second note to the end of the run. The work is done once, from the first note's
 * measure, so a change in either measure has to mark the whole group.
 */
#include "midi/model/CMidiAltTremolo.h"

#include <cmath>

#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/CMidiTrack.h"
#include "midi/model/COrnamentChain.h"
#include "midi/model/CScore2Midi.h"
#include "midi/model/MidiTwinLookup.h"
#include "score-model/elements/CLongChunkData.h"

CMidiAltTremolo::CMidiAltTremolo(unsigned int id) : CMidiNormalNoteAddingGroup(MIDI_GROUP_ALT_TREMOLO, id) {}

CLongChunkData* CMidiAltTremolo::GetCorrespondingScoreTremolo() const {
  return dynamic_cast<CLongChunkData*>(GetCorrespondingScoreObject());
}

void CMidiAltTremolo::SetCorrespondingScoreTremolo(CLongChunkData* tremolo) { SetCorrespondingScoreObject(tremolo); }

bool CMidiAltTremolo::RemoveNote(CMidiNote* note) {
  bool viaNote = CMidiNormalNoteAddingGroup::RemoveNote(note);
  RemoveAddedNotes(true);
  return viaNote;
}

void CMidiAltTremolo::MarkMeasureForRecalculation(CMidiMeasure*) { MarkAllForRecalculation(); }

void CMidiAltTremolo::RecalculateGroup(CMidiMeasure* measure) {
  CLongChunkData* tremolo = GetCorrespondingScoreTremolo();
  CMidiNote* a = GetNotes().size() == 2 ? GetNotes().front() : nullptr;
  CMidiNote* b = GetNotes().size() == 2 ? GetNotes().back() : nullptr;
  // When a is null the test stops before b is dereferenced, since both are set only for exactly
  // two notes.
  if (tremolo == nullptr || a == nullptr || a->GetNextTiedNote() != nullptr || b->GetPrevTiedNote() != nullptr ||
      !CScore2Midi::AreNotesSequential(a, b) || measure->GetTrack() == nullptr) {
    RemoveAddedNotes(true);
    return;
  }
  if (a->GetMeasure() != measure) return;
  const int strokes = tremolo->GetProperty(kStrokesProperty);
  // With a division of 480 and 3 strokes, step is 60 and length is 40.
  const double step = static_cast<double>(GetMidiDivision(measure)) / std::pow(2.0, strokes);
  const long length = static_cast<long>(std::trunc(step - step / 3 + 0.5));
  // Strokes so many that a note would last less than a tick are not
  // rendered.
  if (length < 1) {
    RemoveAddedNotes(true);
    return;
  }
  const long start = a->GetAbsTime(MIDI_TIME_PLAYED);
  // Must be read before SetPlayedLength shortens a. Two notes of 480 starting at 0 give a limit of
  // 900.
  const double limit =
      static_cast<double>(start + a->GetDuration(MIDI_TIME_PLAYED) + b->GetDuration(MIDI_TIME_PLAYED)) - step;
  CMidiTrack* track = measure->GetTrack();
  COrnamentChain::SetPlayedLength(track, a, length);
  COrnamentChain chain(this, this, track, GetFirstNoteInMeasure(measure), GetEndNoteInMeasure(measure));
  CMidiNote* previous = a;
  // The position stays fractional and is rounded per note, so rounding errors do not add up along
  // the run.
  double position = start + step;
  for (int i = 2; position < limit; ++i, position += step) {
    // Even i plays b's pitch and odd i plays a's. In the example the added notes run from 60 to
    // 840, and b itself follows at 900.
    CMidiNote* source = i % 2 == 0 ? b : a;
    previous = chain.Add(previous, source, source->GetPitch(), static_cast<long>(std::trunc(position + 0.5)), length);
  }
  chain.Finish();
  const long displayTime = b->GetTime(MIDI_TIME_DISPLAY);
  const long displayDuration = b->GetDuration(MIDI_TIME_DISPLAY);
  CMidiNote* tied = b->GetNextTiedNote();
  // The tie is taken off for the move, because b may no longer end where the tied note starts.
  if (tied != nullptr) b->SetNextTiedNote(nullptr);
  track->MoveNote(b, static_cast<long>(std::trunc(position + 0.5)), length);
  // Restores the display values read before the move, so b is still shown where it is notated.
  b->SetDisplayTime(displayTime);
  b->SetDisplayDuration(displayDuration);
  previous->SetNextAddedNote(b);
  if (tied != nullptr) {
    // The tie returns only if the two notes still touch. In the example b ends at 940 while a tied
    // note would start at 960, so it is linked as an added note instead.
    if (b->GetAbsEndTime(MIDI_TIME_PLAYED) == tied->GetAbsTime(MIDI_TIME_PLAYED))
      b->SetNextTiedNote(tied);
    else
      b->SetNextAddedNote(tied);
  }
  RemoveNotesFromUnusedMeasures(true);
}
