/*
 * Turns each report of a score edit into an update of the MIDI mirror. A handler looks up the MIDI
 * twins of the score objects it is given, does nothing when one it needs is missing, and hands the
 * work to the static operations of CScore2Midi. Handlers for chunks, notes, ties and stems first
 * check the switch CScore2Midi::IsOn, while those for parts, bars, staves and measures rely on the
 * twins alone. Edits that can shift the sound of a whole measure end in Rebuild, which marks the
 * measure and runs the recalculator of its part.
 */
#include "midi/model/CScoreMidiConversion.h"

#include <algorithm>
#include <vector>

#include "score-base/midi-link/CMidiInstrument.h"
#include "midi/model/CMidi.h"
#include "midi/model/CMidiLyricText.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiSystem.h"
#include "midi/model/CMidiTrack.h"
#include "midi/model/CScore2Midi.h"
#include "midi/model/MidiComparers.h"
#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"

namespace {

// Goes up from the note through its stem or rest on the score side, so it also works for a note
// that has no MIDI twin yet, as NoteCreated needs.
CMidiMeasure* MidiMeasureOfNote(CNoteBaseChunk* note) {
  CDurationChunk* stem = note != nullptr ? note->GetParent() : nullptr;
  return CScore2Midi::Twin<CMidiMeasure>(stem != nullptr ? stem->GetParentMeasure() : nullptr);
}

// Calls f on every note of every stem and rest of the event.
template <class F>
void ForEachNote(CVerticalEventChunk* event, F f) {
  // The next note is read after f returns, so f may change or remove the MIDI twin but must leave
  // the note itself in its stem.
  for (CDurationChunk* stem = event->GetNextStem(nullptr); stem != nullptr; stem = event->GetNextStem(stem))
    for (CNoteBaseChunk* note = stem->GetFirstNote(); note != nullptr; note = stem->GetNextNote(note)) f(note);
}

// The MIDI measure of the track in the MIDI bar; null when either is
// missing or the bar has no slot for the track.
CMidiMeasure* MidiMeasureAt(CMidiTrack* track, CMidiSystem* system) {
  // A track's index is also its measure's slot in the bar. The index is tested for being negative
  // before the cast below, which would turn -1 into a huge unsigned number.
  if (track == nullptr || system == nullptr || track->GetIndex() < 0 || track->GetIndex() >= system->GetNumMeasures())
    return nullptr;
  return system->GetMeasure(static_cast<unsigned int>(track->GetIndex()));
}

// Puts an event that lies in another measure (or in none) into measure.
void MoveInto(CMidiTrackEvent* event, CMidiMeasure* measure) {
  if (event->GetMeasure() == measure) return;
  // The event leaves its old measure before it enters the new one, so that two measures never hold
  // it at once.
  if (event->GetMeasure() != nullptr) event->RemoveSelfFromMeasure(event->GetMeasure(), false);
  measure->InsertEvent(event);
}

}  // namespace

CScoreMidiConversion& CScoreMidiConversion::Instance() {
  // Made on the first call and kept until the program ends; callers get a reference and do not own
  // it.
  static CScoreMidiConversion conversion;
  return conversion;
}

void CScoreMidiConversion::Rebuild(CMidiMeasure* measure) {
  // A measure that hangs in no track or part has no recalculator to run, and null is accepted, so
  // callers may pass a failed lookup straight in.
  if (measure == nullptr || measure->GetTrack() == nullptr || measure->GetTrack()->GetPart() == nullptr) return;
  // The mark has to come first, because the recalculator picks its work by the marks. Other
  // measures of the part that were marked earlier are rebuilt in the same run.
  measure->MarkForRecalculation(true);
  measure->GetTrack()->GetPart()->GetRecalculator().RecalculateDirtyMeasures(true);
}

