// The recognising managers: the base, the dynamic marks' letter tests and
// the thirteen mark classes. The pedal marks are in CPedalSymbol.cpp.
#include "recognition/localizers/CSymbol.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "recognition/driver/CLocScoreCreator.h"
#include "recognition/driver/CRLE.h"
#include "recognition/localizers/CLocDynamic.h"
#include "recognition/localizers/CLocPage.h"

// The manager base.

int CSymbol::Recognize(CRect&, int, CLocDynamic*) { return -1; }

// Containment, not overlap: the mark must be on the same stave and reach at least as far as rect
// on all four sides, with equal edges allowed. A mark covering part of rect gives false.
bool CSymbol::IsSymbol(const CRect& rect, int stave) const {
  for (int i = 0; i < GetSize(); ++i) {
    const TLocMgrData* d = GetSymbol(i);
    if (d->stave == stave && d->rect.left <= rect.left && d->rect.top <= rect.top && d->rect.right >= rect.right &&
        d->rect.bottom >= rect.bottom)
      return true;
  }
  return false;
}

// Euclidean distance over the first six moments; the density tests read moment 6 separately. A
// candidate that differs from the reference by 30 in one moment and 40 in another lies at 50,
// which passes a threshold of 60 but not one of 25.
double CSymbol::Distance(const CLocDynamic& dyn) const {
  const int* m = dyn.GetMoments();
  double sum = 0;
  for (int i = 0; i < 6; ++i) {
    const double e = double(m[i]) - double(m_ref[i]);
    sum += e * e;
  }
  return std::sqrt(sum);
}

// The values are copied into m_ref, so Distance has one place to read. CDynamicFF overwrites that
// copy while it recognises.
void CSymbol::SetReferences(int code, const int (&ref)[6], int threshold) {
  m_code = code;
  std::copy(std::begin(ref), std::end(ref), m_ref);
  m_threshold = threshold;
}

// Zero stands for no usable stave: no page description, or s out of range. Each Recognize that
// measures refuses d <= 0 before it calls the letter tests, which divide the box by d without
// checking it again.
int CSymbol::LineDistance(int s) const {
  if (!m_descr || s < 0 || s >= kMaxStaves || s >= m_descr->staveCount) return 0;
  return m_descr->stave[s].w[StaveDescr::kSpacing];
}

// Runs and profiles of the page.

namespace {

// Colour 0 is ink. A run without length never counts as ink, so callers tell "nothing there" from
// paper by Length() being 0.
SymbolRun RunOf(int colour, int16_t a, int16_t b) {
  SymbolRun r;
  r.start = a;
  r.end = b;
  r.ink = colour == 0 && b > a;
  return r;
}

SymbolRun RowRunOf(const CRLE& rle, int x, int y) {
  if (y < 0 || y >= rle.PageHeight()) return SymbolRun{};
  // The clamp keeps x within int16_t: 40000 becomes 32000 instead of wrapping to -25536. The value
  // -1 stays allowed because callers step one pixel left of a run's start.
  int16_t a = int16_t(std::clamp(x, -1, 32000)), b = 0;
  const int colour = rle.GetXSectionForPoint(&a, &b, y);
  return RunOf(colour, a, b);
}

SymbolRun ColRunOf(const CRLE& rle, int x, int y) {
  int16_t a = int16_t(std::clamp(y, -1, 32000)), b = 0;
  const int colour = rle.GetYSectionForPoint(x, &a, &b);
  return RunOf(colour, a, b);
}

// The rectangle must lie inside the page.
SymbolProfile ProfileOf(const CRLE& rle, const CRect& r, short* buffer, bool columns) {
  SymbolProfile p;
  p.values = buffer;
  if (!buffer) return p;
  const QZRECT q{int16_t(r.left), int16_t(r.top), int16_t(r.right), int16_t(r.bottom)};
  int16_t lo = 0, hi = 0, mean = 0;
  if (columns) {
    int32_t total = 0;
    rle.GetVerticalProjection(&q, &lo, &hi, &mean, buffer, rle.ColBuffer(), &total);
  } else {
    rle.GetHorizontalProjection(&q, &lo, &hi, &mean, buffer, rle.RowBuffer());
  }
  // Entry i belongs to column r.left + i or to row r.top + i. Callers turn indices back into page
  // positions that way.
  p.count = columns ? r.Width() : r.Height();
  p.min = lo;
  p.max = hi;
  return p;
}

// Right and bottom are exclusive, so they may equal the page size. Empty and reversed boxes fail
// here, and Columns and Rows then return a profile whose zero count callers treat as a failed
// test.
bool InsidePage(const CRLE& rle, const CRect& r, int width) {
  return r.left >= 0 && r.top >= 0 && r.right <= width && r.bottom <= rle.PageHeight() && r.right > r.left &&
         r.bottom > r.top;
}

}  // namespace

