// COpMidiSystemIns: inserts a bar into a MIDI part without a score part;
// its inverse is COpMidiSystemDel. The bar itself only: its measures come
// and go with their own atoms. A re-inserted bar has the identifier and the
// place it had. An index outside 0 .. the part's bar count fails the atom,
// changing nothing.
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
