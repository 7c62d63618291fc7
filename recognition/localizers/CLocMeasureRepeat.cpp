/*
 * Decides whether a rectangle of ink on a five-line staff is a slash with a dot on either side,
 * lying between the second and fourth staff lines. A test runs in fixed order: the staff cut is
 * taken at the rectangle, the rectangle is fitted to the symbol, and then each pixel row is rated
 * against the row above. The steps pass their results on through m_stave, m_rect and m_cut, so
 * none can run before the one ahead of it. When a piece fails alone, the test is repeated on a
 * window grown around it from the column ink.
 */
#include "recognition/localizers/CLocMeasureRepeat.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "recognition/driver/CRLE.h"
#include "recognition/driver/RecogPageInfo.h"

namespace {

// The second, third and fourth line of the cut.
int Y1(const StaveVCut& c) { return c.y[1]; }
int Y2(const StaveVCut& c) { return c.y[2]; }
int Y3(const StaveVCut& c) { return c.y[3]; }

}  // namespace

CLocMeasureRepeat::CLocMeasureRepeat(const RECOGNIZED_PAGE_INFO* info, CRLE* rle, const PageDescr* page,
                                     CStaffCuts* cuts)
    : m_info(info), m_rle(rle), m_page(page), m_cuts(cuts) {
  // CheckPositionOnStaff turns away staves whose first cut has another line count, so this is set
  // once and Initialize leaves it alone.
  m_cut.lineCount = 5;
}

void CLocMeasureRepeat::Initialize(const RECOGNIZED_PAGE_INFO* info, CRLE* rle, const PageDescr* page,
                                   CStaffCuts* cuts) {
  m_info = info;
  m_rle = rle;
  m_page = page;
  m_cuts = cuts;
}

// Overwrites m_rect while it works, so after a failure m_rect may be partly adjusted. The average
// row score decides: 0.55 is refused, 0.7 is accepted but marked uncertain, and 0.81 or more is
// accepted outright.
bool CLocMeasureRepeat::Localize(int stave, const CRect& rect) {
  m_stave = stave;
  m_rect = rect;
  m_uncertain = false;
  if (!CheckPositionOnStaff() || !FindEnclosingRect()) return false;
  const double r = CheckSymbol();
  if (r < 0.62) return false;
  m_uncertain = r < 0.81;
  return true;
}

bool CLocMeasureRepeat::LocalizeAround(int stave, const CRect& piece) {
  if (Localize(stave, piece)) return true;
  // The sign is some two and a half spaces wide, wider than the leftover
  // scan's widest object (half a stave height): on a clean engraving the
  // scan cuts it into pieces of which none holds it whole, and the column
  // profile of a piece does not reach the sign's far end, where the slash's
  // columns count alike. The sign is looked for in the ink around the piece.
  CRect window;
  // A window equal to the piece would only repeat the test that has just failed.
  if (!FindWindowAround(stave, piece, window) || window == piece) return false;
  return Localize(stave, window);
}

// Grows the piece sideways over inked columns, bridging short blanks. It sets m_stave and m_rect
// because CheckPositionOnStaff reads them to fill m_cut; Localize sets both again afterwards.
bool CLocMeasureRepeat::FindWindowAround(int stave, const CRect& piece, CRect& window) {
  m_stave = stave;
  m_rect = piece;
  if (m_rle == nullptr || m_info == nullptr || m_info->pageImage == nullptr ||
      m_info->pageImage->bitmapInfo == nullptr || !CheckPositionOnStaff())
    return false;
  const int y1 = Y1(m_cut), y3 = Y3(m_cut);
  const int width = PageWidth();
  if (y3 <= y1 || piece.left < 0 || piece.right > width || piece.right <= piece.left) return false;
  // The band is two staff spaces high. With lines at 100 and 140, limit is 80 and gap is 5: five
  // blank columns in a row are bridged, and a sixth ends the search on that side.
  const int limit = 2 * (y3 - y1), gap = std::max(1, (y3 - y1) / 8);
  const int from = std::max(0, int(piece.left) - limit), to = std::min(width, int(piece.right) + limit);
  std::vector<int> ink(size_t(to - from));
  for (int x = from; x < to; ++x) ink[size_t(x - from)] = m_rle->ColumnInk(x, y1, y3);
  // The emptiest column stands for the staff lines alone, and a column counts as inked only when
  // it holds more than that. The checks above leave at least one column, so the minimum exists.
  const int lines = *std::min_element(ink.begin(), ink.end());
  auto inked = [&](int x) { return ink[size_t(x - from)] > lines; };
  int left = piece.left, right = piece.right;
  for (int x = left - 1, blank = 0; x >= from && blank <= gap; --x) {
    if (inked(x)) {
      left = x;
      blank = 0;
    } else {
      ++blank;
    }
  }
  for (int x = right, blank = 0; x < to && blank <= gap; ++x) {
    if (inked(x)) {
      right = x + 1;
      blank = 0;
    } else {
      ++blank;
    }
  }
  // Ink that runs on for four spaces or more is too wide for the sign, for instance when
  // neighbouring symbols have been bridged together.
  if (right - left >= limit) return false;
  window = CRect(left, y1, right, y3);
  return true;
}