const CRLE& CDynamicSymbol::Rle() const { return *m_page.GetRLE(); }

SymbolRun CDynamicSymbol::RowRun(int x, int y) const { return RowRunOf(Rle(), x, y); }
SymbolRun CDynamicSymbol::ColRun(int x, int y) const { return ColRunOf(Rle(), x, y); }

// Columns and Rows both write into m_buffer, so the next call overwrites the values of the profile
// before it. Finish reading values[i] first; count, min and max are held in the profile itself and
// stay valid.
SymbolProfile CDynamicSymbol::Columns(const CRect& r) const {
  if (!InsidePage(Rle(), r, m_page.GetWidth())) return SymbolProfile{m_buffer};
  return ProfileOf(Rle(), r, m_buffer, true);
}

SymbolProfile CDynamicSymbol::Rows(const CRect& r) const {
  if (!InsidePage(Rle(), r, m_page.GetWidth())) return SymbolProfile{m_buffer};
  return ProfileOf(Rle(), r, m_buffer, false);
}

SymbolRun CPedalSymbol::RowRun(int x, int y) const { return RowRunOf(*m_page.GetRLE(), x, y); }
SymbolRun CPedalSymbol::ColRun(int x, int y) const { return ColRunOf(*m_page.GetRLE(), x, y); }

// The shared buffer calls for the same care here: CPedalPed::Recognize reads its last row value
// before it asks for the columns.
SymbolProfile CPedalSymbol::Columns(const CRect& r) const {
  if (!InsidePage(*m_page.GetRLE(), r, m_page.GetWidth())) return SymbolProfile{m_buffer};
  return ProfileOf(*m_page.GetRLE(), r, m_buffer, true);
}

SymbolProfile CPedalSymbol::Rows(const CRect& r) const {
  if (!InsidePage(*m_page.GetRLE(), r, m_page.GetWidth())) return SymbolProfile{m_buffer};
  return ProfileOf(*m_page.GetRLE(), r, m_buffer, false);
}

// The dynamic marks' shared part.

int CDynamicSymbol::FindDynamicSymbol(CRect& rect) const {
  // The first mark in list order wins, and boxes that merely touch count as meeting. On a hit rect
  // is replaced by the mark's box; on -1 it is left as it was. The stave is not compared.
  for (int i = 0; i < GetSize(); ++i) {
    const CRect& m = GetSymbol(i)->rect;
    if (m.top <= rect.bottom && rect.top <= m.bottom && rect.left <= m.right && m.left <= rect.right) {
      rect = m;
      return i;
    }
  }
  return -1;
}

// Turns a mark's code into the kind number the score draws, for example 16509, the code CDynamicPP
// sets, into 4. Zero means there is nothing to draw, and InsertSymbolToEMF then skips the mark. A
// new mark class needs its code here to appear in the score.
int CDynamicSymbol::ScoreKind(int code) {
  switch (code) {
    case 16508: return 3;
    case 16509: return 4;
    case 16510: return 5;
    case 16511: return 6;
    case 16512: return 7;
    case 16513: return 8;
    case 16514: return 9;
    case 16515: return 10;
    case 16554: return 13;
    case 16555: return 14;
    case 16558: return 15;
    // The score draws its kinds 11 and 12 as sf and sfz.
    case 16516: return 11;
    case 16517: return 12;
    default: return 0;
  }
}

void CDynamicSymbol::InsertSymbolToEMF(int i, CLocScoreCreator& creator, int ctx) {
  const int kind = ScoreKind(m_code);
  if (kind) creator.InsertDynaSymbolCurrentStaff(ctx, GetSymbol(i)->rect, kind);
}

