// COpMidiTrackIns: inserts an empty track with a given identifier and name
// at an index among the tracks of a MIDI part. It fails, changing nothing,
// when the part is gone, already holds a track of that identifier, or the
// index lies outside 0 .. the part's track count. The inverse deletes the
// track again.
#pragma once

#include "framework/foundation/CString.h"
#include "midi/model/atoms/CMidiAtomOperation.h"

class COpMidiTrackIns : public CMidiAtomOperation {
 public:
  COpMidiTrackIns(CMidiPart* part, unsigned int id, int index, const CString& name);
  COpMidiTrackIns(CMidi* midi, unsigned int partId, unsigned int id, int index, const CString& name);

  bool Execute() override;
  COperation* CreateInverted() override;

 private:
  unsigned int m_nPartID;
  unsigned int m_nID;
  int m_nIndex;
  CString m_strName;
};
