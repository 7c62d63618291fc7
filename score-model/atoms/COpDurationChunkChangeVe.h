// COpDurationChunkChangeVe: moves a voice chunk from its vertical event into
// a voice slot of another event. A second path names the destination event.
#pragma once

#include "score-model/atoms/CVoiceChunkAtom.h"

class COpDurationChunkChangeVe : public CVoiceChunkAtom {
 public:
  COpDurationChunkChangeVe(CDurationChunk* chunk, CVerticalEventChunk* destination, int voice);

  // False when the chunk or the destination is gone, or the destination
  // refuses the slot; the chunk then stays in its event.
  bool Execute() override;
  // The chunk is found under the destination and moved back.
  COperation* CreateInverted() override;
  // Both places: the one left and the one reached.
  void MarkChangedBars() override;

 private:
  COpDurationChunkChangeVe(const COpDurationChunkChangeVe& inverseOf, bool);
  CVerticalEventChunk* ResolveDestination();

  unsigned int m_DestIDs[PATH_LEVELS];
  void* m_DestPointers[PATH_LEVELS];
  int m_nNew;
  int m_nOld;
};
