// CMidiFileReader: reads a Standard MIDI File (formats 0, 1 and 2) or an
// RMID file (a RIFF file of form "RMID" whose "data" chunk holds a Standard
// MIDI File) into a MIDI model: the division, one part per file (format 0
// and 1) or per track chunk (format 2), one model track per track chunk,
// bars made as far as the events reach, and one instrument per channel and
// program.
//
// The whole file is loaded into the buffer of CMidiFileHelper and read
// through its cursor; the tracks are read merged in time order. Notes pair
// with their note-offs by channel and key, last in first out, and become
// chains of tied notes where they cross bar lines (in their own track). An
// LSB controller at the tick of its MSB on the same channel folds into it.
//
// Result: false with the error text (string ids 310 to 312, 317, 318, 321,
// 24668, 24674) and the cursor left at the failure, the model emptied. True
// with an empty error text for a clean read; true with error text 316 or
// 319 when a track was cut short (it ran past the end of the file, its
// time passed 2^31 - 1 ticks, or it reached past the last bar a part may
// have): what was read is kept and the caller warns with that text.
#pragma once

#include <array>
#include <map>
#include <set>
#include <vector>

#include "midi/model/CMidiEventStorage.h"
#include "midi/model/CMidiFileHelper.h"
#include "midi/model/CMidiTrackEvent.h"

class CMidi;
class CMidiControlEvent;
class CMidiEvent;
class CMidiInstrument;
class CMidiMeasure;
class CMidiNote;
class CMidiSystem;
class CMidiTrack;

class CMidiFileReader : public CMidiFileHelper {
 public:
  // The most bars a part gets from a file: an event further on ends its
  // track, an end of track further on stands at the end of the last bar
  // (error text 319), so that a damaged delta time cannot make millions of
  // bars. The tied notes of notes that cross bar lines count against the
  // same limit plus the file's size in bytes.
  static constexpr int kMaxBars = 10000;
  // The most measures (bars times the tracks of their part, over all parts)
  // a file's model gets: a bar that would pass it is not made, and the
  // reading goes on as past kMaxBars (error text 319), so that a file of
  // many tracks cannot make kMaxBars measures for each of them. Only a
  // part's first bar is made whatever the count.
  static constexpr long kMaxMeasures = 500000;

  struct ChannelState {
    ChannelState();
    CMidiInstrument* m_pInstrument;
    // Per key, the notes whose note-on was read and whose note-off was not,
    // in the order read.
    std::vector<std::vector<CMidiNote*>> m_OpenNotes;
    // Per controller 0 .. 31, the last MSB event not yet completed by its
    // LSB.
    std::vector<CMidiControlEvent*> m_PendingMSB;
  };

  struct TrackReadState {
    CMidiTrack* m_pTrack = nullptr;
    CMidiSystem* m_pCurrentBar = nullptr;
    // The track's measure in m_pCurrentBar and that bar's ticks
    // [m_nBarStart, m_nBarEnd), as they stood at the read's m_nBarsVersion
    // m_nBarsSeen; null when not known.
    CMidiMeasure* m_pCurrentMeasure = nullptr;
    long m_nBarStart = 0;
    long m_nBarEnd = 0;
    long m_nBarsSeen = -1;
    unsigned char m_nRunningStatus = 0;
    unsigned char m_nChannel = 0xFF;
    int m_nNext = 0;  // offset of the next event's status (or first data) byte
    int m_nEnd = 0;   // offset of the end of the chunk's data (within the file)
    bool m_bEnded = false;
    // The chunk's declared length runs past the end of the file.
    bool m_bTruncated = false;
    long m_nTime = 0;
    unsigned long m_nLength = 0;
    // The track's notes whose note-on was read and whose note-off was not.
    long m_nOpenNotes = 0;
    // The storage lane of the track's events (its place in the file).
    int m_nLane = 0;
    // That lane in the read's storage run, looked up once.
    CMidiEventStorage::CRun::Lane* m_pLane = nullptr;
  };

  explicit CMidiFileReader(const CString& path);
  ~CMidiFileReader();