// The limit is tested before the fraction is dropped, so 60.4 fails a threshold of 60. A perfect
// match returns 0, which is why callers test for D < 0 and not for zero.
int CDynamicSymbol::Accept(const CLocDynamic& dyn) const {
  const double D = Distance(dyn);
  return D <= m_threshold ? int(D) : -1;
}

// An m in the left half: three legs of equal height joined at the top.
bool CDynamicSymbol::FirstM(const CRect& r, int s) const {
  const double d = LineDistance(s);
  const int cx = (r.left + r.right) / 2;
  // The profile covers the left half and the middle column, so index i is page column r.left + i.
  const SymbolProfile B = Columns(CRect(r.left, r.top, cx + 1, r.bottom));
  if (!B.count) return false;
  const int legHeight = int(0.8 * d);
  int n = 0, lastLeg = 0, legTop = 0;
  // The start of the ink run of column x holding row y, or of the ink run
  // below when (x, y) is paper.
  auto inkStart = [&](int x, int y) {
    SymbolRun run = ColRun(x, y);
    if (!run.ink && run.Length() > 0) run = ColRun(x, run.end);
    return run.start;
  };
  for (int i = 2; i <= r.Width() / 2 - 1; ++i) {
    // Between the first and third legs every column must hold ink, or the legs are not joined.
    // Empty columns before the first leg do no harm.
    if ((n == 1 || n == 2) && B[i] == 0) return false;
    // A leg is a column no lower than its two neighbours on either side. Equal heights pass, so
    // the spacing test keeps one thick leg from counting twice: at d = 20 the next leg must lie at
    // least 7 columns further on.
    if (B[i] >= B[i - 2] && B[i] >= B[i - 1] && B[i] >= B[i + 1] && B[i] >= B[i + 2] && B[i] >= legHeight &&
        (lastLeg == 0 || i - lastLeg > 0.3 * d)) {
      if (++n > 3) return false;
      if (n == 1) {
        legTop = inkStart(r.left + i, r.top);
      } else {
        // Halfway between two legs the ink must begin near the first leg's top, within 6 rows at d
        // = 20. This checks the arch that joins them.
        const int top = inkStart(r.left + (lastLeg + i) / 2, legTop);
        if (std::abs(top - legTop) > 0.3 * d) return false;
      }
      lastLeg = i;
    }
  }
  return n == 3;
}

// Tests the right half on a copy, because P may narrow the box it is given and the caller still
// needs the whole one.
bool CDynamicSymbol::SecondP(const CRect& r, int s) const {
  CRect q = r;
  q.left = (r.left + r.right) / 2;
  return P(q, s);
}

bool CDynamicSymbol::FirstP(const CRect& r, int s) const {
  const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  // Looks for the gap between the two letters in the quarter just right of the middle, leaving out
  // the lowest quarter of the rows. For a box from 0 to 80 the columns are 40 to 59; the first one
  // with the least ink becomes the right edge of the first p.
  const SymbolProfile B = Columns(CRect(cx, r.top, (r.right + cx) / 2, (cy + r.bottom) / 2));
  if (!B.count) return false;
  CRect q = r;
  for (int i = 0; i < B.count; ++i)
    if (B[i] == B.min) {
      q.right = cx + i;
      break;
    }
  return P(q, s);
}

