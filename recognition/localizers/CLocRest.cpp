// The rest localiser: construction, the run probes, the shape route with the
// whole and half rests and the fitting of a rectangle to its symbol, and the
// network route.
#include "recognition/localizers/CLocRest.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "recognition/driver/CRLE.h"
#include "recognition/driver/CRecogRoutines.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CLocStave.h"
#include "varnok/Varnok.h"

namespace {

// A run [s, e) covers the columns (rows) [a, b).
bool Spans(int s, int e, int a, int b) { return s <= a && e >= b; }

}  // namespace

// The pointers are borrowed and must outlive the object. The projection buffer needs room for at
// least one page width of entries, the limit to which RowProjection and ColumnProjection clamp.
CLocRest::CLocRest(const CLocPage& page, CRLE* rle, CStaffCuts* cuts, const RECOGNIZED_PAGE_INFO* info,
                   const PageDescr* descr, short* projection)
    : m_rle(rle), m_cuts(cuts), m_descr(descr), m_info(info), m_page(&page), m_proj(projection) {
  for (auto& c : m_stave.cut) {
    c.lineCount = 5;
    c.spacing = 0;
  }
}

CLocRest::CLocRest(const CLocPage& page, CRLE* rle, CStaffCuts* cuts, PageDescr* descr, short* projection)
    : CLocRest(page, rle, cuts, nullptr, descr, projection) {}

// Copies the stave record, so later changes to the page descriptor are not seen until Init runs
// again. On failure the earlier state is kept.
bool CLocRest::Init(CRect& rect, int stave) {
  // A negative stave would index before the page's staves.
  if (stave < 0 || stave > 35 || !m_descr) return false;
  m_stave = m_descr->stave[stave];
  m_height = rect.bottom - rect.top;
  m_width = rect.right - rect.left;
  m_thicknessFifth = T() / 5;
  // Five lines enclose four spaces: T() = 4 and D() = 20 give 84. The fitting steps use this as
  // the limit for how far a rectangle may grow.
  m_staffHeight = T() + 4 * D();
  return true;
}

int CLocRest::PageWidth() const { return m_page->GetWidth(); }
int CLocRest::PageHeight() const { return m_page->GetHeight(); }

// Interpolated staff-line heights at column x. Without m_cuts the cut comes back with its initial
// heights.
StaveVCut CLocRest::Cut(int x) const {
  StaveVCut c{};
  c.x = x;
  c.lineCount = 5;
  c.spacing = 0;
  if (m_cuts) m_cuts->GetStaveCutForDescr(c, m_stave);
  return c;
}

// Finds the run of row y that holds column x and returns true when it is ink. The first argument
// of the lookup goes in as the position and comes back as the run's start, and the clamp keeps it
// from wrapping in 16 bits.
bool CLocRest::XRun(int y, int x, int& s, int& e) const {
  int16_t a = int16_t(std::clamp(x, -1, 32000)), b = 0;
  const int colour = m_rle->GetXSectionForPoint(&a, &b, y);
  s = a;
  e = b;
  return colour == 0;
}

// The same for a column: s and e are rows, and true again means ink.
bool CLocRest::YRun(int x, int y, int& s, int& e) const {
  int16_t a = int16_t(std::clamp(y, -1, 32000)), b = 0;
  const int colour = m_rle->GetYSectionForPoint(x, &a, &b);
  s = a;
  e = b;
  return colour == 0;
}

// Entry i of m_proj becomes the ink count of row r.top + i; a row without a record counts as 0.
// The buffer is shared with ColumnProjection, so a result must be used before the next projection.
int CLocRest::RowProjection(const CRect& r) const {
  const int n = std::clamp(int(r.bottom - r.top), 0, PageWidth());
  for (int i = 0; i < n; ++i) {
    const int16_t* rec = m_rle->GetRowPointer(r.top + i);
    m_proj[i] = short(rec ? CRLE::GetRowColProjection(std::max(0, int(r.left)), r.right, rec) : 0);
  }
  return n;
}

int CLocRest::ColumnProjection(const CRect& r) const {
  const int n = std::clamp(int(r.right - r.left), 0, PageWidth());
  for (int i = 0; i < n; ++i) {
    const int16_t* rec = m_rle->GetColPointer(r.left + i);
    m_proj[i] = short(rec ? CRLE::GetRowColProjection(std::max(0, int(r.top)), r.bottom, rec) : 0);
  }
  return n;
}

