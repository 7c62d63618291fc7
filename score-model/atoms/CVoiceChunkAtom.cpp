/*
 * Builds paths to an event, voice chunk or note, and finds the target again when an atom runs.
 * Each deeper path first fills the shallower one and then overrides its depth and flag, so that
 * order must stay. The typed Resolve members check the kind of the object found before handing it
 * out.
 */
#include "score-model/atoms/CVoiceChunkAtom.h"

#include "score-model/elements/CDurationChunk.h"
#include "score-model/elements/CNoteBaseChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"

void CVoiceChunkAtom::SetEventPath(CVerticalEventChunk* event) {
  if (event != nullptr && event->GetMeasure() != nullptr) SetMeasure(event->GetMeasure(), m_IDs, m_Pointers);
  SetChunk(PATH_CHUNK, event);
  SetDepth(1);
  // SetMeasure leaves the flag alone, so it is set here, also for a detached event that only the
  // pointer can reach.
  m_bPointersValid = event != nullptr;
}

void CVoiceChunkAtom::SetVoiceChunkPath(CDurationChunk* chunk) {
  SetEventPath(chunk != nullptr ? chunk->GetVerticalEvent() : nullptr);
  SetChunk(PATH_SUBCHUNK, chunk);
  SetDepth(2);
  m_bPointersValid = chunk != nullptr;
}

void CVoiceChunkAtom::CopyTargetOf(const CVoiceChunkAtom& other) {
  // Pointers and flag are not copied: the inverse starts untrusted and finds its target by
  // identifier.
  CopyPath(other.m_IDs);
  m_nDepth = other.m_nDepth;
  m_pScore = other.m_pScore;
}

bool CVoiceChunkAtom::Resolve() {
  // A path without measure names nothing in the score: once the pointers of
  // construction are no longer trusted, the target cannot be found again.
  if (!m_bPointersValid && m_IDs[PATH_MEASURE] == 0) return false;
  return EnsurePointers();
}

CVerticalEventChunk* CVoiceChunkAtom::ResolveEvent() {
  if (!Resolve()) return nullptr;
  CScoreObject* object = GetObjectPtr(PATH_CHUNK);
  if (object == nullptr || object->GetType() != CVerticalEventChunk::kType) return nullptr;
  return static_cast<CVerticalEventChunk*>(object);
}

CDurationChunk* CVoiceChunkAtom::ResolveVoiceChunk() {
  if (!Resolve()) return nullptr;
  CScoreObject* object = GetObjectPtr(PATH_SUBCHUNK);
  if (object == nullptr || !CDurationChunk::IsDurationType(object->GetType())) return nullptr;
  return static_cast<CDurationChunk*>(object);
}

void CVoiceChunkAtom::SetNotePath(CNoteBaseChunk* note) {
  SetVoiceChunkPath(note != nullptr ? note->GetParent() : nullptr);
  SetChunk(PATH_SUBSUBCHUNK, note);
  SetDepth(3);
  m_bPointersValid = note != nullptr;
}

CNoteBaseChunk* CVoiceChunkAtom::ResolveNote() {
  if (!Resolve()) return nullptr;
  // The cast gives null for an empty slot as well as for an object of another kind.
  return dynamic_cast<CNoteBaseChunk*>(GetObjectPtr(PATH_SUBSUBCHUNK));
}
