/*
 * Deletes a voice chunk after saving the values its re-creation needs. Contents beyond voice,
 * permanent voice, type and duration are not kept here.
 */
#include "score-model/atoms/COpStemDel.h"

#include "score-model/atoms/COpStemIns.h"
#include "score-model/elements/CDurationChunk.h"

COpStemDel::COpStemDel(CDurationChunk* chunk)
    : m_nVoice(chunk->GetVoice()),
      m_nPermanentVoice(chunk->GetPermanentVoice()),
      m_nType(chunk->GetType()),
      m_nDuration(chunk->GetDuration()) {
  SetVoiceChunkPath(chunk);
}

COpStemDel::COpStemDel(const CVoiceChunkAtom& target, int voice, unsigned long type, QVF_DURATION duration,
                       int permanentVoice)
    : m_nVoice(voice), m_nPermanentVoice(permanentVoice), m_nType(type), m_nDuration(duration) {
  CopyTargetOf(target);
  // The path copied from an insertion stops at the event, so the depth is raised to reach the
  // chunk itself.
  SetDepth(2);
}

bool COpStemDel::Execute() {
  // A redo finds the chunk its insertion made, which may since have been
  // given a voice for good.
  CDurationChunk* chunk = ResolveVoiceChunk();
  // Must run before DoIt destroys the chunk; a later CreateInverted then passes the refreshed
  // voice on.
  if (chunk != nullptr) m_nPermanentVoice = chunk->GetPermanentVoice();
  return DoIt(chunk);
}

COperation* COpStemDel::CreateInverted() {
  return new COpStemIns(*this, m_nVoice, m_nType, m_nDuration, m_nPermanentVoice);
}

bool COpStemDel::DoIt(CDurationChunk* chunk) {
  if (chunk == nullptr) return false;
  chunk->RemoveSelf(true);
  return true;
}
