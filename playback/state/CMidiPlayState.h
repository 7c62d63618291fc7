// CMidiPlayState: feeds the engine's play buffer from the MIDI model and
// turns the engine's reports of played events back into effects on the main
// thread. It keeps the buffer topped up ahead of the clock, never cuts a
// note short when the same pitch sounds twice on a channel, releases a
// part's sounding notes at playback-order jumps, loops the play range (or,
// without a range end, the whole music at its end), drives shuttle playback,
// highlights the notes being played and keeps tempo, programs, pan and
// volume in step with the events played.
//
// Every record that needs a report carries a 32-bit handle in its
// notification word: the serial number of its entry in the buffered list.
// The engine posts it back unchanged; the report is matched by handle, so
// nothing the engine carries is ever taken for an address.
#pragma once

#include <deque>
#include <list>
#include <vector>

#include "playback/MidiTimerEngine.h"
#include "playback/iterators/CMidiLocation.h"

class CMidi;
class CMidiDurationEndEvent;
class CMidiFlatIterator;
class CMidiNote;
class CMidiState;
class CMidiTrack;
class CMidiTrackEvent;

const int PLAY_BUFFER_SLOTS = 4096;
const int NOTE_OFF_TABLE_SIZE = 16 * 128;

class CMidiPlayState {
 public:
  explicit CMidiPlayState(CMidiState* state);
  ~CMidiPlayState();
  CMidiPlayState(const CMidiPlayState&) = delete;
  CMidiPlayState& operator=(const CMidiPlayState&) = delete;

  LPCIRCULARBUFFER GetBuffer() const { return m_hBuffer; }

  void Reset();
  void OnStop() { Reset(); }
  void DeleteBufferedEvents();
  void UnhighlightNotes();
  void OnStart();
  // Normal playback: true while there is or may be more to play.
  bool FillBuffer();
  // Shuttle playback: true when at least one record was queued.
  bool FillShuttleBuffer();
  void ShuttleTo(long t);
  long GetShuttlePos() const { return m_nShuttlePos; }
  // Puts the loop record at t and goes on from the range start; false when
  // the state does not loop.
  bool DoLoop(long t);
  void UpdateLocations(bool byScoreTime, long t);
  bool OnBufferEmpty();
  // A record reported played by its notification handle.
  void OnEventPlayed(DWORD handle);
  bool IsShuttleForward() const;
  // The first location whose event lies on the track with that identifier;
  // null when none.
  static const CMidiLocation* FindTrack(const std::vector<CMidiLocation>& locations, unsigned int trackId);
  // Sorts locations into the order in which they play.
  static void SortLoc(std::vector<CMidiLocation>& locations);

  // Note bookkeeping.
  bool IsAllowedNoteOff(const CMidiDurationEndEvent& end) const;
  void SetNoteOffTime(const CMidiNote& note);
  void AddPlayingNote(const CMidiLocation& location);
  bool RemovePlayingNote(const CMidiLocation& location);
  bool TerminatePlayingNotes(long t, const CMidiLocation& location);

  // The model changes under playback.
  void TrackInserted(CMidiTrack* track);
  void TrackRemoved(CMidiTrack* track);
  void EventRemoved(CMidiTrackEvent* event);
  void Detach(CMidi* midi);

  long GetBufferTime() const;
  // GetBufferTime under its second name.
  long GetLastBufferTime() const { return GetBufferTime(); }
  CMidiLocation GetNextBufferEvent() const;
  const std::vector<CMidiLocation>& GetHighlighted() const { return m_highlighted; }
  size_t GetBufferedCount() const { return m_buffered.size(); }

 private:
  struct Buffered {
    DWORD handle;
    CMidiLocation location;
  };

  CMidi* Midi() const;
  // Appends the location and answers its handle.
  DWORD AddBuffered(const CMidiLocation& location);
  void Put(LONG time, DWORD fwd, DWORD back, DWORD infoFwd, DWORD infoBack);
  void ZeroNoteOffTable();
  void ResetPlayingNotes();
  void OnEventPlayed(const CMidiLocation& location, CMidiTrackEvent* event);
  // The note-on is tied from the bar it is played in, or from the bar
  // played just before in playback order.
  bool IsTiedContinuation(const CMidiLocation& location) const;

  CMidiState* m_pState;
  LPCIRCULARBUFFER m_hBuffer;
  std::deque<Buffered> m_buffered;
  DWORD m_nNextHandle;
  std::vector<CMidiLocation> m_highlighted;
  CMidiFlatIterator* m_pIterator;
  std::vector<std::list<CMidiNote*>> m_playingNotes;
  long m_nShuttlePos;
  long m_nShuttleLow;
  long m_nShuttleHigh;
  long* m_pNoteOffTimes;
  // The message index at which a location cut off by a full buffer goes
  // on; 0 when the current location starts afresh.
  int m_nResumeIndex;
};
