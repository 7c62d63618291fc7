// COpMidiTimeSignatureChg: gives a MIDI bar without a score twin a new meter
// (CMidiSystem::SetSignature); the inverse restores the former four values.
#pragma once

#include "midi/model/CMidiTimeSignatureData.h"
#include "midi/model/atoms/CMidiAtomOperation.h"

class COpMidiTimeSignatureChg : public CMidiAtomOperation {
 public:
  COpMidiTimeSignatureChg(CMidiSystem* system, const CMidiTimeSignatureData& data);
  COpMidiTimeSignatureChg(CMidi* midi, const CMidiPath& path, const CMidiTimeSignatureData& oldData,
                          const CMidiTimeSignatureData& newData);

  bool Execute() override;
  COperation* CreateInverted() override;

 private:
  CMidiPath m_Path;
  CMidiTimeSignatureData m_Old;
  CMidiTimeSignatureData m_New;
};
