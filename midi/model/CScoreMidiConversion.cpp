#include "midi/model/CScoreMidiConversion.h"

#include <algorithm>
#include <vector>

#include "midi/link/CMidiInstrument.h"
#include "midi/model/CMidi.h"
#include "midi/model/CMidiLyricText.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiTrack.h"
#include "midi/model/CScore2Midi.h"
#include "midi/model/MidiComparers.h"
#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"

namespace {

CMidiMeasure* MidiMeasureOfNote(CNoteBaseChunk* note) {
  CDurationChunk* stem = note != nullptr ? note->GetParent() : nullptr;
  return CScore2Midi::Twin<CMidiMeasure>(stem != nullptr ? stem->GetParentMeasure() : nullptr);
}

// Calls f on every note of every stem and rest of the event.
template <class F>
void ForEachNote(CVerticalEventChunk* event, F f) {
  for (CDurationChunk* stem = event->GetNextStem(nullptr); stem != nullptr; stem = event->GetNextStem(stem))
    for (CNoteBaseChunk* note = stem->GetFirstNote(); note != nullptr; note = stem->GetNextNote(note)) f(note);
}

// Puts an event that lies in another measure (or in none) into measure.
void MoveInto(CMidiTrackEvent* event, CMidiMeasure* measure) {
  if (event->GetMeasure() == measure) return;
  if (event->GetMeasure() != nullptr) event->RemoveSelfFromMeasure(event->GetMeasure(), false);
  measure->InsertEvent(event);
}

}  // namespace

CScoreMidiConversion& CScoreMidiConversion::Instance() {
  static CScoreMidiConversion conversion;
  return conversion;
}

void CScoreMidiConversion::Rebuild(CMidiMeasure* measure) {
  if (measure == nullptr || measure->GetTrack() == nullptr || measure->GetTrack()->GetPart() == nullptr) return;
  measure->MarkForRecalculation(true);
  measure->GetTrack()->GetPart()->GetRecalculator().RecalculateDirtyMeasures(true);
}

void CScoreMidiConversion::ChunkInserted(CMeasureChunk* chunk, CMeasure* measure) {
  if (!CScore2Midi::IsOn()) return;
  CMidiMeasure* midiMeasure = CScore2Midi::Twin<CMidiMeasure>(measure);
  if (midiMeasure == nullptr || chunk == nullptr) return;
  if (auto* event = dynamic_cast<CVerticalEventChunk*>(chunk)) {
    ForEachNote(event, [midiMeasure](CNoteBaseChunk* note) {
      CMidiNote* twin = CScore2Midi::Twin<CMidiNote>(note);
      if (twin != nullptr) MoveInto(twin, midiMeasure);
      CScore2Midi::ConvertNote(note, midiMeasure, twin);
    });
    for (CDurationChunk* stem = event->GetNextStem(nullptr); stem != nullptr; stem = event->GetNextStem(stem))
      CScore2Midi::ConvertScoreChunk(stem, midiMeasure, nullptr);
  }
  if (auto* twin = CScore2Midi::Twin<CMidiTrackEvent>(chunk)) {
    MoveInto(twin, midiMeasure);
    CScore2Midi::ConvertScoreChunk(twin);
  } else {
    CScore2Midi::ConvertScoreChunk(chunk, midiMeasure, nullptr);
  }
  Rebuild(midiMeasure);
}

void CScoreMidiConversion::ChunkRemoving(CMeasureChunk* chunk, CMeasure* measure) {
  if (!CScore2Midi::IsOn() || chunk == nullptr || CScore2Midi::Twin<CMidiMeasure>(measure) == nullptr) return;
  if (auto* event = dynamic_cast<CVerticalEventChunk*>(chunk)) {
    // The notes leave with their event; a later insertion converts them
    // again.
    ForEachNote(event, [](CNoteBaseChunk* note) {
      if (CMidiNote* twin = CScore2Midi::Twin<CMidiNote>(note)) twin->RemoveSelf();
    });
  }
  if (auto* twin = CScore2Midi::Twin<CMidiTrackEvent>(chunk))
    twin->RemoveSelf();
  else
    CScore2Midi::RemoveScoreChunk(chunk, true);
}

