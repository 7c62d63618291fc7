/*
 * Puts a spanner into another voice, with the old voice read at construction from a non-null
 * spanner. The inverse runs through the same DoIt, so undoing re-associates the spanner as well.
 */
#include "score-model/atoms/COpLongChunkVoice.h"

#include "score-model/elements/CLongChunkData.h"

COpLongChunkVoice::COpLongChunkVoice(CLongChunkData* data, int value) : m_New(value), m_Old(data->GetVoice()) {
  m_nJoinKind = 0;
  SetLongChunkPath(data);
}

COpLongChunkVoice::COpLongChunkVoice(const COpLongChunkVoice& inverseOf, bool) : m_New(inverseOf.m_Old), m_Old(inverseOf.m_New) {
  m_nJoinKind = 0;
  CopyTargetOf(inverseOf);
}

bool COpLongChunkVoice::Execute() { return DoIt(ResolveLongChunk(), m_New); }

COperation* COpLongChunkVoice::CreateInverted() { return new COpLongChunkVoice(*this, true); }

bool COpLongChunkVoice::DoIt(CLongChunkData* data, int value) {
  if (data == nullptr) return false;
  data->SetVoice(value);
  // Has to follow SetVoice, so that the association is renewed with the new voice in place.
  data->Reassociate();
  return true;
}
