// CBeamChunkData: a beam and the stems it joins, in order.
//
// So far only what the duration chunks need: the list of stems and the
// neighbours of a stem in it. The beam's record, layout, drawing and editing
// come with the beams themselves.
#pragma once

#include <list>

class CDurationChunk;

class CBeamChunkData {
 public:
  CBeamChunkData();
  // Every stem still joined forgets the beam.
  ~CBeamChunkData();
  CBeamChunkData(const CBeamChunkData&) = delete;
  CBeamChunkData& operator=(const CBeamChunkData&) = delete;

  // Appends the chunk to the beam's stems (the chunk's SetBeam calls it);
  // a chunk already joined is not added twice.
  static void AssociateDirect(CBeamChunkData* beam, CDurationChunk* chunk);
  // Takes the chunk off the list.
  void DeassociateStem(CDurationChunk* chunk);

  const std::list<CDurationChunk*>& GetStems() const { return m_Stems; }
  // Null when the beam joins no stem.
  CDurationChunk* GetFirstStem() const;
  // The stem before (after) the given one; null at the ends or when the
  // chunk is not joined.
  CDurationChunk* GetPrevStem(const CDurationChunk* chunk) const;
  CDurationChunk* GetNextStem(const CDurationChunk* chunk) const;

 private:
  std::list<CDurationChunk*> m_Stems;  // not owned
};
