/*
 * Quantises played notes and other events measure by measure, either by start and length or by
 * start and end, and separately evens out chords and cuts overlaps. The public overloads fan out
 * from the whole MIDI model over parts and tracks to a measure, where the private methods do the
 * work. Snapping first takes a work list of the measure, lets group detection strike notes from
 * it, and then moves or removes what is left. Changes to notes pass through Remove, Move and
 * SetLength, which choose between an undoable operation and a direct edit by whether m_pOperator
 * is set.
 */
#include "midi/model/CNoteSnapping.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "midi/model/CMidi.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiSystem.h"
#include "midi/model/CMidiTrack.h"
#include "operations/CScoreOperator.h"

namespace {

const int kNoteOn = 0x90;
const int kNoteOff = 0x80;

long AtLeastOne(long grid) { return grid < 1 ? 1 : grid; }

// The start moved to the nearest grid point; exactly half rounds down.
long SnapToNearest(long t, long grid) {
  // With a grid of 120, 60 leaves a remainder of 60, which is not above 60, and becomes 0; 61
  // becomes 120.
  const long r = t % grid;
  return t - r + (r > grid / 2 ? grid : 0);
}

CMidiNote* AsChainStart(CMidiTrackEvent* event) {
  // Answers null for anything but a note-on without a previous tied piece, so callers can use the
  // result both as a type test and as a test for the head of a chain.
  if (event == nullptr || event->GetStatus() != kNoteOn) return nullptr;
  auto* note = dynamic_cast<CMidiNote*>(event);
  return note != nullptr && note->GetPrevTiedNote() == nullptr ? note : nullptr;
}

long BarStart(CMidiMeasure* measure) {
  // Event times are relative to the measure, while Move and OpChangeTime take absolute ticks; this
  // is the amount added between the two.
  return measure->GetSystem() != nullptr ? measure->GetSystem()->GetStartTime() : 0;
}

}  // namespace

long CNoteSnapping::GetNoteDuration(CMidi* midi, QVF_DURATION value, int dots) {
  long t = midi != nullptr ? midi->GetMidiTime(value) : CMidi::GetMidiTime(120, value);
  long total = t;
  // A base of 120 ticks with two dots gives 120 + 60 + 30 = 210. The loop also ends once halving
  // reaches 0, since further dots would add nothing.
  for (int i = 0; i < dots && t > 0; ++i) {
    t /= 2;
    total += t;
  }
  return total;
}

long CNoteSnapping::GetArythmicNoteDuration(CMidi* midi, int n, int m, QVF_DURATION value, int dots) {
  if (m == 0) return 0;
  // Multiplying before dividing loses less to truncation: 2 * 50 / 3 is 33, while 50 / 3 * 2 would
  // be 32.
  return n * GetNoteDuration(midi, value, dots) / m;
}

long CNoteSnapping::SnapDurationToGrid(long length, long grid) const {
  grid = AtLeastOne(grid);
  const long r = length % grid;
  // With a grid of 120, a length of 130 becomes 120 in modes 2 and 0 and 240 in mode 1; 190
  // becomes 240 in modes 2 and 1 and 120 in mode 0. Modes 2 and 0 can answer 0 for a short length,
  // which the snapping of a measure takes as a reason to remove the note.
  switch (m_nRoundingMode) {
    case 2:
      return length - r + (r > grid / 2 ? grid : 0);
    case 1:
      return length - r + (r > 0 ? grid : 0);
    default:
      return length - r;
  }
}

bool CNoteSnapping::OnGrid(long x, long g) const {
  const long r = x % AtLeastOne(g);
  // Both comparisons are strict, so a tolerance of 1 accepts exact multiples only and a tolerance
  // of 0 accepts nothing. Group detection therefore needs m_nTolerance to be at least 1 before it
  // finds a candidate.
  return r > -m_nTolerance && r < m_nTolerance;
}

// The distance from x to the nearest point of the grid, on either side: a
// length played a tick short of a grid point lies a tick from it.
long CNoteSnapping::GridDistance(long x, long g) {
  g = AtLeastOne(g);
  const long r = x % g < 0 ? -(x % g) : x % g;
  return std::min(r, g - r);
}

