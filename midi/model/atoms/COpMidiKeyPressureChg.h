// COpMidiKeyPressureChg: changes the pressure and the key of a key-pressure
// event; when the event is not found neither changes. The inverse is the
// same change with both pairs swapped.
#pragma once

#include "midi/model/atoms/COpMidiChannelPressureChg.h"

class CMidiKeyPressure;

class COpMidiKeyPressureChg : public COpMidiChannelPressureChg {
 public:
  COpMidiKeyPressureChg(CMidiKeyPressure* event, int newPressure, int newKey);
  COpMidiKeyPressureChg(CMidi* midi, const CMidiPath& path, int oldPressure, int newPressure, int oldKey, int newKey);

  bool Execute() override;
  COperation* CreateInverted() override;

 private:
  int m_nOldKey;
  int m_nNewKey;
};
