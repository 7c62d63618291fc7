// COpMeasureRecogRect: changes one measure property (the measure's rectangle on its scanned page). Keeps the
// measure's path; inverts into itself with the old and new values swapped.
#pragma once

#include "score-model/atoms/CScoreAtomOperation.h"
#include "score-model/structure/CRecogRect.h"

class CMeasure;

class COpMeasureRecogRect : public CScoreAtomOperation {
 public:
  COpMeasureRecogRect(CMeasure* measure, const CRecogRect& rect);
  // The inverse's form: a path and both values.
  COpMeasureRecogRect(const unsigned int* path, const CRecogRect& newValue, const CRecogRect& oldValue);

  bool Execute() override;
  COperation* CreateInverted() override;

 private:
  CRecogRect m_New;
  CRecogRect m_Old;
};