// Changes.

void CNoteSnapping::Remove(CMidiNote* note) {
  // With an operator the note's own undoable operation does the whole removal; the walk along the
  // chain below serves the direct edit only.
  if (m_pOperator != nullptr) {
    note->OpRemove(m_pOperator);
    return;
  }
  // The pieces that continue the note over bar lines go with it.
  std::vector<CMidiNote*> chain;
  for (CMidiNote* next = note->GetNextTiedNote(); next != nullptr; next = next->GetNextTiedNote())
    chain.push_back(next);
  // The chain was collected beforehand and goes last piece first, so no tie link is read from a
  // note that has already been removed.
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) (*it)->RemoveSelf();
  note->RemoveSelf();
}

void CNoteSnapping::Move(CMidiNote* note, long absTime, long length) {
  // absTime counts from the start of the piece, not of the measure. In a direct edit a note
  // without a track is left as it is.
  if (m_pOperator != nullptr) {
    note->OpChangeTimeAndDuration(m_pOperator, absTime, length);
  } else if (CMidiTrack* track = note->GetTrack()) {
    track->MoveNote(note, absTime, length);
  }
}

void CNoteSnapping::SetLength(CMidiNote* note, long length) {
  if (m_pOperator != nullptr) {
    note->OpChangeDuration(m_pOperator, length);
  } else if (CMidiTrack* track = note->GetTrack()) {
    track->SetNoteLength(note, length);
  }
}

// Walks.

template <class F>
void CNoteSnapping::ForEachMeasure(CMidiTrack* track, F f) {
  if (track == nullptr) return;
  // The next measure is read after f has run, so f may change a measure's events but must not
  // remove the measure itself.
  for (CMidiMeasure* m = track->GetFirstMeasure(); m != nullptr; m = m->GetNextMeasure()) f(m);
}

void CNoteSnapping::SnapBeginDuration(CMidi* midi, long beginGrid, long durationGrid) {
  if (midi == nullptr) return;
  for (int i = 0; i < midi->GetNumParts(); ++i) SnapBeginDuration(midi->GetPart(i), beginGrid, durationGrid);
}

void CNoteSnapping::SnapBeginDuration(CMidiPart* part, long beginGrid, long durationGrid) {
  if (part == nullptr) return;
  for (int i = 0; i < part->GetNumTracks(false); ++i)
    SnapBeginDuration(part->GetTrack(static_cast<unsigned int>(i)), beginGrid, durationGrid);
}

void CNoteSnapping::SnapBeginDuration(CMidiTrack* track, long beginGrid, long durationGrid) {
  ForEachMeasure(track, [&](CMidiMeasure* m) { SnapBeginDurationInMeasure(m, beginGrid, durationGrid); });
}

void CNoteSnapping::SnapBeginDuration(CMidiMeasure* measure, long beginGrid, long durationGrid) {
  if (measure != nullptr) SnapBeginDurationInMeasure(measure, beginGrid, durationGrid);
}

void CNoteSnapping::SnapBeginEnd(CMidi* midi, long beginGrid, long endGrid) {
  if (midi == nullptr) return;
  for (int i = 0; i < midi->GetNumParts(); ++i) SnapBeginEnd(midi->GetPart(i), beginGrid, endGrid);
}

void CNoteSnapping::SnapBeginEnd(CMidiPart* part, long beginGrid, long endGrid) {
  if (part == nullptr) return;
  for (int i = 0; i < part->GetNumTracks(false); ++i)
    SnapBeginEnd(part->GetTrack(static_cast<unsigned int>(i)), beginGrid, endGrid);
}

void CNoteSnapping::SnapBeginEnd(CMidiTrack* track, long beginGrid, long endGrid) {
  ForEachMeasure(track, [&](CMidiMeasure* m) { SnapBeginEndInMeasure(m, beginGrid, endGrid); });
}

