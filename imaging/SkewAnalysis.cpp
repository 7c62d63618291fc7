/*
 * Estimates a page's skew and staff line spacing from narrow vertical strips, and works out
 * resolutions from such measurements. GetSkewAngle lays a band of rows over the middle of the page
 * and lets StripPoints find staff points strip by strip, moving the band down until enough strips
 * have some. Chain then links points of neighbouring strips, and a straight line fitted through
 * the longest chain gives the angle. A Measure record carries the points and the gap histogram
 * between these steps; the histogram gathers gaps from all bands tried, even when no angle is
 * found.
 */
#include "imaging/SkewAnalysis.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "imaging/CGear.h"

namespace {

const int kMaxBandRows = 1024;
const int kMaxCentres = 32;
const int kGapBins = 150;
const int kMaxStrips = 20;
const int kMaxPoints = 20;
const int kStripWidth = 16;
// A strip covers two whole bytes, 16 pixels, so a row counts as dark when more than half of it is
// ink.
const int kDarkRow = 9;
const int kChainReach = 16;
const double kDegreesPerRadian = 57.29577950560105;

struct Measure {
  int gaps[kGapBins] = {};
  CPoint points[kMaxStrips][kMaxPoints];
  int counts[kMaxStrips] = {};
};

// Ink pixels of row y in the whole bytes holding x = left, left + 8, ...
// while x + 8 <= right.
int InkInStrip(const IMGSTRUCT* img, int y, int left, int right) {
  const BYTE* row = GetLine(img, y);
  int ink = 0;
  // Ink is a 0 bit, so the set bits are subtracted from 8.
  for (int x = left; x + 8 <= right; x += 8) ink += 8 - std::popcount(unsigned(row[x / 8]));
  return ink;
}

// The strip's staff points: line centres of the band, their gaps into the
// histogram, and the second line of each run of five evenly spaced lines.
int StripPoints(const IMGSTRUCT* img, int y0, int rows, int left, int right, int resolution, Measure& m,
                CPoint* points) {
  int centres[kMaxCentres];
  int n = 0;
  const int thickest = resolution / 5 + 1;
  int first = -1;
  for (int r = 0; r < rows; ++r) {
    const bool dark = InkInStrip(img, y0 + r, left, right) >= kDarkRow;
    if (dark && first < 0) first = r;
    // A dark run is recorded only when a light row ends it, so a line cut off by the band's bottom
    // is left out. Rows 10 to 13 of a band starting at 100 give the centre 111.
    if (!dark && first >= 0) {
      const int last = r - 1;
      if (last - first + 1 <= thickest && n < kMaxCentres) centres[n++] = (first + last) / 2 + y0;
      first = -1;
    }
  }
  for (int i = 1; i < n; ++i) {
    const int d = centres[i] - centres[i - 1];
    if (d >= 1 && d < kGapBins) ++m.gaps[d];
  }
  int count = 0;
  // Centres 100, 120, 141, 160, 181 pass at i = 1: g is 20 and the next gaps 21, 19 and 21 differ
  // from it by at most 3, so the point lies at y = 120.
  for (int i = 1; i + 3 < n && count < kMaxPoints; ++i) {
    const int g = centres[i] - centres[i - 1];
    bool staff = true;
    for (int k = 0; k < 3; ++k) staff = staff && std::abs(centres[i + k + 1] - centres[i + k] - g) <= 3;
    if (staff) points[count++] = CPoint(left, centres[i]);
  }
  return count;
}

// The chain through the strips from the anchor's point: in each strip
// towards the first and then towards the last, the point nearest in y when
// it lies less than kChainReach rows from the chain's current point.
int Chain(Measure& m, int strips, int anchor, CPoint start, CPoint* out) {
  // At most one point per strip is taken, so out needs room for kMaxStrips points. They come out
  // as start, then leftwards, then rightwards; the line fit doesn't depend on the order.
  int n = 0;
  out[n++] = start;
  for (int direction : {-1, 1}) {
    CPoint current = start;
    for (int s = anchor + direction; s >= 0 && s < strips; s += direction) {
      // GetMinPoint overwrites its argument even when the nearest point is too far away, so it
      // gets a copy and current survives a skipped strip.
      CPoint p = current;
      if (GetMinPoint(m.points[s], m.counts[s], p) < kChainReach) {
        out[n++] = p;
        current = p;
      }
    }
  }
  return n;
}

// Each gap is scored with its neighbours up to 2 rows away and counts twice itself. With 3, 4 and
// 2 gaps of 19, 20 and 21 rows, 20 scores 4 + 9 = 13 and beats 19 with 12. The smallest gap wins a
// tie, so an empty histogram yields 0.
int MostFrequentGap(const Measure& m) {
  int best = 0, bestValue = -1;
  for (int i = 0; i < kGapBins; ++i) {
    int s = m.gaps[i];
    for (int j = i - 2; j <= i + 2; ++j)
      if (j >= 1 && j < kGapBins) s += m.gaps[j];
    if (s > bestValue) {
      bestValue = s;
      best = i;
    }
  }
  return best;
}

}  // namespace

