// COpLongChunkEndDel: takes a spanner marker out of its measure and destroys
// it. The path names the measure and the marker (depth 1) and keeps the
// spanner's identifier at the sub-chunk level (not searched), so that the
// inverse re-creates the marker and attaches it again.
#pragma once

#include "score-model/atoms/CScoreAtomOperation.h"

class CLongChunkEnd;

class COpLongChunkEndDel : public CScoreAtomOperation {
 public:
  explicit COpLongChunkEndDel(CLongChunkEnd* end);
  // The inverse's form.
  COpLongChunkEndDel(const unsigned int* path, unsigned long type, int pos, CScore* score);

  bool Execute() override;
  COperation* CreateInverted() override;
  static bool DoIt(CLongChunkEnd* end);

 private:
  unsigned long m_nType;
  int m_nPos;
};
