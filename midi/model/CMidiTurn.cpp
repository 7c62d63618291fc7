/*
 * Rebuilds a turn by cutting the stem's main note to a fifth and chaining four more notes of that
 * length behind it. The pitches come from the score note and the stem's accidentals, the times
 * from the main note's length before it is cut.
 */
#include "midi/model/CMidiTurn.h"

#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/CMidiTrack.h"
#include "midi/model/COrnamentChain.h"
#include "score-model/elements/CStemChunk.h"

CMidiTurn::CMidiTurn(unsigned int id) : CMidiArticulationNoteAddingGroup(MIDI_GROUP_TURN, id) {}

void CMidiTurn::SetCorrespondingScoreStem(CDurationChunk* stem) {
  // Compared before the base class stores the new stem; setting the same stem again keeps the
  // added notes.
  if (stem != GetCorrespondingScoreStem()) RemoveAddedNotes(true);
  CMidiArticulationNoteAddingGroup::SetCorrespondingScoreStem(stem);
}

void CMidiTurn::RecalculateGroup(CMidiMeasure* measure) {
  CNoteChunk* scoreNote = nullptr;
  CMidiNote* main = COrnamentChain::GetStemMainNote(this, measure, scoreNote);
  // Integer division: 483 ticks give five parts of 96 and leave 3 over, while a note under 5 ticks
  // gives 0 and gets no turn.
  const long part = main == nullptr ? 0 : main->GetDuration(MIDI_TIME_PLAYED) / 5;
  if (main == nullptr || part < 1) {
    RemoveAddedNotes(measure, true);
    return;
  }
  const CStemArticulation& articulation = static_cast<CStemChunk*>(GetCorrespondingScoreStem())->GetArticulation();
  const int pitches[4] = {
      COrnamentChain::GetNeighbourPitch(scoreNote, -1, articulation.Get(CStemArticulation::kLowerAccidental)),
      main->GetPitch(),
      COrnamentChain::GetNeighbourPitch(scoreNote, 1, articulation.Get(CStemArticulation::kUpperAccidental)),
      main->GetPitch()};
  const long start = main->GetAbsTime(MIDI_TIME_PLAYED);
  CMidiNote* tied = main->GetNextTiedNote();
  if (tied != nullptr) main->SetNextTiedNote(nullptr);
  COrnamentChain::SetPlayedLength(measure->GetTrack(), main, part);
  COrnamentChain chain(this, this, measure->GetTrack(), GetFirstNoteInMeasure(measure), GetEndNoteInMeasure(measure));
  CMidiNote* previous = main;
  for (int i = 0; i < 4; ++i) previous = chain.Add(previous, main, pitches[i], start + (i + 1) * part, part);
  // The fifth note is back on the main pitch, so it can carry the tie on.
  if (tied != nullptr) previous->SetNextTiedNote(tied);
  chain.Finish();
  RemoveNotesFromUnusedMeasures(true);
}
