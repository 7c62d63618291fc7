// The stroke tests of the rest localiser: the measures the four tests share,
// the accidental test, the quarter rest, and the flagged rests (eighth,
// sixteenth, thirty-second) told apart by their leg and heads.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "recognition/driver/CRLE.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CLocRest.h"

namespace {

// Expected heights by slot (quarter, eighth, sixteenth, thirty-second), in stave spacings before
// the common factor 0.85. A quarter is thus expected to be 2.55 spacings high.
constexpr double kHighK[4] = {3, 2, 3, 4};

// One row of a scoring table. The slope of the triangle is fixed at 1, so lo and hi only cut it
// off: with 0.79, 1.432 and centre 1.16, a value of 0.80 still scores 0.64 while 0.79 scores 0.
struct Feature {
  double value, lo, hi, centre;
};

// Unweighted mean, with N taken from the table, so adding a row changes what one miss costs and
// the score thresholds must be looked at again. One feature out of range among nine leaves at most
// 0.889.
template <size_t N>
double Mean(const Feature (&f)[N]) {
  double sum = 0;
  for (const Feature& x : f) sum += CLocRest::Triangle(x.value, x.lo, x.hi, x.centre);
  return sum / N;
}

}  // namespace

// ---------------------------------------------------------------------------
// Common measures.

double CLocRest::RecognizeHigh(CRect) {
  // Works from m_height, not from the rectangle passed in, so SetSize must have run first. With a
  // spacing of 20, a height of 51 gives 1.0 in the quarter slot and 1.5 in the eighth slot.
  for (int s = 0; s < 4; ++s) m_m[s].high = m_height / (kHighK[s] * 0.85 * D());
  return m_m[kQ].high;
}

double CLocRest::RecognizeWidth(CRect) {
  double v = (double(m_width) / D()) / 1.12;
  // Folds widths above the ideal back below 1, so too wide and too narrow are judged alike. With a
  // spacing of 20, a width of 28 gives 1.25 and becomes 0.8.
  if (v > 1) v = 1 / v;
  for (auto& m : m_m) m.width = v;
  return v;
}

double CLocRest::RecognizeVerticalBlackLine(CRect r) {
  // The share of columns that are not inked over the full height: 1.0 when there is none, 0.95 for
  // one full column in 20. The sixteenth and thirty-second tables start at 0.99, so there a single
  // full column in a narrow rectangle already scores 0.
  const int n = ColumnProjection(r);
  int full = 0;
  for (int i = 0; i < n; ++i)
    if (m_proj[i] >= m_height) ++full;
  const double v = m_width > 0 ? 1.0 - double(full) / m_width : 0.0;
  for (auto& m : m_m) m.vertical = v;
  return v;
}

double CLocRest::RecognizeHorizontalBlackLine(CRect r) {
  double v = 0;
  if (m_height > 0) {
    const StaveVCut cut = Cut((r.left + r.right) / 2);
    // Rows near a stave line are left out of the count, since the line itself fills them from side
    // to side and says nothing about the shape.
    const int n = RowProjection(r);
    int full = 0;
    for (int i = 0; i < n; ++i)
      if (m_proj[i] >= m_width && !NearLine(r.top + i, cut)) ++full;
    v = 1.0 - double(full) / m_height;
  }
  for (auto& m : m_m) m.horizontal = v;
  return v;
}

void CLocRest::Common(CRect r, int) {
  // Each of these measures writes all four slots. They read m_height and m_width, and the last two
  // overwrite the projection buffer, so counts needed later must be saved beforehand.
  RecognizeWidth(r);
  RecognizeHigh(r);
  RecognizeVerticalBlackLine(r);
  RecognizeHorizontalBlackLine(r);
}

bool CLocRest::IsAccidental(CRect r) {
  const int d = D();
  const int w = ColumnProjection(r);
  // With a spacing of 20, s is 6 and j is 15. One step of more than j between neighbouring columns
  // settles it at once; smaller steps only count as rises when they exceed s.
  const int s = int(0.3 * d), j = d > 19 ? int(3 * d * 0.25) : d;
  int rises = 0;
  bool rising = false;
  for (int i = 1; i < w; ++i) {
    const int a = m_proj[i - 1], b = m_proj[i];
    if (a < b - j || a > b + j) return true;
    // A rise that climbs over several columns counts once: a fall of more than s must come before
    // the next rise can be counted.
    if (!rising && a < b - s) {
      ++rises;
      rising = true;
    } else if (rising && a > b + s) {
      rising = false;
    }
  }
  return rises >= 2;
}

// ---------------------------------------------------------------------------
// The quarter rest.

