/*
 * Builds tuplet brackets out of left and right halves, reads the number between them and hands the
 * result to the score creator. Halves are joined either with another half tuplet or with a line
 * found by walking the page rows beside them; in both cases the join stands only if a number can
 * be read in the gap. Number reading tries the characters and digits the reader already holds,
 * then rectangles cut from the ink of the run-length page. Rectangles already read are kept in a
 * list shared by the nested searches, so the same cut is not read twice. Rectangle edges follow
 * the half-open rule, with right and bottom outside.
 */
#include "recognition/localizers/CTuplet.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>

#include "recognition/driver/CLocScoreCreator.h"
#include "recognition/driver/CRLE.h"
#include "recognition/localizers/CLocArches.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CLocStave.h"
#include "recognition/localizers/CLocStaveParams.h"

namespace {

// An edge of a number rectangle not found yet.
constexpr int kUnset = INT_MIN;

// A stretch of one colour in a row or column. An empty run means the probe was off the page, so
// callers must test empty() before they step on to its end.
struct Run {
  int start, end;  // [start, end)
  bool black;
  bool empty() const { return start >= end; }
  int width() const { return end - start; }
};

// The run of row y through column x; outside the page an empty paper run.
Run TupletRowRunOf(const CRLE& rle, int x, int y) {
  const int w = rle.PageWidth(), h = rle.PageHeight();
  if (x < 0 || x >= w || y < 0 || y >= h) return Run{x, x, false};
  // The start is passed in as the probe position and comes back as the start of the run; colour 0
  // is ink. Coordinates go through 16 bits here, so page positions must fit in that range.
  int16_t s = int16_t(x), e = 0;
  const int colour = rle.GetXSectionForPoint(&s, &e, y);
  if (s >= e) return Run{s, w, false};  // beyond the row's last ink
  return Run{s, e, colour == 0};
}

// The run of column x through row y.
Run TupletColRunOf(const CRLE& rle, int x, int y) {
  const int w = rle.PageWidth(), h = rle.PageHeight();
  if (x < 0 || x >= w || y < 0 || y >= h) return Run{y, y, false};
  int16_t s = int16_t(y), e = 0;
  const int colour = rle.GetYSectionForPoint(x, &s, &e);
  // An end not past the start means no further ink below, and the paper is stretched to the page
  // bottom so that the run still contains the probe and is not taken for off-page.
  if (s >= e) return Run{s, h, false};
  return Run{s, e, colour == 0};
}

// An empty rectangle counts as 0, which lets callers use the area as a guard before they divide by
// it.
long TupletArea(const CRect& r) { return r.IsRectEmpty() ? 0 : long(r.Width()) * long(r.Height()); }

long Overlap(const CRect& a, const CRect& b) {
  CRect i(0, 0, 0, 0);
  return i.IntersectRect(&a, &b) ? TupletArea(i) : 0;
}

CRect ToCRect(const varnok::Rect& r) { return CRect(r.x, r.y, r.x + r.width, r.y + r.height); }
// A rectangle with crossed edges becomes one of zero size rather than one of negative size.
varnok::Rect ToLib(const CRect& r) {
  return varnok::Rect(r.left, r.top, std::max(0, int(r.right - r.left)), std::max(0, int(r.bottom - r.top)));
}

// False while either side is still kUnset, which happens when the accepted rows were all staff
// line or too wide to set both edges.
bool HasEdges(const CRect& r) { return r.left != kUnset && r.right != kUnset && r.left < r.right && r.top < r.bottom; }

// Row y holds one black run over the whole of [left, right).
bool RowCovered(const CRLE& rle, int left, int right, int y) {
  const Run run = TupletRowRunOf(rle, left, y);
  return run.black && run.start <= left && run.end >= right;
}

// One staff line's thickness of the stave.
int LineThickness(const CLocStaveParams& params) {
  // The stave's thickness value is shared out over the lines of its first cut by integer division.
  // Without a description or lines the result is 0, and since InflateNumberRect asks for a
  // distance strictly below it, no run is then taken for a staff line.
  const StaveDescr* s = params.GetStaveDescr();
  const int n = s ? std::min<int>(s->cut[0].lineCount, kMaxCutLines) : 0;
  return n > 0 ? params.GetLineThickness() / n : 0;
}

}  // namespace