// Adds up the rows directly and leaves m_proj untouched.
int CLocRest::BlackIn(const CRect& r) const {
  int sum = 0;
  for (int y = r.top; y < r.bottom; ++y) {
    const int16_t* rec = m_rle->GetRowPointer(y);
    if (rec) sum += CRLE::GetRowColProjection(std::max(0, int(r.left)), r.right, rec);
  }
  return sum;
}

// The tolerance is strict: with D() = 15 the limit is 4.5, so rows up to 4 away from a line count
// as near.
bool CLocRest::NearLine(int y, const StaveVCut& cut) const {
  for (int k = 0; k < 5; ++k)
    if (std::abs(y - cut.y[k]) < 0.3 * D()) return true;
  return false;
}

void CLocRest::SetSize(const CRect& r) {
  m_height = r.bottom - r.top;
  m_width = r.right - r.left;
}

// The slope is fixed at 1 and not scaled to the range, so values just inside the limits still
// score well; outside them the result drops straight to 0.
double CLocRest::Triangle(double v, double lo, double hi, double centre) {
  return (v > lo && v < hi) ? 1.0 - std::fabs(v - centre) : 0.0;
}

// The buffer must hold at least 12 characters, the length of the longest text with its terminator.
void CLocRest::RestType(int code, char* text) {
  const char* s = code == 4 ? "Rest 1/4" : code == 5 ? "Rest 1/8" : code == 6 ? "Rest 1/16" : "Other class";
  std::strcpy(text, s);
}

bool CLocRest::RecognizeMultiRest(CRect& rect, int&) {
  Cut((rect.left + rect.right) / 2);
  return false;
}

// Tries the whole and half rests first, then fits the rectangle and runs the shape tests. code
// stays 0 when nothing matches, and rect is changed only when one of the shape tests succeeds.
bool CLocRest::Recognize(CRect& rect, int stave, int& code, int& surety) {
  code = 0;
  surety = 0;
  CRect r = rect;
  if (stave < 0 || stave > 35) return false;
  if (!Init(r, stave)) return false;
  int unused = 0;
  RecognizeMultiRest(r, unused);

  // The bar test may widen its rectangle, so it works on a copy and the fitting below starts from
  // the input.
  CRect bar = r;
  if (RecognizeRest1to2(bar, unused)) {
    code = m_hangs ? kWhole : kHalf;
    return true;
  }

  ImproveRect(r);
  // The second pass starts from the columns found by the first, so the vertical fit sees the
  // corrected width and the staff lines are taken at the new middle.
  ImproveRect(r);
  CutOffWhiteHorizontal(r);
  // CutOffWhiteHorizontal leaves the right edge on the last column with ink; this makes it
  // exclusive again. Init then brings m_width and m_height in line with the fitted rectangle.
  r.right += 1;
  Init(r, stave);

  const int d = D();
  const StaveVCut cut = Cut((r.left + r.right) / 2);
  // With D() = 20 and T() = 4 the symbol must be 21 to 83 rows high, 11 to 83 columns wide and
  // within 80 rows of the staff.
  if (!(r.bottom >= cut.y[0] - 4 * d && r.top <= cut.y[4] + 4 * d && m_height < m_staffHeight &&
        m_width < m_staffHeight && d < m_height && m_width > 0.5 * d))
    return false;

  struct Test {
    bool (CLocRest::*run)(CRect&, int&);
    int code;
  };
  // The first test that accepts wins, so the order of the entries decides between overlapping
  // shapes.
  static constexpr Test kTests[] = {{&CLocRest::RecognizeRest1to8, kEighth},
                                    {&CLocRest::RecognizeRest1to16, kSixteenth},
                                    {&CLocRest::RecognizeRest1to32, kThirtySecond},
                                    {&CLocRest::RecognizeRest1to4, kQuarter}};
  for (const Test& t : kTests) {
    // A fresh copy for each test, so that a failed one cannot pass its changes to the next.
    CRect fitted = r;
    if ((this->*t.run)(fitted, surety)) {
      code = t.code;
      rect = fitted;
      return true;
    }
  }
  return false;
}

