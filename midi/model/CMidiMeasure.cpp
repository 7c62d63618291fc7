#include "midi/model/CMidiMeasure.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <typeinfo>
#include <vector>

#include "score-base/midi-link/CDrumData.h"
#include "score-base/midi-link/CMidiInstrument.h"
#include "midi/model/CInstrumentList.h"
#include "midi/model/CMidi.h"
#include "midi/model/CMidiChannelPressure.h"
#include "midi/model/CMidiControlEvent.h"
#include "midi/model/CMidiDurationEndEvent.h"
#include "midi/model/CMidiEvent.h"
#include "midi/model/CMidiEventStorage.h"
#include "midi/model/CMidiInstrumentNameText.h"
#include "midi/model/CMidiKeyPressure.h"
#include "midi/model/CMidiMetaKeySignature.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/CMidiProgramChange.h"
#include "midi/model/atoms/COpMidiMeasureDel.h"
#include "midi/model/CMidiNoteGroup.h"
#include "midi/model/CMidiPitchBend.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiRecalculator.h"
#include "midi/model/CMidiSystem.h"
#include "midi/model/CMidiTempo.h"
#include "midi/model/CMidiTrack.h"
#include "midi/model/CScore2Midi.h"
#include "midi/model/IMidiPlayback.h"
#include "midi/model/MidiComparers.h"
#include "midi/model/MidiEventAccess.h"
#include "midi/model/atoms/COpMidiMeasureIns.h"
#include "operations/CScoreOperator.h"
#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "midi/model/MidiModelShared.h"

namespace {

// Undo name of inserting a MIDI measure.
const unsigned int IDS_UNDO_INSERT_MEASURE = 44176;
const unsigned int IDS_UNDO_REMOVE_MEASURE = 44177;

const int CONTROLLER_VOLUME = 7;
const int CONTROLLER_PAN = 10;

CMidiNote* AsNote(CMidiTrackEvent* event) {
  return event->GetStatus() == STATUS_NOTE ? dynamic_cast<CMidiNote*>(event) : nullptr;
}

}  // namespace

bool MidiGroupComparer(const CMidiNoteGroup* a, const CMidiNoteGroup* b) {
  if (a->GetGroupType() != b->GetGroupType()) return a->GetGroupType() < b->GetGroupType();
  return a->GetAbsStartTime() < b->GetAbsStartTime();
}

CMidiMeasure::CMidiMeasure(unsigned int id)
    : CMidiRangeSelectionObject(id),
      m_pTrack(nullptr),
      m_pSystem(nullptr),
      m_nMinPitch(-1),
      m_nMaxPitch(-1),
      m_nVoiceFlags{0, 0, 0, 0},
      m_bRepeatLastMeasure(false) {}

CMidiMeasure::~CMidiMeasure() { RemoveAllEvents(true); }

CMeasure* CMidiMeasure::GetCorrespondingScoreMeasure() const {
  return dynamic_cast<CMeasure*>(GetCorrespondingScoreObject());
}

void CMidiMeasure::SetCorrespondingScoreMeasure(CMeasure* measure) { SetCorrespondingScoreObject(measure); }

void CMidiMeasure::ReorderScoreVoices(CScoreOperator* op) {
  if (CMeasure* measure = GetCorrespondingScoreMeasure()) measure->ReorderVoices(op, false, false);
}

CMidiTimeSignatureData CMidiMeasure::GetSignature() const {
  return m_pSystem == nullptr ? CMidiTimeSignatureData() : m_pSystem->GetSignature();
}

void CMidiMeasure::SetSignature(int numerator, int denominator, int clocks, int thirtySeconds) {
  if (m_pSystem != nullptr) m_pSystem->SetSignature(numerator, denominator, clocks, thirtySeconds);
}

long CMidiMeasure::GetMeasureDuration() const { return m_pSystem == nullptr ? 0 : m_pSystem->GetMeasureDuration(); }

long CMidiMeasure::GetBeatDuration() const { return m_pSystem == nullptr ? 0 : m_pSystem->GetBeatDuration(); }

long CMidiMeasure::GetMidiOffset(unsigned long scoreTime) const {
  return m_pSystem == nullptr ? 0 : m_pSystem->GetMidiOffset(scoreTime);
}

long CMidiMeasure::GetMidiDuration(unsigned long scoreDuration) const {
  return m_pSystem == nullptr ? 0 : m_pSystem->GetMidiDuration(scoreDuration);
}

void CMidiMeasure::StopPlaybackOnMidiChange() {
  if (m_pTrack != nullptr) m_pTrack->StopPlaybackOnMidiChange();
}

void CMidiMeasure::PlayStateEventRemoved(CMidiTrackEvent* event) {
  if (m_pTrack == nullptr || m_pTrack->GetPart() == nullptr) return;
  CMidi* midi = m_pTrack->GetPart()->GetMidi();
  if (midi == nullptr || midi->GetState() == nullptr) return;
  midi->GetState()->EventRemoved(event);
}

CMidiMeasure* CMidiMeasure::OpInsert(CScoreOperator* op, CMidiTrack* track, CMidiSystem* system) {
  op->BeginOperation(IDS_UNDO_INSERT_MEASURE);
  CMidiAtomOperation::Run(op, new COpMidiMeasureIns(track, system, op->GetNewID()));
  track->OpUpdateEOT(op, false);
  op->FinishOperation();
  return system->GetMeasureByTrack(track);
}

// Events.

int CMidiMeasure::FindEvent(const CMidiTrackEvent* event) const {
  int index = 0;
  for (const CMidiTrackEvent* e : m_Events) {
    if (e == event) return index;
    ++index;
  }
  return -1;
}

CMidiTrackEvent* CMidiMeasure::GetEventByID(unsigned int id) const {
  for (CMidiTrackEvent* event : m_Events)
    if (event->GetID() == id) return event;
  return nullptr;
}

namespace {

// Whether the event is of exactly that class, by its class's type_info
// object alone: no comparison of names. Where a module holds a copy of that
// object, an event of the class is taken for another one, which only sends
// it the general way.
template <class Event>
bool IsExactly(const CMidiTrackEvent* event) {
  return &typeid(*event) == &typeid(Event);
}

// The plain events a measure going with its whole track lets go without
// their destructors (see LetAllEventsGoWithTrack), by kind; kNotPlain for
// any other event. Told by the status and the exact class: a note read from
// a damaged file may carry another status.
enum Plain { kNotPlain, kBend, kControl, kProgram, kChannelPressure, kKeyPressure, kEnd, kNote };

}  // namespace

[[gnu::always_inline]] inline int CMidiMeasure::PlainKindOf(const CMidiTrackEvent* event) {
  if (event->m_pRare != nullptr) return kNotPlain;
  switch (event->GetStatus()) {
    case 0xE0: return IsExactly<CMidiPitchBend>(event) ? kBend : kNotPlain;
    case 0xB0:
      return IsExactly<CMidiControlEvent>(event) &&
                     static_cast<const CMidiControlEvent*>(event)->GetCorrespondingScoreControl() == nullptr
                 ? kControl
                 : kNotPlain;
    case 0xC0: return IsExactly<CMidiProgramChange>(event) ? kProgram : kNotPlain;
    case 0xD0: return IsExactly<CMidiChannelPressure>(event) ? kChannelPressure : kNotPlain;
    case 0xA0: return IsExactly<CMidiKeyPressure>(event) ? kKeyPressure : kNotPlain;
    case STATUS_NOTE_END: return IsExactly<CMidiDurationEndEvent>(event) ? kEnd : kNotPlain;
    case STATUS_NOTE:
      return IsExactly<CMidiNote>(event) && static_cast<const CMidiNote*>(event)->m_pRareNote == nullptr ? kNote
                                                                                                        : kNotPlain;
    default: return kNotPlain;
  }
}

bool CMidiMeasure::IsPlainNote(const CMidiNote* note) { return note->m_pRareNote == nullptr; }

[[gnu::always_inline]] inline void CMidiMeasure::NoteCounted(const CMidiTrackEvent* event, bool plain, bool add) {
  m_nCounted += add ? 1 : -1;
  m_bChanged = true;
  if (m_bMustVisit) return;
  if (!plain || event->m_pRare != nullptr || !event->IsUnlinked()) m_bMustVisit = true;
}

