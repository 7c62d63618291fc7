// COpHideMeasure: changes one measure property (the measure's shown flag becomes the opposite of hide). Keeps the
// measure's path; inverts into itself with the old and new values swapped.
#pragma once

#include "score-model/atoms/CScoreAtomOperation.h"

class CMeasure;

class COpHideMeasure : public CScoreAtomOperation {
 public:
  COpHideMeasure(CMeasure* measure, bool hide);
  // The inverse's form: a path and both values.
  COpHideMeasure(const unsigned int* path, bool newValue, bool oldValue);

  bool Execute() override;
  COperation* CreateInverted() override;
  // The change without an atom; true.
  static bool DoIt(CMeasure* measure, bool hide);

 private:
  bool m_New;
  bool m_Old;
};