CTuplet::CTuplet(CRLE* rle, CLocPage* page) : m_rle(rle), m_page(page) {}

// The run-length page pointer is not among the copied fields; the target keeps the one it was
// constructed with. A number below 2 is stored as 3, the same default
// RecognizeHalfHorizontalTuplet uses.
CTuplet& CTuplet::operator=(const CTuplet& o) {
  if (this == &o) return *this;
  m_direction = o.m_direction;
  m_stave = o.m_stave;
  m_rect = o.m_rect;
  m_left = o.m_left;
  m_right = o.m_right;
  m_arches = o.m_arches;
  m_page = o.m_page;
  m_number = o.m_number < 2 ? 3 : o.m_number;
  m_numberRect = o.m_numberRect;
  m_source = o.m_source;
  return *this;
}

// The whole rectangle grows in height to cover the new half, but its left edge is replaced, not
// widened. The right edge stays, so a right half set earlier keeps its place.
void CTuplet::SetLeftRect(const CRect& r) {
  m_left = r;
  if (m_rect.IsRectEmpty()) {
    m_rect = r;
  } else {
    m_rect.top = std::min(m_rect.top, r.top);
    m_rect.bottom = std::max(m_rect.bottom, r.bottom);
    m_rect.left = r.left;
  }
}

// Mirror of SetLeftRect: heights are merged, the right edge is replaced and the left edge stays.
void CTuplet::SetRightRect(const CRect& r) {
  m_right = r;
  if (m_rect.IsRectEmpty()) {
    m_rect = r;
  } else {
    m_rect.top = std::min(m_rect.top, r.top);
    m_rect.bottom = std::max(m_rect.bottom, r.bottom);
    m_rect.right = r.right;
  }
}

// The rectangle may stick out of the bracket by up to 10 pixels on each side; an incomplete tuplet
// contains nothing.
bool CTuplet::IsTuplet(const CRect& r) const {
  if (!IsComplete()) return false;
  return r.left >= m_rect.left - 10 && r.right <= m_rect.right + 10 && r.top >= m_rect.top - 10 &&
         r.bottom <= m_rect.bottom + 10;
}

// Unlike IsTuplet this needs only contact, touching edges included, and also works for a single
// half.
bool CTuplet::IsPartOfTuplet(const CRect& r) const {
  return r.left <= m_rect.right && m_rect.left <= r.right && r.top <= m_rect.bottom && m_rect.top <= r.bottom;
}

bool CTuplet::IsTupletNumber(const CRect& r) const {
  const long a = TupletArea(r);
  if (a <= 0 || TupletArea(m_numberRect) <= 0) return false;
  // At least 65% of r must lie on the number, measured in thousandths. With r of 200 pixels, an
  // overlap of 130 gives 650 and passes, while 129 gives 645 and fails.
  return Overlap(r, m_numberRect) * 1000 / a > 649;
}

void CTuplet::SetStave(int s) {
  const int count = m_page ? m_page->GetStaveCount() : 0;
  // The index is clamped to the page's staves; without a page or staves the inner minimum is -1
  // and the result becomes 0.
  m_stave = std::max(0, std::min(s, count - 1));
}

// The area where the number is looked for: twice the bracket's height, centred on its top edge, or
// on its bottom edge for a positive direction. A complete tuplet ignores the width and uses the
// gap between its halves; a single half needs a positive width, measured outwards from its open
// side, or the answer is empty.
CRect CTuplet::CalculateTriRect(int width) const {
  const int h = m_rect.Height();
  const int yl = m_direction <= 0 ? m_rect.top : m_rect.bottom;
  if (IsComplete()) return CRect(m_left.right + 1, yl - h, m_right.left, yl + h);
  if (width > 0) {
    if (!m_left.IsRectEmpty()) return CRect(m_left.right + 1, yl - h, m_left.right + 1 + width, yl + h);
    if (!m_right.IsRectEmpty()) return CRect(m_right.left - width, yl - h, m_right.left, yl + h);
  }
  return CRect(0, 0, 0, 0);
}

