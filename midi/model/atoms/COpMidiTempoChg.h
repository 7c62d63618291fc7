// COpMidiTempoChg: changes the tempo (microseconds a quarter) of a tempo event.
// The inverse is the same change with old and new swapped.
#pragma once

#include "midi/model/atoms/CMidiAtomOperation.h"

class CMidiTempo;

class COpMidiTempoChg : public CMidiAtomOperation {
 public:
  COpMidiTempoChg(CMidiTempo* event, long newTempo);
  COpMidiTempoChg(CMidi* midi, const CMidiPath& path, long oldTempo, long newTempo);

  bool Execute() override;
  COperation* CreateInverted() override;

 private:
  CMidiPath m_Path;
  long m_nOldTempo;
  long m_nNewTempo;
};