// One p: a stem on the left, a closed bowl on the right.
bool CDynamicSymbol::P(CRect& r, int s) const {
  const double d = LineDistance(s);
  int t = int(0.8 * d);
  // 1. Column profile from the third column; an empty column ends the p.
  const SymbolProfile B = Columns(CRect(r.left + 2, r.top, r.right, r.bottom));
  if (!B.count) return false;
  if (B.min == 0)
    for (int i = 0; i < B.count; ++i)
      if (B[i] == 0) {
        r.right = r.left + i;
        break;
      }
  // 2. Two peaks: the stem (the tallest column) and the bowl's right side.
  // The profile holds the columns from r.left + 2 up to r.right; the scan's
  // neighbours beyond them read 0.
  const int w = r.Width();
  // The values are shared with B, and only the count shrinks to the narrowed box. The maximum is
  // still that of the full profile, so if the tallest column lies beyond the cut no stem is found
  // and the p is refused.
  const SymbolProfile Bw{B.values, std::clamp(w - 2, 0, B.count), B.min, B.max};
  int n = 0, first = -1, last = -1;
  for (int i = 2; i < w; ++i) {
    // The last two columns have no full set of right neighbours, so there a peak needs to beat
    // only the columns on its left.
    const bool tail = i >= w - 2;
    if (n == 0) {
      if (Bw[i] == B.max && Bw[i] >= t) {
        n = 1;
        // The bowl may be lower than the stem: at d = 20 the stem needs 16 pixels and the second
        // peak 12.
        t = int(0.8 * t);
        first = last = i;
      }
      continue;
    }
    const bool peak = Bw[i] >= Bw[i - 2] && Bw[i] >= Bw[i - 1] && (tail || (Bw[i] >= Bw[i + 1] && Bw[i] >= Bw[i + 2]));
    // The second peak must stand more than half a line distance from the stem, so the stem's own
    // thickness does not pass for a bowl. A third peak ends the test.
    if (peak && Bw[i] >= t && (last == -1 || i - last > 0.5 * d)) {
      if (Bw[i] > Bw[first]) return false;
      last = i;
      if (++n > 2) return false;
    }
  }
  if (n < 2) return false;
  const int xStem = r.left + first, xBowl = r.left + last;
  const int cy = (r.top + r.bottom) / 2, height = r.Height();
  // 3. The bowl's right side through the middle row, or just above it.
  SymbolRun side = ColRun(xBowl, cy);
  // When the middle row meets paper, the ink run directly above it is taken as the bowl's side.
  if (!side.ink) {
    if (side.Length() == 0) return false;
    side = ColRun(xBowl, side.start - 1);
    if (!side.ink) return false;
  }
  const int yb = side.end;
  // The bowl must end by a quarter of the height below the middle: in a box 60 high starting at
  // row 0, no lower than row 45.
  if (yb > cy + height / 4) return false;
  // 4. Below the bowl the column stays paper nearly to the bottom.
  const SymbolRun below = ColRun(xBowl, yb);
  if (below.ink || below.end < r.bottom - 0.3 * d) return false;
  // 5. The bowl's hole on the row halfway up.
  const int ym = (yb + r.top) / 2, x = r.left + (first + last) / 2;
  SymbolRun hole = RowRun(x, ym);
  // If the probe lands on ink, step off it into the bowl: to the right when that ink is nearer the
  // stem, otherwise to the left. The hole found must begin right of the stem and end inside the
  // box.
  if (hole.ink) {
    const int c = (hole.start + hole.end) / 2;
    hole = std::abs(c - xStem) < std::abs(c - xBowl) ? RowRun(hole.end, ym) : RowRun(hole.start - 1, ym);
  }
  if (hole.ink || hole.Length() == 0 || hole.start <= xStem || hole.end > r.right) return false;
  // 6. Up through the hole: the paper widths stay steady and the hole closes.
  const int xc = (hole.start + hole.end) / 2;
  SymbolRun prev = hole;
  int rows = 0, widening = 0;
  double avg = 0;
  // Climbs column xc from the foot of the bowl, keeping the mean paper width in avg. At least four
  // paper rows in succession are needed at the end.
  for (int y = yb; y > r.top; --y) {
    const SymbolRun run = RowRun(xc, y);
    if (!run.ink) {
      if (run.start < r.left) return false;
      // Counts rows whose paper reaches at least as far on both sides as the row before, equal
      // widths included. At d = 20 the thirteenth such row refuses the shape.
      if (run.start <= prev.start && run.end >= prev.end && ++widening > 0.6 * d) return false;
      // After four rows averaging 10 pixels a row of 13 passes and a row of 14 fails, since 4 is
      // more than 3.3. Such a jump means the hole opens out.
      if (rows > 3 && run.Length() - avg > 3.3) return false;
      avg = (avg * rows + run.Length()) / (rows + 1);
      if (++rows > 0.8 * d) break;
    } else {
      // Ink after three or more paper rows is the top of the hole. Ink after fewer rows restarts
      // the count, so a thin strip of paper below the bowl's lower stroke is not taken for the
      // hole.
      if (rows > 2) break;
      if (rows > 0) {
        rows = 0;
        avg = 0;
      }
    }
    prev = run;
  }
  if (avg == 0 || rows <= 3) return false;
  // 7. The stem's left edge hardly moves right below the middle.
  int e0 = r.left, moves = 0;
  for (int y = cy; y < r.bottom; ++y) {
    const SymbolRun run = RowRun(r.left, y);
    const int e = run.ink ? r.left : run.end;
    // Counts each row whose first ink starts further right than in the row above, whatever the
    // size of the step. At d = 20 four such rows are allowed and the fifth refuses.
    if (e > e0 && ++moves > 0.2 * d) return false;
    e0 = e;
  }
  return true;
}

