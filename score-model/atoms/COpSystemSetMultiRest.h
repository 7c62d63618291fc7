// COpSystemSetMultiRest: sets the multi-measure rest count of a bar
// (CSystem::SetMultiRest: the bars are renumbered and the MIDI twin told).
// Path: part and system; depth 0. Its inverse swaps old and new.
#pragma once

#include "score-model/atoms/CScoreAtomOperation.h"

class COpSystemSetMultiRest : public CScoreAtomOperation {
 public:
  COpSystemSetMultiRest(CSystem* system, int count);
  // The raw form: part, system, new, old.
  COpSystemSetMultiRest(unsigned int partId, unsigned int systemId, int newCount, int oldCount);

  COperation* CreateInverted() override;
  bool Execute() override;

 private:
  int m_nOld;
  int m_nNew;
};
