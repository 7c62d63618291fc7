#include "recognition/localizers/CLocLongPedal.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "recognition/driver/CRLE.h"
#include "recognition/driver/PageRecords.h"
#include "recognition/localizers/CLocStaveParams.h"

CLocLongPedal::CLocLongPedal(CRLE& rle, CLocStaveParams& params) : m_rle(rle), m_params(params) {}

int CLocLongPedal::Width() const { return m_params.GetTiff() ? m_params.GetTiff()->width : 0; }
int CLocLongPedal::Height() const { return m_rle.PageHeight(); }

CLocLongPedal::Run CLocLongPedal::RowRun(int x, int y) const {
  Run r;
  if (y < 0 || y >= Height()) return r;
  int16_t a = int16_t(std::clamp(x, -1, 32000)), b = 0;
  const int colour = m_rle.GetXSectionForPoint(&a, &b, y);
  r.start = a;
  r.end = b;
  r.ink = colour == 0 && b > a;
  return r;
}

CLocLongPedal::Run CLocLongPedal::ColRun(int x, int y) const {
  Run r;
  if (x < 0 || x >= Width()) return r;
  int16_t a = int16_t(std::clamp(y, -1, 32000)), b = 0;
  const int colour = m_rle.GetYSectionForPoint(x, &a, &b);
  r.start = a;
  r.end = b;
  r.ink = colour == 0 && b > a;
  return r;
}

void CLocLongPedal::SetTolerance() {
  const StaveDescr* s = m_params.GetStaveDescr();
  const int lines = s ? s->cut[0].lineCount : 0;
  m_tolerance = lines > 0 ? int(s->w[StaveDescr::kLineThickness] * 2.5 / lines) : 0;
}

bool CLocLongPedal::BottomLineAt(int x, int& y) const {
  const StaveDescr* s = m_params.GetStaveDescr();
  if (!s || s->cut[0].lineCount <= 0) return false;
  PageDescr* none = nullptr;
  const CStaffCuts cuts(none);
  StaveVCut cut{};
  cut.x = x;
  cuts.GetStaveCutForDescr(cut, *s);
  const int lines = std::clamp(cut.lineCount, 1, kMaxCutLines);
  y = cut.y[lines - 1];
  return true;
}

bool CLocLongPedal::CheckPosition() const {
  int y = 0;
  return BottomLineAt((m_candidate.left + m_candidate.right) / 2, y) && y < m_candidate.top;
}

double CLocLongPedal::RateLine() {
  const double d = m_params.GetLineDistance();
  if (d <= 0) return 0;
  // 1. The line's thickness at the candidate's centre column.
  const int x = (m_candidate.left + m_candidate.right) / 2;
  const int bottom = m_candidate.bottom - 1;
  if (bottom < 0 || bottom >= Height()) return 0;
  Run run = ColRun(x, bottom);
  if (!run.ink) {
    if (run.Length() == 0) return 0;
    const bool above = std::abs(bottom - run.start) < std::abs(run.end - bottom);
    const int row = above ? run.start - 1 : run.end;
    if (row < 0 || row >= Height()) return 0;
    run = ColRun(x, row);
    if (!run.ink) return 0;
  }
  // The ink next to a candidate of paper may be the stave's own bottom line
  // (with the barlines rising from it at the system's ends): no pedal line.
  int line = 0;
  const StaveDescr* s = m_params.GetStaveDescr();
  if (s && BottomLineAt(x, line) &&
      run.start <= line + std::max(1, s->w[StaveDescr::kLineThickness] / std::max(1, int(s->cut[0].lineCount))))
    return 0;
  // 2. and 3. The line's extent over its rows; the row with the longest run.
  m_found = CRect(x, run.start, x, run.end);
  int bestRow = run.start, bestLength = -1;
  for (int y = run.start; y < run.end; ++y) {
    const Run h = RowRun(x, y);
    if (!h.ink) continue;
    m_found.left = std::min<int>(m_found.left, h.start);
    m_found.right = std::max<int>(m_found.right, h.end);
    if (h.Length() > bestLength) {
      bestLength = h.Length();
      bestRow = y;
    }
  }
  // 4. The columns that are thin there and stay inside the line's band.
  const int width = m_found.Width();
  if (width <= 0) return 0;
  int count = 0;
  for (int c = m_found.left; c < m_found.right; ++c) {
    const Run v = ColRun(c, bestRow);
    if (v.ink && v.Length() <= m_tolerance && v.end - m_found.top <= m_tolerance &&
        m_found.bottom - v.start <= m_tolerance)
      ++count;
  }
  // 5. count / (4 d), at most 1.
  return std::min(1.0, (0.25 * width / d) * (double(count) / width));
}