void CScoreMidiConversion::NoteCreated(CNoteBaseChunk* note) {
  if (!CScore2Midi::IsOn()) return;
  CMidiMeasure* midiMeasure = MidiMeasureOfNote(note);
  if (midiMeasure == nullptr) return;
  CScore2Midi::ConvertNote(note, midiMeasure, nullptr);
  Rebuild(midiMeasure);
}

void CScoreMidiConversion::NoteChanged(CNoteBaseChunk* note) {
  if (!CScore2Midi::IsOn() || CScore2Midi::Twin<CMidiNote>(note) == nullptr) return;
  // A pitch carries its accidental to the later notes of the measure: the
  // whole measure takes its notes again.
  Rebuild(MidiMeasureOfNote(note));
}

void CScoreMidiConversion::TwinEventOrphaned(CMidiSyncObject* twin) {
  if (!CScore2Midi::IsOn()) return;
  auto* event = dynamic_cast<CMidiTrackEvent*>(twin);
  if (event != nullptr && event->GetMeasure() != nullptr) event->RemoveSelf();
}

void CScoreMidiConversion::TieChanged(CNoteChunk* note) {
  if (!CScore2Midi::IsOn() || CScore2Midi::Twin<CMidiNote>(note) == nullptr) return;
  auto* previous = dynamic_cast<CNoteChunk*>(note->GetPrevTiedNote());
  if (previous != nullptr)
    CScore2Midi::ConvertTie(previous, note);
  else
    CScore2Midi::RemoveTie(note);
  // The notes down the chain sound the pitch of its first note.
  for (CNoteBaseChunk* n = note; n != nullptr; n = n->GetNextTiedNote()) {
    CMidiNote* twin = CScore2Midi::Twin<CMidiNote>(n);
    if (twin == nullptr) break;
    CScore2Midi::ConvertNote(n, MidiMeasureOfNote(n), twin);
    if (n->GetNextTiedNote() == note) break;  // a chain closing on itself
  }
}

void CScoreMidiConversion::MeasureTimesChanged(CMeasure* measure) {
  if (!CScore2Midi::IsOn()) return;
  Rebuild(CScore2Midi::Twin<CMidiMeasure>(measure));
}

void CScoreMidiConversion::StemArticulationChanged(CStemChunk* stem) {
  if (!CScore2Midi::IsOn() || stem == nullptr) return;
  CMidiMeasure* midiMeasure = CScore2Midi::Twin<CMidiMeasure>(stem->GetParentMeasure());
  if (midiMeasure == nullptr) return;
  CScore2Midi::ConvertArticulations(stem, midiMeasure);
  Rebuild(midiMeasure);
}

void CScoreMidiConversion::VelocityAsModChanged(CDurationChunk* chunk) {
  if (!CScore2Midi::IsOn() || chunk == nullptr) return;
  CMidiMeasure* midiMeasure = CScore2Midi::Twin<CMidiMeasure>(chunk->GetParentMeasure());
  if (midiMeasure != nullptr) CScore2Midi::ConvertVelocityAsMod(chunk, midiMeasure);
}

CMidiInstrument* CScoreMidiConversion::LockFreeInstrument(CNoteBaseChunk* note) {
  CMidiNote* twin = CScore2Midi::Twin<CMidiNote>(note);
  CMidi* midi = twin != nullptr ? twin->GetMidi() : nullptr;
  CMidiTrack* track = twin != nullptr ? twin->GetTrack() : nullptr;
  if (midi == nullptr || !midi->IsGlobalLock() || track == nullptr) return nullptr;
  // The track's instruments in the order the instrument list keeps them.
  std::vector<CMidiInstrument*> inUse;
  for (const auto& [instrument, count] : track->GetInstrumentUsageTable())
    if (instrument != nullptr && count > 0) inUse.push_back(instrument);
  std::stable_sort(inUse.begin(), inUse.end(), MidiInstrumentComparer);
  for (CMidiInstrument* instrument : inUse) {
    if (instrument->GetLock()) continue;
    instrument->SetLock(true);
    return instrument;
  }
  return nullptr;
}

void CScoreMidiConversion::LyricChanged(CVerticalEventChunk* event) {
  if (!CScore2Midi::IsOn() || event == nullptr) return;
  CMidiMeasure* midiMeasure = CScore2Midi::Twin<CMidiMeasure>(event->GetMeasure());
  if (midiMeasure != nullptr) CScore2Midi::ConvertLyric(event, 0, midiMeasure, CScore2Midi::Twin<CMidiLyricText>(event));
}
