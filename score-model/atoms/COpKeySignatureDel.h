// COpKeySignatureDel: destroys a key signature (its measures fall back to
// the signature before it) and brings the staff's key signatures up to date.
// Keeps the path down to the signature through its first measure (depth 1);
// inverts into COpKeySignatureIns with the same identifier. The values come
// back through the atoms its removal records first.
#pragma once

#include "score-model/atoms/CScoreAtomOperation.h"

class CKeySignatureChunk;

class COpKeySignatureDel : public CScoreAtomOperation {
 public:
  explicit COpKeySignatureDel(CKeySignatureChunk* key);
  // The inverse's form.
  explicit COpKeySignatureDel(const unsigned int* path);

  bool Execute() override;
  COperation* CreateInverted() override;
  static bool DoIt(CKeySignatureChunk* key);
};
