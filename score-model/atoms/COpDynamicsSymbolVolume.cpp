/*
 * Sets a dynamic mark's volume and keeps the former value, read from the chunk at construction,
 * for the inverse.
 */
#include "score-model/atoms/COpDynamicsSymbolVolume.h"

#include "score-model/elements/CDynaSymbolChunk.h"

COpDynamicsSymbolVolume::COpDynamicsSymbolVolume(CDynaSymbolChunk* chunk, int value) : m_New(value), m_Old(chunk->GetVolume()) {
  m_nDepth = 1;
  SetMeasure(chunk->GetMeasure(), m_IDs, m_Pointers);
  SetChunk(PATH_CHUNK, chunk);
}

COpDynamicsSymbolVolume::COpDynamicsSymbolVolume(const unsigned int* path, int newValue, int oldValue) : m_New(newValue), m_Old(oldValue) {
  m_nDepth = 1;
  CopyPath(path);
}

bool COpDynamicsSymbolVolume::Execute() {
  if (!EnsurePointers()) return false;
  auto* chunk = dynamic_cast<CDynaSymbolChunk*>(GetObjectPtr(PATH_CHUNK));
  if (chunk == nullptr) return false;
  chunk->SetVolume(m_New);
  return true;
}

COperation* COpDynamicsSymbolVolume::CreateInverted() {
  // The arguments are new value, then old. A change from 80 to 100 passes 80 and 100, so the
  // inverse sets 80.
  auto* inverse = new COpDynamicsSymbolVolume(m_IDs, m_Old, m_New);
  inverse->SetScore(GetScore());
  return inverse;
}
