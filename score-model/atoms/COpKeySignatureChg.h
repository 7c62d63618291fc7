// COpKeySignatureChg: changes a key signature's number of accidentals, their
// kind and its show-change flag, then brings the staff's key signatures up
// to date. Keeps the path down to the signature through its first measure
// (depth 1); inverts into itself with old and new values swapped.
#pragma once

#include "score-model/atoms/CScoreAtomOperation.h"

class CKeySignatureChunk;

class COpKeySignatureChg : public CScoreAtomOperation {
 public:
  COpKeySignatureChg(CKeySignatureChunk* key, int count, unsigned char kind, bool showChange);
  // The inverse's form: the path, the new and the old values.
  COpKeySignatureChg(const unsigned int* path, int count, unsigned char kind, bool showChange, int oldCount,
                     unsigned char oldKind, bool oldShowChange);

  bool Execute() override;
  COperation* CreateInverted() override;
  // Sets the values and checks the staff's key signatures; true.
  static bool DoIt(CKeySignatureChunk* key, int count, unsigned char kind, bool showChange);

 private:
  int m_nCount;
  unsigned char m_nKind;
  bool m_bShowChange;
  int m_nOldCount;
  unsigned char m_nOldKind;
  bool m_bOldShowChange;
};
