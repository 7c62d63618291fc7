/*
 * Builds the MIDI model from the score and keeps it up to date afterwards. Convert works from the
 * score through parts, systems and tracks to measures, then turns notes and other chunks into
 * events; the incremental methods enter the same path at a part, staff, measure or single chunk.
 * Each score object is linked to its MIDI twin, and Twin uses that link to find what already
 * exists. The overloads that take a MIDI event go the other way: they look up its score object and
 * convert that again into the same event.
 */
#include "midi/model/CScore2Midi.h"

#include <vector>

#include "midi/model/CMidi.h"
#include "midi/model/CMidiChannelPressure.h"
#include "midi/model/CMidiControlEvent.h"
#include "midi/model/CMidiKeyPressure.h"
#include "midi/model/CMidiLyricText.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiMetaEvent.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiPitchBend.h"
#include "midi/model/CMidiProgramChange.h"
#include "midi/model/CMidiSysExEvent.h"
#include "midi/model/CMidiSystem.h"
#include "midi/model/CMidiTempo.h"
#include "midi/model/CMidiTrack.h"
#include "midi/model/CScoreMidiConversion.h"
#include "midi/model/atoms/COpMidiEventIns.h"
#include "score-model/elements/CChanPressureChunk.h"
#include "score-model/elements/CControlEvChunk.h"
#include "score-model/elements/CKeyPressureChunk.h"
#include "score-model/elements/CKeySignatureChunk.h"
#include "score-model/elements/CLongChunk.h"
#include "score-model/elements/CLongPedalStepChunk.h"
#include "score-model/elements/CMetaEvChunk.h"
#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/CPedalChunk.h"
#include "score-model/elements/CPitchBendChunk.h"
#include "score-model/elements/CProgramChangeChunk.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CSysExEvChunk.h"
#include "score-model/elements/CTempoMarkChunk.h"
#include "score-model/elements/CTempoSymbolChunk.h"
#include "score-model/elements/CTimeSignatureChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/elements/IControlChange.h"
#include "score-model/elements/ITempoChange.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"
#include "midi/model/MidiModelShared.h"

// Shared by all converters and off until the first one is constructed. While it is off, converting
// a note hands back what it was given, and ties are neither made nor removed.
bool CScore2Midi::m_bOn = false;

namespace {

const int STATUS_KEY_PRESSURE = 0xA0;
const int STATUS_CHANNEL_PRESSURE = 0xD0;
const int STATUS_PITCH_BEND = 0xE0;
const int STATUS_SYSCOMMON = 0xF7;

// Identifiers of new MIDI objects come from the document's counter.
unsigned int GenID(const CMidiMeasure* measure) {
  // The counter is reached through track and part, so a measure must already be attached for its
  // new events to get a number; with a link absent the answer is 0.
  CMidiTrack* track = measure != nullptr ? measure->GetTrack() : nullptr;
  CMidiPart* part = track != nullptr ? track->GetPart() : nullptr;
  CMidi* midi = part != nullptr ? part->GetMidi() : nullptr;
  return midi != nullptr ? midi->GenID() : 0;
}

CStaff* StaffOf(const CMidiMeasure* measure) {
  CMidiTrack* track = measure != nullptr ? measure->GetTrack() : nullptr;
  return track != nullptr ? track->GetCorrespondingStaff() : nullptr;
}

// Cuts a time span at the bar end; a span starting at or past the end
// becomes empty at the end.
void ClipToBar(long bar, long& offset, long& duration) {
  // In a bar of 480, a span at 400 with length 200 is cut to 80. One at 500 becomes an empty span
  // at 480. A span ending exactly at the bar line is left alone.
  if (offset + duration <= bar) return;
  if (bar - offset > 0) {
    duration = bar - offset;
  } else {
    duration = 0;
    offset = bar;
  }
}

// Gives a channel event the instrument of its score voice on the measure's
// staff.
void SetVoiceInstrument(CMidiEvent* event, CMidiMeasure* measure, int voice) {
  CStaff* staff = StaffOf(measure);
  // Voices outside 0 to 3 and measures without a staff leave the event's instrument as it was.
  if (staff != nullptr && voice >= 0 && voice <= 3) event->SetInstrument(staff->GetInstrument(voice));
}

// The score chunk that a MIDI event mirrors, and the MIDI measure of the
// chunk's measure.
CMidiMeasure* MidiMeasureOf(CChunk* chunk) {
  auto* measureChunk = dynamic_cast<CMeasureChunk*>(chunk);
  CMeasure* measure = measureChunk != nullptr ? measureChunk->GetMeasure() : nullptr;
  return CScore2Midi::Twin<CMidiMeasure>(measure);
}

CMidiMeasure* MidiMeasureOf(CNoteBaseChunk* note) {
  // A note reaches its measure through the stem that holds it; a note without a stem has no MIDI
  // measure.
  CDurationChunk* stem = note != nullptr ? note->GetParent() : nullptr;
  return CScore2Midi::Twin<CMidiMeasure>(stem != nullptr ? stem->GetParentMeasure() : nullptr);
}

// Puts a new event into the measure, or re-sorts an existing one.
void PlaceEvent(CMidiTrackEvent* event, CMidiMeasure* measure, bool created) {
  // Callers set the times first, since both branches place the event by time. An existing event is
  // sorted within the measure it is in, which need not be the one passed; only an event without a
  // measure is inserted.
  if (created || event->GetMeasure() == nullptr)
    measure->InsertEvent(event);
  else
    event->GetMeasure()->SortEvent(event);
}

}  // namespace

CScore2Midi::CScore2Midi() {
  // Constructing a converter has a lasting effect on the whole program: live conversion stays on,
  // and the conversion interface is installed for the score side.
  m_bOn = true;
  IScoreMidiConversion::Install(&CScoreMidiConversion::Instance());
}

// Whole conversion.

bool CScore2Midi::Convert(CScore* score, CMidi* midi) {
  if (InternalConvertMidi(score, midi)) return true;
  // A conversion that fails half way leaves parts already inserted, so the model is emptied rather
  // than kept incomplete.
  if (midi != nullptr) midi->ClearMidi();
  return false;
}

