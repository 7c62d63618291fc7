// COpMidiEventTimeDurationChg: moves a note to another absolute played time
// and gives it a new total length at once (CMidiTrack::MoveNote). Like the
// time move, the execution records the measure and bar that then hold the
// note, and the inverse finds it there.
#pragma once

#include "midi/model/atoms/CMidiAtomOperation.h"

class CMidiNote;

class COpMidiEventTimeDurationChg : public CMidiAtomOperation {
 public:
  COpMidiEventTimeDurationChg(CMidiNote* note, long time, long duration);
  COpMidiEventTimeDurationChg(CMidi* midi, const CMidiPath& path, unsigned int system, unsigned int measure,
                              long oldTime, long newTime, long oldDuration, long newDuration);

  bool Execute() override;
  COperation* CreateInverted() override;

 private:
  CMidiPath m_Path;
  unsigned int m_nSystemAfter;
  unsigned int m_nMeasureAfter;
  long m_nOldTime;
  long m_nNewTime;
  long m_nOldDuration;
  long m_nNewDuration;
};
