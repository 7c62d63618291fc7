// CStemListManager: the chunk list manager of stems, sorted by bar
// and position. Its vertical extent is that of the members' vertical events
// (all voices at those times).
#pragma once

#include "score-model/elements/CChunkListManager.h"

class CStemChunk;

class CStemListManager : public CTypedChunkListManager<CStemChunk> {
 public:
  int GetFromList(std::list<CChunk*>& chunks) override;
  int RemoveIfNotInStaff(CStaff* staff) override;
  void SortChunks() override;

  // The first and last member; the list must not be empty.
  CStemChunk* GetFirstStem() const { return m_List.front(); }
  CStemChunk* GetLastStem() const { return m_List.back(); }
  // The largest up end (from 0) and the smallest down end (from
  // 0x7FFFFFFF) of the members' vertical events.
  int GetTopPitchEx() const;
  int GetBottomPitchEx() const;
};
