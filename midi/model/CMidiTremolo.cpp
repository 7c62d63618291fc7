/*
 * Rebuilds a tremolo's repeats in one measure from the played length of the stem's main note. The
 * main note is shortened to the first stroke, and a COrnamentChain adds the later ones behind it.
 * Without a main note, the group's added notes in that measure are removed instead.
 */
#include "midi/model/CMidiTremolo.h"

#include <cmath>

#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/CMidiTrack.h"
#include "midi/model/COrnamentChain.h"
#include "midi/model/MidiTwinLookup.h"
#include "score-model/elements/CStemChunk.h"

CMidiTremolo::CMidiTremolo(unsigned int id) : CMidiArticulationNoteAddingGroup(MIDI_GROUP_TREMOLO, id) {}

void CMidiTremolo::SetCorrespondingScoreStem(CDurationChunk* stem) {
  if (stem != GetCorrespondingScoreStem()) RemoveAddedNotes(true);
  CMidiArticulationNoteAddingGroup::SetCorrespondingScoreStem(stem);
}

void CMidiTremolo::RecalculateGroup(CMidiMeasure* measure) {
  CNoteChunk* scoreNote = nullptr;
  CMidiNote* main = COrnamentChain::GetStemMainNote(this, measure, scoreNote);
  if (main == nullptr) {
    RemoveAddedNotes(measure, true);
    return;
  }
  const int strokes = static_cast<CStemChunk*>(GetCorrespondingScoreStem())->GetTremolo();
  const double step = static_cast<double>(GetMidiDivision(measure)) / std::pow(2.0, strokes);
  // Two thirds of a step, rounded: a division of 480 and 2 strokes give a step of 120 and a length
  // of 80.
  const long length = static_cast<long>(std::trunc(step - step / 3 + 0.5));
  const long d = main->GetDuration(MIDI_TIME_PLAYED);
  const long start = main->GetAbsTime(MIDI_TIME_PLAYED);
  const double last = static_cast<double>(start + d) - step;
  COrnamentChain chain(this, this, measure->GetTrack(), GetFirstNoteInMeasure(measure), GetEndNoteInMeasure(measure));
  // Strokes so many that a repeat would last less than a tick are not
  // rendered.
  if (step > 0 && d > step && length >= 1) {
    CMidiNote* tied = main->GetNextTiedNote();
    if (tied != nullptr) main->SetNextTiedNote(nullptr);
    COrnamentChain::SetPlayedLength(measure->GetTrack(), main, length);
    CMidiNote* previous = main;
    // The position stays a double so that rounding errors do not add up: a step of 7.5 gives
    // offsets 8, 15 and 23. A 480-tick note with step 120 gets repeats at 120, 240 and 360.
    for (double position = start + step; position <= last; position += step)
      previous = chain.Add(previous, main, main->GetPitch(), static_cast<long>(std::trunc(position + 0.5)), length);
    // In the 480-tick case the last repeat ends at 440, short of a tied note at 480, so that note
    // is linked as an added one.
    if (tied != nullptr) {
      if (chain.GetCount() == 0)
        main->SetNextTiedNote(tied);
      else if (previous->GetAbsEndTime(MIDI_TIME_PLAYED) == tied->GetAbsTime(MIDI_TIME_PLAYED))
        previous->SetNextTiedNote(tied);
      else
        previous->SetNextAddedNote(tied);
    }
  }
  chain.Finish();
  RemoveNotesFromUnusedMeasures(true);
}