// An f on the right whose top rises above its neighbour.
bool CDynamicSymbol::SecondF(const CRect& r, int s) const {
  const double d = LineDistance(s);
  const int cx = (r.left + r.right) / 2;
  const SymbolProfile B = Rows(CRect((r.left + cx) / 2, r.top, r.right, r.bottom));
  // An empty row anywhere right of the first quarter refuses the f at once.
  if (!B.count || B.min == 0) return false;
  const int mn = B.min;
  // 1. The top rows hold ink only on the right.
  int counted = 0;
  for (int y = r.top; y < r.top + 0.5 * d; ++y) {
    const SymbolRun first = RowRun(r.left, y);
    bool clean;
    // Three ways for a row to be clean: a short piece of ink at the left edge and then paper past
    // the middle; paper alone past the middle; or paper, a short piece of ink, and paper past the
    // middle that stops at least half a line distance before the right edge.
    if (first.ink) {
      const SymbolRun after = RowRun(first.end, y);
      clean = first.Length() < 0.3 * d && !after.ink && after.end > cx;
    } else if (first.end > cx) {
      clean = true;
    } else {
      const SymbolRun inkRun = RowRun(first.end, y);
      const SymbolRun after = RowRun(inkRun.end, y);
      clean = inkRun.ink && inkRun.Length() < 0.3 * d && !after.ink && after.end > cx && after.end < r.right - 0.5 * d;
    }
    // At d = 20 ten rows are examined, and the seventh that is not clean refuses.
    if (!clean && ++counted > 0.3 * d) return false;
  }
  // 2. A thin waist: the top-right stroke must be thick enough.
  if (mn < 0.3 * d) {
    // r.right lies one past the box, so the probe may meet paper there; the stroke is then the ink
    // run to its left.
    SymbolRun run = RowRun(r.right, r.top);
    if (!run.ink) run = RowRun(run.start - 1, r.top);
    int sum = 0, widest = 0, rows = 0;
    for (int k = 0; k <= r.Height(); ++k) {
      const int y = r.top + k;
      // Follows the stroke down by probing under the start of the last run, then under its middle
      // when the stroke has shifted. The walk ends when both are paper.
      SymbolRun next = RowRun(run.start, y);
      if (!next.ink) {
        next = RowRun((run.start + run.end) / 2, y);
        if (!next.ink) break;
      }
      run = next;
      sum += run.Length();
      widest = std::max(widest, run.Length());
      ++rows;
    }
    // The limits are rounded down because pixel widths are whole: at d = 18 the mean width must
    // reach 5 and the widest row 7.
    if (!rows || sum / rows < std::floor(0.3 * d) || widest < std::floor(0.4 * d)) return false;
  }
  return true;
}

// The marks.

namespace {
// Each table holds six reference values in the order of the moments Distance compares. Changing
// one moves the mark's acceptance range, so weigh it together with the threshold set in the
// constructor.
constexpr int kRefPP[6] = {290, 163, 21, 8, 0, 1};
constexpr int kRefP[6] = {265, 136, 66, 21, 0, 7};
constexpr int kRefMP[6] = {287, 178, 59, 12, 0, 1};
constexpr int kRefFP[6] = {257, 85, 64, 27, 1, 7};
constexpr int kRefMF[6] = {253, 137, 88, 28, 1, 6};
constexpr int kRefF[6] = {297, 259, 23, 24, 0, 12};
constexpr int kRefFF1[6] = {265, 156, 11, 12, 0, 4};
constexpr int kRefFF2[6] = {250, 164, 11, 10, 0, 0};
constexpr int kRefSF[6] = {262, 170, 59, 17, 0, 6};
constexpr int kRefSFZ[6] = {285, 158, 34, 11, 0, 2};
}  // namespace

CDynamicPP::CDynamicPP(CLocPage& page) : CDynamicSymbol(page) { SetReferences(16509, kRefPP, 60); }

