/*
 * Implements the orderings as chains of comparisons: each function returns at the first key that
 * differs and falls through to the next one otherwise. The event orderings differ in the time they
 * read, but all end in the same rank key, so events at one tick are ordered alike whichever of
 * them sorts. Keys that can be missing, such as a bar, track or part, are replaced by -1.
 */
#include "midi/model/MidiComparers.h"

#include "score-base/midi-link/CMidiInstrument.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/CMidiSystem.h"
#include "midi/model/CMidiTrack.h"
#include "midi/model/CMidiTrackEvent.h"
#include "midi/model/MidiEventAccess.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CStaff.h"
#include "midi/model/MidiModelShared.h"

namespace {

const int CONTROLLER_SUSTAIN = 64;
// Ranks start at bit 16, which leaves the 16 bits below them free for the pedal value.
const long kRankShift = 16;

long PedalValue(const CMidiTrackEvent* event) { return GetEventControlValue(event); }

// Null arguments: a present event goes first; answers -1 when both are
// present (the caller goes on comparing).
int NullRule(const void* a, const void* b) {
  if (a != nullptr && b != nullptr) return -1;
  // Two nulls give 0, so the callers answer false in both directions, as a strict ordering
  // requires of equal items.
  return a != nullptr ? 1 : 0;
}

bool ByTimeThenRank(long timeA, long timeB, const CMidiTrackEvent* a, const CMidiTrackEvent* b) {
  if (timeA != timeB) return timeA < timeB;
  return MidiEventRankKey(a) < MidiEventRankKey(b);
}

}  // namespace

long MidiEventRankKey(const CMidiTrackEvent* event) {
  int status = event->GetStatus();
  if (status == STATUS_NOTE_END) return 0;
  if (status == STATUS_PROGRAM) return 1L << kRankShift;
  // A pedal value of 100 gives 131072 + 100 = 131172, after a release with value 0 (131072) and
  // before rank 3 at 196608. The mask keeps the value from spilling into the rank bits.
  if (status == STATUS_CONTROL && event->GetEventSubType() == CONTROLLER_SUSTAIN)
    return (2L << kRankShift) + (PedalValue(event) & 0xFFFF);
  if (status == STATUS_META && event->GetEventSubType() == META_END_OF_TRACK) return 4L << kRankShift;
  return 3L << kRankShift;
}

bool MidiTrackEventComparerSameSystem(const CMidiTrackEvent* a, const CMidiTrackEvent* b) {
  return ByTimeThenRank(a->GetTime(MIDI_TIME_PLAYED), b->GetTime(MIDI_TIME_PLAYED), a, b);
}

bool MidiTrackEventComparerSameSystemByDisplayTime(const CMidiTrackEvent* a, const CMidiTrackEvent* b) {
  return ByTimeThenRank(a->GetTime(MIDI_TIME_DISPLAY), b->GetTime(MIDI_TIME_DISPLAY), a, b);
}

namespace {

int SystemIndex(const CMidiTrackEvent* event) {
  CMidiMeasure* measure = event->GetMeasure();
  // With -1, an event without a measure or bar sorts before those whose bar index is 0 or higher.
  if (measure == nullptr || measure->GetSystem() == nullptr) return -1;
  return measure->GetSystem()->GetIndex();
}

}  // namespace

bool MidiTrackEventComparerSamePart(const CMidiTrackEvent* a, const CMidiTrackEvent* b) {
  int rule = NullRule(a, b);
  // This must come before the SystemIndex calls, which dereference both events.
  if (rule >= 0) return rule == 1;
  int systemA = SystemIndex(a), systemB = SystemIndex(b);
  if (systemA != systemB) return systemA < systemB;
  return MidiTrackEventComparerSameSystem(a, b);
}

bool MidiTrackEventComparerSameMidi(const CMidiTrackEvent* a, const CMidiTrackEvent* b) {
  int rule = NullRule(a, b);
  if (rule >= 0) return rule == 1;
  return ByTimeThenRank(a->GetAbsTime(), b->GetAbsTime(), a, b);
}

bool MidiMeasureComparer(const CMidiMeasure* a, const CMidiMeasure* b) {
  int systemA = a->GetSystem() == nullptr ? -1 : a->GetSystem()->GetIndex();
  int systemB = b->GetSystem() == nullptr ? -1 : b->GetSystem()->GetIndex();
  if (systemA != systemB) return systemA < systemB;
  int trackA = a->GetTrack() == nullptr ? -1 : a->GetTrack()->GetAbsTrackNo();
  int trackB = b->GetTrack() == nullptr ? -1 : b->GetTrack()->GetAbsTrackNo();
  // The test is reversed: of tracks 1 and 3 in one bar, 3 goes first, and a measure without a
  // track (-1) goes after both.
  return trackA > trackB;
}

namespace {

int PartNumber(const CStaff* staff) {
  const CPart* part = staff->GetPart();
  return part == nullptr ? -1 : part->GetPartIndex();
}

}  // namespace

bool MidiInstrumentComparer(const CMidiInstrument* a, const CMidiInstrument* b) {
  int voiceA = -1, voiceB = -1;
  CStaff* staffA = a->GetCorrespondingScoreStaff(&voiceA);
  CStaff* staffB = b->GetCorrespondingScoreStaff(&voiceB);
  // Settles the case where just one instrument has a staff, so from here on the staves are both
  // set or both null.
  if ((staffA != nullptr) != (staffB != nullptr)) return staffA != nullptr;
  if (staffA == nullptr) {
    if (a->GetDevice() != b->GetDevice()) return a->GetDevice() < b->GetDevice();
    return a->GetChannel() < b->GetChannel();
  }
  if (staffA != staffB) {
    int partA = PartNumber(staffA), partB = PartNumber(staffB);
    if (partA != partB) return partA < partB;
    return staffA->GetIndex() < staffB->GetIndex();
  }
  return voiceA < voiceB;
}

bool MidiNoteByPitchSorter(const CMidiNote* a, const CMidiNote* b) { return a->GetPitch() < b->GetPitch(); }
