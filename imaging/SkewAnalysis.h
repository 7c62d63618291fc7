// Measurements of a scanned page before recognition: how far the page is
// turned and how far apart its staff lines are, so that it can be
// straightened and scanned again at a resolution that puts the staff lines
// about 23 pixels apart. The page is a 1-bit image in the page-image
// object's polarity (a 0 bit is ink).
#pragma once

#include "framework/foundation/CRect.h"
#include "imaging/IMGSTRUCT.h"

// The page's turn in degrees (positive when the staves rise to the right;
// 0.0 when no reliable chain of staves is found). Staves are found as five
// evenly spaced thin horizontal runs in narrow vertical strips of the
// middle of the page; lines thicker than resolution / 5 + 1 rows are not
// staff lines. When wantSpacing is non-zero, spacing receives the most
// frequent distance in rows between neighbouring lines (0 when none was
// seen); otherwise spacing is left as it was.
double GetSkewAngle(IMGSTRUCT** image, int wantSpacing, int& spacing, int resolution);

// Among the first count points, the one whose y is nearest to p.y (the
// first of equals) is copied into p; returns the distance in y. With no
// points p is kept and the distance is INT_MAX.
int GetMinPoint(CPoint* points, int count, CPoint& p);

// The image's resolution brought to dots per inch (stored back in dots per
// inch) and returned rounded; 0, 0 for no image or when the resolution has
// no unit.
CPoint CorrectResolution(IMGSTRUCT** image);

// The resolution to scan again at for staff lines spacing rows apart at
// resolution dots per inch, or 0 when the spacing is near enough to 23 rows
// (or unknown); from 150 to 600.
int SuggestedResolution(int resolution, int spacing);
