// Column and row profiles of page rectangles for the key- and
// time-signature routines: rectangles reaching off the page count the
// off-page columns (rows) as paper, so indices stay those of the
// rectangle.
#pragma once

#include <algorithm>
#include <cstdint>

#include "recognition/driver/CRecogRoutines.h"

namespace sigprof {

struct Prof {
  int n = 0;          // values in the profile (the rectangle's width or height)
  int mn = 0, mx = 0;  // over the n values
  int mean = 0;        // rounded
};

// Black pixels per column (rows = false) or per row (rows = true) of r
// into p; an empty rectangle gives n = 0 and zeros.
inline Prof Profile(const CRecogRoutines& rr, QZRECT r, int16_t* p, bool rows) {
  Prof pr;
  const int W = rr.m_pageHeader->width, Hp = rr.m_pageHeader->height;
  pr.n = rows ? r.bottom - r.top : r.right - r.left;
  if (pr.n <= 0 || r.right <= r.left || r.bottom <= r.top) {
    pr.n = std::max(pr.n, 0);
    return pr;
  }
  std::fill(p, p + pr.n, int16_t(0));
  QZRECT c{int16_t(std::clamp<int>(r.left, 0, W)), int16_t(std::clamp<int>(r.top, 0, Hp)),
           int16_t(std::clamp<int>(r.right, 0, W)), int16_t(std::clamp<int>(r.bottom, 0, Hp))};
  if (c.right > c.left && c.bottom > c.top) {
    int16_t a, b, m;
    int32_t total;
    const int off = rows ? c.top - r.top : c.left - r.left;
    if (rows) rr.m_rle.GetHorizontalProjection(&c, &a, &b, &m, p + off, rr.m_rle.RowBuffer());
    else rr.m_rle.GetVerticalProjection(&c, &a, &b, &m, p + off, rr.m_rle.ColBuffer(), &total);
  }
  long sum = 0;
  pr.mn = p[0], pr.mx = p[0];
  for (int i = 0; i < pr.n; ++i) {
    pr.mn = std::min<int>(pr.mn, p[i]);
    pr.mx = std::max<int>(pr.mx, p[i]);
    sum += p[i];
  }
  pr.mean = int((sum + pr.n / 2) / pr.n);
  return pr;
}

inline Prof Cols(const CRecogRoutines& rr, int l, int t, int r, int b, int16_t* p) {
  return Profile(rr, QZRECT{int16_t(l), int16_t(t), int16_t(r), int16_t(b)}, p, false);
}
inline Prof Rows(const CRecogRoutines& rr, int l, int t, int r, int b, int16_t* p) {
  return Profile(rr, QZRECT{int16_t(l), int16_t(t), int16_t(r), int16_t(b)}, p, true);
}

// The stave's cut at column x.
inline StaveVCut CutAt(const CRecogRoutines& rr, const StaveDescr* stave, int x) {
  StaveVCut c{};
  c.x = x;
  rr.m_cuts.GetStaveCutForDescr(c, *stave);
  return c;
}

}  // namespace sigprof
