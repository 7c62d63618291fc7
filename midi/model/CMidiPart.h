// CMidiPart: the MIDI twin of a score part, or a part of its own in a
// document read from a MIDI file. It owns the part's bars as a chain of
// CMidiSystems and its tracks (track 0 the tempo track, then one per staff or
// per file track, and perhaps the automatic drum track). It maps ticks to
// bars and to bar:beat:tick positions and texts, keeps the grid of bars by
// tracks consistent (every bar has one measure slot per track; the measure
// of track i in bar s is the s-th measure of track i), and tells the MIDI
// views when tracks come and go.
//
// Every change of the grid first stops playback through the root.
//
// Time texts follow hidden setting 1282: 0 (the default) "bar:beat:tick",
// counted from 1 with a four-digit tick ("1:1:0005"); 1 plain ticks.
#pragma once

#include <vector>

#include "framework/foundation/CString.h"
#include "midi/model/CLinkedList.h"
#include "midi/model/CMidiRangeSelectionObject.h"
#include "midi/model/CMidiTrackEvent.h"
#include "midi/model/CMidiRecalculator.h"
#include "midi/model/CMidiStylesGroup.h"
#include "midi/model/CMidiSystem.h"
#include "services/CHint.h"

class CMidi;
class CMidiInstrument;
class CMidiProgramChange;
class CMidiTrack;
class CPart;
class CScoreOperator;

// Told to the MIDI views before (kind 4) and after (kind 5) a track leaves
// its part; the identifier survives the track.
class CMidiTrackRemoveHint : public CHint {
 public:
  CMidiTrackRemoveHint(CMidiTrack* track, bool after);
  CMidiTrack* m_pTrack;
  unsigned int m_nTrackID;
};

// Told to the MIDI views after a track joined its part (kind 6).
class CMidiTrackInsertHint : public CHint {
 public:
  explicit CMidiTrackInsertHint(CMidiTrack* track) : CHint(HINT_MIDI_TRACK_INSERTED), m_pTrack(track) {}
  CMidiTrack* m_pTrack;
};

class CPlaybackOrder;

class CMidiPart : public CMidiRangeSelectionObject {
 public:
  CMidiPart(unsigned int id, CMidi* midi);
  // ClearPart, then the tracks from the last to the first.
  ~CMidiPart() override;

  CMidi* GetMidi() const { return m_pMidi; }
  CPart* GetCorrespondingPart() const;
  void SetCorrespondingPart(CPart* part);
  // The score part's name when linked, else the own name.
  CString GetName() const;
  // The own name and, when linked, the score part's.
  void SetName(const CString& name);
  // "Part n" or "Part n: name" in a long (flag set) or short form.
  CString GetDisplayName(bool longForm) const;
  int GetIndex() const { return m_nIndex; }
  void SetIndex(int index) { m_nIndex = index; }
  // The number of this part's first track counted over all parts.
  int GetFirstTrackNumber() const { return m_nFirstTrackNumber; }
  void SetFirstTrackNumber(int number) { m_nFirstTrackNumber = number; }
  // Lays out the score part's pages again; nothing without a score part.
  void RearrangeScorePages();
  void StopPlaybackOnMidiChange();

