// CMidiTrack: one track of a MIDI part, the twin of a score staff or a track
// of its own (the tempo track, a track read from a file, the automatic drum
// track). It owns its measures, one per bar of the part, in a linked chain;
// the measure of bar s is registered in that bar's slot for this track.
//
// Times handed to a track are absolute ticks from the start of the part;
// inside a measure they are relative to the measure's bar.
//
// Instrument usage: for each instrument, the number of the track's channel
// events that play with it, and the number of its notes. A staff-linked
// track (and the part's drum track) keeps one automatic program change per
// used instrument at time 0 of its first measure: it enters when the count
// reaches 1 (and counts itself, so the count reads 2), and leaves when the
// count falls below 2 (only the program change itself is left).
#pragma once

#include <map>
#include <vector>

#include "framework/foundation/CString.h"
#include "midi/model/CLinkedList.h"
#include "midi/model/CMidiRangeSelectionObject.h"
#include "midi/model/CMidiStylesGroup.h"
#include "midi/model/CMidiTrackEvent.h"

class CMidiInstrument;
class CMidiMeasure;
class CMidiMetaEOT;
class CMidiNote;
class CMidiPart;
class CMidiProgramChange;
class CMidiSystem;
class CMidiTrackEvent;
class CScoreOperator;
class CStaff;

class CMidiTrack : public CMidiRangeSelectionObject {
 public:
  CMidiTrack(unsigned int id, CMidiPart* part, bool tempoTrack);
  // Deletes every measure (and with them their events), then the
  // end-of-track event when it is still held outside a measure.
  ~CMidiTrack() override;

  CMidiPart* GetPart() const { return m_pPart; }
  void SetPart(CMidiPart* part) { m_pPart = part; }
  // Position in the part's tracks; -1 until the part assigns it.
  int GetIndex() const { return m_nIndex; }
  void SetIndex(int index) { m_nIndex = index; }
  // Index in the part plus the part's first track number: 0-based over the
  // whole MIDI model.
  int GetAbsTrackNo() const;
  bool IsTempoTrack() const { return m_bTempoTrack; }
  // This track is its part's automatic drum track.
  bool IsAutoDrums() const;
  bool IsEditable() const { return m_bEditable; }
  void SetEditable(bool editable) { m_bEditable = editable; }
  CStaff* GetCorrespondingStaff() const;
  void SetCorrespondingStaff(CStaff* staff);
  void StopPlaybackOnMidiChange();
  CMidiStylesGroup& GetStyles() { return m_Styles; }
  // The tempo track and the automatic drum track play without styles.
  void AddStyle(CMidiStyle* style);
  void RemoveStyle(MidiGroupType type);

  // Names: the staff's name when linked, else the track's own.
  CString GetName() const;
  const CString& GetOrgName() const { return m_strName; }
  // Stores the own name; a linked staff with another name takes it too.
  void SetName(const CString& name);
  // The text of the first track-name meta event, or empty.
  void UpdateTrackName();
  // "Track n: name" style texts from the string table (ids 24756 to 24759).
  CString GetDisplayName(bool shortForm) const;

  // Measures. Append takes, without a bar given, the part's bar at the
  // track's measure count, appending one when the part has no such bar.
  bool AppendMeasure(CMidiMeasure* measure, CMidiSystem* system);
  // False when index is negative or above the count; without a bar given,
  // the part's bar at index.
  bool InsertMeasure(int index, CMidiMeasure* measure, CMidiSystem* system);
  // False when the measure is not this track's. Unlinks it; with
  // shiftSystems the following measures move one bar earlier; with
  // deleteEvents its events and the measure itself are deleted.
  bool RemoveMeasure(CMidiMeasure* measure, bool shiftSystems, bool deleteEvents);
  int GetNumMeasures() const { return m_Measures.GetCount(); }
  CMidiMeasure* GetFirstMeasure() const { return m_Measures.GetHead(); }
  CMidiMeasure* GetLastMeasure() const { return m_Measures.GetTail(); }
  CMidiMeasure* GetPrevMeasure(const CMidiMeasure* measure) const;
  CMidiMeasure* GetNextMeasure(const CMidiMeasure* measure) const;
  CMidiMeasure* GetMeasureAtPos(int index) const { return m_Measures.GetAt(index); }
  int FindMeasure(const CMidiMeasure* measure) const;
  int FindMeasureByID(unsigned int id) const;
  CMidiMeasure* GetMeasureByID(unsigned int id) const;
  // Where a measure of the bar goes in the chain: after the measures of
  // earlier bars (the track may lack measures in some bars).
  int GetPlaceForSystem(const CMidiSystem* system) const;
  // The track's measure in the part's bar for the time (with atEnd a time
  // at a bar's end still belongs to that bar); null when none.
  CMidiMeasure* GetMeasureForTime(long time, bool atEnd) const;
  // The same, appending bars until the time is covered.
  CMidiMeasure* GetOrCreateMeasureForTime(long time, bool atEnd);
  // The same, appending the bars undoably.
  CMidiMeasure* OpCreateMeasureForTime(CScoreOperator* op, long time, bool atEnd);
  void GetMeasureBeatForTime(long time, int& measure, int& beat, int* tick) const;
  long GetTimeForMeasureBeat(int measure, int beat, int tick) const;

