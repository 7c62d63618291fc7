/*
 * Turns line and level numbers of a stave cut into rows and back. Lines count downwards from 0,
 * and levels go in half steps, even ones on a line and odd ones between two. GetLine also extends
 * the stave beyond its real lines, and the other functions build on that.
 */
#include "recognition/recognizers/StaveCutGeometry.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace stavecut {

int GetLine(const StaveVCut& cut, int i) {
  const int count = std::clamp(cut.lineCount, 0, kMaxCutLines);
  if (count == 0) return 0;
  if (count == 1) return cut.y[0];
  if (i >= 0 && i < count) return cut.y[i];
  // Far indices are worked in 64 bits and held to the 32-bit range.
  const long long n = count - 1;
  const long long top = cut.y[0], bottom = cut.y[count - 1], h = bottom - top;
  long long y;
  if (i >= count) {
    const long long j = i - n, k = j / n;
    y = bottom + k * h + (cut.y[j % n] - top);
  } else {
    const long long j = -(long long)i, k = j / n;
    y = top - k * h - (bottom - cut.y[count - 1 - j % n]);
  }
  return int(std::clamp<long long>(y, INT_MIN, INT_MAX));
}

int GetLevel(const StaveVCut& cut, int level) {
  if (level % 2 == 0) return GetLine(cut, level / 2);
  // The sum is taken in 64 bits because extended lines may sit at the limits of int.
  return int(((long long)GetLine(cut, (level - 1) / 2) + GetLine(cut, (level + 1) / 2)) / 2);
}

int GetNearestLevel(const StaveVCut& cut, int y) {
  const int l0 = GetLevel(cut, 0), l2 = GetLevel(cut, 2);
  if (l0 == l2) return 0;
  const int d = l2 - l0;
  int first;
  if (y < l0) {
    const int k = (l0 - y) / d;
    first = -2 * k - 2;
  } else {
    const int k = (y - l0) / d;
    first = 2 * k;
  }
  int best = first;
  int bestDistance = std::abs(GetLevel(cut, first) - y);
  for (int level = first + 1; level <= first + 2; ++level) {
    const int distance = std::abs(GetLevel(cut, level) - y);
    if (distance < bestDistance) best = level, bestDistance = distance;
  }
  return best;
}

std::pair<int, int> GetLinesBoundaries(const StaveVCut& cut, int y1, int y2) {
  // The walks below end only when the lines grow downwards; a cut whose
  // lines do not, and walks beyond any page, stop at the first line.
  const int count = std::clamp(cut.lineCount, 0, kMaxCutLines);
  if (count < 2 || cut.y[count - 1] <= cut.y[0]) return {0, 0};
  constexpr int kMaxWalk = 1 << 16;
  int first;
  if (cut.y[0] < y1) {
    first = 1;
    while (GetLine(cut, first) <= y1 && first < kMaxWalk) ++first;
  } else {
    first = 0;
    while (GetLine(cut, first - 1) >= y1 && first > -kMaxWalk) --first;
  }
  // Starting at first means the pair holds at least one line, even when none lies between y1 and
  // y2.
  int last = first;
  while (GetLine(cut, last + 1) <= y2 && last - first < kMaxWalk) ++last;
  return {first, last};
}

}  // namespace stavecut
