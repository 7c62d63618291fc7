// The staff finder for pages with staffs of any line count: score area,
// line pieces in vertical strips, lines, staffs, their completion, reading
// order and page description. Rectangles have exclusive right and bottom
// edges, as the run-length image's rectangles do.
#include "recognition/driver/CPageStructLocalizer.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "recognition/driver/CRLE.h"
#include "recognition/driver/CRecogRoutines.h"

namespace {

// An empty rectangle is neutral here, so callers can start from an empty one and accumulate.
// Without the two tests its zero corner would pull the result towards the page origin.
CRect Union(const CRect& a, const CRect& b) {
  if (a.IsRectEmpty()) return b;
  if (b.IsRectEmpty()) return a;
  return CRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
               std::max(a.bottom, b.bottom));
}

// Narrows the coordinates to 16 bits; both projection helpers clip to the page before they call
// it.
QZRECT ToQZ(const CRect& r) {
  return QZRECT{int16_t(r.left), int16_t(r.top), int16_t(r.right), int16_t(r.bottom)};
}

}  // namespace

// ---- LinesData ----

void CPageStructLocalizer::LinesData::AddRect(const CRect& r) {
  // Keeps fullRect current but not avgY, so code that adds pieces has to call CalculateAvgY before
  // it compares line positions.
  rects.push_back(r);
  fullRect = Union(fullRect, r);
}

void CPageStructLocalizer::LinesData::CalculateFullRect() {
  fullRect.SetRectEmpty();
  for (const CRect& r : rects) fullRect = Union(fullRect, r);
}

// The mean of the pieces' vertical centres, where a short piece counts as much as a long one. Rows
// 10 to 12 and 11 to 15 give (22 + 26) / 4 = 12.
void CPageStructLocalizer::LinesData::CalculateAvgY() {
  if (rects.empty()) {
    avgY = 0;
    return;
  }
  unsigned sum = 0;
  for (const CRect& r : rects) sum += unsigned(r.top + r.bottom);
  avgY = int(sum / unsigned(2 * rects.size()));
}

int CPageStructLocalizer::LinesData::GetLeftEnd() {
  if (fullRect.IsRectEmpty()) CalculateFullRect();
  return fullRect.left;
}

int CPageStructLocalizer::LinesData::GetRightEnd() {
  if (fullRect.IsRectEmpty()) CalculateFullRect();
  return fullRect.right;
}

int CPageStructLocalizer::LinesData::GetWidth() {
  if (fullRect.IsRectEmpty()) CalculateFullRect();
  return fullRect.Width();
}

void CPageStructLocalizer::LinesData::GetMinNavMaxY(int& minY, int& avg, int& maxY) {
  if (fullRect.IsRectEmpty()) CalculateFullRect();
  minY = fullRect.top;
  avg = avgY;
  maxY = fullRect.bottom;
}

// Clips left and right only; the rows of r are ignored. The line may end up without pieces, and
// avgY keeps its old value until it is calculated again.
void CPageStructLocalizer::LinesData::Intersect(const CRect& r) {
  for (CRect& p : rects) {
    p.left = std::max(p.left, r.left);
    p.right = std::min(p.right, r.right);
  }
  rects.remove_if([](const CRect& p) { return p.IsRectEmpty() != 0; });
  CalculateFullRect();
}

// ---- StaffData ----

CPageStructLocalizer::StaffData::~StaffData() {
  // Lines are owned by the localizer's m_lines, so a staff frees none of them. It clears just the
  // back pointers that still name it, which leaves a line already handed to another staff
  // untouched.
  for (LinesData* l : lines)
    if (l && l->staff == this) l->staff = nullptr;
}

// Takes the line over without removing it from the list of a former staff; the caller has to do
// that, or two staffs would list the same line.
void CPageStructLocalizer::StaffData::AddLine(LinesData* line) {
  lines.push_back(line);
  line->staff = this;
  rect = Union(rect, CRect(line->GetLeftEnd(), line->fullRect.top, line->GetRightEnd(), line->fullRect.bottom));
}

void CPageStructLocalizer::StaffData::MergeWith(StaffData* other) {
  for (LinesData* l : other->lines) AddLine(l);
  // The other staff is left empty for the caller to delete; its lines already point to this staff.
  other->lines.clear();
  SortLines();
}

// The rectangle is stored as given, while the lines are trimmed to its left and right ends only.
void CPageStructLocalizer::StaffData::SetRect(const CRect& r) {
  rect = r;
  for (LinesData* l : lines) l->Intersect(r);
}

void CPageStructLocalizer::StaffData::UpdateRect() {
  rect.SetRectEmpty();
  for (LinesData* l : lines) {
    l->CalculateFullRect();
    rect = Union(rect, l->fullRect);
  }
}

void CPageStructLocalizer::StaffData::SortLines() { lines.sort(SortLinesByAvgY); }

void CPageStructLocalizer::StaffData::RemoveLine(LinesData* line) {
  lines.remove(line);
  if (line->staff == this) line->staff = nullptr;
}

// Expects the lines sorted by avgY, since it measures neighbours in list order. With fewer than
// two lines both results are 0.
void CPageStructLocalizer::StaffData::GetMinMaxDistances(int& minD, int& maxD) const {
  minD = maxD = 0;
  bool first = true;
  const LinesData* prev = nullptr;
  for (const LinesData* l : lines) {
    if (prev) {
      const int d = l->avgY - prev->avgY;
      if (first) minD = maxD = d;
      minD = std::min(minD, d);
      maxD = std::max(maxD, d);
      first = false;
    }
    prev = l;
  }
}

// Returns the index of the line above the largest gap, the first one on a tie. Lines at 10, 20, 50
// and 60 have gaps 10, 30 and 10, so the result is 1.
int CPageStructLocalizer::StaffData::GetMaxDistancePos() const {
  int best = -1, pos = 0, i = 0;
  const LinesData* prev = nullptr;
  for (const LinesData* l : lines) {
    if (prev && l->avgY - prev->avgY > best) {
      best = l->avgY - prev->avgY;
      pos = i - 1;
    }
    prev = l;
    ++i;
  }
  return pos;
}

int CPageStructLocalizer::StaffData::GetAvgDistances() const {
  const int n = int(lines.size());
  if (n < 2) return 0;
  // The span is divided by the number of gaps and rounded to nearest: five lines from 100 to 142
  // give (42 + 2) / 4 = 11. The lines must be sorted, because only the first and last are read.
  return (GetBottomLineY() - GetTopLineY() + (n - 1) / 2) / (n - 1);
}

int CPageStructLocalizer::StaffData::GetTopLineY() const { return lines.empty() ? 0 : lines.front()->avgY; }
int CPageStructLocalizer::StaffData::GetBottomLineY() const { return lines.empty() ? 0 : lines.back()->avgY; }

// Ink area over total piece width, so long pieces weigh more than short ones; the quotient is
// truncated.
int CPageStructLocalizer::StaffData::GetLineThickness() const {
  long area = 0, width = 0;
  for (const LinesData* l : lines)
    for (const CRect& r : l->rects) {
      area += long(r.Height()) * r.Width();
      width += r.Width();
    }
  return width > 0 ? int(area / width) : 0;
}

// ---- The localizer ----