namespace {

[[gnu::always_inline]] inline void CountInstrumentUse(CMidiTrack* track, CMidiInstrument* instrument, bool note,
                                                      bool add) {
  if (add) {
    if (track->IncLastUsage(instrument, note)) return;
    if (note)
      track->IncNoteUsage(instrument);
    else
      track->IncUsage(instrument);
  } else {
    if (note)
      track->DecNoteUsage(instrument);
    else
      track->DecUsage(instrument);
  }
}

// Any other event, asked for its channel event. Kept apart so that the
// common kinds' count needs no frame of its own.
[[gnu::noinline]] void CountOtherEvent(CMidiTrack* track, CMidiMeasure* measure, const CMidiTrackEvent* event,
                                       bool add) {
  CMidiInstrument* instrument = GetEventInstrument(event);
  const int kind = CMidiMeasure::PlainKindOf(event);
  measure->NoteCounted(event, kind != kNotPlain, add);
  if (instrument != nullptr) CountInstrumentUse(track, instrument, event->GetStatus() == STATUS_NOTE, add);
}

// An event counted in its track's tables. The kinds a file's read makes
// most, a pitch bend, a note and its end, are told by their status and exact
// type without asking the event (the status alone does not do: a note read
// from a damaged file may carry a note end's status). A pitch bend is told
// first: a read counts most of its notes and ends as it lists them
// (ListReadNoteAtBack, AppendEndBehindLast), so that the bends are most of
// what a read counts here. Out of line, so that the callers keep only the
// going track's test, which is all an event's removal with its whole track
// asks. The measure notes each event counted for the model's going
// (NoteCounted).
[[gnu::noinline]] void CountInTrack(CMidiTrack* track, CMidiMeasure* measure, const CMidiTrackEvent* event, bool add) {
  const int status = event->GetStatus();
  CMidiInstrument* instrument;
  if (status == 0xE0 && IsExactly<CMidiPitchBend>(event)) {
    instrument = static_cast<const CMidiPitchBend*>(event)->GetInstrument();
    measure->NoteCounted(event, true, add);
  } else if (status == STATUS_NOTE && IsExactly<CMidiNote>(event)) {
    const auto* note = static_cast<const CMidiNote*>(event);
    instrument = note->GetInstrument();
    measure->NoteCounted(event, CMidiMeasure::IsPlainNote(note), add);
    if (add) measure->NoteEndPlace(event, note->GetEnd());
  } else if (status == STATUS_NOTE_END && IsExactly<CMidiDurationEndEvent>(event)) {
    measure->NoteCounted(event, true, add);
    if (add) measure->NoteEndPlace(static_cast<const CMidiDurationEndEvent*>(event)->GetMainDurationEvent(), event);
    return;
  } else {
    return CountOtherEvent(track, measure, event, add);
  }
  if (instrument != nullptr) CountInstrumentUse(track, instrument, status == STATUS_NOTE, add);
}

}  // namespace

void CMidiMeasure::CountEvent(CMidiTrackEvent* event, bool add) {
  if (m_pTrack == nullptr || m_pTrack->IsGoing()) return;
  CountInTrack(m_pTrack, this, event, add);
}

CMidiMeasure::EventList::iterator CMidiMeasure::Find(const CMidiTrackEvent* event) {
  return event != nullptr && event->m_pListedIn == this ? m_Events.At(const_cast<CMidiTrackEvent*>(event)) : m_Events.end();
}

void CMidiMeasure::ListAt(EventList::iterator place, CMidiTrackEvent* event) {
  m_Events.insert(place, event);
  event->m_pListedIn = this;
}

void CMidiMeasure::Unlist(EventList::iterator place) {
  CMidiTrackEvent* event = *place;
  if (event == m_pLastPlaced) m_pLastPlaced = nullptr;
  if (!m_TailRanks.empty()) m_TailRanks.clear();
  event->m_pListedIn = nullptr;
  m_Events.erase(place);
}

CMidiMeasure::EventList::iterator CMidiMeasure::UpperPlace(const CMidiTrackEvent* event) {
  auto comesBefore = [event](const CMidiTrackEvent* other) { return MidiTrackEventComparerSameSystem(event, other); };
  if (m_Events.empty() || !comesBefore(m_Events.back())) return m_Events.end();
  if (m_pLastPlaced != nullptr) {
    EventList::iterator last = m_Events.At(m_pLastPlaced), next = std::next(last);
    if (!comesBefore(m_pLastPlaced) && next != m_Events.end() && comesBefore(*next)) return next;
  }
  EventList::iterator tail = TailPlace(event);
  if (tail != m_Events.end()) return tail;
  // From the front past the events that do not come after it, from the
  // back past those that do, a step each in turn: the first to arrive
  // gives the place.
  EventList::iterator front = m_Events.begin(), back = std::prev(m_Events.end());
  while (true) {
    if (comesBefore(*front)) return front;
    if (back == m_Events.begin() || !comesBefore(*std::prev(back))) return back;
    ++front;
    --back;
  }
}

CMidiMeasure::EventList::iterator CMidiMeasure::TailPlace(const CMidiTrackEvent* event) {
  const long time = event->GetTime(MIDI_TIME_PLAYED);
  if (m_Events.empty() || time != m_Events.back()->GetTime(MIDI_TIME_PLAYED)) return m_Events.end();
  if (m_TailRanks.empty() || m_nTailTime != time) {
    // Gathered once for this time, from the back: the first of a rank is
    // the last one met.
    m_TailRanks.clear();
    m_nTailTime = time;
    for (auto it = m_Events.rbegin(); it != m_Events.rend() && (*it)->GetTime(MIDI_TIME_PLAYED) == time; ++it) {
      RankPlaces& places = m_TailRanks[MidiEventRankKey(*it)];
      if (places.last == nullptr) places.last = *it;
      places.first = *it;
    }
  }
  auto comesBefore = [event](const CMidiTrackEvent* other) { return MidiTrackEventComparerSameSystem(event, other); };
  // Behind the last event ranking no later than it, else before the first
  // event of the time.
  auto above = m_TailRanks.upper_bound(MidiEventRankKey(event));
  EventList::iterator place = above != m_TailRanks.begin() ? std::next(m_Events.At(std::prev(above)->second.last))
                                                           : m_Events.At(m_TailRanks.begin()->second.first);
  const bool fits = place != m_Events.end() && comesBefore(*place) &&
                    (place == m_Events.begin() || !comesBefore(*std::prev(place)));
  return fits ? place : m_Events.end();
}

void CMidiMeasure::NoteTailPlace(CMidiTrackEvent* event) {
  if (m_TailRanks.empty()) return;
  const long time = event->GetTime(MIDI_TIME_PLAYED);
  if (time != m_nTailTime || m_Events.back()->GetTime(MIDI_TIME_PLAYED) != time) {
    // Listed at another time: the ranks are gathered again when needed.
    if (time > m_nTailTime) m_TailRanks.clear();
    return;
  }
  RankPlaces& places = m_TailRanks[MidiEventRankKey(event)];
  if (places.first == nullptr) places.first = event;
  places.last = event;
}

CMidiMeasure::EventList::iterator CMidiMeasure::LowerPlace(EventList::iterator from, const CMidiTrackEvent* event) {
  auto goesBefore = [event](const CMidiTrackEvent* other) { return MidiTrackEventComparerSameSystem(other, event); };
  EventList::iterator front = from, back = m_Events.end();
  while (front != back) {
    if (!goesBefore(*front)) return front;
    ++front;
    if (front == back) break;
    if (goesBefore(*std::prev(back))) return back;
    --back;
  }
  return front;
}

namespace {

// Whether the event ranks as a note does in a measure's order (the rank key
// of MidiEventRankKey), told by its status and, for a controller of its
// exact class, its number, without the key's virtual calls: a note, a key
// or channel pressure, a pitch bend, or a controller other than the sustain
// pedal (64), whose rank goes by its value.
bool RanksAsNote(const CMidiTrackEvent* event) {
  switch (event->GetStatus()) {
    case STATUS_NOTE:
    case 0xA0:
    case 0xD0:
    case 0xE0: return true;
    case 0xB0:
      return IsExactly<CMidiControlEvent>(event) &&
             static_cast<const CMidiControlEvent*>(event)->GetControllerNumber() != 64;
    default: return false;
  }
}

}  // namespace

bool CMidiMeasure::InsertEvent(CMidiTrackEvent* event) {
  if (event->InsertSelfToMeasure(this)) return true;
  ListEvent(event);
  return true;
}

