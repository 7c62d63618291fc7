/*
 * Gives beamed eighth notes a swing feel by playing each pair long and short, while the displayed
 * times stay as written. RecalculateFirst walks the measure once per voice and holds a pending
 * stem until its beam partner arrives; SwingPair then changes the lengths and times of their MIDI
 * notes through the track. A pair may lie across a barline: CarriedInStem finds its first half in
 * the previous measure, and MarkMeasureForRecalculation marks the neighbours that a beam reaches.
 */
#include "midi/model/CStyleSwing.h"

#include <vector>

#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/CMidiSystem.h"
#include "midi/model/CMidiTrack.h"
#include "midi/model/CScore2Midi.h"
#include "score-model/elements/CBeamChunkData.h"
#include "score-model/elements/CNoteBaseChunk.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"

namespace {

// The MIDI notes of a stem, in the stem's note order (notes without twin
// left out).
std::vector<CMidiNote*> MidiNotes(CStemChunk* stem) {
  std::vector<CMidiNote*> notes;
  for (CNoteBaseChunk* note = stem->GetFirstNote(); note != nullptr; note = stem->GetNextNote(note))
    if (CMidiNote* twin = CScore2Midi::Twin<CMidiNote>(note)) notes.push_back(twin);
  return notes;
}

// A tie on either side counts, into the note or out of it.
bool IsTied(const CMidiNote* note) { return note->GetPrevTiedNote() != nullptr || note->GetNextTiedNote() != nullptr; }

bool IsEighth(const CDurationChunk* stem) { return stem != nullptr && stem->GetDuration() == QVF_EIGHTH; }

// Reads the stem without a null test, so callers check it first, as IsEighth does.
bool HasTuplet(const CDurationChunk* stem) { return stem->GetTupletCount() > 0; }

// Whether a qualifying stem of some voice of the event is beamed on to the
// previous (next) stem.
bool BeamedAcross(const CVerticalEventChunk* event, bool towardsPrevious) {
  if (event == nullptr) return false;
  for (int voice = 0; voice < VE_VOICE_COUNT; ++voice) {
    CStemChunk* stem = CStyleSwing::GetQualifyingStem(event, voice);
    if (stem == nullptr) continue;
    CBeamChunkData* beam = stem->GetBeam();
    // The beam is not null here, because GetQualifyingStem turns down stems without one.
    if ((towardsPrevious ? beam->GetPrevStem(stem) : beam->GetNextStem(stem)) != nullptr) return true;
  }
  return false;
}

}  // namespace

CStyleSwing::CStyleSwing() : CMidiStyle(MIDI_GROUP_SWING) {}

CStemChunk* CStyleSwing::GetQualifyingStem(const CVerticalEventChunk* event, int voice) {
  if (event == nullptr) return nullptr;
  // A rest or an empty voice becomes null in the cast; IsEighth answers false for null, so the
  // later tests never touch it.
  auto* stem = dynamic_cast<CStemChunk*>(event->GetStem(voice));
  if (!IsEighth(stem) || stem->GetBeam() == nullptr || HasTuplet(stem)) return nullptr;
  return stem;
}

void CStyleSwing::MarkMeasureForRecalculation(CMidiMeasure* measure) {
  if (measure == nullptr) return;
  measure->MarkForRecalculation(false);
  CMeasure* score = measure->GetCorrespondingScoreMeasure();
  if (score == nullptr) return;
  auto* first = dynamic_cast<CVerticalEventChunk*>(score->GetFirstChunk(CVerticalEventChunk::kType));
  auto* last = dynamic_cast<CVerticalEventChunk*>(score->GetLastChunk(CVerticalEventChunk::kType));
  // Swinging a pair across the barline changes notes in both measures, so the neighbour has to be
  // recalculated too.
  if (measure->GetPrevMeasure() != nullptr && BeamedAcross(first, true))
    measure->GetPrevMeasure()->MarkForRecalculation(false);
  if (measure->GetNextMeasure() != nullptr && BeamedAcross(last, false))
    measure->GetNextMeasure()->MarkForRecalculation(false);
}

