/*
 * Moves one end of a beam and lets a chain of such moves collapse into a single undo step.
 */
#include "score-model/atoms/COpBeamPitchEx.h"

#include "score-model/elements/CBeamChunkData.h"

// The old height comes from the same end that will be written, or is 0 without a beam.
COpBeamPitchEx::COpBeamPitchEx(CBeamChunkData* data, bool left, int value)
    : m_nLeft(left), m_New(value), m_Old(data != nullptr ? (left ? data->GetLeftPitchEx() : data->GetRightPitchEx()) : 0) {
  m_nJoinKind = 6;
  SetLongChunkPath(data);
}

COpBeamPitchEx::COpBeamPitchEx(const COpBeamPitchEx& inverseOf, bool)
    : m_nLeft(inverseOf.m_nLeft), m_New(inverseOf.m_Old), m_Old(inverseOf.m_New) {
  m_nJoinKind = 6;
  CopyTargetOf(inverseOf);
}

bool COpBeamPitchEx::Execute() { return DoIt(dynamic_cast<CBeamChunkData*>(ResolveLongChunk()), m_nLeft, m_New); }

COperation* COpBeamPitchEx::CreateInverted() { return new COpBeamPitchEx(*this, true); }

// For the same end, a step from 2 to 5 accepts a newer one from 5 to 7, and the result runs from 2
// to 7.
bool COpBeamPitchEx::IsJoinableWith(COperation* newer) {
  auto* other = dynamic_cast<COpBeamPitchEx*>(newer);
  return other != nullptr && IsTheSameKind(other) && other->m_nLeft == m_nLeft && other->m_Old == m_New;
}

// The old height stays as it was. The newer atom is deleted only on success; after a refusal the
// caller still holds it.
bool COpBeamPitchEx::JoinWith(COperation* newer) {
  if (!IsJoinableWith(newer)) return false;
  m_New = static_cast<COpBeamPitchEx*>(newer)->m_New;
  delete newer;
  return true;
}

bool COpBeamPitchEx::DoIt(CBeamChunkData* data, bool left, int value) {
  if (data == nullptr) return false;
  if (left)
    data->SetLeftPitchExDirect(value);
  else
    data->SetRightPitchExDirect(value);
  return true;
}
