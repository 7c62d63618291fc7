#include "score-model/atoms/COpStemDel.h"

#include "score-model/atoms/COpStemIns.h"
#include "score-model/elements/CDurationChunk.h"

COpStemDel::COpStemDel(CDurationChunk* chunk)
    : m_nVoice(chunk->GetVoice()), m_nType(chunk->GetType()), m_nDuration(chunk->GetDuration()) {
  SetVoiceChunkPath(chunk);
}

COpStemDel::COpStemDel(const CVoiceChunkAtom& target, int voice, unsigned long type, QVF_DURATION duration)
    : m_nVoice(voice), m_nType(type), m_nDuration(duration) {
  CopyTargetOf(target);
  SetDepth(2);
}

bool COpStemDel::Execute() { return DoIt(ResolveVoiceChunk()); }

COperation* COpStemDel::CreateInverted() { return new COpStemIns(*this, m_nVoice, m_nType, m_nDuration); }

bool COpStemDel::DoIt(CDurationChunk* chunk) {
  if (chunk == nullptr) return false;
  chunk->RemoveSelf(true);
  return true;
}
