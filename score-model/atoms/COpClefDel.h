// COpClefDel: takes a clef out of its measure, destroys it and recomputes
// the clef information of its staff. Keeps the path down to the clef (depth
// 1), its position and its place among the chunks of that position (read
// again at every execution); inverts into COpClefIns with the same
// identifier, which puts the clef back at that place.
// The clef's type, visibility and tuning come back through the atoms its
// removal records first.
#pragma once

#include "score-model/atoms/CScoreAtomOperation.h"

class CClefChunk;

class COpClefDel : public CScoreAtomOperation {
 public:
  explicit COpClefDel(CClefChunk* clef);
  // The inverse's form: the path down to the clef and its position.
  COpClefDel(const unsigned int* path, int pos);

  bool Execute() override;
  COperation* CreateInverted() override;
  // Removes and destroys the clef, then recomputes its staff; true.
  static bool DoIt(CClefChunk* clef);

 private:
  int m_nPos;
  int m_nPlace;  // see CMeasure::GetPlaceAmongEquals; -1 before the first execution
};
