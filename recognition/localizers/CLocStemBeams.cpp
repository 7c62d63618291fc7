// The beams at the ends of a stem: the first beam traced from the stick's
// sides at each end (and, when the first-beam recogniser is there, the
// better of its candidate and the traced beam), a beam registered across
// stems, the further beams stacked on it, and the beam queries of the stem.
// The stick rectangle is right and bottom exclusive.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "recognition/driver/CRLE.h"
#include "recognition/localizers/CLocExc.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CLocStaveParams.h"
#include "recognition/localizers/CLocStem.h"
#include "recognition/localizers/IStemRecognizers.h"
#include "varnok/HorParlgrm.h"

namespace {

// The run of ink holding (x, y) along the row as [start, end); false on paper.
bool RowInk(const CRLE& rle, int x, int y, int& start, int& end) {
  int16_t s = int16_t(x), e = 0;
  const bool ink = rle.GetXSectionForPoint(&s, &e, y) == 0;
  start = s;
  end = e;
  return ink;
}

// The first beam's run in column x beside a stick whose beam end is the row
// `end` (the top row of an up stick, the row past the bottom of a down one):
// the first run of ink met from that row inwards over `reach` rows, taken
// only when it is about the beam's thickness t (a longer run has a further
// beam or a symbol joined to it, a shorter one is a speck). The edges are
// given as the first-beam rows are kept: outer is the run's first row at an
// up end and the row past its last at a down end, inner the row past the run
// towards the noteheads.
bool FirstBeamRunBeside(const CRLE& rle, int x, int end, bool up, int reach, int t, int pageHeight, int& outer,
                        int& inner) {
  for (int k = 0; k < reach; ++k) {
    const int y = up ? end + k : end - 1 - k;
    if (y < 0 || y >= pageHeight) continue;
    int16_t s = int16_t(y), e = 0;
    if (rle.GetYSectionForPoint(x, &s, &e) != 0 || e <= s) continue;
    const int len = e - s;
    if (2 * len < t || 2 * len > 3 * t) return false;
    outer = up ? s : e;
    inner = up ? e : s;
    return true;
  }
  return false;
}

}  // namespace

CLocBeam& CLocStem::GetFirstBeam(TVertDirection dir) {
  if (!m_aFirstBeam[dir].m_bRecognized) throw CLocExc_NotRecognizedBeam();
  return m_aFirstBeam[dir];
}

int CLocStem::SetBeam(int y, int xLeft, int xRight, int t, double slope, TVertDirection dir) {
  TBeamInfo& bi = m_aBeamInfo[dir];
  if (bi.m_nLeft > 0 || bi.m_nRight > 0) return 0;
  const bool down = dir == kDown;
  int y0 = y + (down ? t : 0);
  const int stemEnd = down ? m_rcStem.bottom : m_rcStem.top;
  // A beam edge near the stick's end: the two meet halfway.
  if (std::abs(stemEnd - y0) <= (2 * t + 2) / 3) y0 = (y0 + stemEnd) / 2;
  bi.m_nStep = down ? -t : t;
  bi.m_dSlope = slope;
  bi.m_yFirst = y0;
  bi.m_yLeftEnd = bi.m_yRightEnd = y0 + bi.m_nStep;
  const int h = (3 * t + 1) / 2;
  bi.m_nLeft = m_rcStem.left - h >= xLeft ? 1 : 0;
  bi.m_nRight = m_rcStem.right - 1 + h <= xRight ? 1 : 0;
  if (!bi.m_nLeft && !bi.m_nRight) return 0;
  if (down)
    m_rcStem.bottom = std::min(m_pLocPage ? m_pLocPage->GetHeight() : y + t, y + t);
  else
    m_rcStem.top = std::max(y, 0);
  return 1;
}

bool CLocStem::TraceFirstBeam(TVertDirection dir, int y, int yLimit, const CRect& box, CLocStaveParams& params) {
  CLocBeam left(m_pLocPage), right(m_pLocPage);
  const bool r = right.RecognizeFirst(m_rcStem.right, y, box.right, yLimit, params);
  const bool l = left.RecognizeFirst(m_rcStem.left - 1, y, box.left, yLimit, params);
  return (l || r) && m_aFirstBeam[dir].JoinLeftRightBeams(left, right);
}

