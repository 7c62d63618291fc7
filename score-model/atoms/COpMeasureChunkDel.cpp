/*
 * Destroys a measure chunk after recording the values that its re-creation needs. They are copied
 * at construction, so CreateInverted does not touch the chunk and also works once it is gone.
 */
#include "score-model/atoms/COpMeasureChunkDel.h"

#include "score-model/atoms/COpMeasureChunkIns.h"
#include "score-model/elements/CMeasureChunk.h"
#include "score-model/structure/CMeasure.h"

COpMeasureChunkDel::COpMeasureChunkDel(CMeasureChunk* chunk)
    : m_nType(chunk->GetType()), m_nPos(chunk->GetLogicalPos()), m_nSubType(chunk->GetChunkSubType()) {
  m_nDepth = 1;
  SetMeasure(chunk->GetMeasure(), m_IDs, m_Pointers);
  SetChunk(PATH_CHUNK, chunk);
}

COpMeasureChunkDel::COpMeasureChunkDel(const unsigned int* path, unsigned long type, int pos, int subtype)
    : m_nType(type), m_nPos(pos), m_nSubType(subtype) {
  m_nDepth = 1;
  CopyPath(path);
}

bool COpMeasureChunkDel::Execute() {
  if (!EnsurePointers()) return false;
  auto* chunk = dynamic_cast<CMeasureChunk*>(GetObjectPtr(PATH_CHUNK));
  // Reached too when the path leads to an object that is no measure chunk.
  if (chunk == nullptr) return false;
  // The chunk is destroyed: the cache must not keep it.
  RemovePointers();
  // The local pointer is still good here, since only the cached ones were dropped.
  return DoIt(chunk);
}

COperation* COpMeasureChunkDel::CreateInverted() {
  auto* inverse = new COpMeasureChunkIns(m_IDs, m_nType, m_nPos, m_nSubType);
  inverse->SetScore(GetScore());
  return inverse;
}

bool COpMeasureChunkDel::DoIt(CMeasureChunk* chunk) {
  // A chunk that sits in no measure has nothing to be removed from and is deleted directly.
  if (CMeasure* measure = chunk->GetMeasure())
    chunk->RemoveSelfFromMeasure(measure, true, nullptr);
  else
    delete chunk;
  return true;
}
