/*
 * Moves a chunk between two measures without destroying it. The inherited path leads to the chunk
 * through its present measure, the second path to the destination. Execute resolves both before it
 * moves anything, so a failed lookup leaves the chunk where it was.
 */
#include "score-model/atoms/COpMeasureChunkChangeMeasure.h"

#include "score-model/elements/CMeasureChunk.h"
#include "score-model/structure/CMeasure.h"

COpMeasureChunkChangeMeasure::COpMeasureChunkChangeMeasure(CMeasureChunk* chunk, CMeasure* destination)
    : m_DestIDs{}, m_DestPointers{} {
  m_nDepth = 1;
  SetMeasure(chunk->GetMeasure(), m_IDs, m_Pointers);
  SetChunk(PATH_CHUNK, chunk);
  SetMeasure(destination, m_DestIDs, m_DestPointers);
}

COpMeasureChunkChangeMeasure::COpMeasureChunkChangeMeasure(const unsigned int* path, const unsigned int* destination)
    : m_DestIDs{}, m_DestPointers{} {
  m_nDepth = 1;
  CopyPath(path);
  for (int level = 0; level <= PATH_MEASURE; ++level) m_DestIDs[level] = destination[level];
}

bool COpMeasureChunkChangeMeasure::Execute() {
  if (!EnsurePointers()) return false;
  auto* chunk = dynamic_cast<CMeasureChunk*>(GetObjectPtr(PATH_CHUNK));
  // The destination path is only searched down to its measure.
  int depth = m_nDepth;
  // FindPointers takes no depth argument, so the member is lowered for this one search. It is put
  // back before the result is tested, so that no return leaves it changed.
  m_nDepth = 0;
  bool found = FindPointers(GetScore(), m_DestIDs, m_DestPointers);
  m_nDepth = depth;
  auto* destination = static_cast<CMeasure*>(m_DestPointers[PATH_MEASURE]);
  if (chunk == nullptr || !found || destination == nullptr) return false;
  // The false keeps the chunk alive for the insertion that follows.
  if (CMeasure* present = chunk->GetMeasure()) chunk->RemoveSelfFromMeasure(present, false, nullptr);
  chunk->InsertSelfToMeasure(destination);
  // The chunk's own path now leads through the old measure.
  m_bPointersValid = false;
  return true;
}

COperation* COpMeasureChunkChangeMeasure::CreateInverted() {
  unsigned int path[PATH_LEVELS];
  // Example: chunk 9 moved from measure 4 to 7 gives an inverse whose path ends in measure 7 and
  // chunk 9, with measure 4 as its destination.
  for (int level = 0; level < PATH_LEVELS; ++level) path[level] = level <= PATH_MEASURE ? m_DestIDs[level] : m_IDs[level];
  auto* inverse = new COpMeasureChunkChangeMeasure(path, m_IDs);
  inverse->SetScore(GetScore());
  return inverse;
}

void COpMeasureChunkChangeMeasure::MarkChangedBars() {
  CScoreAtomOperation::MarkChangedBars();
  MarkChangedBar(m_DestIDs);
}
