// CTupletChunkData: a tuplet, notes played in a ratio of their normal time
// (`actual` notes in the time of `normal`), and the list of duration chunks
// it covers, in order.
//
// So far only what the duration chunks need: the ratio and the list of
// covered chunks. The tuplet's markers, pieces, record, drawing and editing
// come with the tuplets themselves.
#pragma once

#include <list>
#include <string>

class CDurationChunk;

class CTupletChunkData {
 public:
  // Three in the time of two, no chunks.
  CTupletChunkData();
  // Leaves every covered chunk (each forgets the tuplet).
  ~CTupletChunkData();
  CTupletChunkData(const CTupletChunkData&) = delete;
  CTupletChunkData& operator=(const CTupletChunkData&) = delete;

  // Sets the ratio and the display text directly.
  void SetData(int actual, int normal, const char* text);
  int GetActual() const { return m_nActual; }
  int GetNormal() const { return m_nNormal; }
  const std::string& GetText() const { return m_strText; }

  // Appends the chunk to the covered list / removes it. Called by the
  // chunk's own AssociateTuplet and DeassociateTuplet.
  static void AssociateStem(CTupletChunkData* tuplet, CDurationChunk* chunk);
  static void DeassociateStem(CTupletChunkData* tuplet, CDurationChunk* chunk);
  const std::list<CDurationChunk*>& GetStems() const { return m_Stems; }
  // Whether the chunk is the first (last) one covered.
  bool IsFirst(const CDurationChunk* chunk) const;
  bool IsLast(const CDurationChunk* chunk) const;

 private:
  int m_nActual;
  int m_nNormal;
  std::string m_strText;
  std::list<CDurationChunk*> m_Stems;  // not owned
};