  // Events across the measures. A null `after` (`before`) starts at the
  // first (last) event of the track.
  CMidiTrackEvent* GetNextEvent(const CMidiTrackEvent* after) const;
  CMidiTrackEvent* GetNextEvent(const CMidiTrackEvent* after, MidiEventType type, int subtype) const;
  CMidiTrackEvent* GetPrevEvent(const CMidiTrackEvent* before) const;
  CMidiTrackEvent* GetPrevEvent(const CMidiTrackEvent* before, MidiEventType type, int subtype) const;
  // The last event whose played time is before time (of that type).
  CMidiTrackEvent* GetLastEventForTime(long time) const;
  CMidiTrackEvent* GetLastEventForTime(long time, MidiEventType type, int subtype) const;
  // The first event at or after time (of that type).
  CMidiTrackEvent* GetNextEventForTime(long time) const;
  CMidiTrackEvent* GetNextEventForTime(long time, MidiEventType type, int subtype) const;
  // The event after the last one before time, when it lies exactly at time.
  CMidiTrackEvent* GetEventForTime(long time) const;
  CMidiTrackEvent* GetEventForTime(long time, MidiEventType type, int subtype) const;

  // Instruments the track plays with: the first program change's, else the
  // first note's, else (with a staff) the staff's first voice's, else the
  // first one counted; null when none.
  CMidiInstrument* GetDefaultInstrumentForTrack();
  // With a staff the default one; else that of the last program change at
  // or before the time.
  CMidiInstrument* GetInstrumentForTrack(long time);
  // The last program change at or before the time on the channel and
  // device (program changes without instrument are passed over).
  CMidiProgramChange* GetLastProgramForTime(long time, int channel, int device) const;
  CMidiInstrument* GetLastInstrumentForTime(long time, int channel, int device) const;
  // One undoable step: every channel event takes the instrument of the
  // latest program change on its device and channel.
  void CorrectInstruments(CScoreOperator* op);

  // Instrument usage.
  int GetInstrumentUsage(CMidiInstrument* instrument) const;
  int GetInstrumentNoteUsage(CMidiInstrument* instrument) const;
  const std::map<CMidiInstrument*, int>& GetInstrumentUsageTable() const { return m_Usage; }
  const std::map<CMidiInstrument*, int>& GetInstrumentNoteUsageTable() const { return m_NoteUsage; }
  // Whether the track is being destroyed (its usage tables then stay as they
  // were, and are emptied once its events are gone).
  bool IsGoing() const { return m_bGoing; }
  void IncUsage(CMidiInstrument* instrument);
  void DecUsage(CMidiInstrument* instrument);
  // One use more of the instrument counted last in both tables (only in the
  // first unless a note's), where it is in use there already: just its
  // counts change, as IncUsage and IncNoteUsage would change them. False,
  // counting nothing, when the count has to go their general way. Inline,
  // for the count of each event a file's read lists: nearly all of a
  // track's events play its one instrument (always, so that the read's
  // loop never calls an outlying copy).
  [[gnu::always_inline]] bool IncLastUsage(CMidiInstrument* instrument, bool note) {
    if (m_bGoing || m_LastUsage.m_pInstrument != instrument || m_LastUsage.m_pCount == nullptr ||
        *m_LastUsage.m_pCount <= 0)
      return false;
    if (note) {
      if (m_LastNoteUsage.m_pInstrument != instrument || m_LastNoteUsage.m_pCount == nullptr ||
          *m_LastNoteUsage.m_pCount <= 0)
        return false;
      ++*m_LastNoteUsage.m_pCount;
    }
    ++*m_LastUsage.m_pCount;
    return true;
  }
  void IncNoteUsage(CMidiInstrument* instrument);
  void DecNoteUsage(CMidiInstrument* instrument);
  // The automatic program change of the instrument (staff-linked tracks and
  // the drum track only, and only with a first measure): made when missing.
  CMidiProgramChange* InsertAutoProgramChangeFromScore(CMidiInstrument* instrument);
  void RemoveAutoProgramChangeFromScore(CMidiInstrument* instrument);
  // A program change of the instrument at or before the time, inserted
  // undoably (a default one) when there is none; null when no measure covers
  // the time.
  CMidiProgramChange* OpInsertAutoProgramChange(CScoreOperator* op, CMidiInstrument* instrument, long time);
  // When only the program changes use the instrument, each is removed as an
  // undoable step of its own.
  void OpRemoveAutoProgramChange(CScoreOperator* op, CMidiInstrument* instrument);

