// CMidiMeasure: the events of one track in one bar (the twin of a score
// measure). The measure owns its events; event times are relative to the
// start of its bar.
//
// Event order: the list stays sorted by MidiTrackEventComparerSameSystem
// (played time, then the rank key of MidiComparers.h); events that compare
// equal keep the order they arrived in. Only the sorts and SortEvent reorder.
//
// Insertion and removal run through both sides: InsertEvent first asks the
// event to insert itself (InsertSelfToMeasure), which comes back to the
// measure once the event names it; the measure then lists the event at its
// place and counts its instrument in the track's usage tables. Removal
// mirrors it.
//
// The measure also takes part in the dirty-measure rebuild of its part
// (MarkForRecalculation, SetupTimePosFromScore, RecalculateGroups), repairs
// the overlaps that automatic notes and fermata tempos leave, refills the
// bars of the automatic drum track and hands out its lyric syllables.
#pragma once

#include <list>
#include <map>
#include <vector>

#include "midi/model/CMidiEventChain.h"
#include "midi/model/CMidiRangeSelectionObject.h"
#include "midi/model/CMidiSyllabe.h"
#include "midi/model/CMidiTimeSignatureData.h"
#include "midi/model/CMidiTrackEvent.h"
#include "midi/model/ILinkedItem.h"
#include "score-model/structure/IMidiTwinMeasure.h"

class CDrumData;
class CMeasure;
class CMidiEvent;
class CMidiDurationEndEvent;
class CMidiInstrument;
class CMidiMetaKeySignature;
class CMidiNote;
class CMidiControlEvent;
class CMidiPitchBend;
class CMidiNoteGroup;
class CMidiSystem;
class CMidiTrack;
class CScoreOperator;

class CMidiMeasure : public CMidiRangeSelectionObject, public ILinkedItem, public IMidiTwinMeasure {
 public:
  explicit CMidiMeasure(unsigned int id);
  // Deletes every event (RemoveAllEvents(true)).
  ~CMidiMeasure() override;

  CMidiTrack* GetTrack() const { return m_pTrack; }
  void SetTrack(CMidiTrack* track) { m_pTrack = track; }
  CMidiSystem* GetSystem() const { return m_pSystem; }
  void SetSystem(CMidiSystem* system) { m_pSystem = system; }
  CMeasure* GetCorrespondingScoreMeasure() const;
  void SetCorrespondingScoreMeasure(CMeasure* measure);
  CMidiMeasure* GetPrevMeasure() const { return static_cast<CMidiMeasure*>(GetPrevItem()); }
  CMidiMeasure* GetNextMeasure() const { return static_cast<CMidiMeasure*>(GetNextItem()); }

  // The bar's meter and lengths (a measure without a bar answers 0s).
  CMidiTimeSignatureData GetSignature() const;
  void SetSignature(int numerator, int denominator, int clocks, int thirtySeconds);
  long GetMeasureDuration() const;
  long GetBeatDuration() const;
  long GetMidiOffset(unsigned long scoreTime) const;
  long GetMidiDuration(unsigned long scoreDuration) const;

