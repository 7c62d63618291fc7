/*
 * Creates a note under a chosen identifier and remembers which instrument was locked for it. DoIt
 * writes that instrument to m_pLocked during Execute, and CreateInverted passes it to the
 * deletion, so an inverse made before Execute has no lock to release.
 */
#include "score-model/atoms/COpNoteIns.h"

#include "score-model/atoms/COpNoteDel.h"
#include "score-model/elements/CDurationChunk.h"
#include "score-model/elements/CNoteBaseChunk.h"
#include "score-model/structure/IScoreMidiConversion.h"

COpNoteIns::COpNoteIns(CDurationChunk* chunk, unsigned int id) {
  SetVoiceChunkPath(chunk);
  m_IDs[PATH_SUBSUBCHUNK] = id;
}

COpNoteIns::COpNoteIns(const CVoiceChunkAtom& target) {
  CopyTargetOf(target);
  // The note does not exist yet, so the path is resolved to its chunk only.
  SetDepth(2);
}

bool COpNoteIns::Execute() { return DoIt(ResolveVoiceChunk(), m_IDs[PATH_SUBSUBCHUNK], &m_pLocked); }

COperation* COpNoteIns::CreateInverted() { return new COpNoteDel(*this, m_pLocked); }

bool COpNoteIns::DoIt(CDurationChunk* chunk, unsigned int id, CMidiInstrument** locked) {
  // Cleared first, so a failed insertion does not keep the instrument of an earlier execution.
  if (locked != nullptr) *locked = nullptr;
  CNoteBaseChunk* note = chunk != nullptr ? chunk->CreateNote(id) : nullptr;
  if (note == nullptr) return false;
  IScoreMidiConversion* conversion = IScoreMidiConversion::Get();
  if (locked != nullptr && conversion != nullptr) *locked = conversion->LockFreeInstrument(note);
  return true;
}
