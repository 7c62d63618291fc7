// COpMidiSystemDel: deletes a bar of a part without a score part; the
// inverse of COpMidiSystemIns (see there). A bar that still holds measures
// is not deleted.
#pragma once

#include "midi/model/atoms/CMidiAtomOperation.h"

class COpMidiSystemDel : public CMidiAtomOperation {
 public:
  explicit COpMidiSystemDel(CMidiSystem* system);
  COpMidiSystemDel(CMidi* midi, unsigned int partId, unsigned int id, int index);

  bool Execute() override;
  COperation* CreateInverted() override;

 private:
  unsigned int m_nPartID;
  unsigned int m_nID;
  int m_nIndex;
};
