// COpJumpSymbolDel: detaches a jump symbol from its barline and destroys it,
// keeping its kind so that the inverse (COpJumpSymbolIns) re-creates it
// under the same identifier. Path: part, barline, jump; depth 0.
#pragma once

#include "score-model/atoms/CScoreAtomOperation.h"

class COpJumpSymbolDel : public CScoreAtomOperation {
 public:
  explicit COpJumpSymbolDel(CJumpChunk* jump);
  // The raw form: part, barline, jump, kind.
  COpJumpSymbolDel(unsigned int partId, unsigned int barlineId, unsigned int jumpId, int kind);

  COperation* CreateInverted() override;
  bool Execute() override;

 private:
  int m_nKind;
};
