// COpTupletParam: sets the height of a tuplet's left or right end. Inverts
// into itself with the values swapped.
#pragma once

#include "score-model/atoms/CLongChunkAtom.h"

class CTupletChunkData;

class COpTupletParam : public CLongChunkAtom {
 public:
  // The end's present height is the old one.
  COpTupletParam(CTupletChunkData* tuplet, int param, int value);

  bool Execute() override;
  COperation* CreateInverted() override;
  static bool DoIt(CTupletChunkData* tuplet, int param, int value);

 private:
  COpTupletParam(const COpTupletParam& inverseOf, bool);

  int m_nParam;
  int m_New;
  int m_Old;
};