void CNoteSnapping::SnapBeginEnd(CMidiMeasure* measure, long beginGrid, long endGrid) {
  if (measure != nullptr) SnapBeginEndInMeasure(measure, beginGrid, endGrid);
}

void CNoteSnapping::CutOverlappingNotes(CMidi* midi, bool equaliseChords) {
  if (midi == nullptr) return;
  for (int i = 0; i < midi->GetNumParts(); ++i) CutOverlappingNotes(midi->GetPart(i), equaliseChords);
}

void CNoteSnapping::CutOverlappingNotes(CMidiPart* part, bool equaliseChords) {
  if (part == nullptr) return;
  for (int i = 0; i < part->GetNumTracks(false); ++i)
    CutOverlappingNotes(part->GetTrack(static_cast<unsigned int>(i)), equaliseChords);
}

void CNoteSnapping::CutOverlappingNotes(CMidiTrack* track, bool equaliseChords) {
  ForEachMeasure(track, [&](CMidiMeasure* m) { CutOverlappingNotesInMeasure(m, equaliseChords); });
}

void CNoteSnapping::CutOverlappingNotes(CMidiMeasure* measure, bool equaliseChords) {
  if (measure != nullptr) CutOverlappingNotesInMeasure(measure, equaliseChords);
}

// Snapping one measure.

namespace {

// The measure's events without note ends and without notes that continue
// a tie chain.
std::list<CMidiTrackEvent*> WorkList(CMidiMeasure* measure) {
  // A separate list is needed because moving and removing notes changes the measure's own event
  // list during the walk. Events that are not notes stay in it, so controllers and the like are
  // snapped too. Leaving out continuing pieces also means that removing a whole chain leaves no
  // pointer to one of its later pieces in the list.
  std::list<CMidiTrackEvent*> work;
  for (CMidiTrackEvent* e : measure->GetEvents()) {
    if (e->GetStatus() == kNoteOff) continue;
    if (e->GetStatus() == kNoteOn && AsChainStart(e) == nullptr) continue;
    work.push_back(e);
  }
  return work;
}

}  // namespace

void CNoteSnapping::SnapBeginDurationInMeasure(CMidiMeasure* measure, long beginGrid, long durationGrid) {
  beginGrid = AtLeastOne(beginGrid);
  durationGrid = AtLeastOne(durationGrid);
  std::list<CMidiTrackEvent*> work = WorkList(measure);
  const long barStart = BarStart(measure);
  // The finer of the two grids is the base for detection; accepted groups are gone from work
  // before the loop starts, so their notes keep start and length.
  SnapArythmicBeginDurationInMeasure(measure, std::min(beginGrid, durationGrid), work);
  for (CMidiTrackEvent* e : work) {
    if (m_bSelectedOnly && !e->IsSelected()) continue;
    const long t = e->GetTime(MIDI_TIME_PLAYED);
    const long start = SnapToNearest(t, beginGrid);
    if (CMidiNote* note = AsChainStart(e)) {
      // The length is rounded on its own, independent of how far the start moved. On a grid of 120
      // in mode 2, a note at 50 with length 150 gets start 0 and length 120; snapping its end
      // instead would give 240.
      const long length = SnapDurationToGrid(note->GetTotalDuration(MIDI_TIME_PLAYED), durationGrid);
      // A length rounded down to nothing would leave a note that cannot sound, so the whole chain
      // is removed.
      if (length < 1)
        Remove(note);
      else
        Move(note, barStart + start, length);
    } else if (start != t) {
      // The undoable operation takes absolute time, SetTimes takes time within the measure and
      // sets the played and the display time alike. Events already on the grid are left out, so
      // they create no operation.
      if (m_pOperator != nullptr)
        e->OpChangeTime(m_pOperator, barStart + start);
      else
        e->SetTimes(start, start);
    }
  }
  // SetTimes changes times in place, so the order by time has to be restored once the walk is
  // done.
  measure->SortEvents();
}