bool CLocRest::RecognizeRest1to4(CRect& rect, int& surety) {
  // Trims the rectangle, widens it along the stroke, then scores it in at most two passes. rect
  // changes only on success, while surety is written as soon as a score exists, even one that
  // fails.
  const int d = D();
  const CRect given = rect;
  CRect r = rect;
  // Lines across the top.
  auto lineRow = [&](int y) {
    int s, e;
    return XRun(y, r.left, s, e) && s <= r.left && e > r.right;
  };
  while (r.top <= r.bottom && (lineRow(r.top) || lineRow(r.top + 1) || lineRow(r.top + 2))) ++r.top;
  if (IsAccidental(r)) return false;

  // The accidental test left column counts in the shared buffer, so the rows have to be projected
  // again here.
  int n = RowProjection(r);
  if (n <= 0) return false;
  double empty = 0;
  for (int i = n - 1; i >= 0; --i) {
    if (m_proj[i] != 0) continue;
    // More than 5 % empty rows rule the quarter out, as its stroke is continuous. With 40 rows two
    // empty ones pass and the third fails.
    empty += 1.0 / n;
    if (empty > 0.05) return false;
  }
  const int half = (r.right - r.left) / 2;
  // Bottom rows inked over at least half the width are cut away. The counts keep their old indices
  // because only the bottom moves, and i > 0 leaves at least one row.
  for (int i = n - 1; i > 0 && m_proj[i] >= half; --i) --r.bottom;

  // Widen along the stroke, row by row upwards.
  int s, e;
  bool black = XRun(r.bottom, r.left, s, e);
  // When the left column is paper, e is where that paper run ends, so the second call lands on the
  // first ink to its right.
  if (!black) black = XRun(r.bottom, e, s, e);
  // Starting with true keeps the bottom row itself from widening the rectangle, as nothing below
  // it has been checked.
  bool wideBefore = true;
  const int rows = given.bottom - given.top - 1;
  for (int k = 0, y = r.bottom - 1; k < rows; ++k, --y) {
    const int mid = (std::max(int(r.left), s) + std::min(int(r.right), e)) / 2;
    // A run widens the rectangle only if it and the runs in the rows below and above it are all
    // shorter than two spacings. This keeps stave lines, and the thickened rows touching them,
    // from stretching the sides.
    if (black && !wideBefore && e - s < 2 * d) {
      int s2, e2;
      if (XRun(y, mid, s2, e2) && e2 - s2 < 2 * d) {
        r.left = std::min(int(r.left), s);
        r.right = std::max(int(r.right), e);
      }
    }
    wideBefore = e - s >= 2 * d;
    black = XRun(y, mid, s, e);
  }

  // The first pass scores the trimmed and widened rectangle. A middling score, from 0.7 up to
  // 0.835, earns a second pass on the rectangle as it was given; a lower score ends the test at
  // once.
  for (int pass = 0; pass < 2; ++pass) {
    SetSize(r);
    Common(r, kQ);
    const double edge = RecognizeRest1to4Edge(r);
    // A side that runs straight for more than one spacing belongs to a stem or bar rather than to
    // the zigzag of a quarter rest.
    if (edge > 1.0) return false;
    RecognizeRest1to4LowerPeak(r);
    RecognizeRest1to4MainOsis(r);
    const Measures& m = m_m[kQ];
    const Feature f[] = {{m.high, 0.79, 1.432, 1.16},
                         {m.width, 0.526, 1.006, 0.91},
                         {m.horizontal, 0.923, 1.01, 0.999},
                         {m.vertical, 0.69, 1.01, 0.98},
                         {m_q.peakColumn, 0.133, 0.843, 0.429},
                         {m_q.peakHeight, 0.699, 1.725, 1.274},
                         {m_q.hookPosition, 0.022, 0.615, 0.374},
                         {m_q.hookWidth, 0.601, 1.288, 1.001},
                         {m_q.waistPosition, -0.01, 0.43, 0.24},
                         {m_q.waistWidth, -0.01, 0.724, 0.271},
                         {m_q.upperPosition, 0.01, 0.524, 0.313},
                         {m_q.upperWidth, 0.305, 1.14, 0.725}};
    double sum = 0;
    for (const Feature& x : f) sum += Triangle(x.value, x.lo, x.hi, x.centre);
    // The thirteenth feature stands outside the table because it has no cut-off: the check above
    // already limits edge to 1.0, where it still adds 0.2. The divisor 13 must follow any change
    // to the table.
    sum += 1.0 - std::fabs(edge - 0.2);
    const double score = sum / 13.0;
    m_m[kQ].score = score;
    surety = int(score * 100);
    if (score > 0.835) {
      const StaveVCut cut = Cut((r.left + r.right) / 2);
      // Wholly above or below the stave no line can put ink into a row, so an empty row here is a
      // real break in the shape. A tenth of a spacing at either end is exempt, and a break fails
      // the test without a second pass.
      if (cut.y[4] <= r.top || r.bottom <= cut.y[0]) {
        const int k = int(0.1 * d);
        const CRect inner(r.left, r.top + k, r.right, r.bottom - k);
        const int rowsIn = RowProjection(inner);
        for (int i = 0; i < rowsIn; ++i)
          if (m_proj[i] == 0) return false;
      }
      rect = r;
      return true;
    }
    if (score < 0.7 || pass == 1) return false;
    r = given;
  }
  return false;
}

