// COpNoteHeadChgStem: moves a notehead from its stem to another voice chunk.
// A second path names the destination chunk and is resolved at every
// execution. Inverts into itself with the two paths exchanged; the inverse
// puts the note back at the place it held in its chord's list (a tablature
// chord keeps its notes in insertion order, and its record lists them so).
#pragma once

#include "score-model/atoms/CVoiceChunkAtom.h"

class COpNoteHeadChgStem : public CVoiceChunkAtom {
 public:
  COpNoteHeadChgStem(CNoteBaseChunk* note, CDurationChunk* destination);

  bool Execute() override;
  COperation* CreateInverted() override;
  // Both places: the one left and the one reached.
  void MarkChangedBars() override;
  static bool DoIt(CNoteBaseChunk* note, CDurationChunk* destination);

 private:
  COpNoteHeadChgStem(const COpNoteHeadChgStem& inverseOf, bool);

  unsigned int m_DestIDs[PATH_LEVELS];
  void* m_DestPointers[PATH_LEVELS];
  // The note's place in the chord it left at the last execution, and the
  // place it is to take in the destination (-1: at the end).
  int m_nFromIndex = -1;
  int m_nToIndex = -1;
};
