// COpSystemDel: removes a bar from its part's grid with one of its barlines:
// with the flag the opening barline leaves and the closing one passes to the
// bar before, without it the closing barline leaves and the opening one
// passes to the bar after. Measures the bar still holds go with it (the
// editing commands remove them through their own atoms first). Path: part
// and system; depth 0. Its inverse inserts the bar again at its position
// with the barline that left, under the same identifiers.
#pragma once

#include "score-model/atoms/CScoreAtomOperation.h"

class COpSystemDel : public CScoreAtomOperation {
 public:
  COpSystemDel(CSystem* system, bool joinToPrevious);
  // The raw form: part, system, barline, position, flag.
  COpSystemDel(unsigned int partId, unsigned int systemId, unsigned int barlineId, int position,
               bool joinToPrevious);

  static bool DoIt(CSystem* system, bool joinToPrevious);
  COperation* CreateInverted() override;
  bool Execute() override;

 private:
  unsigned int m_nBarlineID;
  int m_nPosition;
  bool m_bJoinToPrevious;
};
