/*
 * Turns the MIDI model into timed records for the timer engine's ring buffer and applies the
 * effects of records reported as played. OnStart places the iterator and makes the first fill;
 * OnBufferEmpty refills from FillBuffer or, while shuttling, FillShuttleBuffer. In normal playback
 * a record's location is queued in m_buffered under a handle, and OnEventPlayed uses that handle
 * to update times, highlights, tempo and instruments. The iterator and m_nResumeIndex together
 * mark where filling goes on, so code that moves the iterator elsewhere must also clear the index.
 * DoLoop queues a loop record and moves the iterator back to the range start.
 */
#include "playback/state/CMidiPlayState.h"

#include <algorithm>
#include <climits>

#include "midi/model/CMidi.h"
#include "midi/model/CMidiControlEvent.h"
#include "midi/model/CMidiDurationEndEvent.h"
#include "midi/model/CMidiEvent.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiProgramChange.h"
#include "midi/model/CMidiSystem.h"
#include "midi/model/CMidiTempo.h"
#include "midi/model/CMidiTrack.h"
#include "operations/IScoreDocument.h"
#include "playback/CMidiTimerDll.h"
#include "playback/iterators/CMidiFlatIterator.h"
#include "playback/iterators/MidiLocationComparers.h"
#include "score-base/midi-link/CMidiInstrument.h"
#include "playback/state/CMidiPlayback.h"
#include "playback/state/CMidiState.h"
#include "playback/state/CPlayHints.h"
#include "playback/state/IPlaybackPeers.h"

namespace {

const DWORD kCmdLoop = 150;
const int kMetaTempo = 0x51;

// Null when the event lies in no measure, so such an event never counts as being on a real tempo
// track.
CMidiTrack* TrackOf(const CMidiTrackEvent* event) {
  return event != nullptr && event->GetMeasure() != nullptr ? event->GetMeasure()->GetTrack() : nullptr;
}

// Answers -1 without a part; callers test the range before they index the per-part lists.
int PartIndex(const CMidiLocation& location) {
  CMidiPart* part = location.GetPart();
  return part != nullptr ? part->GetIndex() : -1;
}

}  // namespace

CMidiPlayState::CMidiPlayState(CMidiState* state)
    : m_pState(state),
      m_hBuffer(nullptr),
      m_nNextHandle(1),
      m_pIterator(nullptr),
      m_nShuttlePos(0),
      m_nShuttleLow(0),
      m_nShuttleHigh(0),
      m_pNoteOffTimes(nullptr),
      m_nResumeIndex(0) {
  // Needs the initializers above: Reset allocates the ring buffer because the handle is null, and
  // it deletes the iterator pointer and tests the note-off table.
  Reset();
}

CMidiPlayState::~CMidiPlayState() {
  delete m_pIterator;
  delete[] m_pNoteOffTimes;
  if (m_hBuffer != nullptr) CMidiTimerDll::FreeCircularBuffer(m_hBuffer);
}

CMidi* CMidiPlayState::Midi() const { return m_pState != nullptr ? m_pState->GetMidi() : nullptr; }

// The ring buffer is allocated once and only cleared afterwards. m_nNextHandle is deliberately
// left running: a late report of a record queued before the reset then finds no entry, instead of
// matching a new one with the same number.
void CMidiPlayState::Reset() {
  if (m_hBuffer == nullptr)
    m_hBuffer = CMidiTimerDll::AllocCircularBuffer(PLAY_BUFFER_SLOTS);
  else
    CMidiTimerDll::ClearCircularBuffer(m_hBuffer);
  DeleteBufferedEvents();
  UnhighlightNotes();
  delete m_pIterator;
  m_pIterator = nullptr;
  m_nResumeIndex = 0;
  ZeroNoteOffTable();
}

// This drops the per-part lists themselves, not just their notes. Until ResetPlayingNotes makes
// them again, the range checks on the part index fail and no playing note is recorded.
void CMidiPlayState::DeleteBufferedEvents() {
  m_buffered.clear();
  m_playingNotes.clear();
}

void CMidiPlayState::UnhighlightNotes() {
  CMidi* midi = Midi();
  IScoreDocument* document = midi != nullptr ? midi->GetDocument() : nullptr;
  for (const CMidiLocation& location : m_highlighted) {
    CPlayHighlight hint(location, false);
    if (document != nullptr) document->UpdatePlaybackViews(HINT_PLAY_HIGHLIGHT, &hint);
  }
  // The list is emptied even when there is no document to tell.
  m_highlighted.clear();
}