  void StopPlaybackOnMidiChange();
  // An event listed here changed in a way a whole model's going must see
  // (it took score links, parts of its own, a tie, an end or another
  // instrument): the measure is visited event by event when it goes, and
  // the model no longer stands as its read left it.
  void NoteEventChanged() {
    m_bChanged = true;
    m_bMustVisit = true;
  }
  // For a whole model's going (CMidi::ClearMidi), a measure of plain
  // events lets them go in one step, unread: such an event owns nothing,
  // names no score object and is named by none, and what its going does to
  // other events (its tied neighbours, its end or its note) concerns events
  // of the same model, which go at the same time. The measure knows its
  // events for that as its track counts them in its usage tables (every
  // event listed or unlisted in a measure of a track is counted there): the
  // events counted, and whether all are plain and unlinked (else the
  // measure is visited event by event, m_bMustVisit, which stays set).
  // Their instruments' uses are what the track's tables counted for them,
  // given back by the track as it goes. An event changed while listed makes
  // its measure one to visit (NoteEventChanged), so that while the flag is
  // clear, every event listed here is as it was counted, and its removal
  // takes back exactly what its count added.
  void NoteCounted(const CMidiTrackEvent* event, bool plain, bool add);
  // The kind of plain event that goes without its destructor
  // (CMidiMeasure.cpp), 0 for any other event; whether a note is one (it
  // has no added-note links and is in no note group).
  static int PlainKindOf(const CMidiTrackEvent* event);
  static bool IsPlainNote(const CMidiNote* note);
  // Something changed at an event listed here: the model no longer stands
  // as its read left it (a tie or an end taken or left).
  static void NoteTouched(const CMidiTrackEvent* event) {
    if (event != nullptr && event->m_pListedIn != nullptr) event->m_pListedIn->m_bChanged = true;
  }
  // A note (or other duration event) and its end listed in two measures:
  // a visited note would take its end out of a measure gone already, so
  // both are visited when the model goes.
  static void NoteEndPlace(const CMidiTrackEvent* main, const CMidiTrackEvent* end) {
    if (main == nullptr || end == nullptr || main->m_pListedIn == end->m_pListedIn) return;
    if (main->m_pListedIn != nullptr) main->m_pListedIn->m_bMustVisit = true;
    if (end->m_pListedIn != nullptr) end->m_pListedIn->m_bMustVisit = true;
  }
  // Tells the model's playback state that the event leaves the model.
  void PlayStateEventRemoved(CMidiTrackEvent* event);

  // Events.
  const CMidiEventChain& GetEvents() const { return m_Events; }
  int GetNumEvents() const { return static_cast<int>(m_Events.size()); }
  // Position from 0, or -1.
  int FindEvent(const CMidiTrackEvent* event) const;
  CMidiTrackEvent* GetEventByID(unsigned int id) const;
  // Always true; see the protocol above. An event already listed is not
  // listed twice.
  bool InsertEvent(CMidiTrackEvent* event);
  // InsertEvent and then SortEvent(event, after) in one step: the event,
  // in no measure yet, is listed straight at the place behind `after` that
  // the sort gives it (a duration event's new end event behind its start).
  // Always true.
  bool InsertEventBehind(CMidiTrackEvent* event, CMidiTrackEvent* after);
  // InsertEventBehind(end, main), when main is the last event listed here,
  // for a new end event CreateEnd made for main and in no measure yet (a
  // read note's end entering behind its note): the end goes to the back,
  // where that call lists an event behind the last one, the measure is
  // told of the change at main, and the end is counted as an end, which
  // its track's tables count in no instrument's use. False, changing
  // nothing, when main is not the last event listed here, when the end is
  // listed anywhere or is not a note's end.
  bool AppendEndBehindLast(CMidiDurationEndEvent* end, const CMidiTrackEvent* main);
  // Lists and counts a note a file's read makes, in no measure yet and
  // with its times set, straight at the back when that is its place: when
  // it is later than the last event listed here, or at that event's time
  // and ranking no earlier (the last event is no meta event), as most of a
  // read's notes and a chord's further notes are. The note is listed and
  // counted as InsertSelfToMeasure would list and count it. False, changing
  // nothing, for any other place, a note listed anywhere, a note not of
  // this exact class or one carrying another status.
  bool ListReadNoteAtBack(CMidiNote* note);
  // Lists and counts a pitch bend a file's read makes, in no measure yet
  // and with its times set, straight at the back when that is its place:
  // when it is later than the last event listed here, or at that event's
  // time and the last event is no meta event (a bend ranks as a note does),
  // as nearly all of a read's bends are. The bend is listed and counted as
  // InsertSelfToMeasure would list and count it. False, changing nothing,
  // for any other place, a bend in a measure or listed anywhere, or an event
  // not of the exact bend class or carrying another status.
  bool ListReadBendAtBack(CMidiPitchBend* bend);
  // The same for a controller a file's read makes: a controller other than
  // the sustain pedal (64) ranks as a note does; a sustain pedal, whose rank
  // goes by its value, goes there only when it is later than the last
  // event. It is counted as a plain event unless a score object renders it,
  // as CountInTrack counts it. False, changing nothing, for any other place,
  // a controller in a measure or listed anywhere, or an event not of the
  // exact controller class or carrying another status.
  bool ListReadControlAtBack(CMidiControlEvent* control);
  // Lists a tied piece that a read note carries into this bar, as its
  // InsertSelfToMeasure would, without an end event. A chain's rebuild
  // lists an end behind each new piece for a moment, and every end listed
  // behind an event forgets the ranks gathered at the list's last time:
  // they are forgotten here too, so that the events listed later take the
  // places they took after the rebuild.
  void EnterPieceAsRead(CMidiTrackEvent* piece);
  // Always true; see the protocol above.
  bool RemoveEvent(CMidiTrackEvent* event, bool deleteEvent);
  // Every event leaves through its own RemoveSelfFromMeasure.
  void RemoveAllEvents(bool deleteEvents);

