// CArcDrawer: slurs, ties and the arcs of tuplet brackets as cubic Bezier
// curves with tapered ends, thin at both ends and full thickness in the
// middle, the same at every zoom.
//
// On a printing context the platform fills an outline of two curves; on
// screen the curve is walked step by step, the two edges of the tapered band
// are placed on whole pixels, and the band is drawn as one path round them,
// outlined with a one-pixel line (and filled), so that no anti-aliasing blurs
// it. Points are device coordinates; the colour is the current pen's.
#pragma once

#include "framework/foundation/CRect.h"

class CDC;

class CArcDrawer {
 public:
  // points: P0 (start), P1, P2 (control points), P3 (end). Nothing is drawn
  // when P0 equals P3. Thickness below 2 on screen is a plain Bezier.
  static void Draw(CDC* dc, CPoint* points, int thickness, bool fill);
};

// The nearest integer to value + carry (carry read as 0 when null), chosen
// between trunc(value) and trunc(value) + 1, ties going up; the carry, when
// given, becomes the chosen integer minus value.
int dround(double value, double* carry);