double CLocLongPedal::RateEnding(long& x, Ending& kind, Direction direction) {
  // 1. The line's run on its centre row, the paper beyond it on this side
  // and the limit where that paper ends.
  const int xm = (m_line.left + m_line.right) / 2, ym = (m_line.top + m_line.bottom) / 2;
  const Run line = RowRun(xm, ym);
  if (!line.ink) return 0;
  const int beyond = direction == kLeft ? line.start - 1 : line.end;
  if (beyond < 0 || beyond >= Width()) return 0;
  const Run gap = RowRun(beyond, ym);
  if (gap.ink) return 0;
  const long limit = direction == kLeft ? gap.start - 1 : gap.end;
  // 2. The walk outwards along the ink through the middle of the span before.
  const long start = x;
  int spanTop = m_line.top, spanBottom = m_line.top;
  int lo = m_line.top, hi = m_line.top;
  int covered = 0;
  bool firstWhite = false;
  while (x != limit) {
    const Run v = ColRun(int(x), (spanTop + spanBottom) / 2);
    if (!v.ink) {
      firstWhite = covered == 0;
      break;
    }
    lo = std::min(lo, v.start);
    hi = std::max(hi, v.end);
    spanTop = v.start;
    spanBottom = v.end;
    ++covered;
    x += direction;
  }
  // 3. Ink reaching below the line: not a pedal's end.
  if (hi > m_found.bottom) {
    x = start;
    return 0;
  }
  // 4. Nothing beyond the line: a plain end.
  if (firstWhite) {
    kind = kPlain;
    return 1;
  }
  // 5. A notch runs up to the next segment; a hook rises within a few
  // columns; a flat end stays inside the line's band.
  x -= direction;
  const bool toLimit = x + direction == limit;
  if (lo < ym && toLimit && !(hi + m_tolerance < ym) && !(hi - lo <= m_tolerance)) {
    kind = kNotch;
    if (direction == kRight) ++x;
  } else if (covered < m_tolerance && hi - lo > m_tolerance) {
    kind = kHook;
    if (direction == kRight) ++x;
  } else if (!toLimit && hi - lo <= m_tolerance) {
    kind = kPlain;
    return 1;
  } else {
    return 0;
  }
  // 6. The end's height belongs to the mark.
  m_found.top = std::min<int>(m_found.top, lo);
  m_found.bottom = std::max<int>(m_found.bottom, hi);
  return 1;
}

double CLocLongPedal::RateShape(bool simple) {
  const double s = RateLine();
  m_line = m_found;
  if (simple) {
    m_left = m_right = kPlain;
    return s;
  }
  long left = m_found.left;
  const double l = RateEnding(left, m_left, kLeft);
  m_found.left = int(left);
  long right = m_found.right - 1;
  const double r = RateEnding(right, m_right, kRight);
  m_found.right = int(right) + 1;
  return 0.25 * r + 0.5 * s + 0.25 * l;
}

bool CLocLongPedal::RecognizeSimpleLine(const CRect& rect) {
  m_candidate = rect;
  if (!CheckPosition()) return false;
  SetTolerance();
  return RateShape(true) > 0.2;
}

bool CLocLongPedal::RecognizeAndOffset(const CRect& rect, bool left, bool right) {
  m_candidate = rect;
  if (!CheckPosition()) return false;
  SetTolerance();
  if (RateShape(false) < 0.875) return false;
  const Ending ownLeft = m_left, ownRight = m_right;
  if (left && ownLeft == kNotch) OffsetSymbol(kLeft);
  if (right && ownRight == kNotch) OffsetSymbol(kRight);
  // The endings are this segment's, whatever the segments beyond had.
  m_left = ownLeft;
  m_right = ownRight;
  return true;
}

void CLocLongPedal::OffsetSymbol(Direction direction) {
  const int ym = (m_line.top + m_line.bottom) / 2;
  const Run next = RowRun(direction == kLeft ? m_found.left - 1 : m_found.right, ym);
  if (!next.ink) return;
  const CRect savedFound = m_found, savedLine = m_line;
  const CRect segment(next.start, m_found.top, next.end, m_found.bottom);
  if (!RecognizeAndOffset(segment, direction == kLeft, direction == kRight) && !RecognizeSimpleLine(segment)) {
    m_found = savedFound;
    m_line = savedLine;
    return;
  }
  const int notch =
      direction == kLeft ? (m_found.right + savedFound.left) / 2 : (savedFound.right + m_found.left) / 2;
  m_notches.push_back(notch);
  // The segment's own centre row stays the line's.
  m_line = savedLine;
  m_found = CRect(std::min(m_found.left, savedFound.left), std::min(m_found.top, savedFound.top),
                  std::max(m_found.right, savedFound.right), std::max(m_found.bottom, savedFound.bottom));
}

bool CLocLongPedal::Recognize(const CRect& rect) {
  m_notches.clear();
  if (!RecognizeAndOffset(rect, true, true)) return false;
  return !(m_left == kPlain && m_right == kPlain && m_notches.empty());
}
