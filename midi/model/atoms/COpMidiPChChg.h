// COpMidiPChChg: changes the program and the default flag of a program change (the flag
// first, so that a default program change sets its instrument's program).
// The inverse is the same change with old and new swapped.
#pragma once

#include "midi/model/atoms/CMidiAtomOperation.h"

class CMidiProgramChange;

class COpMidiPChChg : public CMidiAtomOperation {
 public:
  COpMidiPChChg(CMidiProgramChange* event, int newType, bool newDefault);
  COpMidiPChChg(CMidi* midi, const CMidiPath& path, int oldType, int newType, bool oldDefault, bool newDefault);

  bool Execute() override;
  COperation* CreateInverted() override;

 private:
  CMidiPath m_Path;
  int m_nOldType;
  int m_nNewType;
  bool m_bOldDefault;
  bool m_bNewDefault;
};
