/*
 * Writes the two end values of a tempo spanner as one pair, looking the spanner up again at each
 * execution.
 */
#include "score-model/atoms/COpAccelBeginEndValues.h"

#include "score-model/elements/CTempoChunkData.h"

// The data must not be null, because its present values are read here.
COpAccelBeginEndValues::COpAccelBeginEndValues(CTempoChunkData* data, int begin, int end)
    : m_nNewBegin(begin), m_nNewEnd(end), m_nOldBegin(data->GetBeginValue()), m_nOldEnd(data->GetEndValue()) {
  m_nJoinKind = 0;
  SetLongChunkPath(data);
}

COpAccelBeginEndValues::COpAccelBeginEndValues(const COpAccelBeginEndValues& inverseOf, bool)
    : m_nNewBegin(inverseOf.m_nOldBegin),
      m_nNewEnd(inverseOf.m_nOldEnd),
      m_nOldBegin(inverseOf.m_nNewBegin),
      m_nOldEnd(inverseOf.m_nNewEnd) {
  m_nJoinKind = 0;
  CopyTargetOf(inverseOf);
}

// The cast gives null for a missing spanner and for one of another kind; DoIt then returns false
// before writing.
bool COpAccelBeginEndValues::Execute() { return DoIt(dynamic_cast<CTempoChunkData*>(ResolveLongChunk()), m_nNewBegin, m_nNewEnd); }

COperation* COpAccelBeginEndValues::CreateInverted() { return new COpAccelBeginEndValues(*this, true); }

bool COpAccelBeginEndValues::DoIt(CTempoChunkData* data, int begin, int end) {
  if (data == nullptr) return false;
  data->SetBeginValue(begin);
  data->SetEndValue(end);
  return true;
}
