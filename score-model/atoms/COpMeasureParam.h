// COpMeasureParam: changes one of a measure's saved layout parameters
// (measure_param). Keeps the measure's path; inverts into itself with the
// old and new values swapped.
#pragma once

#include "score-model/atoms/CScoreAtomOperation.h"
#include "score-model/structure/CMeasure.h"

class COpMeasureParam : public CScoreAtomOperation {
 public:
  COpMeasureParam(CMeasure* measure, measure_param param, int value);
  // The inverse's form: a path, the parameter and both values.
  COpMeasureParam(const unsigned int* path, measure_param param, int newValue, int oldValue);

  bool Execute() override;
  COperation* CreateInverted() override;
  // The change without an atom; true.
  static bool DoIt(CMeasure* measure, measure_param param, int value);

 private:
  measure_param m_nParam;
  int m_nNew;
  int m_nOld;
};