  // Moves one event to its place: searched from the front, or from just
  // behind `after` (an `after` not in the list appends the event at the
  // end). A duration event's end event is then placed behind its start.
  void SortEvent(CMidiTrackEvent* event, CMidiTrackEvent* after = nullptr);
  // SortEvent(end, start) for the end event of a note, both listed here,
  // after the end's played time changed. A note's end ranks before every
  // other event of its time, so its place is found by the times alone, and
  // no event moves with it; any other end takes SortEvent.
  void MoveNoteEnd(CMidiDurationEndEvent* end, CMidiTrackEvent* start);
  void SortEvents();
  void SortEventsByDisplayTime();
  // Display order for the display time, playback order otherwise.
  void SortByTime(MidiTimeType type);

  // Navigation inside the measure. `after` (`before`) null starts at the
  // first (last) event; an event not in the measure gives null. Type and
  // subtype compare with the status and GetEventSubType.
  CMidiTrackEvent* GetNextEvent(const CMidiTrackEvent* after) const;
  CMidiTrackEvent* GetNextEvent(const CMidiTrackEvent* after, int type, int subtype) const;
  CMidiTrackEvent* GetPrevEvent(const CMidiTrackEvent* before) const;
  CMidiTrackEvent* GetPrevEvent(const CMidiTrackEvent* before, int type, int subtype) const;
  // The last event whose time of that kind is before time.
  CMidiTrackEvent* GetLastEventForTime(long time, MidiTimeType timeType) const;
  // The last matching event whose played time is before time.
  CMidiTrackEvent* GetLastEventForTime(long time, int type, int subtype) const;
  // The first event whose time of that kind is at or after time.
  CMidiTrackEvent* GetNextEventForTime(long time, MidiTimeType timeType) const;
  CMidiTrackEvent* GetNextEventForTime(long time, int type, int subtype) const;

  // The first note at the bar-relative time with the pitch, or null.
  CMidiNote* FindNoteForTimePitchVoice(int time, int pitch) const;
  // Unlinks every event from its score object.
  void DetachEvents();
  // Counts (uncounts) every channel event with an instrument in the track's
  // usage tables.
  void IncInstrumentUsage();
  void DecInstrumentUsage();

  // Note range (-1 without notes): the first note sets it, later notes
  // with a positive duration widen it, a later one without stops the scan.
  void UpdateMinMaxPitch();
  int GetMinPitch() const { return m_nMinPitch; }
  int GetMaxPitch() const { return m_nMaxPitch; }
  // Adds every note's pitch to sum, counts the notes and marks their pitch
  // in seen (128 bytes).
  void GetTotalMidiPitches(int& sum, int& count, char* seen) const;
  // Flags the score voices 0..3 that notes of the measure sing.
  void ResetVoicesFromNotes();
  bool HasVoice(int voice) const { return voice >= 0 && voice < 4 && m_nVoiceFlags[voice] != 0; }
  // Sets or clears one voice flag (voice splitting marks the voices it
  // gives); nothing outside 0..3.
  void SetVoiceFlag(int voice, bool used) {
    if (voice >= 0 && voice < 4) m_nVoiceFlags[voice] = used ? 1 : 0;
  }

  // Groups acting on this measure (not owned), ordered by type and start.
  const std::list<CMidiNoteGroup*>& GetGroups() const { return m_Groups; }
  // False for a group already present.
  bool AddGroup(CMidiNoteGroup* group);
  bool RemoveGroup(CMidiNoteGroup* group);
  void RemoveAllGroups();
  void ResortGroups();

