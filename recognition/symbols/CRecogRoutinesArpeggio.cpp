// The arpeggio line test: a tall, narrow wavy vertical line in front of a
// chord. The candidate is tightened to the line's core columns and rows,
// then the left and right edges of the line are followed row by row; an
// arpeggio's two edges wave in step with like periods, a stem's or a
// barline's edges stay straight.
#include <algorithm>
#include <climits>

#include "framework/foundation/CRect.h"
#include "recognition/driver/CRecogRoutines.h"

namespace {

// Maxima and minima of one edge profile: their counts and the sums of the
// distances between successive ones.
struct Waves {
  int maxCount = 0, maxSum = 0, minCount = 0, minSum = 0;
  int MaxPeriod() const { return maxSum / maxCount; }
  int MinPeriod() const { return minSum / minCount; }
};

// Walks the profile from extreme to extreme; false when the amplitude is
// too small to tell waves from noise or fewer than two full periods are
// found.
bool FindWaves(const int16_t* p, int n, int amplitude, Waves& w) {
  int step = amplitude / 4;
  if (step == 0) return false;
  if (step == 1) step = 2;
  int m0 = 0, k0 = 0;
  for (;;) {
    int start = k0 + 1;
    if (start >= n) break;
    int largest = p[start], m = start;
    for (int i = start + 1; i < n; ++i) {
      if (p[i] <= largest - step) break;
      if (p[i] >= largest) {
        largest = p[i];
        m = i;
      }
    }
    start = m + 1;
    if (start >= n) break;
    int smallest = p[start], k = start;
    for (int i = start + 1; i < n; ++i) {
      if (p[i] >= smallest + step) break;
      if (p[i] <= smallest) {
        smallest = p[i];
        k = i;
      }
    }
    if (m0 != 0) {
      ++w.maxCount;
      w.maxSum += m - m0;
    }
    if (k0 != 0) {
      ++w.minCount;
      w.minSum += k - k0;
    }
    m0 = m;
    k0 = k;
  }
  return w.maxCount >= 2 && w.minCount >= 2;
}

int Amplitude(const int16_t* p, int n) {
  const int from = n / 10, to = n - n / 10 - 1;
  if (from > to) return 0;
  const auto [lo, hi] = std::minmax_element(p + from, p + to + 1);
  return *hi - *lo;
}

}  // namespace

void CRecogRoutines::GetArpeggioLine(int& left, int& right, int row) const {
  const int a = left, b = right;
  int16_t s = int16_t(a + (b - a) / 4), e = 0;
  if (m_rle.GetXSectionForPoint(&s, &e, row) == 0) {
    if (e - s <= b - a && s >= a && e <= b) {
      left = s;
      right = e;
      return;
    }
    left = right = -1;
    return;
  }
  // Paper at the probe: the black run that follows it.
  int16_t s2 = e, e2 = 0;
  if (m_rle.GetXSectionForPoint(&s2, &e2, row) == 0 && e2 - s2 <= b - a && e2 <= b && s2 >= a) {
    left = s2;
    right = e2;
    return;
  }
  left = right = -1;
}

bool CRecogRoutines::IsArpeggioInRect(CRect& candidate, int16_t* scratch, int limit, int period) const {
  const int W = candidate.Width(), H = candidate.Height();
  if (W <= 0 || H <= 0 || 2 * W > H) return false;

  // No gap in the middle rows.
  QZRECT q{int16_t(candidate.left), int16_t(candidate.top + W / 2), int16_t(candidate.right),
           int16_t(candidate.bottom - W / 2)};
  if (q.bottom - q.top > limit) return false;
  int16_t lo = 0, hi = 0, mean = 0;
  m_rle.GetHorizontalProjection(&q, &lo, &hi, &mean, scratch, m_rle.RowBuffer());
  if (lo == 0) return false;

  // The core columns around the densest one.
  q.top = int16_t(candidate.top);
  q.bottom = int16_t(candidate.bottom);
  if (W > limit) return false;
  m_rle.GetVerticalProjection(&q, &lo, &hi, &mean, scratch, m_rle.ColBuffer(), nullptr);
  int c = 0;
  while (c < W && scratch[c] != hi) ++c;
  const int t = H / 3;
  int coreLeft = 0, coreRight = W - 1;
  for (int x = c; x >= 0; --x)
    if (scratch[x] <= t) {
      coreLeft = x + 1;
      break;
    }
  for (int x = c; x < W; ++x)
    if (scratch[x] <= t) {
      coreRight = x - 1;
      break;
    }
  CRect R(candidate.left + coreLeft, candidate.top, candidate.left + coreRight, candidate.bottom);
  const int w = R.Width();
  R.left -= w / 2;
  R.right += w / 2;
  if (3 * R.Width() > R.Height()) return false;

  // Rows without the line at either end are cut off.
  int top = -1, bottom = -1;
  for (int y = R.top; y < R.bottom; ++y) {
    int a = R.left, b = R.right;
    GetArpeggioLine(a, b, y);
    if (a > 0 && b > 0) {
      top = y;
      break;
    }
  }
  if (top < 0) return false;
  for (int y = R.bottom - 1; y >= top; --y) {
    int a = R.left, b = R.right;
    GetArpeggioLine(a, b, y);
    if (a > 0 && b > 0) {
      bottom = y + 1;
      break;
    }
  }
  R.top = top;
  R.bottom = bottom;
  if (R.Height() < R.Width()) return false;

  // The two edge profiles side by side, gaps interpolated.
  const int n = R.Height();
  if (2 * n > limit) return false;
  for (int i = 0; i < n; ++i) {
    int a = R.left, b = R.right;
    GetArpeggioLine(a, b, R.top + i);
    scratch[i] = int16_t(a);
    scratch[n + i] = int16_t(b);
  }
  NormalizeBuffer(scratch, n, INT_MAX, false);
  NormalizeBuffer(scratch + n, n, INT_MAX, false);

  const int ampL = Amplitude(scratch, n), ampR = Amplitude(scratch + n, n);
  if (ampL > 2 * ampR || ampR > 2 * ampL) return false;

  Waves left, right;
  if (!FindWaves(scratch, n, ampL, left) || !FindWaves(scratch + n, n, ampR, right)) return false;
  const int PL = left.MaxPeriod(), QL = left.MinPeriod(), PR = right.MaxPeriod(), QR = right.MinPeriod();
  if (2 * PL < QR || PL > 2 * QR || 2 * QL < PR || QL > 2 * PR) return false;
  const int most = (3 * period) / 2;
  if (PL > most || QL > most || PR > most || QR > most) return false;
  const int cover = (4 * n) / 5;
  if ((left.maxCount + 2) * PL < cover || (left.minCount + 2) * QL < cover || (right.maxCount + 2) * PR < cover ||
      (right.minCount + 2) * QR < cover)
    return false;
  candidate = R;
  return true;
}

bool CRecogRoutines::CheckRectForArpeggio(const QZRECT* candidate) {
  CRect r(candidate->left, candidate->top, candidate->right, candidate->bottom);
  return IsArpeggioInRect(r, m_arpeggioScratch.data(), int(m_arpeggioScratch.size()), r.Height() / 5);
}
