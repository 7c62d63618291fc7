/*
 * Changes a chunk's voice slot through its vertical event, which has to handle both chunks
 * involved. Execute hands the resolved chunk straight to DoIt, whose null check also covers a
 * failed lookup.
 */
#include "score-model/atoms/COpDurationChunkVoice.h"

#include "score-model/elements/CDurationChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"

COpDurationChunkVoice::COpDurationChunkVoice(CDurationChunk* chunk, int voice)
    : m_nNew(voice), m_nOld(chunk != nullptr ? chunk->GetVoice() : -1) {
  SetVoiceChunkPath(chunk);
}

COpDurationChunkVoice::COpDurationChunkVoice(const COpDurationChunkVoice& inverseOf, bool)
    : m_nNew(inverseOf.m_nOld), m_nOld(inverseOf.m_nNew) {
  CopyTargetOf(inverseOf);
}

bool COpDurationChunkVoice::Execute() { return DoIt(ResolveVoiceChunk(), m_nNew); }

COperation* COpDurationChunkVoice::CreateInverted() { return new COpDurationChunkVoice(*this, true); }

bool COpDurationChunkVoice::DoIt(CDurationChunk* chunk, int voice) {
  if (chunk == nullptr || chunk->GetVerticalEvent() == nullptr) return false;
  // The event gets the chunk's present voice, not m_nOld, so DoIt works without an atom.
  chunk->GetVerticalEvent()->ChangeStemVoice(chunk, voice, chunk->GetVoice());
  return true;
}