void CNoteSnapping::SnapBeginEndInMeasure(CMidiMeasure* measure, long beginGrid, long endGrid) {
  beginGrid = AtLeastOne(beginGrid);
  endGrid = AtLeastOne(endGrid);
  std::list<CMidiTrackEvent*> work = WorkList(measure);
  const long barStart = BarStart(measure);
  SnapArythmicBeginEndInMeasure(measure, std::min(beginGrid, endGrid), work);
  for (CMidiTrackEvent* e : work) {
    if (m_bSelectedOnly && !e->IsSelected()) continue;
    const long t = e->GetTime(MIDI_TIME_PLAYED);
    const long start = SnapToNearest(t, beginGrid);
    if (CMidiNote* note = AsChainStart(e)) {
      // The end is rounded to the nearest grid point whatever m_nRoundingMode says. The unsnapped
      // start t is used for it, so the shift of the start does not carry over to the end.
      const long end = SnapToNearest(t + note->GetTotalDuration(MIDI_TIME_PLAYED), endGrid);
      const long length = end - start;
      // Start and end can meet: on a grid of 120 a note at 130 with length 40 has start 120 and
      // end 170, which also becomes 120, and is removed.
      if (length < 1)
        Remove(note);
      else
        Move(note, barStart + start, length);
    } else if (start != t) {
      if (m_pOperator != nullptr)
        e->OpChangeTime(m_pOperator, barStart + start);
      else
        e->SetTimes(start, start);
    }
  }
  measure->SortEvents();
}

// Arythmic groups.

void CNoteSnapping::SnapArythmicBeginDurationInMeasure(CMidiMeasure* measure, long grid,
                                                       std::list<CMidiTrackEvent*>& work) {
  if (!m_bDetectArythmicGroups || measure == nullptr) return;
  // The ratio is fixed at two thirds here. Entries in a group may be null for rests, and removal
  // from the list goes by pointer.
  for (const ArythmicGroup& group : DetectArythmicGroups(measure, 2, 3, grid))
    for (CMidiNote* note : group.notes)
      if (note != nullptr) work.remove(note);
}

CMidiNote* CNoteSnapping::FindNoteWithBaseLength(CMidiMeasure* measure, CMidiTrackEvent* after, long base) {
  if (measure == nullptr) return nullptr;
  const auto& events = measure->GetEvents();
  auto it = events.begin();
  if (after != nullptr) {
    // The search resumes behind the given event, so feeding each result back in visits the
    // matching notes once each, in the order of the measure.
    it = std::find(events.begin(), events.end(), after);
    if (it == events.end()) return nullptr;
    ++it;
  }
  for (; it != events.end(); ++it) {
    CMidiNote* note = AsChainStart(*it);
    if (note != nullptr && OnGrid(note->GetTotalDuration(MIDI_TIME_PLAYED), base)) return note;
  }
  return nullptr;
}

std::vector<CNoteSnapping::ArythmicGroup> CNoteSnapping::DetectArythmicGroups(CMidiMeasure* measure, int n, int m,
                                                                                long grid) {
  std::vector<ArythmicGroup> groups;
  if (measure == nullptr || m == 0) return groups;
  const long base = AtLeastOne(grid);
  // A base of 120 gives 2 * 120 / 3 = 80. A base of 1 would give 0 and is raised to 1.
  const long arythmicBase = AtLeastOne(n * base / m);
  // The candidates: notes whose lengths fit the arythmic grid.
  std::vector<CMidiNote*> candidates;
  for (CMidiNote* note = FindNoteWithBaseLength(measure, nullptr, arythmicBase); note != nullptr;
       note = FindNoteWithBaseLength(measure, note, arythmicBase))
    candidates.push_back(note);
  auto it = std::as_const(candidates).begin();
  const auto end = std::as_const(candidates).end();
  // The loop ends because DetectArythmicGroup moves the iterator past at least one note on each
  // call, also when it accepts nothing. A new early return there must keep that rule.
  while (it != end) {
    ArythmicGroup group = DetectArythmicGroup(it, end, n, m, base, arythmicBase);
    if (group.numerator > 0 && group.denominator > 0 && !group.notes.empty()) groups.push_back(group);
  }
  return groups;
}

