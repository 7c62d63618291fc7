/*
 * Moves a spanner between staves using two paths: the inherited one leads to the spanner on its
 * present staff, the second to the destination.
 */
#include "score-model/atoms/COpLongChunkChangeStaff.h"

#include "score-model/elements/CLongChunkData.h"
#include "score-model/structure/CStaff.h"

COpLongChunkChangeStaff::COpLongChunkChangeStaff(CLongChunkData* data, CStaff* destination)
    : m_DestIDs{}, m_DestPointers{} {
  SetLongChunkPath(data);
  SetStaff(destination, m_DestIDs, m_DestPointers);
}

COpLongChunkChangeStaff::COpLongChunkChangeStaff(const COpLongChunkChangeStaff& inverseOf, bool)
    : m_DestIDs{}, m_DestPointers{} {
  // This must run before the loop, which then overwrites the copied levels above the chunk with
  // the destination's.
  CopyTargetOf(inverseOf);
  // The staves exchange places; the spanner stays at the chunk level.
  for (int level = 0; level < PATH_CHUNK; ++level) {
    m_DestIDs[level] = inverseOf.m_IDs[level];
    m_IDs[level] = inverseOf.m_DestIDs[level];
  }
}

bool COpLongChunkChangeStaff::Execute() {
  CLongChunkData* data = ResolveLongChunk();
  // Both ends are resolved before anything is detached, so a failure leaves the spanner on its
  // staff.
  if (data == nullptr || !FindPointers(GetScore(), m_DestIDs, m_DestPointers)) return false;
  auto* destination = static_cast<CStaff*>(m_DestPointers[PATH_STAFF]);
  if (destination == nullptr) return false;
  if (CStaff* present = data->GetStaff()) present->RemoveLongChunkDirect(data);
  // The link to the old staff is cleared so that InsertSelf starts with a spanner that belongs to
  // no staff.
  data->SetStaffDirect(nullptr);
  data->InsertSelf(destination);
  return true;
}

COperation* COpLongChunkChangeStaff::CreateInverted() { return new COpLongChunkChangeStaff(*this, true); }

void COpLongChunkChangeStaff::MarkChangedBars() {
  CScoreAtomOperation::MarkChangedBars();
  MarkChangedBar(m_DestIDs);
}
