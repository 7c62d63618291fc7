/*
 * Holds one stave's metrics and refines them with later measurements. Set takes the geometry and
 * seeds the notehead and beam means with weight 1, so the Add calls average against that first
 * estimate. The corner getters throw below two cuts, and the slope and GetBottom build on them.
 * The trace buffers are installed apart from Set, which leaves them alone.
 */
#include "recognition/localizers/CLocStaveParams.h"

#include <algorithm>

#include "recognition/localizers/CLocExc.h"

void CLocStaveParams::Clear() {
  m_set = 0;
  m_stave = nullptr;
  m_tiff = nullptr;
  m_staveHeight = 0;
  m_quarter.Reset(0, 0);
  m_half.Reset(0, 0);
  m_beam.Reset(0, 0);
  m_median = 0;
  m_trBufs = nullptr;
  m_trBufEntries = 0;
  m_slope = 0;
  m_stickWidth = 0;
}

int CLocStaveParams::Set(const StaveDescr* stave, const TiffStruct* page, int q, int h, int m) {
  using W = StaveDescr;
  m_set = 1;
  m_stave = stave;
  m_tiff = page;
  const int cuts = stave->w[W::kCutCount];
  const int d = stave->w[W::kSpacing];
  if (cuts >= 1) {
    const StaveVCut& mid = stave->cut[std::min(cuts / 2, kMaxCuts - 1)];
    m_staveHeight = mid.GetBottom(d) - mid.GetTop(d);
  } else {
    m_staveHeight = 4 * q;
  }
  // The first guess of the beam thickness: half a space plus most of a
  // line's thickness.
  const int t = stave->w[W::kLineThickness];
  const int L = cuts >= 1 ? stave->cut[0].lineCount : 0;
  const int H = m_staveHeight;
  int t2, s;
  // Fewer than three lines fall back on the spacing, which also keeps 2 * L - 2 from being zero.
  if (L >= 3) {
    t2 = std::max(t, (H + L) / (2 * L));
    s = (L + H - 1) / (2 * L - 2);
  } else {
    t2 = std::max(t, 2 * d / 5);
    s = (d + 1) / 2;
  }
  // Five lines over height 80 with thickness 3 give t2 = 8 and s = 10, so the estimate is (10 + 5
  // + 2) / 2 = 8.
  m_beam.Reset((s + (3 * t2 + 2) / 5 + 2) / 2, 1);
  m_quarter.Reset(q, 1);
  m_half.Reset(h, 1);
  m_slope = 0;
  if (cuts >= 2) {
    const CPoint tl = GetTopLeft(), tr = GetTopRight();
    // Equal or reversed corners keep slope 0, which avoids a division by zero.
    if (tl.x < tr.x) m_slope = double(tr.y - tl.y) / double(tr.x - tl.x);
  }
  m_median = m;
  return m;
}

void CLocStaveParams::AddQuarterNoteWidth(int w) { m_quarter.Add(w, 1); }
void CLocStaveParams::AddHalfNoteWidth(int w) { m_half.Add(w, 1); }
void CLocStaveParams::SetBeamThickness(int t) { m_beam.Reset(t, 1); }

void CLocStaveParams::AddBeamThickness(int t, int n) {
  const int w = 4 - n;
  // An estimate of 8 followed by a thickness of 12 on one beam gives (8 + 3 * 12 + 2) / 4 = 11.
  if (w > 0) m_beam.Add(t, w);
}

CPoint CLocStaveParams::GetTopLeft() const {
  if (!m_stave || m_stave->w[StaveDescr::kCutCount] < 2) throw CLocExc_BadStaveParamsCut();
  return CPoint(m_stave->w[StaveDescr::kLeftX], m_stave->cut[0].y[0]);
}

CPoint CLocStaveParams::GetTopRight() const {
  if (!m_stave || m_stave->w[StaveDescr::kCutCount] < 2) throw CLocExc_BadStaveParamsCut();
  const int last = std::min<int>(m_stave->w[StaveDescr::kCutCount], kMaxCuts) - 1;
  return CPoint(m_stave->w[StaveDescr::kRightX], m_stave->cut[last].y[0]);
}

int CLocStaveParams::GetBottom(int x) const {
  const CPoint tl = GetTopLeft();
  return tl.y + int((x - tl.x) * m_slope) + m_staveHeight;
}

int CLocStaveParams::CalculateStaffLinesRatio() const {
  return GetLineThickness() * 1000 / (GetLineDistance() * m_stave->cut[0].lineCount);
}

void CLocStaveParams::CorrectToTiff(CRect& r) const {
  const int w = m_tiff->width, h = m_tiff->height;
  // Right and bottom are also held to size - 1; at width 1000 a rectangle from 1010 to 1020
  // collapses to 999 on both sides.
  auto clamp = [](LONG& v, int size) { v = v < 0 ? 0 : v >= size ? size - 1 : v; };
  clamp(r.left, w);
  clamp(r.right, w);
  clamp(r.top, h);
  clamp(r.bottom, h);
}

int16_t* CLocStaveParams::GetTrBuf(int n) const {
  if (!m_trBufs) throw CLocExc_BadStaveParamsTrBuf();
  if (n < 0 || n > 10) throw CLocExc_BadStaveParamsTrBufNum(n);
  return (*m_trBufs)[n];
}
