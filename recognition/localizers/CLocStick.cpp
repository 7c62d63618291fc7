/*
 * Turns the vertical ink of a search rectangle into a sorted list of thin strokes. A FindSticks
 * call sets staves, buffers and thresholds, then FindSticksInRect projects the ink onto columns
 * and probes below each sharp rise. Each candidate passes height, width, stave and clipping tests
 * in that order, since each test uses the edges the previous one set, and InsertStick merges or
 * files the survivor. The tests share m_gap, m_rise and m_maxWidth, so Setup must run before them.
 * JoinSticks is a separate pass over the finished list.
 */
#include "recognition/localizers/CLocStick.h"

#include <algorithm>
#include <cstdlib>

#include "recognition/driver/CRLE.h"
#include "recognition/localizers/CLocMgr.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CLocStaveParams.h"

namespace {
// The first and the last line of the stave at column x.
bool LinesAt(CStaffCuts* cuts, const StaveDescr* stave, int x, int& first, int& last) {
  if (!stave || !cuts) return false;
  StaveVCut cut{};
  cut.x = x;
  cuts->GetStaveCutForDescr(cut, *stave);
  // The clamp keeps the index below inside cut.y. A stave of one line gives the same row for first
  // and last.
  const int n = std::clamp<int>(cut.lineCount, 0, kMaxCutLines);
  if (n < 1) return false;
  first = cut.y[0];
  last = cut.y[n - 1];
  return true;
}

int LineDistance(const StaveDescr* s) { return s ? s->w[StaveDescr::kSpacing] : 0; }
}  // namespace

CLocStick::CLocStick(const CRLE* rle, CStaffCuts* cuts, const CLocPage* page)
    : m_rle(rle), m_cuts(cuts), m_page(page) {}

int CLocStick::DefaultMaxWidth(int lineThickness) {
  // The division is whole-number: thickness 20 gives (4 + 2) x 1.3 = 7.8, so 7, while 10 gives
  // 5.2, so 5, which the floor lifts to 6.
  const int w = int((lineThickness / 5 + 2) * 1.3);
  return std::max(w, 6);
}

// Without a page both sizes are 0, so FindSticksInRect clips its rectangle to nothing and returns
// 0.
int CLocStick::PageWidth() const { return m_page ? m_page->GetWidth() : 0; }
int CLocStick::PageHeight() const { return m_page ? m_page->GetHeight() : 0; }

void CLocStick::SetNewStave(short stave) {
  if (stave == m_stave) return;
  Clear();
  m_stave = stave;
}

// Thresholds, managers and the stave number survive; only the sticks and the borrowed pointers go.
void CLocStick::Clear() {
  m_count = 0;
  m_proj = m_widths = nullptr;
  m_projCount = 0;
  m_previous = m_current = m_next = nullptr;
  m_rects[0] = m_rects[1] = m_rects[2] = nullptr;
}

void CLocStick::Setup(int maxWidth) {
  const int d = LineDistance(m_current);
  m_heightColumns = 4;
  // Both thresholds scale with the line distance and are truncated: a distance of 24 gives a rise
  // of 9 and a gap of 7. Any tolerance set through SetGapTolerance is overwritten here.
  m_rise = int16_t(0.4 * d);
  m_gap = int16_t(0.3 * d);
  m_maxWidth = int16_t(maxWidth == -1 && m_current ? DefaultMaxWidth(m_current->w[StaveDescr::kLineThickness])
                                                   : maxWidth);
}

int CLocStick::FindSticks(StaveDescr** (*staves)[3], int16_t* (*traces)[11], const QZRECT* rects, int maxWidth) {
  m_previous = (*staves)[0] ? *(*staves)[0] : nullptr;
  m_current = (*staves)[1] ? *(*staves)[1] : nullptr;
  m_next = (*staves)[2] ? *(*staves)[2] : nullptr;
  // The two buffers must be distinct: FindStickWidth fills m_widths while the column scan is still
  // reading m_proj.
  m_proj = (*traces)[4];
  m_widths = (*traces)[5];
  // Pointers into the caller's array are kept, not copies, and FindStickWidth reads the middle
  // one, so the array must outlive the search.
  for (int k = 0; k < 3; ++k) m_rects[k] = &rects[k + 1];
  Setup(maxWidth);
  for (int k = 1; k <= 3; ++k) FindSticksInRect(&rects[k]);
  return 1;
}

