// COpHideKeySignature: hides or shows a key signature. Keeps the path down
// to the signature through its first measure (depth 1); inverts into itself
// with the old and new values swapped.
#pragma once

#include "score-model/atoms/CScoreAtomOperation.h"

class CKeySignatureChunk;

class COpHideKeySignature : public CScoreAtomOperation {
 public:
  COpHideKeySignature(CKeySignatureChunk* key, bool hidden);
  // The inverse's form: a path and both values.
  COpHideKeySignature(const unsigned int* path, bool newValue, bool oldValue);

  bool Execute() override;
  COperation* CreateInverted() override;

 private:
  bool m_New;
  bool m_Old;
};