void CLocStem::RecognizeFirstBeams(CLocStaveParams& params, bool useRecognizer) {
  if (!m_pLocPage || m_rcStem.IsRectEmpty()) return;
  const int l = m_rcStem.left, t = m_rcStem.top, r = m_rcStem.right, b = m_rcStem.bottom;
  const int len = b - t, q = 3 * len / 4, qw = params.GetQuarterNoteWidth();
  const CRect box(std::max(l - qw, 0), std::max(t, 0), std::min(r + qw, m_pLocPage->GetWidth()),
                  std::min(b, m_pLocPage->GetHeight()));
  bool found = false;

  // The up end, traced on the beam's top edge; else below a beam's stub
  // that stands off the stick.
  const int yUp = box.top;
  if (TraceFirstBeam(kUp, yUp, yUp + q, box, params)) {
    found = true;
  } else {
    int yStart, yEnd;
    if (FindBreak(1, t, b - 1, l, r - 1, yStart, yEnd)) {
      const int g = std::max(yEnd - t, 0);
      if (g > 3 && g < len / 3 && TraceFirstBeam(kUp, yEnd, yEnd + q, box, params)) {
        m_rcStem.top = yEnd;
        found = true;
      }
    }
  }

  // The down end, traced on the beam's bottom edge.
  const int yDown = box.bottom - 1;
  if (TraceFirstBeam(kDown, yDown, yDown - q, box, params)) {
    found = true;
  } else {
    int yStart, yEnd;
    if (FindBreak(1, b - 1, t, l, r - 1, yStart, yEnd)) {
      const int g = std::max(b - 1 - yEnd, 0);
      if (g > 3 && g < len / 3 && TraceFirstBeam(kDown, yEnd, yEnd - q, box, params)) {
        m_rcStem.bottom = yEnd + 1;
        found = true;
      }
    }
  }

  if (found)
    for (CLocBeam& beam : m_aFirstBeam)
      if (beam.m_bRecognized) beam.Normalize();

  const IStemRecognizers* recognizers = m_pLocPage->GetStemRecognizers();
  if (!useRecognizer || !recognizers) return;
  CLocBeam up(m_pLocPage), down(m_pLocPage);
  recognizers->RecognizeFirstBeams(*this, params, up, down);
  const bool hasUp = m_aFirstBeam[kUp].m_bRecognized, hasDown = m_aFirstBeam[kDown].m_bRecognized;
  if (hasUp || hasDown) {
    if (hasUp) {
      const CLocBeam chosen = ChooseBetterBeam(m_aFirstBeam[kUp], up, kUp, params);
      m_aFirstBeam[kUp] = chosen;
    }
    if (hasDown) {
      const CLocBeam chosen = ChooseBetterBeam(m_aFirstBeam[kDown], down, kDown, params);
      m_aFirstBeam[kDown] = chosen;
    }
  } else {
    const CLocBeam empty(m_pLocPage);
    m_aFirstBeam[kUp] = ChooseBetterBeam(empty, up, kUp, params);
    m_aFirstBeam[kDown] = ChooseBetterBeam(empty, down, kDown, params);
  }
}

