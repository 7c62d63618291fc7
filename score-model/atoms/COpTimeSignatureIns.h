// COpTimeSignatureIns: starts a new time signature (common time) with a
// given identifier at a bar; the bars that followed the signature in force
// there pass to it. Keeps the part and the bar (depth 0) and the new
// identifier at the chunk level, not looked up; inverts into
// COpTimeSignatureDel.
#pragma once

#include "score-model/atoms/CScoreAtomOperation.h"

class CSystem;

class COpTimeSignatureIns : public CScoreAtomOperation {
 public:
  COpTimeSignatureIns(CSystem* bar, unsigned int id);
  // The inverse's form: the path with the identifier at the chunk level.
  explicit COpTimeSignatureIns(const unsigned int* path);

  bool Execute() override;
  COperation* CreateInverted() override;
  // False, creating nothing, when a signature starts at the bar already.
  static bool DoIt(CSystem* bar, unsigned int id);
};
