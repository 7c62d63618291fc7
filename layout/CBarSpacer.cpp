/*
 * Spaces a bar with a fresh arranger, discarded after each call.
 */
#include "layout/CBarSpacer.h"

#include "layout/CPunctuationArranger.h"

void CBarSpacer::Punctuate(CSystem* bar, CScoreOperator* op, int flag, int firstStaff, int lastStaff) {
  if (bar == nullptr) return;
  // A nonzero flag lets the arranger widen a crowded bar.
  CPunctuationArranger arranger(bar, op, flag != 0, firstStaff, lastStaff);
  arranger.Punctuate();
}

void CBarSpacer::Install() {
  static CBarSpacer spacer;
  IBarSpacer::Install(&spacer);
}