void CMidiMeasure::ListEvent(CMidiTrackEvent* event) {
  if (event->m_pListedIn == this) return;
  // Apart from the common case below, so that the common case needs no
  // frame of its own.
  auto listInOrder = [this](CMidiTrackEvent* listed) __attribute__((noinline)) {
    if (listed == m_pBehindEvent) {
      // Placed as SortEvent(listed, m_pBehindPlace) would place it.
      EventList::iterator place = LowerPlace(std::next(m_Events.At(m_pBehindPlace)), listed);
      m_pBehindEvent = m_pBehindPlace = nullptr;
      if (!m_TailRanks.empty()) m_TailRanks.clear();
      ListAt(place, listed);
      CountEvent(listed, true);
      return;
    }
    // An event ranking as a note does at the time of the last listed event,
    // when that one is no meta event: only an end of track ranks later than
    // a note, so UpperPlace would place it at the back. Told apart without
    // the comparer's call (a file's read lists a chord's further notes and
    // the pitch bends and controllers at a note's time so). The list is not
    // empty here: the event is behind a listed one, or no later than the
    // last.
    const CMidiTrackEvent* last = m_Events.back();
    if (RanksAsNote(listed) && last->GetStatus() != STATUS_META &&
        listed->GetTime(MIDI_TIME_PLAYED) == last->GetTime(MIDI_TIME_PLAYED)) {
      ListAt(m_Events.end(), listed);
      NoteTailPlace(listed);
      CountEvent(listed, true);
      return;
    }
    // The list is kept in order: the event goes in at its place, behind the
    // events that compare equal to it.
    EventList::iterator place = UpperPlace(listed);
    bool atEnd = place == m_Events.end();
    ListAt(place, listed);
    if (!atEnd) m_pLastPlaced = listed;
    NoteTailPlace(listed);
    CountEvent(listed, true);
  };
  if (event == m_pBehindEvent) {
    if (m_pBehindPlace != m_Events.back()) {
      listInOrder(event);
      return;
    }
    // Behind the last event (a note's end entering behind its note, as a
    // file's read makes it): at the end, where the walk from the place after
    // it stops at once.
    m_pBehindEvent = m_pBehindPlace = nullptr;
    if (!m_TailRanks.empty()) m_TailRanks.clear();
    ListAt(m_Events.end(), event);
    CountEvent(event, true);
    return;
  }
  // Events mostly arrive in time order: one later than the last listed one
  // goes behind it, where UpperPlace would put it (the order compares times
  // before ranks), without its rank asked.
  if (m_Events.empty() || event->GetTime(MIDI_TIME_PLAYED) > m_Events.back()->GetTime(MIDI_TIME_PLAYED)) {
    ListAt(m_Events.end(), event);
    NoteTailPlace(event);
    CountEvent(event, true);
    return;
  }
  listInOrder(event);
}

bool CMidiMeasure::InsertEventBehind(CMidiTrackEvent* event, CMidiTrackEvent* after) {
  if (after == nullptr || after->m_pListedIn != this || event->GetMeasure() != nullptr) {
    InsertEvent(event);
    if (event->GetMeasure() == this) SortEvent(event, after);
    return true;
  }
  m_pBehindEvent = event;
  m_pBehindPlace = after;
  InsertEvent(event);
  m_pBehindEvent = m_pBehindPlace = nullptr;
  return true;
}

bool CMidiMeasure::AppendEndBehindLast(CMidiDurationEndEvent* end, const CMidiTrackEvent* main) {
  if (m_Events.empty() || m_Events.back() != main || end->m_pMeasure != nullptr || end->m_pListedIn != nullptr ||
      end->GetStatus() != STATUS_NOTE_END || end->GetMainDurationEvent() != main)
    return false;
  // What InsertEventBehind(end, main) does through the end's
  // InsertSelfToMeasure and ListEvent's path for an event behind the last
  // one, and what CountInTrack does for an exact end event: the new end
  // has no link and nothing rare, and stands in its note's measure.
  NoteTouched(main);
  end->m_pMeasure = this;
  if (!m_TailRanks.empty()) m_TailRanks.clear();
  ListAt(m_Events.end(), end);
  if (m_pTrack != nullptr && !m_pTrack->IsGoing()) NoteCounted(end, true, true);
  return true;
}

namespace {

// Whether an event that ranks as a note does (a note, a pitch bend) stands
// at the back of the list by its order, which compares times, then ranks:
// such an event ranks behind every event but an end of track, so it goes
// behind the last event when it is later, or at its time when that event is
// no meta event (an end of track is one; the other meta events, which rank
// as a note does, are left to the general path, as rare as they are at a
// note's time).
bool BackIsThePlaceOf(const CMidiEventChain& events, const CMidiTrackEvent* event) {
  if (events.empty()) return true;
  const CMidiTrackEvent* last = events.back();
  const long time = event->GetTime(MIDI_TIME_PLAYED), lastTime = last->GetTime(MIDI_TIME_PLAYED);
  return time > lastTime || (time == lastTime && last->GetStatus() != STATUS_META);
}

}  // namespace

bool CMidiMeasure::ListReadNoteAtBack(CMidiNote* note) {
  if (note->m_pListedIn != nullptr || note == m_pBehindEvent || note->GetStatus() != STATUS_NOTE ||
      !IsExactly<CMidiNote>(note))
    return false;
  if (!BackIsThePlaceOf(m_Events, note)) return false;
  // Where ListEvent lists an event later than the last one, or UpperPlace
  // answers "at the end" (which leaves m_pLastPlaced as it is), and what
  // CountInTrack does for an exact note.
  note->m_pMeasure = this;
  ListAt(m_Events.end(), note);
  NoteTailPlace(note);
  if (m_pTrack == nullptr || m_pTrack->IsGoing()) return true;
  NoteCounted(note, IsPlainNote(note), true);
  NoteEndPlace(note, note->GetEnd());
  if (CMidiInstrument* instrument = note->GetInstrument()) CountInstrumentUse(m_pTrack, instrument, true, true);
  return true;
}

[[gnu::always_inline]] inline void CMidiMeasure::ListReadOtherAtBack(CMidiEvent* event, bool plain) {
  event->m_pMeasure = this;
  ListAt(m_Events.end(), event);
  NoteTailPlace(event);
  if (m_pTrack == nullptr || m_pTrack->IsGoing()) return;
  NoteCounted(event, plain, true);
  if (CMidiInstrument* instrument = event->GetInstrument()) CountInstrumentUse(m_pTrack, instrument, false, true);
}

bool CMidiMeasure::ListReadBendAtBack(CMidiPitchBend* bend) {
  if (bend->m_pMeasure != nullptr || bend->m_pListedIn != nullptr || bend == m_pBehindEvent ||
      bend->GetStatus() != 0xE0 || !IsExactly<CMidiPitchBend>(bend))
    return false;
  // A bend ranks as a note does.
  if (!BackIsThePlaceOf(m_Events, bend)) return false;
  // Where ListEvent lists an event later than the last one, or one ranking
  // as a note at the last one's time, and what CountInTrack does for an
  // exact bend.
  ListReadOtherAtBack(bend, true);
  return true;
}

// Out of line: a read makes far fewer controllers than bends, and inlined
// into the reader's loop beside the bend's entry it made the compiler call
// the loop's other small steps out of line instead, at a cost for every
// event.
[[gnu::noinline]] bool CMidiMeasure::ListReadControlAtBack(CMidiControlEvent* control) {
  if (control->m_pMeasure != nullptr || control->m_pListedIn != nullptr || control == m_pBehindEvent ||
      control->GetStatus() != 0xB0 || !IsExactly<CMidiControlEvent>(control))
    return false;
  // A sustain pedal ranks by its value, before a note: the back is its place
  // only when it is later than the last event (the order compares times
  // before ranks). Any other controller ranks as a note does.
  if (control->GetControllerNumber() == 64) {
    if (!m_Events.empty() && control->GetTime(MIDI_TIME_PLAYED) <= m_Events.back()->GetTime(MIDI_TIME_PLAYED))
      return false;
  } else if (!BackIsThePlaceOf(m_Events, control)) {
    return false;
  }
  // Listed as ListReadBendAtBack lists a bend, and counted as CountInTrack
  // counts an exact controller (PlainKindOf): one that a score object
  // renders is no plain event, and its measure is visited when it goes.
  ListReadOtherAtBack(control, control->GetCorrespondingScoreControl() == nullptr);
  return true;
}

void CMidiMeasure::EnterPieceAsRead(CMidiTrackEvent* piece) {
  piece->CMidiTrackEvent::InsertSelfToMeasure(this);
  if (!m_TailRanks.empty()) m_TailRanks.clear();
}

bool CMidiMeasure::RemoveEvent(CMidiTrackEvent* event, bool deleteEvent) {
  if (event->RemoveSelfFromMeasure(this, deleteEvent)) return true;
  if (event->m_pListedIn != this) return true;
  UnlistEvent(event);
  if (deleteEvent) delete event;
  return true;
}

void CMidiMeasure::UnlistEvent(CMidiTrackEvent* event) {
  auto it = Find(event);
  if (it == m_Events.end()) return;
  PlayStateEventRemoved(event);
  Unlist(it);
  CountEvent(event, false);
}

