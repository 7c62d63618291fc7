/*
 * Exchanges the free name of a measure chunk for another one. Both strings are stored in the atom,
 * the old one read from the chunk at construction, so the inverse needs only the path and the
 * swapped names.
 */
#include "score-model/atoms/COpMeasureChunkSetUncommonName.h"

#include "score-model/elements/CMeasureChunk.h"

COpMeasureChunkSetUncommonName::COpMeasureChunkSetUncommonName(CMeasureChunk* chunk, const CString& name) : m_New(name), m_Old(chunk->GetUncommonName()) {
  m_nJoinKind = 0;
  m_nDepth = 1;
  SetMeasure(chunk->GetMeasure(), m_IDs, m_Pointers);
  SetChunk(PATH_CHUNK, chunk);
}

COpMeasureChunkSetUncommonName::COpMeasureChunkSetUncommonName(const unsigned int* path, const CString& newValue, const CString& oldValue) : m_New(newValue), m_Old(oldValue) {
  m_nJoinKind = 0;
  m_nDepth = 1;
  CopyPath(path);
}

bool COpMeasureChunkSetUncommonName::Execute() {
  if (!EnsurePointers()) return false;
  auto* chunk = dynamic_cast<CMeasureChunk*>(GetObjectPtr(PATH_CHUNK));
  // Nothing is written when the path leads to no measure chunk.
  if (chunk == nullptr) return false;
  chunk->SetUncommonNameDirect(m_New);
  return true;
}

COperation* COpMeasureChunkSetUncommonName::CreateInverted() {
  // The saved identifiers are enough here; the inverse looks the chunk up itself when it runs.
  auto* inverse = new COpMeasureChunkSetUncommonName(m_IDs, m_Old, m_New);
  inverse->SetScore(GetScore());
  return inverse;
}