  // Key signatures of the measure's track, through its bar. With fallback
  // the tempo track's key serves when the track has none.
  CMidiMetaKeySignature* GetKeySignature(bool fallback) const;
  void SetKeySignature(int key, int mode);
  void RemoveKeySignature();
  // The key (+n sharps, -n flats) and mode from this measure on, as an
  // undoable change: of the score measure when there is one (the MIDI
  // event follows the score), else of the measure's own key-signature
  // event (made at time 0 when the measure has none). Answers the
  // measure's key-signature event afterwards.
  CMidiMetaKeySignature* OpChangeKeySignature(CScoreOperator* op, int key, int mode);

  // The dirty-measure rebuild.
  // The measure repeats the previous one (its score measure's one-bar
  // repeat mark, copied in by the conversion).
  bool IsRepeatLastMeasure() const { return m_bRepeatLastMeasure; }
  void SetRepeatLastMeasure(bool repeat) override { m_bRepeatLastMeasure = repeat; }
  // Sets the score measure's repeat mark undoably; nothing without one.
  void OpChangeRepeatLastMeasure(CScoreOperator* op, bool repeat);
  // The score measure puts its voices in order again; nothing without one.
  void ReorderScoreVoices(CScoreOperator* op);

  void MarkForRecalculation(bool notifyGroups);
  void SetupTimePosFromScore(bool recalculateGroups);
  void RecalculateGroups();
  void RecalculateAll(bool groups) override;
  // RepairOverlappedNotes, then RepairOverlappedFermatas.
  void RepairOverlapps();
  // Automatic notes give way to the notes of one voice and pitch that they
  // overlap; a user note is never deleted.
  void RepairOverlappedNotes();
  // Of the tempo events of one time the last stays; earlier automatic ones
  // go, user tempo events stay.
  void RepairOverlappedFermatas();

  // A new empty measure of the track in the bar, as an undoable step;
  // answers the bar's measure for the track (null when none was made).
  static CMidiMeasure* OpInsert(CScoreOperator* op, CMidiTrack* track, CMidiSystem* system);

  // Removes the measure undoably, its events first; the track then updates
  // its end of track.
  void OpRemove(CScoreOperator* op);
  // Every event undoably, except on a staff track the default program
  // changes and the end of track; automatic events go at once.
  void OpRemoveAllEvents(CScoreOperator* op);

  // The score measure's side (IMidiTwinMeasure): marks for the dirty
  // rebuild (groups too); the bar's measure one track below (above) when it
  // mirrors a score measure; OpRemoveAllEvents; leaving the track (events
  // deleted) and destruction.
  void MarkForRecalculation() override { MarkForRecalculation(true); }
  void MarkNeighbourForRecalculation(bool below) override;
  void RemoveAllEventsForScore(CScoreOperator* op) override { OpRemoveAllEvents(op); }
  void DropForScore() override;
  // The selected events that are neither automatic nor end events.
  void OpRemoveSelected(CScoreOperator* op);
  // The first notes of the tie chains (not automatic; selected ones only
  // when asked) change pitch by the semitones, kept in 0..127.
  void OpTranspose(CScoreOperator* op, int semitones, bool selectedOnly);

  // The automatic drum track's bar from a pattern (null: an empty bar).
  void UpdateDrumTrack(CDrumData* pattern);
  // Format-0 data: moves this measure's events (all read into the tempo
  // track) into the measure of the same bar on the track of their channel
  // (tracksByChannel, indexed by channel), else on defaultTrack. Tempo,
  // time and key signatures go to the tempo track, end of track stays; a
  // key signature is also set on every other track of the bar.
  void SplitMidi0(const std::vector<CMidiTrack*>& tracksByChannel, CMidiTrack* defaultTrack);
  // One entry per lyric position, each with one syllable per verse.
  std::list<std::vector<CMidiSyllabe>> GetMeasureLyrics() const;

  // Some event is marked for copying.
  bool HasToCopy() const;
  // The measure or some event is selected.
  bool HasSelected() const;
  void HighlightAll(bool self) override;
  void UnhighlightAll(bool self) override;
  // A bar-relative range: the events from start to end, end included; a
  // channel event only when its channel (voice) bit is in the mask.
  void SelectRange(long start, long end, unsigned long channelMask) override;
  void SelectAll(bool self) override;
  void UnselectAll(bool self) override;
  void ToCopyAll(bool value, bool self) override;
  void SelectedToCopyAll(bool self) override;

 private:
  CMidiMeasure(const CMidiMeasure&) = delete;
  CMidiMeasure& operator=(const CMidiMeasure&) = delete;

