// CDrumPatternList: the score's automatic drum patterns: an ordered
// assignment of patterns to ranges of score bars, from which the MIDI model
// fills the automatic drum track.
//
// Invariant after every editing member: the entries are sorted by begin
// bar, do not overlap, cover bars 0 to 0x7FFFFFFF without gaps (a gap holds
// a silent entry, one without a name) and no two neighbours carry the same
// name (they merge).
//
// Inside the score record: u16 count of the named entries, then per entry
// its first bar (u32), last bar (u32) and name (UTF-8 string); silent
// entries are not stored. Records of version 295 and below hold one pattern
// name (a string) instead.
#pragma once

#include <list>

#include "framework/foundation/CString.h"
#include "score-base/midi-link/CDrumData.h"

class CQVFLoader;
class CQVFSaver;

class CDrumPatternList {
 public:
  // Empty, no selection.
  CDrumPatternList();
  // A copy holds the same entries; its enumeration and selection start
  // afresh (the selected index is kept).
  CDrumPatternList(const CDrumPatternList& other);
  CDrumPatternList& operator=(const CDrumPatternList& other);

  int GetCount() const { return static_cast<int>(m_Entries.size()); }
  const std::list<CDrumData>& GetEntries() const { return m_Entries; }

  // Enumeration.
  void BeginEnumeration();
  // At the first entry whose range holds the bar; at the end when none.
  void SetEnumerationAtMeasure(unsigned long bar);
  // False at the end.
  bool GetNext(CDrumData*& entry);
  // The first entry whose range holds the bar, or null.
  CDrumData* GetAtMeasure(unsigned long bar);

  // Selection: -1 clears it; an index past the end selects the last entry.
  void SetSelected(int index);
  int GetSelectedIndex() const { return m_nSelected; }
  CDrumData* GetSelected();
  bool IsSelectedFirst() const;
  // True also without a selection.
  bool IsSelectedLast() const;
  CDrumData* GetNextToSelected();
  CDrumData* GetPrevToSelected();

  // A pattern loaded from its file from the bar to the end of the score.
  void Add(const CString& name, unsigned long beginBar);
  // The same, one bar after the last entry's begin (bar 0 for an empty
  // list).
  void Add(const CString& name);
  // The pattern over the bars; the last entry first ends before beginBar.
  void Add(const CString& name, unsigned long beginBar, unsigned long endBar);
  // The selected entry becomes silent.
  void RemoveSelected();
  // One silent entry over all bars remains.
  void RemoveAll();
  // The selected entry and its neighbour exchange their ranges; false when
  // there is no such neighbour.
  bool SwapSelectedWithPrev();
  bool SwapSelectedWithNext();
  // The range the selected entry may be given in the editor.
  unsigned long GetMinBeginMeasureForSelected();
  unsigned long GetMaxEndMeasureForSelected();

  // Loads the named entries that have no events yet; true as soon as one
  // has events.
  bool IsUsefull();
  int GetNumOfNonSilentTracks() const;
  // Fills the gaps with silent entries; true when it added any.
  bool AddSilents();
  // Restores the invariant (removing silent entries first when asked).
  void CorrectEnds(bool removeSilents);

  void Save(CQVFSaver& saver) const;
  void Load(CQVFLoader& loader);

 private:
  using Entries = std::list<CDrumData>;
  void Append(const CString& name, unsigned long beginBar, unsigned long endBar);
  void ResetPositions();
  Entries::iterator SelectedPosition();

  Entries m_Entries;
  Entries::iterator m_Enumeration;
  int m_nSelected;
};