int CLocStick::FindSticks(const CRect& rect, CLocStaveParams& params, int maxWidth) {
  m_previous = m_next = nullptr;
  m_current = params.GetStaveDescr();
  m_proj = params.GetTrBuf(5);
  m_widths = params.GetTrBuf(4);
  // The rectangle is copied into a member because m_rects[1] goes on pointing at it after the
  // call.
  m_ownRect = {int16_t(rect.left), int16_t(rect.top), int16_t(rect.right), int16_t(rect.bottom)};
  m_rects[0] = m_rects[2] = nullptr;
  m_rects[1] = &m_ownRect;
  Setup(maxWidth);
  FindSticksInRect(&m_ownRect);
  return 1;
}

// The run is half-open: end is the first row of the next run, and start - 1 lies in the previous
// one. FindBlackVerticalLine steps from run to run this way.
int CLocStick::Run(int x, int y, int& start, int& end) const {
  int16_t s = int16_t(y), e = 0;
  const int colour = m_rle->GetYSectionForPoint(x, &s, &e);
  start = s;
  end = e;
  return colour;
}

int CLocStick::IsGrowing(short i) const {
  // At the left edge there is no earlier column to rise from, so a column with enough ink counts
  // as a rise by itself. The caller then probes one column further right, and the leftward walk in
  // FindStickWidth can take this column back.
  if (i <= m_window && Projection(i) > m_rise) return 1;
  for (int k = 1; k <= m_window; ++k)
    if (Projection(i + k) - Projection(i) > m_rise) return k;
  return 0;
}

int CLocStick::FindSticksInRect(const QZRECT* rect) {
  if (!m_rle || !m_proj || !rect) return 0;
  // The search never leaves the page.
  QZRECT r = *rect;
  r.left = int16_t(std::max<int>(r.left, 0));
  r.top = int16_t(std::max<int>(r.top, 0));
  r.right = int16_t(std::min(int(r.right), PageWidth()));
  r.bottom = int16_t(std::min(int(r.bottom), PageHeight()));
  if (IsQZRectEmpty(&r)) return 0;
  const int W = r.right - r.left;
  int16_t lo, hi, mean;
  m_rle->GetVerticalProjection(&r, &lo, &hi, &mean, m_proj, m_rle->ColBuffer(), nullptr);
  m_projCount = W;
  if (hi < m_rise) return 0;
  // Going from right to left yields falling left edges, the list's own order, so within a
  // rectangle InsertStick mostly finds its place near the tail.
  for (int i = W - m_window; i >= 0; --i) {
    const int g = IsGrowing(short(i));
    if (g == 0) continue;
    bool shadowed = false;
    // Column i - j reporting j + g points at the same column i + g. For i = 10 and g = 1, column 9
    // reporting 2 also means column 11, so the rise is left to column 9 and probed once.
    for (int j = 1; j < m_window && !shadowed; ++j) shadowed = IsGrowing(short(i - j)) == j + g;
    if (shadowed) continue;
    const int x = r.left + i + g;
    int y = r.top;
    while (y < r.bottom) {
      short y0 = short(y), y1 = 0;
      const bool found = FindBlackVerticalLine(short(x), &y0, &y1);
      if (y0 == y1) y1 = short(y0 + 1);
      if (!found) {
        // On paper y0 and y1 hold the white run, so the scan jumps to its end; y + 1 guarantees
        // progress.
        y = std::max<int>(y1, y + 1);
        continue;
      }
      QZRECT s = {int16_t(x), y0, int16_t(x), y1};
      const QZRECT s0 = s;
      if (!FindStickHeight(s)) {
        y = std::max(s.bottom + 2, y + 1);
        continue;
      }
      if (FindStickWidth(s)) {
        // Saved before the clipping, which may raise s.bottom; resuming from a clipped end would
        // meet the same stroke again.
        const int bottom = s.bottom;
        if (IsStickFromThisStave(s) && RemoveGuitar(s) && RemoveClef(s)) InsertStick(s);
        y = std::max(bottom + 2, y + 1);
        continue;
      }
      // The bridged stretch was too wide: measure it again on its single
      // black run, without bridging gaps.
      const int16_t gap = m_gap;
      // The height and stroke tests read m_gap, so it is zeroed for the retry and must be restored
      // before the next row. The retry starts at the top of the bridged stretch, and the scan then
      // resumes below the whole stretch.
      m_gap = 0;
      QZRECT t = s0;
      if (FindStickHeight(t) && FindStickWidth(t) && IsStickFromThisStave(t) && RemoveGuitar(t) && RemoveClef(t))
        InsertStick(t);
      m_gap = gap;
      y = std::max(s.bottom + 2, y + 1);
    }
  }
  return 1;
}