void CScoreMidiConversion::ChunkInserted(CMeasureChunk* chunk, CMeasure* measure) {
  if (!CScore2Midi::IsOn()) return;
  CMidiMeasure* midiMeasure = CScore2Midi::Twin<CMidiMeasure>(measure);
  if (midiMeasure == nullptr || chunk == nullptr) return;
  if (auto* event = dynamic_cast<CVerticalEventChunk*>(chunk)) {
    ForEachNote(event, [midiMeasure](CNoteBaseChunk* note) {
      // A note may bring a twin from another measure; it is moved here first and then refreshed.
      // With no twin, the null passed on makes ConvertNote create one.
      CMidiNote* twin = CScore2Midi::Twin<CMidiNote>(note);
      if (twin != nullptr) MoveInto(twin, midiMeasure);
      CScore2Midi::ConvertNote(note, midiMeasure, twin);
    });
    // The stems follow in a second pass, once the notes of the whole event have been converted,
    // because the note groups made for a stem take those notes.
    for (CDurationChunk* stem = event->GetNextStem(nullptr); stem != nullptr; stem = event->GetNextStem(stem))
      CScore2Midi::ConvertScoreChunk(stem, midiMeasure, nullptr);
  }
  // A vertical event comes through here as well: its own twin is its lyric, apart from the twins
  // of its notes.
  if (auto* twin = CScore2Midi::Twin<CMidiTrackEvent>(chunk)) {
    MoveInto(twin, midiMeasure);
    CScore2Midi::ConvertScoreChunk(twin);
  } else {
    CScore2Midi::ConvertScoreChunk(chunk, midiMeasure, nullptr);
  }
  // One rebuild at the end covers the notes, the stems and the chunk's own event together.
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
  // A chunk mirrored by a single event loses that event here. The rest go to RemoveScoreChunk,
  // which acts on controller chunks and ignores others.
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
  // A note without a twin is not mirrored yet, so there is nothing to refresh; it is converted
  // when it is reported as created or its event as inserted.
  if (!CScore2Midi::IsOn() || CScore2Midi::Twin<CMidiNote>(note) == nullptr) return;
  // A pitch carries its accidental to the later notes of the measure: the
  // whole measure takes its notes again.
  Rebuild(MidiMeasureOfNote(note));
}

void CScoreMidiConversion::TwinEventOrphaned(CMidiSyncObject* twin) {
  if (!CScore2Midi::IsOn()) return;
  auto* event = dynamic_cast<CMidiTrackEvent*>(twin);
  // An event that lies in no measure has already been taken out, so it is not removed a second
  // time.
  if (event != nullptr && event->GetMeasure() != nullptr) event->RemoveSelf();
}