// Fills m_cut at the rectangle's left edge, which the later steps depend on. The rectangle may
// overshoot the band by 15 percent of its height: with lines at 100 and 140 it must lie within 94
// to 146.
bool CLocMeasureRepeat::CheckPositionOnStaff() {
  // A negative index would read before the page's staves.
  if (m_page == nullptr || m_cuts == nullptr || m_stave < 0 || m_stave > kMaxStave) return false;
  const StaveDescr& s = m_page->stave[m_stave];
  if (s.cut[0].lineCount != 5) return false;
  m_cut.x = m_rect.left;
  m_cuts->GetStaveCutForDescr(m_cut, s);
  const int m = int((Y3(m_cut) - Y1(m_cut)) * 0.15);
  return m_rect.top >= Y1(m_cut) - m && m_rect.bottom <= Y3(m_cut) + m;
}

int CLocMeasureRepeat::PageWidth() const { return m_info->pageImage->bitmapInfo->bmiHeader.biWidth; }

int CLocMeasureRepeat::ColumnCount(int x, int top, int bottom) const {
  if (x < 0 || x >= PageWidth() || bottom <= top) return 0;
  QZRECT q{int16_t(x), int16_t(top), int16_t(x + 1), int16_t(bottom)};
  int16_t lo = 0, hi = 0, mean = 0, v = 0;
  // The rectangle is one column wide, so the largest value of its profile is that column's own
  // count.
  m_rle->GetVerticalProjection(&q, &lo, &hi, &mean, &v, m_rle->ColBuffer(), nullptr);
  return hi;
}

// Fits m_rect to the symbol: rows first, then columns counted over the new height. With lines at
// 100 and 140, D2 is one space, 20, so the top must be found by row 110 and the bottom no higher
// than row 130.
bool CLocMeasureRepeat::FindEnclosingRect() {
  if (m_info == nullptr || m_info->pageImage == nullptr || m_info->greyPage == nullptr ||
      m_info->pageImage->bitmapInfo == nullptr || m_rle == nullptr)
    return false;
  const int y1 = Y1(m_cut), y3 = Y3(m_cut);
  const int D2 = (y3 - y1) / 2;
  if (y3 <= y1 || m_rect.Width() <= 0) return false;
  QZRECT q{int16_t(m_rect.left), int16_t(y1), int16_t(m_rect.right), int16_t(y3)};
  std::vector<int16_t> rows(size_t(y3 - y1), 0);
  int16_t lo = 0, hi = 0, mean = 0;
  m_rle->GetHorizontalProjection(&q, &lo, &hi, &mean, rows.data(), m_rle->RowBuffer());
  // A row filled to nine tenths of the width is taken as staff line and skipped, so the edges fall
  // on the first thinner rows inside the band.
  const int thr = int(0.9 * m_rect.Width());

  for (int y = y1; y < y3; ++y)
    if (rows[size_t(y - y1)] < thr) {
      if (y > y1 + D2 / 2) return false;
      m_rect.top = y;
      break;
    }
  // The rows measured are those of the staff band only: the symbol's own
  // top may lie above it when no row of the band is thin.
  for (int y = y3 - 1; y > std::max(int(m_rect.top), y1); --y)
    if (rows[size_t(y - y1)] < thr) {
      if (y < y3 - D2 / 2) return false;
      m_rect.bottom = y;
      break;
    }

  // Columns out to where the counts settle: a change of more than one
  // pixel on the left, any change on the right, renews the patience.
  const int p = int(D2 * 0.5);
  int c = ColumnCount(m_rect.left, m_rect.top, m_rect.bottom);
  int patience = p;
  for (int x = m_rect.left - 1; x >= 0 && patience > 0; --x) {
    const int c2 = ColumnCount(x, m_rect.top, m_rect.bottom);
    if (std::abs(c2 - c) > 1) {
      m_rect.left = x + 1;
      c = c2;
      patience = p;
    } else {
      --patience;
    }
  }
  patience = p;
  const int width = PageWidth();
  for (int x = m_rect.right + 1; patience > 0 && x < width; ++x) {
    const int c2 = ColumnCount(x, m_rect.top, m_rect.bottom);
    if (c2 != c) {
      m_rect.right = x - 1;
      c = c2;
      patience = p;
    } else {
      --patience;
    }
  }
  // The position is tested again because a loop that meets no thin row leaves the piece's own edge
  // in place, wherever that was. For a space of 20 the width must exceed 15 and the height 20.
  return m_rect.Width() > 0.75 * D2 && m_rect.Height() > D2 && m_rect.top < y1 + D2 / 2 &&
         m_rect.bottom > y3 - D2 / 2;
}