// On entry *y0 is the row to probe. False means it lies in a white run longer than m_gap, and the
// outputs are that run; true gives the stroke as [*y0, *y1). With a gap of 6, ink in rows 100-119
// and 126-159 is bridged over its 6 white rows to 100 and 160; a seventh white row would split it.
bool CLocStick::FindBlackVerticalLine(short x, short* y0, short* y1) const {
  const int height = PageHeight();
  int start, end;
  int colour = Run(x, *y0, start, end);
  if (colour == 1 && end - start > m_gap) {
    *y0 = short(start);
    *y1 = short(end);
    return false;
  }
  // Up through black runs and short gaps.
  int top = 2;
  int s = start;
  for (;;) {
    if (s - 1 < 0) {
      // A stroke that reaches the page's edge gets a fixed end two rows in, here and at the
      // bottom.
      top = 2;
      break;
    }
    int a, b;
    const int c = Run(x, s - 1, a, b);
    if (c == 1 && b - a > m_gap) {
      top = b;
      break;
    }
    s = a;
  }
  // Down from the run holding the top.
  int bottom = height - 2;
  Run(x, top, start, end);
  int e = end;
  for (;;) {
    if (e >= height) {
      bottom = height - 2;
      break;
    }
    int a, b;
    const int c = Run(x, e, a, b);
    if (c == 1 && b - a > m_gap) {
      bottom = a;
      break;
    }
    if (b <= e) {  // no progress: the column ends here
      bottom = height - 2;
      break;
    }
    e = b;
  }
  *y0 = short(top);
  *y1 = short(bottom);
  return true;
}

bool CLocStick::FindStickHeight(QZRECT& s) const {
  short top = s.top, bottom = 0;
  FindBlackVerticalLine(s.left, &top, &bottom);
  // Each column is probed from the middle of the extent so far, and the extent only grows, so a
  // slightly slanted stroke is measured over its full height. With m_heightColumns at 4 that is
  // five columns.
  for (int k = 0; k <= m_heightColumns; ++k) {
    short mid = short((top + bottom) / 2), b = 0;
    if (FindBlackVerticalLine(short(s.left + k), &mid, &b)) {
      top = std::min(top, mid);
      bottom = std::max(bottom, b);
    }
  }
  FollowSideSteps(s.left, top, bottom);
  s.top = top;
  s.bottom = bottom;
  // Strictly taller: a stroke of exactly one line distance is refused.
  return bottom - top > LineDistance(m_current);
}