void CScoreMidiConversion::TieChanged(CNoteChunk* note) {
  if (!CScore2Midi::IsOn() || CScore2Midi::Twin<CMidiNote>(note) == nullptr) return;
  // The tie is looked at from its later note: a previous tied note means the tie into this one
  // exists, and none means it is gone.
  auto* previous = dynamic_cast<CNoteChunk*>(note->GetPrevTiedNote());
  if (previous != nullptr)
    CScore2Midi::ConvertTie(previous, note);
  else
    CScore2Midi::RemoveTie(note);
  // The notes down the chain sound the pitch of its first note.
  for (CNoteBaseChunk* n = note; n != nullptr; n = n->GetNextTiedNote()) {
    // Only this note and those after it are refreshed. In a chain A-B-C reported at B, the loop
    // converts B and C and leaves A as it is.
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
  // This only replaces the stem's groups and marks the measure; the rebuild that follows makes
  // them sound.
  CScore2Midi::ConvertArticulations(stem, midiMeasure);
  Rebuild(midiMeasure);
}

void CScoreMidiConversion::VelocityAsModChanged(CDurationChunk* chunk) {
  if (!CScore2Midi::IsOn() || chunk == nullptr) return;
  CMidiMeasure* midiMeasure = CScore2Midi::Twin<CMidiMeasure>(chunk->GetParentMeasure());
  // The group marks its own notes for recalculation, and no rebuild is run here.
  if (midiMeasure != nullptr) CScore2Midi::ConvertVelocityAsMod(chunk, midiMeasure);
}

CMidiInstrument* CScoreMidiConversion::LockFreeInstrument(CNoteBaseChunk* note) {
  CMidiNote* twin = CScore2Midi::Twin<CMidiNote>(note);
  CMidi* midi = twin != nullptr ? twin->GetMidi() : nullptr;
  CMidiTrack* track = twin != nullptr ? twin->GetTrack() : nullptr;
  // An instrument is handed out only while the global lock is on; otherwise the caller gets null
  // and no lock is changed.
  if (midi == nullptr || !midi->IsGlobalLock() || track == nullptr) return nullptr;
  // The track's instruments in the order the instrument list keeps them.
  std::vector<CMidiInstrument*> inUse;
  // The table can keep instruments whose count has dropped to zero; these are no longer in use and
  // are passed over.
  for (const auto& [instrument, count] : track->GetInstrumentUsageTable())
    if (instrument != nullptr && count > 0) inUse.push_back(instrument);
  std::stable_sort(inUse.begin(), inUse.end(), MidiInstrumentComparer);
  for (CMidiInstrument* instrument : inUse) {
    if (instrument->GetLock()) continue;
    // The lock is set before returning, so the next call gets the next instrument. With two free
    // ones, the first two calls return them in order and the third returns null.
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

void CScoreMidiConversion::PartInserted(CPart* part) {
  CScore* score = part != nullptr ? part->GetScore() : nullptr;
  auto* midi = dynamic_cast<CMidi*>(score != nullptr ? score->GetCorrespondingMidi() : nullptr);
  // A part that already has a twin is left alone, so a repeated report makes no second MIDI part.
  if (midi == nullptr || part->GetCorrespondingMidiObject() != nullptr) return;
  CScore2Midi::ConvertPart(part, midi);
}

void CScoreMidiConversion::SystemInserted(CSystem* bar) {
  auto* midiPart = CScore2Midi::Twin<CMidiPart>(bar != nullptr ? bar->GetPart() : nullptr);
  if (midiPart == nullptr || CScore2Midi::Twin<CMidiSystem>(bar) != nullptr) return;
  CMidiSystem* midiSystem = CScore2Midi::ConvertSystem(bar, midiPart);
  if (midiSystem == nullptr) return;
  // Measures made with the bar, before it had its MIDI bar.
  for (int i = 0; i < bar->GetNumOfMeasures(); ++i) {
    CMeasure* measure = bar->GetMeasureRef(i);
    CStaff* staff = measure != nullptr ? measure->GetStaff() : nullptr;
    // Ossia staves have no MIDI track, so their measures get no twin, and measures that are
    // already linked are not converted twice.
    if (staff != nullptr && !staff->IsOssia() && CScore2Midi::Twin<CMidiMeasure>(measure) == nullptr)
      CScore2Midi::ConvertMeasure(measure, midiSystem);
  }
}

void CScoreMidiConversion::SystemRemoved(CSystem* bar) {
  auto* midiSystem = CScore2Midi::Twin<CMidiSystem>(bar);
  CMidiPart* midiPart = midiSystem != nullptr ? midiSystem->GetPart() : nullptr;
  // A bar that its part no longer lists is neither removed nor deleted here.
  if (midiPart == nullptr || midiPart->FindSystem(midiSystem) < 0) return;
  // Taken out of the part before it is deleted, so that the part never lists a dead bar.
  midiPart->RemoveSystem(midiSystem, true);
  delete midiSystem;
}

void CScoreMidiConversion::StaffInserted(CStaff* staff) {
  auto* midiPart = CScore2Midi::Twin<CMidiPart>(staff != nullptr ? staff->GetPart() : nullptr);
  if (midiPart == nullptr || staff->IsOssia() || CScore2Midi::Twin<CMidiTrack>(staff) != nullptr) return;
  CScore2Midi::ConvertStaff(staff, midiPart);
}

void CScoreMidiConversion::StaffRemoving(CStaff* staff) {
  auto* track = CScore2Midi::Twin<CMidiTrack>(staff);
  CMidiPart* midiPart = track != nullptr ? track->GetPart() : nullptr;
  // Only a track still listed by its part is removed.
  if (midiPart != nullptr && midiPart->FindTrack(track) >= 0) midiPart->RemoveTrack(track, true);
}

void CScoreMidiConversion::MeasureCreated(CMeasure* measure) {
  if (measure == nullptr || CScore2Midi::Twin<CMidiMeasure>(measure) != nullptr) return;
  // When the bar has no MIDI bar yet, nothing is made now; SystemInserted converts the bar's
  // measures later.
  auto* midiSystem = CScore2Midi::Twin<CMidiSystem>(measure->GetSystem());
  if (midiSystem != nullptr) CScore2Midi::ConvertMeasure(measure, midiSystem);
}

void CScoreMidiConversion::MeasuresSwapped(CStaff* staffA, CSystem* barA, CStaff* staffB, CSystem* barB) {
  auto* trackA = CScore2Midi::Twin<CMidiTrack>(staffA);
  auto* trackB = CScore2Midi::Twin<CMidiTrack>(staffB);
  auto* systemA = CScore2Midi::Twin<CMidiSystem>(barA);
  auto* systemB = CScore2Midi::Twin<CMidiSystem>(barB);
  // All four twins are required before anything is removed, so the swap is not left half done for
  // want of one.
  if (trackA == nullptr || trackB == nullptr || systemA == nullptr || systemB == nullptr) return;
  // The MIDI measures of both crossings go with their events.
  CMidiMeasure* oldA = MidiMeasureAt(trackA, systemA);
  CMidiMeasure* oldB = MidiMeasureAt(trackB, systemB);
  if (oldA != nullptr) trackA->RemoveMeasure(oldA, false, true);
  // When both crossings are the same, the measure is already out and must not be removed again.
  if (oldB != nullptr && oldB != oldA) trackB->RemoveMeasure(oldB, false, true);
  // Each crossing's score measure now converts into that crossing's bar.
  CMidiMeasure* madeA = CScore2Midi::ConvertMeasure(barA->GetMeasureRef(staffA->GetIndex()), systemA);
  // The score must have been swapped before this call, since the measures are read from their new
  // places.
  CMidiMeasure* madeB = CScore2Midi::ConvertMeasure(barB->GetMeasureRef(staffB->GetIndex()), systemB);
  for (CMidiMeasure* made : {madeA, madeB}) {
    if (made == nullptr) continue;
    // Marked before the recalculation, and each measure is run on its own instead of through
    // Rebuild.
    made->MarkForRecalculation(false);
    made->RecalculateAll(true);
  }
}
