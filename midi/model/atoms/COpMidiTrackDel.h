// COpMidiTrackDel: removes a track from its MIDI part and deletes it,
// keeping its index and own name so that the inverse re-creates the empty
// track in its place. The track's measures are removed by their own atoms
// before this one.
#pragma once

#include "framework/foundation/CString.h"
#include "midi/model/atoms/CMidiAtomOperation.h"

class COpMidiTrackDel : public CMidiAtomOperation {
 public:
  explicit COpMidiTrackDel(CMidiTrack* track);
  COpMidiTrackDel(CMidi* midi, unsigned int partId, unsigned int id, int index, const CString& name);

  bool Execute() override;
  COperation* CreateInverted() override;

 private:
  unsigned int m_nPartID;
  unsigned int m_nID;
  int m_nIndex;
  CString m_strName;
};