CPageStructLocalizer::CPageStructLocalizer(CRLE* rle, TiffStruct* tiff)
    : m_rle(rle), m_tiff(tiff), W(tiff ? tiff->width : 0), H(tiff ? tiff->height : 0) {}

CPageStructLocalizer::~CPageStructLocalizer() {
  for (StaffData* s : m_staffs) delete s;
  for (LinesData* l : m_lines) delete l;
}

// Each index names a separate buffer that grows but does not shrink. A later request on the same
// index reuses the memory, so a caller that still needs the old values has to copy them or use
// another index.
int16_t* CPageStructLocalizer::GetBuffer(int index, int size) {
  std::vector<int16_t>& b = m_buffers[index];
  if (int(b.size()) < size) b.assign(size_t(size), 0);
  return b.data();
}

CRect CPageStructLocalizer::ClipToPage(const CRect& r) const {
  return CRect(std::max(r.left, 0), std::max(r.top, 0), std::min<int>(r.right, W), std::min<int>(r.bottom, H));
}

// Fills one black-pixel count per row and returns the number of rows. Entry 0 belongs to the top
// of the clipped rectangle, not of r, so callers whose r may leave the page must clip it before
// they turn an index back into a coordinate. An empty result returns 0 and leaves out untouched.
int CPageStructLocalizer::RowProjection(const CRect& r, int buffer, int16_t*& out) {
  const CRect c = ClipToPage(r);
  if (c.IsRectEmpty()) return 0;
  out = GetBuffer(buffer, c.Height() + 1);
  const QZRECT q = ToQZ(c);
  int16_t mn, mx, mean;
  m_rle->GetHorizontalProjection(&q, &mn, &mx, &mean, out, m_rle->RowBuffer());
  return c.Height();
}

// The column counterpart of RowProjection: entry 0 is the clipped left edge, and 0 columns means
// that out was not set.
int CPageStructLocalizer::ColumnProjection(const CRect& r, int buffer, int16_t*& out) {
  const CRect c = ClipToPage(r);
  if (c.IsRectEmpty()) return 0;
  out = GetBuffer(buffer, c.Width() + 1);
  const QZRECT q = ToQZ(c);
  int16_t mn, mx, mean;
  m_rle->GetVerticalProjection(&q, &mn, &mx, &mean, out, m_rle->ColBuffer(), nullptr);
  return c.Width();
}

// The steps depend on each other's results: strips yield pieces, pieces become lines, and lines
// become staffs. Sorting has to precede SetupBrokenSystemInfo, which reads the group numbers, and
// the average distance has to precede the final removal, which measures single-line staffs with
// it.
bool CPageStructLocalizer::Localize() {
  if (!m_rle || W <= 1 || H <= 1) return false;
  if (!FindScoreRect()) return false;
  m_strips = 16;
  SearchLinesInVerticalParts();
  MergeParts();
  ImproveStafflineRects();
  GroupLinesIntoStaffs();
  if (!RemoveIncorrectStaffs()) return false;
  // The first pass may end by breaking a widely spaced group into one-line staffs; this second
  // pass puts those through the test of their ends.
  RemoveIncorrectStaffs();
  FindMissedLines();
  MergeSplittedStaffs();
  SortStaffs();
  CalculateAvgStaffLineDistance();
  RemoveIncorrectStaffsFinal();
  SetupBrokenSystemInfo();
  ImproveStaffsBeginsEnds();
  return true;
}

// Score area: dark borders cut off, then the rows and columns holding more
// than a few black pixels.
bool CPageStructLocalizer::FindScoreRect() {
  m_scoreRect.SetRectEmpty();
  const CRect page(0, 0, W - 1, H - 1);
  int16_t* p = nullptr;
  int n = RowProjection(page, 0, p);
  // Rows that are at least half black count as border. The area runs from the first to the last
  // lighter row, so a dark row between the two stays inside.
  int top = -1, bottom = -1;
  for (int i = 0; i < n; ++i)
    if (p[i] < W / 2) {
      if (top < 0) top = i;
      bottom = i;
    }
  n = ColumnProjection(page, 0, p);
  int left = -1, right = -1;
  for (int i = 0; i < n; ++i)
    if (p[i] < H / 2) {
      if (left < 0) left = i;
      right = i;
    }
  if (top < 0 || left < 0) return false;
  CRect r(left, top, right + 1, bottom + 1);
  const int h = r.Height(), w = r.Width();
  // The ink a row or column must exceed is 3 pixels for sizes up to 1499 and size / 500 above
  // that: a height of 3000 gives 6.
  const int t = h > 1499 ? h / 500 : 3, tc = w > 1499 ? w / 500 : 3;
  n = RowProjection(r, 0, p);
  int first = -1, last = -1;
  for (int i = 0; i < n; ++i)
    if (p[i] > t) {
      if (first < 0) first = i;
      last = i;
    }
  if (first < 0) return false;
  r = CRect(r.left, r.top + first, r.right, r.top + last + 1);
  // Columns are counted within the trimmed rows, so ink above or below the kept area cannot widen
  // it.
  n = ColumnProjection(r, 0, p);
  first = last = -1;
  for (int i = 0; i < n; ++i)
    if (p[i] > tc) {
      if (first < 0) first = i;
      last = i;
    }
  if (first < 0) return false;
  m_scoreRect = CRect(r.left + first, r.top, r.left + last + 1, r.bottom);
  return !m_scoreRect.IsRectEmpty();
}

void CPageStructLocalizer::SearchLinesInVerticalParts() {
  const int w = m_scoreRect.Width(), L = m_scoreRect.left;
  // Inner strip edges reach a quarter strip into the neighbour, so that a line crossing a border
  // is found on both sides and JoinRects can connect it. With width 1600 from x 0, s is 100 and q
  // is 25: strip 0 covers 0 to 125 and strip 1 covers 75 to 225.
  const int s = w / m_strips, q = s >> 2;
  for (int k = 0; k < m_strips; ++k) {
    const int left = L + (k * w) / m_strips - (k > 0 ? q : 0);
    const int right = L - 1 + ((k + 1) * w) / m_strips + (k < m_strips - 1 ? q : 0);
    SearchLinesInVerticalPart(CRect(left, m_scoreRect.top, right + 1, m_scoreRect.bottom));
  }
}

