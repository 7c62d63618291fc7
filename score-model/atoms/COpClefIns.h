// COpClefIns: creates a treble clef with a given identifier at a logical
// position of a measure and recomputes the clef information of the staff.
// Keeps the path down to the measure and the new identifier at the chunk
// level with depth 0 (it is not looked for before it exists); inverts into
// COpClefDel. As the inverse of a removal it puts the clef back at the place
// it held among the chunks of its position; otherwise the clef follows them.
#pragma once

#include "score-model/atoms/CScoreAtomOperation.h"

class CMeasure;

class COpClefIns : public CScoreAtomOperation {
 public:
  COpClefIns(CMeasure* measure, int pos, unsigned int id);
  // The inverse's form: the path with the identifier at the chunk level
  // and the place among the chunks of the position (-1: after them all).
  COpClefIns(const unsigned int* path, int pos, int place);

  // False when the measure is missing or already holds the identifier.
  bool Execute() override;
  COperation* CreateInverted() override;
  // Creates, positions and inserts the clef (at place among the chunks of
  // its position; -1: after them all), then recomputes the staff.
  static bool DoIt(CMeasure* measure, int pos, unsigned int id, int place = -1);

 private:
  int m_nPos;
  int m_nPlace;
};
