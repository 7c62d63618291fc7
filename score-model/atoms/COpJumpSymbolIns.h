// COpJumpSymbolIns: attaches a new jump symbol of a kind, under a given
// identifier, to a barline. Path: part, barline and the new jump's
// identifier (not searched); depth 0. Its inverse is COpJumpSymbolDel.
#pragma once

#include "score-model/atoms/CScoreAtomOperation.h"

class COpJumpSymbolIns : public CScoreAtomOperation {
 public:
  COpJumpSymbolIns(CBarlineChunk* barline, unsigned int jumpId, int kind);
  // The raw form: part, barline, jump, kind.
  COpJumpSymbolIns(unsigned int partId, unsigned int barlineId, unsigned int jumpId, int kind);

  COperation* CreateInverted() override;
  // False when the barline is gone or already holds a jump of that
  // identifier.
  bool Execute() override;

 private:
  int m_nKind;
};