// Finds the column in [x0, x1) whose ink reaches farthest from row y, which is where the hook
// leaves the line. With y = 50 and ink in rows 48 to 60, the reach is 2 up and 10 down, so length
// becomes 10 and down stays true. If nothing reaches beyond the row, length is 0 and x0 is
// returned.
int CTuplet::FindBrace(const CRLE& rle, int x0, int x1, int y, int& length, bool& down) {
  length = 0;
  down = true;
  int result = x0;
  for (int x = x0; x < x1; ++x) {
    int top = y, bottom = y;
    const Run v = TupletColRunOf(rle, x, y);
    if (v.black) {
      top = v.start;
      bottom = v.end - 1;
      // A hook drawn with a slant continues in a neighbouring column.
      for (int nx : {x - 1, x + 1}) {
        if (nx < x0 || nx >= x1) continue;
        // The probe is diagonal, just past the column's end, on the side of the longest hook so
        // far. The second neighbour starts from the extent the first one has already lengthened.
        const Run n = TupletColRunOf(rle, nx, down ? bottom + 1 : top - 1);
        if (n.black) {
          top = std::min(top, n.start);
          bottom = std::max(bottom, n.end - 1);
        }
      }
    }
    // Equal reaches count as downwards, and only a strictly longer one replaces the best, so the
    // leftmost of equal columns wins.
    const int up = y - top, dn = bottom - y;
    if (dn >= up && dn > length) {
      length = dn;
      down = true;
      result = x;
    } else if (up > dn && up > length) {
      length = up;
      down = false;
      result = x;
    }
  }
  return result;
}

// Joins this half with its counterpart when direction, height and distance agree and a number is
// read between them. Only this tuplet changes; the other is just read, and the number goes to the
// caller through the parameters, not into m_number.
bool CTuplet::ConnectTuplets(CTuplet* other, CLocStaveParams* params, int& number, CRect& numberRect) {
  if (!other || !params || m_direction != other->m_direction) return false;
  const CRect& a = m_rect;
  const CRect& b = other->m_rect;
  if (std::abs((a.top + a.bottom) / 2 - (b.top + b.bottom) / 2) >= 2 * params->GetBeamThickness()) return false;
  // Negative when the rectangles overlap sideways, which passes the distance test.
  const int gap = std::max(a.left, b.left) - std::min(a.right, b.right);
  if (gap >= 3 * params->GetHalfNoteWidth()) return false;
  const int acx = (a.left + a.right) / 2, bcx = (b.left + b.right) / 2;
  const CRect before = m_rect;
  bool tookLeft;
  // This half must lack exactly the side the other can supply, and the other's centre must lie on
  // that side; equal centres fit neither case.
  if (m_left.IsRectEmpty() && other->m_right.IsRectEmpty() && bcx < acx) {
    SetLeftRect(other->m_left);
    tookLeft = true;
  } else if (m_right.IsRectEmpty() && other->m_left.IsRectEmpty() && bcx > acx) {
    SetRightRect(other->m_right);
    tookLeft = false;
  } else {
    return false;
  }
  if (!m_arches) return false;
  // The half is set before reading because CalculateTriRect(0) yields an area only for a complete
  // tuplet.
  const int n = m_arches->RecognizeTupletNumber(numberRect, CalculateTriRect(0), m_direction > 0 ? 1 : 0, params, false);
  if (n >= 0) {
    number = n;
    return true;
  }
  // Not joined: the half keeps its own rectangle.
  m_rect = before;
  (tookLeft ? m_left : m_right) = CRect(0, 0, 0, 0);
  return false;
}