CNoteSnapping::ArythmicGroup CNoteSnapping::DetectArythmicGroup(std::vector<CMidiNote*>::const_iterator& it,
                                                                std::vector<CMidiNote*>::const_iterator end, int n,
                                                                int m, long base, long arythmicBase) {
  // Grows a run from the note at the iterator until its length meets the base grid. With base 120,
  // arythmic base 80 and tolerance 3, notes of 80 at 0, 80 and 160 accumulate 80, 160 and 240; 240
  // is a multiple of 120, so the run closes. Their played 80 lies 0 from the arythmic grid and 40
  // from the base grid, so the run is accepted as n to m. A rejected run comes back with both
  // numbers still 0.
  ArythmicGroup group;
  if (it == end) return group;
  base = AtLeastOne(base);
  arythmicBase = AtLeastOne(arythmicBase);
  CMidiNote* first = *it;
  CMidiMeasure* measure = first->GetMeasure();
  const long time = first->GetTime(MIDI_TIME_PLAYED);
  group.start = time;
  long length = SnapDurationToGrid(first->GetTotalDuration(MIDI_TIME_PLAYED), arythmicBase);
  group.notes.push_back(first);
  group.lengths.push_back(length);
  long accumulated = length;
  ++it;

  // Off the grid, the group may begin with a rest after the previous note.
  if (!OnGrid(time, base)) {
    // Without an earlier note the rest is measured from the start of the bar.
    long previousEnd = 0;
    if (measure != nullptr) {
      if (auto* previous = dynamic_cast<CMidiNote*>(measure->GetLastEventForTime(time, kNoteOn, 0)))
        previousEnd = previous->GetTime(MIDI_TIME_PLAYED) + previous->GetDuration(MIDI_TIME_PLAYED);
    }
    const long gap = time - previousEnd;
    // The gap must be a real one that fits the arythmic grid; otherwise the first note is given up
    // as the start of a group, and the caller goes on with the next candidate.
    if (gap < 1 || !OnGrid(gap, arythmicBase) || (gap > -m_nTolerance && gap < m_nTolerance)) return group;
    const long rest = SnapDurationToGrid(gap, arythmicBase);
    if (rest >= 1) {
      // Notes and lengths are parallel, so the rest is put at the front of both, and the start
      // moves back by the same amount. A note of 80 at 80, with nothing before it, becomes a group
      // at 0 with 160 accumulated.
      group.notes.push_front(nullptr);
      group.lengths.insert(group.lengths.begin(), rest);
      group.start -= rest;
      accumulated += rest;
    }
  }

  for (;;) {
    // Two entries are the minimum: one long note that happens to end on the base grid is no group.
    if (OnGrid(accumulated, base) && group.notes.size() >= 2) break;
    if (it == end) break;
    CMidiNote* next = *it;
    // The gap is measured from where the snapped lengths say the run has got to, so small
    // deviations within the tolerance do not count as rests.
    const long gap = next->GetTime(MIDI_TIME_PLAYED) - (group.start + accumulated);
    if (!(gap > -m_nTolerance && gap < m_nTolerance)) {
      const long rest = SnapDurationToGrid(gap, arythmicBase);
      group.notes.push_back(nullptr);
      group.lengths.push_back(rest);
      accumulated += rest;
    }
    // The rest alone may have completed the run. Then the next note is not consumed: the loop test
    // ends the run, and the note can open the following group.
    if (OnGrid(accumulated, base) && group.notes.size() >= 2) continue;
    length = SnapDurationToGrid(next->GetTotalDuration(MIDI_TIME_PLAYED), arythmicBase);
    group.notes.push_back(next);
    group.lengths.push_back(length);
    accumulated += length;
    ++it;
  }

  long total = accumulated;
  if (!OnGrid(accumulated, base)) {
    // An incomplete run may end in a rest, which reaches to the next note or, if there is none, to
    // the end of the bar. After two notes of 80 from 0, a following note at 240 gives a rest of 80
    // and a total of 240.
    long next = measure != nullptr ? measure->GetMeasureDuration() : 0;
    if (measure != nullptr)
      if (CMidiTrackEvent* following = measure->GetNextEventForTime(group.start + accumulated, kNoteOn, 0))
        next = following->GetTime(MIDI_TIME_PLAYED);
    const long rest = SnapDurationToGrid(next - (group.start + accumulated), arythmicBase);
    if (rest < 1) return group;
    group.notes.push_back(nullptr);
    group.lengths.push_back(rest);
    total = accumulated + rest;
  }
  // A run none of whose notes was played nearer the arythmic grid than the
  // snapping grid (legato quarters at an eighth grid, straight eighths a
  // tick short) is not arythmic: it is snapped like any other. The played
  // lengths decide: the lengths rounded to the arythmic grid lie on it by
  // construction.
  bool arythmic = false;
  for (CMidiNote* note : group.notes)
    if (note != nullptr) {
      const long played = note->GetTotalDuration(MIDI_TIME_PLAYED);
      // The comparison is strict, and one such note is enough. A played length of 100 is 20 from
      // both 80 and 120 and does not count.
      if (GridDistance(played, arythmicBase) < GridDistance(played, base)) arythmic = true;
    }
  if (OnGrid(total, base) && arythmic) {
    group.numerator = n;
    group.denominator = m;
  }
  return group;
}

