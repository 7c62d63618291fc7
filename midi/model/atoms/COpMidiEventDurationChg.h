// COpMidiEventDurationChg: gives a note a new total length (its tie chain
// rebuilt over the bar lines by CMidiTrack::SetNoteLength). The old value
// is the total played length of the note's tie chain; the inverse is the
// same change with old and new swapped.
#pragma once

#include "midi/model/atoms/CMidiAtomOperation.h"

class CMidiNote;

class COpMidiEventDurationChg : public CMidiAtomOperation {
 public:
  COpMidiEventDurationChg(CMidiNote* note, long duration);
  COpMidiEventDurationChg(CMidi* midi, const CMidiPath& path, long oldDuration, long newDuration);

  bool Execute() override;
  COperation* CreateInverted() override;

 private:
  CMidiPath m_Path;
  long m_nOld;
  long m_nNew;
};