  using EventList = CMidiEventChain;
  // The second half of InsertEvent and RemoveEvent: what the event's own
  // InsertSelfToMeasure and RemoveSelfFromMeasure have the measure do once
  // the event names it (names no measure). They come straight here rather
  // than through InsertEvent and RemoveEvent, whose first step, asking the
  // event again, would find nothing left to do.
  friend class CMidiTrackEvent;
  // The model's going reads and sets the flags below.
  friend class CMidi;
  void ListEvent(CMidiTrackEvent* event);
  void UnlistEvent(CMidiTrackEvent* event);
  template <class Less>
  void StableSort(Less less);
  void CountEvent(CMidiTrackEvent* event, bool add);
  // The event's place in the list, or the list's end when it is not listed
  // here.
  EventList::iterator Find(const CMidiTrackEvent* event);
  // Lists the event at place (noting its place in the event) and takes it
  // out again.
  void ListAt(EventList::iterator place, CMidiTrackEvent* event);
  void Unlist(EventList::iterator place);
  // The place behind every event that does not come after event: the end
  // when it comes last (the usual case: events arrive in time order), else
  // just behind the event placed there last when it fits there (the tied
  // notes that open many bars one after the other), else a search from both
  // ends at once (or, for an event at the time of the last one, the place
  // the events of that time give it by their rank).
  EventList::iterator UpperPlace(const CMidiTrackEvent* event);
  // The events of the last time in the list by rank (MidiEventRankKey),
  // gathered from the list when first needed and kept while events arrive
  // at that time: the place of an event that arrives at the last time and
  // ranks before some already there, checked against its neighbours; the
  // list's end when none fits. A file may put thousands of events of every
  // rank at one tick, where the search from both ends walks half of them
  // for each.
  EventList::iterator TailPlace(const CMidiTrackEvent* event);
  // Keeps the ranks up to date after an event was listed.
  void NoteTailPlace(CMidiTrackEvent* event);
  // Lists a read event that is no note at the back and counts it there, as
  // a plain event or not, with its instrument's use: what the read bend's
  // and controller's entries do once the back is their place.
  void ListReadOtherAtBack(CMidiEvent* event, bool plain);
  // The place before the first event from `from` on that does not come
  // before event.
  EventList::iterator LowerPlace(EventList::iterator from, const CMidiTrackEvent* event);
  // RemoveAllEvents(true) for a measure that goes with its whole track.
  void LetAllEventsGoWithTrack();

  CMidiTrack* m_pTrack;
  CMidiSystem* m_pSystem;
  EventList m_Events;  // owned
  // The event that UpperPlace placed last away from the end, or null.
  CMidiTrackEvent* m_pLastPlaced = nullptr;
  // While InsertEventBehind runs: the event it lists and the listed event
  // it goes behind.
  CMidiTrackEvent* m_pBehindEvent = nullptr;
  CMidiTrackEvent* m_pBehindPlace = nullptr;
  // The first and the last event of each rank at m_nTailTime, all listed
  // here (taking any event out forgets them); empty while not needed.
  struct RankPlaces {
    CMidiTrackEvent* first = nullptr;
    CMidiTrackEvent* last = nullptr;
  };
  std::map<long, RankPlaces> m_TailRanks;
  long m_nTailTime = 0;
  std::list<CMidiNoteGroup*> m_Groups;
  int m_nMinPitch;
  int m_nMaxPitch;
  int m_nVoiceFlags[4];
  bool m_bRepeatLastMeasure;
  // For a whole model's going (CMidi::ClearMidi):
  // - m_bChanged: an event was counted in or out here (as every event
  //   listed or unlisted is, see NoteCounted) or changed since the model's
  //   read settled (set from the start; the read clears it);
  // - m_bMustVisit: some event counted here since the measure was made is
  //   not a plain one that goes without its destructor (PlainKindOf), or
  //   was changed while listed here, or its end or note lies in another
  //   measure; it stays set;
  // - m_bGoesWhole: the model goes as its read left it and this measure's
  //   events go in one step, with the model's blocks;
  // - the events counted here (see NoteCounted).
  bool m_bChanged = true;
  bool m_bMustVisit = false;
  bool m_bGoesWhole = false;
  long m_nCounted = 0;
};