// Chords and overlaps.

void CNoteSnapping::CutOverlappingNotesInMeasure(CMidiMeasure* measure, bool equaliseChords) {
  std::vector<CMidiNote*> notes;
  for (CMidiTrackEvent* e : measure->GetEvents()) {
    if (e->GetStatus() != kNoteOn) continue;
    auto* note = dynamic_cast<CMidiNote*>(e);
    if (note == nullptr) continue;
    // A piece tied from a note in the same measure is already counted in that note's total
    // duration. A piece tied over from an earlier bar is kept.
    if (note->GetPrevTiedNote() != nullptr && note->GetPrevTiedNote()->GetMeasure() == measure) continue;
    notes.push_back(note);
  }
  std::vector<CMidiNote*> chord;
  long chordStart = 0;
  for (CMidiNote* note : notes) {
    const long t = note->GetTime(MIDI_TIME_PLAYED);
    // A chord is dealt with when the first note with a different start arrives, because that start
    // is the limit for its length. Starts must agree to the tick, so notes played slightly apart
    // form separate chords unless they were snapped before.
    if (!chord.empty() && t != chordStart) {
      long shortest = 0, longest = 0, sum = 0;
      for (size_t i = 0; i < chord.size(); ++i) {
        const long d = chord[i]->GetTotalDuration(MIDI_TIME_PLAYED);
        shortest = i == 0 ? d : std::min(shortest, d);
        longest = i == 0 ? d : std::max(longest, d);
        sum += d;
      }
      const long average = sum / static_cast<long>(chord.size());
      long chosen = longest;
      std::vector<CMidiNote*> remaining;
      // Lengths of 100, 110 and 120 become 100, 110 or 120 in modes 0, 2 and 1. Unselected notes
      // count in these figures even when only selected ones may be changed.
      if (equaliseChords && chord.size() >= 2) {
        chosen = m_nRoundingMode == 1 ? longest : m_nRoundingMode == 2 ? average : shortest;
        for (CMidiNote* c : chord) {
          if (m_bSelectedOnly && !c->IsSelected()) {
            remaining.push_back(c);
          } else if (chosen < 1) {
            // A removed note is not put into remaining, so the cutting step below cannot touch it
            // again.
            Remove(c);
          } else {
            SetLength(c, chosen);
            remaining.push_back(c);
          }
        }
      } else {
        remaining = chord;
      }
      // Without equalising, chosen is still the longest length, so one long note is enough to
      // trigger the cut. A chord at 0 with 130 chosen and the next start at 120 gets length 120.
      if (chordStart + chosen > t)
        for (CMidiNote* c : remaining)
          if (!m_bSelectedOnly || c->IsSelected()) SetLength(c, t - chordStart);
      chord.clear();
    }
    if (chord.empty()) chordStart = t;
    chord.push_back(note);
  }
  measure->SortEvents();
}