bool CScore2Midi::InternalConvertMidi(CScore* score, CMidi* midi) {
  if (score == nullptr || midi == nullptr) return false;
  midi->ClearMidi();
  midi->SetDefaultTempoBPM(score->GetDefaultTempoBPM());
  // A score without parts counts as a failure, which makes Convert clear the model again.
  if (score->GetNumOfParts() == 0) return false;
  for (int i = 0; i < score->GetNumOfParts(); ++i) {
    CPart* part = score->GetPart(i);
    auto* midiPart = new CMidiPart(part->GetID(), midi);
    // The part is inserted before it is filled, because identifiers for new events are found by
    // walking up from the measure to the MIDI model.
    midi->InsertPart(i, midiPart);
    if (!InternalConvertPart(part, midiPart)) return false;
    if (part == score->GetDrumPart()) midi->SetAutoDrumTrack(midiPart);
  }
  midi->UpdateDefaultTempoEvent();
  return true;
}

bool CScore2Midi::InternalConvertPart(CPart* part, CMidiPart* midiPart) {
  midiPart->ClearPart();
  midiPart->SetCorrespondingPart(part);
  CSystemManager* grid = part->GetSystemManager();
  if (grid == nullptr) return false;
  // Systems come before tracks: the measures of a track are tied to the part's systems, which give
  // them their place in time and their signature.
  for (int i = 0; i < grid->GetNumOfSystems(); ++i) ConvertSystem(grid->GetSystemRef(static_cast<unsigned long>(i)), midiPart);
  for (int i = 0; i < grid->GetNumOfStaffs(); ++i) {
    CStaff* staff = grid->GetStaffRef(i);
    // Ossia staffs get no track. ConvertStaff relies on the same rule when it counts staffs
    // without ossias to find a track's place.
    if (staff == nullptr || staff->IsOssia()) continue;
    auto* track = new CMidiTrack(staff->GetID(), midiPart, false);
    midiPart->AppendTrack(track);
    if (!InternalConvertTrack(staff, track)) return false;
  }
  return true;
}

CMidiSystem* CScore2Midi::ConvertSystem(CSystem* system, CMidiPart* midiPart) {
  if (system == nullptr || midiPart == nullptr) return nullptr;
  CSystemManager* grid = system->GetSystemManager();
  unsigned long position = grid != nullptr ? grid->FindSystemPosition(system) : SYSTEM_NOT_FOUND;
  // A position that is negative when read as a signed number means that the system is not in its
  // manager; nothing is inserted then.
  if (static_cast<long>(position) < 0) return nullptr;
  CMidiSystem* midiSystem = midiPart->InsertNewSystem(system->GetID(), static_cast<int>(position), false);
  if (midiSystem != nullptr) midiSystem->SetCorrespondingScoreSystem(system);
  return midiSystem;
}

bool CScore2Midi::InternalConvertTrack(CStaff* staff, CMidiTrack* track) {
  track->SetCorrespondingStaff(staff);
  CMidiMeasure* last = nullptr;
  // The first pass creates the measures of the staff with their signatures, and the contents
  // follow in a second pass. Notes are therefore converted when bar lengths are known and the
  // neighbouring measures exist, which the test for ties over a bar line needs.
  for (int i = 0; i < staff->GetNumOfMeasures(); ++i) {
    CMeasure* measure = staff->GetMeasure(i);
    if (measure == nullptr) continue;
    auto* midiMeasure = new CMidiMeasure(measure->GetID());
    if (!track->AppendMeasure(midiMeasure, nullptr)) {
      // A measure that the track did not take is still owned here.
      delete midiMeasure;
      return false;
    }
    if (CMidiSystem* midiSystem = midiMeasure->GetSystem()) midiSystem->SetCorrespondingScoreSystem(measure->GetSystem());
    midiMeasure->SetCorrespondingScoreMeasure(measure);
    ConvertSignature(measure, midiMeasure);
    last = midiMeasure;
  }
  // A staff with fewer measures than the part has systems is filled up with empty measures. They
  // take identifiers from the counter and have no score measure behind them. A staff without a
  // single measure gets none.
  if (last != nullptr) {
    CMidiPart* part = track->GetPart();
    CMidi* midi = part != nullptr ? part->GetMidi() : nullptr;
    for (CMidiSystem* system = last->GetSystem()->GetNextSystem(); system != nullptr; system = system->GetNextSystem())
      track->AppendMeasure(new CMidiMeasure(midi != nullptr ? midi->GenID() : 0), system);
  }
  CMidiMeasure* midiMeasure = track->GetFirstMeasure();
  for (int i = 0; i < staff->GetNumOfMeasures() && midiMeasure != nullptr; ++i) {
    CMeasure* measure = staff->GetMeasure(i);
    // Missing score measures are skipped in both passes, which keeps the two walks in step.
    // Skipping them in only one would put the contents into the wrong MIDI measures.
    if (measure == nullptr) continue;
    InternalConvertMeasure(measure, midiMeasure);
    midiMeasure = midiMeasure->GetNextMeasure();
  }
  // Long symbols can reach over several bars, so they wait until the last measure of the staff has
  // its notes.
  staff->RegenerateMidiForLongSymbols();
  if (CMidiMeasure* end = track->GetLastMeasure()) {
    // The end of the track is the end of its last measure, filler measures included: a system
    // starting at 1440 with a bar of 480 gives 1920.
    if (CMidiSystem* system = end->GetSystem()) track->SetEOT(system->GetStartTime() + end->GetMeasureDuration());
  }
  return true;
}

bool CScore2Midi::InternalConvertMeasure(CMeasure* measure, CMidiMeasure* midiMeasure) {
  // Repeated here because ConvertMeasure comes straight to this method without the first pass of a
  // track. Doing it twice writes the same values.
  ConvertSignature(measure, midiMeasure);
  ConvertKeySignature(measure, midiMeasure);
  CSystem* system = measure->GetSystem();
  if (midiMeasure->GetSystem() != nullptr && system != nullptr) {
    midiMeasure->GetSystem()->SetMultiRest(system->GetMultiRest());
    midiMeasure->GetSystem()->SetLockToTimeSignature(system->LockToTimeSignature());
  }
  midiMeasure->SetRepeatLastMeasure(measure->IsRepeatLastMeasure());
  // The list may change while chunks convert (nothing here adds chunks, but
  // a copy keeps the walk safe).
  const std::vector<CMeasureChunk*> chunks(measure->GetChunks().begin(), measure->GetChunks().end());
  for (CMeasureChunk* chunk : chunks) {
    if (auto* event = dynamic_cast<CVerticalEventChunk*>(chunk)) {
      for (CDurationChunk* stem = event->GetNextStem(nullptr); stem != nullptr; stem = event->GetNextStem(stem)) {
        // The notes are converted before their stem, because the groups made for the stem, such as
        // articulations and the velocity controller, work on the notes' MIDI twins.
        for (CNoteBaseChunk* note = stem->GetFirstNote(); note != nullptr; note = stem->GetNextNote(note))
          ConvertNote(note, midiMeasure, nullptr);
        ConvertScoreChunk(stem, midiMeasure, nullptr);
      }
    }
    // The vertical event itself follows its stems; it contributes the arpeggio and the lyric.
    ConvertScoreChunk(chunk, midiMeasure, nullptr);
  }
  // Long chunks have a loop of their own, so that the notes they act on exist whatever the order
  // of chunks in the measure.
  for (CMeasureChunk* chunk : chunks)
    if (chunk->IsLongChunk())
      if (auto* piece = dynamic_cast<CLongChunk*>(chunk)) ConvertLongChunk(piece, midiMeasure, nullptr);
  CMidiTrack* track = midiMeasure->GetTrack();
  // Recalculation comes last, when notes, groups and long symbols are in place; earlier it would
  // work from a half-filled measure.
  if (track != nullptr && track->GetPart() != nullptr) track->GetPart()->GetRecalculator().RecalculateDirtyMeasures(true);
  return true;
}