// Bands of rows with more than a little ink, cut into segments at wide
// white gaps; each segment is searched for line pieces.
void CPageStructLocalizer::SearchLinesInVerticalPart(const CRect& strip) {
  int16_t* p = nullptr;
  const int n = RowProjection(strip, 5, p);
  if (n <= 0) return;
  int mn = INT_MAX;
  long sum = 0;
  for (int i = 0; i < n; ++i) {
    mn = std::min<int>(mn, p[i]);
    sum += p[i];
  }
  const int mean = int(sum / n);
  // A row must exceed the emptiest row by a quarter of the distance to the mean, or by 5 when that
  // distance is under 24. Minimum 10 and mean 50 give t = 10, so rows with more than 20 pixels
  // form bands.
  const int t = mean - mn < 24 ? 5 : (mean - mn) >> 2;
  const std::vector<int16_t> rows(p, p + n);  // the column search reuses the buffers
  for (int i = 0; i < n;) {
    if (rows[size_t(i)] <= mn + t) {
      ++i;
      continue;
    }
    int j = i;
    while (j < n && rows[size_t(j)] > mn + t) ++j;
    CRect band(strip.left, strip.top + i, strip.right, strip.top + j);
    band.InflateRect(2, 2);
    band = CRect(std::max(band.left, 0), std::max(band.top, 0), std::min(band.right, W - 1),
                 std::min(band.bottom, H - 1));
    i = j;
    int16_t* c = nullptr;
    const int m = ColumnProjection(band, 6, c);
    if (m <= 0) continue;
    const std::vector<int16_t> cols(c, c + m);
    for (int x = 0; x < m;) {
      if (cols[size_t(x)] == 0) {
        ++x;
        continue;
      }
      int e = x;
      // White gaps of up to four columns are bridged. Ink in columns 0 to 9 and 13 to 20 has a gap
      // of 3, so e moves on and the segment becomes 0 to 21; at a wider gap, or one reaching the
      // band's end, e stays where the ink stopped.
      for (;;) {
        while (e < m && cols[size_t(e)] != 0) ++e;
        if (e >= m) break;
        int z = e;
        while (z < m && cols[size_t(z)] == 0) ++z;
        if (z - e >= 5 || z >= m) break;
        e = z;
      }
      SearchLinesInRect(CRect(band.left + x, band.top, band.left + e, band.bottom));
      x = e;
    }
  }
}

// Pieces of horizontal lines: bands of rows at the segment's densest rows,
// walked column by column and cut where the column ink changes.
void CPageStructLocalizer::SearchLinesInRect(const CRect& seg) {
  int16_t* p = nullptr;
  const int n = RowProjection(seg, 2, p);
  if (n <= 0) return;
  int mx = 0;
  long sum = 0;
  for (int i = 0; i < n; ++i) {
    mx = std::max<int>(mx, p[i]);
    sum += p[i];
  }
  const int mean = int(sum / n);
  // The threshold lies a third of the way from the mean to the maximum: maximum 60 and mean 15
  // give 30.
  const int tr = (mx + 2 * mean) / 3;
  // With no ink the threshold would be 0 and every row would qualify as part of a band.
  if (mx == 0) return;
  const std::vector<int16_t> rows(p, p + n);
  for (int i = 0; i < n;) {
    if (rows[size_t(i)] < tr) {
      ++i;
      continue;
    }
    int j = i;
    while (j < n && rows[size_t(j)] >= tr) ++j;
    const int h = j - i;
    const CRect band(seg.left, seg.top + i, seg.right, seg.top + j);
    i = j;
    // A band at least as high as the segment is wide cannot be told from a blob, so it is dropped
    // before the stroke test.
    if (h >= seg.Width() || !CanBePartOfHorizontalLine(band)) continue;
    // Three extra rows on both sides let the column walk see ink that leaves the dense rows, as on
    // a slightly sloping line; finish later trims the blank rows away.
    const CRect wide = ClipToPage(CRect(band.left, band.top - 3, band.right, band.bottom + 3));
    int16_t* c = nullptr;
    const int m = ColumnProjection(wide, 3, c);
    if (m <= 0) continue;
    const std::vector<int16_t> cols(c, c + m);
    // Turns a run of columns into a piece cut to its first and last inked rows. Pieces without ink
    // are not stored.
    auto finish = [&](int from, int to) {  // columns [from, to)
      if (to <= from) return;
      CRect piece(wide.left + from, wide.top, wide.left + to, wide.bottom);
      int16_t* r = nullptr;
      const int k = RowProjection(piece, 4, r);
      int a = -1, b = -1;
      for (int y = 0; y < k; ++y)
        if (r[y] > 0) {
          if (a < 0) a = y;
          b = y;
        }
      if (a < 0) return;
      piece.bottom = piece.top + b + 1;
      piece.top += a;
      if (!piece.IsRectEmpty()) m_rects.push_back(piece);
    };
    int start = -1;
    for (int x = 0; x < m; ++x) {
      const int v = cols[size_t(x)];
      if (start < 0) {
        if (v != 0) start = x;
        continue;
      }
      const int len = x - start;
      bool end = v == 0;
      // A jump needs a difference above 2 and a factor of two: 3 to 6 is one, 2 to 4 is not.
      // Comparing with the column two back as well catches a change spread over two steps, such as
      // 3, 4, 6.
      auto jump = [&](int u) { return std::abs(v - u) > 2 && (v >= 2 * u || u >= 2 * v); };
      if (!end && len > 2 && jump(cols[size_t(x - 2)])) end = true;
      if (!end && len > 1 && jump(cols[size_t(x - 1)])) end = true;
      // After six columns, ink thinner than half the band's height also ends the piece.
      if (!end && len >= 6 && v < h / 2) end = true;
      if (end) {
        finish(start, x);
        // The column that caused the cut opens the next piece if it has ink, so no inked column is
        // lost between them.
        start = v != 0 ? x : -1;
      }
    }
    if (start >= 0) finish(start, m);
  }
}

// A band is part of a horizontal line unless most of its columns carry a
// tall vertical stroke through it.
bool CPageStructLocalizer::CanBePartOfHorizontalLine(const CRect& band) {
  const int h = band.Height(), w = band.Width();
  int16_t* c = nullptr;
  // The window adds 2h + 5 rows above and below. For a band 3 rows high it spans 25 rows, and a
  // column with more than 9 black pixels counts as tall.
  const int n = ColumnProjection(CRect(band.left, band.top - 2 * h - 5, band.right, band.bottom + 2 * h + 5), 1, c);
  int tall = 0;
  for (int i = 0; i < n; ++i)
    if (c[i] > 3 * h) ++tall;
  return tall < std::min(w - 1, 9 * w / 10);
}

void CPageStructLocalizer::MergeParts() {
  // Joining comes first so that ink found twice in overlapping strips does not weigh twice in the
  // average height, which the next two steps use as their measure.
  JoinRects();
  CalculateAvgRectHeight();
  DivideToHightRectangles();
  MergePartLines();
  // Lines narrower than a tenth of the page are dropped only now, after their pieces had the
  // chance to join.
  for (LinesData*& l : m_lines)
    if (l->GetWidth() < W / 10) {
      delete l;
      l = nullptr;
    }
  m_lines.remove_if(RemoveNullLinesPred);
}

// Pieces of the same rows that touch or overlap (the strips overlap) become one.
void CPageStructLocalizer::JoinRects() {
  // The sweep relies on left order: a piece needs comparing only with the latest open piece of the
  // same rows.
  m_rects.sort(SortRectsByLeft);
  // These pointers stay valid because list nodes do not move and nothing is erased from m_rects
  // until the sweep is over.
  std::vector<CRect*> open;  // the latest piece of each (top, bottom)
  for (CRect& b : m_rects) {
    CRect* a = nullptr;
    for (CRect* o : open)
      if (o->top == b.top && o->bottom == b.bottom) {
        a = o;
        break;
      }
    if (a && b.left <= a->right) {
      a->right = std::max(a->right, b.right);
      // A left of -1 marks a piece as absorbed. Real pieces cannot have it, since their
      // coordinates are clipped to the page.
      b.left = -1;
      continue;
    }
    if (a) *std::find(open.begin(), open.end(), a) = &b;
    else open.push_back(&b);
    // Pieces that ended far to the left can no longer absorb anything.
    if (open.size() > 64)
      open.erase(std::remove_if(open.begin(), open.end(), [&](CRect* o) { return o->right < b.left; }), open.end());
  }
  m_rects.remove_if(LeftIsEqualMinus1);
}

