#include "score-model/elements/CBeamChunkData.h"

#include <algorithm>

#include "score-model/elements/CDurationChunk.h"

CBeamChunkData::CBeamChunkData() = default;

CBeamChunkData::~CBeamChunkData() {
  const std::list<CDurationChunk*> stems = m_Stems;
  m_Stems.clear();
  for (CDurationChunk* chunk : stems)
    if (chunk->GetBeam() == this) chunk->SetBeam(nullptr);
}

void CBeamChunkData::AssociateDirect(CBeamChunkData* beam, CDurationChunk* chunk) {
  if (beam == nullptr) return;
  if (std::find(beam->m_Stems.begin(), beam->m_Stems.end(), chunk) == beam->m_Stems.end())
    beam->m_Stems.push_back(chunk);
}

void CBeamChunkData::DeassociateStem(CDurationChunk* chunk) { m_Stems.remove(chunk); }

CDurationChunk* CBeamChunkData::GetFirstStem() const {
  return m_Stems.empty() ? nullptr : m_Stems.front();
}

CDurationChunk* CBeamChunkData::GetPrevStem(const CDurationChunk* chunk) const {
  auto it = std::find(m_Stems.begin(), m_Stems.end(), chunk);
  if (it == m_Stems.end() || it == m_Stems.begin()) return nullptr;
  return *std::prev(it);
}

CDurationChunk* CBeamChunkData::GetNextStem(const CDurationChunk* chunk) const {
  auto it = std::find(m_Stems.begin(), m_Stems.end(), chunk);
  if (it == m_Stems.end() || std::next(it) == m_Stems.end()) return nullptr;
  return *std::next(it);
}
