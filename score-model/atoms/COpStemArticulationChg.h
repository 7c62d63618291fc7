// COpStemArticulationChg: replaces a stem's 15 articulation bytes. Inverts
// into itself with the old and new bytes swapped.
#pragma once

#include "score-model/atoms/CVoiceChunkAtom.h"
#include "score-model/elements/CStemArticulation.h"

class CStemChunk;

class COpStemArticulationChg : public CVoiceChunkAtom {
 public:
  COpStemArticulationChg(CStemChunk* stem, const CStemArticulation& articulation);

  bool Execute() override;
  COperation* CreateInverted() override;
  static bool DoIt(CStemChunk* stem, const CStemArticulation& articulation);

 private:
  COpStemArticulationChg(const COpStemArticulationChg& inverseOf, bool);

  CStemArticulation m_New;
  CStemArticulation m_Old;
};
