// COpTrillChangeAccdt: sets the accidental of a trill's upper note.
// Inverts into itself with the old and new values swapped; fails, changing
// nothing, when the spanner is no longer on its staff.
#pragma once

#include "score-model/atoms/CLongChunkAtom.h"

class CTrillChunkData;

class COpTrillChangeAccdt : public CLongChunkAtom {
 public:
  // Takes the spanner's present value as the old one.
  COpTrillChangeAccdt(CTrillChunkData* data, unsigned char value);

  bool Execute() override;
  COperation* CreateInverted() override;
  static bool DoIt(CTrillChunkData* data, unsigned char value);

 private:
  COpTrillChangeAccdt(const COpTrillChangeAccdt& inverseOf, bool);

  unsigned char m_New;
  unsigned char m_Old;
};