// Looks for a solid bar that hangs from the second staff line (whole) or sits on the third (half),
// widens it to the right and scores its size and fill.
bool CLocRest::RecognizeRest1to2(CRect& rect, int&) {
  CRect r = rect;
  const int d = D(), t = T();
  if (r.bottom - r.top > 5 * d) return false;
  const StaveVCut cut = Cut((r.left + r.right) / 2);
  const int l2 = cut.y[1], l3 = cut.y[2];
  const int cy = (r.top + r.bottom) / 2, hd = int(0.5 * d), q = (t / 5 + 2) / 4;
  m_hangs = m_sits = 0;
  // Distances of the bar's middle from the two lines. With lines at 120 and 140, D() = 20 and the
  // middle at 126, a = 6 is below hd = 10, so the bar hangs; b = 14 is not, so it does not sit.
  const int a = cy - l2, b = l3 - cy;
  if (-q < a && a < hd) m_hangs = 1;
  if (-q < b && b < hd) m_sits = 1;

  const double tall = 0.85 * (r.bottom - r.top);
  // Adds columns on the right while the ink run through the middle row is taller than 85% of the
  // bar.
  for (int s, e; r.right < PageWidth() && YRun(r.right, cy, s, e) && e - s > tall;) ++r.right;

  if (!m_hangs && !m_sits) {
    const int width = r.right - r.left;
    for (int k = int(-0.2 * d); k < 0.2 * d; ++k) {
      int s, e;
      // Away from those two lines a supporting line shows as an ink run longer than the bar by
      // over half of D(): near the top edge the bar hangs, near the bottom edge it sits.
      if (XRun(r.top - k, r.left, s, e) && e - s > width + 0.5 * d) m_hangs = 1;
      if (XRun(r.bottom + k, r.left, s, e) && e - s > width + 0.5 * d) m_sits = 1;
    }
    // Lines on both sides leave the kind undecided, so the bar is rejected.
    if (m_hangs && m_sits) return false;
  }

  const int n = RowProjection(r), w = r.right - r.left;
  if (n <= 0 || w <= 0 || d <= 0) return false;
  long sum = 0;
  for (int i = 0; i < n; ++i) sum += m_proj[i];
  // Height and width are measured in units of D(), which makes the limits below independent of the
  // scan size.
  const double height = double(n) / d, width = double(w) / d, fill = double(sum) / (double(w) * n);
  // A bar 13 high and 30 wide with D() = 20 and a fill of 0.95 scores (1 + 1 + 0.95) / 3 = 0.98.
  // One feature out of range caps the score at 2/3, below the 0.85 needed.
  const double score =
      (Triangle(height, 0.44, 0.91, 0.65) + Triangle(width, 0.923, 1.96, 1.5) + Triangle(fill, 0.89, 1.01, 1.0)) /
      3.0;
  if (score > 0.85 && (m_hangs || m_sits)) {
    rect = r;
    return true;
  }
  return false;
}

// First shrinks the rectangle past paper and staff lines from both ends, then grows it again over
// rows where ink and paper mix between columns a and b.
void CLocRest::ImproveRectVertical(CRect& r, int a, int b) {
  const StaveVCut cut = Cut((r.left + r.right) / 2);
  int s, e, s2, e2;
  // The bottom: up over paper and staff lines.
  int y = r.bottom;
  // A row of one colour is passed if it is paper or lies near a staff line. A mixed row is passed
  // only if the row above it is a single run that could be passed as well, so thin remains beside
  // a line do not stop the search.
  for (;;) {
    const bool black = XRun(y, a, s, e);
    bool stop;
    if (Spans(s, e, a, b)) {
      stop = black && !NearLine(y, cut);
    } else {
      const bool above = XRun(y - 1, a, s2, e2);
      stop = !Spans(s2, e2, r.left, r.right) || (above && !NearLine(y, cut));
    }
    // Keeps the bottom below the top even when the rectangle holds nothing but paper.
    if (stop || !(r.top < y - 1)) break;
    --y;
  }
  r.bottom = y;
  // The top: down over paper and staff lines.
  y = r.top;
  // Mirror of the search above, looking one row ahead downwards.
  for (;;) {
    const bool black = XRun(y, a, s, e);
    bool stop;
    if (!Spans(s, e, r.left, r.right)) {
      const bool below = XRun(y + 1, a, s2, e2);
      stop = !Spans(s2, e2, a, b) || (below && !NearLine(y, cut));
    } else {
      stop = black && !NearLine(y, cut);
    }
    if (stop || !(y + 1 < r.bottom)) break;
    ++y;
  }
  r.top = y;
  // Grow down and up over rows that hold both ink and paper in the range.
  const int bottomLimit = std::min(int(r.top) + m_staffHeight, PageHeight());
  for (y = r.bottom + 1; y < bottomLimit; ++y) {
    XRun(y, a, s, e);
    // The colour is ignored on purpose: a row fully of ink ends the growth just like one of paper.
    if (Spans(s, e, a, b)) break;
    r.bottom = y;
  }
  // The bottom was inclusive during the growth and becomes exclusive here; the limit for the top
  // is then taken from it.
  r.bottom += 1;
  const int topLimit = std::max(int(r.bottom) - m_staffHeight, -1);
  for (y = r.top - 1; y > topLimit && y >= 0; --y) {
    XRun(y, a, s, e);
    if (Spans(s, e, a, b)) break;
    r.top = y;
  }
}

