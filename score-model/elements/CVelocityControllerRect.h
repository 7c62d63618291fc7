// CVelocityControllerRect: a pooled velocity bar in front of a chord or note
// of a laid-out staff: the vertical event it stands for and the band its
// velocity is drawn in (see CControllerRect).
#pragma once

#include "score-model/elements/CControllerRect.h"

class CVelocityControllerRect : public CControllerRect<CVelocityControllerRect> {
 public:
  CVelocityControllerRect() = default;
  // A free-standing bar: the rectangle and the point's x, with no staff, no
  // chunk and the two values cleared.
  CVelocityControllerRect(int left, int top, int right, int bottom, int x)
      : CControllerRect<CVelocityControllerRect>(left, top, right, bottom, x) {}
};