const CLocBeam& CLocStem::ChooseBetterBeam(const CLocBeam& a, const CLocBeam& b, TVertDirection dir,
                                           CLocStaveParams& params) const {
  if (!a.m_bRecognized) return b.m_bRecognized ? b : a;
  if (!b.m_bRecognized) return a;
  const varnok::HorParlgrm pa(a.m_ptLeft.x, a.m_ptLeft.y, a.m_ptRight.x, a.m_ptRight.y, a.m_nThickness);
  const varnok::HorParlgrm pb(b.m_ptLeft.x, b.m_ptLeft.y, b.m_ptRight.x, b.m_ptRight.y, b.m_nThickness);
  const int sw = m_rcStem.Width();
  // The two agree.
  if (std::abs(pa.x2 - pb.x2) <= sw && std::abs(pa.x1 - pb.x1) <= sw) return a;
  if ((pb.x2 - pb.x1) - (pa.x2 - pa.x1) >= params.GetLineDistance()) return b;

  // b is not clearly longer: a stays the outermost beam unless something
  // beam-like lies beyond it.
  varnok::HorParlgrm beyond = pa;
  const int shift = dir == kUp ? -pa.h : pa.h;
  beyond.y1 += shift;
  beyond.y2 += shift;
  const int top = std::min(beyond.y1, beyond.y2), bottom = std::max(beyond.y1, beyond.y2) + beyond.h - 1;
  if (!m_pLocPage || beyond.x1 < 0 || top < 0 || beyond.x2 >= m_pLocPage->GetWidth() || bottom >= m_pLocPage->GetHeight())
    return a;
  const int area = (beyond.x2 - beyond.x1 + 1) * beyond.h;
  if (area < 1 || beyond.x2 - beyond.x1 + 1 > params.GetTrBufEntries()) return a;
  const int black = m_pLocPage->GetRLE()->GetProjectionBlackSum(beyond, params.GetTrBuf(4));
  if (black * 1000 / area < 401) return a;
  return b;
}

int CLocStem::FindBreak(int mode, int yFrom, int yTo, int xL, int xR, int& yStart, int& yEnd) {
  if (std::abs(yFrom - yTo) <= 1) return 0;
  const int step = yFrom < yTo ? 1 : -1;
  const int passes = mode ? 1 : 2;
  const int m = (xL + xR + 1) / 2;
  const int Hp = m_pLocPage ? m_pLocPage->GetHeight() : 0;
  const CRLE* rle = m_pLocPage ? m_pLocPage->GetRLE() : nullptr;
  for (int pass = 1; pass <= passes && rle; ++pass) {
    int run = 0, runStart = -1, last = -1, incomplete = 0;
    for (int y = yFrom + step; y != yTo; y += step) {
      bool complete = false;
      if (y >= 0 && y < Hp) {
        int s, e;
        const bool ink = RowInk(*rle, xL, y, s, e);
        complete = pass == 1 ? ink && s <= xL && e - 1 >= xR : (ink && e - 1 > m) || (!ink && e - 1 < m);
      }
      if (complete) {
        if (run == 0) runStart = y;
        ++run;
        last = y;
        continue;
      }
      if (run > 1 && incomplete >= 1) {
        yEnd = last;
        yStart = runStart;
        return 1;
      }
      ++incomplete;
      run = 0;
    }
  }
  yStart = yEnd = -1;
  return 0;
}

