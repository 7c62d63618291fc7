#include "score-model/atoms/COpNoteIns.h"

#include "score-model/atoms/COpNoteDel.h"
#include "score-model/elements/CDurationChunk.h"

COpNoteIns::COpNoteIns(CDurationChunk* chunk, unsigned int id) {
  SetVoiceChunkPath(chunk);
  m_IDs[PATH_SUBSUBCHUNK] = id;
}

COpNoteIns::COpNoteIns(const CVoiceChunkAtom& target) {
  CopyTargetOf(target);
  SetDepth(2);
}

bool COpNoteIns::Execute() { return DoIt(ResolveVoiceChunk(), m_IDs[PATH_SUBSUBCHUNK]); }

COperation* COpNoteIns::CreateInverted() { return new COpNoteDel(*this); }

bool COpNoteIns::DoIt(CDurationChunk* chunk, unsigned int id) {
  // A note's MIDI twin takes a free instrument of its track once notes are
  // converted to MIDI; until then nothing is locked.
  return chunk != nullptr && chunk->CreateNote(id) != nullptr;
}
