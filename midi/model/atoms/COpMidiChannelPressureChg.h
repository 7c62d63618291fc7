// COpMidiChannelPressureChg: changes the pressure of a channel-pressure event.
// The inverse is the same change with old and new swapped.
#pragma once

#include "midi/model/atoms/CMidiAtomOperation.h"

class CMidiChannelPressure;

class COpMidiChannelPressureChg : public CMidiAtomOperation {
 public:
  COpMidiChannelPressureChg(CMidiChannelPressure* event, int newPressure);
  COpMidiChannelPressureChg(CMidi* midi, const CMidiPath& path, int oldPressure, int newPressure);

  bool Execute() override;
  COperation* CreateInverted() override;

 protected:
  CMidiPath m_Path;
  int m_nOldPressure;
  int m_nNewPressure;
};