namespace {

// Whether the event's RemoveSelfFromMeasure(measure, true), for the measure
// it names, does no more than CMidiTrackEvent's: unlist it and delete it.
// Notes do more only while in note groups; meta events (the tempo, the end
// of track, the signature among them) are left to their own. The channel
// events other than notes and system-exclusive events have none of their
// own; a note's end has none either, but a note read from a damaged file
// may carry a note end's status, so the status alone does not tell those
// two apart.
bool LeavesAsItsBaseDoes(const CMidiTrackEvent* event) {
  const int status = event->GetStatus();
  if (status >= 0xA0 && status < 0xFF) return true;
  if (status == STATUS_NOTE && IsExactly<CMidiNote>(event))
    return !static_cast<const CMidiNote*>(event)->HasNoteGroups();
  if (status == STATUS_NOTE_END) return IsExactly<CMidiDurationEndEvent>(event);
  return false;
}

// The last of an event's destruction once the work of its own classes'
// destructors is done: the score objects that name it, or that it names,
// are unlinked as its CMidiSyncObject part's destructor does it, and its
// memory goes back to the storage. Event is its exact class. Inline in
// every case of RemoveAllEvents, whose loop it is most of.
template <class Event>
[[gnu::always_inline]] inline void LetGoOf(CMidiTrackEvent* event) {
  if (!event->IsUnlinked()) event->CMidiSyncObject::~CMidiSyncObject();
  CMidiEventStorage::Release(event, sizeof(Event));
}

// The classes RemoveAllEvents lets go of without their destructors, at the
// sizes their members make on a 64-bit build. A class that grows has a
// member more: should it own anything (a container, a string, a pointer it
// deletes), the direct path below must release it as the destructor does,
// or send events that hold it the general way. Check that, then set the
// new size here.
static_assert(sizeof(void*) != 8 || sizeof(CMidiNote) == 144, "CMidiNote changed: see RemoveAllEvents");
static_assert(sizeof(void*) != 8 || sizeof(CMidiPitchBend) == 88, "CMidiPitchBend changed: see RemoveAllEvents");
static_assert(sizeof(void*) != 8 || sizeof(CMidiControlEvent) == 112, "CMidiControlEvent changed: see RemoveAllEvents");
static_assert(sizeof(void*) != 8 || sizeof(CMidiDurationEndEvent) == 88,
              "CMidiDurationEndEvent changed: see RemoveAllEvents");
static_assert(sizeof(void*) != 8 || sizeof(CMidiProgramChange) == 88, "CMidiProgramChange changed: see RemoveAllEvents");
static_assert(sizeof(void*) != 8 || sizeof(CMidiChannelPressure) == 88,
              "CMidiChannelPressure changed: see RemoveAllEvents");
static_assert(sizeof(void*) != 8 || sizeof(CMidiKeyPressure) == 88, "CMidiKeyPressure changed: see RemoveAllEvents");

}  // namespace

void CMidiMeasure::RemoveAllEvents(bool deleteEvents) {
  RemoveAllGroups();
  // The events deleted here lie in a few blocks of the event storage when a
  // file's read made them: each block's shared count is stepped once for
  // the run of them.
  CMidiEventStorage::CDeletions deletions;
  if (deleteEvents && m_pTrack != nullptr && m_pTrack->IsGoing()) {
    LetAllEventsGoWithTrack();
    return;
  }
  // From the front, in the order a read made them in: their memory is then
  // read in order. The event a few places on is asked for ahead (its first
  // lines, which its removal reads) for events the allocator made one by
  // one, which lie apart. The front is read anew each time, as an event
  // that leaves may take others (a note its end event) along.
  while (!m_Events.empty()) {
    CMidiTrackEvent* event = m_Events.front();
    CMidiTrackEvent* ahead = event;
    for (int k = 0; k < 4 && ahead != nullptr; ++k) ahead = ahead->m_pNextListed;
    if (ahead != nullptr) {
      __builtin_prefetch(ahead);
      __builtin_prefetch(reinterpret_cast<const char*>(ahead) + 64);
    }
    // An event that no longer names this measure is taken out here, so that
    // the loop always ends.
    if (!event->RemoveSelfFromMeasure(this, deleteEvents)) {
      Unlist(m_Events.At(event));
      CountEvent(event, false);
      if (deleteEvents) delete event;
    }
  }
}

