// CNoteChunkListManager: the chunk list manager of noteheads ('note'),
// sorted by the bar and position of their stem's event, then by pitch.
#pragma once

#include "score-model/elements/CChunkListManager.h"

class CNoteChunk;
class CVerticalEventChunk;

class CNoteChunkListManager : public CTypedChunkListManager<CNoteChunk> {
 public:
  int GetFromList(std::list<CChunk*>& chunks) override;
  // Through the stem's event's measure.
  int RemoveIfNotInStaff(CStaff* staff) override;
  void SortChunks() override;
  // Keeps the notes whose stem lies in the event; returns how many remain.
  virtual int RemoveIfNotInVe(CVerticalEventChunk* event);

  CNoteChunk* GetFirstChunk() const { return m_List.front(); }
  CNoteChunk* GetLastChunk() const { return m_List.back(); }
  // The smallest and largest pitchEx of the notes, starting from
  // min 0x7FFFFFFF and max 0.
  void FindMinMaxPitchs(int& min, int& max) const;
};
