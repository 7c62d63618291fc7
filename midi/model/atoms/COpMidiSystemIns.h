// COpMidiSystemIns and COpMidiSystemDel: insert and delete a bar of a MIDI
// part without a score part, inverses of each other. The bar itself only:
// its measures come and go with their own atoms, so a bar that still holds
// measures is not deleted. A re-inserted bar has the identifier and the
// place it had.
#pragma once

#include "midi/model/atoms/CMidiAtomOperation.h"

class COpMidiSystemIns : public CMidiAtomOperation {
 public:
  COpMidiSystemIns(CMidiPart* part, unsigned int id, int index);
  COpMidiSystemIns(CMidi* midi, unsigned int partId, unsigned int id, int index);

  bool Execute() override;
  COperation* CreateInverted() override;

 private:
  unsigned int m_nPartID;
  unsigned int m_nID;
  int m_nIndex;
};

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
