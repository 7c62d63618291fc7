// CNoteChunksStorageType: the noteheads of a stem, kept sorted by pitch
// value (staff-class bits included, so notes drawn on the staff below come
// first and those on the staff above last), with the pitch values of the
// lowest and highest note and, per staff class (0 above, 1 own, 2 below),
// the highest and lowest staff step of the noteheads left and right of the
// stem line. The stem owns the notes through it: RemoveAll deletes them. A
// copy shares the note pointers (and does not own them).
#pragma once

#include "score-model/elements/CStemNoteList.h"

class CNoteChunk;

// The order of a stem's notes: strict less-than on the whole pitch value,
// staff-class bits included.
struct _NotePitchComparator {
  bool operator()(const CNoteChunk* a, const CNoteChunk* b) const;
};

class CNoteChunksStorageType {
 public:
  CNoteChunksStorageType();

  // Sorts ascending by pitch value (stable), then takes the first and last
  // note's pitch as lowest and highest; an empty list leaves them.
  void SortChunks();
  // Deletes every note and clears the list.
  void RemoveAll();
  // Every max to 0 and every min to 0x7fffffff (the side pass refills them).
  void ResetSides();

  CStemNoteList& GetList() { return m_List; }
  const CStemNoteList& GetList() const { return m_List; }
  int GetHighest() const { return m_nHighest; }
  int GetLowest() const { return m_nLowest; }
  int m_LeftMax[3];
  int m_LeftMin[3];
  int m_RightMax[3];
  int m_RightMin[3];

 private:
  CStemNoteList m_List;
  int m_nHighest;
  int m_nLowest;
};
