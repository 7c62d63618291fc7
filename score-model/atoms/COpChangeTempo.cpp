/*
 * Writes a new value to the tempo chunk that a stored path leads to.
 */
#include "score-model/atoms/COpChangeTempo.h"

#include "score-model/elements/CTempoSymbolChunk.h"

// The chunk must not be null, since its value and measure are read here.
COpChangeTempo::COpChangeTempo(CTempoSymbolChunk* chunk, int value) : m_New(value), m_Old(chunk->GetValue()) {
  m_nDepth = 1;
  SetMeasure(chunk->GetMeasure(), m_IDs, m_Pointers);
  SetChunk(PATH_CHUNK, chunk);
}

COpChangeTempo::COpChangeTempo(const unsigned int* path, int newValue, int oldValue) : m_New(newValue), m_Old(oldValue) {
  m_nDepth = 1;
  CopyPath(path);
}

bool COpChangeTempo::Execute() {
  if (!EnsurePointers()) return false;
  // The cast also rejects an object of another type at that place, so nothing is written to it.
  auto* chunk = dynamic_cast<CTempoSymbolChunk*>(GetObjectPtr(PATH_CHUNK));
  if (chunk == nullptr) return false;
  chunk->SetValue(m_New);
  return true;
}

COperation* COpChangeTempo::CreateInverted() {
  auto* inverse = new COpChangeTempo(m_IDs, m_Old, m_New);
  inverse->SetScore(GetScore());
  return inverse;
}