// Follows the ink run from row to row and measures, in spacings, the longest stretch in which its
// left or right end stays within tol of a reference run. With a spacing of 20, 25 such rows give
// 1.25.
double CLocRest::RecognizeRest1to4Edge(CRect r) {
  const int d = D();
  auto firstBlack = [&](int y, int x, int& s, int& e) {
    if (XRun(y, x, s, e)) return true;
    if (e <= x) return false;
    return XRun(y, e, s, e);
  };
  int cs, ce;
  firstBlack(r.top, r.left, cs, ce);
  int rs = cs, re = ce;
  int length = 0, best = 0;
  const double tol = std::max(1.0, 0.05 * d);
  const int centre = (r.top + r.bottom) / 2;
  for (int y = r.top + 1; y < r.top + m_height; ++y) {
    int s, e;
    bool black = XRun(y, (cs + ce) / 2, s, e);
    if (!black) {
      black = XRun(y, r.left, s, e);
      if (!black && e > r.left) XRun(y, e, s, e);
    }
    // A run that sticks out of the rectangle, such as a stave line, does not replace the followed
    // run, so a crossing line does not break a straight stretch.
    if (s >= r.left && e <= r.right) {
      cs = s;
      ce = e;
    }
    if (std::abs(cs - rs) <= tol || std::abs(ce - re) <= tol) {
      // A stretch can only begin on a thin run, at most 0.3 of a spacing wide, but once begun it
      // goes on at any width.
      if (length > 0 || ce - cs <= 0.3 * d) ++length;
    } else {
      if (length > best) {
        const int endRow = y;
        // A finished stretch counts only if it ends in the lower half. One still open at the last
        // row is taken in after the loop.
        if (endRow >= centre) best = length;
      }
      rs = s;
      re = e;
      length = 0;
    }
  }
  const double v = double(std::max(length, best)) / d;
  m_q.edge = v;
  return v;
}

double CLocRest::RecognizeRest1to4LowerPeak(CRect r) {
  const int d = D();
  const int mid = (r.left + r.right) / 2;
  QuarterMeasures& q = m_q;
  // Three searches that build on each other: the hook in the rows from 1.5 spacings below the top,
  // the waist in the spacing above the hook, and the upper bulge above that window. Each one
  // projects anew into the same buffer.
  const CRect a(r.left, r.top + int(1.5 * d), r.right, r.bottom);
  const int n = a.bottom - a.top;
  if (n <= 0) {
    // Zeros are not neutral in the scoring: the hook and upper features drop out of their ranges,
    // but the waist ranges start at -0.01, so the two waist values still score 0.76 and 0.729.
    q.hookPosition = q.hookWidth = q.waistPosition = q.waistWidth = q.upperPosition = q.upperWidth = 0;
    return 0;
  }
  RowProjection(a);
  int peak = n, peakCount = 0;
  for (int i = n - 1; i >= 0; --i) {
    // Going upwards with a strict comparison, equal counts keep the lowest row. Rows whose run
    // through the middle is 1.3 spacings or longer are passed over as stave lines.
    if (m_proj[i] <= peakCount) continue;
    int s, e;
    XRun(a.top + i, mid, s, e);
    if (e - s < 1.3 * d) {
      peak = i;
      peakCount = m_proj[i];
    }
  }
  // Measured up from the bottom in units of two spacings: with a spacing of 20, 40 rows and the
  // peak at row 25 this is 15 / 40 = 0.375. If no row qualified, peak is still n and both values
  // are 0.
  q.hookPosition = double(n - peak) / (2 * d);
  q.hookWidth = double(peakCount) / d;

  const int peakRow = a.top + peak;
  const CRect b(r.left, peakRow - d, r.right, peakRow);
  const int nb = RowProjection(b);
  int minIndex = 0;
  for (int i = 1; i < nb; ++i)
    if (m_proj[i] < m_proj[minIndex]) minIndex = i;
  // Unlike the hook, the waist is measured down from the top of its window, and the first of
  // several equally thin rows wins.
  q.waistPosition = nb > 0 ? double(minIndex) / (2 * d) : 0;
  q.waistWidth = nb > 0 ? double(m_proj[minIndex]) / d : 0;

  const CRect c(r.left, int(r.top + 0.3 * d), r.right, b.top);
  const int m = c.bottom - c.top;
  int upper = m, upperCount = 0;
  if (m > 0) {
    RowProjection(c);
    for (int i = m - 1; i >= 0; --i) {
      if (m_proj[i] <= upperCount) continue;
      // The first ink run at or right of the left edge.
      int s = r.left, e = r.left;
      // Steps from run to run. The maximum with x + 1 guarantees progress even if a run ends at or
      // before x. The row is known to hold ink, since its count exceeds upperCount.
      for (int x = r.left; x < r.right; x = std::max(e, x + 1))
        if (XRun(c.top + i, x, s, e)) break;
      if (e - s < 1.3 * d) {
        upper = i;
        upperCount = m_proj[i];
      }
    }
  }
  q.upperPosition = m > 0 ? double(m - upper) / (2 * d) : 0;
  q.upperWidth = double(upperCount) / d;
  return q.hookPosition;
}

double CLocRest::RecognizeRest1to4MainOsis(CRect r) {
  const int d = D();
  const int n = ColumnProjection(r);
  int last = 0, best = 0;
  for (int i = 0; i < n; ++i)
    if (m_proj[i] >= best) {
      best = m_proj[i];
      last = i;
    }
  m_q.peakColumn = double(last) / d;
  m_q.peakHeight = double(best) / (2 * d);
  return m_q.peakColumn;
}

// ---------------------------------------------------------------------------
// The flagged rests.

void CLocRest::BottomTrim(CRect& r) {
  // A row goes when it or one of the two rows above it is more than 85 % inked, so a line takes
  // the remnants below it along. With 30 rows and a line at row 27, rows 29, 28 and 27 are cut.
  // The counts are not refreshed.
  const int n = RowProjection(r);
  const double full = 0.85 * (r.right - r.left);
  for (int i = n - 1; i >= 2 && (m_proj[i] > full || m_proj[i - 1] > full || m_proj[i - 2] > full); --i)
    r.bottom = r.top + i;
}

