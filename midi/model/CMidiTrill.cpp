/*
 * Splits each trilled note of a measure into alternating pitches. The main note is cut to the
 * first piece, a COrnamentChain adds the others, and the last one takes up the division's
 * remainder. One chain serves all the notes, so it is finished only after the loop.
 */
#include "midi/model/CMidiTrill.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/CMidiTrack.h"
#include "midi/model/COrnamentChain.h"
#include "midi/model/MidiTwinLookup.h"
#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/CTrillChunkData.h"

CMidiTrill::CMidiTrill(unsigned int id) : CMidiNormalNoteAddingGroup(MIDI_GROUP_TRILL, id) {}

CTrillChunkData* CMidiTrill::GetCorrespondingScoreTrill() const {
  return dynamic_cast<CTrillChunkData*>(GetCorrespondingScoreObject());
}

void CMidiTrill::SetCorrespondingScoreTrill(CTrillChunkData* trill) { SetCorrespondingScoreObject(trill); }

void CMidiTrill::RecalculateGroup(CMidiMeasure* measure) {
  CTrillChunkData* trill = GetCorrespondingScoreTrill();
  if (trill == nullptr || measure->GetTrack() == nullptr) {
    RemoveAddedNotes(true);
    return;
  }
  const double speed = trill->GetValue();
  const double division = static_cast<double>(GetMidiDivision(measure));
  COrnamentChain chain(this, this, measure->GetTrack(), GetFirstNoteInMeasure(measure), GetEndNoteInMeasure(measure));
  // The loop walks a copy, so changes to the group's own list while notes are added cannot disturb
  // it.
  std::vector<CMidiNote*> notes(GetNotes().begin(), GetNotes().end());
  for (CMidiNote* note : notes) {
    auto* scoreNote = dynamic_cast<CNoteChunk*>(note->GetCorrespondingScoreObject());
    if (scoreNote == nullptr || note->GetMeasure() != measure || !note->ApplyGroup(this) || division <= 0) continue;
    const long d = std::max(note->GetDuration(MIDI_TIME_PLAYED), 1L);
    // Rounding up whole pairs keeps the count even: with division 480 and speed 8, a note of 485
    // ticks gives 4.04 pairs, so 5 pairs or 10 notes of 48 ticks. Speed 0 gives 0 and leaves the
    // note as it is.
    const long count = static_cast<long>(std::ceil(d / division * speed * 0.5)) * 2;
    if (count <= 0) continue;
    const long length = d / count;
    if (!(d > length && length > 0)) continue;
    const long start = note->GetAbsTime(MIDI_TIME_PLAYED);
    const long end = start + d;
    const int upper = COrnamentChain::GetNeighbourPitch(scoreNote, 1, trill->GetAccidental());
    CMidiNote* tied = note->GetNextTiedNote();
    if (tied != nullptr) note->SetNextTiedNote(nullptr);
    COrnamentChain::SetPlayedLength(measure->GetTrack(), note, length);
    CMidiNote* last = note;
    for (long i = 1; start + (i + 1) * length <= end; ++i)
      last = chain.Add(last, note, i % 2 == 1 ? upper : note->GetPitch(), start + i * length, length);
    // In the 485-tick case the tenth note starts at 432 and would end at 480, so it is lengthened
    // to 53 ticks. This comes before the tie is linked again, as MoveNote sets the length through
    // SetNoteLength, which removes tied notes beyond the new end.
    if (last->GetAbsEndTime(MIDI_TIME_PLAYED) != end)
      measure->GetTrack()->MoveNote(last, last->GetAbsTime(MIDI_TIME_PLAYED), end - last->GetAbsTime(MIDI_TIME_PLAYED));
    if (tied != nullptr) {
      if (last->GetPitch() == tied->GetPitch() && last->GetAbsEndTime(MIDI_TIME_PLAYED) == tied->GetAbsTime(MIDI_TIME_PLAYED))
        tied->SetPrevTiedNote(last);
      else
        last->SetNextAddedNote(tied);
    }
  }
  chain.Finish();
  RemoveNotesFromUnusedMeasures(true);
}
