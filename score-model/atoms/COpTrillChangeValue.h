// COpTrillChangeValue: sets a trill's speed (notes per quarter).
// Inverts into itself with the old and new values swapped; fails, changing
// nothing, when the spanner is no longer on its staff.
#pragma once

#include "score-model/atoms/CLongChunkAtom.h"

class CTrillChunkData;

class COpTrillChangeValue : public CLongChunkAtom {
 public:
  // Takes the spanner's present value as the old one.
  COpTrillChangeValue(CTrillChunkData* data, int value);

  bool Execute() override;
  COperation* CreateInverted() override;
  static bool DoIt(CTrillChunkData* data, int value);

 private:
  COpTrillChangeValue(const COpTrillChangeValue& inverseOf, bool);

  int m_New;
  int m_Old;
};
