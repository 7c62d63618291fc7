/*
 * Shifts a chunk to another logical position and brings its measure up to date. The old position
 * is taken at construction, so the atom must be made before the chunk is moved. Steps whose values
 * chain are merged, and a single inverse then returns to the first position.
 */
#include "score-model/atoms/COpMeasureChunkMove.h"

#include "score-model/elements/CMeasureChunk.h"
#include "score-model/structure/CMeasure.h"

COpMeasureChunkMove::COpMeasureChunkMove(CMeasureChunk* chunk, int pos) : m_New(pos), m_Old(chunk->GetLogicalPos()) {
  m_nJoinKind = 1;
  m_nDepth = 1;
  SetMeasure(chunk->GetMeasure(), m_IDs, m_Pointers);
  SetChunk(PATH_CHUNK, chunk);
}

COpMeasureChunkMove::COpMeasureChunkMove(const unsigned int* path, int newValue, int oldValue) : m_New(newValue), m_Old(oldValue) {
  m_nJoinKind = 1;
  m_nDepth = 1;
  CopyPath(path);
}

bool COpMeasureChunkMove::Execute() {
  if (!EnsurePointers()) return false;
  auto* chunk = dynamic_cast<CMeasureChunk*>(GetObjectPtr(PATH_CHUNK));
  if (chunk == nullptr) return false;
  return DoIt(chunk, m_New);
}

COperation* COpMeasureChunkMove::CreateInverted() {
  auto* inverse = new COpMeasureChunkMove(m_IDs, m_Old, m_New);
  inverse->SetScore(GetScore());
  return inverse;
}

bool COpMeasureChunkMove::IsJoinableWith(COperation* newer) {
  auto* other = dynamic_cast<COpMeasureChunkMove*>(newer);
  // Example: 0 to 120 joins with 120 to 240 and becomes 0 to 240, while a newer step from 100 is
  // refused.
  return other != nullptr && IsTheSameKind(other) && other->m_Old == m_New;
}

bool COpMeasureChunkMove::JoinWith(COperation* newer) {
  if (!IsJoinableWith(newer)) return false;
  m_New = static_cast<COpMeasureChunkMove*>(newer)->m_New;
  // Ownership passes to this atom only when the join succeeds.
  delete newer;
  return true;
}

bool COpMeasureChunkMove::DoIt(CMeasureChunk* chunk, int pos) {
  chunk->SetLogicalPos(pos);
  if (CMeasure* measure = chunk->GetMeasure()) {
    // Sorting comes first, so that both setup calls work on the chunks in their new order.
    measure->SortChunks();
    measure->SetupClefAndSignaturesinVEs();
    measure->SetupTimePositions(false);
  }
  return true;
}