int CDynamicPP::Recognize(CRect& r, int s, CLocDynamic* dyn) {
  const double d = LineDistance(s);
  if (!dyn || d <= 0 || r.Width() < 2.4 * d || r.Height() < 1.4 * d) return -1;
  const int D = Accept(*dyn);
  // The moment distance comes first, so the tests that read runs from the page are skipped for
  // candidates already too far off.
  if (D < 0 || !SecondP(r, s) || !FirstP(r, s)) return -1;
  return D;
}

CDynamicP::CDynamicP(CLocPage& page) : CDynamicSymbol(page) { SetReferences(16510, kRefP, 60); }

int CDynamicP::Recognize(CRect& r, int s, CLocDynamic* dyn) {
  const double d = LineDistance(s);
  if (!dyn || d <= 0 || r.Width() < d || r.Height() < 1.4 * d || r.Width() >= 2.8 * d) return -1;
  if (dyn->GetMoments()[5] == 0) return -1;
  const int D = Accept(*dyn);
  // P can move the right edge, so it works on a copy and the caller's box keeps its full width.
  CRect q = r;
  if (D < 0 || !P(q, s)) return -1;
  return D;
}

CDynamicMP::CDynamicMP(CLocPage& page) : CDynamicSymbol(page) { SetReferences(16511, kRefMP, 50); }

int CDynamicMP::Recognize(CRect& r, int s, CLocDynamic* dyn) {
  const double d = LineDistance(s);
  if (!dyn || d <= 0 || r.Width() < 2.6 * d || r.Height() < 1.5 * d || r.Width() > 3.8 * d) return -1;
  const int D = Accept(*dyn);
  if (D < 0 || !FirstM(r, s) || !SecondP(r, s)) return -1;
  return D;
}

CDynamicFP::CDynamicFP(CLocPage& page) : CDynamicSymbol(page) { SetReferences(16558, kRefFP, 55); }

int CDynamicFP::Recognize(CRect& r, int s, CLocDynamic* dyn) {
  const double d = LineDistance(s);
  if (!dyn || d <= 0 || r.Width() < 2 * d || r.Height() < 2 * d) return -1;
  const int D = Accept(*dyn);
  if (D < 0) return -1;
  // The p's box: from the foot of its stem on the bottom row, from the first
  // row whose ink reaches the right edge, down to its last inked row.
  const int cx = (r.left + r.right) / 2;
  CRect q = r;
  const SymbolRun foot = RowRun(cx, r.bottom - 1);
  // From paper at the centre of the bottom row, the run's end is where the next ink starts, the
  // stem's foot. With ink at the centre, or no ink before the right edge, the centre itself is
  // used.
  q.left = !foot.ink && foot.end < r.right ? foot.end : cx;
  for (int i = 0; i < r.Height(); ++i) {
    const SymbolRun edge = RowRun(r.right, r.top + i);
    if (edge.ink || r.right - edge.start < 0.1 * d) {
      q.top = r.top + i;
      break;
    }
  }
  // Raises the bottom while the row there is paper from the stem across to the right edge,
  // stopping at q.top at the latest.
  while (q.bottom > q.top) {
    const SymbolRun row = RowRun(q.left, q.bottom);
    if (row.ink || row.end < r.right) break;
    --q.bottom;
  }
  if (!P(q, s)) return -1;
  // The f part rises smoothly from the left.
  const SymbolProfile B = Columns(CRect(r.left, r.top, q.left, r.bottom));
  // Limits the rise from one column to the next to one line distance; falls are free. If no
  // profile can be taken the loop does not run and the mark stands.
  for (int i = 1; i < B.count; ++i)
    if (B[i] > B[i - 1] + d) return -1;
  return D;
}

CDynamicMF::CDynamicMF(CLocPage& page) : CDynamicSymbol(page) { SetReferences(16512, kRefMF, 62); }

int CDynamicMF::Recognize(CRect& r, int s, CLocDynamic* dyn) {
  const double d = LineDistance(s);
  if (!dyn || d <= 0 || r.Width() < 2 * d || r.Height() < 2 * d) return -1;
  const int D = Accept(*dyn);
  if (D < 0 || !FirstM(r, s) || !SecondF(r, s)) return -1;
  return D;
}

CDynamicF::CDynamicF(CLocPage& page) : CDynamicSymbol(page) { SetReferences(16513, kRefF, 50); }

