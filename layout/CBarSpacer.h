// CBarSpacer: the layout's spacing of bars for the score model: one
// CPunctuationArranger run over the bar and the staves asked. Install() puts
// the program's one spacer in place.
#pragma once

#include "score-model/structure/IBarSpacer.h"

class CBarSpacer : public IBarSpacer {
 public:
  void Punctuate(CSystem* bar, CScoreOperator* op, int flag, int firstStaff, int lastStaff) override;

  // Installs the program's spacer.
  static void Install();
};
