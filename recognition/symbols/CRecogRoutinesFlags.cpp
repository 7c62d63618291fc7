// Flags at the free end of a stem without beams: the stem's profile of
// attached ink, flag traces grown from its peaks, the band of short runs
// used when no trace holds, the flag net's count on a square round the
// flag, and the count of flags as short beam segments.
#include <algorithm>
#include <cstdlib>

#include "framework/foundation/CRect.h"
#include "recognition/driver/CRecogRoutines.h"
#include "recognition/localizers/CLocStaveParams.h"
#include "recognition/symbols/SymbolRoutines.h"
#include "varnok/Rect.h"
#include "varnok/SymbolType.h"
#include "varnok/Varnok.h"

namespace {

bool OnPage(const TiffStruct& page, int x, int y, int w, int h) {
  return x >= 0 && y >= 0 && w > 0 && h > 0 && x + w <= page.width && y + h <= page.height;
}

int LineCount(const CLocStaveParams& params) {
  const StaveDescr* stave = params.GetStaveDescr();
  return stave ? stave->cut[0].lineCount : 0;
}

CRect ToCRect(const QZRECT& r) { return CRect(r.left, r.top, r.right, r.bottom); }

}  // namespace

bool RowRun(const CRLE& rle, const TiffStruct& page, int x, int y, int* s, int* e) {
  if (x < 0 || y < 0 || x >= page.width || y >= page.height) {
    *s = x;
    *e = x + 1;
    return false;
  }
  int16_t a = int16_t(x), b = 0;
  const int colour = rle.GetXSectionForPoint(&a, &b, y);
  *s = a;
  *e = b;
  return colour == 0 && b > a;
}

bool ColRun(const CRLE& rle, const TiffStruct& page, int x, int y, int* s, int* e) {
  if (x < 0 || y < 0 || x >= page.width || y >= page.height) {
    *s = y;
    *e = y + 1;
    return false;
  }
  int16_t a = int16_t(y), b = 0;
  const int colour = rle.GetYSectionForPoint(x, &a, &b);
  *s = a;
  *e = b;
  return colour == 0 && b > a;
}

