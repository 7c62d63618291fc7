/*
 * Takes one spanner marker out of the score and keeps what is needed to make it again. Type,
 * position and identifiers are read at construction, while the marker still exists; Execute looks
 * it up through the path, and the inverse is built from the saved values alone.
 */
#include "score-model/atoms/COpLongChunkEndDel.h"

#include "score-model/atoms/COpLongChunkEndCreate.h"
#include "score-model/elements/CLongChunkData.h"
#include "score-model/elements/CLongChunkEnd.h"
#include "score-model/structure/CMeasure.h"

COpLongChunkEndDel::COpLongChunkEndDel(CLongChunkEnd* end) : m_nType(end->GetType()), m_nPos(end->GetLogicalPos()) {
  m_nDepth = 1;
  SetMeasure(end->GetMeasure(), m_IDs, m_Pointers);
  SetChunk(PATH_CHUNK, end);
  // A marker attached to no spanner stores 0 here, and the inverse carries that 0 along.
  m_IDs[PATH_SUBCHUNK] = end->GetLongChunkData() != nullptr ? end->GetLongChunkData()->GetID() : 0;
}

COpLongChunkEndDel::COpLongChunkEndDel(const unsigned int* path, unsigned long type, int pos, CScore* score)
    : m_nType(type), m_nPos(pos) {
  m_nDepth = 1;
  CopyPath(path);
  SetScore(score);
}

bool COpLongChunkEndDel::Execute() {
  if (!EnsurePointers()) return false;
  // A found object of another class casts to null, which DoIt answers with false.
  return DoIt(dynamic_cast<CLongChunkEnd*>(GetObjectPtr(PATH_CHUNK)));
}

COperation* COpLongChunkEndDel::CreateInverted() {
  return new COpLongChunkEndCreate(m_IDs, m_nType, m_nPos, GetScore());
}

bool COpLongChunkEndDel::DoIt(CLongChunkEnd* end) {
  if (end == nullptr || end->GetMeasure() == nullptr) return false;
  end->RemoveSelfFromMeasure(end->GetMeasure(), true, nullptr);
  return true;
}
