// COpSystemResize: sets a bar's favourite width (at least 1). Path: part and
// system; depth 0. Successive resizes of one bar within one action join
// (kind 2), so that undo returns to the width before the drag.
#pragma once

#include "score-model/atoms/CScoreAtomOperation.h"

const unsigned int JOIN_SYSTEM_RESIZE = 2;

class COpSystemResize : public CScoreAtomOperation {
 public:
  COpSystemResize(CSystem* system, int width);
  // The raw form: part, system, new, old.
  COpSystemResize(unsigned int partId, unsigned int systemId, int newWidth, int oldWidth);

  static bool DoIt(CSystem* system, int width);
  COperation* CreateInverted() override;
  bool Execute() override;
  bool IsJoinableWith(COperation* newer) override;
  bool JoinWith(COperation* newer) override;

  int GetOldWidth() const { return m_nOld; }
  int GetNewWidth() const { return m_nNew; }

 private:
  int m_nOld;
  int m_nNew;
};
