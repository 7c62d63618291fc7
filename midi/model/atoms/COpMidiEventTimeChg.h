// COpMidiEventTimeChg: moves an event of a track to another absolute played
// time (CMidiTrack::MoveEvent), which may take it into another measure and
// bar. The execution records the measure and bar that then hold the event,
// and the inverse finds the event there and moves it back; it records in
// turn, so undo and redo can repeat. The move's own result is not looked
// at: the atom counts as executed once the event was found.
#pragma once

#include "midi/model/atoms/CMidiAtomOperation.h"

class COpMidiEventTimeChg : public CMidiAtomOperation {
 public:
  COpMidiEventTimeChg(CMidiTrackEvent* event, long time, bool allowAtBarEnd);
  // path: where the event is before this execution; system and measure:
  // identifiers stored for the inverse (overwritten by the execution).
  COpMidiEventTimeChg(CMidi* midi, const CMidiPath& path, unsigned int system, unsigned int measure, long oldTime,
                      long newTime, bool allowAtBarEnd);

  bool Execute() override;
  COperation* CreateInverted() override;

 private:
  CMidiPath m_Path;
  unsigned int m_nSystemAfter;
  unsigned int m_nMeasureAfter;
  long m_nOld;
  long m_nNew;
  bool m_bAllowAtBarEnd;
};