  // Tracks.
  int GetNumTracks(bool withoutTempoTrack) const;
  CMidiTrack* GetTempoTrack() const { return m_Tracks.empty() ? nullptr : m_Tracks[0]; }
  CMidiTrack* GetTrack(unsigned int index) const { return m_Tracks[index]; }
  // The track's index when it belongs to this part, else -1.
  int FindTrack(const CMidiTrack* track) const;
  int FindTrackByID(unsigned int id) const;
  CMidiTrack* GetTrackByID(unsigned int id) const;
  CMidiTrack* GetDrumTrack() const { return m_pDrumTrack; }
  // Regenerates the drum track's events from the score's drum patterns.
  void UpdateAutoDrumTrack();
  // Every track's events leave their score objects; then the rebuild.
  void DetachTrackEvents();
  void SortByTime(MidiTimeType type);
  void OnStyleChanged();
  // The part's own styles group takes (drops) the style, then every track.
  void AddStyle(CMidiStyle* style);
  void RemoveStyle(MidiGroupType type);
  CMidiStylesGroup& GetStyles() { return m_Styles; }
  // The part's dirty measures and their rebuild.
  CMidiRecalculator& GetRecalculator() { return m_Recalculator; }
  // Inserts before index (0 to the track count) and opens the track's slot
  // in every bar; measures the track already has fill the bars in order,
  // appending bars where needed. Answers 1.
  int InsertTrack(int index, CMidiTrack* track);
  int AppendTrack(CMidiTrack* track) { return InsertTrack(GetNumTracks(false), track); }
  // Nothing when the track is not this part's.
  void RemoveTrack(CMidiTrack* track, bool deleteTrack);
  bool CanDeleteTrack(const CMidiTrack* track) const;
  // Deletes every track and bar, then makes the tempo track.
  void ClearPart();
  // The automatic drum track (made when missing): named, not editable, one
  // empty measure per bar.
  CMidiTrack* AddAutoDrumTrack();
  // Spreads format-0 data, all read into the tempo track, over tracks: with
  // byChannel one new track per channel in use (in channel order after the
  // tempo track), otherwise one new track for all channels.
  void SplitMidi0(bool byChannel);
  // This part is selected, or some track holds a selection.
  bool HasSelected() const;
  // A new playback order that the caller deletes; null without a score
  // part. When bars of the score part hold selected measures, the order is
  // the first run of consecutive such bars, each played once (pass 0);
  // otherwise the score part's full order, repeats and jumps unrolled.
  CPlaybackOrder* GetPlaybackOrder() const;

  void HighlightAll(bool self) override;
  void UnhighlightAll(bool self) override;
  void SelectRange(long start, long end, unsigned long channelMask) override;
  void SelectAll(bool self) override;
  void UnselectAll(bool self) override;
  void ToCopyAll(bool value, bool self) override;
  void SelectedToCopyAll(bool self) override;

