/*
 * Sets one integer on a spanner resolved at each execution, and merges successive changes that
 * follow on from each other.
 */
#include "score-model/atoms/COpLongChunkBasePitchEx.h"

#include "score-model/elements/CLongChunkData.h"

COpLongChunkBasePitchEx::COpLongChunkBasePitchEx(CLongChunkData* data, int value) : m_New(value), m_Old(data->GetBasePitchEx()) {
  m_nJoinKind = 5;
  SetLongChunkPath(data);
}

// The unnamed bool only tells this constructor from the copy constructor. An atom going from 10 to
// 14 yields one going from 14 to 10.
COpLongChunkBasePitchEx::COpLongChunkBasePitchEx(const COpLongChunkBasePitchEx& inverseOf, bool) : m_New(inverseOf.m_Old), m_Old(inverseOf.m_New) {
  m_nJoinKind = 5;
  CopyTargetOf(inverseOf);
}

bool COpLongChunkBasePitchEx::Execute() { return DoIt(ResolveLongChunk(), m_New); }

COperation* COpLongChunkBasePitchEx::CreateInverted() { return new COpLongChunkBasePitchEx(*this, true); }

bool COpLongChunkBasePitchEx::DoIt(CLongChunkData* data, int value) {
  if (data == nullptr) return false;
  data->SetBasePitchEx(value);
  return true;
}

bool COpLongChunkBasePitchEx::IsJoinableWith(COperation* newer) {
  auto* other = dynamic_cast<COpLongChunkBasePitchEx*>(newer);
  return other != nullptr && IsTheSameKind(other) && other->m_Old == m_New;
}

bool COpLongChunkBasePitchEx::JoinWith(COperation* newer) {
  // On false, newer is neither deleted nor changed and stays with the caller. On success 10 to 14
  // and 14 to 17 become 10 to 17.
  if (!IsJoinableWith(newer)) return false;
  m_New = static_cast<COpLongChunkBasePitchEx*>(newer)->m_New;
  delete newer;
  return true;
}
