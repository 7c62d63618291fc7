/*
 * Sets both velocities of a dynamics spanner as one step, so one inverse restores the pair. The
 * old values are read at construction, which must therefore come before the change.
 */
#include "score-model/atoms/COpDynamicsBeginEndVelocity.h"

#include "score-model/elements/CDynamicsChunkData.h"

COpDynamicsBeginEndVelocity::COpDynamicsBeginEndVelocity(CDynamicsChunkData* data, int begin, int end)
    : m_nNewBegin(begin), m_nNewEnd(end), m_nOldBegin(data->GetBeginVelocity()), m_nOldEnd(data->GetEndVelocity()) {
  m_nJoinKind = 0;
  SetLongChunkPath(data);
}

// A change from 60..90 to 70..100 inverts into 70..100 to 60..90; begin and end each keep their
// role.
COpDynamicsBeginEndVelocity::COpDynamicsBeginEndVelocity(const COpDynamicsBeginEndVelocity& inverseOf, bool)
    : m_nNewBegin(inverseOf.m_nOldBegin),
      m_nNewEnd(inverseOf.m_nOldEnd),
      m_nOldBegin(inverseOf.m_nNewBegin),
      m_nOldEnd(inverseOf.m_nNewEnd) {
  m_nJoinKind = 0;
  CopyTargetOf(inverseOf);
}

// A failed lookup and a spanner of another type both arrive in DoIt as null.
bool COpDynamicsBeginEndVelocity::Execute() { return DoIt(dynamic_cast<CDynamicsChunkData*>(ResolveLongChunk()), m_nNewBegin, m_nNewEnd); }

COperation* COpDynamicsBeginEndVelocity::CreateInverted() { return new COpDynamicsBeginEndVelocity(*this, true); }

bool COpDynamicsBeginEndVelocity::DoIt(CDynamicsChunkData* data, int begin, int end) {
  if (data == nullptr) return false;
  data->SetBeginVelocity(begin);
  data->SetEndVelocity(end);
  return true;
}
