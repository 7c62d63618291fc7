// CMidiTrack: one track of a MIDI part, the twin of a score staff or a track
// of its own (the tempo track, a track read from a file, the automatic drum
// track). It owns its measures, one per bar of the part, in a linked chain;
// the measure of bar s is registered in that bar's slot for this track.
//
// What is here is the track's structure: its place in the part, its name,
// its measures and the marks passed down to them. Time navigation over the
// events, the end-of-track event, instrument usage and the drum bars belong
// to the track's own members, added with the tracks' events.
#pragma once

#include "framework/foundation/CString.h"
#include "midi/model/CLinkedList.h"
#include "midi/model/CMidiRangeSelectionObject.h"

class CMidiMeasure;
class CMidiPart;
class CMidiSystem;
class CMidiTrackEvent;
class CStaff;

class CMidiTrack : public CMidiRangeSelectionObject {
 public:
  CMidiTrack(unsigned int id, CMidiPart* part, bool tempoTrack);
  // Deletes every measure (and with them their events).
  ~CMidiTrack() override;

  CMidiPart* GetPart() const { return m_pPart; }
  void SetPart(CMidiPart* part) { m_pPart = part; }
  // Position in the part's tracks; -1 until the part assigns it.
  int GetIndex() const { return m_nIndex; }
  void SetIndex(int index) { m_nIndex = index; }
  bool IsTempoTrack() const { return m_bTempoTrack; }
  const CString& GetName() const { return m_strName; }
  void SetName(const CString& name) { m_strName = name; }
  bool IsEditable() const { return m_bEditable; }
  void SetEditable(bool editable) { m_bEditable = editable; }
  CStaff* GetCorrespondingStaff() const;
  void SetCorrespondingStaff(CStaff* staff);
  void StopPlaybackOnMidiChange();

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
  CMidiMeasure* GetMeasureAtPos(int index) const { return m_Measures.GetAt(index); }
  int FindMeasure(const CMidiMeasure* measure) const;
  // Where a measure of the bar goes in the chain: after the measures of
  // earlier bars (the track may lack measures in some bars).
  int GetPlaceForSystem(const CMidiSystem* system) const;
  CMidiMeasure* GetMeasureByID(unsigned int id) const;

  // Events by absolute played time: the last one of that type and subtype
  // (status and meta type, controller number ...) before time, and the
  // first one at or after it; null when there is none.
  CMidiTrackEvent* GetLastEventForTime(long time, int type, int subtype) const;
  CMidiTrackEvent* GetNextEventForTime(long time, int type, int subtype) const;

  // The track is selected, or some measure holds a selection.
  bool HasSelected() const;
  void HighlightAll(bool self) override;
  void UnhighlightAll(bool self) override;
  // Bar-relative ranges go to the measures whose bars the range touches.
  void SelectRange(long start, long end, unsigned long mask) override;
  void SelectAll(bool self) override;
  void UnselectAll(bool self) override;
  void ToCopyAll(bool value, bool self) override;
  void SelectedToCopyAll(bool self) override;

 private:
  CMidiTrack(const CMidiTrack&) = delete;
  CMidiTrack& operator=(const CMidiTrack&) = delete;

  void Register(CMidiMeasure* measure, CMidiSystem* system);
  template <class F>
  void ForEachMeasure(F f) const;

  CLinkedList<CMidiMeasure*> m_Measures;  // owned
  CMidiPart* m_pPart;
  CString m_strName;
  bool m_bTempoTrack;
  bool m_bEditable;
  int m_nIndex;
};
