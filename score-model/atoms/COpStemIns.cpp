/*
 * Creates a stem, rest or tabulature stem and enters it into a vertical event. The voice asked for
 * may differ from the one the event gives, so DoIt reports the result through its reference
 * parameter and Execute thereby updates m_nVoice. An inverse should therefore be made after
 * execution, when that voice is known.
 */
#include "score-model/atoms/COpStemIns.h"

#include "score-model/atoms/COpStemDel.h"
#include "score-model/elements/CRestChunk.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CTabulatureStemChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"

COpStemIns::COpStemIns(CVerticalEventChunk* event, int voice, unsigned long type, QVF_DURATION duration,
                       unsigned int id)
    : m_nVoice(voice), m_nPermanentVoice(-1), m_nType(type), m_nDuration(duration) {
  SetEventPath(event);
  m_IDs[PATH_SUBCHUNK] = id;
}

COpStemIns::COpStemIns(const CVoiceChunkAtom& target, int voice, unsigned long type, QVF_DURATION duration,
                       int permanentVoice)
    : m_nVoice(voice), m_nPermanentVoice(permanentVoice), m_nType(type), m_nDuration(duration) {
  CopyTargetOf(target);
  // A path copied from a deletion reaches down to the chunk, which no longer exists; depth 1 makes
  // it end at the event.
  SetDepth(1);
}

bool COpStemIns::Execute() {
  CVerticalEventChunk* event = ResolveEvent();
  if (event == nullptr) return false;
  return DoIt(event, m_nVoice, m_nType, m_nDuration, m_IDs[PATH_SUBCHUNK], m_nPermanentVoice);
}

COperation* COpStemIns::CreateInverted() {
  return new COpStemDel(*this, m_nVoice, m_nType, m_nDuration, m_nPermanentVoice);
}

bool COpStemIns::DoIt(CVerticalEventChunk* event, int& voice, unsigned long type, QVF_DURATION duration,
                      unsigned int id, int permanentVoice) {
  if (event == nullptr) return false;
  CDurationChunk* chunk = nullptr;
  if (type == CStemChunk::kType) chunk = new CStemChunk(id, duration, 0);
  if (type == CRestChunk::kType) chunk = new CRestChunk(id, duration, 0);
  if (type == CTabulatureStemChunk::kType) chunk = new CTabulatureStemChunk(id, duration, 0);
  if (chunk == nullptr) return false;
  // Both voices are set before insertion, so the event sees them when it chooses the slot.
  chunk->SetVoice(voice);
  chunk->SetPermanentVoice(permanentVoice);
  if (!chunk->InsertSelfToVE(event)) {
    // The event refused the chunk, so it is still owned here and has to be freed.
    delete chunk;
    return false;
  }
  // The chunk is looked up by its identifier; if it is not found, voice keeps the requested value.
  if (CChunk* found = event->FindSubChunkByID(id)) voice = found->GetVoice();
  return true;
}
