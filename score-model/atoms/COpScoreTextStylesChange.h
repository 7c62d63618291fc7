// COpScoreTextStylesChange: sets the score's text styles, copied whole. It holds its score directly and uses no path; its
// inverse is a new atom on the same score setting the old value.
#pragma once

#include "score-base/user-libraries/CETextStyleMgr.h"
#include "score-model/atoms/CScoreAtomOperation.h"

class COpScoreTextStylesChange : public CScoreAtomOperation {
 public:
  COpScoreTextStylesChange(CScore* score, const CETextStyleMgr& value);

  COperation* CreateInverted() override;
  bool Execute() override;
  void SetDocument(IScoreDocument*) override {}
  void SetScore(CScore*) override {}

 private:
  CETextStyleMgr m_Old;
  CETextStyleMgr m_New;
};