void CPageStructLocalizer::CalculateAvgRectHeight() {
  double area = 0, width = 0;
  for (const CRect& r : m_rects) {
    area += double(r.Height()) * r.Width();
    width += r.Width();
  }
  // Weighted by width, so specks hardly change it. The value -1 stands for a page without pieces
  // and makes the division step return at once.
  m_avgRectHeight = width > 0 ? area / width : -1;
}

// Pieces much taller than a line (lines run together with a beam or a
// text block) are cut into slices about two line heights high.
void CPageStructLocalizer::DivideToHightRectangles() {
  if (m_avgRectHeight <= 0) return;
  // With an average of 3.2 the slice is 8 and pieces higher than 12.8 are cut: one of height 30
  // becomes 30 / 8 = 3 slices of 10 rows. Computing the borders as h * i / n makes the slices meet
  // without losing rows.
  const int slice = 2 * int(std::ceil(m_avgRectHeight));
  for (auto it = m_rects.begin(); it != m_rects.end(); ++it) {
    const int h = it->Height();
    if (h <= 4 * m_avgRectHeight) continue;
    const int n = std::max(1, h / slice);
    const CRect r = *it;
    it->bottom = r.top + h / n;
    for (int i = 1; i < n; ++i)
      m_rects.insert(std::next(it), CRect(r.left, r.top + h * i / n, r.right, r.top + h * (i + 1) / n)), ++it;
  }
  // The inserted slices disturb the left order that MergePartLines needs to extend lines from left
  // to right.
  m_rects.sort(SortRectsByLeft);
}

// Each piece joins the line whose piece continues it best, or starts a line
// of its own when it is line-shaped.
void CPageStructLocalizer::MergePartLines() {
  // An average of 3.2 allows a new line to start from a piece up to 2 * 3 + 1 = 7 rows high.
  const int maxStartHeight = 2 * int(std::lround(m_avgRectHeight)) + 1;
  for (const CRect& P : m_rects) {
    LinesData* best = nullptr;
    double bestScore = 0;
    int bestHeightDiff = 0;
    for (LinesData* line : m_lines) {
      const CRect& F = line->fullRect;
      // A cheap test against the line's bounding box, tried before its individual pieces: the rows
      // must come within two pixels and the piece may not begin left of the line.
      if (F.top - P.bottom >= 2 || P.top - F.bottom >= 2 || P.left < F.left) continue;
      for (auto q = line->rects.rbegin(); q != line->rects.rend(); ++q) {
        const CRect& Q = *q;
        const int dt = std::abs(P.top - Q.top), db = std::abs(P.bottom - Q.bottom);
        // Pieces whose edges agree within one row may be further apart. At height 3 the gap must
        // stay below 20 * 3 = 60 columns, otherwise below 8 * 3 = 24.
        const int g = (dt < 2 && db <= 1) ? 20 : 8;
        const int minH = std::min(P.Height(), Q.Height());
        const int m = std::max(2, minH);
        if (!(P.top - Q.bottom < 2 && Q.top - P.bottom < 2)) continue;
        if (!(P.left - Q.right < g * m && P.left >= Q.left)) continue;
        const int cross = std::min(std::abs(Q.bottom - P.top), std::abs(Q.top - P.bottom));
        int d = std::min(dt, db);
        if (!(d < 2 * cross)) d = cross;
        // The score averages the edge misfit and the distance between centres. Rows 10 to 13
        // against 11 to 14 have both at 1, so the score is 1, well within the limit of 3 + 1.
        const double score = (d + std::abs((P.top + P.bottom) / 2.0 - (Q.top + Q.bottom) / 2.0)) / 2.0;
        if (score > minH + 1) continue;
        const int hd = std::abs(P.Height() - Q.Height());
        // The lowest score wins, and equal scores go to the piece of more similar height.
        if (!best || score < bestScore || (score == bestScore && hd < bestHeightDiff)) {
          best = line;
          bestScore = score;
          bestHeightDiff = hd;
        }
      }
    }
    if (best) {
      best->AddRect(P);
    } else if (P.Height() <= maxStartHeight && P.Width() > 4 * P.Height()) {
      LinesData* l = new LinesData;
      l->AddRect(P);
      m_lines.push_back(l);
    }
  }
}

void CPageStructLocalizer::RemoveOverlayedRects(std::list<CRect>& rects) {
  if (rects.size() < 2) return;
  // Expects pieces sorted by left. The first pair is tested both ways, and of two with equal ends
  // the lower one in height stays; the sweep after it drops just the right neighbour, and keeps
  // its place so that the next neighbour is tested too.
  auto a = rects.begin(), b = std::next(a);
  if (a->left == b->left && a->right == b->right) {
    if (a->Height() > b->Height()) rects.erase(a);
    else rects.erase(b);
  } else if (b->left >= a->left && b->right <= a->right) {
    rects.erase(b);
  } else if (a->left >= b->left && a->right <= b->right) {
    rects.erase(a);
  }
  for (auto it = rects.begin(); it != rects.end() && std::next(it) != rects.end();) {
    auto next = std::next(it);
    if (next->left >= it->left && next->right <= it->right) rects.erase(next);
    else it = next;
  }
}

// Pieces of a line sorted, contained ones dropped, and overlapping
// neighbours made to meet with a piece of their averaged rows between them.
void CPageStructLocalizer::ImproveStafflineRects() {
  for (LinesData* line : m_lines) {
    line->rects.sort(SortRectsByLeft);
    RemoveOverlayedRects(line->rects);
    for (auto it = line->rects.begin(); it != line->rects.end() && std::next(it) != line->rects.end(); ++it) {
      auto nx = std::next(it);
      if (it->right <= nx->left) continue;
      // Saved because the next steps overwrite it. Pieces 0 to 50 on rows 10 to 13 and 40 to 90 on
      // rows 12 to 15 become 0 to 40, a middle piece 40 to 50 on rows 11 to 14, and 50 to 90.
      const int aRight = it->right;
      const CRect mid(nx->left, (it->top + nx->top) / 2, aRight, (it->bottom + nx->bottom) / 2);
      it->right = nx->left;
      nx->left = aRight;
      if (!mid.IsRectEmpty()) it = line->rects.insert(nx, mid);
    }
    line->rects.remove_if(DeleteEmptyRect);
    line->CalculateFullRect();
  }
}

void CPageStructLocalizer::CalculateAllAvgY() {
  for (LinesData* l : m_lines)
    if (l) l->CalculateAvgY();
}

// Extends a line to the right: only what lies beyond its present right end is copied, so a line
// ending at 500 takes 500 to 620 from a piece spanning 480 to 620. The source line is left
// unchanged for the caller to delete.
void CPageStructLocalizer::MergeLines(LinesData* into, LinesData* from) {
  const int end = into->GetRightEnd();
  for (const CRect& r : from->rects)
    if (r.right > end) into->AddRect(CRect(std::max(r.left, end), r.top, r.right, r.bottom));
  into->rects.sort(SortRectsByLeft);
  into->CalculateFullRect();
  into->CalculateAvgY();
}