void CMidiMeasure::LetAllEventsGoWithTrack() {
  // The track's usage tables go with it (CountEvent does nothing now) and
  // nothing is placed here again: the hints for placing events go once.
  m_pLastPlaced = nullptr;
  m_TailRanks.clear();
  IMidiState* state = nullptr;
  if (m_pTrack->GetPart() != nullptr && m_pTrack->GetPart()->GetMidi() != nullptr)
    state = m_pTrack->GetPart()->GetMidi()->GetState();
  // Nothing of a going track's events outlives it but what they name
  // outside the model. A pitch bend, a controller with no score control, a
  // program change, a channel or key pressure, a note with no rare parts
  // (no added-note links, no note groups) and a note's end, of exactly
  // those classes and with no rare parts of their own (no automatic group,
  // no view rectangles), own nothing else: their destructors would only
  // hand the instrument's use to the track's batch, clear a tied
  // neighbour's link to a note, forget an end in its note, remove a note's
  // end, and unlink the score objects. letGo does that in the same order,
  // and the memory goes back without the chain of destructors.
  // The use goes to the batch as CUseRelease::Take hands it, written out
  // here: the compiler keeps Take a call of its own, which costs as much
  // again as its work.
  CMidiEvent::CUseRelease* uses = CMidiEvent::CUseRelease::Current();
  // A measure of plain events of a model that goes as its read left it:
  // its events go in one step, with the model's blocks, unread. What their
  // going would have done to anything outside them is only their
  // instruments' uses, which the track gives back for them once its
  // measures are gone, as its tables counted them (CMidiTrack's
  // destructor).
  CMidi* midi = m_pTrack->GetPart() != nullptr ? m_pTrack->GetPart()->GetMidi() : nullptr;
  if (m_bGoesWhole && !m_bChanged && !m_bMustVisit && state == nullptr && uses != nullptr && midi != nullptr) {
    m_pTrack->m_bMeasureGoneWhole = true;
    midi->m_nGoneWhole += static_cast<long>(m_Events.size());
    m_Events.forget();
    return;
  }
  auto giveBackInstrument = [uses](CMidiEvent* event, bool note) __attribute__((always_inline)) {
    CMidiInstrument* instrument = event->m_pInstrument;
    if (uses == nullptr) {
      event->ReleaseInstrument();
    } else if (instrument != nullptr) {
      CMidiEvent::CUseRelease::Taken* taken = uses->m_pLast;
      if (taken == nullptr || taken->m_pInstrument != instrument) taken = uses->Entry(instrument);
      ++taken->m_nUses;
      if (note) ++taken->m_nNoteUses;
    }
  };
  // Which of those the event is; kNotPlain for any other event.
  auto plainKind = [](const CMidiTrackEvent* event)
                       __attribute__((always_inline)) { return static_cast<Plain>(PlainKindOf(event)); };
  // Whether a note's end is a plain end listed in the measure it names, of
  // this track: it then leaves with that measure (this one or a later one
  // of the track), once its note has let it go.
  auto endLeavesWithItsMeasure = [this](const CMidiDurationEndEvent* end) __attribute__((always_inline)) {
    const CMidiMeasure* measure = end->GetMeasure();
    return measure != nullptr && measure->m_pTrack == m_pTrack && end->m_pListedIn == measure &&
           end->m_pRare == nullptr && end->GetStatus() == STATUS_NOTE_END && IsExactly<CMidiDurationEndEvent>(end);
  };
  // Whether the note's going removes or deletes its end now (which may
  // read a list, or tell a view of the end).
  auto takesItsEnd = [&endLeavesWithItsMeasure](const CMidiNote* note) __attribute__((always_inline)) {
    const CMidiDurationEndEvent* end = note->GetEnd();
    return end != nullptr && end->GetMainDurationEvent() == note && !endLeavesWithItsMeasure(end);
  };
  auto letGo = [&](CMidiTrackEvent* event, Plain kind) __attribute__((always_inline)) {
    switch (kind) {
      case kBend:
        giveBackInstrument(static_cast<CMidiPitchBend*>(event), false);
        LetGoOf<CMidiPitchBend>(event);
        return;
      case kControl:
        giveBackInstrument(static_cast<CMidiControlEvent*>(event), false);
        LetGoOf<CMidiControlEvent>(event);
        return;
      case kProgram:
        giveBackInstrument(static_cast<CMidiProgramChange*>(event), false);
        LetGoOf<CMidiProgramChange>(event);
        return;
      case kChannelPressure:
        giveBackInstrument(static_cast<CMidiChannelPressure*>(event), false);
        LetGoOf<CMidiChannelPressure>(event);
        return;
      case kKeyPressure:
        giveBackInstrument(static_cast<CMidiKeyPressure*>(event), false);
        LetGoOf<CMidiKeyPressure>(event);
        return;
      case kEnd: {
        auto* end = static_cast<CMidiDurationEndEvent*>(event);
        if (CMidiDurationEvent* main = end->GetMainDurationEvent()) main->ForgetEnd(end);
        LetGoOf<CMidiDurationEndEvent>(event);
        return;
      }
      case kNote: {
        auto* note = static_cast<CMidiNote*>(event);
        if (note->m_pPrevTied != nullptr && note->m_pPrevTied->m_pNextTied == note) note->m_pPrevTied->m_pNextTied = nullptr;
        if (note->m_pNextTied != nullptr && note->m_pNextTied->m_pPrevTied == note) note->m_pNextTied->m_pPrevTied = nullptr;
        giveBackInstrument(note, true);
        CMidiDurationEndEvent* end = note->GetEnd();
        if (end != nullptr && end->GetMainDurationEvent() == note) {
          end->SetMainEvent(nullptr);
          // A plain end listed in its measure of this track leaves with
          // that measure's events.
          if (end->GetMeasure() == nullptr)
            delete end;
          else if (!endLeavesWithItsMeasure(end))
            end->RemoveSelf();
        }
        LetGoOf<CMidiNote>(event);
        return;
      }
      case kNotPlain: return;
    }
  };
  // From the front, in the order a read made them in: their memory is then
  // read in order. A read's events lie one after the other in their track's
  // blocks, in the order of the list, and a step of the walk moves about
  // 120 bytes on: the memory kAheadBytes on (some twelve events) is asked
  // for by its address, two lines a step, so that it comes in while the
  // walk deals with the events before it, and no step waits for an event
  // to learn where the next one lies (past a block's end the request
  // fetches memory nobody reads; a request never faults, whatever lies
  // there). The event four places on is asked for
  // too (its first lines, which its going reads) for events the allocator
  // made one by one, which lie apart.
  //
  // A plain event that names this measure, that no score object or playback
  // state is to hear of (it is unlinked and the model has no state) and
  // whose going takes no other event out of a list, goes without leaving
  // the list: its going reads and writes no list. `gone` counts those at the
  // list's front; they leave it in one step (drop_front) before anything
  // that may read the list (the state, a score object told of its event,
  // an event leaving by itself) and at the end. Any other event leaves as
  // the list's first, as the measure's removal of it would take it out.
  auto fourOn = [](CMidiTrackEvent* event) {
    for (int k = 0; k < 4 && event != nullptr; ++k) event = event->m_pNextListed;
    return event;
  };
  constexpr std::uintptr_t kAheadBytes = 1536;
  std::size_t gone = 0;
  CMidiTrackEvent* event = m_Events.front();
  CMidiTrackEvent* ahead = fourOn(event);
  while (event != nullptr) {
    const std::uintptr_t further = reinterpret_cast<std::uintptr_t>(event) + kAheadBytes;
    __builtin_prefetch(reinterpret_cast<const void*>(further));
    __builtin_prefetch(reinterpret_cast<const void*>(further + 64));
    if (ahead != nullptr) {
      __builtin_prefetch(ahead);
      __builtin_prefetch(reinterpret_cast<const char*>(ahead) + 64);
      ahead = ahead->m_pNextListed;
    }
    CMidiTrackEvent* next = event->m_pNextListed;
    const Plain kind = event->m_pMeasure == this ? plainKind(event) : kNotPlain;
    const bool quiet = kind != kNotPlain && state == nullptr && event->IsUnlinked() &&
                       (kind != kNote || !takesItsEnd(static_cast<CMidiNote*>(event)));
    if (quiet) {
      // A channel event other than a note whose use goes to the batch is
      // read no more once it goes: its memory is left as it is, unwritten,
      // so that nothing need be written back from it. Without a batch its
      // instrument's use is given back by the event itself, which asks
      // whether it is still in a measure.
      if (uses == nullptr || kind == kEnd || kind == kNote) event->m_pMeasure = nullptr;
      letGo(event, kind);
      ++gone;
      event = next;
      continue;
    }
    m_Events.drop_front(event, gone);
    gone = 0;
    if (kind != kNotPlain || (event->m_pMeasure == this && LeavesAsItsBaseDoes(event))) {
      // Its removal's steps: the playback state hears of it first, as it
      // would from UnlistEvent.
      event->m_pMeasure = nullptr;
      if (state != nullptr) state->EventRemoved(event);
      event->m_pListedIn = nullptr;
      m_Events.erase(m_Events.begin());
      if (kind != kNotPlain)
        letGo(event, kind);
      else
        delete event;
    } else if (!event->RemoveSelfFromMeasure(this, true)) {
      // An event that no longer names this measure is taken out here, so
      // that the loop always ends.
      Unlist(m_Events.At(event));
      delete event;
    }
    // An event that left by itself may have taken others along.
    event = m_Events.front();
    ahead = fourOn(event);
  }
  m_Events.drop_front(nullptr, gone);
}

// Order.

template <class Less>
void CMidiMeasure::StableSort(Less less) {
  std::vector<CMidiTrackEvent*> events(m_Events.begin(), m_Events.end());
  std::stable_sort(events.begin(), events.end(), less);
  m_Events.assign(events.begin(), events.end());
  for (CMidiTrackEvent* event : m_Events) event->m_pListedIn = this;
  m_pLastPlaced = nullptr;
  m_TailRanks.clear();
}

void CMidiMeasure::SortEvents() { StableSort(MidiTrackEventComparerSameSystem); }

void CMidiMeasure::SortEventsByDisplayTime() { StableSort(MidiTrackEventComparerSameSystemByDisplayTime); }

void CMidiMeasure::SortByTime(MidiTimeType type) {
  if (type == MIDI_TIME_DISPLAY)
    SortEventsByDisplayTime();
  else
    SortEvents();
}

void CMidiMeasure::SortEvent(CMidiTrackEvent* event, CMidiTrackEvent* after) {
  auto it = Find(event);
  if (it != m_Events.end()) Unlist(it);
  EventList::iterator from = m_Events.begin();
  if (after != nullptr) {
    from = Find(after);
    if (from == m_Events.end()) {
      ListAt(m_Events.end(), event);
      return;
    }
    ++from;
  }
  // Past every event that is placed before the moved one.
  ListAt(LowerPlace(from, event), event);
  if (event->IsDurationEvent()) {
    CMidiTrackEvent* end = GetEventEndEvent(event);
    if (end != nullptr && end != event && end->GetMeasure() == this) SortEvent(end, event);
  }
}

void CMidiMeasure::MoveNoteEnd(CMidiDurationEndEvent* end, CMidiTrackEvent* start) {
  if (end->m_pListedIn != this || start->m_pListedIn != this || end->GetStatus() != STATUS_NOTE_END) {
    SortEvent(end, start);
    return;
  }
  Unlist(m_Events.At(end));
  // LowerPlace's walk from both ends: an event goes before the end exactly
  // when it is earlier, since no rank is below an end's.
  const long time = end->GetTime(MIDI_TIME_PLAYED);
  auto goesBefore = [time](const CMidiTrackEvent* other) { return other->GetTime(MIDI_TIME_PLAYED) < time; };
  EventList::iterator front = std::next(m_Events.At(start)), back = m_Events.end(), place = back;
  for (;;) {
    if (front == back) {
      place = front;
      break;
    }
    if (!goesBefore(*front)) {
      place = front;
      break;
    }
    ++front;
    if (front == back) {
      place = front;
      break;
    }
    if (goesBefore(*std::prev(back))) {
      place = back;
      break;
    }
    --back;
  }
  ListAt(place, end);
}

// Navigation.

namespace {

bool Matches(const CMidiTrackEvent* event, int type, int subtype) {
  return event->GetStatus() == type && event->GetEventSubType() == subtype;
}

}  // namespace

CMidiTrackEvent* CMidiMeasure::GetNextEvent(const CMidiTrackEvent* after) const {
  if (after == nullptr) return m_Events.empty() ? nullptr : m_Events.front();
  if (after->m_pListedIn != this) return nullptr;
  return after->m_pNextListed;
}

CMidiTrackEvent* CMidiMeasure::GetNextEvent(const CMidiTrackEvent* after, int type, int subtype) const {
  CMidiTrackEvent* event = GetNextEvent(after);
  while (event != nullptr && !Matches(event, type, subtype)) event = GetNextEvent(event);
  return event;
}

CMidiTrackEvent* CMidiMeasure::GetPrevEvent(const CMidiTrackEvent* before) const {
  if (before == nullptr) return m_Events.empty() ? nullptr : m_Events.back();
  if (before->m_pListedIn != this) return nullptr;
  return before->m_pPrevListed;
}

CMidiTrackEvent* CMidiMeasure::GetPrevEvent(const CMidiTrackEvent* before, int type, int subtype) const {
  CMidiTrackEvent* event = GetPrevEvent(before);
  while (event != nullptr && !Matches(event, type, subtype)) event = GetPrevEvent(event);
  return event;
}

