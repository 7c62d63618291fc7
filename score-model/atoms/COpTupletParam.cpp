/*
 * Sets one numbered parameter of a tuplet, found again through its path at execution.
 */
#include "score-model/atoms/COpTupletParam.h"

#include "score-model/elements/CTupletChunkData.h"

// The old value is read under the same parameter number that will be written; a null tuplet
// records 0.
COpTupletParam::COpTupletParam(CTupletChunkData* tuplet, int param, int value)
    : m_nParam(param), m_New(value), m_Old(tuplet != nullptr ? tuplet->GetParam(param) : 0) {
  SetLongChunkPath(tuplet);
}

COpTupletParam::COpTupletParam(const COpTupletParam& inverseOf, bool)
    : m_nParam(inverseOf.m_nParam), m_New(inverseOf.m_Old), m_Old(inverseOf.m_New) {
  // The parameter number stays as it is, so undo writes to the same end.
  CopyTargetOf(inverseOf);
}

bool COpTupletParam::Execute() { return DoIt(dynamic_cast<CTupletChunkData*>(ResolveLongChunk()), m_nParam, m_New); }

COperation* COpTupletParam::CreateInverted() { return new COpTupletParam(*this, true); }

bool COpTupletParam::DoIt(CTupletChunkData* tuplet, int param, int value) {
  if (tuplet == nullptr) return false;
  tuplet->SetParamDirect(param, value);
  return true;
}