void CPageStructLocalizer::GroupLinesIntoStaffs() {
  GroupLinesBasedOnBegEndsPositions();
  CalculateAllAvgY();
  DivideStaffLineGroups();
}

// Lines whose both ends agree with a staff's ends join it; a line that
// agrees at one end only is completed from a free line agreeing at the other.
void CPageStructLocalizer::GroupLinesBasedOnBegEndsPositions() {
  CalculateAllAvgY();
  // Lines are visited from top to bottom, so a staff grows downwards and the distance test meets
  // its nearest edge.
  m_lines.sort(SortLinesByAvgY);
  for (LinesData*& L : m_lines) {
    if (!L || L->staff) continue;
    const int tolL = L->GetWidth() / 20 + 1;
    bool taken = false;
    for (StaffData* S : m_staffs) {
      const int lh = L->fullRect.Height();
      if (std::min(std::abs(S->rect.top - L->fullRect.bottom), std::abs(S->rect.bottom - L->fullRect.top)) >
          100 * lh)
        continue;
      const int tol = std::min(tolL, S->rect.Width() / 20 + 1);
      const bool leftOk = std::abs(L->GetLeftEnd() - S->rect.left) < tol;
      const bool rightOk = std::abs(L->GetRightEnd() - S->rect.right) < tol;
      if (leftOk && rightOk) {
        S->AddLine(L);
        taken = true;
        break;
      }
      if (rightOk) {
        // The line has the staff's right end but not its left, so a free line M has to supply the
        // left part. M must reach at least to the start of L and lie within two rows of it. M
        // survives because MergeLines extends to the right.
        for (LinesData*& M : m_lines) {
          if (!M || M == L || M->staff) continue;
          if (std::abs(M->GetLeftEnd() - S->rect.left) >= tol || std::abs(M->GetRightEnd() - S->rect.right) < tol)
            continue;
          if (M->GetRightEnd() < L->GetLeftEnd()) continue;
          if (M->fullRect.top - L->fullRect.bottom >= 2 || L->fullRect.top - M->fullRect.bottom >= 2) continue;
          MergeLines(M, L);
          S->AddLine(M);
          delete L;
          // The entry is set to null instead of being erased, since both loops are still walking
          // this list; the null entries go after the outer loop.
          L = nullptr;
          taken = true;
          break;
        }
      } else if (leftOk) {
        // The mirrored case: L holds the left part and survives, while M supplies the right part
        // and is deleted.
        for (LinesData*& M : m_lines) {
          if (!M || M == L || M->staff) continue;
          if (std::abs(M->GetRightEnd() - S->rect.right) >= tol || std::abs(M->GetLeftEnd() - S->rect.left) < tol)
            continue;
          if (M->GetLeftEnd() > L->GetRightEnd()) continue;
          if (M->fullRect.top - L->fullRect.bottom >= 2 || L->fullRect.top - M->fullRect.bottom >= 2) continue;
          MergeLines(L, M);
          S->AddLine(L);
          delete M;
          M = nullptr;
          taken = true;
          break;
        }
      }
      if (taken) break;
    }
    if (!taken) {
      // A line that fits nowhere founds a staff, which the lines below it can then join.
      StaffData* S = new StaffData;
      S->AddLine(L);
      m_staffs.push_back(S);
    }
  }
  m_lines.remove_if(RemoveNullLinesPred);
}

// Groups holding more than one staff (a gap much larger than the others, or
// more than six lines) are split at their largest gap.
void CPageStructLocalizer::DivideStaffLineGroups() {
  for (StaffData*& S : m_staffs) {
    if (!S) continue;
    S->SortLines();
    const int n = S->LineCount();
    if (n <= 2) continue;
    int mn, mx;
    S->GetMinMaxDistances(mn, mx);
    // Lines at 10, 20, 30, 90 and 100 have gaps from 10 to 60; as 60 is at least 3 * 10, the group
    // splits after index 2 into three and two lines. Groups of one or two lines are left whole.
    if (!(mx >= 3 * mn || n > 6)) continue;
    const int pos = S->GetMaxDistancePos();
    StaffData* a = new StaffData;
    StaffData* b = new StaffData;
    int i = 0;
    for (LinesData* l : S->lines) (i++ <= pos ? a : b)->AddLine(l);
    S->lines.clear();
    delete S;
    S = nullptr;
    m_staffs.push_back(a);  // appended staffs are divided in turn
    m_staffs.push_back(b);
  }
  m_staffs.remove_if(RemoveNullStaffs);
}

void CPageStructLocalizer::DeleteStaff(StaffData* staff) {
  // The list entry becomes null instead of being erased, because FindMissedLines is iterating over
  // m_staffs when this runs. Loops over the list therefore test for null until the entries are
  // removed. A line that is to live on in another staff must be taken out of this one first.
  for (StaffData*& s : m_staffs)
    if (s == staff) s = nullptr;
  delete staff;
}

bool CPageStructLocalizer::RemoveIncorrectStaffs() {
  int minLeft = INT_MAX, maxRight = INT_MIN;
  for (StaffData* s : m_staffs)
    if (s && s->LineCount() > 4) {
      minLeft = std::min(minLeft, int(s->rect.left));
      maxRight = std::max(maxRight, int(s->rect.right));
    }
  // Without a staff of five or more lines there is no reference for the page's staff width, and
  // Localize gives up if the first pass ends here.
  if (minLeft == INT_MAX) return false;
  const int tol = (maxRight - minLeft) / 20 + 1;
  // Short staffs that neither span the page's staff width nor match the
  // ends of a full staff.
  for (StaffData*& s : m_staffs) {
    if (!s || s->LineCount() >= 5) continue;
    if (std::abs(s->rect.left - minLeft) < tol && std::abs(s->rect.right - maxRight) < tol) continue;
    bool matched = false;
    for (StaffData* f : m_staffs)
      if (f && f->LineCount() > 4 && std::abs(f->rect.left - s->rect.left) < tol &&
          std::abs(f->rect.right - s->rect.right) < tol)
        matched = true;
    if (!matched) {
      delete s;
      s = nullptr;
    }
  }
  // The page's reference spacing: the smallest spacing shared by two staffs.
  struct Cluster {
    double key, mean;
    int count;
  };
  std::vector<Cluster> clusters;
  double all = 0;
  int allN = 0;
  for (StaffData* s : m_staffs) {
    if (!s || s->LineCount() < 2) continue;
    const int D = s->GetAvgDistances();
    all += D;
    ++allN;
    // A spacing joins a cluster when it lies within a third of the key, so key 12 takes 8 to 16.
    // The key stays that of the first member while the mean follows the members.
    bool placed = false;
    for (Cluster& c : clusters)
      if (3 * std::abs(D - c.key) <= c.key) {
        c.mean = (c.mean * c.count + D) / (c.count + 1);
        ++c.count;
        placed = true;
        break;
      }
    if (!placed) clusters.push_back({double(D), double(D), 1});
  }
  // The average over the staffs serves as reference only when no cluster has two members.
  double ref = allN ? all / allN : 0;
  double bestMean = -1;
  for (const Cluster& c : clusters)
    if (c.count >= 2 && (bestMean < 0 || c.mean < bestMean)) bestMean = c.mean;
  if (bestMean >= 0) ref = bestMean;
  // A group spaced far wider than any staff is a set of single lines whose
  // ends agree (percussion lines one under another): each line becomes a
  // one-line staff of its own, to be checked like any other one-line staff.
  std::vector<StaffData*> added;
  for (StaffData*& s : m_staffs) {
    if (!s || s->LineCount() < 2 || !(s->GetAvgDistances() > 4 * ref)) continue;
    {
      for (LinesData* l : s->lines) {
        StaffData* one = new StaffData;
        l->staff = nullptr;
        one->AddLine(l);
        added.push_back(one);
      }
      s->lines.clear();
    }
    delete s;
    s = nullptr;
  }
  m_staffs.remove_if(RemoveNullStaffs);
  // Appended after the loop, so the new one-line staffs are not examined in this pass.
  for (StaffData* s : added) m_staffs.push_back(s);
  return true;
}

