// COpMidiMeasureIns and COpMidiMeasureDel: insert an empty measure of a
// track into a bar, and delete an empty measure; inverses of each other.
// Events leave a measure through their own atoms first, so a measure that
// still holds events is not deleted.
#pragma once

#include "midi/model/atoms/CMidiAtomOperation.h"

class COpMidiMeasureIns : public CMidiAtomOperation {
 public:
  COpMidiMeasureIns(CMidiTrack* track, CMidiSystem* system, unsigned int id);
  COpMidiMeasureIns(CMidi* midi, const CMidiPath& path);

  bool Execute() override;
  COperation* CreateInverted() override;

 private:
  CMidiPath m_Path;  // part, bar, track and the new measure's identifier
};

class COpMidiMeasureDel : public CMidiAtomOperation {
 public:
  explicit COpMidiMeasureDel(CMidiMeasure* measure);
  COpMidiMeasureDel(CMidi* midi, const CMidiPath& path);

  bool Execute() override;
  COperation* CreateInverted() override;

 private:
  CMidiPath m_Path;
};