// Moves both sides outwards until the column there is paper between y1 and y2. Empty slices do
// nothing, which ImproveRect relies on when its clipped limits cross.
void CLocRest::ImproveRectHorizontal(CRect& r, int y1, int y2) {
  if (y1 >= y2) return;
  auto white = [&](int x) {
    // Columns off the page count as paper, which ends the search at the page edge.
    if (x < 0 || x >= PageWidth()) return true;
    int s, e;
    return !YRun(x, y1, s, e) && s <= y1 && e >= y2;
  };
  const int limitRight = r.left + m_staffHeight, limitLeft = r.left - m_staffHeight;
  int x = r.right;
  while (x < limitRight && !white(x)) ++x;
  r.right = x;
  x = r.left;
  while (x > limitLeft && !white(x)) --x;
  r.left = x;
}

// Fits the rows, then the columns. The columns are judged slice by slice between the staff lines,
// so that the lines themselves do not count as ink of the symbol.
void CLocRest::ImproveRect(CRect& r) {
  ImproveRectVertical(r, r.left, r.right);
  const StaveVCut cut = Cut((r.left + r.right) / 2);
  // Rows left out on either side of a line: with lines at 100 and 120 and k = 6, the slice runs
  // from 106 to 114.
  const int k = int(0.3 * D());
  const int* L = cut.y;
  if (r.top < L[4] + k && r.bottom > L[0] - k) {
    if (r.top < L[0]) ImproveRectHorizontal(r, r.top, L[0] - k);
    for (int i = 0; i < 4; ++i)
      ImproveRectHorizontal(r, std::max(int(r.top), L[i] + k), std::min(int(r.bottom), L[i + 1] - k));
    if (r.bottom > L[4]) ImproveRectHorizontal(r, L[4] + k, r.bottom);
  } else {
    ImproveRectHorizontal(r, r.top, r.bottom);
  }
  // The search to the left ends on a paper column, so the edge steps back by one.
  r.left += 1;
}

bool CLocRest::IsColumnWhite(short x, short y1, short y2) const {
  // An empty range is not white here; CutOffWhiteHorizontal treats such slices as white itself
  // before calling.
  if (y1 >= y2) return false;
  int s, e;
  return !YRun(x, y1, s, e) && s <= y1 && e >= y2;
}

