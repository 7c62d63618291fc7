// COpMidiMeasureIns: inserts an empty measure of a track into a bar, in bar
// order among the track's measures; its inverse is COpMidiMeasureDel.
// Nothing is inserted where the bar already has the track's measure.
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
