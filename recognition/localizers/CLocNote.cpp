// The notehead decision of a candidate beside a stem: the column profile
// gives a solid and an open width, the shape is scored on fuzzy feature
// tables (open first, then solid), and the notehead network may confirm or
// overturn an open result. All scratch lives in the stave's trace buffers
// 4 (the profile) and 5 (row profiles and the traced hole).
#include <algorithm>
#include <cstdlib>

#include "recognition/driver/CRLE.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CLocStaveParams.h"
#include "recognition/localizers/CLocStem.h"
#include "varnok/Varnok.h"

namespace {

// v is within the range of a width r.
bool Fits(int v, int r) { return r / 2 < v && v <= (3 * r - 1) / 2 + 1; }

void Row(double (*t)[7], int i, double weight, double outerMin, double outerMax, double innerMin, double innerMax,
         double value) {
  t[i][0] = weight;
  t[i][1] = outerMin;
  t[i][2] = outerMax;
  t[i][3] = innerMin;
  t[i][4] = innerMax;
  t[i][5] = value;
  t[i][6] = 0;
}

// The run of one colour holding (x, y) along the row as [start, end); true for ink.
bool RowRun(const CRLE& rle, int x, int y, int& start, int& end) {
  int16_t s = int16_t(x), e = 0;
  const bool ink = rle.GetXSectionForPoint(&s, &e, y) == 0;
  start = s;
  end = e;
  return ink;
}

// The same along column x.
bool ColumnRun(const CRLE& rle, int x, int y, int& start, int& end) {
  int16_t s = int16_t(y), e = 0;
  const bool ink = rle.GetYSectionForPoint(x, &s, &e) == 0;
  start = s;
  end = e;
  return ink;
}

// Ink per row of [left, right) x [top, bottom) into out; false when the box
// leaves the page (no counts then).
bool RowCounts(const CRLE& rle, int left, int top, int right, int bottom, int width, int height, short* out) {
  if (left < 0 || top < 0 || right > width || bottom > height || right <= left || bottom <= top) return false;
  const QZRECT q{int16_t(left), int16_t(top), int16_t(right), int16_t(bottom)};
  int16_t lo, hi, mean;
  rle.GetHorizontalProjection(&q, &lo, &hi, &mean, out, rle.RowBuffer());
  return true;
}

}  // namespace

CLocNote::CLocNote(const CLocPage* page, const CRect& rect, int step, unsigned char accidental, int tag)
    : m_page(page) {
  m_notehead = rect;
  m_step = step;
  m_accidentalCode = accidental == 255 ? kNoAccidental : accidental;
  m_tag = tag;
}

varnok::Rect CLocNote::GetDotsRectP() const { return ToVarnokRect(m_dotsRect); }

void CLocNote::SetDots(int count, const CRect& rect) {
  m_dots = count;
  m_dotsRect = rect;
}

void CLocNote::SetAccidental(uint32_t code, const QZRECT& rect, int extra) {
  m_accidentalCode = code;
  m_accidental = CRect(rect.left, rect.top, rect.right, rect.bottom);
  m_accidentalFlag = extra;
}

void CLocNote::CopyAccidental(const CLocNote& other) {
  if (!other.HasAccidental()) return;
  m_accidentalCode = other.m_accidentalCode;
  m_accidental = other.m_accidental;
}

void CLocNote::RemoveAccidental() {
  m_accidental = CRect(0, 0, 0, 0);
  m_accidentalCode = kNoAccidental;
  m_accidentalFlag = 0;
}

varnok::Rect CLocNote::CreateRectForNet(const varnok::Rect& r, int size) {
  const int side = 2 * (3 * size / 2);
  const varnok::Point m = r.middlePoint();
  return varnok::Rect::createFromMiddlePoint(m.x, m.y, side, side);
}

varnok::Rect CLocNote::CreateHeadRectForNet(const varnok::Rect& r) {
  const int dx = (r.width + 10) / 20, dy = (r.height + 10) / 20;
  return varnok::Rect(r.x - dx, r.y - dy, r.width + 2 * dx, r.height + 2 * dy);
}

