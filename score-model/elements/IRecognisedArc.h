// IRecognisedArc: an arc that recognition traced on a page image, as the
// score model sees it when it looks for the noteheads a recognised tie
// joins. The recognition's arc record implements it; the model reads only
// the two end points, in the units of its notes' recognition rectangles,
// and the way the arc bends.
#pragma once

#include "framework/foundation/CRect.h"

class IRecognisedArc {
 public:
  virtual ~IRecognisedArc() = default;

  // The left and the right end point.
  virtual CPoint GetStartPoint() const = 0;
  virtual CPoint GetEndPoint() const = 0;
  // 1: the arc's body lies below its ends (it bends downwards); 0: above.
  virtual int GetOrientation() const = 0;
};
