/*
 * Lengthens the played notes of a slur, one measure at a time. The score slur gives the
 * percentage, the group's own notes give the end limit, and COrnamentChain sets the new length.
 * Continuation notes found after that are listed as added notes, and the list is sorted at the
 * end.
 */
#include "midi/model/CMidiSlur.h"

#include <algorithm>

#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/CMidiTrack.h"
#include "midi/model/COrnamentChain.h"
#include "midi/model/MidiComparers.h"
#include "score-model/elements/CSlurChunkData.h"

CMidiSlur::CMidiSlur(unsigned int id) : CMidiNormalNoteAddingGroup(MIDI_GROUP_SLUR, id) {}

CSlurChunkData* CMidiSlur::GetCorrespondingScoreSlur() const {
  return dynamic_cast<CSlurChunkData*>(GetCorrespondingScoreObject());
}

void CMidiSlur::SetCorrespondingScoreSlur(CSlurChunkData* slur) { SetCorrespondingScoreObject(slur); }

long CMidiSlur::GetEndTime() const {
  long end = 0;
  for (CMidiNote* note : GetNotes()) end = std::max(end, note->GetAbsEndTime(MIDI_TIME_PLAYED));
  return end;
}

bool CMidiSlur::RemoveNote(CMidiNote* note) {
  bool viaNote = CMidiNormalNoteAddingGroup::RemoveNote(note);
  if (note->GetMeasure() != nullptr) RemoveAddedNotes(note->GetMeasure(), true);
  return viaNote;
}

void CMidiSlur::RecalculateGroup(CMidiMeasure* measure) {
  CSlurChunkData* slur = GetCorrespondingScoreSlur();
  if (slur == nullptr || measure->GetTrack() == nullptr) return;
  const long extension = slur->GetExtendDurationValue();
  const bool none = slur->IsNoExtendDuration();
  // Taken before the loop lengthens anything, so that a grown note cannot push the limit further
  // out.
  const long end = GetEndTime();
  std::vector<CMidiNote*> notes(GetNotes().begin(), GetNotes().end());
  for (CMidiNote* note : notes) {
    // Only the last note of a tie chain grows; one that is tied onward is passed over.
    if (note->GetMeasure() != measure || note->GetNextTiedNote() != nullptr || !note->ApplyGroup(this)) continue;
    long d = note->GetDuration(MIDI_TIME_PLAYED);
    // With an extension of 10, 480 ticks become 480 + 10 * 480 / 100 = 528. If the slur ends 500
    // ticks after the note's start, the next step cuts that to 500.
    if (!none) d += extension * d / 100;
    const long start = note->GetAbsTime(MIDI_TIME_PLAYED);
    if (start + d > end) d = end - start;
    if (d <= 0) continue;
    COrnamentChain::SetPlayedLength(measure->GetTrack(), note, d);
    for (CMidiNote* piece = note->GetNextTiedNote(); piece != nullptr; piece = piece->GetNextTiedNote()) {
      piece->SetAutomaticGroup(this);
      // A piece may be listed from an earlier pass, and it must not be listed twice.
      if (std::find(GetAddedNotes().begin(), GetAddedNotes().end(), piece) == GetAddedNotes().end())
        GetAddedNotes().push_back(piece);
    }
  }
  GetAddedNotes().sort(MidiTrackEventComparerSamePart);
}