varnok::Rect CLocNote::HeadWindowForNet(const CLocStaveParams& params, bool underStem) const {
  // A head cut narrower than the stave's open heads (a tilted page, a thick
  // stem) is widened away from its stem to their width: the networks reject
  // a head that their window cuts.
  varnok::Rect r(m_notehead.left, m_notehead.top, m_notehead.Width(), m_notehead.Height());
  const int widen = params.GetHalfNoteWidth() - r.width;
  if (widen > 0) {
    if (m_left) r.x -= widen;
    r.width += widen;
  }
  // The rectangle ends at the stem's near edge, but an engraved head reaches
  // under its stem to the stem's far edge, where the head's own box ends:
  // the window takes in the stave's stem width on the stem side as well. A
  // head whose stem jogs where a turned page was straightened ends short of
  // its ink by more, and at 150 dpi a head is only a few columns wide; cut
  // on its stem side, the network takes it for part of a symbol. The
  // filled-head network beside a stem is asked without it: there the wider
  // window took the quarter rests of a small leftover page for no rests.
  const int under = !underStem ? 0 : std::clamp(params.GetStickWidth(), 0, (params.GetLineDistance() + 2) / 4);
  if (!m_left) r.x -= under;
  r.width += under;
  return CreateHeadRectForNet(r);
}

int FindWidthForSolid(const short* p, int n, int a, int b, int fromEnd) {
  if (n <= 0) return 0;
  auto at = [&](int k) { return int(p[fromEnd ? n - 1 - k : k]); };
  long sum = 0;
  for (int i = 0; i < n; ++i) sum += p[i];
  const int threshold = std::min(int((n / 2 + sum) / n), (b + 1) / 2 + 1);
  int k = std::min((b + 2) / 4, n - 1);
  while (k + 1 < n && at(k + 1) >= threshold) ++k;
  int width = k + 1;
  if (3 * width >= 4 * a) {
    // Two heads, or a head and a neighbour, merged: cut at a valley.
    const int to = std::min(n - 4, (5 * a + 2) / 4);
    for (int dist = std::max((3 * a + 2) / 4, 3); dist < to; ++dist) {
      const int v = at(dist);
      int higher = 0, lower = 0;
      for (int j = 1; j <= 3; ++j)
        for (int q : {at(dist - j), at(dist + j)}) {
          higher += q > v;
          lower += q < v;
        }
      if (higher - lower > 3) {
        width = dist + 1;
        break;
      }
    }
  }
  return width;
}

int CLocNote::Recognize(int stemSide, int step, const CRect& candidate, CLocStaveParams& params) {
  m_recognized = 0;
  m_solid = 0;
  m_lookedOpen = 0;
  m_left = stemSide;
  m_step = step;
  const int wc = candidate.Width(), h = candidate.Height();
  const int wq = params.GetQuarterNoteWidth(), wh = params.GetHalfNoteWidth();
  const int pageWidth = m_page->GetWidth();
  // The profile reaches away from the stem by three quarters of the candidate.
  CRect range = candidate;
  if (stemSide == 1) range.left = std::max(0, candidate.left - 3 * wc / 4);
  else range.right = std::min(pageWidth - 1, candidate.right + 3 * wc / 4);
  const int n = range.Width();
  if (n <= 1 || h <= 1 || n > params.GetTrBufEntries()) return 0;
  short* p = params.GetTrBuf(4);
  m_page->GetRLE()->GetVerticalProjection(varnok::Rect(range.left, range.top, n, h), p);
  for (int i = 1; i < n; ++i) p[i] = short((p[i] + p[i - 1]) / 2);

  int ws = FindWidthForSolid(p, n, wq, h, stemSide);
  const bool solidWidthValid = Fits(ws, wc);

  // The open width: where the profile falls below its mean, from the stem.
  auto at = [&](int k) { return int(p[stemSide ? n - 1 - k : k]); };
  long sum = 0;
  for (int i = 0; i < n; ++i) sum += p[i];
  const int t = int((n / 2 + sum) / n) - 1;
  int fall = 0, wo = n - 2;
  for (int k = 1; k <= n - 2; ++k) {
    if (at(k - 1) >= t && at(k) < t) {
      if (fall != 0 && k >= (3 * wh + 3) / 5) {
        wo = k;
        break;
      }
      fall = k;
    }
  }
  if (fall > 0 && std::abs(wo - wh) >= std::abs(fall - wh) - 1) wo = fall;
  if (wo >= (3 * wh - 1) / 2) {
    for (int k = (3 * wh + 2) / 4 + 1; k < n - 1; ++k)
      if (at(k) > at(k - 1)) {
        wo = k;
        break;
      }
  }
  if (!solidWidthValid) ws = wo;

  // The note rectangle cut to a width on the stem side, its profile with it.
  auto cut = [&](int w) -> short* {
    m_notehead = candidate;
    if (stemSide == 0) {
      m_notehead.right = m_notehead.left + w;
      return p + (m_notehead.left - range.left);
    }
    m_notehead.left = m_notehead.right - w;
    return p + (m_notehead.left - range.left);
  };
  if (Fits(wo, wc)) m_recognized = RecognizeOpen(cut(wo), params, &m_lookedOpen);
  if (!m_recognized && Fits(ws, wc)) {
    m_recognized = RecognizeSolid(cut(ws), &m_surety, params);
    m_solid = 1;
  }
  if (!m_recognized && wo - ws > h / 6) m_recognized = RecognizeOpen(cut(ws), params, nullptr);
  if (m_useNet && m_recognized && !m_solid) RecognizeByNet(params);
  return m_recognized;
}

