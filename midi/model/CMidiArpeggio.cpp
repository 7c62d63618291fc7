/*
 * Staggers the starts of a chord's notes while leaving their ends in place. The links between
 * arpeggios live in the score objects, and the groups find each other through them.
 * RecalculateGroup does its work in the topmost group alone, on the notes collected from the whole
 * chain, so measure lookup and marking also cover the chain rather than one member. Display times
 * are saved and restored around each move, so only playback changes.
 */
#include "midi/model/CMidiArpeggio.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/CMidiTrack.h"
#include "midi/model/MidiComparers.h"
#include "score-model/elements/CArpeggioChunk.h"

namespace {

CMidiArpeggio* TwinOf(CArpeggioChunk* arpeggio) {
  return arpeggio == nullptr ? nullptr : dynamic_cast<CMidiArpeggio*>(arpeggio->GetCorrespondingMidiObject());
}

}  // namespace

CMidiArpeggio::CMidiArpeggio(unsigned int id) : CMidiNoteGroup(MIDI_GROUP_ARPEGGIO, id) {}

CArpeggioChunk* CMidiArpeggio::GetCorrespondingScoreArpeggio() const {
  return dynamic_cast<CArpeggioChunk*>(GetCorrespondingScoreObject());
}

void CMidiArpeggio::SetCorrespondingScoreArpeggio(CArpeggioChunk* arpeggio) { SetCorrespondingScoreObject(arpeggio); }

// Null also when the arpeggio above has no MIDI group of this class, which makes this group the
// top of its chain.
CMidiArpeggio* CMidiArpeggio::GetUpArpeggio() const {
  CArpeggioChunk* arpeggio = GetCorrespondingScoreArpeggio();
  return arpeggio == nullptr ? nullptr : TwinOf(arpeggio->GetUp());
}

CMidiArpeggio* CMidiArpeggio::GetDownArpeggio() const {
  CArpeggioChunk* arpeggio = GetCorrespondingScoreArpeggio();
  return arpeggio == nullptr ? nullptr : TwinOf(arpeggio->GetDown());
}

CMidiArpeggio* CMidiArpeggio::GetTopArpeggio() const {
  // A chain that closes on itself stops at the first revisit.
  std::set<const CMidiArpeggio*> seen{this};
  const CMidiArpeggio* top = this;
  for (CMidiArpeggio* up = GetUpArpeggio(); up != nullptr && seen.insert(up).second; up = up->GetUpArpeggio())
    top = up;
  return const_cast<CMidiArpeggio*>(top);
}

// Starts from the top whichever member is asked, so all members of an unbroken chain see the same
// list. The seen set ends the walk if the down links form a loop.
void CMidiArpeggio::GetAllNotes(std::list<CMidiNote*>& notes) const {
  notes.clear();
  std::set<const CMidiArpeggio*> seen;
  for (const CMidiArpeggio* member = GetTopArpeggio(); member != nullptr && seen.insert(member).second;
       member = member->GetDownArpeggio())
    notes.insert(notes.end(), member->GetNotes().begin(), member->GetNotes().end());
}

// On an empty list start and end are left untouched; on differing starts they hold partial results
// and must not be used.
bool CMidiArpeggio::GetTimes(const std::list<CMidiNote*>& notes, long& start, long& end) {
  if (notes.empty()) return false;
  start = notes.front()->GetAbsTime(MIDI_TIME_PLAYED);
  end = notes.front()->GetAbsEndTime(MIDI_TIME_PLAYED);
  for (CMidiNote* note : notes) {
    if (note->GetAbsTime(MIDI_TIME_PLAYED) != start) return false;
    end = std::min(end, note->GetAbsEndTime(MIDI_TIME_PLAYED));
  }
  return start < end;
}

// Compares neighbours only, so count equals the number of distinct pitches just when the list is
// sorted by pitch: 60, 60, 64, 67 gives 3. An empty list leaves first and last unset.
bool CMidiArpeggio::GetMinMaxPitch(const std::list<CMidiNote*>& notes, int& first, int& last, int& count) {
  count = 0;
  if (notes.empty()) return false;
  first = notes.front()->GetPitch();
  last = notes.back()->GetPitch();
  count = 1;
  for (auto it = std::next(notes.begin()); it != notes.end(); ++it)
    if ((*it)->GetPitch() != (*std::prev(it))->GetPitch()) ++count;
  return first != last;
}