// Looks for the missing half as a horizontal line in the rows beside the known one. Each path
// returns true, so a completed bracket is seen in the halves, m_number, m_numberRect and m_source,
// not in the result.
bool CTuplet::RecognizeHalfHorizontalTuplet(CLocArches* arches, CLocStaveParams* params) {
  if (!arches || !params || !m_rle || IsComplete()) return true;
  const int W = params->GetHalfNoteWidth();
  const int width = m_rle->PageWidth();
  auto read = [&](const CRect& area, CRect& found) {
    return arches->RecognizeTupletNumber(found, area, m_direction, params, false);
  };
  // The number's area beside the half, about the half's row, reaches as
  // far about the other half's row where that half's line begins: a
  // bracket that slants with its notes has its number on its course
  // between the two, which the half's row alone may cut through.
  const int h = m_rect.Height();
  // Takes the smallest band covering both rows' surroundings. With h = 10, an area of rows 90 to
  // 110 and the other line at row 120, the result is rows 90 to 130. An empty area is passed on
  // unchanged.
  auto BetweenHalves = [h](CRect area, int otherRow) {
    if (area.IsRectEmpty()) return area;
    area.top = std::min<int>(area.top, otherRow - h);
    area.bottom = std::max<int>(area.bottom, otherRow + h);
    return area;
  };
  // Every row of the part is walked, its bottom row included: a half under
  // the notes has its hook rising from its line, so its part ends on the
  // line's row, and the other half continues that row (or, slanting with
  // the notes, begins a step of its line there).
  if (!m_left.IsRectEmpty()) {
    for (int y = m_left.top; y <= m_left.bottom; ++y) {
      int x = m_left.right + 1;
      // The search starts just outside the half and gives up 10 half-note widths away from it.
      while (x < width && x - m_left.right <= 10 * W) {
        const CLocArches::Run run = arches->RowRun(x, y);
        if (run.empty()) break;
        // A row holds only a step of a line that slants with its notes:
        // the line is followed to its ends before its length is measured.
        CRect line(run.start, y, run.end, y);
        CPoint start(0, 0);
        if (run.black) arches->HorizontalLine(line, false, &start, nullptr);
        if (run.black && line.Width() > W) {
          CRect found(0, 0, 0, 0);
          // The width is chosen so that the area ends where the line begins: with the half's right
          // edge at 100 and the line starting at 160, it is 59, giving columns 101 to 160.
          const int n = read(BetweenHalves(CalculateTriRect(line.left - 1 - m_left.right), start.y), found);
          if (n >= 0) {
            // The new half takes the known half's rows, so the bracket's height does not change
            // even if the line slants.
            SetRightRect(CRect(line.left - 1, m_left.top, line.right, m_left.bottom));
            m_number = n < 2 ? 3 : n;
            m_numberRect = found;
            m_source = kBracket;
            return true;
          }
          // The first long enough line decides the row; if no number precedes it, the walk goes on
          // with the next row.
          break;
        }
        x = run.end;
      }
    }
  } else if (!m_right.IsRectEmpty()) {
    for (int y = m_right.top; y <= m_right.bottom; ++y) {
      int x = m_right.left - 1;
      while (x >= 0) {
        const CLocArches::Run run = arches->RowRun(x, y);
        if (run.empty() || m_right.left - run.end > 10 * W) break;
        CRect line(run.start, y, run.end, y);
        CPoint end(0, 0);
        if (run.black) arches->HorizontalLine(line, false, nullptr, &end);
        if (run.black && line.Width() > W) {
          CRect found(0, 0, 0, 0);
          // With the half starting at 200 and the line ending at 150, the width is 50 and the area
          // covers columns 150 to 200.
          const int n = read(BetweenHalves(CalculateTriRect(m_right.left - line.right), end.y - 1), found);
          if (n >= 0) {
            SetLeftRect(CRect(line.left, m_right.top, line.right, m_right.bottom));
            m_number = n < 2 ? 3 : n;
            m_numberRect = found;
            m_source = kBracket;
            return true;
          }
          break;
        }
        x = run.start - 1;
      }
    }
  }
  return true;
}

// Number reading.

int CTuplet::RecognizedCharToNumber(char c) {
  // The letter O, large or small, is read as the digit 0.
  if (c >= '0' && c <= '9') return c - '0';
  if (c == 'O' || c == 'o') return 0;
  return -1;
}

bool CTuplet::IsNumberShaped(const ITupletNumberReader::TChar& c) {
  // Counts the leading digits, because the allowed width grows with them: a box 30 wide and 20
  // high passes for two digits (limit 40) but not for one (limit 20).
  int digits = 0;
  while (size_t(digits) < c.text.size() && RecognizedCharToNumber(c.text[size_t(digits)]) >= 0) ++digits;
  return c.rect.Height() > 0 && int64_t(c.rect.Width()) <= int64_t(c.rect.Height()) * std::max(digits, 1);
}