// A zero entry holds nothing back: IsAllowedNoteOff then passes a note-off at tick 0 or later.
void CMidiPlayState::ZeroNoteOffTable() {
  if (m_pNoteOffTimes != nullptr) std::fill(m_pNoteOffTimes, m_pNoteOffTimes + NOTE_OFF_TABLE_SIZE, 0L);
}

// Makes one empty list per part, by the number of parts the model has now; without a model there
// are none.
void CMidiPlayState::ResetPlayingNotes() {
  CMidi* midi = Midi();
  m_playingNotes.assign(midi != nullptr ? static_cast<size_t>(midi->GetNumParts()) : 0, {});
}

// Entries must be appended in the order their records go into the ring buffer, because
// OnEventPlayed takes everything ahead of a reported handle as played too.
DWORD CMidiPlayState::AddBuffered(const CMidiLocation& location) {
  const DWORD handle = m_nNextHandle;
  // Handles run 1 .. 2^32 - 1; 0 marks records that need no report.
  m_nNextHandle = m_nNextHandle == 0xFFFFFFFFu ? 1 : m_nNextHandle + 1;
  m_buffered.push_back(Buffered{handle, location});
  return handle;
}

void CMidiPlayState::Put(LONG time, DWORD fwd, DWORD back, DWORD infoFwd, DWORD infoBack) {
  TIMEREVENT record{time, fwd, back, infoFwd, infoBack};
  CMidiTimerDll::PutEvent(m_hBuffer, &record);
}

void CMidiPlayState::UpdateLocations(bool byScoreTime, long t) {
  UnhighlightNotes();
  CMidi* midi = Midi();
  if (m_pState == nullptr || midi == nullptr) return;
  // Recording and shuttling walk the bars in score order; otherwise the playback order applies. An
  // iterator built for the other kind of walk is thrown away, since the choice is made in its
  // constructor.
  const bool useOrder = !m_pState->IsRecordMode() && !m_pState->IsShuttle();
  if (m_pIterator != nullptr && (m_pIterator->GetOrderForPart(0) != nullptr) != useOrder) {
    delete m_pIterator;
    m_pIterator = nullptr;
  }
  if (m_pIterator == nullptr) m_pIterator = new CMidiFlatIterator(true, midi, useOrder);
  if (byScoreTime)
    m_pIterator->ResetScoreTime(MIDI_TIME_PLAYED, t);
  else
    m_pIterator->Reset(MIDI_TIME_PLAYED, t);
  // The index belonged to the location just left; kept, it would cut the first messages off the
  // new one.
  m_nResumeIndex = 0;
  m_pIterator->MoveNext();
}

void CMidiPlayState::OnStart() {
  if (m_pNoteOffTimes == nullptr) m_pNoteOffTimes = new long[NOTE_OFF_TABLE_SIZE];
  ZeroNoteOffTable();
  if (m_pState == nullptr) return;
  UpdateLocations(m_pState->IsShuttle(), m_pState->GetCurrentPlayTime());
  // Must come before FillBuffer, which files sounding notes in these per-part lists.
  ResetPlayingNotes();
  if (m_pState->IsShuttle()) {
    // Opens the window to all times; the first ShuttleTo narrows it to the stretch actually moved
    // over.
    m_nShuttleLow = LONG_MIN;
    m_nShuttleHigh = LONG_MAX;
    m_nShuttlePos = m_pState->GetCurrentPlayTime();
  } else {
    // A record without message or handle opens the buffer at the current play time, even if the
    // first event lies later.
    Put(static_cast<LONG>(m_pState->GetCurrentPlayTime()), 0, 0, 0, 0);
    // False here means there is nothing to play and no loop, so the state is told at once.
    if (!FillBuffer()) m_pState->OnBufferEmpty();
  }
  CMidiTimerDll::SetPending_WM_TAKENEVENT(m_hBuffer, 0);
}