// Derives the pixel limits from one staff space, so m_cut must be filled first. A space of 30
// gives 3, 4 and 6; the lower bounds keep the limits usable on very small staves.
void CLocMeasureRepeat::InitSettings() {
  const double D = (Y3(m_cut) - Y1(m_cut)) * 0.5;
  m_minRun = std::max(2, int(D / 10));
  m_dotTolerance = std::max(2, int(D / 7));
  m_minDotRows = std::max(3, int(D / 5));
}

// Finds the next run of one colour on row y from x0 on, and returns its colour with x0 and x1 as
// start and exclusive end. Runs shorter than m_minRun are passed over unless they reach the page
// edge. On -1 both arguments keep their old values.
int CLocMeasureRepeat::GetLine(short& x0, short& x1, short y) const {
  const int width = PageWidth();
  if (x0 >= width || x0 < 0) return -1;
  int x = x0, start = 0, end = 0, colour = -1;
  for (;;) {
    int16_t s = int16_t(x), e = 0;
    const int col = m_rle->GetXSectionForPoint(&s, &e, y);
    // The section may begin left of x; only its part from x on is measured, so a start is never
    // reported before the requested column.
    s = int16_t(std::max<int>(s, x));
    if (e <= s) return -1;
    start = s;
    end = e;
    colour = col;
    if (e - s >= m_minRun || e >= width) break;
    x = e;
  }
  // Pieces shorter than the minimum run inside the line are joined to it.
  while (end < width) {
    int16_t s = int16_t(end), e = 0;
    const int col = m_rle->GetXSectionForPoint(&s, &e, y);
    if (col == colour) return -1;
    if (e - s >= m_minRun || e >= width) break;
    int16_t s3 = e, e3 = 0;
    if (m_rle->GetXSectionForPoint(&s3, &e3, y) != colour) return -1;
    end = e3;
  }
  x0 = short(start);
  x1 = short(end);
  return colour;
}

// Counts the runs of colour 0 that start before the limit, giving the first in s1, e1 and the last
// in s2, e2; with a single run both are the same. An end may lie beyond xLimit, which is how the
// caller recognises a line crossing the whole rectangle. On 0 the outputs are not written.
int CLocMeasureRepeat::GetLines(short x0, short xLimit, short y, short& s1, short& e1, short& s2, short& e2) const {
  short a = x0, b = 0;
  int c = GetLine(a, b, y);
  if (c == 1) {
    if (b >= xLimit) return 0;
    a = b;
    c = GetLine(a, b, y);
    if (c != 0 || a > xLimit) return 0;
  }
  if (c != 0) return 0;
  s1 = s2 = a;
  e1 = e2 = b;
  int n = 1;
  for (;;) {
    a = b;
    c = GetLine(a, b, y);
    if (c < 0 || a >= xLimit) break;
    if (c == 0) {
      ++n;
      s2 = a;
      e2 = b;
    }
  }
  return n;
}

double CLocMeasureRepeat::RateTopStaffLine(int n) {
  if (n == 0) return 0;
  return n <= 2 ? 1 : 0.25;
}

// A staff line should cross the whole rectangle. One that reaches a single side, or is broken in
// two or more, earns a quarter, and one ending inside on both sides earns nothing.
double CLocMeasureRepeat::RateBottomStaffLine(int n, int s, int e) const {
  if (n == 0) return 0;
  if (n >= 2) return 0.25;
  if (s <= m_rect.left && e >= m_rect.right) return 1;
  if (s > m_rect.left && e < m_rect.right) return 0;
  return 0.25;
}

// L and R are the slash's ends in the row above. Going down, the slash should move left while
// still overlapping: after 40 to 52, a run of 38 to 50 scores 1, an unmoved one 0.75, and 42 to 54
// only 0.5.
double CLocMeasureRepeat::RateSkewedLine(int n, int L, int R, int s, int e) {
  if (n == 0) return 0;
  const int mid = (s + e) / 2;
  double r = (L < mid && mid < R) ? 0.5 : 0;
  if (s < L) r += 0.25;
  else if (s == L) r += 0.125;
  if (e < R) r += 0.25;
  else if (e == R) r += 0.125;
  return r;
}