int CDynamicF::Recognize(CRect& r, int s, CLocDynamic* dyn) {
  const double d = LineDistance(s);
  const int w = r.Width(), h = r.Height();
  if (!dyn || d <= 0 || w < d || h < 2 * d || h > 4 * d || w >= 1.5 * h) return -1;
  const int D = Accept(*dyn);
  if (D < 0) return -1;
  const SymbolProfile C = Columns(r);
  // A column black over the full height is refused. Just the maximum and count of C are needed, so
  // the Rows call that follows may reuse the buffer.
  if (!C.count || C.max >= h) return -1;
  const SymbolProfile R = Rows(r);
  if (!R.count || R.min == 0 || R.max < 0.5 * d) return -1;
  int thin = 0;
  for (int i = 0; i < R.count; ++i)
    if (R[i] < 0.2 * d) ++thin;
  // At d = 20 a row under 4 pixels wide is thin, and 21 thin rows are too many.
  return thin > d ? -1 : D;
}

CDynamicFF::CDynamicFF(CLocPage& page) : CDynamicSymbol(page) { SetReferences(16514, kRefFF1, 25); }

int CDynamicFF::Recognize(CRect& r, int s, CLocDynamic* dyn) {
  const double d = LineDistance(s);
  const int w = r.Width(), h = r.Height();
  if (!dyn || d <= 0 || w < 2 * d || h < 2.1 * d || w > 1.5 * h) return -1;
  const SymbolProfile R = Rows(r);
  if (!R.count || R.min == 0) return -1;
  const SymbolProfile C = Columns(r);
  if (!C.count || C.min == 0 || C.max >= h - 2) return -1;
  // Moment 6 over the box area gives the density; less than a fifth is too sparse.
  if (double(dyn->GetMoments()[6]) / (double(w) * h) < 0.2) return -1;
  // Distance reads m_ref alone, so each reference set is loaded in turn. The nearer set stays
  // loaded afterwards, the first one on a tie. Distances of 30 and 20 leave the second set in
  // place and return 20, inside the threshold of 25.
  std::copy(std::begin(kRefFF1), std::end(kRefFF1), m_ref);
  const double d1 = Distance(*dyn);
  std::copy(std::begin(kRefFF2), std::end(kRefFF2), m_ref);
  const double d2 = Distance(*dyn);
  if (d1 <= d2) std::copy(std::begin(kRefFF1), std::end(kRefFF1), m_ref);
  const double D = std::min(d1, d2);
  return D <= m_threshold ? int(D) : -1;
}

CDynamicSF::CDynamicSF(CLocPage& page) : CDynamicSymbol(page) { SetReferences(16516, kRefSF, 60); }

int CDynamicSF::Recognize(CRect& r, int s, CLocDynamic* dyn) {
  const double d = LineDistance(s);
  if (!dyn || d <= 0 || r.Width() < 2 * d || r.Height() < 2 * d) return -1;
  const int D = Accept(*dyn);
  CRect box;
  // FindS fills box, so its size can be tested only after this line. At d = 20 the s must be 16 to
  // 28 wide and 16 to 30 high.
  if (D < 0 || !FindS(r, s, box) || !SecondF(r, s)) return -1;
  if (box.Width() < 0.8 * d || box.Width() > 1.4 * d || box.Height() < 0.8 * d || box.Height() > 1.5 * d) return -1;
  return D;
}