void CLocStem::RecognizeRestBeamsInDir(TVertDirection dir, CLocStaveParams& params) {
  TBeamInfo& bi = m_aBeamInfo[dir];
  if ((bi.m_nLeft < 1 && bi.m_nRight < 1) || bi.m_nLeft > 1 || bi.m_nRight > 1 || !m_pLocPage) return;
  const CRLE& rle = *m_pLocPage->GetRLE();
  const int l = m_rcStem.left, t = m_rcStem.top, r = m_rcStem.right - 1, b = m_rcStem.bottom - 1;
  const int H = params.GetStaveHeight(), d = params.GetLineDistance(), W = m_pLocPage->GetWidth();
  const int qw = params.GetQuarterNoteWidth();
  const bool up = dir == kUp;

  // The first beam's edges at the stem, from the beam's own run in a
  // column beside the stick on each side that holds it: every row of the
  // stick's end is ink across the stick, so the stick's rows cannot tell
  // the beam from the stem. The first-beam row becomes the mean outer edge,
  // each such side's far edge its inner edge; without a side run of a
  // beam's thickness the rows the beam was registered with stay.
  const int s = (H + 4) / 8, Hp = m_pLocPage->GetHeight();
  const int end = up ? t : b + 1;
  int outerSum = 0, sides = 0;
  for (THorzDirection side : {kLeft, kRight}) {
    if ((side == kLeft ? bi.m_nLeft : bi.m_nRight) < 1) continue;
    // Two columns out, clear of an edge column the stick's box may have left.
    const int x = side == kLeft ? l - 2 : r + 2;
    int outer, inner;
    if (x < 0 || x >= W || !FirstBeamRunBeside(rle, x, end, up, s, std::abs(bi.m_nStep), Hp, outer, inner)) continue;
    outerSum += outer;
    ++sides;
    (side == kLeft ? bi.m_yLeftEnd : bi.m_yRightEnd) = inner;
  }
  if (sides) bi.m_yFirst = (outerSum + sides / 2) / sides;

  const int step = bi.m_nStep, astep = std::abs(step);
  if (step == 0) return;
  int y1 = bi.m_yFirst + step, y2 = y1 + step;
  const int ext = std::min((H + 3) / 6, d);
  const int leftLimit = std::max(l - (ext + 2), 0), rightLimit = std::min(r + ext + 2, W - 1);
  bool active[2] = {bi.m_nLeft > 0, bi.m_nRight > 0};
  for (;;) {
    if (up ? y2 >= b - d : y2 <= t + d) break;
    for (THorzDirection side : {kLeft, kRight}) {
      if (!active[side]) continue;
      active[side] = false;
      int ny1 = y1, ny2 = y2, e = 0;
      const int x = side == kLeft ? l : r;
      if (!CLocBeam::RecognizeNext(ny1, ny2, e, x, side == kLeft ? leftLimit : rightLimit, bi.m_dSlope, params,
                                   *m_pLocPage))
        continue;
      if (up ? ny2 >= b - d : ny2 <= t + d) continue;
      int& count = side == kLeft ? bi.m_nLeft : bi.m_nRight;
      int& far = side == kLeft ? bi.m_yLeftEnd : bi.m_yRightEnd;
      const int yExp =
          count < 2 ? far + (step + 1) / 2 : far + (far - bi.m_yFirst - step * count) / (count - 1);
      if (std::abs(yExp - ny1) > (3 * astep + 3) / 5 || std::abs(yExp + step - e) >= (4 * astep + 3) / 5) {
        // Off the expected place: only a long enough beam counts.
        if (GetLengthNextBeam(x, (step + 1) / 2 + ny1, astep, bi.m_dSlope, side == kLeft ? -1 : 1, params) <
            (3 * qw + 1) / 2)
          continue;
      }
      active[side] = true;
      ++count;
      far = ny2;
    }
    if (!active[kLeft] && !active[kRight]) break;
    const int edge = active[kLeft] && active[kRight] ? (bi.m_yLeftEnd + bi.m_yRightEnd) / 2
                     : active[kLeft]                ? bi.m_yLeftEnd
                                                    : bi.m_yRightEnd;
    const int next = edge - 2 + (step > 0 ? 4 : 0);
    // The band must move on towards the noteheads, or the search ends.
    if (up ? next <= y1 : next >= y1) break;
    y1 = next;
    y2 = y1 + step;
  }
}

void CLocStem::RecognizeRestBeamsInFlippedStem(TVertDirection dir, CLocStaveParams& params) {
  TBeamInfo& bi = m_aBeamInfo[dir];
  if ((bi.m_nLeft < 1 && bi.m_nRight < 1) || !m_pLocPage) return;
  const int l = m_rcStem.left, r = m_rcStem.right - 1;
  const int H = params.GetStaveHeight(), d = params.GetLineDistance(), W = m_pLocPage->GetWidth();
  const int step = bi.m_nStep;
  int nearY = bi.m_yFirst, farY = nearY - step;
  const int ext = std::min((H + 5) / 6, d);
  const int leftLimit = std::max(l - (ext + 2), 0), rightLimit = std::min(r + ext + 2, W - 1);
  const int x = (l + r) / 2;
  while (bi.m_nLeft < 4 && bi.m_nRight < 4) {
    int nl = nearY, fl = farY, el = 0, nr = nearY, fr = farY, er = 0;
    const bool okL = CLocBeam::RecognizeNext(nl, fl, el, x, leftLimit, bi.m_dSlope, params, *m_pLocPage);
    const bool okR = CLocBeam::RecognizeNext(nr, fr, er, x, rightLimit, bi.m_dSlope, params, *m_pLocPage);
    if (!okL && !okR) break;
    const int n2 = okL ? nl : nr, f2 = okL ? fl : fr;
    if (bi.m_nLeft >= 2) {
      const int g = (bi.m_yLeftEnd - bi.m_yFirst - step * bi.m_nLeft) / (bi.m_nLeft - 1);
      if (std::abs(bi.m_yFirst - g - n2) >= (3 * std::abs(step) + 2) / 4) break;
    }
    if (bi.m_nLeft >= 1) ++bi.m_nLeft;
    if (bi.m_nRight > 0) ++bi.m_nRight;
    bi.m_yFirst = f2;
    nearY = f2;
    farY = f2 - step;
  }
}

