// COpSwapMeasures: exchanges the measures of two grid cells (staff and bar)
// of one part. Its path holds the first place (part, system, staff); the
// second place has a path of its own, resolved at every execution. Swapping
// again restores, so the inverse is the same swap.
#pragma once

#include "score-model/atoms/CScoreAtomOperation.h"

class COpSwapMeasures : public CScoreAtomOperation {
 public:
  COpSwapMeasures(CStaff* staff1, CSystem* system1, CStaff* staff2, CSystem* system2);
  // The raw form: both places in one part.
  COpSwapMeasures(unsigned int partId, unsigned int system1, unsigned int staff1, unsigned int system2,
                  unsigned int staff2);

  COperation* CreateInverted() override;
  // Both places: the one left and the one reached.
  void MarkChangedBars() override;
  // False when either place is gone.
  bool Execute() override;

 private:
  unsigned int m_Second[PATH_LEVELS];
  void* m_SecondPointers[PATH_LEVELS];
};
