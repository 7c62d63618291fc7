/*
 * Changes the pitchEx of a free symbol and merges the steps of a drag. The present value is read
 * at construction, which therefore has to come before the change. Execute finds the symbol through
 * its path and writes the new value directly.
 */
#include "score-model/atoms/COpMeasureChunkSimplePosPitch.h"

#include "score-model/elements/CMeasureSimplePosChunk.h"

COpMeasureChunkSimplePosPitch::COpMeasureChunkSimplePosPitch(CMeasureSimplePosChunk* chunk, int pitchEx) : m_New(pitchEx), m_Old(chunk->GetPitchEx()) {
  m_nJoinKind = 5;
  m_nDepth = 1;
  SetMeasure(chunk->GetMeasure(), m_IDs, m_Pointers);
  SetChunk(PATH_CHUNK, chunk);
}

COpMeasureChunkSimplePosPitch::COpMeasureChunkSimplePosPitch(const unsigned int* path, int newValue, int oldValue) : m_New(newValue), m_Old(oldValue) {
  m_nJoinKind = 5;
  m_nDepth = 1;
  CopyPath(path);
}

bool COpMeasureChunkSimplePosPitch::Execute() {
  if (!EnsurePointers()) return false;
  // The cast is to the narrower class, so another kind of measure chunk on this path makes the
  // atom fail unchanged.
  auto* chunk = dynamic_cast<CMeasureSimplePosChunk*>(GetObjectPtr(PATH_CHUNK));
  if (chunk == nullptr) return false;
  chunk->SetPitchExDirect(m_New);
  return true;
}

COperation* COpMeasureChunkSimplePosPitch::CreateInverted() {
  auto* inverse = new COpMeasureChunkSimplePosPitch(m_IDs, m_Old, m_New);
  inverse->SetScore(GetScore());
  return inverse;
}

bool COpMeasureChunkSimplePosPitch::IsJoinableWith(COperation* newer) {
  auto* other = dynamic_cast<COpMeasureChunkSimplePosPitch*>(newer);
  // Example: 4 to 6 joins with 6 to 9 and becomes 4 to 9; a newer step from 5 stays separate.
  return other != nullptr && IsTheSameKind(other) && other->m_Old == m_New;
}

bool COpMeasureChunkSimplePosPitch::JoinWith(COperation* newer) {
  if (!IsJoinableWith(newer)) return false;
  m_New = static_cast<COpMeasureChunkSimplePosPitch*>(newer)->m_New;
  delete newer;
  return true;
}
