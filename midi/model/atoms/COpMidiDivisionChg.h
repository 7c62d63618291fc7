// COpMidiDivisionChg: changes the MIDI model's division (ticks a quarter)
// through CMidi::ChangeDivision; the inverse restores the former division.
#pragma once

#include "midi/model/atoms/CMidiAtomOperation.h"

class COpMidiDivisionChg : public CMidiAtomOperation {
 public:
  COpMidiDivisionChg(CMidi* midi, long division);
  COpMidiDivisionChg(CMidi* midi, long oldDivision, long newDivision);

  bool Execute() override;
  COperation* CreateInverted() override;

 private:
  long m_nOld;
  long m_nNew;
};