// Incremental structure.

CMidiPart* CScore2Midi::ConvertPart(CPart* part, CMidi* midi) {
  if (part == nullptr || midi == nullptr) return nullptr;
  CScore* score = part->GetScore();
  int position = 0;
  if (score != nullptr)
    while (position < score->GetNumOfParts() && score->GetPart(position) != part) ++position;
  CMidiPart* midiPart = midi->InsertNewPart(position);
  midiPart->SetCorrespondingPart(part);
  InternalConvertPart(part, midiPart);
  return midiPart;
}

CMidiTrack* CScore2Midi::ConvertStaff(CStaff* staff, CMidiPart* midiPart) {
  if (staff == nullptr || midiPart == nullptr || staff->GetSystemManager() == nullptr) return nullptr;
  unsigned long position = staff->GetSystemManager()->FindNoOssiaStaffPosition(staff);
  auto* track = new CMidiTrack(staff->GetID(), midiPart, false);
  // The index is one more than the staff's place among the staffs that are not ossias, so the
  // first of them goes to index 1.
  midiPart->InsertTrack(static_cast<int>(position) + 1, track);
  InternalConvertTrack(staff, track);
  return track;
}

CMidiMeasure* CScore2Midi::ConvertMeasure(CMeasure* measure, CMidiSystem* midiSystem) {
  if (measure == nullptr || midiSystem == nullptr) return nullptr;
  // The staff must already have a track, and the system must belong to that track's part;
  // otherwise nothing is created.
  auto* track = Twin<CMidiTrack>(measure->GetStaff());
  if (track == nullptr || track->GetPart() == nullptr) return nullptr;
  if (track->GetPart()->FindSystem(midiSystem) < 0) return nullptr;
  // The measure goes after the track's measures in earlier bars: undo may
  // bring a staff's measures back last bar first, while the track still
  // lacks the measures of the bars before.
  auto* midiMeasure = new CMidiMeasure(measure->GetID());
  if (!track->InsertMeasure(track->GetPlaceForSystem(midiSystem), midiMeasure, midiSystem)) {
    delete midiMeasure;
    return nullptr;
  }
  // The link to the score measure is set before the contents are converted, because lookups from a
  // chunk to its MIDI measure go through it.
  midiMeasure->SetCorrespondingScoreMeasure(measure);
  InternalConvertMeasure(measure, midiMeasure);
  return midiMeasure;
}

void CScore2Midi::ConvertSignature(CSystem* system, CMidiSystem* midiSystem) {
  if (system == nullptr || midiSystem == nullptr) return;
  int numerator = 4;
  int denominator = 4;
  if (CTimeSignatureChunk* signature = system->GetTimeSignature()) signature->GetNumDenom(numerator, denominator);
  // Without a signature the bar counts as 4/4. A denominator below 1 is replaced by the numerator,
  // so 3 over 0 is passed on as 3 over 3.
  if (denominator < 1) denominator = numerator;
  midiSystem->SetSignature(numerator, denominator, 120, 8);
  midiSystem->SetMultiRest(system->GetMultiRest());
  midiSystem->SetLockToTimeSignature(system->LockToTimeSignature());
}

void CScore2Midi::ConvertSignature(CMeasure* measure, CMidiMeasure* midiMeasure) {
  if (measure == nullptr || midiMeasure == nullptr) return;
  // The signature belongs to the system, so each staff's measure in it writes the same values
  // again.
  ConvertSignature(measure->GetSystem(), midiMeasure->GetSystem());
}

void CScore2Midi::ConvertKeySignature(CMeasure* measure, CMidiMeasure* midiMeasure) {
  if (measure == nullptr || midiMeasure == nullptr) return;
  CKeySignatureChunk* key = measure->GetKeySignature();
  // Removing it matters when a measure is converted again after its key signature was deleted from
  // the score.
  if (key == nullptr)
    midiMeasure->RemoveKeySignature();
  else
    midiMeasure->SetKeySignature(key->GetMidiKey(), 0);
}

// Note timing.

long CScore2Midi::GetMidiDuration(CDurationChunk* chunk, CMidiMeasure* midiMeasure, long& offset) {
  // The assignment in the return statement sets the caller's offset as well, so a failed call
  // gives 0 for both.
  if (chunk == nullptr || midiMeasure == nullptr) return offset = 0;
  offset = midiMeasure->GetMidiOffset(chunk->GetTimePos());
  long duration = midiMeasure->GetMidiDuration(static_cast<unsigned long>(chunk->GetLogTimeDur(false)));
  // A chunk that is longer than the rest of its bar is cut there, so the result can be shorter
  // than the written value and even 0.
  ClipToBar(midiMeasure->GetMeasureDuration(), offset, duration);
  return duration;
}

long CScore2Midi::GetNoteDuration(CNoteBaseChunk* note, CMidiMeasure* midiMeasure, long& offset) {
  if (note == nullptr || note->GetParent() == nullptr || midiMeasure == nullptr) return offset = 0;
  offset = midiMeasure->GetMidiOffset(note->GetTimePos());
  // The start is the note's own, which can differ from that of its stem, while the length is the
  // stem's.
  long duration = midiMeasure->GetMidiDuration(static_cast<unsigned long>(note->GetParent()->GetLogTimeDur(false)));
  ClipToBar(midiMeasure->GetMeasureDuration(), offset, duration);
  return duration;
}

