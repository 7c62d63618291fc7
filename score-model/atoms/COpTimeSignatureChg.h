// COpTimeSignatureChg: gives the time signature in force in a bar new
// numbers and a new show-change flag. Keeps the part and the bar (the
// signature's first bar when built from a signature; depth 0) and reaches
// the signature through the bar at execution. A signature that stores no
// denominator (a symbol) is recorded with denominator 0, so that undo stores
// the symbol again. Inverts into itself with the values swapped.
#pragma once

#include "score-model/atoms/CScoreAtomOperation.h"

class CTimeSignatureChunk;

class COpTimeSignatureChg : public CScoreAtomOperation {
 public:
  COpTimeSignatureChg(CTimeSignatureChunk* time, int num, int den, bool showChange);
  // The inverse's form: the path, the new and the old values.
  COpTimeSignatureChg(const unsigned int* path, int num, int den, bool showChange, int oldNum, int oldDen,
                      bool oldShowChange);

  // False when the bar is gone or has no time signature.
  bool Execute() override;
  COperation* CreateInverted() override;
  static bool DoIt(CTimeSignatureChunk* time, int num, int den, bool showChange);

 private:
  int m_nNum;
  int m_nDen;
  bool m_bShow;
  int m_nOldNum;
  int m_nOldDen;
  bool m_bOldShow;
};
