// COpMidiPitchBendChg: changes the bend of a pitch-bend event.
// The inverse is the same change with old and new swapped.
#pragma once

#include "midi/model/atoms/CMidiAtomOperation.h"

class CMidiPitchBend;

class COpMidiPitchBendChg : public CMidiAtomOperation {
 public:
  COpMidiPitchBendChg(CMidiPitchBend* event, int newBend);
  COpMidiPitchBendChg(CMidi* midi, const CMidiPath& path, int oldBend, int newBend);

  bool Execute() override;
  COperation* CreateInverted() override;

 private:
  CMidiPath m_Path;
  int m_nOldBend;
  int m_nNewBend;
};