QZRECT CRecogRoutines::RectangleAdd(const QZRECT& a, const QZRECT& b) {
  return QZRECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

void CRecogRoutines::GetSampleProyectionXConst_xmin(int16_t x, int16_t first, int16_t last, int16_t xmin,
                                                    int16_t* out) const {
  for (int y = first; y <= last; ++y) {
    int s, e;
    out[y - first] = RowRun(m_rle, *m_pageHeader, x, y, &s, &e) ? int16_t(e - std::max<int>(s, xmin)) : 0;
  }
}

void CRecogRoutines::NormalizeBuffer(int16_t* p, int n, int limit, bool smooth) {
  if (n <= 0) return;
  if (smooth) {
    for (int i = 0; i < n;) {
      if (p[i] > limit) p[i] = -1;
      if (i < n - 1 && std::abs(p[i + 1] - p[i]) > 5) {
        p[i + 1] = -1;
        i += 2;
      } else {
        ++i;
      }
    }
    for (int i = 1; i <= n - 2; ++i)
      if (p[i] >= 0 && p[i - 1] == -1 && (p[i + 1] == -1 || 2 * p[i] > 3 * p[i + 1])) p[i] = -1;
    for (int i = n - 2; i >= 1; --i)
      if (p[i] >= 0 && p[i + 1] == -1 && (p[i - 1] == -1 || 2 * p[i] > 3 * p[i - 1])) p[i] = -1;
  }
  int va = 0, ia = 0;
  for (int i = 0; i < n;) {
    if (p[i] >= 0) {
      va = p[i];
      ia = i;
      ++i;
      continue;
    }
    // A run of dropped values: a straight line to the next kept one, or,
    // with none left, towards 0 one step past the run's start.
    int ib = i + 1;
    while (ib < n && p[ib] < 0) ++ib;
    const int runEnd = ib;
    int vb = 0;
    if (ib < n) vb = p[ib];
    else ib = i + 1;
    for (int k = i; k < runEnd; ++k) p[k] = int16_t((k - ia) * (vb - va) / (ib - ia) + va);
    i = runEnd;
  }
}

int CRecogRoutines::FindFirstLocalMaximum(const int16_t* p, int start, int& end) {
  const int e = end;
  if (start >= e) return -1;
  int i = start;
  while (i < e - 1 && p[i] <= p[i + 1]) ++i;
  int peak = i;
  for (int j = i + 1;; ++j) {
    end = j;
    if (j >= e - 1) break;
    if (p[j] > p[peak]) peak = j;
    if (p[j + 1] > p[j] && (p[j] <= p[peak] / 3 + 1 || p[j] < 2)) break;
  }
  return peak;
}

bool CRecogRoutines::IsCorrectFlagBegin(int peak, int n, const int16_t* p, bool stemUp) {
  const int v = p[peak];
  int c = v;
  for (int i = peak;;) {
    if (i < 1 || i >= n - 1) return true;
    i += stemUp ? -1 : 1;
    const int nv = p[i];
    const int drop = c - nv;
    if (drop > (c <= 3 ? 1 : c / 2)) return false;
    if (nv <= (v <= 3 ? 1 : v / 2) || drop < 0) return true;
    c = nv;
  }
}

bool CRecogRoutines::FinalFlagLookingFor(QZRECT& trace, int peak, int peakWidth, int stemWidth,
                                         CLocStaveParams& params, bool stemUp) const {
  const int x0 = trace.left, y0 = trace.top, H = trace.right;
  const int s = stemWidth ? stemWidth : 1;
  const int w = peakWidth;
  const int dir = stemUp ? 1 : -1;
  const int T = params.GetLineThickness();
  const TiffStruct& page = *m_pageHeader;

  int y = y0 + peak, xl = x0, cw = w, prevC = x0 + w / 2, maxW = w, len = 1;
  int miss = 0, totalMiss = 0, drift = 0;
  bool first = true;
  // A flag row is at most a stave's height from its peak: the misses stop
  // the trace long before; the bound keeps a malformed page finite.
  for (int guard = 0; guard < page.height + 1; ++guard) {
    const int cm = xl + cw / 2, ce = xl + cw;
    bool middleFirst = false;
    if (first) {
      auto depth = [&](int x) {
        int a, b;
        if (!ColRun(m_rle, page, x, y, &a, &b)) return 0;
        return stemUp ? b - y : y - a + 1;
      };
      middleFirst = depth(cm) >= depth(ce);
    }
    const int yn = y + dir;
    const int probes[3] = {middleFirst ? cm : ce, middleFirst ? ce : cm, xl};
    bool accepted = false, attached = false;
    int start = 0, end = 0;
    for (int k = 0; k < 3 && !accepted; ++k) {
      if (k == 2 && first) break;
      int px = probes[k], a, b;
      bool ink = RowRun(m_rle, page, px, yn, &a, &b);
      if (!ink) {
        bool moved = false;
        if (xl < a - 1 && a - 1 < xl + cw) px = a - 1, moved = true;
        if (xl < b + 1 && b + 1 < xl + cw) px = b + 1, moved = true;
        if (moved) ink = RowRun(m_rle, page, px, yn, &a, &b);
      }
      attached = false;
      if (a < x0 + s / 2) {
        a = x0 + s / 2;
        attached = true;
      }
      if (ink && b - a > 0) {
        accepted = true;
        start = a;
        end = b;
      }
    }
    if (!accepted) break;
    const int wn = end - start;
    if (!attached && wn <= w + 1 && wn <= cw + cw / 2) {
      xl = (3 * start + xl) / 4;
      cw = (cw + 3 * wn) / 4;
      const int c = xl + cw / 2;
      drift = drift / 2 + (c - prevC);
      totalMiss += miss;
      len += miss + 1;
      maxW = std::max(maxW, end - x0);
      prevC = c;
      miss = 0;
      first = false;
    } else {
      ++miss;
      if (totalMiss + miss > T) break;
      if (drift != 0 && miss % 3 != 0) xl += drift > 0 ? 1 : -1;
      if (miss % 3 == 0) ++cw;
    }
    y = yn;
  }

  int top, bottom;
  if (stemUp) {
    top = y0 + peak;
    bottom = top + len;
  } else {
    bottom = y0 + peak;
    top = bottom - len;
  }
  trace = QZRECT{int16_t(x0), int16_t(top), int16_t(x0 + maxW), int16_t(bottom)};

  const int L = LineCount(params), h = params.GetStaveHeight(), D = params.GetLineDistance();
  if (totalMiss > len / 2) return false;
  if (L >= 4) {
    return len > h / L && top >= y0 - h / (L - 1) && bottom <= y0 + H + h / (L - 1) && maxW >= h / (2 * L - 2);
  }
  return len > (4 * D) / 5 && top >= y0 - D && bottom <= y0 + H + D && maxW >= D / 2;
}

bool CRecogRoutines::LookForNFlag(int& pos, int n, QZRECT& trace, const int16_t* profile, CLocStaveParams& params,
                                  int stemWidth, bool stemUp) const {
  int end = n;
  const int peak = FindFirstLocalMaximum(profile, pos + 1, end);
  if (peak == -1) return false;
  pos = end;
  if (!IsCorrectFlagBegin(peak, n, profile, stemUp) || peak == 0) return false;
  return FinalFlagLookingFor(trace, peak, profile[peak], stemWidth, params, stemUp);
}

int CRecogRoutines::CheckForNFlag(CRect& stem, bool stemUp, CRect& flag, CLocStaveParams& params,
                                  const int16_t* profile) const {
  const int H = stem.Height();
  int pos = 0, count = 0;
  QZRECT all{};
  for (;;) {
    QZRECT trace{int16_t(stem.right), int16_t(stem.top), int16_t(H), 0};
    if (LookForNFlag(pos, H, trace, profile, params, stem.Width(), stemUp)) {
      all = count == 0 ? trace : RectangleAdd(all, trace);
      if (++count > 5) break;
    }
    if (pos >= H - 1) break;
  }
  if (count) flag = ToCRect(all);
  return count;
}

bool CRecogRoutines::GetFlagProjection(const varnok::Rect& area, const CRect& stem, CLocStaveParams& params) const {
  const TiffStruct& page = *m_pageHeader;
  if (!OnPage(page, area.x, area.y, area.width, area.height)) return false;
  const int D = params.GetLineDistance();
  const int off = (D + 2) / 4;
  int16_t* starts = params.GetTrBuf(5);
  int16_t* ends = params.GetTrBuf(4);
  const int lastColumn = area.x + area.width - 1;
  for (int i = 0; i < area.height; ++i) {
    const int y = area.y + i;
    int s, e;
    if (!RowRun(m_rle, page, area.x + off, y, &s, &e)) {
      const int a = s, b = e;
      if (b > lastColumn) {
        if (a - 1 <= stem.right + stem.Width() / 2) s = e = 0;
        else RowRun(m_rle, page, a - 1, y, &s, &e);
      } else {
        RowRun(m_rle, page, b, y, &s, &e);
      }
    }
    starts[i] = int16_t(s);
    ends[i] = int16_t(e);
  }
  return true;
}

bool CRecogRoutines::FindPotentialFlag(const CRect& stem, bool stemUp, CRect& flag, CLocStaveParams& params) const {
  const int D = params.GetLineDistance(), H = stem.Height();
  if (D <= 0 || H <= 0 || H > params.GetTrBufEntries()) return false;
  const int bw = (5 * D + 2) / 4;
  if (!GetFlagProjection(varnok::Rect(stem.right, stem.top, bw, H), stem, params)) return false;
  if (2 * D > H) return false;
  const int16_t* starts = params.GetTrBuf(5);
  const int16_t* ends = params.GetTrBuf(4);
  auto filled = [&](int i) { return ends[i] - starts[i] > 0; };
  for (int a = 0; a < 3; ++a) {
    int o;
    if (stemUp) {
      o = a * (D / 2);
      if (o + 2 * D > H) o = H - 2 * D;
    } else {
      o = std::max(0, H - 2 * D - a * (D / 2));
    }
    int narrow = 0;
    for (int i = o; i < o + 2 * D; ++i)
      if (filled(i) && ends[i] - starts[i] < D) ++narrow;
    if (narrow < (2 * D) / 3) continue;

    flag = CRect(stem.right, stem.top + o, stem.right + bw, stem.top + o + 2 * D);
    // The band grows over the rows that hold ink beside the stem, so that
    // the window the net is asked with shows the whole flag group: a group
    // of three to five flags is four to six and a half line distances tall,
    // so the band may grow to seven. Past three line distances the band of
    // a stem down stays out of the half line distance at the stem's upper
    // end, where the head lies beside the stem and would carry the band on
    // into itself (the head of a stem up lies left of the stem).
    const int dir = stemUp ? 1 : -1;
    int gaps = 0;
    for (int i = stemUp ? o + 2 * D : o - 1; i >= 0 && i < H && flag.Height() < 7 * D; i += dir) {
      if (!stemUp && flag.Height() >= 3 * D && i < D / 2) break;
      if (filled(i)) {
        if (stemUp) ++flag.bottom;
        else --flag.top;
        gaps = 0;
      } else if (++gaps == 2) {
        break;
      }
    }
    return true;
  }
  return false;
}

int CRecogRoutines::CheckForFlag(CRect& stem, bool stemUp, CRect& flag, CLocStaveParams& params) const {
  const int H = stem.Height();
  if (H <= 0 || H + 1 > params.GetTrBufEntries()) return 0;
  const int L = LineCount(params), h = params.GetStaveHeight(), D = params.GetLineDistance();
  int16_t* profile = params.GetTrBuf(4);
  GetSampleProyectionXConst_xmin(int16_t(stem.right - 1), int16_t(stem.top), int16_t(stem.bottom),
                                 int16_t(stem.right - 1), profile);
  NormalizeBuffer(profile, H, L == 5 ? h / 5 : (4 * D) / 5, true);
  if (CheckForNFlag(stem, stemUp, flag, params, profile) == 0 && !FindPotentialFlag(stem, stemUp, flag, params))
    return 0;

  // The flag network knows a flag by the box of its glyph: from the stem's
  // left edge to the flag's right end (at least one line distance: a flag
  // on a down stem reaches further right than one on an up stem, and a cut
  // box reads as more flags), from the stem's end down (or up) to the
  // flag's far end, at least three line distances.
  const int tall = std::max(3 * D, stemUp ? flag.bottom - stem.top : stem.bottom - flag.top);
  const int wide = std::max(D, flag.right - stem.left);
  const varnok::Rect window(stem.left, stemUp ? stem.top : stem.bottom - tall, wide, tall);
  if (!OnPage(*m_pageHeader, window.x, window.y, window.width, window.height) || !m_facade) return 0;
  const int type = m_facade->recognizeFlag(window).type;
  // Only the net's five flag classes count; its "no flag" class and the
  // empty answer of a library without the flag net both mean none.
  if (type < varnok::Flag1 || type > varnok::Flag1 + 4) return 0;
  return type - (varnok::Flag1 - 1);
}

int CRecogRoutines::CheckForFlagBeamLike(CRect& stem, bool stemUp, CRect& flag, CLocStaveParams& params) const {
  const int q = params.GetQuarterNoteWidth(), h = params.GetStaveHeight();
  if (h / 4 == 0 || q <= 0) return 0;
  QZRECT band{int16_t(stem.right), int16_t(stem.top), int16_t(stem.right + q), int16_t(stem.bottom)};
  if (stemUp) band.bottom = int16_t(stem.bottom - h / 4);
  else band.top = int16_t(stem.top + h / 4);
  const int n = band.bottom - band.top;
  if (n <= 0 || 2 * n > params.GetTrBufEntries() ||
      !OnPage(*m_pageHeader, band.left, band.top, band.right - band.left, n))
    return 0;
  int16_t* p = params.GetTrBuf(4);
  int16_t lo, hi, mean;
  m_rle.GetHorizontalProjection(&band, &lo, &hi, &mean, p, m_rle.RowBuffer());
  const int t = q / 3;
  int count = 0;
  bool any = false;
  QZRECT all{};
  for (int i = 0; i < n;) {
    if (p[i] <= t) {
      ++i;
      continue;
    }
    int j = i + 1;
    while (j < n && p[j] >= t) ++j;
    const int Lr = j - i;
    if (Lr > h / 8) {
      const QZRECT seg{band.left, int16_t(band.top + i), band.right, int16_t(band.top + j)};
      m_rle.GetHorizontalProjection(&seg, &lo, &hi, &mean, p + n, m_rle.RowBuffer());
      int sum = 0;
      for (int k = 0; k < Lr; ++k) sum += p[n + k];
      // A block more than three quarters black is no flag.
      if (sum <= (3 * Lr * q) / 4) {
        all = any ? RectangleAdd(all, seg) : seg;
        any = true;
        count += (Lr + h / 8) / (h / 4);
      }
    }
    i = j + 1;
  }
  if (any) flag = ToCRect(all);
  return count;
}