bool CLocStick::IsThinStroke(int x, int from, int to) const {
  // From the row at from towards to (not included), the inked rows are a
  // stick's width or a staff line crossing it (a run of two line distances
  // or more) for more rows than the gap tolerance before a head, a beam or
  // a flag (wider than a stick, narrower than a line) joins the stroke.
  const int d = LineDistance(m_current), dir = to > from ? 1 : -1;
  int thin = 0;
  for (int y = from; y != to && thin <= m_gap; y += dir) {
    int16_t a = int16_t(x), e = 0;
    // Paper rows neither count nor stop the walk. With a line distance of 24, a gap of 7 and a
    // width limit of 6, eight rows of 6 columns or fewer are needed, runs of 48 or more are passed
    // over, and one of 7 to 47 ends the walk.
    if (m_rle->GetXSectionForPoint(&a, &e, y) != 0) continue;
    const int w = e - a;
    if (w <= m_maxWidth) ++thin;
    else if (w < 2 * d) break;
  }
  return thin > m_gap;
}

void CLocStick::FollowSideSteps(int left, short& top, short& bottom) const {
  // A page turned straight by shears steps a stroke's rows sideways by a
  // column where a shear's step crosses it, and the steps of two shears
  // can meet within a few rows: the columns the stick was measured on end
  // there while the stroke goes on beside them. Each end follows the stroke
  // while a column beside the stick's own carries it on, beyond the longest
  // gap bridged, as a thin stroke.
  const int width = PageWidth();
  const int first = std::max(left - 1, 0), last = std::min(left + m_heightColumns + 1, width - 1);
  for (int step = 0; step < 4; ++step) {
    short far = bottom;
    for (int x = first; x <= last; ++x) {
      short a = short(bottom - 1), b = 0;
      // The column's stroke must start above the stick's end, so that the two overlap and a
      // separate mark further down is not joined.
      if (FindBlackVerticalLine(short(x), &a, &b) && a < bottom && b > far && IsThinStroke(x, bottom, b)) far = b;
    }
    // An extension no longer than the gap tolerance is dropped and ends the search at this end.
    if (far - bottom <= m_gap) break;
    bottom = far;
  }
  for (int step = 0; step < 4; ++step) {
    short far = top;
    for (int x = first; x <= last; ++x) {
      short a = top, b = 0;
      // The row given as the end is not tested, so a - 1 makes row a the last one looked at.
      if (FindBlackVerticalLine(short(x), &a, &b) && b > top && a < far && IsThinStroke(x, top - 1, a - 1)) far = a;
    }
    if (top - far <= m_gap) break;
    top = far;
  }
}

bool CLocStick::FindStickWidth(QZRECT& s) const {
  const QZRECT* middle = m_rects[1];
  if (!middle || !m_widths) return false;
  // The window runs to the middle rectangle's right edge, whichever rectangle is being searched.
  // If no drop in ink is found, this edge stays as the stick's right side and the width limit
  // usually refuses it.
  s.right = middle->right;
  const int n = s.right - s.left;
  if (n > 0 && s.bottom > s.top) {
    int16_t lo, hi, mean;
    QZRECT q = s;
    q.right = int16_t(std::min(int(q.right), PageWidth()));
    q.bottom = int16_t(std::min(int(q.bottom), PageHeight()));
    const int m = q.right - q.left;
    if (m > 0 && q.bottom > q.top) m_rle->GetVerticalProjection(&q, &lo, &hi, &mean, m_widths, m_rle->ColBuffer(), nullptr);
    // Columns past the page count as empty. Index n is written too, so the buffer needs n + 1
    // entries.
    for (int i = std::max(m, 0); i <= n; ++i) m_widths[i] = 0;
    bool done = false;
    for (int i = 0; i < n - m_window && !done; ++i)
      for (int k = 1; k <= m_window; ++k)
        if (m_widths[i] - m_widths[i + k] >= m_rise) {
          // The first drop of at least m_rise ends the stick: with a rise of 9, counts 60, 60, 58,
          // 12 drop by 46 after the third column, so right is left + 3.
          s.right = int16_t(s.left + i + k);
          done = true;
          break;
        }
  }
  // Out to the left while the column before is ink over the whole stick.
  while (s.left - 1 >= 0) {
    int a, b;
    if (Run(s.left - 1, s.top, a, b) != 0 || a > s.top || b < s.bottom) break;
    --s.left;
  }
  // The limit itself is excluded: a limit of 6 admits at most 5 columns.
  return s.right > s.left && s.right - s.left < m_maxWidth;
}