// A tied note-on is silent only if the note it continues was in the same played bar or the one
// before. With a tie from bar 4 into bar 5, going straight on suppresses the second note-on, but a
// jump from bar 8 back to bar 5 sounds it anew, as bar 4 was not just played.
bool CMidiPlayState::IsTiedContinuation(const CMidiLocation& location) const {
  auto* note = dynamic_cast<CMidiNote*>(location.GetEvent());
  CMidiNote* previous = note != nullptr ? note->GetPrevTiedNote() : nullptr;
  if (previous == nullptr || previous->GetMeasure() == nullptr) return false;
  if (previous->GetMeasure() == location.GetPlayingMeasure()) return true;
  CMidiTrackIterator* front = m_pIterator != nullptr ? m_pIterator->Front() : nullptr;
  CMidiSystem* before = front != nullptr ? front->GetPrevSystem() : nullptr;
  return before != nullptr && previous->GetMeasure()->GetSystem() == before;
}

// Returning true does not mean a record was queued: the buffer may be full, or the iterator may
// just have run out. In the latter case the next call finds IsAfter and loops or answers false.
bool CMidiPlayState::FillBuffer() {
  CMidi* midi = Midi();
  if (m_pState == nullptr || midi == nullptr || m_pIterator == nullptr) return false;
  // The music is exhausted: loop at the range end or, without one, at the
  // end of the music (the last bar's end in playback order).
  if (m_pIterator->IsAfter()) return DoLoop(m_pState->GetMusicEndPlayTime());
  if (CMidiTimerDll::IsBufFull(m_hBuffer)) return true;
  if (!(m_pIterator->IsValid() && m_pIterator->GetLocation().GetIndex() > 0)) {
    m_nResumeIndex = 0;
    if (!m_pIterator->MoveNext()) return true;
  }
  const long offset = m_pState->GetPlayTimeOffset();
  for (;;) {
    const CMidiLocation& loc = m_pIterator->GetLocation();
    CMidiTrackEvent* ev = loc.GetEvent();
    const long t = m_pIterator->GetCurrentAbsTime();
    // Records carry the play time less the state's offset: with t = 2000 and an offset of 480 the
    // record is due at 1520. Comparisons with the range end use t itself.
    const LONG tb = static_cast<LONG>(t - offset);
    const long end = m_pState->GetPlayEndPlayTime();
    // A negative end means no range end. Events exactly at the end still pass: with end = 1920 a
    // note-off at 1920 is sent, a note-on at 1920 is skipped below, and an event at 1921 triggers
    // the loop.
    if (end >= 0 && t > end) return DoLoop(end);
    bool skip = false;
    if (ev == nullptr) {
      // Past a location without an event, end ticks noted earlier must not hold back later
      // note-offs.
      ZeroNoteOffTable();
      if (loc.GetPart() != nullptr) {
        if (!TerminatePlayingNotes(tb, loc)) return true;
        Put(tb, 0, 0, AddBuffered(loc), 0);
        if (CMidiTimerDll::IsBufFull(m_hBuffer)) {
          m_nResumeIndex = 0;
          // This location is finished, so the iterator steps past it; otherwise the next call
          // would queue its record again.
          m_pIterator->MoveNext();
          return true;
        }
      }
      skip = true;
    } else {
      const int status = ev->GetStatus();
      if (end >= 0 && t >= end && status == 0x90) skip = true;
      // Tempo events count only on the model's tempo track; those on other tracks are not sent.
      if (status == 0xFF && ev->GetEventSubType() == kMetaTempo && TrackOf(ev) != midi->GetTempoTrack()) skip = true;
      if (!ev->IsEventVisible(MIDI_TIME_PLAYED)) skip = true;
      if (status == 0x90 && IsTiedContinuation(loc)) skip = true;
    }
    if (!skip) {
      // An event may need several messages. If the buffer filled before message 2, filling goes on
      // with 2 and leaves out the note bookkeeping, which belongs to message 1.
      int i = m_nResumeIndex > 0 ? m_nResumeIndex : std::max(1, std::abs(loc.GetIndex()));
      const int n = ev->GetNumMessages();
      if (i == 1) {
        if (ev->GetStatus() == 0x90) AddPlayingNote(loc);
        else if (ev->GetStatus() == 0x80 && !RemovePlayingNote(loc)) i = n + 1;  // an earlier note-off of a note still sounding
      }
      for (; i <= n; ++i) {
        if (CMidiTimerDll::IsBufFull(m_hBuffer)) {
          m_nResumeIndex = i;
          return true;
        }
        // Each message gets its own copy of the location with its index, by which OnEventPlayed
        // tells the first message from the rest.
        CMidiLocation message = loc;
        message.SetIndex(i);
        Put(tb, static_cast<DWORD>(ev->GetShortMessage(i)), 0, AddBuffered(message), 0);
      }
    }
    m_nResumeIndex = 0;
    if (!m_pIterator->MoveNext()) return true;
  }
}

