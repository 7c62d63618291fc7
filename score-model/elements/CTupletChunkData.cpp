#include "score-model/elements/CTupletChunkData.h"

#include "score-model/elements/CDurationChunk.h"

CTupletChunkData::CTupletChunkData() : m_nActual(3), m_nNormal(2), m_strText("3") {}

CTupletChunkData::~CTupletChunkData() {
  // Each call takes the front chunk off the list, so the loop ends.
  while (!m_Stems.empty()) {
    CDurationChunk* chunk = m_Stems.front();
    chunk->DeassociateTuplet(this);
    if (!m_Stems.empty() && m_Stems.front() == chunk) m_Stems.pop_front();
  }
}

void CTupletChunkData::SetData(int actual, int normal, const char* text) {
  m_nActual = actual;
  m_nNormal = normal;
  m_strText = text != nullptr ? text : "";
}

void CTupletChunkData::AssociateStem(CTupletChunkData* tuplet, CDurationChunk* chunk) {
  if (tuplet != nullptr) tuplet->m_Stems.push_back(chunk);
}

void CTupletChunkData::DeassociateStem(CTupletChunkData* tuplet, CDurationChunk* chunk) {
  if (tuplet != nullptr) tuplet->m_Stems.remove(chunk);
}

bool CTupletChunkData::IsFirst(const CDurationChunk* chunk) const {
  return !m_Stems.empty() && m_Stems.front() == chunk;
}

bool CTupletChunkData::IsLast(const CDurationChunk* chunk) const {
  return !m_Stems.empty() && m_Stems.back() == chunk;
}