  bool ReadFromDisk(CMidi* midi);
  // From the "MThd" chunk on, at the cursor.
  bool ReadMidiData(CMidi* midi);
  // Walks the count "MTrk" chunks from offset first without reading them;
  // false (error text 310, the cursor at the chunk) at the first that is
  // missing or is some other chunk, so that a header announcing tracks the
  // file does not hold fails before any track is made.
  bool CountTrackChunks(int first, int count);
  bool MakeTracks(int format, int count);
  bool ReadTrackHeaders(int count);
  bool ReadTracks(int count);
  bool ReadTrackEvent(CMidiTrack* track, TrackReadState* state);
  // A channel event of the track whose read state is given (the track being
  // read).
  bool ReadVoiceEvent(long time, unsigned char status, CMidiTrackEvent** out, TrackReadState* state);
  // A note-off, or a note-on without velocity, at the cursor: ends the
  // latest open note of its channel and key without making an event of its
  // own (the ended note keeps all of it there is to keep).
  bool ReadNoteOff(long time, unsigned char status);
  bool ReadMetaEvent(long time, unsigned char type, CMidiTrackEvent** out, CMidiTrack* track);
  bool ReadSysExEvent(long time, unsigned char status, CMidiTrackEvent** out, CMidiTrack* track);
  // The channel's instrument, made on first use; null above channel 15.
  // Nearly every channel event asks for it: the instrument at hand is
  // returned inline.
  CMidiInstrument* GetInstrument(unsigned char channel) {
    if (channel < m_Channels.size() && m_Channels[channel].m_pInstrument != nullptr)
      return m_Channels[channel].m_pInstrument;
    return MakeInstrument(channel);
  }
  CMidiInstrument* MakeInstrument(unsigned char channel);
  // The track's measure of the bar holding the time, appending bars as
  // needed; null when the bar would lie past kMaxBars. Nearly every event
  // asks it: the kept bar's test is made inline.
  CMidiMeasure* GetMeasureForTime(long time, CMidiTrack* track) {
    TrackReadState* state = StateOf(track);
    if (CMidiMeasure* kept = KeptMeasure(state, time)) return kept;
    return GetMeasureForTimeElsewhere(time, track, state);
  }
  // Most events fall into the bar of the track's last one, whose times and
  // measure are kept while no meta event came in between: that measure when
  // it holds the time, else null.
  CMidiMeasure* KeptMeasure(const TrackReadState* state, long time) const {
    if (state != nullptr && state->m_pCurrentMeasure != nullptr && state->m_nBarsSeen == m_nBarsVersion &&
        time >= state->m_nBarStart && time < state->m_nBarEnd)
      return state->m_pCurrentMeasure;
    return nullptr;
  }
  // The measure of the track for `time`; none past the last bar a part may
  // have, where the track ends (its open notes closed there).
  CMidiMeasure* MeasureOrTrackEnd(long time, CMidiTrack* track);
  // False when no measure could be found for the time (the event is not
  // placed).
  bool AddEvent(long time, CMidiTrack* track, CMidiTrackEvent* event);
  // AddEvent, but a time signature in the second half of its bar goes to
  // the start of the next bar.
  bool AddEventLogic(long time, CMidiTrack* track, CMidiTrackEvent* event);
  // AddEvent for a channel event of the track whose read state is given (the
  // track being read): a channel event other than a note keeps
  // the times and measure it is given as they are, so it is placed without
  // the calls through the event an edit's insertion makes.
  bool AddChannelEvent(long time, TrackReadState* state, CMidiEvent* event);
  void SetDuration(CMidiNote* note, long duration, CMidiTrack* track);
  // SetDuration of the note released at time (its duration from its start,
  // at least 0), on the note's own track.
  void ReleaseNote(CMidiNote* note, long time, CMidiTrack* track);

  CMidi* GetMidi() const { return m_pMidi; }

 private:
  // Ends the notes still open on the track at time, each with its own
  // velocity as off velocity.
  void CloseOpenNotes(CMidiTrack* track, long time);
  // Skips what a meta or system-exclusive event left of its length; false
  // (error 312) when that passes the end of the file.
  bool SkipRest(int dataStart, long length);
  // Reads a variable-length quantity inside the track; false when the
  // track's data ends first.
  bool ReadQuantity(const TrackReadState* state, long& value);
  // Marks the read as cut short with the text of id (the first one set
  // stays).
  void SetWarning(unsigned int id);
  // The read state of the track; null for a track of no chunk.
  TrackReadState* StateOf(CMidiTrack* track) {
    // Nearly every question is about the track being read.
    if (m_pCurrentState != nullptr && m_pCurrentState->m_pTrack == track) return m_pCurrentState;
    return FindStateOf(track);
  }
  TrackReadState* FindStateOf(CMidiTrack* track);
  // GetMeasureForTime outside the bar the track keeps: finds the measure
  // and keeps its bar.
  CMidiMeasure* GetMeasureForTimeElsewhere(long time, CMidiTrack* track, TrackReadState* state);
  // GetMeasureForTime without the kept bar: walks the part's bars from the
  // track's last one, appending bars as needed.
  CMidiMeasure* FindMeasureForTime(long time, CMidiTrack* track, TrackReadState* state);

  CMidi* m_pMidi;
  // A file's channel events name channels 0 to 15: a fixed table lets the
  // lookups of every event go without a test of its size.
  std::array<ChannelState, 16> m_Channels;
  std::map<CMidiTrack*, TrackReadState> m_TrackStates;
  // The instruments an instrument-name event of this read names.
  std::set<CMidiInstrument*> m_NamedInstruments;
  std::vector<CMidiTrack*> m_Tracks;
  // The event being read ran into the end of a truncated chunk.
  bool m_bHitTruncation;
  TrackReadState* m_pCurrentState;
  unsigned int m_nWarning;
  // The tied notes made so far where notes cross bar lines.
  long m_nTiedNotes;
  // The measures of the model's parts so far.
  long m_nMeasures;
  // Counts the meta events read so far: a meter may change the length of
  // its bar and the times of the bars after it, so that a track's bar times
  // are asked again after each one.
  long m_nBarsVersion;
};