long CScore2Midi::AdjustNoteDisplayDuration(CNoteBaseChunk* note, CMidiMeasure* midiMeasure, long& displayOffset,
                                            long& displayDuration) {
  CDurationChunk* stem = note != nullptr ? note->GetParent() : nullptr;
  if (stem == nullptr || midiMeasure == nullptr) return displayDuration;
  const CVerticalEventChunk* event = stem->GetVerticalEvent();
  // Time taken up by grace notes before the note and time lent after it shorten what is played but
  // not what is shown. With offset 240, duration 100, 20 ticks before and 30 after, the display
  // runs from 220 for 150 ticks, ending at 370.
  long before = midiMeasure->GetMidiDuration(event != nullptr ? event->GetGraceOffset() : 0);
  long after = midiMeasure->GetMidiDuration(stem->GetLentTime());
  displayOffset -= before;
  displayDuration += before + after;
  long bar = midiMeasure->GetMeasureDuration();
  // Adding the lent time can push the end over the bar line, so the span is cut again in the same
  // way as the played one.
  if (displayOffset + displayDuration > bar) {
    displayDuration = bar - displayOffset > 0 ? bar - displayOffset : 0;
    if (displayDuration == 0) displayOffset = bar;
  }
  return displayDuration;
}

// Notes and ties.

CMidiNote* CScore2Midi::ConvertNote(CNoteBaseChunk* note, CMidiMeasure* midiMeasure, CMidiNote* existing) {
  // While conversion is off a new note yields null, so code that looks for a note's twin must be
  // ready to find none.
  if (!m_bOn) return existing;
  if (note == nullptr || midiMeasure == nullptr) return nullptr;
  const int pitch = CMidiNote::ClampPitch(note->GetMidiPitch(false));
  CDurationChunk* stem = note->GetParent();
  CMeasure* parentMeasure = stem != nullptr ? stem->GetParentMeasure() : nullptr;
  CStaff* staff = parentMeasure != nullptr ? parentMeasure->GetStaff() : nullptr;
  long offset = 0;
  long duration = GetNoteDuration(note, midiMeasure, offset);
  long displayOffset = offset;
  long displayDuration = duration;
  AdjustNoteDisplayDuration(note, midiMeasure, displayOffset, displayDuration);
  const int velocity = CMidiNote::ClampVelocity(note->GetVelocity());

  CMidiNote* midiNote = existing;
  // An existing note is updated in place, which keeps pointers to it valid. Played and display
  // values are set separately, because the display span includes grace and lent time.
  if (midiNote != nullptr) {
    midiNote->SetPitch(pitch);
    midiNote->SetVelocities(velocity, velocity, false);
    midiNote->SetOffVelocities(velocity, velocity, false);
    midiNote->ForceUpdateEndEvent(offset, duration);
    midiNote->SetTimes(offset, displayOffset);
    midiNote->SetDurations(duration, displayDuration);
    if (midiNote->GetMeasure() == nullptr) midiMeasure->InsertEvent(midiNote);
  } else {
    midiNote = new CMidiNote(GenID(midiMeasure), pitch, velocity, offset, duration);
    // The constructor takes the played time only; the display values are added before the note
    // enters the measure.
    midiNote->SetDisplayTime(displayOffset);
    midiNote->SetDisplayDuration(displayDuration);
    midiMeasure->InsertEvent(midiNote);
  }
  if (staff != nullptr) midiNote->SetInstrument(staff->GetInstrument(note->GetVoice()));
  // From here on Twin finds this MIDI note for the score note. The tie lookups of its neighbours
  // depend on that.
  midiNote->SetCorrespondingScoreObject(note);

  // In a first conversion the next tied note usually has no twin yet and the result is null; the
  // tie is then made when that note is converted and finds this one as its previous note.
  CMidiNote* next = Twin<CMidiNote>(note->GetNextTiedNote());
  if (next != nullptr &&
      (next->GetPitch() != pitch ||
       !AreNotesSequential(offset + duration, midiMeasure, next->GetTime(MIDI_TIME_PLAYED), next->GetMeasure())))
    next = nullptr;
  // Pieces that a note group or a style added behind the note go; the
  // group makes them again when it recalculates.
  std::vector<CMidiNote*> automatic;
  for (CMidiNote* tied = midiNote->GetNextTiedNote(); tied != nullptr && tied->GetAutomaticGroup() != nullptr;
       tied = tied->GetNextTiedNote())
    automatic.push_back(tied);
  // The pieces are collected first and the link is cut before they are removed, so the main note
  // does not keep a pointer to a removed piece.
  if (!automatic.empty()) midiNote->SetNextTiedNote(nullptr);
  for (CMidiNote* tied : automatic) tied->RemoveSelf();
  midiNote->SetNextTiedNote(next);
  midiNote->SetNextAddedNote(nullptr);

  CMidiNote* prev = Twin<CMidiNote>(note->GetPrevTiedNote());
  if (prev != nullptr &&
      (prev->GetPitch() != pitch ||
       !AreNotesSequential(prev->GetTime(MIDI_TIME_PLAYED) + prev->GetDuration(MIDI_TIME_PLAYED), prev->GetMeasure(),
                           offset, midiMeasure)))
    prev = nullptr;
  // Set even when prev is null, so that a tie the score no longer has is dropped from an existing
  // note.
  midiNote->SetPrevTiedNote(prev);
  midiNote->SetPrevAddedNote(nullptr);
  return midiNote;
}

CMidiNote* CScore2Midi::ConvertNote(CMidiNote* note) {
  if (note == nullptr) return nullptr;
  auto* chunk = dynamic_cast<CNoteBaseChunk*>(note->GetCorrespondingScoreObject());
  CMidiMeasure* measure = MidiMeasureOf(chunk);
  // A note without a score object, or whose score measure has no MIDI twin, is handed back
  // unchanged.
  if (chunk == nullptr || measure == nullptr) return note;
  return ConvertNote(chunk, measure, note);
}

void CScore2Midi::ConvertNotePitch(CMidiNote* note) {
  if (note == nullptr) return;
  auto* chunk = dynamic_cast<CNoteBaseChunk*>(note->GetCorrespondingScoreObject());
  // Only the pitch is refreshed; times, velocities and ties stay as they are.
  if (chunk != nullptr) note->SetPitch(CMidiNote::ClampPitch(chunk->GetMidiPitch(false)));
}

