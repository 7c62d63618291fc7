// COpClefIns: creates a treble clef with a given identifier at a logical
// position of a measure and recomputes the clef information of the staff.
// Keeps the path down to the measure and the new identifier at the chunk
// level with depth 0 (it is not looked for before it exists); inverts into
// COpClefDel.
#pragma once

#include "score-model/atoms/CScoreAtomOperation.h"

class CMeasure;

class COpClefIns : public CScoreAtomOperation {
 public:
  COpClefIns(CMeasure* measure, int pos, unsigned int id);
  // The inverse's form: the path with the identifier at the chunk level.
  COpClefIns(const unsigned int* path, int pos);

  // False when the measure is missing or already holds the identifier.
  bool Execute() override;
  COperation* CreateInverted() override;
  // Creates, positions and inserts the clef, then recomputes the staff.
  static bool DoIt(CMeasure* measure, int pos, unsigned int id);

 private:
  int m_nPos;
};