void CLocRest::CutOffWhiteHorizontal(CRect& r) {
  const StaveVCut cut = Cut((r.left + r.right) / 2);
  // A wider margin than in ImproveRect: D() = 18 leaves out 6 rows beside a line instead of 5.
  const int k = int(0.35 * D());
  const int* L = cut.y;
  const bool overlaps = r.top < L[4] + k && r.bottom > L[0] - k;
  // A column may be cut off when it is paper in each slice between the staff lines. At the left
  // edge it must also be free of strokes that cross a line.
  auto clear = [&](int x, bool leftEdge) {
    if (!overlaps) return IsColumnWhite(short(x), short(r.top), short(r.bottom));
    auto part = [&](int y1, int y2) { return y1 >= y2 || IsColumnWhite(short(x), short(y1), short(y2)); };
    if (r.top < L[0] && !part(r.top, L[0] - k)) return false;
    for (int i = 0; i < 4; ++i)
      if (!part(std::max(int(r.top), L[i] + k), std::min(int(r.bottom), L[i + 1] - k))) return false;
    if (r.bottom > L[4] && !part(L[4] + k, r.bottom)) return false;
    if (leftEdge) {
      // A stroke crossing the line under a space the rectangle covers whole.
      for (int i = 0; i < 4; ++i) {
        if (r.top > L[i] || r.bottom < L[i + 1]) continue;
        int s, e;
        // A run of more than 10 rows through the line is taken for a stroke of the symbol rather
        // than the line itself, so the column stays.
        if (YRun(x, L[i + 1], s, e) && e - s > 10) return false;
      }
    }
    return true;
  };
  while (r.left < r.right && clear(r.left, true)) ++r.left;
  while (r.right > r.left && clear(r.right, false)) --r.right;
}

// ---------------------------------------------------------------------------
// The network route.

namespace {

const StaveDescr* DescrOf(const CLocStave& stave) { return stave.GetParams().GetStaveDescr(); }

// Counterpart of Cut for the network route, which works from the given stave and not from m_stave.
// If the stave has no record, the cut keeps its initial heights.
StaveVCut CutOf(const CLocStave& stave, int x) {
  StaveVCut c{};
  c.x = x;
  c.lineCount = 5;
  c.spacing = 0;
  if (const StaveDescr* s = DescrOf(stave)) {
    PageDescr* none = nullptr;
    CStaffCuts(none).GetStaveCutForDescr(c, *s);
  }
  return c;
}

// A page without an owner must have its own run-length image, since that pointer is dereferenced
// unchecked.
const CRLE& RoutineRle(const CLocPage& page) {
  return page.GetOwner() ? page.GetOwner()->m_rle : *page.GetRLE();
}

}  // namespace

// Filters the rectangle by size and position, then has the network classify a window around it.
// Rejections return an empty symbol, and code is written only once the network step has been
// reached, so callers should preset it.
varnok::SymbolData CLocRest::RecognizeWithVarnok(const varnok::Rect& rect, CLocStave& stave, int& code) const {
  if (!m_page->IsWithinPageBoundaries(rect)) return {};
  const int d = stave.GetParams().GetLineDistance();
  const StaveVCut cut = CutOf(stave, (2 * rect.x + rect.width - 1) / 2);
  const int hd = (d + 1) / 2;
  const varnok::Rect r = CorrectPotentialWholeAndHalfRests(rect, stave, cut);
  const int staff = cut.GetStaffHeight();
  // With d = 20 the width must be at least 10 and the height at least 43 / 6 = 7, a rounded third
  // of the distance; neither may exceed the staff height.
  if (!(hd <= r.width && r.width <= staff && (2 * d + 3) / 6 <= r.height && r.height <= staff)) return {};
  const int m = cut.spacing;
  // The symbol has to reach the staff widened by half a line distance on both sides.
  if (!(cut.GetTop(m) - hd <= r.y + r.height - 1 && cut.GetBottom(m) + hd + 1 > r.y)) return {};
  const varnok::Point mid = r.middlePoint();
  // The network sees a square of one staff height centred on the symbol, not the tight rectangle.
  // A window that leaves the page is rejected, and with it symbols close to the page edge.
  const varnok::Rect window = varnok::Rect::createFromMiddlePoint(mid.x, mid.y, staff, staff);
  if (window.width == 0 || window.height == 0 || !m_page->IsWithinPageBoundaries(window)) return {};
  varnok::SymbolData symbol;
  code = RecognizeWithNet(r, window, symbol, stave);
  return code == kNone ? varnok::SymbolData() : symbol;
}

