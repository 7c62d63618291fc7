/*
 * Writes a voice chunk's hidden flag; the inverse copies the target and exchanges the two states.
 */
#include "score-model/atoms/COpHideDurationChunk.h"

#include "score-model/elements/CDurationChunk.h"

// A null chunk counts as formerly shown, and the atom can still be built.
COpHideDurationChunk::COpHideDurationChunk(CDurationChunk* chunk, bool hidden)
    : m_bNew(hidden), m_bOld(chunk != nullptr && chunk->IsHidden()) {
  SetVoiceChunkPath(chunk);
}

COpHideDurationChunk::COpHideDurationChunk(const COpHideDurationChunk& inverseOf, bool)
    : m_bNew(inverseOf.m_bOld), m_bOld(inverseOf.m_bNew) {
  CopyTargetOf(inverseOf);
}

bool COpHideDurationChunk::Execute() {
  CDurationChunk* chunk = ResolveVoiceChunk();
  if (chunk == nullptr) return false;
  chunk->SetHiddenDirect(m_bNew);
  return true;
}

COperation* COpHideDurationChunk::CreateInverted() { return new COpHideDurationChunk(*this, true); }
