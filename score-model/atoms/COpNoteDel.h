// COpNoteDel: takes a notehead out of its stem and destroys it. Inverts into
// COpNoteIns with the same identifiers.
#pragma once

#include "score-model/atoms/CVoiceChunkAtom.h"

class COpNoteDel : public CVoiceChunkAtom {
 public:
  explicit COpNoteDel(CNoteBaseChunk* note);
  // The inverse's form: another atom's path.
  explicit COpNoteDel(const CVoiceChunkAtom& target);

  bool Execute() override;
  COperation* CreateInverted() override;
  // A null note is skipped.
  static bool DoIt(CNoteBaseChunk* note);
};