int CTuplet::FindNumberInTextRecogResults(const ITupletNumberReader* reader, CRect& r) {
  if (!reader) return -1;
  std::vector<ITupletNumberReader::TChar> chars;
  reader->GetPageCharacters(chars);
  for (const auto& c : chars) {
    if (c.text.empty()) continue;
    const int v = RecognizedCharToNumber(c.text[0]);
    // Any overlap with r is enough here, and the first matching character in the reader's order
    // wins. r is replaced by that character's box only on success.
    if (v < 0 || !IsNumberShaped(c) || Overlap(c.rect, r) <= 0) continue;
    r = c.rect;
    return v;
  }
  return -1;
}

int CTuplet::FindNumberInSingleDigits(const std::vector<ITupletNumberReader::TDigit>& digits, CRect& r) {
  for (const auto& d : digits) {
    const CRect dr = ToCRect(d.rect);
    // Measuring against the smaller area lets a small digit inside a large search area count
    // fully. A digit of 200 pixels with 100 of them inside gives 500 and is refused; 120 inside
    // gives 600 and is taken.
    const long smaller = std::min(TupletArea(dr), TupletArea(r));
    if (smaller <= 0) continue;
    if (Overlap(dr, r) * 1000 / smaller > 599) {
      r = dr;
      return d.value;
    }
  }
  return -1;
}

// Gives the ink run at x, or the one bordering the paper gap around x on its nearer side. Only the
// bounds l and r are written, and only on success.
bool CTuplet::FindNearestBlackLine(const CRLE& rle, int x, int y, int& l, int& r) {
  const Run run = TupletRowRunOf(rle, x, y);
  if (run.empty()) return false;
  if (run.black) {
    l = run.start;
    r = run.end;
    return true;
  }
  const int gl = run.start, gr = run.end;
  // Distances are to the nearest ink pixel on each side, with ties going right. For a gap of [10,
  // 20), x = 14 is 5 from the left ink and 6 from the right and goes left; x = 15 goes right.
  if (x - gl + 1 < gr - x && gl - 1 >= 0) {
    const Run before = TupletRowRunOf(rle, gl - 1, y);
    if (!before.black) return false;
    l = before.start;
    r = before.end;
    return true;
  }
  if (gr >= rle.PageWidth()) return false;
  const Run after = TupletRowRunOf(rle, gr, y);
  if (!after.black) return false;
  l = after.start;
  r = after.end;
  return true;
}

// Decides whether row y belongs to the number and widens out by its run [l, r), never past d
// columns. True means the row is accepted, even when neither edge moved.
bool CTuplet::InflateNumberRect(CRect& out, const StaveVCut& cut, int l, int r, int y, int areaL, int areaR, int t,
                                int d) {
  // A staff line through the number is taken without widening.
  if (r - l > d)
    for (int k = 0; k < std::min<int>(cut.lineCount, kMaxCutLines); ++k)
      if (std::abs(cut.y[k] - y) < t) return true;
  const bool startsIn = areaL <= l && l < areaR;
  // A run that starts left of the area counts only if it also ends inside it and is no wider than
  // d, which shuts out long lines entering from the side.
  const bool endsIn = areaL <= r - 1 && r - 1 < areaR && r - l <= d;
  if (!startsIn && !endsIn) return false;
  // The edges are tried one after the other. With d = 34 and out at 100 to 120, a run from 110 to
  // 140 would make 40 columns, so the right edge stays at 120. The right test already uses a left
  // edge moved here.
  if ((out.left == kUnset || l < out.left) && (out.right == kUnset || out.right - l <= d)) out.left = l;
  if ((out.right == kUnset || r > out.right) && (out.left == kUnset || r - out.left <= d)) out.right = r;
  return true;
}

