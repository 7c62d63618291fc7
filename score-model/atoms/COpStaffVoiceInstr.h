// COpStaffVoiceInstr: sets the program of one voice's instrument of a staff
// (255: the voice plays its template's program). The old value is 255 when
// the voice follows its template, else the program it plays, so that undo
// restores exactly that state.
// Path: part and staff; depth 0. Its inverse swaps old and new.
#pragma once

#include "score-model/atoms/CScoreAtomOperation.h"

class COpStaffVoiceInstr : public CScoreAtomOperation {
 public:
  COpStaffVoiceInstr(CStaff* staff, int voice, unsigned char program);
  // The raw form: part, staff, voice, new, old.
  COpStaffVoiceInstr(unsigned int partId, unsigned int staffId, int voice, unsigned char newValue,
                     unsigned char oldValue);

  static bool DoIt(CStaff* staff, int voice, unsigned char program);
  COperation* CreateInverted() override;
  bool Execute() override;

 private:
  int m_nVoice;
  unsigned char m_Old;
  unsigned char m_New;
};