int CLocNote::Recognize(int stemSide, int step, const CRect& candidate, const varnok::Rect&, const varnok::Rect&,
                        CLocStaveParams& params) {
  return Recognize(stemSide, step, candidate, params);
}

int CLocNote::RecognizeSolid(short* p, double* surety, CLocStaveParams& params) const {
  const CRect& r = m_notehead;
  const int w = r.Width(), h = r.Height();
  const int wq = params.GetQuarterNoteWidth(), S = params.GetStaveHeight();
  if (w <= 1 || h <= 1 || wq <= 1) return 0;
  const CRLE& rle = *m_page->GetRLE();
  const int pw = m_page->GetWidth(), ph = m_page->GetHeight();
  const int L = r.left, R = r.right - 1, top = r.top, bottom = r.bottom - 1;
  const int cx = (L + R) / 2;

  long fill = 0;
  for (int i = 1; i <= w - 3; ++i) fill += p[i];
  const long area = long(h) * (w - 3);
  if (fill > 0.975 * area) {
    *surety = 1.0;
    return 1;
  }
  if (2 * fill < area) return 0;
  if (4 * w < 3 * h || w < S / 6) return 0;

  double t[8][7];
  // 0: width against the quarter-notehead width, allowing small heads.
  const int wqa = w < S / 4 ? wq + (S / 4 - w) - 1 : wq;
  Row(t, 0, 1.15, 0.6, 1.55, 0.75, 1.3, double(w) / std::max(wqa, 1));
  // 1: the profile rises toward the centre from both edges.
  int rise = 0;
  for (int i = 0; i < cx - L; ++i) rise += p[i + 1] > p[i] ? 1 : p[i + 1] < p[i] ? -1 : 0;
  for (int i = w - 1; i > cx - L; --i) rise += p[i - 1] > p[i] ? 1 : p[i - 1] < p[i] ? -1 : 0;
  Row(t, 1, 1, -0.2, 1, -0.15, 1, double(rise) / w);
  // 2: the rows grow toward a pivot row and shrink after it.
  short* rows = params.GetTrBuf(5);
  const int shrink = (h + 5) / 8;
  const int t1 = top + shrink, b1 = bottom - shrink;
  double shape = 0;
  if (b1 > t1 && RowCounts(rle, r.left, t1, r.right, b1 + 1, pw, ph, rows)) {
    const int reach = (3 * (b1 - t1) + 6) / 8;
    const int pivot = m_left == 0 ? t1 + reach : b1 - reach;
    const int middle = (t1 + b1 + 1) / 2;
    int good = 0, bad = 0;
    for (int y = t1 + 1; y <= b1; ++y) {
      const int d = rows[y - t1] - rows[y - 1 - t1];
      if (d == 0) continue;
      const bool isGood = y < pivot ? d > 0 : d < 0;
      if (isGood) ++good;
      else if (!(y >= std::min(pivot, middle) && y <= std::max(pivot, middle))) ++bad;
    }
    if (bad < 3) good = good - bad + 3;
    shape = double(good - 2 * bad) / h;
  }
  Row(t, 2, 1, -0.15, 1, 0, 1, shape);
  // 3: the core columns are full.
  const int c0 = w / 4, c1 = (R - w / 4) - L;
  long core = 0;
  for (int i = c0; i <= c1; ++i) core += p[i];
  const int coreColumns = std::max(c1 - c0 + 1, 1);
  Row(t, 3, 0.5, 0.6, 1, 0.8, 1, double(core) / (double(coreColumns) * h));
  // 4: the centre box is full.
  const int bt = top + 2 * (h / 8), bb = bottom - 2 * (h / 8) - 1;
  double centre = 0;
  if (bb >= bt && c1 >= c0 && RowCounts(rle, L + c0, bt, L + c1 + 1, bb + 1, pw, ph, rows)) {
    long ink = 0;
    for (int y = 0; y <= bb - bt; ++y) ink += rows[y];
    centre = double(ink) / (double(c1 - c0 + 1) * (bb - bt + 1));
  }
  Row(t, 4, 1.75, 0.91, 1, 0.96, 1, centre);
  // 5: tall strokes inside, and rows crossed by more than two ink runs.
  const int ex0 = std::max(0, r.left - w / 8), ex1 = std::min(pw, r.right + w / 8);
  const int ey0 = std::max(0, top - h / 2), ey1 = std::min(ph, r.bottom + h / 2);
  const int ew = ex1 - ex0, eh = ey1 - ey0;
  int strokes = 0;
  if (ew > 0 && eh > 0 && ew <= params.GetTrBufEntries()) {
    rle.GetVerticalProjection(varnok::Rect(ex0, ey0, ew, eh), rows);
    const int tall = 7 * eh / 8;
    for (int i = std::max((w + 2) / 4, 2); i < ew - (w + 2) / 4 && i + 1 < ew; ++i)
      if (rows[i] >= tall && rows[i - 1] < tall && (rows[i] + rows[i + 1]) - (rows[i - 2] + rows[i - 1]) > h)
        strokes += 2;
  }
  for (int y = top; y <= bottom; ++y) {
    int runs = 0;
    for (int x = L; x <= R;) {
      int s, e;
      const bool ink = RowRun(rle, x, y, s, e);
      if (e <= x) break;
      runs += ink;
      x = e;
    }
    strokes += runs > 2;
  }
  Row(t, 5, 1, 0, 1.5, 0, 2.5, strokes);
  // 6: dents in the outline on the stem side.
  int dents = 0;
  const int probe = m_left == 0 ? L + w / 4 : R - w / 4;
  for (int y = top; y <= bottom; ++y) {
    int s, e;
    if (!RowRun(rle, probe, y, s, e)) ++dents;
    else if (m_left == 0 ? s > L + 2 : e - 1 < R - 1) ++dents;
  }
  const int my = (ey0 + ey1 - 1) / 2, margin = (h + 4) / 8;
  for (int i = 0; i <= w / 4; ++i) {
    const int x = m_left == 0 ? L + i : R - i;
    int s, e;
    ColumnRun(rle, x, my, s, e);
    if (s > top + margin && e - 1 < bottom - margin) dents += 2;
  }
  Row(t, 6, 1.15, 0, 0.525, 0, 0.425, double(dents) / h);
  const double score = FeaturesCalculate(t, 8);
  *surety = score;
  return score > 0.85 ? 1 : 0;
}