// Narrows S step by step, each step using the edges found before it, so their order matters. After
// a false return S may hold a half-finished box.
bool CDynamicSF::FindS(const CRect& r, int s, CRect& S) const {
  const double d = LineDistance(s);
  const int cx = (r.left + r.right) / 2, quarter = (cx + r.left) / 2, h = r.Height();
  S = CRect(r.left, r.top, cx, r.bottom);
  // 1. The s's top: the first row with enough ink that starts on the left.
  int i = 0;
  {
    const SymbolProfile B = Rows(S);
    if (!B.count) return false;
    for (; i < B.count; ++i) {
      const SymbolRun run = RowRun(r.left, r.top + i);
      if (B[i] > 0.2 * d && (run.ink || run.end <= quarter)) break;
      ++S.top;
    }
  }
  // 2. The s's bottom: the first row open far to the right of the left edge.
  i += int(0.5 * d);
  // Keeps the row with the longest paper from the left edge as a fallback. It is used when no row
  // opens past the quarter mark before the scan comes within 0.2 line distances of the box's
  // bottom.
  int best = 0, bestRow = 0;
  for (; i < h; ++i) {
    const SymbolRun run = RowRun(r.left, r.top + i);
    if (!run.ink && run.end > quarter) {
      S.bottom = r.top + i;
      break;
    }
    if (!run.ink && run.end > best) {
      best = run.end;
      bestRow = i;
    }
    if (h - i < 0.2 * d) {
      S.bottom = r.top + bestRow;
      break;
    }
  }
  // Also catches a failed step 1: with no fitting row S.top has run down to r.bottom.
  if (S.bottom <= S.top) return false;
  // 3. The s's right: the narrowest column left of the middle.
  S.left = int(cx - 0.3 * d);
  {
    const SymbolProfile B = Columns(CRect(S.left, S.top, cx, S.bottom));
    if (!B.count) return false;
    // Scans from the right and stops at the left end of the first stretch of least ink. For the
    // values 5, 2, 2, 4 it passes index 2 and settles on index 1.
    for (int j = B.count - 1; j >= 1; --j)
      if (B[j] == B.min) {
        S.right = S.left + j;
        if (B[j - 1] > B.min) break;
      }
  }
  // 4. An empty column between the s and the f ends the s there.
  S.left = (r.left + S.right) / 2;
  {
    const SymbolProfile B = Columns(CRect(S.left, S.top, S.right, S.bottom));
    if (B.count && B.min == 0)
      for (int j = 0; j < B.count; ++j) {
        // A column as tall as the s, met before the gap, is a straight stroke and refuses the
        // shape.
        if (B[j] >= S.Height()) return false;
        if (B[j] == 0) {
          S.right = S.left + j;
          break;
        }
      }
  }
  // 5. The s's left: over the ink touching its top row.
  S.left = r.left;
  // Moves left while the neighbouring column holds ink between the top and bottom rows, even
  // beyond r.left. The limit of two line distances stops it from running along attached ink.
  for (;;) {
    const SymbolRun run = ColRun(S.left - 1, S.top);
    const bool paperAcross = !run.ink && run.start <= S.top && run.end >= S.bottom;
    if (paperAcross || run.Length() == 0 || S.right - S.left > 2 * d) break;
    --S.left;
  }
  // 6. Stroke widths: the top and bottom bars are thicker than the middle.
  SymbolRun run = RowRun(S.left, S.top);
  if (!run.ink) run = RowRun(run.end + 1, S.top);
  int maxTop = 0, maxMid = 0, maxBot = 0;
  bool bottomSeen = false;
  for (int y = S.top; y < S.bottom; ++y) {
    SymbolRun next = RowRun(run.start, y);
    // When the stroke has moved away from under the last run's start, the next ink to the right is
    // taken. If that reaches well past the s, it belongs to its neighbour: a failure before the
    // bottom band, the end of the walk after it.
    if (!next.ink) {
      next = RowRun(next.end + 1, y);
      if (next.end > S.right + 0.2 * d) {
        if (!bottomSeen) return false;
        break;
      }
    }
    run = next;
    const int w = run.Length();
    // At d = 20 the first 6 rows form the top band and the last 5 the bottom band. A middle row as
    // wide as the widest top row refuses at once.
    if (y - S.top < 0.3 * d) {
      maxTop = std::max(maxTop, w);
    } else if (S.bottom - y < 0.3 * d) {
      maxBot = std::max(maxBot, w);
      bottomSeen = true;
    } else if (w > maxMid) {
      maxMid = w;
      if (maxMid >= maxTop) return false;
    }
  }
  return maxBot > maxMid;
}

CDynamicSFZ::CDynamicSFZ(CLocPage& page) : CDynamicSymbol(page) { SetReferences(16517, kRefSFZ, kDefaultThreshold); }

// Size and moment distance decide alone here; no letter shapes are tested.
int CDynamicSFZ::Recognize(CRect& r, int s, CLocDynamic* dyn) {
  const double d = LineDistance(s);
  if (!dyn || d <= 0 || r.Width() < 2.8 * d || r.Height() < 2.8 * d) return -1;
  return Accept(*dyn);
}
