// COpScoreVoicesChange: sets the score's instrument templates, copied whole. It holds its score directly and uses no path; its
// inverse is a new atom on the same score setting the old value.
#pragma once

#include "score-base/user-libraries/CVoices.h"
#include "score-model/atoms/CScoreAtomOperation.h"

class COpScoreVoicesChange : public CScoreAtomOperation {
 public:
  COpScoreVoicesChange(CScore* score, const CVoices& value);

  COperation* CreateInverted() override;
  bool Execute() override;
  void SetDocument(IScoreDocument*) override {}
  void SetScore(CScore*) override {}

 private:
  CVoices m_Old;
  CVoices m_New;
};