bool CMidiPlayState::DoLoop(long t) {
  if (m_pState == nullptr || !m_pState->IsLoop()) return false;
  // The state's times move to the range start first, because s, the time the loop record carries,
  // is read from them.
  m_pState->UpdateTimesFromScoreTime(m_pState->GetPlayStartTime(), false);
  const long s = m_pState->GetCurrentPlayTime();
  const DWORD word = CMidiTimerDll::FormatMidiGeneralMessage(kCmdLoop, static_cast<int>(s));
  Put(static_cast<LONG>(t - m_pState->GetPlayTimeOffset()), word, word, 0, 0);
  ResetPlayingNotes();
  UpdateLocations(false, s);
  // End ticks of the finished pass would block the next one: a key left at 1440 would refuse its
  // note-off at 480 after the jump back.
  ZeroNoteOffTable();
  return true;
}

// Remembers the latest end tick per channel and pitch. Channel 9 with pitch 38 gives key 9 * 128 +
// 38 = 1190. A note without an instrument counts as channel 255, whose keys start at 32640, beyond
// the table's 2048 entries, so it is not tracked.
void CMidiPlayState::SetNoteOffTime(const CMidiNote& note) {
  if (m_pNoteOffTimes == nullptr) return;
  const CMidiInstrument* instrument = note.GetInstrument();
  const int channel = instrument != nullptr ? instrument->GetChannel() : 255;
  const int key = channel * 128 + note.GetPitch();
  CMidiDurationEndEvent* end = note.GetEnd();
  if (key < NOTE_OFF_TABLE_SIZE && end != nullptr) {
    const long tick = end->GetAbsTime();
    // Only a later end replaces the entry, so a short note inside a longer one of the same pitch
    // does not shorten it.
    if (tick > m_pNoteOffTimes[key]) m_pNoteOffTimes[key] = tick;
  }
}

void CMidiPlayState::AddPlayingNote(const CMidiLocation& location) {
  auto* note = dynamic_cast<CMidiNote*>(location.GetEvent());
  const int part = PartIndex(location);
  if (note == nullptr) return;
  if (part >= 0 && part < static_cast<int>(m_playingNotes.size()))
    m_playingNotes[static_cast<size_t>(part)].push_back(note->GetFirstTiedNote());
  SetNoteOffTime(*note);
}

// Refuses a note-off while the same key has a later end noted. If one note ends at 960 and an
// overlapping one at 1440, the table holds 1440: the note-off at 960 is refused, the one at 1440
// passes. Where nothing is tracked the answer is true.
bool CMidiPlayState::IsAllowedNoteOff(const CMidiDurationEndEvent& end) const {
  if (m_pNoteOffTimes == nullptr) return true;
  auto* note = dynamic_cast<CMidiNote*>(end.GetMainDurationEvent());
  if (note == nullptr) return true;
  const CMidiInstrument* instrument = note->GetInstrument();
  const int key = (instrument != nullptr ? instrument->GetChannel() : 255) * 128 + note->GetPitch();
  if (key >= NOTE_OFF_TABLE_SIZE) return true;
  return end.GetAbsTime() >= m_pNoteOffTimes[key];
}

bool CMidiPlayState::RemovePlayingNote(const CMidiLocation& location) {
  auto* end = dynamic_cast<CMidiDurationEndEvent*>(location.GetEvent());
  if (end == nullptr) return true;
  auto* note = dynamic_cast<CMidiNote*>(end->GetMainDurationEvent());
  if (note == nullptr) return true;
  const int part = PartIndex(location);
  if (part >= 0 && part < static_cast<int>(m_playingNotes.size())) {
    std::list<CMidiNote*>& notes = m_playingNotes[static_cast<size_t>(part)];
    auto it = std::find(notes.begin(), notes.end(), note->GetFirstTiedNote());
    // The note leaves the list even if its note-off is then refused; the overlapping note has its
    // own entry.
    if (it != notes.end()) notes.erase(it);
  }
  return IsAllowedNoteOff(*end);
}

