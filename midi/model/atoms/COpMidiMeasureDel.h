// COpMidiMeasureDel: deletes an empty measure; the inverse of
// COpMidiMeasureIns (see there). A measure that still holds events is not
// deleted.
#pragma once

#include "midi/model/atoms/CMidiAtomOperation.h"

class COpMidiMeasureDel : public CMidiAtomOperation {
 public:
  explicit COpMidiMeasureDel(CMidiMeasure* measure);
  COpMidiMeasureDel(CMidi* midi, const CMidiPath& path);

  bool Execute() override;
  COperation* CreateInverted() override;

 private:
  CMidiPath m_Path;
};