// Grows two pieces from the area's middle row, one down and one up, each skipping rejected rows
// until its first accepted one and ending at the next rejected row.
CRect CTuplet::FindNumberRectBase(const CRect& area, const CRLE& rle, const StaveVCut& cut, int t, int d) {
  const int cx = (area.left + area.right) / 2, cy = (area.top + area.bottom) / 2;
  auto accepts = [&](CRect& out, int y) {
    int l = 0, r = 0;
    return FindNearestBlackLine(rle, cx, y, l, r) && InflateNumberRect(out, cut, l, r, y, area.left, area.right, t, d);
  };
  // Downwards from the middle row.
  CRect down(kUnset, cy, kUnset, area.bottom);
  bool downFound = false;
  for (int y = cy; y < area.bottom; ++y) {
    if (accepts(down, y)) {
      downFound = true;
    } else if (!downFound) {
      down.top = y + 1;
    } else {
      down.bottom = y;
      break;
    }
  }
  // Upwards from the row above it.
  CRect up(kUnset, area.top, kUnset, cy);
  bool upFound = false;
  for (int y = cy - 1; y >= area.top; --y) {
    if (accepts(up, y)) {
      upFound = true;
    } else if (!upFound) {
      up.bottom = y;
    } else {
      up.top = y + 1;
      break;
    }
  }
  downFound = downFound && HasEdges(down);
  upFound = upFound && HasEdges(up);
  // up.bottom is at most the middle row and down.top at least that row, so they are equal only
  // when both pieces touch it and form one shape. Otherwise the taller piece is taken, the upper
  // one on a tie.
  if (downFound && upFound && up.bottom == down.top)
    return CRect(std::min(up.left, down.left), up.top, std::max(up.right, down.right), down.bottom);
  if (upFound && (!downFound || up.Height() >= down.Height())) return up;
  if (downFound) return down;
  return CRect(0, 0, 0, 0);
}

void CTuplet::CorrectNumberRectVertical(const CRect& area, CRect& out, const CRLE& rle, const StaveVCut& cut, int t,
                                        int d) {
  if (out.IsRectEmpty()) return;
  const int cx = (area.left + area.right) / 2;
  int l = 0, r = 0;
  // Only a rectangle that reaches the area's edge can have been cut off there, so only that side
  // is followed beyond the area. Accepted rows may widen it as well.
  if (out.top == area.top)
    while (out.top - 1 >= 0 && FindNearestBlackLine(rle, cx, out.top - 1, l, r) &&
           InflateNumberRect(out, cut, l, r, out.top - 1, area.left, area.right, t, d))
      --out.top;
  if (out.bottom == area.bottom)
    while (out.bottom < rle.PageHeight() && FindNearestBlackLine(rle, cx, out.bottom, l, r) &&
           InflateNumberRect(out, cut, l, r, out.bottom, area.left, area.right, t, d))
      ++out.bottom;
}

void CTuplet::CorrectNumberRectHorizontal(CRect& r, const CRLE& rle, int d) {
  if (r.IsRectEmpty()) return;
  // The probes stay at the original edges while r grows, so each row is tested at the same
  // columns; the limit d applies to the grown width.
  const int L = r.left, R = r.right;
  for (int y = r.top; y < r.bottom; ++y) {
    Run a = TupletRowRunOf(rle, L, y);
    // Paper starting exactly at L means the pixel before it is ink, so the run there is tried
    // instead; the right side does the same at R.
    if (!a.black && !a.empty() && a.start == L && L - 1 >= 0) a = TupletRowRunOf(rle, L - 1, y);
    if (a.black && a.start < r.left && r.right - a.start <= d) r.left = a.start;
    Run b = TupletRowRunOf(rle, R - 1, y);
    if (!b.black && !b.empty() && b.end <= R && b.end < rle.PageWidth()) b = TupletRowRunOf(rle, b.end, y);
    if (b.black && b.end > r.right && b.end - r.left <= d) r.right = b.end;
  }
}

int CTuplet::OcrResultsToNumber(const std::vector<ITupletNumberReader::TChar>& results, const CLocPage& page,
                                CRect& r) {
  for (const auto& c : results) {
    if (c.text.empty()) continue;
    const int v = RecognizedCharToNumber(c.text[0]);
    if (v < 0 || !IsNumberShaped(c)) continue;
    // A number off the page ends the search at once instead of passing on to the next result.
    if (!page.IsWithinPageBoundaries(ToLib(c.rect))) return -1;
    r = c.rect;
    return v;
  }
  return -1;
}

int CTuplet::RecognizeNumberInRect(CRect& r, const ITupletNumberReader& reader, const CLocPage& page,
                                   const CLocStaveParams& params) {
  const int I = params.GetLineDistance();
  // A digit is expected to be one to three line distances high; other cuts are turned away without
  // calling the reader.
  if (r.IsRectEmpty() || r.Height() < I || r.Height() > int(3.0 * I)) return -1;
  std::vector<ITupletNumberReader::TChar> results;
  reader.ReadRect(r, results);
  return OcrResultsToNumber(results, page, r);
}