// Follows a round dot that widens and then narrows. A positive state counts widening rows and a
// negative one narrowing rows. With a tolerance of 2, one widening row takes state from 1 to 2, a
// row drawn in on both sides takes it through -1 to -2, and an empty row then scores 1 because the
// dot has properly closed.
double CLocMeasureRepeat::RateDot(int n, int L, int R, int s, int e, int& state) const {
  const int T = m_dotTolerance;
  if (n == 0) return state <= -T ? 1 : 0;
  const int mid = (s + e) / 2;
  double r = (n == 2 ? 0.25 : 0) + ((L < mid && mid < R) ? 0.25 : 0);
  if (state >= T && (s > L || e < R)) state = -1;
  bool widened = false, narrowed = false;
  if (state > 0) {
    if (s < L) {
      r += 0.25;
      widened = true;
    } else if (s == L) {
      // An unmoved edge earns full marks only once the dot has widened long enough to have reached
      // its flat middle.
      r += state < T ? 0.125 : 0.25;
    } else {
      state = -1;
      narrowed = true;
    }
    if (e > R) {
      r += 0.25;
      widened = true;
    } else if (e == R) {
      r += state < T ? 0.125 : 0.25;
    } else {
      state = -1;
      return r;
    }
    if (widened && !narrowed) ++state;
  } else {
    if (s > L) {
      r += 0.25;
      narrowed = true;
    } else if (s == L) {
      r += state > -T ? 0.125 : 0.25;
    } else {
      widened = true;
    }
    if (e < R) {
      r += 0.25;
      narrowed = true;
    } else if (e == R) {
      r += state > -T ? 0.125 : 0.25;
    } else {
      widened = true;
    }
    if (narrowed && !widened) --state;
  }
  return r;
}

// Moves only forward, from top line to middle to bottom line. A full row in the middle counts as
// the closing staff line only after a dot has been seen, so an early full row cannot end the half.
void CLocMeasureRepeat::SetElementsState(int n, bool full, ElementsState& st) {
  if (st.phase == kTopLine) {
    if (!full && n < 3) {
      st.phase = kMiddle;
      st.followSlash = true;
      st.followDot = n >= 2;
    }
  } else if (st.phase == kMiddle) {
    if (full && st.dotSeen) {
      st.phase = kBottomLine;
      st.followSlash = st.followDot = false;
    } else {
      st.followDot = n >= 2;
    }
  }
}

// Rates the two spaces separately, each from below its upper line down to and including its lower
// line, so the middle line's row belongs to the upper half.
double CLocMeasureRepeat::CheckSymbol() {
  InitSettings();
  const int y1 = Y1(m_cut), y2 = Y2(m_cut), y3 = Y3(m_cut);
  int rows = 0;
  double total = 0;
  for (int half = 0; half < 2; ++half) {
    const bool upper = half == 0;
    const int from = upper ? y1 + 1 : y2 + 1, to = upper ? y2 : y3;
    int state = 1, dotL = 0, dotR = 32767, slashL = 0, slashR = 0, dotRows = 0;
    ElementsState st;
    double sum = 0;
    for (int y = from; y <= to; ++y) {
      ++rows;
      short s1 = 0, e1 = 0, s2 = 0, e2 = 0;
      const int n = GetLines(short(m_rect.left), short(m_rect.right), short(y), s1, e1, s2, e2);
      const bool full = n == 1 && s1 <= m_rect.left && e1 >= m_rect.right;
      // The dot is the first line in the upper space, the last in the lower.
      const int dotS = upper ? s1 : s2, dotE = upper ? e1 : e2;
      const int slashS = upper ? s2 : s1, slashE = upper ? e2 : e1;
      if (st.phase == kTopLine) {
        sum += RateTopStaffLine(n);
      } else if (st.phase == kBottomLine) {
        sum += RateBottomStaffLine(n, s1, e1);
      } else {
        // While a dot is followed, it shares the row equally with the slash, so a row still scores
        // at most 1.
        const double w = st.followDot ? 0.5 : 1;
        sum += w * RateSkewedLine(n, slashL, slashR, slashS, slashE);
        if (st.followDot) sum += w * RateDot(n, dotL, dotR, dotS, dotE, state);
      }
      // Updated after the rating, so each row is judged by the phase and the ends that the row
      // above left behind.
      SetElementsState(n, full, st);
      if (st.followSlash && n > 0) {
        slashL = slashS;
        slashR = slashE;
      }
      if (st.followDot && (upper || n >= 2)) {
        dotL = dotS;
        dotR = dotE;
        ++dotRows;
        st.dotSeen = true;
      }
    }
    // A half without a closing line or with too few dot rows keeps half its score. With 20 rows in
    // each half, averaging 0.9, one such half gives (18 + 9) / 40 = 0.675, which is still accepted
    // but uncertain.
    if (st.phase != kBottomLine || dotRows < m_minDotRows) sum /= 2;
    total += sum;
  }
  return rows > 0 ? total / rows : 0;
}