int CLocStem::GetLengthNextBeam(int x0, int y, int t, double slope, int dx, CLocStaveParams&) {
  if (!m_pLocPage || dx == 0) return 0;
  const CRLE& rle = *m_pLocPage->GetRLE();
  const int W = m_pLocPage->GetWidth();
  const int least = (3 * t + 2) / 4;
  int x = x0;
  for (; x >= 1 && x < W - 1; x += dx) {
    const int yy = y + int((x - x0) * slope + 0.5);
    int16_t s = int16_t(yy), e = 0;
    if (rle.GetYSectionForPoint(x, &s, &e) != 0 || e - s < least) break;
  }
  return std::abs(x - x0);
}

int CLocStem::GetBeamInfo(TVertDirection dir, THorzDirection side, int& x, int& y1, int& y2) const {
  const TBeamInfo& bi = m_aBeamInfo[dir];
  if ((side == kLeft ? bi.m_nLeft : bi.m_nRight) == 0) return 0;
  x = side == kRight ? m_rcStem.right : m_rcStem.left;
  const int far = side == kLeft ? bi.m_yLeftEnd : bi.m_yRightEnd;
  y1 = std::min(bi.m_yFirst, far);
  y2 = std::max(bi.m_yFirst, far);
  return 1;
}

int CLocStem::GetSingleBeamInfo(TVertDirection dir, THorzDirection side, int& x, int& y1, int& y2, int k) const {
  const TBeamInfo& bi = m_aBeamInfo[dir];
  if ((side == kLeft ? bi.m_nLeft : bi.m_nRight) <= k) return 0;
  x = side == kRight ? m_rcStem.right : m_rcStem.left;
  const int a = k * bi.m_nStep + bi.m_yFirst, b = a + bi.m_nStep;
  y1 = std::min(a, b);
  y2 = std::max(a, b);
  return 1;
}

varnok::Rect CLocStem::GetStemPartAdjacentToBeam(TVertDirection dir, THorzDirection side) const {
  const TBeamInfo& bi = m_aBeamInfo[dir];
  if (bi.m_nLeft < 1 && bi.m_nRight < 1) return varnok::Rect(0, 0, 0, 0);
  int lo = bi.m_yFirst, hi = bi.m_yFirst;
  if (side != kRight) {
    lo = std::min(lo, bi.m_yLeftEnd);
    hi = std::max(hi, bi.m_yLeftEnd);
  }
  if (side != kLeft) {
    lo = std::min(lo, bi.m_yRightEnd);
    hi = std::max(hi, bi.m_yRightEnd);
  }
  lo = std::max<int>(lo, m_rcStem.top);
  hi = std::min<int>(hi, m_rcStem.bottom - 1);
  if (hi < lo) return varnok::Rect(0, 0, 0, 0);
  return varnok::Rect(m_rcStem.left, lo, m_rcStem.Width(), hi - lo + 1);
}

void CLocStem::CorrectNumBeams(CLocStaveParams& params, TVertDirection dir) {
  CLocBeam& beam = m_aFirstBeam[dir];
  if (beam.m_bRecognized && beam.m_nBeams > 1) beam.CorrectNumBeams(params);
}