bool CScore2Midi::AreNotesSequential(long endTime, CMidiMeasure* endMeasure, long startTime,
                                     CMidiMeasure* startMeasure) {
  // Within one measure the times must match exactly. Over a bar line the first note must reach the
  // end of its bar and the second must start at 0 of the very next measure: in a bar of 480, an
  // end at 480 qualifies and 479 does not.
  if (endMeasure == startMeasure) return endTime == startTime;
  if (endMeasure == nullptr || startMeasure == nullptr || endMeasure->GetNextMeasure() != startMeasure) return false;
  return endTime >= endMeasure->GetMeasureDuration() && startTime == 0;
}

bool CScore2Midi::AreNotesSequential(CMidiNote* first, CMidiNote* second) {
  if (first == nullptr || second == nullptr) return false;
  return AreNotesSequential(first->GetTime(MIDI_TIME_PLAYED) + first->GetDuration(MIDI_TIME_PLAYED),
                            first->GetMeasure(), second->GetTime(MIDI_TIME_PLAYED), second->GetMeasure());
}

void CScore2Midi::ConvertTie(CNoteChunk* first, CNoteChunk* second) {
  if (!m_bOn || first == nullptr || second == nullptr) return;
  // Either note may still lack a twin, for instance when it was added while conversion was off, so
  // missing ones are made before the tie is tried.
  for (CNoteChunk* note : {first, second})
    if (Twin<CMidiNote>(note) == nullptr) ConvertNote(note, MidiMeasureOf(note), nullptr);
  CMidiNote* a = Twin<CMidiNote>(first);
  CMidiNote* b = Twin<CMidiNote>(second);
  // Differing pitches or a gap leave the two notes unlinked.
  if (a != nullptr && b != nullptr && a->GetPitch() == b->GetPitch() && AreNotesSequential(a, b))
    a->SetNextTiedNote(b);
}

void CScore2Midi::RemoveTie(CNoteChunk* note) {
  if (!m_bOn) return;
  // The note passed is the second one of the tie; its link backwards is cut.
  if (CMidiNote* midiNote = Twin<CMidiNote>(note)) midiNote->SetPrevTiedNote(nullptr);
}

// Chunks.

CMidiTrackEvent* CScore2Midi::ConvertScoreChunk(CChunk* chunk, CMidiMeasure* midiMeasure, CMidiTrackEvent* existing) {
  if (chunk == nullptr) return nullptr;
  // The branch is chosen by type code, and the cast inside it guards against a chunk whose class
  // does not match its code.
  const unsigned long type = chunk->GetType();
  if (type == CNoteChunk::kType || type == MakeTypeCode("tnot"))
    return ConvertNote(dynamic_cast<CNoteBaseChunk*>(chunk), midiMeasure, dynamic_cast<CMidiNote*>(existing));
  if (type == CDurationChunk::kStemType || type == CDurationChunk::kRestType || type == CDurationChunk::kTabStemType) {
    auto* duration = dynamic_cast<CDurationChunk*>(chunk);
    if (duration == nullptr) return nullptr;
    // A stem or rest yields groups instead of an event of its own, so this branch answers null
    // even when it has done its work. Articulations apply to stems of notes only, fermatas to
    // rests and tablature stems as well.
    if (auto* stem = dynamic_cast<CStemChunk*>(chunk); stem != nullptr && type == CDurationChunk::kStemType)
      ConvertArticulations(stem, midiMeasure);
    ConvertFermata(duration, midiMeasure);
    if (duration->HasVelocity()) ConvertVelocityAsMod(duration, midiMeasure);
    return nullptr;
  }
  if (type == CTempoMarkChunk::kType || type == CTempoSymbolChunk::kType) {
    auto* tempo = dynamic_cast<ITempoChange*>(chunk);
    auto* event = dynamic_cast<CMidiTempo*>(existing);
    // When the caller passes no event, the twin from an earlier conversion is used again, so
    // converting the same mark twice does not leave two tempo events.
    if (event == nullptr) event = Twin<CMidiTempo>(chunk);
    return tempo != nullptr ? ConvertTempo(tempo, midiMeasure, event) : nullptr;
  }
  if (type == CControlEvChunk::kType || type == CPedalChunk::kType || type == CLongPedalStepChunk::kType ||
      type == MakeTypeCode("pdv~") || type == MakeTypeCode("lpv~")) {
    auto* control = dynamic_cast<IControlChange*>(chunk);
    return control != nullptr ? ConvertController(control, midiMeasure, dynamic_cast<CMidiControlEvent*>(existing))
                               : nullptr;
  }
  // For this and the other channel, system-exclusive and meta chunks no twin is looked up: without
  // an existing event a new one is made. To refresh an event, pass it in.
  if (type == CProgramChangeChunk::kType)
    return ConvertProgramChange(chunk, midiMeasure, dynamic_cast<CMidiProgramChange*>(existing));
  if (type == CKeyPressureChunk::kType)
    return ConvertKeyPressure(chunk, midiMeasure, dynamic_cast<CMidiKeyPressure*>(existing));
  if (type == CChanPressureChunk::kType)
    return ConvertChannelPressure(chunk, midiMeasure, dynamic_cast<CMidiChannelPressure*>(existing));
  if (type == CPitchBendChunk::kType)
    return ConvertPitchBend(chunk, midiMeasure, dynamic_cast<CMidiPitchBend*>(existing));
  if (type == CSysExEvChunk::kType) return ConvertSysExEvent(chunk, midiMeasure, existing);
  if (type == CMetaEvChunk::kType)
    return ConvertMetaEvent(chunk, midiMeasure, dynamic_cast<CMidiMetaEvent*>(existing));
  if (type == CVerticalEventChunk::kType) {
    auto* event = dynamic_cast<CVerticalEventChunk*>(chunk);
    if (event == nullptr) return nullptr;
    if (event->GetArpeggio() != nullptr) ConvertArpeggio(event, midiMeasure);
    auto* lyric = dynamic_cast<CMidiLyricText*>(existing);
    if (lyric == nullptr) lyric = Twin<CMidiLyricText>(event);
    return ConvertLyric(event, 0, midiMeasure, lyric);
  }
  return nullptr;
}

