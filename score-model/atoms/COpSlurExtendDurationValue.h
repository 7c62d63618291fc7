// COpSlurExtendDurationValue: sets a slur's playback lengthening (the
// percentage and whether it applies). Inverts into itself with the values
// swapped.
#pragma once

#include "score-model/atoms/CLongChunkAtom.h"

class CSlurChunkData;

class COpSlurExtendDurationValue : public CLongChunkAtom {
 public:
  // The value to set: the percentage, with bit 7 added when not extend.
  // The slur's present value is the old one.
  COpSlurExtendDurationValue(CSlurChunkData* slur, int value, bool extend);

  bool Execute() override;
  COperation* CreateInverted() override;
  static bool DoIt(CSlurChunkData* slur, int field);

 private:
  COpSlurExtendDurationValue(const COpSlurExtendDurationValue& inverseOf, bool);

  int m_New;
  int m_Old;
};