bool CLocRest::RecognizeRest1to8(CRect& rect, int& surety) {
  const int d = D();
  CRect r = rect;
  m_leg = m_lowerHead = CRect(0, 0, 0, 0);

  // Lines and beams under the rest, then rows cut off by a gap below the shape.
  const int n = RowProjection(r);
  const double full = 0.85 * (r.right - r.left);
  int i = n - 1;
  for (; i >= 2 && (m_proj[i] > full || m_proj[i - 1] > full || m_proj[i - 2] > full); --i) r.bottom = r.top + i;
  // Carries on from where the line trim stopped. Each empty row pulls the bottom up to itself and
  // restarts the count; four inked rows running end the search, so a speck of up to three rows
  // below a gap is dropped.
  for (int inked = 0; i >= 2; --i) {
    if (m_proj[i] == 0) {
      r.bottom = r.top + i;
      inked = 0;
    } else if (++inked > 3) {
      break;
    }
  }
  // Faint rows at the top.
  const int topRows = std::min(n, int(0.2 * (rect.bottom - rect.top - 1)));
  // The last faint row within the top fifth becomes the new top, and stronger rows above it go
  // too. With a spacing of 20, faint means fewer than 4 inked columns; faint rows 0, 1 and 5 move
  // the top down by 5.
  int top = r.top;
  for (int k = 0; k < topRows; ++k)
    if (m_proj[k] < 0.2 * d) top = rect.top + k;
  r.top = top;

  // Gaps are counted over a window a fifth wider to the right, so ink just past the right edge
  // also keeps a row from counting as empty.
  const CRect widened(r.left, r.top, r.right + int(0.2 * (rect.right - rect.left)), r.bottom);
  const int rows = RowProjection(widened);
  int empty = 0;
  for (int k = 0; k < rows; ++k)
    if (m_proj[k] == 0) ++empty;
  // From a tenth of the height on, empty rows rule the rest out: with 50 rows four pass and five
  // fail. Below 10 rows the limit rounds down to 0, so a single empty row is enough.
  if (empty > 0 && empty >= int(std::floor(0.1 * (r.bottom - r.top)))) return false;
  // Saved now for the line check further down, because the accidental test and the finders
  // overwrite the buffer.
  const int first = rows > 0 ? m_proj[0] : 0, second = rows > 1 ? m_proj[1] : 0;

  if (IsAccidental(r)) return false;
  SetSize(r);
  // The head must come before the leg: the leg finder uses the centre of m_lowerHead as the limit
  // of its upward search.
  RecognizeRest1to8Head(r);
  RecognizeLeg(r);
  const CRect& h = m_lowerHead;
  // The leg must start no more than half a spacing below the head, be narrower than the head and
  // be taller than it. A head finder that gave up leaves an empty rectangle, whose zero width
  // fails here.
  if (!(m_leg.top - h.bottom <= 0.5 * d && m_leg.Width() < h.Width() && h.Height() < m_leg.Height())) return false;

  const StaveVCut cut = Cut((r.left + r.right) / 2);
  // For a rectangle starting at or below the lowest stave line, a nearly full first or second row
  // is a separate line and not the top of a rest.
  if (cut.y[0] <= r.bottom && cut.y[4] <= r.top) {
    const double line = 0.9 * (r.right - r.left);
    if (first > line || second > line) return false;
  }
  SetSize(r);
  Common(r, k8);
  const Measures& m = m_m[k8];
  const Feature f[] = {{m.high, 0.84, 1.31, 1.034},          {m.width, 0.57, 1.01, 0.926},
                       {m.vertical, 0.93, 1.01, 1.0},        {m.horizontal, 0.86, 1.01, 1.0},
                       {m.lower.height, 0.19, 1.83, 0.664},  {m.lower.width, 0.29, 0.93, 0.586},
                       {m.lower.fill, 0.7, 1.01, 1.0},       {m.legLength, 0.39, 1.51, 1.0},
                       {m.legWidth, -0.01, 0.456, 0.242}};
  // With nine features and a threshold of 0.87, one may lie out of range if the others are almost
  // perfect; two cap the mean at 0.778. Score and surety stay written even when the test fails.
  const double score = Mean(f);
  m_m[k8].score = score;
  surety = int(score * 100);
  if (score < 0.87) return false;
  rect = r;
  return true;
}