// A line that is a staff by itself still counts as available. Whoever takes it has to remove it
// from that staff and delete the staff.
bool CPageStructLocalizer::IsFreeOrSingle(const LinesData* l) {
  return l && (!l->staff || l->staff->LineCount() == 1);
}

// Staffs of two to four lines: lines missing inside (uneven gaps) and
// above or below are supplied from free lines or aligned fragments.
void CPageStructLocalizer::FindMissedLines() {
  for (StaffData* s : m_staffs) {
    if (!s) continue;
    for (;;) {
      const int n = s->LineCount();
      if (n < 2 || n > 4) break;
      int mn, mx;
      s->GetMinMaxDistances(mn, mx);
      // Gaps are uneven when the largest exceeds one and a half times the smallest: 10 and 20
      // qualify, 10 and 15 do not. Each success adds a line, so the loop ends at five lines at the
      // latest.
      if (!(mx > mn + mn / 2)) break;
      if (!FindMissedLinesBetweenStaffLines(s)) break;
    }
  }
  for (StaffData* s : m_staffs) {
    if (!s) continue;
    while (s->LineCount() >= 2 && s->LineCount() <= 4)
      if (!FindMissedLinesOverUnder(s)) break;
  }
  m_staffs.remove_if(RemoveNullStaffs);
}

bool CPageStructLocalizer::FindMissedLinesBetweenStaffLines(StaffData* staff) {
  staff->SortLines();
  const int pos = staff->GetMaxDistancePos();
  auto it = std::next(staff->lines.begin(), pos);
  const int yA = (*it)->avgY, yB = (*std::next(it))->avgY;
  const CRect r = staff->rect;
  // Looks halfway into the largest gap, within a quarter of it. Between lines at 100 and 120 the
  // target is 110 and the distance must be below 5.
  LinesData* line = ConstructLineOnPos(r.left, r.right, (yA + yB) / 2, r.Width() / 10, (yB - yA) / 4, yA, yB);
  if (!line || line->staff == staff) return false;
  // Kept for undoing the attempt: SetRect cuts pieces off the line, and the copy also restores its
  // former staff pointer.
  const LinesData copy = *line;
  StaffData* former = line->staff;
  staff->AddLine(line);
  staff->SetRect(r);
  staff->SortLines();
  int mn, mx;
  staff->GetMinMaxDistances(mn, mx);
  // The line is accepted only if the gaps are now reasonably even. Filling gaps of 10 and 30 gives
  // 10, 15 and 15, which passes as 15 < 20.
  if (line->rects.empty() || !(mx < 2 * mn)) {
    staff->RemoveLine(line);
    *line = copy;
    staff->SetRect(r);
    return false;
  }
  staff->rect = r;
  // The former staff is dissolved only after success; until here it still lists the line, so an
  // undone attempt leaves it intact.
  if (former) {
    former->lines.remove(line);
    DeleteStaff(former);
  }
  // The gap test above used the position from before the trimming; now it is brought in line with
  // the pieces that remain.
  line->CalculateAvgY();
  return true;
}

bool CPageStructLocalizer::FindMissedLinesOverUnder(StaffData* staff) {
  staff->SortLines();
  const int d = staff->GetAvgDistances();
  if (d <= 0) return false;
  const int yAbove = staff->GetTopLineY() - d, yBelow = staff->GetBottomLineY() + d;
  // With a spacing of 10 this is 6, so a line may lie up to 5 rows from the expected place.
  const int e = d / 2 + 1;
  const CRect r = staff->rect;
  LinesData* found = nullptr;
  for (LinesData* l : m_lines) {
    // Existing lines at least half the staff's width are tried first, and the last match in the
    // list is taken. Construction at a looser width, first above and then below, follows only if
    // there is none.
    if (!IsFreeOrSingle(l) || l->staff == staff || l->GetWidth() < r.Width() / 2) continue;
    if (std::abs(l->avgY - yAbove) < e || std::abs(l->avgY - yBelow) < e) found = l;
  }
  if (!found) found = ConstructLineOnPos(r.left, r.right, yAbove, r.Width() / 10, e, yAbove - e, yAbove + e);
  if (!found) found = ConstructLineOnPos(r.left, r.right, yBelow, r.Width() / 10, e, yBelow - e, yBelow + e);
  if (!found || found->staff == staff) return false;
  if (StaffData* former = found->staff) {
    former->lines.remove(found);
    DeleteStaff(former);
  }
  staff->AddLine(found);
  staff->SortLines();
  return true;
}

// Tries a single line first and then a pair of fragments. The result may still belong to a
// one-line staff, which the caller has to dissolve; null means that neither search succeeded.
CPageStructLocalizer::LinesData* CPageStructLocalizer::ConstructLineOnPos(int left, int right, int y, int tol,
                                                                          int maxDist, int yMin, int yMax) {
  std::vector<LinesData*> cands;
  for (LinesData* l : m_lines)
    if (IsFreeOrSingle(l) && l->avgY > yMin && l->avgY < yMax) cands.push_back(l);
  LinesData* best = nullptr;
  int bestDist = maxDist;
  for (LinesData* l : cands) {
    const bool endOk = std::abs(l->GetLeftEnd() - left) < tol || std::abs(l->GetRightEnd() - right) < tol;
    const bool sizeOk = std::abs(l->GetWidth() - (right - left)) < tol || l->GetLeftEnd() < left;
    const int dist = std::abs(l->avgY - y);
    if (endOk && sizeOk && dist < bestDist) {
      best = l;
      bestDist = dist;
    }
  }
  if (best) return best;
  LinesData *bestA = nullptr, *bestB = nullptr;
  bestDist = maxDist;
  // A must start at the left end and B stop at the right end, without overlapping and with a gap
  // below three tolerances: a tolerance of 80 allows up to 239 columns. The mean of their
  // positions is compared with y.
  for (LinesData* A : cands) {
    if (std::abs(A->GetLeftEnd() - left) >= tol) continue;
    for (LinesData* B : cands) {
      if (B == A || std::abs(B->GetRightEnd() - right) >= tol) continue;
      if (!(A->GetRightEnd() <= B->GetLeftEnd() && B->GetLeftEnd() - A->GetRightEnd() < 3 * tol)) continue;
      const int dist = std::abs((A->avgY + B->avgY) / 2 - y);
      if (dist < bestDist) {
        bestA = A;
        bestB = B;
        bestDist = dist;
      }
    }
  }
  if (!bestA) return nullptr;
  MergeLines(bestA, bestB);
  // The absorbed fragment may be a staff of its own. It leaves that staff and m_lines before it is
  // deleted, so neither keeps a dangling pointer.
  if (StaffData* s = bestB->staff) {
    s->lines.remove(bestB);
    DeleteStaff(s);
  }
  for (LinesData*& l : m_lines)
    if (l == bestB) l = nullptr;
  m_lines.remove_if(RemoveNullLinesPred);
  delete bestB;
  return bestA;
}