  // Structure edits of a part without a score part, each one undoable step;
  // a staff's track changes through the score's staff editing instead (these
  // then do nothing and answer null). OpInsert makes an empty track with the
  // name at index and gives it a measure in every bar.
  static CMidiTrack* OpInsert(CScoreOperator* op, CMidiPart* part, int index, const CString& name);
  // Removes the measures from the last one on, then the track itself.
  void OpRemove(CScoreOperator* op);
  // The text of the track's first track-name event, inserted at the start
  // of the first measure when there is none.
  void OpSetName(CScoreOperator* op, const CString& name);

  // Format-0 data of the tempo track: each measure moves its events to the
  // tracks of their channels (CMidiMeasure::SplitMidi0).
  void SplitMidi0(const std::vector<CMidiTrack*>& tracksByChannel, CMidiTrack* defaultTrack);

  // End of track.
  CMidiMetaEOT* GetEOT() const { return m_pEOT; }
  // Creates the event when missing and moves it to the absolute time.
  bool SetEOT(long time);
  // For a score-linked part (or no part): the end of the last measure's bar.
  void UpdateEOTFromScore();
  // The later of the played and display end of the last event; 0 when no
  // measure holds events.
  long GetAbsEOTTime() const;
  // After an undoable insertion or removal of an event: for a score-linked
  // part as UpdateEOTFromScore; otherwise the event moves (or is inserted)
  // undoably behind the last event, at its bar's end with toBarEnd.
  CMidiMetaEOT* OpUpdateEOT(CScoreOperator* op, bool toBarEnd);
  // Takes the event when the track has none.
  void OnEOTInserted(CMidiMetaEOT* eot);
  // Forgets the event when it is the track's.
  void OnEOTDeleted(CMidiMetaEOT* eot);

  // Moves the event to the absolute time: inside its bar (with
  // allowAtBarEnd up to and including the bar end) it is re-sorted, else it
  // moves into this track's measure for the time (created when missing).
  bool MoveEvent(CMidiTrackEvent* event, long time, bool allowAtBarEnd);

  // The automatic drum track from the score's drum patterns, from the bar
  // on (drum track of a score-linked part only).
  void UpdateDrumTrack(CMidiSystem* system);

  // The styles changed: every measure (not of the tempo or drum track) is
  // rebuilt at once.
  void OnStyleChanged();
  // Whole-track passes over the measures.
  void OpRemoveSelected(CScoreOperator* op);
  void OpTranspose(CScoreOperator* op, int semitones, bool selectedOnly);
  // Lowest and highest pitch over the measures with notes (-1 without).
  void UpdateMinMaxPitch();
  int GetMinPitch() const { return m_nMinPitch; }
  int GetMaxPitch() const { return m_nMaxPitch; }
  // Re-lays the events at their old absolute ticks after the division
  // changed (tracks rebuilt from the score are only marked).
  void ChangeDivision(long oldDivision, long newDivision);

  // Has the part rebuild its dirty measures.
  void RecalculateAll(bool groups);
  // Every measure: unlink the events from their score objects; sort.
  void DetachMeasureEvents();
  void SortByTime(MidiTimeType type);