bool CLocRest::RecognizeRest1to16(CRect& rect, int& surety) {
  const int d = D();
  CRect r = rect;
  BottomTrim(r);
  SetSize(r);
  RecognizeLeg(r);
  Common(r, k16);
  RecognizeRest1to16UpperHead(r);
  RecognizeRest1to16LowerHead(r);
  const CRect &up = m_upperHead, &lo = m_lowerHead;
  const int wider = std::max(up.Width(), lo.Width());
  // The heads must be of similar width: 7 and 4 pass, since 3 is less than 3.5. The lower one may
  // not start right of the upper, as the rest leans that way. Two empty heads fail, because 0 is
  // not less than 0.
  if (!(std::abs(up.Width() - lo.Width()) < wider / 2.0 && lo.left <= up.left &&
        std::abs(m_leg.top - lo.bottom) < 0.5 * d && m_leg.Width() < lo.Width() && lo.Height() <= m_leg.Height()))
    return false;
  const Measures& m = m_m[k16];
  const Feature f[] = {{m.high, 0.83, 1.245, 1.098},         {m.width, 0.64, 1.01, 0.882},
                       {m.vertical, 0.99, 1.01, 1.0},        {m.horizontal, 0.79, 1.01, 1.0},
                       {m.upper.height, 0.46, 0.851, 0.625}, {m.upper.width, 0.39, 0.81, 0.567},
                       {m.upper.fill, 0.732, 1.01, 0.865},   {m.lower.height, 0.39, 0.82, 0.631},
                       {m.lower.width, 0.39, 0.973, 0.599},  {m.lower.fill, 0.69, 1.01, 0.836},
                       {m.legLength, 0.89, 1.91, 1.611},     {m.legWidth, 0.08, 0.41, 0.21}};
  // Of twelve features one may be out of range at most, since two cap the mean at 0.833.
  const double score = Mean(f);
  m_m[k16].score = score;
  surety = int(score * 100);
  if (score < 0.85) return false;
  rect = r;
  return true;
}

bool CLocRest::RecognizeRest1to32(CRect& rect, int& surety) {
  const int d = D();
  CRect r = rect;
  BottomTrim(r);
  SetSize(r);
  RecognizeLeg(r);
  Common(r, k32);
  RecognizeRest1to32UpperHead(r);
  RecognizeRest1to32MiddleHead(r);
  RecognizeRest1to32LowerHead(r);
  // The only check on how the parts lie to each other; the sizes of all three heads are left to
  // the table.
  if (!(std::abs(m_leg.top - m_lowerHead.bottom) <= 0.3 * d)) return false;
  const Measures& m = m_m[k32];
  const Feature f[] = {{m.high, 0.99, 1.31, 1.15},           {m.width, 0.49, 0.91, 0.882},
                       {m.vertical, 0.99, 1.01, 1.0},        {m.horizontal, 0.99, 1.01, 1.0},
                       {m.upper.height, 0.34, 0.76, 0.625},  {m.upper.width, 0.434, 0.81, 0.567},
                       {m.upper.fill, 0.732, 1.01, 0.865},   {m.middle.height, 0.34, 0.81, 0.625},
                       {m.middle.width, 0.434, 0.81, 0.567}, {m.middle.fill, 0.732, 1.01, 0.865},
                       {m.lower.height, 0.34, 0.76, 0.625},  {m.lower.width, 0.434, 0.81, 0.567},
                       {m.lower.fill, 0.732, 1.01, 0.865},   {m.legLength, 0.79, 1.31, 0.9},
                       {m.legWidth, 0.09, 0.41, 0.21}};
  // Fifteen features against 0.88: one out of range leaves at most 0.933, two leave 0.867 and
  // fail.
  const double score = Mean(f);
  m_m[k32].score = score;
  surety = int(score * 100);
  if (score < 0.88) return false;
  rect = r;
  return true;
}