int CLocRest::RecognizeWithNet(const varnok::Rect& r, const varnok::Rect& window, varnok::SymbolData& symbol,
                               CLocStave& stave) const {
  const varnok::Varnok* net = m_page->GetVarnok();
  symbol = net ? net->recognizeRest(window) : varnok::SymbolData();
  // The symbol keeps the tight rectangle although the network judged the larger window.
  symbol.rect = r;
  const int type = symbol.type;
  if (type < 114 || type > 200) return kNone;
  switch (type) {
    case varnok::Rest4:
    case varnok::Rest4Alternative:
      return kQuarter;
    case varnok::Rest8:
    case varnok::Rest8UpperPart:
    case varnok::Rest8LowerPart:
      return kEighth;
    case varnok::Rest16:
      return kSixteenth;
    case varnok::Rest32:
      return kThirtySecond;
    case varnok::Rest1Or2: {
      // The network has one class for both bars, so their position in the staff decides, and the
      // symbol's type is narrowed to match.
      const int code = DecideRest1OrRest2(r, stave);
      symbol.type = code == kWhole ? varnok::Rest1 : varnok::Rest2;
      return code;
    }
    case varnok::Rest4UpperPart:
    case varnok::Rest4LowerPart:
      // The code is a quarter rest even if the part cannot be extended.
      CorrectRest4Part(symbol, stave);
      return kQuarter;
    default:
      return kNone;
  }
}

// Extends a recognised half of a quarter rest to the full height of 2.25 line distances, rounded:
// d = 20 gives 182 / 4 = 45.
void CLocRest::CorrectRest4Part(varnok::SymbolData& symbol, CLocStave& stave) const {
  const int d = stave.GetParams().GetLineDistance();
  const int h4 = (9 * d + 2) / 4;
  if (h4 <= symbol.rect.height) return;
  varnok::Rect r = symbol.rect;
  // A lower part keeps its bottom and grows upwards: y = 100 with height 25 becomes y = 80 with
  // height 45. An upper part keeps its top.
  if (symbol.type == varnok::Rest4LowerPart) r.y = symbol.rect.y + symbol.rect.height - h4;
  r.height = h4;
  // If the full height does not fit on the page, both rectangle and type stay as they were.
  if (!m_page->IsWithinPageBoundaries(r)) return;
  symbol.rect = r;
  symbol.type = varnok::Rest4;
}

// Extends a flat bar to the right while slices of three columns hold about as much ink as the bar
// does on average. Other shapes are returned unchanged.
varnok::Rect CLocRest::CorrectPotentialWholeAndHalfRests(const varnok::Rect& r, CLocStave& stave,
                                                         const StaveVCut& cut) const {
  const int t = stave.GetParams().GetLineThickness();
  const int staff = cut.GetStaffHeight();
  if (!((2 * t + 3) / 6 <= r.height && r.height <= (3 * t + 1) / 2 && 2 < r.width && r.width <= staff)) return r;
  const CRLE& rle = RoutineRle(*m_page);
  int16_t* scratch = stave.GetParams().GetTrBuf(4);
  long sum = 0;
  // A bar of width w has w - 2 overlapping slices, which is why the width must exceed 2 before the
  // division below.
  for (int x = r.x; x <= r.x + r.width - 3; ++x) sum += rle.GetProjectionBlackSum(varnok::Rect(x, r.y, 3, r.height), scratch);
  const long mean = sum / (r.width - 2);
  if (mean == 0) return r;
  int end = r.x + r.width - 1;
  // The first slice covers the last two columns of the bar and one new one: for x = 100 and width
  // 10 it starts at 108 and reaches 110.
  for (int x = r.x + r.width - 2; x < r.x + r.width - 2 + (3 * t + 1) / 2; ++x) {
    const varnok::Rect slice(x, r.y, 3, r.height);
    if (!m_page->IsWithinPageBoundaries(slice)) continue;
    const long ratio = 1000L * rle.GetProjectionBlackSum(slice, scratch) / mean;
    // The ratio is in thousandths, so a slice may differ from the mean by 20%: with a mean of 12,
    // ink of 10 gives 833 and goes on, 9 gives 750 and stops.
    if (ratio < 800 || ratio > 1200) break;
    end = x + 2;
  }
  varnok::Rect out = r;
  out.width = end - r.x + 1;
  return out;
}

