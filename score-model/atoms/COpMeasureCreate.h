// COpMeasureCreate: creates a measure with a given identifier at the
// crossing of a staff and a bar. Path: part, system and staff; the new
// measure's identifier is kept beside the path. Depth 0. Its inverse is
// COpMeasureDel of that measure.
#pragma once

#include "score-model/atoms/CScoreAtomOperation.h"

class COpMeasureCreate : public CScoreAtomOperation {
 public:
  COpMeasureCreate(CStaff* staff, CSystem* system, unsigned int measureId);
  // The raw form: part, system, staff, measure identifier.
  COpMeasureCreate(unsigned int partId, unsigned int systemId, unsigned int staffId, unsigned int measureId);

  static bool DoIt(CStaff* staff, CSystem* system, unsigned int measureId);
  COperation* CreateInverted() override;
  // False when the staff or the bar is gone, or the crossing already holds
  // a measure.
  bool Execute() override;

 private:
  unsigned int m_nMeasureID;
};
