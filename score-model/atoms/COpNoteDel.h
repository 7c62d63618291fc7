// COpNoteDel: takes a notehead out of its stem and destroys it. Inverts into
// COpNoteIns with the same identifiers.
#pragma once

#include "score-model/atoms/CVoiceChunkAtom.h"

class CMidiInstrument;

class COpNoteDel : public CVoiceChunkAtom {
 public:
  explicit COpNoteDel(CNoteBaseChunk* note);
  // The inverse's form: another atom's path.
  explicit COpNoteDel(const CVoiceChunkAtom& target);
  // The inverse of an insertion that locked the instrument: it is unlocked
  // before the note goes.
  COpNoteDel(const CVoiceChunkAtom& target, CMidiInstrument* unlock);

  bool Execute() override;
  COperation* CreateInverted() override;
  // A null note is skipped.
  // Unlocks the instrument (when given), then the note leaves its stem and
  // is destroyed.
  static bool DoIt(CNoteBaseChunk* note, CMidiInstrument* unlock = nullptr);

 private:
  CMidiInstrument* m_pUnlock = nullptr;
};
