/*
 * Sets a chunk's permanent voice and keeps the former one for the inverse. Only the identified
 * chunk's setting is written; its voice slot is not touched here.
 */
#include "score-model/atoms/COpDurationChunkPermanentVoice.h"

#include "score-model/elements/CDurationChunk.h"

COpDurationChunkPermanentVoice::COpDurationChunkPermanentVoice(CDurationChunk* chunk, int voice)
    : m_nNew(voice), m_nOld(chunk != nullptr ? chunk->GetPermanentVoice() : -1) {
  SetVoiceChunkPath(chunk);
}

COpDurationChunkPermanentVoice::COpDurationChunkPermanentVoice(const COpDurationChunkPermanentVoice& inverseOf,
                                                               bool)
    : m_nNew(inverseOf.m_nOld), m_nOld(inverseOf.m_nNew) {
  // The target comes from the first atom, with the values swapped: a change from -1 to 2 inverts
  // into 2 to -1, which clears the setting again.
  CopyTargetOf(inverseOf);
}

bool COpDurationChunkPermanentVoice::Execute() {
  CDurationChunk* chunk = ResolveVoiceChunk();
  if (chunk == nullptr) return false;
  chunk->SetPermanentVoice(m_nNew);
  return true;
}

COperation* COpDurationChunkPermanentVoice::CreateInverted() {
  return new COpDurationChunkPermanentVoice(*this, true);
}