// Looks in this member's own notes, not in the rest of the chain.
bool CMidiArpeggio::HasNote(const CMidiNote* note) const {
  return std::find(GetNotes().begin(), GetNotes().end(), note) != GetNotes().end();
}

void CMidiArpeggio::GetUsedMeasures(std::vector<CMidiMeasure*>& measures) const {
  measures.clear();
  std::list<CMidiNote*> notes;
  GetAllNotes(notes);
  for (CMidiNote* note : notes)
    if (note->GetMeasure() != nullptr &&
        std::find(measures.begin(), measures.end(), note->GetMeasure()) == measures.end())
      measures.push_back(note->GetMeasure());
}

void CMidiArpeggio::RecalculateGroup(CMidiMeasure*) {
  CArpeggioChunk* arpeggio = GetCorrespondingScoreArpeggio();
  // A lower member leaves the work to the top one; otherwise the chord would be spread more than
  // once.
  if (arpeggio == nullptr || GetUpArpeggio() != nullptr) return;
  std::list<CMidiNote*> notes;
  GetAllNotes(notes);
  long start = 0;
  long end = 0;
  const bool together = GetTimes(notes, start, end);
  // A property of 32 on a chord of 480 ticks gives 32 * 480 / 128 = 120. The value is computed
  // before together is tested, but is discarded below when the starts differ.
  const int32_t spread = static_cast<int32_t>(arpeggio->GetDurationProperty()) * static_cast<int32_t>(end - start) / 128;
  std::vector<CMidiNote*> sorted(notes.begin(), notes.end());
  std::stable_sort(sorted.begin(), sorted.end(), MidiNoteByPitchSorter);
  if (arpeggio->GetArpeggioType() == ARPEGGIO_DOWN) std::reverse(sorted.begin(), sorted.end());
  std::list<CMidiNote*> ordered(sorted.begin(), sorted.end());
  int first = 0;
  int last = 0;
  int count = 0;
  // A chord with a single pitch has nothing to spread, and GetMinMaxPitch returns false for it.
  if (!together || !GetMinMaxPitch(ordered, first, last, count) || spread < 1) return;
  // A spread of 120 over pitches 60, 64 and 67 gives a step of 40 and starts at 0, 40 and 80 from
  // the chord's start.
  const double step = static_cast<double>(spread) / count;
  double position = static_cast<double>(start);
  for (size_t i = 0; i < sorted.size(); ++i) {
    CMidiNote* note = sorted[i];
    // Equal pitches start together. The position advances before the checks below, so a skipped
    // note still takes up its slot.
    if (i > 0 && note->GetPitch() != sorted[i - 1]->GetPitch()) position += step;
    // A note tied from an earlier one is already sounding, so its start must not move.
    if (note->GetPrevTiedNote() != nullptr || !note->ApplyGroup(this) || note->GetTrack() == nullptr) continue;
    const long s = static_cast<long>(std::trunc(position + 0.5));
    const long length = note->GetAbsEndTime(MIDI_TIME_PLAYED) - s;
    // A note that would start at or after its own end stays as it is.
    if (length <= 0) continue;
    const long displayTime = note->GetTime(MIDI_TIME_DISPLAY);
    const long displayDuration = note->GetDuration(MIDI_TIME_DISPLAY);
    CMidiNote* tied = note->GetNextTiedNote();
    if (tied != nullptr) note->SetNextTiedNote(nullptr);
    note->GetTrack()->MoveNote(note, s, length);
    // The tie can be restored without a check, because s + length is the note's old end.
    if (tied != nullptr) note->SetNextTiedNote(tied);
    note->SetDisplayTime(displayTime);
    note->SetDisplayDuration(displayDuration);
  }
}

void CMidiArpeggio::MarkAllForRecalculation() {
  std::list<CMidiNote*> notes;
  GetAllNotes(notes);
  CMidiMeasure* previous = nullptr;
  for (CMidiNote* note : notes) {
    CMidiMeasure* measure = note->GetMeasure();
    // Skips only consecutive repeats, so a measure can be marked more than once when the chain's
    // notes alternate between measures.
    if (measure != nullptr && measure != previous) measure->MarkForRecalculation(false);
    previous = measure;
  }
}

void CMidiArpeggio::MarkMeasureForRecalculation(CMidiMeasure*) { MarkAllForRecalculation(); }