void CScore2Midi::RemoveScoreChunk(CChunk* chunk, bool deleteEvents) {
  auto* control = dynamic_cast<IControlChange*>(chunk);
  if (control == nullptr) return;
  // A copy of the list, because removing an event can change the chunk's own list during the loop.
  const std::vector<IMidiControlTwin*> events = control->GetCorrespondingMidiControls();
  for (IMidiControlTwin* twin : events) {
    auto* event = dynamic_cast<CMidiTrackEvent*>(twin);
    // Events outside a measure are skipped. Whether the others are deleted or only taken out is
    // left to the caller's flag.
    if (event != nullptr && event->GetMeasure() != nullptr) event->RemoveSelfFromMeasure(event->GetMeasure(), deleteEvents);
  }
}

CMidiTrackEvent* CScore2Midi::ConvertScoreChunk(CMidiTrackEvent* event) {
  if (!m_bOn || event == nullptr) return nullptr;
  // Goes by the event's status to the overload that refreshes it from its score object; a status
  // without a score counterpart gives null.
  switch (event->GetStatus()) {
    case STATUS_NOTE:
      return ConvertNote(dynamic_cast<CMidiNote*>(event));
    case STATUS_KEY_PRESSURE:
      return ConvertKeyPressure(dynamic_cast<CMidiKeyPressure*>(event));
    case STATUS_CONTROL:
      return ConvertController(dynamic_cast<CMidiControlEvent*>(event));
    case STATUS_PROGRAM:
      return ConvertProgramChange(dynamic_cast<CMidiProgramChange*>(event));
    case STATUS_CHANNEL_PRESSURE:
      return ConvertChannelPressure(dynamic_cast<CMidiChannelPressure*>(event));
    case STATUS_PITCH_BEND:
      return ConvertPitchBend(dynamic_cast<CMidiPitchBend*>(event));
    case STATUS_SYSEX:
    case STATUS_SYSCOMMON:
      return ConvertSysExEvent(dynamic_cast<CMidiSysExEvent*>(event));
    case STATUS_META:
      // Lyrics and tempo are meta events with classes and score links of their own, so they are
      // told apart by subtype before the general case.
      if (event->GetEventSubType() == META_LYRIC) return ConvertLyric(dynamic_cast<CMidiLyricText*>(event));
      if (event->GetEventSubType() == META_TEMPO) return ConvertTempo(dynamic_cast<CMidiTempo*>(event));
      return ConvertMetaEvent(dynamic_cast<CMidiMetaEvent*>(event));
    default:
      return nullptr;
  }
}

// Lyrics.

CMidiLyricText* CScore2Midi::ConvertLyric(CVerticalEventChunk* event, int line, CMidiMeasure* midiMeasure,
                                          CMidiLyricText* existing) {
  if (event == nullptr || midiMeasure == nullptr) return nullptr;
  const CLyricSyllabe syllable = event->GetLyric(line);
  // Deleting the syllable in the score deletes the event; the caller must not use the pointer it
  // passed in afterwards.
  if (syllable.IsEmpty()) {
    if (existing != nullptr) existing->RemoveSelf();
    return nullptr;
  }
  CString text = syllable.GetText();
  // A lone underscore becomes an empty text. Otherwise the separator is appended unless it is a
  // hyphen or an underscore, so "la" with a blank gives "la " with the blank, and a separator of 0
  // adds nothing.
  if (text == CString("_")) {
    text = CString();
  } else if (syllable.GetSeparator() != '-' && syllable.GetSeparator() != '_') {
    const char separator[2] = {syllable.GetSeparator(), 0};
    text += CString(separator);
  }
  const long offset = midiMeasure->GetMidiOffset(event->GetTimePos());
  CMidiLyricText* lyric = existing;
  if (lyric == nullptr) {
    lyric = new CMidiLyricText(GenID(midiMeasure));
    // The time is set before insertion, because the measure places the event by it.
    lyric->SetTimes(offset, offset);
    midiMeasure->InsertEvent(lyric);
  }
  lyric->SetCorrespondingVE(event);
  lyric->SetTimes(offset, offset);
  lyric->SetText(text);
  // A passed-in lyric may be outside a measure; one that is inside may have a new time and has to
  // be sorted again.
  if (lyric->GetMeasure() == nullptr)
    midiMeasure->InsertEvent(lyric);
  else
    lyric->GetMeasure()->SortEvent(lyric);
  return lyric;
}

CMidiLyricText* CScore2Midi::ConvertLyric(CMidiLyricText* lyric) {
  if (lyric == nullptr) return nullptr;
  CVerticalEventChunk* event = lyric->GetCorrespondingVE();
  CMidiMeasure* measure = MidiMeasureOf(event);
  if (event == nullptr || measure == nullptr) return lyric;
  return ConvertLyric(event, 0, measure, lyric);
}

// Tempo.

CMidiTempo* CScore2Midi::ConvertTempo(ITempoChange* tempo, CMidiMeasure* midiMeasure, CMidiTempo* existing) {
  if (tempo == nullptr || midiMeasure == nullptr) return existing;
  const long offset = midiMeasure->GetMidiOffset(tempo->GetMidiTimePos());
  CMidiTempo* event = existing;
  const bool created = event == nullptr;
  if (created) event = new CMidiTempo(GenID(midiMeasure));
  // Times come before PlaceEvent, which orders by them; an existing event would otherwise be
  // sorted by its old time.
  event->SetTimes(offset, offset);
  PlaceEvent(event, midiMeasure, created);
  event->SetCorrespondingScoreTempo(tempo);
  event->SetBPM(tempo->GetBPM());
  return event;
}

CMidiTempo* CScore2Midi::ConvertTempo(CMidiTempo* tempo) {
  if (tempo == nullptr) return nullptr;
  ITempoChange* change = tempo->GetCorrespondingScoreTempo();
  // ITempoChange does not lead to a measure, so the object is cast across to its chunk side. If
  // that fails, the event stays as it is.
  CMidiMeasure* measure = MidiMeasureOf(dynamic_cast<CChunk*>(change));
  if (change == nullptr || measure == nullptr) return tempo;
  return ConvertTempo(change, measure, tempo);
}

// Controllers.

namespace {

void ApplyControl(CMidiControlEvent* event, IControlChange* chunk, int index, CMidiMeasure* measure) {
  // One chunk can stand for several events, and time, voice, number and value are each asked for
  // by index. The event is not placed here; the callers insert or re-sort it afterwards, when its
  // time is right.
  const long offset = measure->GetMidiOffset(chunk->GetMidiTimePos(index));
  event->SetTimes(offset, offset);
  if (auto* twin = dynamic_cast<IMidiControlTwin*>(event)) twin->SetCorrespondingScoreControl(chunk, index);
  SetVoiceInstrument(event, measure, chunk->GetControllerVoice(index));
  event->SetControllerNumber(chunk->GetControllerNumber(index));
  event->SetValue(chunk->GetValue(index));
}

// The control index an event stands for in its chunk's list.
int ControlIndex(IControlChange* chunk, CMidiControlEvent* event) {
  const auto& list = chunk->GetCorrespondingMidiControls();
  for (size_t i = 0; i < list.size(); ++i)
    if (dynamic_cast<CMidiControlEvent*>(list[i]) == event) return static_cast<int>(i);
  // The event is not in the chunk's list; ConvertController then treats it as the first one.
  return -1;
}

}  // namespace

