// COpAccelBeginEndValues: sets the tempo percentages at the start and end of a gradual tempo change.
// Inverts into itself with the old and new values swapped; fails, changing
// nothing, when the spanner is no longer on its staff.
#pragma once

#include "score-model/atoms/CLongChunkAtom.h"

class CTempoChunkData;

class COpAccelBeginEndValues : public CLongChunkAtom {
 public:
  // Takes the spanner's present values as the old ones.
  COpAccelBeginEndValues(CTempoChunkData* data, int begin, int end);

  bool Execute() override;
  COperation* CreateInverted() override;
  static bool DoIt(CTempoChunkData* data, int begin, int end);

 private:
  COpAccelBeginEndValues(const COpAccelBeginEndValues& inverseOf, bool);

  int m_nNewBegin;
  int m_nNewEnd;
  int m_nOldBegin;
  int m_nOldEnd;
};