// Takes ink runs near the bottom as possible feet, follows each one up until it widens into a
// head, and keeps the first whose leg is long and thin enough. It reads m_height and m_width, so
// SetSize must have been called for the same rectangle.
void CLocRest::RecognizeLeg(CRect r) {
  const int d = D(), H = m_height, W = m_width;
  const int tol = std::max(5, T() / 5 + 2);
  auto setFeatures = [&](double length, double width) {
    for (int s = k8; s <= k32; ++s) {
      m_m[s].legLength = length;
      m_m[s].legWidth = width;
    }
  };
  // k and x live outside the loop, so a refused foot is followed by the next run to its right and
  // then by the rows above. That is what brings the search to an end.
  int k = 1, x = r.left, lastStart = r.left;
  int j = 0, mw = 0, left = r.left;
  double length = 0, width = 0;
  for (;;) {
    // The next foot: a black run near the bottom starting not far left of r.
    bool found = false;
    int footS = 0, footE = 0;
    while (k < tol) {
      int s, e;
      const bool black = XRun(r.top + H - k, x, s, e);
      lastStart = s;
      // A run that begins more than 0.3 of a spacing left of the rectangle is a line or a
      // neighbour passing through and cannot be the foot.
      if (black && s > r.left - 0.3 * d) {
        found = true;
        footS = s;
        footE = e;
        x = std::max(e, x + 1);
        if (x > r.right) {
          ++k;
          x = r.left;
        }
        break;
      }
      x = std::max(e, x + 1);
      if (x > r.right) {
        ++k;
        x = r.left;
      }
    }
    if (!found) {
      left = lastStart;
      break;
    }
    left = footS;
    int ts = footS, te = footE, count = 0, sum = 0;
    length = width = 0;
    // If the walk reaches the top without being stopped, j stays 1 and the leg spans nearly the
    // whole height.
    j = 1;
    for (int jj = H - 2; jj >= 2; --jj) {
      const int y = r.top + jj - 1;
      int s, e;
      bool black = XRun(y, (ts + te) / 2, s, e);
      if (!black) {
        // The stroke leans to the right going up. When the column above is paper, ink further
        // right inside the rectangle is tried first; otherwise a gap of one row is bridged by
        // looking one row higher.
        if (e < r.right) {
          if (!XRun(y, e, s, e)) {
            j = jj;
            break;
          }
        } else {
          if (!XRun(y - 1, (ts + te) / 2, s, e)) {
            j = jj;
            break;
          }
          --jj;
        }
      }
      const int pw = te - ts, w = e - s;
      // The run has reached the head when it widens suddenly: from 4 columns to 8, or from 5 to 8.
      // After more than five rows, a previous run of at least twice the average width also ends
      // the leg.
      const bool abrupt = w > tol + pw || (pw > 1 && w >= 2 * pw) || (pw > 4 && w >= 1.6 * pw) ||
                          (count > 5 && pw >= 2.0 * sum / count);
      if (abrupt) {
        // A wide run reaching well past the right side is a stave line. It is skipped without
        // replacing the followed run, so the leg continues above it.
        if (e > r.right && e - r.right >= tol) continue;
        j = jj;
        break;
      }
      ++count;
      sum += w;
      ts = s;
      te = e;
    }
    bool searched = false;
    // Average width rounded up: 23 columns over 5 rows give 5.
    mw = count ? (sum + count - 1) / count : 0;
    // A leg under 0.8 of a spacing was probably stopped too early, so the search goes on by ink
    // per row towards the centre of the head. Rows no wider than the average leg extend it, and so
    // do rows filled by a long line crossing both sides.
    if (count > 0 && H - j < 0.8 * d) {
      searched = true;
      const CRect span(left, r.top, r.right, r.bottom);
      RowProjection(span);
      const int headCentre = (m_lowerHead.top + m_lowerHead.bottom) / 2 - r.top;
      const int j0 = j;
      int gaps = 0;
      for (int idx = j0, step = 0; idx > headCentre && idx >= 0 && idx < H; --idx, ++step) {
        const int c = m_proj[idx];
        if (c == 0 || (mw > 5 && c <= mw / 2)) {
          if (++gaps > 0.2 * d) {
            j += step - gaps;
            break;
          }
          continue;
        }
        if (c <= mw) {
          --j;
        } else if (c >= r.right - left) {
          int s, e;
          if (XRun(r.top + idx, left, s, e) && s < r.left && e > r.right && e - s > 2 * W) --j;
        }
      }
    }
    length = double(H - j - 1) / d;
    // A leg this long may have climbed into a stave line, so its top is moved down while the row
    // at j or the one after it is a line crossing both sides.
    if (length >= 1.5) {
      const int from = searched ? left : int(r.left);
      auto crossing = [&](int y, bool& degenerate) {
        int s, e;
        const bool black = XRun(y, (from + r.right) / 2, s, e);
        degenerate = s == e;
        return black && s < from && e > r.right && e - s > 2 * W;
      };
      for (;;) {
        bool degenerate;
        if (crossing(r.top + j, degenerate)) {
          ++j;
          continue;
        }
        if (degenerate) break;
        if (crossing(r.top + j + 1, degenerate)) {
          j += 2;
          continue;
        }
        break;
      }
      length = double(H - j - 1) / d;
    }
    width = count ? (double(sum) / count) / d : 0;
    // Too short or too thick: try the next foot. When none is left, the measures of the last
    // candidate stand, or zeros if there never was one.
    if (length <= 0.4 || width >= 0.5) continue;
    break;
  }
  setFeatures(length, width);
  m_leg = CRect(left, r.top + j, left + mw, r.bottom);
}

void CLocRest::HeadRightEdge(CRect& q, bool secondRetry) {
  // Down the left column from the first row inked there: the head's right
  // end follows the runs while it grows by at most two columns a row. Rows
  // above the first inked one are passed over (a round head's left column
  // is paper at its top rows).
  const int hh = q.bottom - q.top;
  bool started = false;
  for (int i = 1; i < hh; ++i) {
    const int y = q.top + i;
    int s, e;
    if (XRun(y, q.left, s, e)) {
      q.right = e;
      started = true;
    }
    if (!started) continue;
    // The row below is checked before moving on: with the right end at 30, a run ending at 32 is
    // followed and one ending at 33 stops the walk.
    if (!XRun(y + 1, q.left, s, e) || e > q.right + 2) break;
  }
  // A head a spacing wide or more is measured again, from the topmost ink in the next column and,
  // if asked for and nothing changed, the one after. A column without ink leaves the edge alone.
  if (q.right - q.left < D()) return;
  auto firstBlack = [&](int x) {
    for (int y = q.top; y < q.bottom; ++y) {
      int s, e;
      if (XRun(y, x, s, e)) return e;
    }
    return int(q.right);
  };
  const int old = q.right;
  q.right = firstBlack(q.left + 1);
  if (q.right == old && secondRetry) q.right = firstBlack(q.left + 2);
}

void CLocRest::FinishHead(const CRect& q, CRect& slot, Head& h) {
  const int d = D();
  // The head's slot is filled only here, so a finder that returns earlier leaves the empty
  // rectangle it started with, and its caller can tell.
  slot = q;
  h.height = double(q.bottom - q.top) / d;
  h.width = double(q.right - q.left) / d;
  const long area = long(q.right - q.left) * (q.bottom - q.top);
  const int black = BlackIn(q);
  h.fill = black > 0 && area > 0 ? double(black) / area : 0;
}