CMidiTrackEvent* CMidiMeasure::GetLastEventForTime(long time, MidiTimeType timeType) const {
  CMidiTrackEvent* found = nullptr;
  for (CMidiTrackEvent* event : m_Events)
    if (event->GetTime(timeType) < time) found = event;
  return found;
}

CMidiTrackEvent* CMidiMeasure::GetLastEventForTime(long time, int type, int subtype) const {
  for (auto it = m_Events.rbegin(); it != m_Events.rend(); ++it)
    if (Matches(*it, type, subtype) && (*it)->GetTime(MIDI_TIME_PLAYED) < time) return *it;
  return nullptr;
}

CMidiTrackEvent* CMidiMeasure::GetNextEventForTime(long time, MidiTimeType timeType) const {
  for (CMidiTrackEvent* event : m_Events)
    if (event->GetTime(timeType) >= time) return event;
  return nullptr;
}

CMidiTrackEvent* CMidiMeasure::GetNextEventForTime(long time, int type, int subtype) const {
  for (CMidiTrackEvent* event : m_Events)
    if (Matches(event, type, subtype) && event->GetTime(MIDI_TIME_PLAYED) >= time) return event;
  return nullptr;
}

void CMidiMeasure::DetachEvents() {
  for (CMidiTrackEvent* event : m_Events) event->DetachCorrespondingScoreObject();
}

void CMidiMeasure::IncInstrumentUsage() {
  for (CMidiTrackEvent* event : m_Events) CountEvent(event, true);
}

void CMidiMeasure::DecInstrumentUsage() {
  if (m_pTrack == nullptr) return;
  const std::vector<CMidiTrackEvent*> copy(m_Events.begin(), m_Events.end());
  for (CMidiTrackEvent* event : copy) CountEvent(event, false);
}

// Groups.

bool CMidiMeasure::AddGroup(CMidiNoteGroup* group) {
  if (group->AddMeasureAssociation(this)) return true;
  if (std::find(m_Groups.begin(), m_Groups.end(), group) != m_Groups.end()) return false;
  m_Groups.push_front(group);
  ResortGroups();
  return true;
}

bool CMidiMeasure::RemoveGroup(CMidiNoteGroup* group) {
  if (group->RemoveMeasureAssociation(this)) return true;
  m_Groups.remove(group);
  return true;
}

void CMidiMeasure::RemoveAllGroups() {
  while (!m_Groups.empty()) {
    CMidiNoteGroup* group = m_Groups.front();
    RemoveGroup(group);
    // A group whose association did not take it out of the list goes here.
    if (!m_Groups.empty() && m_Groups.front() == group) m_Groups.pop_front();
  }
}

void CMidiMeasure::ResortGroups() { m_Groups.sort(MidiGroupComparer); }

// The dirty-measure rebuild.

// Key signatures.

CMidiMetaKeySignature* CMidiMeasure::GetKeySignature(bool fallback) const {
  if (m_pTrack == nullptr || m_pSystem == nullptr || m_pTrack->GetPart() == nullptr) return nullptr;
  CMidiMetaKeySignature* key = m_pSystem->GetKeySignature(m_pTrack->GetIndex());
  if (key == nullptr && fallback) key = m_pSystem->GetKeySignature(0);
  return key;
}

void CMidiMeasure::SetKeySignature(int key, int mode) {
  if (m_pTrack != nullptr && m_pSystem != nullptr) m_pSystem->SetKeySignature(m_pTrack->GetIndex(), key, mode);
}

void CMidiMeasure::RemoveKeySignature() {
  if (m_pTrack != nullptr && m_pSystem != nullptr) m_pSystem->RemoveKeySignature(m_pTrack->GetIndex());
}

CMidiMetaKeySignature* CMidiMeasure::OpChangeKeySignature(CScoreOperator* op, int key, int mode) {
  if (CMeasure* scoreMeasure = GetCorrespondingScoreMeasure()) {
    const unsigned char kind = key > 0 ? ACC_SHARP : key < 0 ? ACC_FLAT : 0;
    scoreMeasure->SetKeySignature(op, key < 0 ? -key : key, kind, 0);
    CMidiMetaKeySignature* event = GetKeySignature(false);
    if (event != nullptr) event->OpChangeTonality(op, mode);
    return event;
  }
  // Only this measure's own event changes: one of an earlier bar keeps the
  // key of the bars before this one.
  CMidiMetaKeySignature* event = GetKeySignature(false);
  if (event != nullptr && event->GetMeasure() == this) {
    if (event->GetKey() != key || event->GetTonality() != mode) event->OpChangeData(op, key, mode);
    return event;
  }
  if (event != nullptr && event->GetKey() == key && event->GetTonality() == mode) return event;
  return CMidiMetaKeySignature::OpInsert(op, this, 0, key, mode);
}

void CMidiMeasure::MarkForRecalculation(bool notifyGroups) {
  if (m_pTrack == nullptr || m_pTrack->GetPart() == nullptr) return;
  m_pTrack->GetPart()->GetRecalculator().AddDirtyMeasure(this);
  if (!notifyGroups) return;
  m_pTrack->GetStyles().MarkMeasureForRecalculation(this);
  std::list<CMidiNoteGroup*> groups = m_Groups;
  for (CMidiNoteGroup* group : groups) group->MarkMeasureForRecalculation(this);
}

void CMidiMeasure::SetupTimePosFromScore(bool recalculateGroups) {
  std::vector<CMidiTrackEvent*> events;
  for (CMidiTrackEvent* event : m_Events)
    if (event->GetAutomaticGroup() == nullptr && event->GetStatus() != STATUS_NOTE_END) events.push_back(event);
  for (CMidiTrackEvent* event : events) CScore2Midi::ConvertScoreChunk(event);
  if (recalculateGroups)
    RecalculateGroups();
  else
    SortEvents();
}

void CMidiMeasure::RecalculateGroups() {
  if (m_pTrack != nullptr) {
    m_pTrack->GetStyles().RecalculateFirst(this);
    ResortGroups();
    std::list<CMidiNoteGroup*> groups = m_Groups;
    for (CMidiNoteGroup* group : groups) group->RecalculateGroup(this);
    m_pTrack->GetStyles().RecalculateLast(this);
    if (!m_Groups.empty()) RepairOverlapps();
  }
  SortEvents();
}

void CMidiMeasure::RecalculateAll(bool groups) {
  if (m_pTrack != nullptr) m_pTrack->RecalculateAll(groups);
}

void CMidiMeasure::RepairOverlapps() {
  RepairOverlappedNotes();
  RepairOverlappedFermatas();
}

void CMidiMeasure::RepairOverlappedFermatas() {
  // Tempo events of one time: the last one stays; earlier automatic ones of
  // that time go (a fermata's tempo that another group's tempo overrides).
  std::vector<CMidiTrackEvent*> tempos;
  for (CMidiTrackEvent* event : m_Events)
    if (event->GetStatus() == STATUS_META && event->GetEventSubType() == CMidiTempo::kMetaType)
      tempos.push_back(event);
  std::vector<CMidiTrackEvent*> doomed;
  for (size_t i = 0; i < tempos.size(); ++i) {
    bool laterAtSameTime = i + 1 < tempos.size() &&
                           tempos[i + 1]->GetTime(MIDI_TIME_PLAYED) == tempos[i]->GetTime(MIDI_TIME_PLAYED);
    if (laterAtSameTime && tempos[i]->GetAutomaticGroup() != nullptr) doomed.push_back(tempos[i]);
  }
  for (CMidiTrackEvent* event : doomed) event->RemoveSelf();
}

// Lyrics.

std::list<std::vector<CMidiSyllabe>> CMidiMeasure::GetMeasureLyrics() const {
  std::list<std::vector<CMidiSyllabe>> lyrics;
  long barLength = GetMeasureDuration();
  if (CMeasure* measure = GetCorrespondingScoreMeasure()) {
    for (CMeasureChunk* chunk = measure->GetFirstChunk(CVerticalEventChunk::kType); chunk != nullptr;
         chunk = measure->GetNextChunk(chunk, CVerticalEventChunk::kType)) {
      auto* vertical = static_cast<CVerticalEventChunk*>(chunk);
      long start = GetMidiOffset(vertical->GetTimePos());
      if (start >= barLength) continue;
      long duration = GetMidiDuration(static_cast<unsigned long>(vertical->GetMinTimeDur(true)));
      duration = std::min(duration, barLength - start);
      if (duration <= 0 || vertical->GetNumLyricLines() == 0) continue;
      std::vector<CMidiSyllabe> verses;
      for (int verse = 0; verse < vertical->GetNumLyricLines(); ++verse)
        verses.emplace_back(start, duration, vertical->GetLyric(verse));
      lyrics.push_back(verses);
    }
    return lyrics;
  }
  for (CMidiTrackEvent* event : m_Events) {
    if (event->GetStatus() != STATUS_META || event->GetEventSubType() != META_LYRIC) continue;
    if (event->GetTime(MIDI_TIME_PLAYED) >= barLength) break;
    CMidiSyllabe syllable(event->GetTime(MIDI_TIME_PLAYED), 0, CString(), ' ', 0);
    if (GetEventSyllabe(event, syllable)) lyrics.push_back(std::vector<CMidiSyllabe>{syllable});
  }
  return lyrics;
}

