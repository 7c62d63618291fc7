// COpClefChg: changes a clef's type and recomputes the clef information of
// its staff. Keeps the path down to the clef (depth 1); inverts into itself
// with the old and new types swapped.
#pragma once

#include "score-model/atoms/CScoreAtomOperation.h"
#include "score-model/elements/CClefChunk.h"

class COpClefChg : public CScoreAtomOperation {
 public:
  COpClefChg(CClefChunk* clef, ClefType type);
  // The inverse's form: the path and both types.
  COpClefChg(const unsigned int* path, ClefType oldType, ClefType newType);

  bool Execute() override;
  COperation* CreateInverted() override;
  // Writes the type and recomputes the staff's clef information; true.
  static bool DoIt(CClefChunk* clef, ClefType type);

 private:
  ClefType m_nOld;
  ClefType m_nNew;
};
