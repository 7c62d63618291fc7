/*
 * Switches a measure chunk's hidden state, found by path at each execution, and keeps the former
 * state for undo.
 */
#include "score-model/atoms/COpHideChunk.h"

#include "score-model/elements/CMeasureChunk.h"

COpHideChunk::COpHideChunk(CMeasureChunk* chunk, bool hidden) : m_New(hidden), m_Old(chunk->IsHidden()) {
  m_nJoinKind = 0;
  m_nDepth = 1;
  SetMeasure(chunk->GetMeasure(), m_IDs, m_Pointers);
  SetChunk(PATH_CHUNK, chunk);
}

COpHideChunk::COpHideChunk(const unsigned int* path, bool newValue, bool oldValue) : m_New(newValue), m_Old(oldValue) {
  m_nJoinKind = 0;
  m_nDepth = 1;
  CopyPath(path);
}

bool COpHideChunk::Execute() {
  if (!EnsurePointers()) return false;
  auto* chunk = dynamic_cast<CMeasureChunk*>(GetObjectPtr(PATH_CHUNK));
  if (chunk == nullptr) return false;
  chunk->SetHiddenDirect(m_New);
  return true;
}

COperation* COpHideChunk::CreateInverted() {
  // New value first, then old: hiding a visible chunk stores true and false, and its inverse sets
  // false.
  auto* inverse = new COpHideChunk(m_IDs, m_Old, m_New);
  inverse->SetScore(GetScore());
  return inverse;
}
