// COpScoreDefaultTempo: sets the score's default tempo (note value, dots and
// beats of that note value per minute). It holds its score directly and uses
// no path; its inverse is a new atom on the same score setting the old tempo,
// which captures as its own old value what the score holds then.
#pragma once

#include "score-model/atoms/CScoreAtomOperation.h"
#include "score-model/elements/CScoreUnits.h"

class COpScoreDefaultTempo : public CScoreAtomOperation {
 public:
  COpScoreDefaultTempo(CScore* score, QVF_DURATION note, int dots, int value);

  COperation* CreateInverted() override;
  bool Execute() override;
  // The score was given at construction; the document's does not replace it.
  void SetDocument(IScoreDocument*) override {}
  void SetScore(CScore*) override {}

 private:
  QVF_DURATION m_nOldNote;
  int m_nOldDots;
  int m_nOldValue;
  QVF_DURATION m_nNewNote;
  int m_nNewDots;
  int m_nNewValue;
};