  // Bars.
  int GetNumSystems() const { return m_Systems.GetCount(); }
  CMidiSystem* GetFirstSystem() const { return m_Systems.GetHead(); }
  CMidiSystem* GetLastSystem() const { return m_Systems.GetTail(); }
  CMidiSystem* GetPrevSystem(const CMidiSystem* system) const { return system->GetPrevSystem(); }
  CMidiSystem* GetNextSystem(const CMidiSystem* system) const { return system->GetNextSystem(); }
  CMidiSystem* GetSystem(unsigned int index) const;
  int FindSystem(const CMidiSystem* system) const;
  int FindSystemByID(unsigned int id) const;
  CMidiSystem* GetSystemByID(unsigned int id) const;
  // The end of the last bar; 0 without bars.
  long GetTotalTicks() const;
  // A new bar at index (appended when index is negative or not below the
  // count), with a new measure on every track (allTracks) or else only on
  // the tracks without a staff of a part with a score part (conversion
  // fills the staves' tracks).
  CMidiSystem* InsertNewSystem(unsigned int id, int index, bool allTracks);
  CMidiSystem* InsertNewSystem(int index, bool allTracks);
  CMidiSystem* AppendNewSystem(bool allTracks) { return InsertNewSystem(GetNumSystems(), allTracks); }
  // Unlinks the bar (the caller keeps it) and takes its measures out of
  // their tracks: all of them, or only those without a score measure in a
  // part with a score part.
  void RemoveSystem(CMidiSystem* system, bool allTracks);
  void UpdateSystemStartTimes();
  // The last bar whose start + atEnd is not after time; the first bar when
  // even that one starts later; null without bars. With atEnd a time on a
  // bar line belongs to the bar that ends there.
  CMidiSystem* GetSystemForTime(long time, bool atEnd) const;
  // The same answer, walking from a previous answer.
  CMidiSystem* GetSystemForTimeProgressive(CMidiSystem* from, long time, bool atEnd) const;
  // GetSystemForTime, appending bars until one holds the time.
  CMidiSystem* GetOrCreateSystemForTime(long time, bool atEnd);
  // Only the appending: at least one bar, and the last bar's end + atEnd
  // after time. For callers that need the bars made, not the bar found.
  void AppendSystemsForTime(long time, bool atEnd);
  // GetOrCreateSystemForTime as undoable steps (CMidiSystem::OpInsert).
  // Null when no bar could be made: a part with a score part gets its bars
  // from the score's bar editing.
  CMidiSystem* OpCreateSystemForTime(CScoreOperator* op, long time, bool atEnd);
  // Makes the bars from start to end ordinary bars so that events can be
  // pasted there: a multi-measure rest the range meets keeps the bars
  // before the range as one rest and those after it as another, and the
  // range's bar loses its rest. Answers the bar where the range starts;
  // null (and nothing changed) when no bar holds the start.
  CMidiSystem* OpRemoveMultiRestFromRange(CScoreOperator* op, long start, long end);
  // Bars counted with their multi-bar rests.
  CMidiSystem* GetSystemWithRests(unsigned int bar) const;
  int GetSystemNumberWithRests(const CMidiSystem* system) const;
  int GetNumSystemsWithRests() const;
  // Recomputes the bar starts for a changed division.
  void ChangeDivision(long oldDivision, long newDivision);
  // The instrument of the latest program change on the channel and device
  // at or before the event: in its own track first, then in any track.
  CMidiInstrument* GetLastInstrumentForEvent(const CMidiTrackEvent* event, int channel, int device) const;
  // The latest program change at or before time for the channel and device
  // among all tracks (on equal times the earlier track's); null when none.
  CMidiProgramChange* GetLastProgramForTime(long time, int channel, int device) const;
  // The event's own track first (at its time), then the whole part; null
  // for a null event.
  CMidiProgramChange* GetLastProgramForEvent(const CMidiTrackEvent* event, int channel, int device) const;
  // The instrument of GetLastProgramForTime, or null.
  CMidiInstrument* GetLastInstrumentForTime(long time, int channel, int device) const;
  // One undoable step: every channel event of the part, in played-time
  // order, takes the instrument of the latest program change before it on
  // its device and channel (of its own track first, else of any track); an
  // event that no program change precedes keeps its instrument.
  void CorrectInstruments(CScoreOperator* op);

  // Positions: bars and beats counted from 0; the texts count from 1.
  void GetMeasureBeatForTime(long time, int& bar, int& beat, int* tick) const;
  long GetTimeForMeasureBeat(int bar, int beat, int tick) const;
  CString GetStringForTime(long time) const;
  CString GetStringForTime(int bar, int beat, int tick) const;
  // -1 for a text that is no position.
  long GetTimeForString(const CString& text) const;
  void GetTimeForString(const CString& text, int& bar, int& beat, int* tick) const;

 private:
  CMidiPart(const CMidiPart&) = delete;
  CMidiPart& operator=(const CMidiPart&) = delete;

  unsigned int GenID() const;
  // First track numbers of this part and the following ones.
  void RenumberFirstTracks();
  void RenumberTracks(int from);
  void RenumberSystems(CMidiSystem* from, int index);
  void TellViews(long hintKind, CHint* hint) const;
  CMidiSystem* InsertNewSystem(unsigned int id, int index, bool allTracks, const CMidiTrack* skip);
  // A new track at index with an empty measure in every bar and its end of
  // track at eot.
  CMidiTrack* InsertSplitTrack(int index, long eot);

  CMidi* m_pMidi;
  CString m_strName;
  CLinkedList<CMidiSystem*> m_Systems;  // owned
  std::vector<CMidiTrack*> m_Tracks;    // owned
  CMidiTrack* m_pDrumTrack;
  CMidiRecalculator m_Recalculator;
  CMidiStylesGroup m_Styles;
  int m_nIndex;
  int m_nFirstTrackNumber;
};
