// COpNoteHeadChgStem: moves a notehead from its stem to another voice chunk.
// A second path names the destination chunk and is resolved at every
// execution. Inverts into itself with the two paths exchanged.
#pragma once

#include "score-model/atoms/CVoiceChunkAtom.h"

class COpNoteHeadChgStem : public CVoiceChunkAtom {
 public:
  COpNoteHeadChgStem(CNoteBaseChunk* note, CDurationChunk* destination);

  bool Execute() override;
  COperation* CreateInverted() override;
  static bool DoIt(CNoteBaseChunk* note, CDurationChunk* destination);

 private:
  COpNoteHeadChgStem(const COpNoteHeadChgStem& inverseOf, bool);

  unsigned int m_DestIDs[PATH_LEVELS];
  void* m_DestPointers[PATH_LEVELS];
};
