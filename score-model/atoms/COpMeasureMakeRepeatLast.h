// COpMeasureMakeRepeatLast: changes one measure property (the measure repeats the bar before it). Keeps the
// measure's path; inverts into itself with the old and new values swapped.
#pragma once

#include "score-model/atoms/CScoreAtomOperation.h"

class CMeasure;

class COpMeasureMakeRepeatLast : public CScoreAtomOperation {
 public:
  COpMeasureMakeRepeatLast(CMeasure* measure, bool repeat);
  // The inverse's form: a path and both values.
  COpMeasureMakeRepeatLast(const unsigned int* path, bool newValue, bool oldValue);

  bool Execute() override;
  COperation* CreateInverted() override;

 private:
  bool m_New;
  bool m_Old;
};
