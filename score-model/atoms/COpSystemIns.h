// COpSystemIns: inserts an empty bar with a given identifier into a part's
// grid at a position, bringing one new barline with its own identifier to
// the side away from the reference bar (see CSystemManager::InsertNewSystem).
// The measures are created by atoms of their own. Path: the part; depth 0.
// Its inverse is COpSystemDel of that bar, taking the same barline away.
#pragma once

#include "score-model/atoms/CScoreAtomOperation.h"

class COpSystemIns : public CScoreAtomOperation {
 public:
  COpSystemIns(CPart* part, unsigned int systemId, unsigned int barlineId, int position, bool before);
  // The raw form: part, system, barline, position, flag.
  COpSystemIns(unsigned int partId, unsigned int systemId, unsigned int barlineId, int position, bool before);

  // The direct insertion; false when the grid holds no bar to insert next to.
  static bool DoIt(CPart* part, unsigned int systemId, unsigned int barlineId, int position, bool before);
  COperation* CreateInverted() override;
  bool Execute() override;

 private:
  unsigned int m_nSystemID;
  unsigned int m_nBarlineID;
  int m_nPosition;
  bool m_bBefore;
};