void CLocRest::RecognizeRest1to8Head(CRect r) {
  const int d = D();
  Head& h = m_m[k8].lower;
  h = Head();
  m_lowerHead = CRect(0, 0, 0, 0);
  CRect q;
  q.left = r.left;
  // First guess at the head, to be grown afterwards. With a spacing of 20 and the top at 100, b0
  // is 114 and the guess covers rows 104 to 109.
  const int b0 = int(r.top + 0.7 * d);
  q.right = r.right - int(0.45 * (r.right - r.left));
  q.top = r.top + int(0.35 * (b0 - r.top));
  q.bottom = b0 - int(0.45 * (b0 - q.top));

  // Down while the run at the middle does not widen for two rows running;
  // never past the last row of the page.
  int s, e;
  int previous = std::min(q.right - r.left, r.right - r.left);
  const int lastRow = PageHeight() - 1;
  while (q.bottom < lastRow) {
    const int mid = (q.left + q.right) / 2;
    XRun(q.bottom, mid, s, e);
    const int c = std::min(int(q.right) - s, e - s);
    if (c > previous) {
      XRun(q.bottom + 1, mid, s, e);
      // A single wider row may be noise, so the row below has to be wider too before the descent
      // stops.
      if (std::min(int(q.right) - s, e - s) > previous) break;
    }
    previous = c;
    ++q.bottom;
  }
  // Up while the run at the middle does not widen.
  previous = std::min(r.right - r.left, q.right - r.left);
  for (;;) {
    const int mid = (q.left + q.right) / 2;
    if (!XRun(q.top, mid, s, e)) break;
    if (std::min({int(q.right) - s, e - s, e - int(q.left)}) > previous) break;
    previous = std::min(e - s, int(q.right) - s);
    --q.top;
  }
  // The loop leaves top on the row that failed, so this steps back to the last good one.
  ++q.top;

  const int rows = RowProjection(q);
  for (int i = 0; i < rows; ++i)
    if (m_proj[i] == 0) {
      // An empty row splits the window and the larger part is kept: with 10 rows, a gap at row 3
      // moves the top and a gap at row 6 moves the bottom.
      if (i < q.bottom - (q.top + i)) q.top = q.top + i;
      else q.bottom = q.top + i;
      break;
    }
  // Draws both sides in before the left edge is searched. The second step uses the width already
  // reduced: 20 columns lose 4 on the right, then 3 on the left.
  q.right -= int(0.2 * (q.right - q.left));
  q.left += int(0.2 * (q.right - q.left));
  const int hh = q.bottom - q.top;

  // Left while the vertical run does not grow.
  previous = std::min({r.bottom - r.top, q.bottom - r.top, r.bottom - q.top});
  for (;;) {
    YRun(q.left, (q.top + q.bottom) / 2, s, e);
    const int v = std::min({int(q.bottom) - s, e - s, e - int(q.top)});
    if (v > previous || q.left < r.left) break;
    previous = v;
    --q.left;
    // Giving up here leaves the head empty, which makes the eighth test fail.
    if (q.right - q.left > m_staffHeight) return;
  }
  ++q.left;
  HeadRightEdge(q, true);
  if (hh > m_staffHeight / 2 || q.right - q.left > m_staffHeight / 2) return;

  // A head as wide as the whole rectangle has taken in part of the leg and must be cut on the
  // right.
  if (q.right - q.left >= r.right - r.left) {
    if (q.top <= r.top + 0.2 * d) {
      // The narrowest column right of the middle of r cuts the head off the leg.
      const int n = ColumnProjection(q);
      int lowest = n > 0 ? m_proj[0] : 0;
      for (int i = 1; i < n; ++i) lowest = std::min(lowest, int(m_proj[i]));
      for (int i = (r.right - r.left) / 2; i < n; ++i)
        if (m_proj[i] == lowest) {
          q.right = q.left + i;
          break;
        }
    } else {
      // The head starts lower down, so the row above it shows where to cut: at the end of an ink
      // run followed by a paper gap inside the head, or at the start of a gap that lies wholly
      // inside it.
      const int mid = (q.left + q.right) / 2;
      if (XRun(q.top - 1, mid, s, e)) {
        int s2, e2;
        if (e < q.right && !XRun(q.top - 1, e, s2, e2) && e2 < q.right) {
          q.right = e;
          int ys, ye;
          YRun((q.left + q.right) / 2, q.bottom, ys, ye);
          q.top = std::max(ys, int(r.top));
        }
      } else if (s > q.left && e < q.right) {
        q.right = s;
      }
    }
  }
  FinishHead(q, m_lowerHead, h);
}

