/*
 * Removes a spanner from its staff and remembers what the creating atom needs to bring back a bare
 * one: path, type, subtype and list place.
 */
#include "score-model/atoms/COpLongChunkDel.h"

#include "score-model/atoms/COpLongChunkCreate.h"
#include "score-model/elements/CLongChunkData.h"
#include "score-model/structure/CStaff.h"

COpLongChunkDel::COpLongChunkDel(CLongChunkData* data)
    : m_nType(data != nullptr ? data->GetType() : 0),
      m_nSubType(data != nullptr ? data->GetSubType() : 0),
      m_nIndex(-1) {
  SetLongChunkPath(data);
}

COpLongChunkDel::COpLongChunkDel(const unsigned int* path, unsigned long type, int subtype, CScore* score)
    : m_nType(type), m_nSubType(subtype), m_nIndex(-1) {
  CopyPath(path);
  SetScore(score);
}

bool COpLongChunkDel::Execute() {
  if (!EnsurePointers()) return false;
  CLongChunkData* data = ResolveLongChunk();
  // The place must be read before the removal. An inverse made before execution still carries -1,
  // so its spanner is not moved to a recorded place.
  if (data != nullptr && GetStaffPtr() != nullptr) m_nIndex = GetStaffPtr()->GetLongChunkIndex(data);
  return DoIt(data);
}

COperation* COpLongChunkDel::CreateInverted() {
  return new COpLongChunkCreate(m_IDs, m_nType, m_nSubType, GetScore(), m_nIndex);
}

bool COpLongChunkDel::DoIt(CLongChunkData* data) {
  if (data != nullptr) data->Remove(static_cast<CScoreObjectList*>(nullptr));
  return true;
}
