// COpClefTabStringPitch: sets the MIDI pitch of one tablature string of a
// clef. Keeps the path down to the clef (depth 1), the string and the pitch
// the string sounded before; inverts into itself with the pitches swapped.
#pragma once

#include "score-model/atoms/CScoreAtomOperation.h"

class CClefChunk;

class COpClefTabStringPitch : public CScoreAtomOperation {
 public:
  COpClefTabStringPitch(CClefChunk* clef, int string, int pitch);
  // The inverse's form: the path, the string and both pitches.
  COpClefTabStringPitch(const unsigned int* path, int string, int oldPitch, int newPitch);

  bool Execute() override;
  COperation* CreateInverted() override;
  static bool DoIt(CClefChunk* clef, int string, int pitch);

 private:
  int m_nString;
  int m_nOld;
  int m_nNew;
};