// The head finders of the sixteenth and thirty-second rests. kind: 0 upper
// of the thirty-second, 1 upper of the sixteenth, 2 lower of the sixteenth,
// 3 middle of the thirty-second, 4 lower of the thirty-second.
void CLocRest::StrokeHead(CRect r, int slot, int top, bool leftSkip, int kind) {
  const int d = D();
  CRect* target = kind <= 1 ? &m_upperHead : kind == 3 ? &m_middleHead : &m_lowerHead;
  Head& h = kind <= 1 ? m_m[slot].upper : kind == 3 ? m_m[slot].middle : m_m[slot].lower;
  // Copied before the slots are cleared. The lower kinds compare themselves with the head above,
  // so the finders have to run from top to bottom.
  const CRect above = kind == 2 || kind == 3 ? m_upperHead : kind == 4 ? m_middleHead : CRect(0, 0, 0, 0);
  *target = CRect(0, 0, 0, 0);
  h = Head();
  const bool lowerFamily = kind >= 2;
  const int midColumn = (r.left + r.right) / 2;
  auto fit = [&](int t) {
    CRect q(r.left, t, r.right, lowerFamily ? int(t + 0.6 * d) : int(t + 0.7 * d));
    ImproveRectVertical(q, r.left, midColumn);
    return q;
  };
  CRect q = fit(top);
  // The same top as the head above means the fit has slid back onto that head, so it is repeated
  // one spacing lower.
  if (lowerFamily && q.top == above.top) q = fit(top + d);
  int s, e;
  // A first row that is paper from the left edge to the middle does not belong to the head.
  if (!XRun(q.top, r.left, s, e) && s <= r.left && e >= midColumn) ++q.top;

  if (kind == 4) {
    while (q.bottom - 1 > q.top && !XRun(q.bottom - 1, r.left, s, e) && s <= r.left &&
           e >= r.left + 0.15 * (r.right - r.left))
      --q.bottom;
  }
  int hh = q.bottom - q.top;
  if (leftSkip) {
    const int n = ColumnProjection(q);
    // Skips the thin tip on the left, that is, columns inked over less than half the height: fewer
    // than 6 rows of 12.
    for (int i = 0; i < n && m_proj[i] < 0.5 * hh; ++i) ++q.left;
  }
  HeadRightEdge(q, false);

  if (kind == 1) {
    // Under 0.47 of a spacing the fit has caught only part of the head, so it grows upwards
    // through rows whose run is wider than a spacing, stopping at the top of the page.
    if (q.bottom - q.top < 0.47 * d) {
      for (;;) {
        if (q.top <= 0 || !XRun(q.top - 1, (q.left + q.right) / 2, s, e) || e - s <= d) break;
        --q.top;
      }
    }
    const int n = RowProjection(q);
    const int top0 = q.top;
    // Only gaps in the upper half move the top, and the last of them wins. top0 stays fixed
    // because the counts are indexed from it.
    for (int i = 0; i < n; ++i)
      if (m_proj[i] == 0 && i < (q.bottom - top0) / 2) q.top = top0 + i + 1;
  }
  if (kind >= 2 && q.bottom - q.top < 0.3 * d) {
    // Short window: the strokes through its bottom row say where it ends.
    int sum = 0, count = 0;
    for (int x = q.left; x < q.right; ++x) {
      int ys, ye;
      // Strokes a spacing long or more are left out, so the leg does not drag the average end
      // down.
      if (YRun(x, q.bottom - 1, ys, ye) && ye - ys < d) {
        sum += ye - std::min(ys, int(q.top));
        ++count;
      }
    }
    if (count) q.bottom = q.top + sum / count;
  }
  if (kind == 2) {
    const int n = RowProjection(q);
    int bottom = -1;
    for (int i = n - 1; i >= n / 2 + 1; --i)
      if (m_proj[i] > 1.5 * m_proj[i - 1]) bottom = i;
    if (bottom >= 0) q.bottom = q.top + bottom;
  }
  if (kind >= 2) {
    const int n = RowProjection(q);
    // The first empty row ends the head. The heads of the thirty-second ignore gaps in their first
    // 10 rows.
    for (int i = kind == 2 ? 0 : 10; i < n; ++i)
      if (m_proj[i] == 0) {
        q.bottom = q.top + i;
        break;
      }
  }
  if (kind == 2 && q.bottom - q.top < 0.47 * d) {
    // Still too short: first pass down through rows wider than a spacing, where a line runs, then
    // through the narrower rows of the head itself. Page and stave height bound the descent.
    const int lastRow = PageHeight() - 1;
    while (q.bottom < lastRow && XRun(q.bottom, (q.left + q.right) / 2, s, e) && e - s > d) ++q.bottom;
    if (q.bottom - q.top < 0.47 * d)
      while (q.bottom < lastRow && q.bottom - q.top < m_staffHeight && XRun(q.bottom, (q.left + q.right) / 2, s, e) &&
             e - s <= d)
        ++q.bottom;
  }
  hh = q.bottom - q.top;
  const int w = q.right - q.left;
  // An implausible size leaves the head empty and its measures at zero.
  if (hh > m_staffHeight || w > m_staffHeight || w < 1) return;
  FinishHead(q, *target, h);
}

// The flags of these rests sit one spacing apart, so each head is sought a spacing below the one
// before: with a spacing of 20 at the top, 20 and 40 rows down.
void CLocRest::RecognizeRest1to32UpperHead(CRect r) { StrokeHead(r, k32, r.top, true, 0); }
void CLocRest::RecognizeRest1to16UpperHead(CRect r) { StrokeHead(r, k16, r.top, true, 1); }
void CLocRest::RecognizeRest1to16LowerHead(CRect r) { StrokeHead(r, k16, r.top + D(), false, 2); }
void CLocRest::RecognizeRest1to32MiddleHead(CRect r) { StrokeHead(r, k32, r.top + D(), true, 3); }
void CLocRest::RecognizeRest1to32LowerHead(CRect r) { StrokeHead(r, k32, r.top + 2 * D(), false, 4); }