// Puts an area crossed by the top or bottom stave line wholly outside that line, at the same
// columns. With rows 90 to 110 and the top line at 100, it becomes rows 80 to 100, then climbs
// past rows still fully inked by the line. The top line is tested first.
bool CTuplet::MoveRectOutOfStaff(CRect& out, const CRect& area, const CRLE& rle, const StaveVCut& cut) {
  if (cut.lineCount <= 0) return false;
  const int h = area.Height();
  const int y0 = cut.y[0];
  if (area.top < y0 && y0 < area.bottom) {
    out = CRect(area.left, y0 - h, area.right, y0);
    while (out.top > 0 && RowCovered(rle, out.left, out.right, out.bottom - 1)) out.OffsetRect(0, -1);
    out.top = std::max<int>(out.top, 0);
    return true;
  }
  // The bottom line is index 4, so this side needs a cut of at least five lines.
  if (cut.lineCount >= 5) {
    const int y4 = cut.y[4];
    if (area.top < y4 && y4 < area.bottom) {
      const int last = rle.PageHeight() - 1;
      out = CRect(area.left, y4, area.right, y4 + h);
      while (out.bottom < last && RowCovered(rle, out.left, out.right, out.top)) out.OffsetRect(0, 1);
      out.bottom = std::min<int>(out.bottom, last);
      return true;
    }
  }
  return false;
}

bool CTuplet::IsRectProcessed(const std::list<CRect>& tried, const CRect& r) {
  for (const CRect& c : tried)
    if (c.EqualRect(&r)) return true;
  return false;
}

int CTuplet::ExtendNumber(const ITupletNumberReader& reader, const CRLE& rle, CLocPage& page,
                          const CLocStaveParams& params, CRect& r, int n, std::list<CRect>* tried) {
  // The neighbour digit is sought in a box of the same width, a quarter width away. Both searches
  // are quick, which keeps them from extending in turn.
  const int w = r.Width(), width = rle.PageWidth();
  // A digit before the number makes it its tens.
  const CRect left(r.left - w / 4 - w, r.top, r.left - w / 4, r.bottom);
  if (left.left >= 0 && left.right <= width) {
    CRect found(0, 0, 0, 0);
    const int m = RecognizeNumber(found, reader, rle, page, params, left, true, tried);
    if (m > 0) {
      r.UnionRect(&r, &found);
      return n + 10 * m;
    }
  }
  // A digit after it (never a 0) makes it the tens.
  const CRect right(r.right + w / 4, r.top, r.right + w / 4 + w, r.bottom);
  if (right.left >= 0 && right.right <= width) {
    CRect found(0, 0, 0, 0);
    const int m = RecognizeNumber(found, reader, rle, page, params, right, true, tried);
    if (m > 0) {
      r.UnionRect(&r, &right);
      return 10 * n + m;
    }
  }
  return n;
}