CStemChunk* CStyleSwing::CarriedInStem(CMeasure* measure, int voice, long barStart) {
  CMeasure* previous = measure->GetPrevMeasure();
  if (previous == nullptr) return nullptr;
  auto* event = dynamic_cast<CVerticalEventChunk*>(previous->GetLastChunk(CVerticalEventChunk::kType));
  CStemChunk* stem = GetQualifyingStem(event, voice);
  if (stem == nullptr) return nullptr;
  // The first note stands for the whole stem in the tests below.
  CMidiNote* note = CScore2Midi::Twin<CMidiNote>(stem->GetFirstNote());
  if (note == nullptr || note->GetMeasure() == nullptr) return nullptr;
  const long played = note->GetDuration(MIDI_TIME_PLAYED);
  // Swinging lengthens the played duration and keeps the displayed one, so a difference means the
  // pair was done. Without this test a second run would stretch 320 ticks to 426.
  if (played != note->GetDuration(MIDI_TIME_DISPLAY)) return nullptr;  // swung already
  // The note must end exactly at the barline: one at 3600 lasting 240 fits a bar starting at 3840.
  return note->GetAbsTime() + played == barStart ? stem : nullptr;
}

bool CStyleSwing::SwingPair(CMidiTrack& track, CStemChunk* first, CStemChunk* second, long barStart) {
  const std::vector<CMidiNote*> firstNotes = MidiNotes(first);
  const std::vector<CMidiNote*> secondNotes = MidiNotes(second);
  // Both stems are checked before any note changes, so a refused pair stays as it was.
  for (CMidiNote* note : secondNotes)
    if (IsTied(note)) return false;
  for (CMidiNote* note : firstNotes)
    if (IsTied(note)) return false;
  long delta = 0;
  for (CMidiNote* note : firstNotes) {
    const long played = note->GetDuration(MIDI_TIME_PLAYED);
    const long display = note->GetDuration(MIDI_TIME_DISPLAY);
    // An eighth of 240 ticks becomes 320, which makes delta 80. Multiplying before dividing keeps
    // the rounding loss below one tick.
    const long length = (4 * played) / 3;
    delta = length - played;
    track.SetNoteLength(note, length);
    // The displayed duration was read before the length changed and is put back here, so the
    // notation does not follow the swing.
    note->SetDisplayDuration(display);
    AdoptTiedNotes(note);
  }
  for (CMidiNote* note : secondNotes) {
    const long displayTime = note->GetTime(MIDI_TIME_DISPLAY);
    const long displayDuration = note->GetDuration(MIDI_TIME_DISPLAY);
    // MoveNote takes an absolute time, so the bar start is added to the offset. The second note
    // goes from 240 to 320 and shrinks from 240 to 160, still ending at 480.
    track.MoveNote(note, barStart + note->GetTime(MIDI_TIME_PLAYED) + delta,
                   (2 * note->GetDuration(MIDI_TIME_PLAYED)) / 3);
    note->SetDisplayTime(displayTime);
    note->SetDisplayDuration(displayDuration);
    AdoptTiedNotes(note);
  }
  return true;
}

void CStyleSwing::RecalculateFirst(CMidiMeasure* measure) {
  if (measure == nullptr || measure->GetTrack() == nullptr || measure->GetSystem() == nullptr) return;
  CMeasure* score = measure->GetCorrespondingScoreMeasure();
  if (score == nullptr) return;
  const long barStart = measure->GetSystem()->GetStartTime();
  CMidiTrack& track = *measure->GetTrack();
  for (int voice = 0; voice < VE_VOICE_COUNT; ++voice) {
    // The search may start with the last stem of the previous measure, so a pair beamed over the
    // barline is completed here.
    CStemChunk* pending = CarriedInStem(score, voice, barStart);
    for (CMeasureChunk* chunk : score->GetChunks()) {
      auto* event = dynamic_cast<CVerticalEventChunk*>(chunk);
      if (event == nullptr) continue;
      auto* stem = dynamic_cast<CStemChunk*>(event->GetStem(voice));
      if (stem == nullptr) continue;  // nothing or a rest
      if (!IsEighth(stem)) {
        // Another note value breaks the pair, so the eighth before it stays straight.
        pending = nullptr;
        continue;
      }
      if (pending == nullptr || stem->GetBeam() == nullptr || stem->GetBeam()->GetPrevStem(stem) != pending ||
          HasTuplet(stem) || HasTuplet(pending)) {
        // A stem that cannot close a pair may still open the next one, so it takes the pending
        // place.
        pending = stem;
        continue;
      }
      SwingPair(track, pending, stem, barStart);
      // Cleared even when SwingPair refuses, so no stem serves in two pairs: four beamed eighths
      // go as 1-2 and 3-4.
      pending = nullptr;
    }
  }
  // Runs once, after the moves of all voices are done.
  SortAddedEvents();
}
