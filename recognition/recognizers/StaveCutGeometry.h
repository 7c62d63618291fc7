// Staff lines and levels at one cut of a stave, also beyond its own lines.
// Line 0 is the top line, indices grow downwards; level 2i is line i and
// level 2i + 1 the space below it. Lines outside the stave repeat the
// stave's own gap pattern with a period of (lines - 1) lines.
#pragma once

#include <utility>

#include "recognition/driver/PageRecords.h"

namespace stavecut {

// The y of line i for any integer i; a cut without lines gives 0.
int GetLine(const StaveVCut& cut, int i);
// The y of a staff level (the mean of two lines for a space).
int GetLevel(const StaveVCut& cut, int level);
// The level nearest y (the smaller level on a tie); 0 when the first two
// lines coincide.
int GetNearestLevel(const StaveVCut& cut, int y);
// The first line below y1 (or at and above it when y1 is at or above the
// top line) and the last line from there not below y2.
std::pair<int, int> GetLinesBoundaries(const StaveVCut& cut, int y1, int y2);

}  // namespace stavecut
