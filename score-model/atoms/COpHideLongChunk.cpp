/*
 * Hides or shows a spanner as a whole; Execute only resolves the target, and DoIt makes the
 * change.
 */
#include "score-model/atoms/COpHideLongChunk.h"

#include "score-model/elements/CLongChunkData.h"

COpHideLongChunk::COpHideLongChunk(CLongChunkData* data, bool value) : m_New(value), m_Old(data->IsHidden()) {
  m_nJoinKind = 0;
  SetLongChunkPath(data);
}

COpHideLongChunk::COpHideLongChunk(const COpHideLongChunk& inverseOf, bool) : m_New(inverseOf.m_Old), m_Old(inverseOf.m_New) {
  m_nJoinKind = 0;
  CopyTargetOf(inverseOf);
}

bool COpHideLongChunk::Execute() { return DoIt(ResolveLongChunk(), m_New); }

COperation* COpHideLongChunk::CreateInverted() { return new COpHideLongChunk(*this, true); }

bool COpHideLongChunk::DoIt(CLongChunkData* data, bool value) {
  // Covers a spanner that could not be resolved as well as a null argument.
  if (data == nullptr) return false;
  data->SetHiddenDirect(value);
  return true;
}
