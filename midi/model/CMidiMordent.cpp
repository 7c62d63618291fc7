/*
 * Plays a mordent or inverted mordent by shortening the main note and adding two notes after it:
 * the neighbour and the main pitch again. RecalculateGroup rebuilds these notes from the score
 * stem, and a change of stem discards them.
 */
#include "midi/model/CMidiMordent.h"

#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/CMidiTrack.h"
#include "midi/model/COrnamentChain.h"
#include "score-model/elements/CStemChunk.h"

CMidiMordent::CMidiMordent(unsigned int id, bool mordent)
    : CMidiArticulationNoteAddingGroup(mordent ? MIDI_GROUP_MORDENT : MIDI_GROUP_INVERTED_MORDENT, id),
      m_bMordent(mordent) {}

void CMidiMordent::SetCorrespondingScoreStem(CDurationChunk* stem) {
  // Compared before the base class takes over the new stem; setting the same stem again keeps the
  // added notes.
  if (stem != GetCorrespondingScoreStem()) RemoveAddedNotes(true);
  CMidiArticulationNoteAddingGroup::SetCorrespondingScoreStem(stem);
}

void CMidiMordent::RecalculateGroup(CMidiMeasure* measure) {
  CNoteChunk* scoreNote = nullptr;
  CMidiNote* main = COrnamentChain::GetStemMainNote(this, measure, scoreNote);
  const long d = main == nullptr ? 0 : main->GetDuration(MIDI_TIME_PLAYED);
  // With a played length of 480 each part is 60: main note 60, neighbour 60, main pitch 360.
  // Lengths below 8 give 0 and no ornament.
  const long part = d / 8;
  if (main == nullptr || part < 1) {
    RemoveAddedNotes(measure, true);
    return;
  }
  auto* stem = static_cast<CStemChunk*>(GetCorrespondingScoreStem());
  const int accidental = stem->GetArticulation().Get(m_bMordent ? CStemArticulation::kLowerAccidental
                                                                : CStemArticulation::kUpperAccidental);
  const int neighbour = COrnamentChain::GetNeighbourPitch(scoreNote, m_bMordent ? -1 : 1, accidental);
  const long start = main->GetAbsTime(MIDI_TIME_PLAYED);
  CMidiNote* tied = main->GetNextTiedNote();
  // The tie is taken off the shortened main note and later attached to the last note, which now
  // reaches the old end.
  if (tied != nullptr) main->SetNextTiedNote(nullptr);
  COrnamentChain::SetPlayedLength(measure->GetTrack(), main, part);
  COrnamentChain chain(this, this, measure->GetTrack(), GetFirstNoteInMeasure(measure), GetEndNoteInMeasure(measure));
  CMidiNote* lower = chain.Add(main, main, neighbour, start + part, part);
  // Takes whatever the division left over: for 100 the parts are 12, 12 and 76.
  CMidiNote* last = chain.Add(lower, main, main->GetPitch(), start + 2 * part, d - 2 * part);
  if (tied != nullptr) last->SetNextTiedNote(tied);
  chain.Finish();
  RemoveNotesFromUnusedMeasures(true);
}
