// COpHideTimeSignature: hides or shows a time signature. Keeps the part and
// the signature's first bar (depth 0) and reaches the signature through the
// bar at execution; inverts into itself with the values swapped.
#pragma once

#include "score-model/atoms/CScoreAtomOperation.h"

class CTimeSignatureChunk;

class COpHideTimeSignature : public CScoreAtomOperation {
 public:
  COpHideTimeSignature(CTimeSignatureChunk* time, bool hidden);
  // The inverse's form: a path and both values.
  COpHideTimeSignature(const unsigned int* path, bool newValue, bool oldValue);

  // False when the bar is gone or has no time signature.
  bool Execute() override;
  COperation* CreateInverted() override;

 private:
  bool m_New;
  bool m_Old;
};