bool CLocStick::IsStickFromThisStave(QZRECT s) const {
  const int x = (s.left + s.right) / 2;
  int t, b;
  if (!m_current || !LinesAt(m_cuts, m_current, x, t, b)) return false;
  if (s.top >= t && s.bottom <= b) return true;
  // Distance to this stave, zero or negative when the stick overlaps it at one end. With lines at
  // 500-600 and the next stave at 900-1000, a stick at 640-760 is 40 from this stave and 140 from
  // the next, so it stays; one at 760-860 is 160 against 40 and goes.
  int d;
  if (s.bottom < t) d = t - s.bottom;
  else if (s.top < t && s.bottom > b) d = std::min(t - s.top, s.bottom - b);
  else if (s.top >= t) d = s.top - b;
  else d = t - s.bottom;
  // A missing neighbour counts as 1000 rows away, which also caps how far a stick may lie from its
  // own stave. A tie goes to the current stave.
  int dp = 1000, dn = 1000, pt, pb, nt, nb;
  if (m_previous && LinesAt(m_cuts, m_previous, x, pt, pb)) dp = s.top <= pt ? pt - s.top : s.top - pb;
  if (m_next && LinesAt(m_cuts, m_next, x, nt, nb)) dn = nb <= s.bottom ? s.bottom - nb : nt - s.bottom;
  return d <= std::min(dp, dn);
}

bool CLocStick::Clip(const CLocMgr* mgr, QZRECT& s) const {
  // One symbol's rectangle against the stick: kReject when the stick lies
  // inside it, kCut when the stick was cut at it (the walk ends), kNext
  // when it does not touch the stick's ends.
  enum { kNext, kCut, kReject };
  auto against = [&s](const CRect& c) {
    if (s.left >= c.left && s.right <= c.right && s.top >= c.top && s.bottom <= c.bottom) return kReject;
    const bool columns = (s.left >= c.left && s.left <= c.right) || (s.right >= c.left && s.right <= c.right);
    if (!columns) return kNext;
    if (c.top <= s.bottom && s.bottom <= c.bottom) {
      s.bottom = int16_t(c.top);
      return kCut;
    }
    if (s.top < c.top && s.bottom > c.bottom) {
      // A symbol across the middle leaves the longer part: stick 100-200 with a symbol at 120-140
      // keeps 140-200. Equal parts keep the lower one.
      if (s.bottom - c.bottom < c.top - s.top) s.bottom = int16_t(c.top);
      else s.top = int16_t(c.bottom);
      return kCut;
    }
    if (c.top <= s.top && s.top <= c.bottom) {
      s.top = int16_t(c.bottom);
      return kCut;
    }
    return kNext;
  };
  const int n = mgr ? mgr->GetSize() : 0;
  int verdict = kNext;
  // The first symbol that cuts or rejects the stick ends the walk, so later symbols and the page's
  // mark are not tried in this call.
  for (int i = 0; i < n && verdict == kNext; ++i) verdict = against(mgr->GetSymbol(i)->rect);
  // After the manager's symbols, the dynamic or pedal mark the stick meets.
  if (verdict == kNext && m_page) {
    CRect mark(s.left, s.top, s.right, s.bottom);
    // The second test needs the found mark's rectangle in mark; an unchanged copy of the stick
    // would lie inside itself and be rejected.
    if (m_page->IsDynamic(mark)) verdict = against(mark);
  }
  if (verdict == kReject) return false;
  return s.bottom - s.top > LineDistance(m_current);
}

bool CLocStick::IsRectInside(QZRECT a, QZRECT b) {
  return a.left >= b.left && a.right <= b.right && a.top >= b.top && a.bottom <= b.bottom;
}

