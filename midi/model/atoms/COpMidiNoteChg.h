// COpMidiNoteChg: changes the pitch and the velocity of a note. The velocity goes
// to both note-on velocities of the whole tie chain; a note without a score
// twin also gives the pitch to every piece of its tie chain.
// The inverse is the same change with old and new swapped.
#pragma once

#include "midi/model/atoms/CMidiAtomOperation.h"

class CMidiNote;

class COpMidiNoteChg : public CMidiAtomOperation {
 public:
  COpMidiNoteChg(CMidiNote* event, int newPitch, int newVelocity);
  COpMidiNoteChg(CMidi* midi, const CMidiPath& path, int oldPitch, int newPitch, int oldVelocity, int newVelocity);

  bool Execute() override;
  COperation* CreateInverted() override;

 private:
  CMidiPath m_Path;
  int m_nOldPitch;
  int m_nNewPitch;
  int m_nOldVelocity;
  int m_nNewVelocity;
};