// Staffs whose lines were split into two vertically adjacent groups (one
// inside the other, or closer than two line distances) become one.
void CPageStructLocalizer::MergeSplittedStaffs() {
  const int tolX = m_scoreRect.Width() / 50 + 1;
  for (auto a = m_staffs.begin(); a != m_staffs.end(); ++a) {
    if (!*a) continue;
    for (auto b = std::next(a); b != m_staffs.end(); ++b) {
      StaffData *A = *a, *B = *b;
      if (!B || std::abs(A->rect.left - B->rect.left) > tolX) continue;
      A->SortLines();
      B->SortLines();
      const bool inside = (A->rect.top >= B->rect.top && A->rect.bottom <= B->rect.bottom) ||
                          (B->rect.top >= A->rect.top && B->rect.bottom <= A->rect.bottom);
      bool close = false;
      if (!inside) {
        int dA = 0, dB = 0, mx;
        if (A->LineCount() > 1) A->GetMinMaxDistances(dA, mx);
        if (B->LineCount() > 1) B->GetMinMaxDistances(dB, mx);
        // The smaller spacing decides, or the only one known when the other staff has a single
        // line. Two single lines give 0 and are not joined for being close.
        const int d = dA > 0 && dB > 0 ? std::min(dA, dB) : std::max(dA, dB);
        const StaffData* upper = A->GetTopLineY() <= B->GetTopLineY() ? A : B;
        const StaffData* lower = upper == A ? B : A;
        const int gap = lower->GetTopLineY() - upper->GetBottomLineY();
        close = d > 0 && gap < 2 * d;
      }
      if (!inside && !close) continue;
      // The merged staff starts at the further left edge of the two, the one more to the right,
      // and ends at the wider right edge. SetRect then trims the lines to it.
      const CRect r(std::max(A->rect.left, B->rect.left), std::min(A->rect.top, B->rect.top),
                    std::max(A->rect.right, B->rect.right), std::max(A->rect.bottom, B->rect.bottom));
      A->MergeWith(B);
      A->SetRect(r);
      delete B;
      *b = nullptr;
    }
  }
  m_staffs.remove_if(RemoveNullStaffs);
}

bool CPageStructLocalizer::StaffsSorter1(const StaffData* a, const StaffData* b) {
  if (a->numStaffsAbove != b->numStaffsAbove) return a->numStaffsAbove < b->numStaffsAbove;
  return a->rect.left < b->rect.left;
}

bool CPageStructLocalizer::StaffsSorter2(const StaffData* a, const StaffData* b) {
  if (a->group != b->group) return a->group < b->group;
  if (a->numStaffsAbove != b->numStaffsAbove) return a->numStaffsAbove < b->numStaffsAbove;
  return a->rect.left < b->rect.left;
}

void CPageStructLocalizer::SortStaffs() {
  // Two sorts are needed: groups are formed by walking the staffs from top to bottom, and the
  // second sort then makes each group contiguous, as SetupBrokenSystemInfo expects.
  CalculateNumStaffsUnder();
  m_staffs.sort(StaffsSorter1);
  CalculateStaffsGroups();
  m_staffs.sort(StaffsSorter2);
}

void CPageStructLocalizer::CalculateNumStaffsUnder() {
  for (StaffData* s : m_staffs) {
    s->numStaffsAbove = 0;
    // Only staffs that end at or above this one's top are counted, so two halves side by side
    // below the same staffs get equal counts and are ordered by their left edges.
    for (StaffData* o : m_staffs)
      if (o != s && o->rect.bottom <= s->rect.top) ++s->numStaffsAbove;
  }
}

// Staffs of like width and ends form groups; a group that starts right of
// the previous group's end is the right half of a broken system.
void CPageStructLocalizer::CalculateStaffsGroups() {
  const int tol = m_scoreRect.Width() / 10;
  struct Group {
    CRect rect;
    int marks;
  };
  std::vector<Group> groups;
  int current = -1, previous = -1;
  auto like = [&](const CRect& g, const CRect& r) {
    return std::abs(g.Width() - r.Width()) < tol && std::abs(g.left - r.left) < tol &&
           std::abs(g.right - r.right) < tol;
  };
  std::vector<int> of;
  for (StaffData* s : m_staffs) {
    if (current >= 0 && like(groups[size_t(current)].rect, s->rect)) {
      groups[size_t(current)].rect = Union(groups[size_t(current)].rect, s->rect);
    } else if (previous >= 0 && like(groups[size_t(previous)].rect, s->rect)) {
      groups[size_t(previous)].rect = Union(groups[size_t(previous)].rect, s->rect);
      // Swapping lets the two halves of a broken system alternate: left, right, left, right yields
      // groups 0, 1, 0, 1 instead of four groups.
      std::swap(current, previous);
    } else {
      groups.push_back({s->rect, 0});
      previous = current;
      current = int(groups.size()) - 1;
      if (previous >= 0 && groups[size_t(current)].rect.left >= groups[size_t(previous)].rect.right) {
        // Bit 16 marks the right half and bit 1 the left; a group can carry both if another one
        // begins to its right.
        groups[size_t(current)].marks |= 16;
        groups[size_t(previous)].marks |= 1;
      } else {
        // The older group is closed when the new one does not lie beside it, so a later staff of
        // the same shape starts a fresh group.
        previous = -1;
      }
    }
    of.push_back(current);
  }
  size_t i = 0;
  for (StaffData* s : m_staffs) {
    s->group = of[i++];
    s->flags = groups[size_t(s->group)].marks;
  }
}

void CPageStructLocalizer::CalculateAvgStaffLineDistance() {
  long sum = 0, weight = 0;
  for (StaffData* s : m_staffs)
    if (s->LineCount() >= 2) {
      // Weighted by the number of gaps: a five-line staff spaced 10 and a two-line staff spaced 20
      // give (40 + 20) / 5 = 12. Without a staff of two lines the value is 20.
      sum += long(s->LineCount() - 1) * s->GetAvgDistances();
      weight += s->LineCount() - 1;
    }
  m_avgDist = weight > 0 ? int(std::lround(double(sum) / double(weight))) : 20;
}

void CPageStructLocalizer::RemoveIncorrectStaffsFinal() {
  for (StaffData*& s : m_staffs) {
    if (s->LineCount() != 1) continue;
    // Single lines within 4 pixels of the score area's top or bottom are dropped without looking
    // for notes on them.
    const bool atEdge =
        std::abs(s->rect.top - m_scoreRect.top) < 5 || std::abs(s->rect.bottom - m_scoreRect.bottom) < 5;
    if (atEdge || !VerifySingleLineStaff(s)) {
      delete s;
      s = nullptr;
    }
  }
  m_staffs.remove_if(RemoveNullStaffs);
}