bool CLocStick::IsGuitar(QZRECT r) const {
  const int n = m_guitar ? m_guitar->GetSize() : 0;
  for (int i = 0; i < n; ++i) {
    const CRect& c = m_guitar->GetSymbol(i)->rect;
    if (IsRectInside(r, {int16_t(c.left), int16_t(c.top), int16_t(c.right), int16_t(c.bottom)})) return true;
  }
  return false;
}

namespace {
// The list's order: greater left edge first, then greater top edge.
bool Before(const QZRECT& a, const QZRECT& b) { return a.left > b.left || (a.left == b.left && a.top > b.top); }
}  // namespace

// Restores the order after one entry's left edge has changed, shifting its neighbours by one until
// it fits; the rest of the list must already be sorted.
void CLocStick::Place(int index) {
  const QZRECT moved = m_sticks[index];
  int i = index;
  while (i + 1 < m_count && Before(m_sticks[i + 1], moved)) {
    m_sticks[i] = m_sticks[i + 1];
    ++i;
  }
  while (i > 0 && Before(moved, m_sticks[i - 1])) {
    m_sticks[i] = m_sticks[i - 1];
    --i;
  }
  m_sticks[i] = moved;
}

// True means b was absorbed into a and must not be inserted. Since a points into the list, Place
// may leave another stick at that address, so a caller should not use it afterwards.
bool CLocStick::CompareRectangle(QZRECT* a, QZRECT* b, short index) {
  if (std::max(a->left, b->left) > std::min(a->right, b->right) ||
      std::max(a->top, b->top) > std::min(a->bottom, b->bottom))
    return false;
  const double h = std::max(a->bottom - a->top, b->bottom - b->top);
  // Overlapping sticks merge when both ends differ by less than a fifth of the taller one: under
  // 20 rows for a height of 100.
  if (std::abs(a->bottom - b->bottom) < 0.2 * h && std::abs(a->top - b->top) < 0.2 * h) {
    const int16_t left = a->left;
    a->left = std::min(a->left, b->left);
    a->top = std::min(a->top, b->top);
    a->right = std::max(a->right, b->right);
    a->bottom = std::max(a->bottom, b->bottom);
    if (a->left != left) Place(index);
    return true;
  }
  // Pieces of one stroke, above each other but touching, share their side edges to within a column
  // and become one taller stick.
  if (std::abs(a->left - b->left) <= 1 && std::abs(a->right - b->right) <= 1) {
    a->top = std::min(a->top, b->top);
    a->bottom = std::max(a->bottom, b->bottom);
    return true;
  }
  return false;
}

int CLocStick::InsertStick(QZRECT s) {
  // A full list refuses the stick before any merge is tried.
  if (m_count >= kMaxSticks) return 0;
  if (m_count == 0) {
    m_sticks[m_count++] = s;
    return 1;
  }
  for (int k = m_count - 1; k >= 0; --k) {
    if (CompareRectangle(&m_sticks[k], &s, short(k))) return 1;
    // Walking up from the tail, the first entry that sorts before s marks its place: left edge 60
    // added to 90, 70, 40 stops at 70 and goes to index 2. Entries further up are not compared for
    // merging.
    if (Before(m_sticks[k], s) || k == 0) {
      const int at = Before(m_sticks[k], s) ? k + 1 : 0;
      for (int i = m_count; i > at; --i) m_sticks[i] = m_sticks[i - 1];
      m_sticks[at] = s;
      ++m_count;
      return 1;
    }
  }
  return 1;
}

int CLocStick::JoinSticks() {
  for (int i = 0; i < m_count; ++i) {
    if (i + 1 >= m_count) break;
    int drop = -1;
    // Edges count as inside, so two equal rectangles contain each other; the first test wins and
    // just one of them is dropped.
    if (IsRectInside(m_sticks[i], m_sticks[i + 1])) drop = i;
    else if (IsRectInside(m_sticks[i + 1], m_sticks[i])) drop = i + 1;
    if (drop < 0) continue;
    for (int j = drop; j + 1 < m_count; ++j) m_sticks[j] = m_sticks[j + 1];
    --m_count;
  }
  return 1;
}
