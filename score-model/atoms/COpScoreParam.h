// COpScoreParam: sets one score parameter (ScoreParamType). It holds its
// score directly and uses no path; its inverse is a new atom on the same
// score setting the old value.
#pragma once

#include "score-model/atoms/CScoreAtomOperation.h"

class COpScoreParam : public CScoreAtomOperation {
 public:
  COpScoreParam(CScore* score, int kind, int value);

  COperation* CreateInverted() override;
  bool Execute() override;
  void SetDocument(IScoreDocument*) override {}
  void SetScore(CScore*) override {}

 private:
  int m_nKind;
  int m_nOld;
  int m_nNew;
};