int GetMinPoint(CPoint* points, int count, CPoint& p) {
  int best = -1, distance = INT_MAX;
  for (int i = 0; i < count; ++i) {
    const int d = std::abs(points[i].y - p.y);
    if (d < distance) {
      distance = d;
      best = i;
    }
  }
  if (best >= 0) p = points[best];
  return distance;
}

double GetSkewAngle(IMGSTRUCT** image, int wantSpacing, int& spacing, int resolution) {
  if (image == nullptr || *image == nullptr || (*image)->bitmapInfo == nullptr || GetBitCount(*image) != 1) {
    if (wantSpacing) spacing = 0;
    return 0.0;
  }
  const IMGSTRUCT* img = *image;
  const int W = GetWidth(img), H = std::abs(GetHeight(img));
  auto measure = std::make_unique<Measure>();
  Measure& m = *measure;
  const int x0 = (W / 32) * 8, xEnd = W - W / 4;
  const int hb = std::min(H / 2, kMaxBandRows);
  int strips = 0;
  // For H = 4000 the band is 1024 rows high and starts at 500, 1012, 1524 and 2036, half a band
  // further each time; the next start would run into the bottom eighth.
  for (int y0 = H / 8;;) {
    strips = 0;
    for (int left = x0, right = x0 + kStripWidth; strips < kMaxStrips && right < xEnd;) {
      m.counts[strips] = StripPoints(img, y0, hb, left, right, resolution, m, m.points[strips]);
      // A strip without points has its slot reused by the next one, so strips 0 to strips - 1 each
      // hold at least one point.
      if (m.counts[strips] > 0) ++strips;
      left = right + 1;
      right = std::min(right + kStripWidth + 1, xEnd);
    }
    if (strips > 4) break;
    y0 += hb / 2;
    if (hb <= 0 || y0 + hb >= H - H / 8) {
      if (wantSpacing) spacing = MostFrequentGap(m);
      return 0.0;
    }
  }
  if (wantSpacing) spacing = MostFrequentGap(m);

  // Chains start from the strip with the most points, which offers the most staves to follow.
  int anchor = 0;
  for (int s = 1; s < strips; ++s)
    if (m.counts[s] > m.counts[anchor]) anchor = s;
  CPoint chain[kMaxStrips], best[kMaxStrips];
  int bestLength = 0;
  for (int i = 0; i < m.counts[anchor]; ++i) {
    const int length = Chain(m, strips, anchor, m.points[anchor][i], chain);
    if (length > bestLength) {
      bestLength = length;
      std::copy(chain, chain + length, best);
    }
  }
  if (bestLength <= 4) return 0.0;
  double sx = 0, sy = 0, sxy = 0, sxx = 0;
  for (int i = 0; i < bestLength; ++i) {
    const double x = best[i].x, y = best[i].y;
    sx += x;
    sy += y;
    sxy += x * y;
    sxx += x * x;
  }
  const double n = bestLength;
  const double denominator = n * sxx - sx * sx;
  if (denominator == 0) return 0.0;
  const double b = (n * sxy - sx * sy) / denominator;
  // Rows count downwards, so staves rising to the right have a negative slope: b = -0.0175 gives
  // about +1 degree.
  return -std::atan(b) * kDegreesPerRadian;
}

CPoint CorrectResolution(IMGSTRUCT** image) {
  unsigned xNum = 0, xDen = 0, yNum = 0, yDen = 0;
  int unit = 0;
  if (image == nullptr || *image == nullptr || CGear::ImageResolutionGet(image, &xNum, &xDen, &yNum, &yDen, &unit) != 0)
    return CPoint(0, 0);
  if (unit == 1) return CPoint(0, 0);
  // A zero denominator gives 0 instead of a division by zero.
  double x = xDen != 0 ? double(xNum) / xDen : 0, y = yDen != 0 ? double(yNum) / yDen : 0;
  switch (unit) {
    case 2: x *= 0.0254; y *= 0.0254; break;
    case 6: x *= 0.254; y *= 0.254; break;
    case 4: x *= 2.54; y *= 2.54; break;
    case 5: x /= 10; y /= 10; break;
    default: break;
  }
  // Applied after the unit conversion, whatever the unit: 30000 becomes 300.
  if (x > 7000) x /= 100;
  if (y > 7000) y /= 100;
  CGear::ImageResolutionSet(image, unsigned(x), 1, unsigned(y), 1, 3);
  return CPoint(int(x + 0.5), int(y + 0.5));
}

int SuggestedResolution(int resolution, int spacing) {
  // Spacings from 19 to 27 rows count as near enough.
  if (spacing < 1 || std::abs(spacing - 23) < 5) return 0;
  // Multiplying first keeps precision in integers, and the result is cut to a multiple of 10: 300
  // dpi with 17 rows gives 405, then 400. With 10 rows, 690 is limited to 600.
  return std::clamp(resolution * 23 / spacing / 10 * 10, 150, 600);
}
