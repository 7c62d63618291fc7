// COpMeasureDel: takes a measure out of its bar and its staff and destroys
// it with its MIDI twin (CMeasure::RemoveMeasure; the editing commands
// remove its symbols through their own atoms first). Path: part, system, staff, measure; depth 0. Its inverse is
// COpMeasureCreate with the same identifier at the same crossing.
#pragma once

#include "score-model/atoms/CScoreAtomOperation.h"

class COpMeasureDel : public CScoreAtomOperation {
 public:
  explicit COpMeasureDel(CMeasure* measure);
  // The raw form: part, system, staff, measure.
  COpMeasureDel(unsigned int partId, unsigned int systemId, unsigned int staffId, unsigned int measureId);

  static bool DoIt(CMeasure* measure);
  COperation* CreateInverted() override;
  bool Execute() override;
};
