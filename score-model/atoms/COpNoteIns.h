// COpNoteIns: creates a notehead with a given identifier on a voice chunk
// (its CreateNote). The path names the chunk (depth 2) and the new note's
// identifier at the sub-sub-chunk level. Inverts into COpNoteDel.
#pragma once

#include "score-model/atoms/CVoiceChunkAtom.h"

class CMidiInstrument;

class COpNoteIns : public CVoiceChunkAtom {
 public:
  COpNoteIns(CDurationChunk* chunk, unsigned int id);
  // The inverse's form: another atom's path.
  explicit COpNoteIns(const CVoiceChunkAtom& target);

  bool Execute() override;
  COperation* CreateInverted() override;
  // The chunk's CreateNote; then, when the MIDI model locks instruments, the
  // first free instrument of the new note's track is locked and stored in
  // *locked (null when none; locked may be null).
  static bool DoIt(CDurationChunk* chunk, unsigned int id, CMidiInstrument** locked = nullptr);

 private:
  CMidiInstrument* m_pLocked = nullptr;  // the inverse unlocks it
};