// Inside the staff, the bar belongs to the line it joins with the weaker gap; a tie goes to the
// whole rest.
int CLocRest::DecideRest1OrRest2(const varnok::Rect& r, CLocStave& stave) const {
  const varnok::Point mid = r.middlePoint();
  const StaveVCut cut = CutOf(stave, mid.x);
  const int m = cut.spacing, d = stave.GetParams().GetLineDistance();
  if (cut.GetTop(m) < mid.y && mid.y < cut.GetBottom(m)) {
    const int a = ComputeBreakValue(r, true, cut, stave), b = ComputeBreakValue(r, false, cut, stave);
    return (a == -1 && b == -1) || a >= b ? kWhole : kHalf;
  }
  // Outside the staff, the bottom row decides: with d = 20 and the top line at 100, row 70 is 30
  // away and gives a half rest, row 50 gives a whole one.
  return 2 * d > std::abs((r.y + r.height - 1) - cut.GetTop(m)) ? kHalf : kWhole;
}

// Measures how firmly the bar is joined to the staff line above or below it; a larger value means
// more ink at the weakest place. -1 means that no measurement was possible.
int CLocRest::ComputeBreakValue(const varnok::Rect& r, bool above, const StaveVCut& cut, CLocStave& stave) const {
  if (cut.lineCount != 5) return -1;
  const varnok::Point mid = r.middlePoint();
  const int cy = mid.y, cx = mid.x;
  // Levels count lines and spaces: level 2i is line i.
  auto level = [&](int k) { return cut.y[k / 2]; };
  int i = 0;
  while (i <= 3 && !(level(2 * i) < cy && cy < level(2 * i + 2))) ++i;
  // Also reached when the middle lies exactly on a line, as both comparisons are strict.
  if (i > 3) return -1;
  const int d = stave.GetParams().GetLineDistance();
  const int q = (d + 2) / 4;
  varnok::Rect band;
  // Four line distances wide around the middle, so that the staff line outweighs the bar when the
  // blackest row is sought.
  band.x = cx - 2 * d + 1;
  band.width = 4 * d;
  if (above) {
    // The band reaches a quarter of the distance beyond the expected line, which allows for small
    // errors in the interpolated height.
    band.y = level(2 * i) - q;
    band.height = cy - band.y;
  } else {
    band.y = cy + 1;
    band.height = level(2 * i + 2) + q - band.y + 1;
  }
  if (!m_page->IsWithinPageBoundaries(band)) return -1;
  const int y0 = ComputeMostBlackY(band, stave);
  if (y0 == -1) return -1;
  return ComputeBreakBlackness(r, stave, above, y0);
}

template <int Max>
void CLocRest::ComputeRowsBlackness(const varnok::Rect& rect, CLocStave& stave, int k, int* counts, int& n) const {
  // Leaves n at 0, which the callers take as a failed measurement. Otherwise entry i covers the k
  // rows from rect.y + i, so height 10 and k = 2 give 9 entries.
  if (rect.height > Max) return;
  const CRLE& rle = RoutineRle(*m_page);
  int16_t* scratch = stave.GetParams().GetTrBuf(4);
  for (int y = rect.y; y <= rect.y + rect.height - k && n < Max; ++y)
    counts[n++] = rle.GetProjectionBlackSum(varnok::Rect(rect.x, y, rect.width, k), scratch);
}

int CLocRest::ComputeMostBlackY(const varnok::Rect& band, CLocStave& stave) const {
  int counts[1000];
  int n = 0;
  ComputeRowsBlackness<1000>(band, stave, 2, counts, n);
  if (n == 0) return -1;
  int best = 0;
  // On equal counts the upper row wins.
  for (int i = 1; i < n; ++i)
    if (counts[i] > counts[best]) best = i;
  return band.y + best;
}

// Takes the rows between the staff line at y0 and the middle of the bar, across the bar's own
// width only.
int CLocRest::ComputeBreakBlackness(const varnok::Rect& r, CLocStave& stave, bool above, int y0) const {
  const int cy = r.middlePoint().y;
  const int top = above ? y0 : cy, bottom = above ? cy : y0;
  const varnok::Rect band(r.x, top, r.width, bottom - top + 1);
  if (band.height <= 0 || !m_page->IsWithinPageBoundaries(band)) return -1;
  int counts[1000];
  int n = 0;
  ComputeRowsBlackness<1000>(band, stave, 2, counts, n);
  if (n == 0) return -1;
  // The minimum finds the gap: a paper stripe two rows high gives 0, whereas an unbroken join 30
  // columns wide gives 60. Counting pairs of rows keeps a single paper row from reading as a full
  // break.
  return *std::min_element(counts, counts + n);
}
