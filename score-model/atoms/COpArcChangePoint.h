// COpArcChangePoint: sets one of the four shape points of an arc (a slur or
// a tie). Inverts into itself with the points swapped; successive steps of
// one drag of the same point join (join kind 6).
#pragma once

#include "framework/foundation/CRect.h"
#include "score-model/atoms/CLongChunkAtom.h"

class CArcChunkData;

class COpArcChangePoint : public CLongChunkAtom {
 public:
  // Takes the arc's present point at the index as the old one.
  COpArcChangePoint(CArcChunkData* arc, int index, CPoint point);

  bool Execute() override;
  COperation* CreateInverted() override;
  // Same arc and point, and the newer one starts where this one ends.
  bool IsJoinableWith(COperation* newer) override;
  bool JoinWith(COperation* newer) override;
  // Writes the point; false for a missing arc or an index outside 0..3.
  static bool DoIt(CArcChunkData* arc, int index, CPoint point);

 private:
  COpArcChangePoint(const COpArcChangePoint& inverseOf, bool);

  int m_nIndex;
  CPoint m_New;
  CPoint m_Old;
};
