// COpDynamicsBeginEndVelocity: sets the velocities at the start and end of a hairpin or written crescendo.
// Inverts into itself with the old and new values swapped; fails, changing
// nothing, when the spanner is no longer on its staff.
#pragma once

#include "score-model/atoms/CLongChunkAtom.h"

class CDynamicsChunkData;

class COpDynamicsBeginEndVelocity : public CLongChunkAtom {
 public:
  // Takes the spanner's present values as the old ones.
  COpDynamicsBeginEndVelocity(CDynamicsChunkData* data, int begin, int end);

  bool Execute() override;
  COperation* CreateInverted() override;
  static bool DoIt(CDynamicsChunkData* data, int begin, int end);

 private:
  COpDynamicsBeginEndVelocity(const COpDynamicsBeginEndVelocity& inverseOf, bool);

  int m_nNewBegin;
  int m_nNewEnd;
  int m_nOldBegin;
  int m_nOldEnd;
};
