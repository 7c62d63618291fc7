// COpScoreDrumTrack: sets the score's drum patterns and the part that plays
// the automatic drum track (by identifier, 0xFFFFFFFF for none). It holds
// its score directly and uses no path; its inverse is a new atom with the
// old list and the part the old identifier finds.
#pragma once

#include "score-base/midi-link/CDrumPatternList.h"
#include "score-model/atoms/CScoreAtomOperation.h"

class COpScoreDrumTrack : public CScoreAtomOperation {
 public:
  COpScoreDrumTrack(CScore* score, const CDrumPatternList& list, CPart* part);

  COperation* CreateInverted() override;
  bool Execute() override;
  void SetDocument(IScoreDocument*) override {}
  void SetScore(CScore*) override {}

 private:
  CDrumPatternList m_Old;
  CDrumPatternList m_New;
  unsigned int m_nOldPart;
  unsigned int m_nNewPart;
};