// Works from the cheapest source to the dearest and returns the number or -1. A quick call returns
// the digit without looking for neighbours or moving the area. out is set to the area at the
// start, so it holds a rectangle even after a failure.
int CTuplet::RecognizeNumber(CRect& out, const ITupletNumberReader& reader, const CRLE& rle, CLocPage& page,
                             const CLocStaveParams& params, const CRect& area, bool quick, std::list<CRect>* tried) {
  std::list<CRect> local;
  // A nested call uses the caller's list; only the outermost one makes its own.
  std::list<CRect>& list = tried ? *tried : local;
  out = area;
  // A number that is half covered by a recognised time signature is one of
  // its digits.
  if (!area.IsRectEmpty()) {
    const int64_t size = int64_t(area.Width()) * area.Height();
    if (int64_t(page.m_mgrTimeSign.MaxIntersectionArea(ToVarnokRect(area))) * 1000 / size > 499) return -1;
  }
  // What the page has read already.
  CRect hit = area;
  int n = FindNumberInTextRecogResults(&reader, hit);
  if (n < 0) {
    std::vector<ITupletNumberReader::TDigit> digits;
    reader.GetSingleDigits(digits);
    hit = area;
    n = FindNumberInSingleDigits(digits, hit);
  }
  if (n >= 0) {
    out = hit;
    return quick ? n : ExtendNumber(reader, rle, page, params, out, n, &list);
  }
  // A number rectangle cut out of the page around the area's middle.
  StaveVCut cut{};
  cut.x = (area.left + area.right) / 2;
  if (params.GetStaveDescr() && page.GetStaffCuts()) page.GetStaffCuts()->GetStaveCutForDescr(cut, *params.GetStaveDescr());
  const int d = int(1.7 * params.GetLineDistance());
  const int t = LineThickness(params);
  const CRect base = FindNumberRectBase(area, rle, cut, t, d);
  CRect vertical = base;
  CorrectNumberRectVertical(area, vertical, rle, cut, t, d);
  CRect horizontal = base;
  CorrectNumberRectHorizontal(horizontal, rle, d);
  CRect both(0, 0, 0, 0);
  both.UnionRect(&horizontal, &vertical);
  // Four cuts of the same ink are tried from the plain one to the union of both corrections;
  // duplicates are skipped, and an empty one is turned down by RecognizeNumberInRect.
  for (const CRect& c : {base, vertical, horizontal, both}) {
    if (IsRectProcessed(list, c)) continue;
    list.push_back(c);
    CRect r = c;
    const int m = RecognizeNumberInRect(r, reader, page, params);
    if (m >= 0) {
      out = r;
      return quick ? m : ExtendNumber(reader, rle, page, params, out, m, &list);
    }
  }
  // The area moved off the stave's outer lines.
  CRect moved(0, 0, 0, 0);
  if (!quick && MoveRectOutOfStaff(moved, area, rle, cut) && !moved.EqualRect(&area) && !IsRectProcessed(list, moved)) {
    out = moved;
    // The moved area no longer crosses the line it was moved off, so this search is not repeated
    // endlessly.
    return RecognizeNumber(out, reader, rle, page, params, moved, quick, &list);
  }
  return -1;
}

void CTuplet::InsertToEMF(CLocScoreCreator& creator, int context) {
  if (!m_page) return;
  // An 8 read on an octave line is the line's mark, not a tuplet.
  if (m_number == 8 && m_page->IsAll8(m_numberRect)) return;
  // The creator must be on this tuplet's stave before the insertion, which goes to its current
  // staff.
  if (!creator.SetStaveWithNumber(context, m_stave)) return;
  const CLocStave* stave = static_cast<const CLocPage*>(m_page)->GetLocStave(m_stave);
  const int H = stave ? stave->GetParams().GetStaveHeight() : 0;
  CRect r = m_rect;
  if (m_direction <= 0) {
    // With H = 80, rows 100 to 120 become 100 to 160 here, and 100 to 80 in the other direction.
    r.bottom += H / 2;
  } else {
    r.NormalizeRect();
    // A bracket lower than half a stave ends upside down: the creator
    // places that tuplet's number the other way.
    r.bottom -= H / 2;
  }
  creator.InsertTupletToCurrentStaff(context, r, m_number);
}

// Both conditions are strict: the run must be longer than minLength and nearer than tolerance to
// one of the cut's lines.
bool CTuplet::IsStaffLine(const StaveVCut& cut, int x0, int x1, int y, int tolerance, int minLength) {
  if (x1 - x0 <= minLength) return false;
  for (int k = 0; k < std::min<int>(cut.lineCount, kMaxCutLines); ++k)
    if (std::abs(cut.y[k] - y) < tolerance) return true;
  return false;
}

// Trims r to its longest block of consecutive rows whose run at the left edge ends inside it. If
// rows 10 to 13 and 15 to 22 qualify, r becomes 15 to 23. With no such row r is unchanged.
void CTuplet::GetBiggestPart(const CRLE& rle, CRect& r) {
  int bestTop = 0, bestLength = 0, top = 0, length = 0;
  for (int y = r.top; y < r.bottom; ++y) {
    const Run run = TupletRowRunOf(rle, r.left, y);
    // Ink may end flush with the right edge, but paper must end before it, so that ink follows
    // within r.
    const bool inside = run.black ? run.end - 1 < r.right : (!run.empty() && run.end < r.right && run.end < rle.PageWidth());
    if (inside) {
      if (length == 0) top = y;
      // Only a longer block replaces the best, so the upper of two equal ones stays.
      if (++length > bestLength) {
        bestLength = length;
        bestTop = top;
      }
    } else {
      length = 0;
    }
  }
  if (bestLength > 0) {
    r.top = bestTop;
    r.bottom = bestTop + bestLength;
  }
}