// Selection.

bool CMidiMeasure::HasToCopy() const {
  return std::any_of(m_Events.begin(), m_Events.end(), [](const CMidiTrackEvent* e) { return e->IsToCopy(); });
}

bool CMidiMeasure::HasSelected() const {
  return IsSelected() ||
         std::any_of(m_Events.begin(), m_Events.end(), [](const CMidiTrackEvent* e) { return e->IsSelected(); });
}

void CMidiMeasure::HighlightAll(bool self) {
  if (self) Highlight();
  for (CMidiTrackEvent* event : m_Events) event->Highlight();
}

void CMidiMeasure::UnhighlightAll(bool self) {
  for (CMidiTrackEvent* event : m_Events) event->Unhighlight();
  if (self) Unhighlight();
}

void CMidiMeasure::SelectAll(bool self) {
  SetSelection(-1, -1);
  if (self) Select();
  for (CMidiTrackEvent* event : m_Events) event->Select();
}

void CMidiMeasure::UnselectAll(bool self) {
  SetSelection(-1, -1);
  for (CMidiTrackEvent* event : m_Events) event->Unselect();
  if (self) Unselect();
}

void CMidiMeasure::ToCopyAll(bool value, bool self) {
  for (CMidiTrackEvent* event : m_Events) event->ToCopy(value);
  if (self) ToCopy(value);
}

void CMidiMeasure::SelectedToCopyAll(bool self) {
  for (CMidiTrackEvent* event : m_Events) event->SelectedToCopy();
  if (self) SelectedToCopy();
}

void CMidiMeasure::SelectRange(long start, long end, unsigned long channelMask) {
  if (start >= GetMeasureDuration()) {
    SetSelection(-1, -1);
    Select();
    return;
  }
  SetSelection(start, end);
  Select();
  for (CMidiTrackEvent* event : m_Events) {
    long time = event->GetTime(MIDI_TIME_PLAYED);
    if (start >= 0 && time < start) continue;
    if (end >= 0 && time > end) break;
    int channel = GetEventVoiceOrChannel(event);
    if (channel >= 0 && ((channelMask >> (channel % 32)) & 1) == 0) continue;
    event->Select();
  }
}

// Notes.

CMidiNote* CMidiMeasure::FindNoteForTimePitchVoice(int time, int pitch) const {
  for (CMidiTrackEvent* event : m_Events) {
    CMidiNote* note = AsNote(event);
    if (note != nullptr && note->GetTime(MIDI_TIME_PLAYED) == time && note->GetPitch() == pitch) return note;
  }
  return nullptr;
}

void CMidiMeasure::UpdateMinMaxPitch() {
  m_nMinPitch = m_nMaxPitch = -1;
  bool first = true;
  for (CMidiTrackEvent* event : m_Events) {
    CMidiNote* note = AsNote(event);
    if (note == nullptr) continue;
    if (first) {
      m_nMinPitch = m_nMaxPitch = note->GetPitch();
      first = false;
      continue;
    }
    if (note->GetDuration(MIDI_TIME_PLAYED) <= 0) break;
    m_nMinPitch = std::min(m_nMinPitch, note->GetPitch());
    m_nMaxPitch = std::max(m_nMaxPitch, note->GetPitch());
  }
}

void CMidiMeasure::GetTotalMidiPitches(int& sum, int& count, char* seen) const {
  for (CMidiTrackEvent* event : m_Events) {
    CMidiNote* note = AsNote(event);
    if (note == nullptr) continue;
    sum += note->GetPitch();
    ++count;
    if (seen != nullptr) seen[note->GetPitch() & 0x7F] = 1;
  }
}

void CMidiMeasure::ResetVoicesFromNotes() {
  std::fill(std::begin(m_nVoiceFlags), std::end(m_nVoiceFlags), 0);
  for (CMidiTrackEvent* event : m_Events) {
    CMidiNote* note = AsNote(event);
    int voice = note == nullptr ? -1 : note->GetVoice();
    if (voice >= 0 && voice < 4) m_nVoiceFlags[voice] = 1;
  }
}

// Overlaps that automatic notes leave.

namespace {

// The staff voice a note's instrument serves; -1 when it serves none.
int StaffVoice(const CMidiNote* note) {
  int voice = -1;
  CMidiInstrument* instrument = note->GetInstrument();
  if (instrument == nullptr || instrument->GetCorrespondingScoreStaff(&voice) == nullptr) return -1;
  return voice >= 0 && voice < 4 ? voice : -1;
}

bool IsAutomatic(const CMidiNote* note) { return note->GetAutomaticGroup() != nullptr; }

bool HasGroups(const CMidiNote* note) { return note->GetMeasure() != nullptr && !note->GetMeasure()->GetGroups().empty(); }

// Deletes an automatic note, joining its neighbours in the chain of added
// notes.
void DeleteAutomaticNote(CMidiNote* note) {
  CMidiNote* prev = note->GetPrevAddedNote();
  CMidiNote* next = note->GetNextAddedNote();
  note->SetPrevAddedNote(nullptr);
  note->SetNextAddedNote(nullptr);
  if (prev != nullptr) prev->SetNextAddedNote(next);
  note->RemoveSelf();
}

}  // namespace

void CMidiMeasure::RepairOverlappedNotes() {
  std::vector<CMidiNote*> notes;
  for (CMidiTrackEvent* event : m_Events) {
    CMidiNote* note = AsNote(event);
    if (note == nullptr) continue;
    CMidiNote* prevTied = note->GetPrevTiedNote();
    if (prevTied != nullptr && prevTied->GetMeasure() == this) continue;
    notes.push_back(note);
  }
  std::map<std::pair<int, int>, CMidiNote*> last;
  for (CMidiNote* note : notes) {
    int voice = StaffVoice(note);
    if (voice < 0) continue;
    auto key = std::make_pair(voice, note->GetPitch());
    auto found = last.find(key);
    CMidiNote* prev = found == last.end() ? nullptr : found->second;
    bool deleted = false;
    if (prev != nullptr) {
      long prevEnd = prev->GetTime(MIDI_TIME_PLAYED) + prev->GetDuration(MIDI_TIME_PLAYED);
      long start = note->GetTime(MIDI_TIME_PLAYED);
      long end = start + note->GetDuration(MIDI_TIME_PLAYED);
      if (start < prevEnd) {
        if (IsAutomatic(note)) {
          // An added note gives way: it starts where the earlier one ends.
          if (note->GetPrevTiedNote() != nullptr || end <= prevEnd) {
            DeleteAutomaticNote(note);
            deleted = true;
          } else {
            note->SetTime(prevEnd);
            note->SetDuration(end - prevEnd);
          }
        } else if (!IsAutomatic(prev) && (!HasGroups(prev) || prev->GetNextTiedNote() != nullptr)) {
          if (HasGroups(note) && note->GetPrevTiedNote() == nullptr && end > prevEnd) {
            note->SetTime(prevEnd);
            note->SetDuration(end - prevEnd);
          }
        } else {
          // The earlier note ends where this one starts.
          long remaining = start - prev->GetTime(MIDI_TIME_PLAYED);
          bool drop = (IsAutomatic(prev) && prev->GetNextTiedNote() != nullptr) || remaining <= 0;
          if (drop) {
            if (IsAutomatic(prev)) DeleteAutomaticNote(prev);
          } else {
            prev->SetDuration(remaining);
          }
        }
      }
    }
    if (deleted)
      last.erase(key);
    else
      last[key] = note;
  }
}

// Undoable edits.

void CMidiMeasure::OpRemove(CScoreOperator* op) {
  CMidiTrack* track = m_pTrack;
  op->BeginOperation(IDS_UNDO_REMOVE_MEASURE);
  OpRemoveAllEvents(op);
  CMidiAtomOperation::Run(op, new COpMidiMeasureDel(this));
  if (track != nullptr) track->OpUpdateEOT(op, false);
  op->FinishOperation();
}