CMidiControlEvent* CScore2Midi::ConvertController(IControlChange* chunk, CMidiMeasure* midiMeasure,
                                                  CMidiControlEvent* existing) {
  if (chunk == nullptr || midiMeasure == nullptr) return existing;
  if (existing != nullptr) {
    int index = ControlIndex(chunk, existing);
    if (index < 0) index = 0;
    // An event whose index lies beyond the chunk's current count keeps its values and is only
    // sorted again.
    if (index < chunk->GetEventCount()) ApplyControl(existing, chunk, index, midiMeasure);
    PlaceEvent(existing, midiMeasure, false);
    return existing;
  }
  // Copied, because linking and removing events below can change the chunk's own list.
  const std::vector<IMidiControlTwin*> listed = chunk->GetCorrespondingMidiControls();
  CMidiControlEvent* last = nullptr;
  const int count = chunk->GetEventCount();
  // First conversion of the chunk: one event is made per index, and the last one is the answer, or
  // null when the count is 0.
  if (listed.empty()) {
    for (int i = 0; i < count; ++i) {
      auto* event = new CMidiControlEvent(GenID(midiMeasure));
      ApplyControl(event, chunk, i, midiMeasure);
      midiMeasure->InsertEvent(event);
      last = event;
    }
    return last;
  }
  size_t i = 0;
  // Listed events are matched to the chunk by position. With three listed and a count of 2, events
  // 0 and 1 are updated and event 2 is removed by the loop below.
  for (; i < listed.size() && static_cast<int>(i) < count; ++i) {
    auto* event = dynamic_cast<CMidiControlEvent*>(listed[i]);
    if (event == nullptr) continue;
    ApplyControl(event, chunk, static_cast<int>(i), midiMeasure);
    PlaceEvent(event, midiMeasure, false);
    last = event;
  }
  for (; i < listed.size(); ++i)
    if (auto* event = dynamic_cast<CMidiTrackEvent*>(listed[i])) event->RemoveSelf();
  return last;
}

CMidiControlEvent* CScore2Midi::ConvertController(CMidiControlEvent* event) {
  if (event == nullptr) return nullptr;
  IControlChange* chunk = nullptr;
  if (auto* twin = dynamic_cast<CChunk*>(event->GetCorrespondingScoreObject())) chunk = dynamic_cast<IControlChange*>(twin);
  CMidiMeasure* measure = MidiMeasureOf(dynamic_cast<CChunk*>(chunk));
  if (chunk == nullptr || measure == nullptr) return event;
  return ConvertController(chunk, measure, event);
}

// Channel, system-exclusive and meta events.

namespace {

// Times, placement and link of a chunk's event; answers the event.
template <class E>
E* PlaceChunkEvent(CMidiChunk* chunk, CMidiMeasure* measure, E* existing, E* created) {
  E* event = existing != nullptr ? existing : created;
  const long offset = measure->GetMidiOffset(chunk->GetData().time);
  event->SetTimes(offset, offset);
  // Exactly one of existing and created is expected to be set; a created event is inserted, an
  // existing one sorted again.
  PlaceEvent(event, measure, existing == nullptr);
  return event;
}

// Common path of the channel events: place, fill through payload, set the voice's instrument, link
// to the chunk. Callers name E explicitly, because a lambda converts to the plain function pointer
// only when E does not have to be deduced from it. For the same reason the lambda cannot capture
// anything.
template <class E>
E* ChannelEvent(CChunk* chunk, CMidiMeasure* measure, E* existing, void (*payload)(E*, const CMidiChunkData&)) {
  auto* midiChunk = dynamic_cast<CMidiChunk*>(chunk);
  if (midiChunk == nullptr || measure == nullptr) return existing;
  E* event = PlaceChunkEvent(midiChunk, measure, existing, existing == nullptr ? new E(GenID(measure)) : nullptr);
  const CMidiChunkData data = midiChunk->GetData();
  payload(event, data);
  SetVoiceInstrument(event, measure, data.voice);
  event->SetCorrespondingScoreObject(chunk);
  return event;
}

// Shared return path from an event to its chunk. Naming E at the call also picks the
// three-argument overload out of the converters of the same name.
template <class E>
E* Refresh(E* event, E* (*convert)(CChunk*, CMidiMeasure*, E*)) {
  if (event == nullptr) return nullptr;
  auto* chunk = dynamic_cast<CChunk*>(event->GetCorrespondingScoreObject());
  CMidiMeasure* measure = MidiMeasureOf(chunk);
  if (chunk == nullptr || measure == nullptr) return event;
  return convert(chunk, measure, event);
}

}  // namespace

CMidiProgramChange* CScore2Midi::ConvertProgramChange(CChunk* chunk, CMidiMeasure* midiMeasure,
                                                      CMidiProgramChange* existing) {
  return ChannelEvent<CMidiProgramChange>(chunk, midiMeasure, existing, [](CMidiProgramChange* e, const CMidiChunkData& d) {
    // The program is taken from the chunk's number and reduced to its low 8 bits.
    e->SetInstrumentType(static_cast<unsigned char>(d.number));
  });
}

CMidiProgramChange* CScore2Midi::ConvertProgramChange(CMidiProgramChange* event) {
  // A default program change is left alone before any lookup of a chunk is made.
  if (event != nullptr && event->IsDefault()) return event;
  return Refresh<CMidiProgramChange>(event, &CScore2Midi::ConvertProgramChange);
}

CMidiKeyPressure* CScore2Midi::ConvertKeyPressure(CChunk* chunk, CMidiMeasure* midiMeasure,
                                                  CMidiKeyPressure* existing) {
  return ChannelEvent<CMidiKeyPressure>(chunk, midiMeasure, existing, [](CMidiKeyPressure* e, const CMidiChunkData& d) {
    // The chunk's value is the pressure, and its number is the key it applies to.
    e->SetPressure(d.value);
    e->SetPitch(d.number);
  });
}

