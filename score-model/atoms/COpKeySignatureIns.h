// COpKeySignatureIns: starts a new key signature (no accidentals) with a
// given identifier at a measure; the measures that followed the signature
// in force there pass to it. Keeps the path down to the measure and the new
// identifier at the chunk level with depth 0; inverts into
// COpKeySignatureDel.
#pragma once

#include "score-model/atoms/CScoreAtomOperation.h"

class CMeasure;

class COpKeySignatureIns : public CScoreAtomOperation {
 public:
  COpKeySignatureIns(CMeasure* measure, unsigned int id);
  // The inverse's form: the path with the identifier at the chunk level.
  explicit COpKeySignatureIns(const unsigned int* path);

  // False when the measure is missing or a signature with the identifier
  // exists there.
  bool Execute() override;
  COperation* CreateInverted() override;
  static bool DoIt(CMeasure* measure, unsigned int id);
};
