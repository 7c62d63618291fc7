/*
 * Removes a notehead that is looked up by its path at each execution, and can release an
 * instrument lock taken when the note was inserted.
 */
#include "score-model/atoms/COpNoteDel.h"

#include "score-base/midi-link/CMidiInstrument.h"
#include "score-model/atoms/COpNoteIns.h"
#include "score-model/elements/CNoteBaseChunk.h"

COpNoteDel::COpNoteDel(CNoteBaseChunk* note) { SetNotePath(note); }

COpNoteDel::COpNoteDel(const CVoiceChunkAtom& target) {
  CopyTargetOf(target);
  // The target may be an insertion, whose path stops at the chunk (depth 2); a deletion has to
  // reach the note itself, one level deeper.
  SetDepth(3);
}

bool COpNoteDel::Execute() {
  CNoteBaseChunk* note = ResolveNote();
  if (note == nullptr) return false;
  return DoIt(note, m_pUnlock);
}

COpNoteDel::COpNoteDel(const CVoiceChunkAtom& target, CMidiInstrument* unlock) : COpNoteDel(target) { m_pUnlock = unlock; }

COperation* COpNoteDel::CreateInverted() { return new COpNoteIns(*this); }

bool COpNoteDel::DoIt(CNoteBaseChunk* note, CMidiInstrument* unlock) {
  if (unlock != nullptr) unlock->SetLock(false);
  if (note != nullptr) note->RemoveSelf();
  return true;
}