// Sends the note-offs of the part's sounding notes at t instead of at their own ends. A note is
// taken off the list only when there is room for its record, so after false the rest are still
// listed.
bool CMidiPlayState::TerminatePlayingNotes(long t, const CMidiLocation& location) {
  const int part = PartIndex(location);
  if (part < 0 || part >= static_cast<int>(m_playingNotes.size())) return true;
  std::list<CMidiNote*>& notes = m_playingNotes[static_cast<size_t>(part)];
  while (!notes.empty()) {
    if (CMidiTimerDll::IsBufFull(m_hBuffer)) return false;
    CMidiNote* note = notes.front();
    notes.pop_front();
    CMidiDurationEndEvent* end = note->GetTiedEnd();
    if (end == nullptr) continue;
    CMidiLocation off;
    off.Set(end, location.GetPlayingMeasure(), 1);
    const DWORD word = static_cast<DWORD>(end->GetShortMessage(1));
    const DWORD handle = AddBuffered(off);
    // The same handle goes with the forward and the backward message, so the report matches
    // whichever way the record is passed.
    Put(static_cast<LONG>(t), word, static_cast<DWORD>(end->GetShortMessage(-1)), handle, handle);
  }
  return true;
}

bool CMidiPlayState::OnBufferEmpty() {
  if (m_pState != nullptr && m_pState->IsShuttle()) return FillShuttleBuffer();
  if (FillBuffer()) return true;
  // With nothing left to queue, playback still counts as running until the outstanding entries
  // have been reported.
  return !m_buffered.empty();
}

// One report can settle several entries: with 5, 6, 7 and 8 waiting, handle 7 applies 5, 6 and 7
// in order and leaves 8.
void CMidiPlayState::OnEventPlayed(DWORD handle) {
  auto found = std::find_if(m_buffered.begin(), m_buffered.end(), [handle](const Buffered& b) { return b.handle == handle; });
  if (found != m_buffered.end()) {
    // Everything buffered before the reported record was played before it.
    std::deque<Buffered> played(m_buffered.begin(), found + 1);
    // Entries are copied out and erased before their effects run, so views or managers called from
    // there may change m_buffered without upsetting the loop.
    m_buffered.erase(m_buffered.begin(), found + 1);
    for (const Buffered& b : played)
      if (b.location.GetEvent() != nullptr) OnEventPlayed(b.location, b.location.GetEvent());
  }
  // Done for an unknown handle as well, for instance one whose entry was dropped with its track.
  CMidiTimerDll::SetPending_WM_TAKENEVENT(m_hBuffer, 0);
}

void CMidiPlayState::OnEventPlayed(const CMidiLocation& location, CMidiTrackEvent* event) {
  CMidi* midi = Midi();
  if (m_pState == nullptr || midi == nullptr || event == nullptr) return;
  if (CMidiPart* part = location.GetPart()) {
    const long t = location.GetEventTime();
    m_pState->SetPartTime(part->GetIndex(), t);
    // The score time follows part 0; another part sets it only while it is still negative.
    if (part->GetIndex() == 0 || m_pState->GetCurrentScoreTime(0) < 0) m_pState->SetCurrentScoreTimeDirect(t);
  }
  // Later messages of the same event only move the times; highlighting and instrument changes
  // happen once, with the first message.
  if (std::abs(location.GetIndex()) != 1) return;
  const int status = event->GetStatus();
  IMidiInstrumentManager* manager = PlaybackPeers::InstrumentManager();
  if (status == 0x90 || status == 0x80) {
    const bool on = status == 0x90;
    CPlayHighlight hint(location, on);
    if (IScoreDocument* document = midi->GetDocument()) document->UpdatePlaybackViews(HINT_PLAY_HIGHLIGHT, &hint);
    if (on) {
      m_highlighted.push_back(location);
    } else {
      // The list holds note-on locations, so the event the hint ends up with is looked up, not the
      // note-off that was played.
      CMidiTrackEvent* closed = hint.m_pEvent;
      auto it = std::find_if(m_highlighted.begin(), m_highlighted.end(),
                             [closed](const CMidiLocation& l) { return l.GetEvent() == closed; });
      if (it != m_highlighted.end()) m_highlighted.erase(it);
    }
  } else if (status == 0xC0) {
    auto* program = dynamic_cast<CMidiProgramChange*>(event);
    if (manager != nullptr && program != nullptr) manager->UpdateInstrument(program->GetInstrumentType(), program->GetInstrument());
  } else if (status == 0xFF && event->GetEventSubType() == kMetaTempo) {
    if (auto* tempo = dynamic_cast<CMidiTempo*>(event)) m_pState->ApplyPlayedTempo(tempo->GetTempo());
  } else if (status == 0xB0) {
    auto* control = dynamic_cast<CMidiControlEvent*>(event);
    CMidiInstrument* instrument = control != nullptr ? control->GetInstrument() : nullptr;
    if (instrument == nullptr || manager == nullptr) return;
    // Takes the upper seven bits of a 14-bit controller value: 12800 becomes 100.
    const int value = (control->GetValue() & 0x3F80) >> 7;
    // Controller 10 is pan and 7 is volume; an instrument with that setting fixed keeps its own
    // value.
    if (control->GetControllerNumber() == 10 && !instrument->IsPanFixed()) manager->UpdatePan(value, instrument);
    if (control->GetControllerNumber() == 7 && !instrument->IsVolumeFixed()) manager->UpdateVolume(value, instrument);
  }
}