  // Notes: moves a note to an absolute time (re-sorted in its bar, or into
  // this track's measure for the time) and gives it the length (a negative
  // one keeps the total of its tie chain); true when it has them.
  bool MoveNote(CMidiNote* note, long time, long duration);
  // Moves a note to an absolute time as MoveEvent does, its length and ties
  // kept; nothing when it is there already or its measure has no bar.
  void MoveNotePreserveTies(CMidiNote* note, long time);
  // Gives a note a length from its start, as a chain of tied notes over
  // the bar lines it crosses (made, moved or dropped as needed); the chain's
  // end event goes to its new last note. Always true.
  bool SetNoteLength(CMidiNote* note, long length);
  // SetNoteLength for a note whose new end the caller knows to lie before
  // the end of the note's own bar (a file's read, which keeps that bar's
  // times at hand, releasing a note there): a note alone in its chain with
  // its end in its measure and no link that the rebuild tells only has its
  // end moved, as SetNoteLength would, without its bar's length asked or
  // bars made; false, and nothing done, for any other note (the caller
  // then takes SetNoteLength).
  bool SetLengthWithinBar(CMidiNote* note, long length);

  // The track is selected, or some measure holds a selection.
  bool HasSelected() const;
  void HighlightAll(bool self) override;
  void UnhighlightAll(bool self) override;
  // Bar-relative ranges go to the measures whose bars the range touches.
  void SelectRange(long start, long end, unsigned long channelMask) override;
  void SelectAll(bool self) override;
  void UnselectAll(bool self) override;
  void ToCopyAll(bool value, bool self) override;
  void SelectedToCopyAll(bool self) override;

 private:
  // SetNoteLength's rebuild for a note alone in its chain, with its end in
  // its own measure and no link that the rebuild tells (as SetNoteLength
  // picks it), whose new length passes its bar's end; false, and nothing
  // done, when a bar the chain reaches has no measure of this track.
  bool LayOutPlainNote(CMidiNote* note, long length);
  // The note is alone in its chain, its end in its own measure and not split
  // off, and neither a playback state, a score object, the automatic drums
  // nor a staff is told of its end: a new length within its bar only moves
  // the end (MoveEndAlone).
  bool MovesItsEndAlone(const CMidiNote* note) const;
  void MoveEndAlone(CMidiNote* note, long length);
  CMidiTrack(const CMidiTrack&) = delete;
  CMidiTrack& operator=(const CMidiTrack&) = delete;

  void Register(CMidiMeasure* measure, CMidiSystem* system);
  void AfterMeasureEntered(CMidiMeasure* measure, CMidiSystem* system);
  template <class F>
  void ForEachMeasure(F f) const;

  CLinkedList<CMidiMeasure*> m_Measures;  // owned
  CMidiPart* m_pPart;
  CMidiMetaEOT* m_pEOT;
  bool m_bUpdatingEOT;
  // The track is being destroyed: its tables go with it, so its events
  // leaving are not counted in them one by one.
  bool m_bGoing = false;
  // While the track goes: a measure of it let its events go in one step
  // without giving back their uses (CMidiMeasure::LetAllEventsGoWithTrack).
  friend class CMidiMeasure;
  bool m_bMeasureGoneWhole = false;
  std::map<CMidiInstrument*, int> m_Usage;
  std::map<CMidiInstrument*, int> m_NoteUsage;
  // The entry of each table that was counted last: nearly all the events of
  // a track play one instrument, and every event placed or removed counts
  // its instrument in both tables. The count points into the table's node,
  // which stays where it is until its entry is erased.
  struct CountedUsage {
    CMidiInstrument* m_pInstrument = nullptr;
    int* m_pCount = nullptr;
  };
  // The count of the instrument in the table, made at 0 when missing.
  static int& UsageCount(std::map<CMidiInstrument*, int>& table, CountedUsage& last, CMidiInstrument* instrument);
  // The count of the instrument in the table; null when it has none.
  static int* FindUsageCount(std::map<CMidiInstrument*, int>& table, CountedUsage& last, CMidiInstrument* instrument);
  static void EraseUsage(std::map<CMidiInstrument*, int>& table, CountedUsage& last, CMidiInstrument* instrument);
  CountedUsage m_LastUsage;
  CountedUsage m_LastNoteUsage;
  CString m_strName;
  int m_nMinPitch;
  int m_nMaxPitch;
  bool m_bTempoTrack;
  bool m_bEditable;
  int m_nIndex;
  CMidiStylesGroup m_Styles;
};
