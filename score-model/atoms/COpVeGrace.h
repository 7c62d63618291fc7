// COpVeGrace: makes a vertical event a grace-note event or a normal one.
#pragma once

#include "score-model/atoms/CVoiceChunkAtom.h"

class COpVeGrace : public CVoiceChunkAtom {
 public:
  COpVeGrace(CVerticalEventChunk* event, bool grace);

  bool Execute() override;
  COperation* CreateInverted() override;

 private:
  COpVeGrace(const COpVeGrace& inverseOf, bool);

  bool m_bNew;
  bool m_bOld;
};