bool CMidiPlayState::IsShuttleForward() const { return m_pIterator == nullptr || m_pIterator->IsForward(); }

void CMidiPlayState::ShuttleTo(long t) {
  t = std::max(t, 0L);
  if (m_pState == nullptr || Midi() == nullptr || m_pIterator == nullptr) {
    m_nShuttlePos = t;
    return;
  }
  const bool forward = t >= m_nShuttlePos;
  // An unchanged time is no turn, so standing still keeps the direction and the queued records.
  if (t != m_nShuttlePos && m_pIterator->IsForward() != forward) {
    // On a turn, records queued for the old direction are discarded and the window is set to the
    // last shuttle position before buffer and iterator are reversed.
    CMidiTimerDll::ClearCircularBuffer(m_hBuffer);
    if (CMidiPlayback* window = CMidiPlayback::GetInstance(false)) window->GoToTime(m_nShuttlePos);
    CMidiTimerDll::CBufSetDir(m_hBuffer, forward ? 1 : -1);
    m_pIterator->SetForward(forward);
    m_nResumeIndex = 0;
  }
  // The window spans the step just made, whichever way it went: from 960 to 480 gives 480 to 960,
  // walked backward.
  m_nShuttleLow = std::min(t, m_nShuttlePos);
  m_nShuttleHigh = std::max(t, m_nShuttlePos);
  m_nShuttlePos = t;
  FillShuttleBuffer();
}

bool CMidiPlayState::FillShuttleBuffer() {
  if (m_pState == nullptr || Midi() == nullptr || m_pIterator == nullptr || m_pIterator->IsAfter()) return false;
  if (CMidiTimerDll::IsBufFull(m_hBuffer)) return true;
  // Tests for nonzero, not for positive as FillBuffer does, because a location's index may be
  // negative here.
  if (!(m_pIterator->IsValid() && m_pIterator->GetLocation().GetIndex() != 0)) {
    m_nResumeIndex = 0;
    if (!m_pIterator->MoveNext()) return false;
  }
  bool queued = false;
  const bool forward = m_pIterator->IsForward();
  for (;;) {
    const CMidiLocation& loc = m_pIterator->GetLocation();
    CMidiTrackEvent* ev = loc.GetEvent();
    const long t = m_pIterator->GetCurrentAbsTime();
    if (ev != nullptr) {
      // Returns without stepping on, so the first event beyond the window is still current when
      // the next ShuttleTo widens the reach.
      if ((forward && t > m_nShuttleHigh) || (!forward && t < m_nShuttleLow)) return queued;
      const bool inside = t >= m_nShuttleLow && t <= m_nShuttleHigh;
      const int status = ev->GetStatus();
      // Meta events, tempo among them, are not sent while shuttling.
      if (inside && status != 0xFF && ev->IsEventVisible(MIDI_TIME_PLAYED) &&
          !(status == 0x90 && IsTiedContinuation(loc))) {
        const int n = ev->GetNumMessages();
        for (int i = m_nResumeIndex > 0 ? m_nResumeIndex : std::max(1, std::abs(loc.GetIndex())); i <= n; ++i) {
          if (CMidiTimerDll::IsBufFull(m_hBuffer)) {
            m_nResumeIndex = i;
            return true;
          }
          // Shuttle records carry the plain time without the offset, and messages for both
          // directions. Their handles are 0, so they add nothing to m_buffered and bring no
          // highlighting.
          Put(static_cast<LONG>(t), static_cast<DWORD>(ev->GetShortMessage(i)), static_cast<DWORD>(ev->GetShortMessage(-i)),
              0, 0);
          queued = true;
        }
      }
    }
    m_nResumeIndex = 0;
    if (!m_pIterator->MoveNext()) return queued;
  }
}

