// COpTimeSignatureDel: ends the time signature in force in a bar: from its
// first bar on, its bars pass to the signature of the bar before (or to
// none), and the signature is destroyed with its last bar. Keeps the part
// and the bar (depth 0) and the signature's identifier at the chunk level,
// not looked up; inverts into COpTimeSignatureIns with that identifier. The
// numbers come back through the change its removal records first.
#pragma once

#include "score-model/atoms/CScoreAtomOperation.h"

class CTimeSignatureChunk;

class COpTimeSignatureDel : public CScoreAtomOperation {
 public:
  explicit COpTimeSignatureDel(CTimeSignatureChunk* time);
  // The inverse's form: the path with the identifier at the chunk level.
  explicit COpTimeSignatureDel(const unsigned int* path);

  // False when the bar is gone or has no time signature.
  bool Execute() override;
  COperation* CreateInverted() override;
  static bool DoIt(CTimeSignatureChunk* time);
};