CMidiKeyPressure* CScore2Midi::ConvertKeyPressure(CMidiKeyPressure* event) {
  return Refresh<CMidiKeyPressure>(event, &CScore2Midi::ConvertKeyPressure);
}

CMidiChannelPressure* CScore2Midi::ConvertChannelPressure(CChunk* chunk, CMidiMeasure* midiMeasure,
                                                          CMidiChannelPressure* existing) {
  return ChannelEvent<CMidiChannelPressure>(chunk, midiMeasure, existing,
                                            [](CMidiChannelPressure* e, const CMidiChunkData& d) { e->SetPressure(d.value); });
}

CMidiChannelPressure* CScore2Midi::ConvertChannelPressure(CMidiChannelPressure* event) {
  return Refresh<CMidiChannelPressure>(event, &CScore2Midi::ConvertChannelPressure);
}

CMidiPitchBend* CScore2Midi::ConvertPitchBend(CChunk* chunk, CMidiMeasure* midiMeasure, CMidiPitchBend* existing) {
  return ChannelEvent<CMidiPitchBend>(chunk, midiMeasure, existing,
                                      [](CMidiPitchBend* e, const CMidiChunkData& d) { e->SetBend(d.number); });
}

CMidiPitchBend* CScore2Midi::ConvertPitchBend(CMidiPitchBend* event) {
  return Refresh<CMidiPitchBend>(event, &CScore2Midi::ConvertPitchBend);
}

CMidiTrackEvent* CScore2Midi::ConvertSysExEvent(CChunk* chunk, CMidiMeasure* midiMeasure, CMidiTrackEvent* existing) {
  auto* sysex = dynamic_cast<CSysExEvChunk*>(chunk);
  if (sysex == nullptr || midiMeasure == nullptr) return existing;
  // An event of another class counts as none, so a new system-exclusive event is made in that
  // case.
  auto* event = dynamic_cast<CMidiSysExEvent*>(existing);
  const CMidiChunkData data = sysex->GetData();
  CMidiSysExEvent* created = nullptr;
  if (event == nullptr) {
    // Two statuses are possible: a subtype other than STATUS_SYSEX is created as STATUS_SYSCOMMON.
    const int status = data.subtype == STATUS_SYSEX ? STATUS_SYSEX : STATUS_SYSCOMMON;
    created = dynamic_cast<CMidiSysExEvent*>(COpMidiEventIns::CreateMidiEvent(GenID(midiMeasure), status, data.subtype));
    if (created == nullptr) return nullptr;
  }
  // The payload and the link follow for new and existing events alike, so an update replaces the
  // old bytes completely.
  event = PlaceChunkEvent<CMidiSysExEvent>(sysex, midiMeasure, event, created);
  event->SetSysExData(std::vector<unsigned char>(data.data.begin(), data.data.end()));
  event->SetCorrespondingScoreSysEx(sysex);
  return event;
}

CMidiTrackEvent* CScore2Midi::ConvertSysExEvent(CMidiSysExEvent* event) {
  if (event == nullptr) return nullptr;
  CSysExEvChunk* chunk = event->GetCorrespondingScoreSysEx();
  CMidiMeasure* measure = MidiMeasureOf(chunk);
  if (chunk == nullptr || measure == nullptr) return event;
  return ConvertSysExEvent(chunk, measure, event);
}

CMidiMetaEvent* CScore2Midi::ConvertMetaEvent(CChunk* chunk, CMidiMeasure* midiMeasure, CMidiMetaEvent* existing) {
  auto* meta = dynamic_cast<CMetaEvChunk*>(chunk);
  if (meta == nullptr || midiMeasure == nullptr) return existing;
  const CMidiChunkData data = meta->GetData();
  CMidiMetaEvent* created = nullptr;
  if (existing == nullptr) {
    // The factory picks the class by subtype; if what it makes is not a CMidiMetaEvent, nothing is
    // placed and the answer is null.
    created = dynamic_cast<CMidiMetaEvent*>(COpMidiEventIns::CreateMidiEvent(GenID(midiMeasure), STATUS_META, data.subtype));
    if (created == nullptr) return nullptr;
  }
  CMidiMetaEvent* event = PlaceChunkEvent<CMidiMetaEvent>(meta, midiMeasure, existing, created);
  event->SetMetaData(std::vector<unsigned char>(data.data.begin(), data.data.end()));
  event->SetCorrespondingScoreMeta(meta);
  return event;
}

CMidiMetaEvent* CScore2Midi::ConvertMetaEvent(CMidiMetaEvent* event) {
  if (event == nullptr) return nullptr;
  CMetaEvChunk* chunk = event->GetCorrespondingScoreMeta();
  CMidiMeasure* measure = MidiMeasureOf(chunk);
  // An event without its chunk, or whose chunk lies in a measure without a MIDI twin, is returned
  // unchanged.
  if (chunk == nullptr || measure == nullptr) return event;
  return ConvertMetaEvent(chunk, measure, event);
}

int CScore2Midi::ConvertLongChunk(CLongChunk* chunk, CMidiMeasure* midiMeasure, CMidiTrackEvent* existing) {
  if (chunk == nullptr) return 0;
  return ConvertLongChunk(chunk->GetLongChunkData(), midiMeasure, existing);
}

// Tempo values.

int CScore2Midi::GetBPMFromScoreTempo(QVF_DURATION unit, int dots, int value) {
  const int quarter = static_cast<int>(CTempoMarkChunk::GetAbsBaseTime(QVF_QUARTER, 0));
  if (quarter == 0) return 0;
  // Converts a mark such as "half note = 60" into quarters per minute: a half lasts two quarters,
  // so 60 gives 120, and a dotted quarter at 80 gives 120 too. The product is formed before the
  // division to keep fractions of a quarter.
  return static_cast<int>(CTempoMarkChunk::GetAbsBaseTime(unit, dots)) * value / quarter;
}

int CScore2Midi::GetScoreTempoFromBPM(int bpm, QVF_DURATION unit, int dots) {
  const int base = static_cast<int>(CTempoMarkChunk::GetAbsBaseTime(unit, dots));
  // Guards the division below. The result is truncated, so going there and back can lose a little:
  // 100 quarters per minute are 66 dotted quarters, and 66 dotted quarters are 99 quarters.
  if (base <= 0) return 0;
  return static_cast<int>(CTempoMarkChunk::GetAbsBaseTime(QVF_QUARTER, 0)) * bpm / base;
}
