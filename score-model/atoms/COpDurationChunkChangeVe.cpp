/*
 * Moves a voice chunk between vertical events by way of two paths: the inherited one leads to the
 * chunk, the second to the destination. Execute resolves both before it touches anything, and the
 * inverse exchanges the two paths and voices.
 */
#include "score-model/atoms/COpDurationChunkChangeVe.h"

#include <algorithm>

#include "score-model/elements/CDurationChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"

COpDurationChunkChangeVe::COpDurationChunkChangeVe(CDurationChunk* chunk, CVerticalEventChunk* destination,
                                                   int voice)
    : m_DestIDs{}, m_DestPointers{}, m_nNew(voice), m_nOld(chunk != nullptr ? chunk->GetVoice() : -1) {
  SetVoiceChunkPath(chunk);
  if (destination != nullptr && destination->GetMeasure() != nullptr)
    SetMeasure(destination->GetMeasure(), m_DestIDs, m_DestPointers);
  m_DestIDs[PATH_CHUNK] = destination != nullptr ? destination->GetID() : 0;
  m_DestPointers[PATH_CHUNK] = static_cast<CScoreObject*>(destination);
  // One flag covers both pointer caches, so it is set only when both ends were given.
  m_bPointersValid = chunk != nullptr && destination != nullptr;
}

COpDurationChunkChangeVe::COpDurationChunkChangeVe(const COpDurationChunkChangeVe& inverseOf, bool)
    : m_DestIDs{}, m_DestPointers{}, m_nNew(inverseOf.m_nOld), m_nOld(inverseOf.m_nNew) {
  CopyTargetOf(inverseOf);
  // The chunk now sits under the destination; it goes back to its event.
  const unsigned int chunkId = m_IDs[PATH_SUBCHUNK];
  // For chunk 9 moved from event 4 to event 7, the inverse looks for 9 under 7 and has 4 as its
  // destination. The levels above the subchunk change sides, while the chunk's own identifier
  // stays.
  std::copy(std::begin(inverseOf.m_IDs), std::begin(inverseOf.m_IDs) + PATH_SUBCHUNK, std::begin(m_DestIDs));
  std::copy(std::begin(inverseOf.m_DestIDs), std::end(inverseOf.m_DestIDs), std::begin(m_IDs));
  m_IDs[PATH_SUBCHUNK] = chunkId;
}

CVerticalEventChunk* COpDurationChunkChangeVe::ResolveDestination() {
  // The cached pointers are used only while the flag holds; otherwise the identifiers are looked
  // up again, and a zero measure identifier means there is no destination.
  if (!m_bPointersValid && (m_DestIDs[PATH_MEASURE] == 0 || !FindPointers(m_pScore, m_DestIDs, m_DestPointers)))
    return nullptr;
  CScoreObject* object = static_cast<CScoreObject*>(m_DestPointers[PATH_CHUNK]);
  if (object == nullptr || object->GetType() != CVerticalEventChunk::kType) return nullptr;
  return static_cast<CVerticalEventChunk*>(object);
}

bool COpDurationChunkChangeVe::Execute() {
  CVerticalEventChunk* destination = ResolveDestination();
  CDurationChunk* chunk = ResolveVoiceChunk();
  if (chunk == nullptr || destination == nullptr) return false;
  // Source event and voice are kept before removal, since a refused insertion needs both to
  // restore the chunk.
  CVerticalEventChunk* source = chunk->GetVerticalEvent();
  const int voice = chunk->GetVoice();
  chunk->RemoveSelf(false);
  chunk->SetVoice(m_nNew);
  if (chunk->InsertSelfToVE(destination)) return true;
  // Refused: the chunk goes back where it was rather than be lost.
  chunk->SetVoice(voice);
  if (source != nullptr) chunk->InsertSelfToVE(source);
  return false;
}

COperation* COpDurationChunkChangeVe::CreateInverted() { return new COpDurationChunkChangeVe(*this, true); }

void COpDurationChunkChangeVe::MarkChangedBars() {
  CScoreAtomOperation::MarkChangedBars();
  MarkChangedBar(m_DestIDs);
}