void CMidiMeasure::OpRemoveAllEvents(CScoreOperator* op) {
  RemoveAllGroups();
  bool staffTrack = m_pTrack != nullptr && m_pTrack->GetCorrespondingStaff() != nullptr;
  for (;;) {
    CMidiTrackEvent* next = nullptr;
    for (CMidiTrackEvent* event : m_Events) {
      if (staffTrack) {
        auto* program = dynamic_cast<CMidiProgramChange*>(event);
        if (program != nullptr && program->IsDefault()) continue;
        if (event->GetStatus() == STATUS_META && event->GetEventSubType() == META_END_OF_TRACK) continue;
      }
      // End events leave with their notes.
      if (event->GetStatus() == STATUS_NOTE_END) continue;
      next = event;
      break;
    }
    if (next == nullptr) return;
    size_t before = m_Events.size();
    if (next->GetAutomaticGroup() != nullptr)
      next->RemoveSelf();
    else
      next->OpRemove(op);
    // An event that would not go stops the loop rather than spin on it.
    if (m_Events.size() >= before && std::find(m_Events.begin(), m_Events.end(), next) != m_Events.end()) return;
  }
}

void CMidiMeasure::OpRemoveSelected(CScoreOperator* op) {
  std::vector<CMidiTrackEvent*> selected;
  for (CMidiTrackEvent* event : m_Events)
    if (event->GetAutomaticGroup() == nullptr && event->GetStatus() != STATUS_NOTE_END && event->IsSelected())
      selected.push_back(event);
  for (CMidiTrackEvent* event : selected)
    if (std::find(m_Events.begin(), m_Events.end(), event) != m_Events.end()) event->OpRemove(op);
}

void CMidiMeasure::OpTranspose(CScoreOperator* op, int semitones, bool selectedOnly) {
  std::vector<CMidiNote*> notes;
  for (CMidiTrackEvent* event : m_Events) {
    CMidiNote* note = AsNote(event);
    if (note == nullptr || IsAutomatic(note) || note->GetPrevTiedNote() != nullptr) continue;
    if (selectedOnly && !note->IsSelected()) continue;
    notes.push_back(note);
  }
  for (CMidiNote* note : notes) note->OpChangePitch(op, CMidiNote::ClampPitch(note->GetPitch() + semitones));
}

void CMidiMeasure::OpChangeRepeatLastMeasure(CScoreOperator* op, bool repeat) {
  if (CMeasure* measure = GetCorrespondingScoreMeasure()) measure->SetRepeatLastMeasure(op, repeat);
}

// Format-0 splitting.

namespace {

const int META_KEY_SIGNATURE = 0x59;

CMidiTrack* ChannelTrack(const std::vector<CMidiTrack*>& tracksByChannel, const CMidiInstrument* instrument,
                         CMidiTrack* defaultTrack) {
  if (instrument == nullptr) return defaultTrack;
  const size_t channel = instrument->GetChannel();
  return channel < tracksByChannel.size() && tracksByChannel[channel] != nullptr ? tracksByChannel[channel]
                                                                                 : defaultTrack;
}

// Where one event of format-0 data belongs; null for an event that stays.
CMidiTrack* SplitTarget(CMidiTrackEvent* event, const std::vector<CMidiTrack*>& tracksByChannel,
                        CMidiTrack* defaultTrack, CMidiTrack* tempoTrack) {
  if (event->GetStatus() != STATUS_META) {
    auto* channelEvent = dynamic_cast<CMidiEvent*>(event);
    return ChannelTrack(tracksByChannel, channelEvent != nullptr ? channelEvent->GetInstrument() : nullptr,
                        defaultTrack);
  }
  switch (event->GetEventSubType()) {
    case META_END_OF_TRACK: return nullptr;
    case META_TEMPO:
    case META_TIME_SIGNATURE:
    case META_KEY_SIGNATURE: return tempoTrack;
    default: break;
  }
  if (auto* name = dynamic_cast<CMidiInstrumentNameText*>(event))
    return ChannelTrack(tracksByChannel, name->GetInstrument(), defaultTrack);
  return defaultTrack;
}

}  // namespace

void CMidiMeasure::SplitMidi0(const std::vector<CMidiTrack*>& tracksByChannel, CMidiTrack* defaultTrack) {
  CMidiTrack* tempoTrack = m_pTrack != nullptr && m_pTrack->GetPart() != nullptr ? m_pTrack->GetPart()->GetTempoTrack()
                                                                                 : nullptr;
  std::vector<CMidiTrackEvent*> events;
  for (CMidiTrackEvent* event : m_Events)
    if (event->GetStatus() != STATUS_NOTE_END) events.push_back(event);
  for (CMidiTrackEvent* event : events) {
    CMidiTrack* target = SplitTarget(event, tracksByChannel, defaultTrack, tempoTrack);
    CMidiMeasure* into = target != nullptr && target != m_pTrack && m_pSystem != nullptr
                             ? m_pSystem->GetMeasureByTrack(target)
                             : nullptr;
    if (into != nullptr && into != this) {
      RemoveEvent(event, false);
      into->InsertEvent(event);
    }
    auto* key = event->GetStatus() == STATUS_META ? dynamic_cast<CMidiMetaKeySignature*>(event) : nullptr;
    if (key == nullptr || m_pSystem == nullptr) continue;
    // Every track of the bar reads the key from its own key signature.
    for (int slot = 0; slot < m_pSystem->GetNumMeasures(); ++slot) {
      CMidiMeasure* measure = m_pSystem->GetMeasure(static_cast<unsigned int>(slot));
      if (measure != nullptr && measure != this) m_pSystem->SetKeySignature(slot, key->GetKey(), key->GetTonality());
    }
  }
}

// The automatic drum track.

void CMidiMeasure::UpdateDrumTrack(CDrumData* pattern) {
  CMidi* midi = m_pTrack == nullptr || m_pTrack->GetPart() == nullptr ? nullptr : m_pTrack->GetPart()->GetMidi();
  CInstrumentList* list = midi == nullptr ? nullptr : midi->GetInstrumentList();
  CMidiInstrument* drums = list == nullptr ? nullptr : list->GetPercussionInstrument();

  // The first bar keeps its pan and volume controllers through the refill.
  std::vector<CMidiTrackEvent*> kept;
  if (m_pTrack != nullptr && m_pTrack->GetFirstMeasure() == this) {
    for (int controller : {CONTROLLER_PAN, CONTROLLER_VOLUME}) {
      CMidiTrackEvent* event = GetNextEvent(nullptr, STATUS_CONTROL, controller);
      if (event != nullptr) {
        event->RemoveSelfFromMeasure(this, false);
      } else if (drums != nullptr) {
        auto* control = new CMidiControlEvent(midi->GenID());
        control->SetControllerNumber(controller);
        control->SetValue((controller == CONTROLLER_PAN ? drums->GetPan() : drums->GetVolume()) << 7);
        control->SetInstrument(drums);
        event = control;
      }
      if (event != nullptr) kept.push_back(event);
    }
  }
  RemoveAllEvents(true);
  for (CMidiTrackEvent* event : kept) event->InsertSelfToMeasure(this);
  if (pattern == nullptr || m_pSystem == nullptr || midi == nullptr) return;

  long barLength = m_pSystem->GetMeasureBaseDuration();
  int beats = m_pSystem->GetNumerator();
  // A meter without beats has no place for pattern notes.
  if (beats <= 0 || barLength <= 0) return;
  int bar = m_pTrack->GetPart()->GetSystemNumberWithRests(m_pSystem);
  long offset = 0;
  for (int i = 0; i < m_pSystem->GetMultiRest(); ++i, ++bar, offset += barLength) {
    pattern->InitScan(bar);
    for (const CDrumEvent* drum = pattern->GetNext(); drum != nullptr; drum = pattern->GetNext()) {
      long start = drum->GetTimeFromMeasureBegin(barLength, beats);
      if (start >= barLength) break;
      long duration = std::min(drum->CalculateDuration(barLength, beats), barLength - start);
      if (duration < 1) continue;
      auto* note = new CMidiNote(midi->GenID(), drum->m_nKey, drum->m_nVelocity, start + offset, duration);
      InsertEvent(note);
      note->SetInstrument(drums);
    }
  }
}

void CMidiMeasure::MarkNeighbourForRecalculation(bool below) {
  if (m_pSystem == nullptr || m_pTrack == nullptr) return;
  int slot = m_pTrack->GetIndex() + (below ? 1 : -1);
  if (slot < 0 || slot >= m_pSystem->GetNumMeasures()) return;
  CMidiMeasure* neighbour = m_pSystem->GetMeasure(static_cast<unsigned int>(slot));
  if (neighbour != nullptr && neighbour->GetCorrespondingScoreObject() != nullptr) neighbour->MarkForRecalculation(true);
}

void CMidiMeasure::DropForScore() {
  // A track that lets go of the measure deletes it with its events.
  if (m_pTrack != nullptr && m_pTrack->RemoveMeasure(this, false, true)) return;
  delete this;
}
