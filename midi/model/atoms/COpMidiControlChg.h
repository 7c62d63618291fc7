// COpMidiControlChg: changes the controller number and the value of a control event (the
// number first, so that the value is kept to the new controller's width).
// The inverse is the same change with old and new swapped.
#pragma once

#include "midi/model/atoms/CMidiAtomOperation.h"

class CMidiControlEvent;

class COpMidiControlChg : public CMidiAtomOperation {
 public:
  COpMidiControlChg(CMidiControlEvent* event, int newController, int newValue);
  COpMidiControlChg(CMidi* midi, const CMidiPath& path, int oldController, int newController, int oldValue, int newValue);

  bool Execute() override;
  COperation* CreateInverted() override;

 private:
  CMidiPath m_Path;
  int m_nOldController;
  int m_nNewController;
  int m_nOldValue;
  int m_nNewValue;
};
