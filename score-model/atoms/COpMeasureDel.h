// COpMeasureDel: takes a measure out of its bar and staff and destroys it
// (its symbols were removed by atoms of their own before). Keeps the
// measure's path; inverts into COpMeasureCreate with the same identifier at
// the same crossing.
#pragma once

#include "score-model/atoms/CScoreAtomOperation.h"

class CMeasure;

class COpMeasureDel : public CScoreAtomOperation {
 public:
  explicit COpMeasureDel(CMeasure* measure);
  // The inverse's form: a path down to the measure.
  explicit COpMeasureDel(const unsigned int* path);

  bool Execute() override;
  COperation* CreateInverted() override;
  // Removes and destroys the measure; true.
  static bool DoIt(CMeasure* measure);
};