int CLocNote::RecognizeOpen(short* p, CLocStaveParams& params, int* lookedOpen) {
  const CRect r = m_notehead;
  const int w = r.Width(), h = r.Height();
  const int wh = params.GetHalfNoteWidth();
  if (w <= 1 || h <= 1 || wh <= 1) return 0;
  const CRLE& rle = *m_page->GetRLE();
  const int L = r.left, R = r.right - 1, top = r.top, bottom = r.bottom - 1;
  const int cx = (L + R) / 2, cy = (top + bottom) / 2;
  const bool onLine = m_step % 2 == 0;

  double t[8][7];
  Row(t, 0, 1, 0.66, 1.5, 0.75, 1.25, double(w) / wh);
  // 1, 2: darkness of the inner columns, less a staff line's share, and the
  // balance of their halves.
  const int i0 = w / 8, i1 = w - w / 8;
  const int cols = std::max(i1 - i0, 1);
  long ink = 0;
  for (int i = i0; i < i1; ++i) ink += p[i];
  if (onLine) ink = std::max(0L, ink - long(cols) * ((params.GetLineThickness() + 3) / 10));
  const double dark = double((cols / 2 + ink) / cols) / h;
  Row(t, 1, 1, 0.2, 0.9, 0.25, 0.75, dark);
  const int half = i0 + cols / 2;
  long left = 0, right = 0;
  for (int i = i0; i < half; ++i) left += p[i];
  for (int i = half; i < i1; ++i) right += p[i];
  const double ml = double(left) / std::max(half - i0, 1), mr = double(right) / std::max(i1 - half, 1);
  Row(t, 2, 1, 0.44, 1, 0.66, 1, ml > 0 && mr > 0 ? std::min(ml, mr) / std::max(ml, mr) : 0);
  // 3: paper leaking out of the hole.
  const int inset = (w + 3) / 5;
  const bool right0 = m_left == 0;  // the note lies right of its stem
  const int probe = right0 ? L + inset : R - inset;
  const int farProbe = right0 ? R - inset : L + inset;
  int leaks = 0;
  for (int y = top; y <= bottom; ++y) {
    int s, e;
    if (!RowRun(rle, probe, y, s, e)) {
      const bool pastFar = right0 ? e - 1 > R + 2 : s < L - 2;
      const bool pastStem = right0 ? s < L - 2 : e - 1 > R + 2;
      if (pastFar) {
        ++leaks;
        if (pastStem && s <= cx && e - 1 >= cx) ++leaks;
      }
      if (right0 ? e - 1 < farProbe : s > farProbe) {
        int bs, be;
        RowRun(rle, right0 ? e : s - 1, y, bs, be);
        if (right0 ? be - 1 < farProbe : bs > farProbe) ++leaks;
      }
    } else if (right0 && y > cy && s > L + 2) {
      ++leaks;
    }
  }
  Row(t, 3, 1, 0, 0.33, 0, 0.25, double(leaks) / h);
  t[4][0] = 0;
  double first = FeaturesCalculate(t, 5);
  m_surety = first;
  if (first < 0.75) return 0;
  if (lookedOpen) *lookedOpen = 1;

  // The hole, traced column by column: its top and bottom rows.
  if (2 * w > params.GetTrBufEntries()) return 0;
  short* tops = params.GetTrBuf(5);
  short* bottoms = tops + w;
  std::fill(tops, tops + 2 * w, short(-1));
  // One pass from column `from` in the direction of step; returns the last
  // column traced (-1 when none) and counts corrections.
  auto pass = [&](int from, int step, int probeRow, int limit, int& corrections, bool topsOnly) {
    int last = -1, row = probeRow;
    for (int c = from; c >= 0 && c < w; c += step) {
      if (step > 0 ? c >= limit && last < 0 : c <= limit && last < 0) break;
      int s, e;
      bool ink = ColumnRun(rle, L + c, row, s, e);
      if (ink && row > cy + 2) {
        int s2, e2;
        if (!ColumnRun(rle, L + c, row - 1, s2, e2)) {
          if (s2 <= top || e2 - 1 >= bottom) {
            ++corrections;
            continue;
          }
          ink = false;
          s = s2;
          e = e2;
        }
      }
      if (ink) {
        if (last >= 0) break;
        continue;
      }
      tops[c] = short(s);
      if (!topsOnly || bottoms[c] < 0) bottoms[c] = short(e - 1);
      last = c;
      row = (std::max(s, top) + std::min(e - 1, bottom)) / 2;
    }
    return last;
  };
  int firstCorrections = 0, secondCorrections = 0;
  const int middleColumn = w / 2;
  int traced = 0, firstLast = -1;
  if (3 < middleColumn) firstLast = pass(3, 1, bottom - h / 4, middleColumn, firstCorrections, false);
  if (firstLast >= 0) traced = firstLast + 1;
  if (onLine && firstLast >= 0) {
    for (int c = 0; c <= firstLast; ++c)
      if (tops[c] >= 0) tops[c] = short(cy);
    const int secondLast = pass(w - 4, -1, top + h / 4 - 1, (w + 1) / 2, secondCorrections, true);
    if (secondLast >= 0) {
      for (int c = firstLast + 1; c < w; ++c) {
        if (tops[c] < 0) continue;
        if (bottoms[c] < cy) {
          bottoms[c] = short(cy);
          ++secondCorrections;
        }
      }
      for (int c = firstLast + 1; c < secondLast; ++c)
        if (tops[c] < 0) {
          tops[c] = short(cy);
          bottoms[c] = short(cy);
          ++firstCorrections;
        }
      traced = std::max(traced, w - 3);
    }
  }
  // 4: the hole stays inside the note.
  int cover = 0, count = 0;
  for (int c = 0; c < w; ++c) {
    if (tops[c] < 0) continue;
    ++count;
    cover += tops[c] >= top - 2;
    cover += bottoms[c] <= bottom + 2;
  }
  const double coverValue =
      onLine ? std::min(0.95, (cover / 2 + (w + 4) / 8) / double(w)) : double(cover / 2) / w;
  Row(t, 4, 1, 0.33, 1, 0.5, 0.95, coverValue);
  // 5, 6: the hole's top and bottom curve as an open head's do.
  const int m = w >= 40 ? 2 : 1, far = (3 * h + 4) / 8;
  int good = (secondCorrections + 1) / 2, bad = 0, strays = 0;
  {
    int prev = -1, seen = 0;
    for (int c = w - 1; c >= 0; --c) {
      if (tops[c] < 0) continue;
      if (tops[c] < top - far) {
        ++strays;
        continue;
      }
      if (prev >= 0) {
        const bool lastOnes = seen <= m;  // the steps at the right end
        const int d = tops[c] - tops[prev];
        if (d != 0) ((d > 0) != lastOnes ? good : bad)++;
      }
      prev = c;
      ++seen;
    }
  }
  if (onLine && bad < 3) good = std::min(good - bad + 3, traced);
  Row(t, 5, 1, 0.1, 1, 0.25, 1, (good - bad - 1.5 * strays) / h);
  good = (firstCorrections + 1) / 2;
  bad = strays = 0;
  {
    int prev = -1, seen = 0;
    for (int c = 0; c < w; ++c) {
      if (tops[c] < 0) continue;
      if (bottoms[c] > bottom + far) {
        ++strays;
        continue;
      }
      if (prev >= 0) {
        const bool firstOnes = seen <= m;  // the steps at the left end
        const int d = bottoms[c] - bottoms[prev];
        if (d != 0) ((d < 0) != firstOnes ? good : bad)++;
      }
      prev = c;
      ++seen;
    }
  }
  Row(t, 6, 1, 0.1, 1, 0.25, 1, (good - bad - 1.5 * strays) / h);
  const double second = FeaturesCalculate(t, 8);
  m_surety = second;
  if (second > 0.9) {
    m_solid = 0;
    return 1;
  }
  return 0;
}

void CLocNote::RecognizeByNet(const CLocStaveParams& params) {
  const varnok::Varnok* net =
      m_page && m_page->NetworkUseOn(CLocPage::kNoteConfirmation) ? m_page->GetVarnok() : nullptr;
  if (!net) return;
  const varnok::SymbolData answer = net->recognizeNotehead(HeadWindowForNet(params));
  if (answer.type == varnok::NoteheadSolid) m_solid = 1;
  else if (answer.type == varnok::Rejected) m_recognized = 0;
}

int CLocNote::RecognizeGrace(double*, const varnok::Rect&, const varnok::Rect&, CLocStaveParams&) const {
  return 0;
}
