// COpHideJumpSymbol: hides or shows a jump symbol. Path: part, barline,
// jump; depth 0.
#pragma once

#include "score-model/atoms/CScoreAtomOperation.h"

class COpHideJumpSymbol : public CScoreAtomOperation {
 public:
  COpHideJumpSymbol(CJumpChunk* jump, bool hidden);
  // The raw form: part, barline, jump, new, old.
  COpHideJumpSymbol(unsigned int partId, unsigned int barlineId, unsigned int jumpId, bool newHidden,
                    bool oldHidden);

  COperation* CreateInverted() override;
  bool Execute() override;

 private:
  bool m_bOld;
  bool m_bNew;
};