// A single line is a staff when something stands on it (stems, noteheads).
bool CPageStructLocalizer::VerifySingleLineStaff(StaffData* staff) {
  const int d = m_avgDist;
  for (LinesData* l : staff->lines)
    for (const CRect& p : l->rects) {
      int16_t* c = nullptr;
      // Looks at the d rows above the piece, widened by d to both sides. With d = 20 one column of
      // at least 11 black pixels is enough.
      const int n = ColumnProjection(CRect(p.left - d, p.top - d, p.right + d, p.top), 7, c);
      for (int i = 0; i < n; ++i)
        if (c[i] > d / 2) return true;
    }
  return false;
}

void CPageStructLocalizer::SetupBrokenSystemInfo() {
  StaffData* prev = nullptr;
  auto closeGroup = [](StaffData* last) {
    if (last->flags & 1) last->flags |= 4;
    if (last->flags & 16) last->flags |= 64;
  };
  for (StaffData* s : m_staffs) {
    // A change of group number marks a boundary, which works because the staffs were sorted by
    // group. The first staff gains 2 or 32 and the last 4 or 64, so a left half consisting of one
    // staff ends with 1 + 2 + 4 = 7.
    if (!prev || prev->group != s->group) {
      if (s->flags & 1) s->flags |= 2;
      if (s->flags & 16) s->flags |= 32;
      if (prev) closeGroup(prev);
    }
    prev = s;
  }
  if (prev) closeGroup(prev);
}

void CPageStructLocalizer::ImproveStaffsBeginsEnds() {
  for (StaffData* s : m_staffs) ImproveStaffBeginEnd(s);
}

// The staff's ends moved to where its lines' ink starts and stops.
void CPageStructLocalizer::ImproveStaffBeginEnd(StaffData* staff) {
  const CRect r = ClipToPage(staff->rect);
  int16_t* c = nullptr;
  const int w = ColumnProjection(r, 8, c);
  if (w <= 0) return;
  const int n = staff->LineCount();
  int right = r.right, left = r.left;
  // The right end is the last column with more black pixels than the staff has lines. If there is
  // none, the old end stays.
  for (int i = w - 1; i >= 0; --i)
    if (c[i] > n) {
      right = r.left + i + 1;
      break;
    }
  // The left end is sought leftwards from one staff height inside: the first column with fewer
  // pixels than lines lies just outside the staff. Starting there keeps gaps further right from
  // moving the end.
  for (int i = std::min(w - 1, r.Height()); i >= 0; --i)
    if (c[i] < n) {
      left = r.left + i + 1;
      break;
    }
  if (right - left < 2) return;
  staff->SetRect(CRect(left, r.top, right, r.bottom));
  // Trimming may have dropped pieces, so the mean positions are renewed before the page
  // description reads them.
  for (LinesData* l : staff->lines) l->CalculateAvgY();
}

bool CPageStructLocalizer::FillPageDescription(PageDescr* page) {
  if (!page || m_staffs.empty()) return false;
  // Staffs beyond the capacity of the description are left out, which drops the last ones in
  // reading order.
  const int count = std::min(int(m_staffs.size()), kMaxStaves);
  page->staveCount = count;
  page->previousStave = page->currentStave = page->nextStave = 0;
  page->skew = 0;
  page->current = &page->stave[0];
  int i = 0;
  for (StaffData* s : m_staffs) {
    if (i >= count) break;
    FillStaveDescr(s, &page->stave[i++], m_avgDist);
  }
  return true;
}

void CPageStructLocalizer::FillStaveDescr(StaffData* staff, StaveDescr* stave, int avgDist) {
  std::memset(stave, 0, sizeof *stave);
  staff->SortLines();
  const int lines = std::min(staff->LineCount(), kMaxCutLines);
  stave->w[StaveDescr::kLineThickness] = staff->GetLineThickness();
  stave->w[StaveDescr::kDrift] = 0;
  stave->w[StaveDescr::kSpacing] = avgDist;
  stave->w[StaveDescr::kLeftX] = staff->rect.left;
  stave->w[StaveDescr::kRightX] = staff->rect.right;
  stave->w[StaveDescr::kCutCount] = kMaxCuts;
  stave->w[StaveDescr::kBroken] = staff->flags;
  const int width = staff->rect.Width();
  for (int k = 0; k < kMaxCuts; ++k) {
    // Cuts are an eighth of the width apart: a staff from 100 to 900 has them at 100, 200, 300 and
    // so on.
    stave->cut[k].x = staff->rect.left + k * width / 8;
    stave->cut[k].lineCount = lines;
    stave->cut[k].spacing = avgDist;
  }
  int j = 0;
  for (LinesData* l : staff->lines) {
    if (j >= lines) break;
    FillStaffCuts(j++, stave, l);
  }
  if (lines >= 2) {
    long sum = 0;
    for (int k = 0; k < kMaxCuts; ++k)
      for (int m = 1; m < lines; ++m) sum += stave->cut[k].y[m] - stave->cut[k].y[m - 1];
    // Replaces the page average with this staff's own mean gap over its cuts, so it has to follow
    // FillStaffCuts. A one-line staff keeps the page value.
    stave->w[StaveDescr::kSpacing] = int(sum / ((lines - 1) * kMaxCuts));
  }
}

// The line's y at each cut, along the polyline through its pieces' centres.
void CPageStructLocalizer::FillStaffCuts(int line, StaveDescr* stave, LinesData* data) {
  // A line without pieces leaves its cut positions at the 0 written by memset.
  if (data->rects.empty()) return;
  std::vector<CPoint> pts;
  const CRect& first = data->rects.front();
  pts.emplace_back(first.left, (first.top + first.bottom) / 2);
  for (auto it = data->rects.begin(); std::next(it) != data->rects.end(); ++it) {
    const CRect &a = *it, &b = *std::next(it);
    // Neighbouring pieces meet halfway: one ending at x 50 on rows 10 to 13 and one starting at 60
    // on rows 12 to 15 give the point (55, 12).
    pts.emplace_back((a.right + b.left) / 2, (a.top + a.bottom + b.top + b.bottom) / 4);
  }
  const CRect& last = data->rects.back();
  pts.emplace_back(last.right, (last.top + last.bottom) / 2);
  for (int k = 0; k < kMaxCuts; ++k) {
    const int x = stave->cut[k].x;
    // Cuts beyond the last point keep its y, as those before the first point take the first y; the
    // line is not extrapolated.
    int y = pts.back().y;
    if (x <= pts.front().x) {
      y = pts.front().y;
    } else {
      for (size_t i = 1; i < pts.size(); ++i)
        if (x <= pts[i].x) {
          const CPoint &a = pts[i - 1], &b = pts[i];
          // Linear interpolation between the two points; equal x values take b.y, which avoids a
          // division by zero.
          y = b.x == a.x ? b.y : a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
          break;
        }
    }
    stave->cut[k].y[line] = y;
  }
}

// ---- The page stage ----

int16_t CRecogRoutines::GetPageStruct_NonStandard() {
  CPageStructLocalizer localizer(&m_rle, &m_page);
  const bool found = localizer.Localize();
  if (found && m_pageDescr) {
    // The description has to be filled before the localizer goes out of scope and frees its
    // staffs. It also sets the skew to 0, so the corrected value is stored afterwards.
    localizer.FillPageDescription(m_pageDescr);
    m_pageDescr->skew = CorrectImageSkew();
    GetSystems();
  }
  return int16_t(found ? 1 : 0);
}
