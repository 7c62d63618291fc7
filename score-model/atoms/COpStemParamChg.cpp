/*
 * Changes one parameter of a voice chunk; the parameter's type is stored with the values, so the
 * same atom serves different parameters.
 */
#include "score-model/atoms/COpStemParamChg.h"

COpStemParamChg::COpStemParamChg(CDurationChunk* chunk, StemParamType type, int value)
    : m_nType(type), m_nNew(value), m_nOld(chunk != nullptr ? chunk->GetParam(type) : 0) {
  SetVoiceChunkPath(chunk);
}

COpStemParamChg::COpStemParamChg(const COpStemParamChg& inverseOf, bool)
    : m_nType(inverseOf.m_nType), m_nNew(inverseOf.m_nOld), m_nOld(inverseOf.m_nNew) {
  CopyTargetOf(inverseOf);
}

bool COpStemParamChg::Execute() { return DoIt(ResolveVoiceChunk(), m_nType, m_nNew); }

COperation* COpStemParamChg::CreateInverted() { return new COpStemParamChg(*this, true); }

bool COpStemParamChg::DoIt(CDurationChunk* chunk, StemParamType type, int value) {
  if (chunk == nullptr) return false;
  chunk->SetParamDirect(type, value);
  return true;
}