void CMidiPlayState::TrackInserted(CMidiTrack* track) {
  if (m_pIterator != nullptr) m_pIterator->InsertTrack(track);
}

void CMidiPlayState::TrackRemoved(CMidiTrack* track) {
  auto ofTrack = [track](const CMidiLocation& l) {
    // A location may name no measure itself; its event's measure then decides the track.
    CMidiMeasure* m = l.GetMeasure() != nullptr ? l.GetMeasure() : (l.GetEvent() ? l.GetEvent()->GetMeasure() : nullptr);
    return m != nullptr && m->GetTrack() == track;
  };
  m_highlighted.erase(std::remove_if(m_highlighted.begin(), m_highlighted.end(), ofTrack), m_highlighted.end());
  m_buffered.erase(std::remove_if(m_buffered.begin(), m_buffered.end(), [&](const Buffered& b) { return ofTrack(b.location); }),
                   m_buffered.end());
  if (m_pIterator != nullptr) m_pIterator->OnTrackRemoved(track);
}

// Dropping a buffered entry does not take its record out of the ring buffer: the message still
// goes out, but its handle matches nothing, and earlier entries wait for the next known handle.
void CMidiPlayState::EventRemoved(CMidiTrackEvent* event) {
  auto it = std::find_if(m_highlighted.begin(), m_highlighted.end(), [event](const CMidiLocation& l) { return l.GetEvent() == event; });
  if (it != m_highlighted.end()) m_highlighted.erase(it);
  if (m_pIterator != nullptr) m_pIterator->OnEventRemoved(event);
  m_buffered.erase(std::remove_if(m_buffered.begin(), m_buffered.end(),
                                  [event](const Buffered& b) { return b.location.GetEvent() == event; }),
                   m_buffered.end());
  for (std::list<CMidiNote*>& notes : m_playingNotes)
    notes.remove_if([event](const CMidiNote* note) { return static_cast<const CMidiTrackEvent*>(note) == event; });
}

// Ignores a model other than the state's own. It must be called while the state still holds the
// model, since UnhighlightNotes reaches the document through it; without the iterator, later fills
// answer false.
void CMidiPlayState::Detach(CMidi* midi) {
  if (midi == nullptr || midi != Midi()) return;
  delete m_pIterator;
  m_pIterator = nullptr;
  UnhighlightNotes();
}

// The time filling has reached, which runs ahead of what is heard; 0 without an iterator.
long CMidiPlayState::GetBufferTime() const { return m_pIterator != nullptr ? m_pIterator->GetCurrentAbsTime() : 0; }

CMidiLocation CMidiPlayState::GetNextBufferEvent() const {
  return m_pIterator != nullptr ? m_pIterator->GetLocation() : CMidiLocation();
}

// The result points into the caller's vector and holds only until that vector changes.
const CMidiLocation* CMidiPlayState::FindTrack(const std::vector<CMidiLocation>& locations, unsigned int trackId) {
  for (const CMidiLocation& location : locations) {
    CMidiTrackEvent* event = location.GetEvent();
    CMidiTrack* track = event != nullptr ? event->GetTrack() : nullptr;
    if (track != nullptr && track->GetID() == trackId) return &location;
  }
  return nullptr;
}

// The sort is stable, so locations that compare equal keep their given order.
void CMidiPlayState::SortLoc(std::vector<CMidiLocation>& locations) {
  std::stable_sort(locations.begin(), locations.end(), &MidiTrackPlayLocationComparer);
}
