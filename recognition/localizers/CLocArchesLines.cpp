// Straight strokes for the hairpin and ending searches of the arc localizer:
// the two line tracers that follow a hairpin's leg down to its lowest point,
// and the extender that finds both ends of a thin horizontal line.
#include <algorithm>
#include <cstdlib>

#include "recognition/localizers/CLocArches.h"

bool CLocArches::NDLgoDown(CPoint& p, CPoint& q, CArcheInfo*) const {
  const int tol = int(0.2 * Hw());
  const double stallLimit = 0.6 * Bt();
  int prevL = p.x, prevR = q.x;
  if (const Run first = RowRun(p.x, p.y); first.black) {
    prevL = first.start;
    prevR = first.end;
  }
  int stall = 0, anchorL = -1, anchorR = -1;
  for (int r = p.y + 1;; ++r) {
    Run run = RowRun(prevL, r);
    if (run.empty()) return p.y != q.y;
    if (run.black) {
      // A gap narrower than the tolerance left of the run is bridged.
      const Run gap = RowRun(run.start - 1, r);
      if (!gap.empty() && !gap.black && gap.width() < tol) {
        const Run before = RowRun(gap.start - 1, r);
        if (before.black) run.start = before.start;
      }
    } else {
      if (run.end - prevL >= tol) return p.y != q.y;
      run = RowRun(run.end, r);
      if (run.empty() || !run.black) return p.y != q.y;
    }
    const bool nearR = std::abs(prevR - run.end) < tol, nearL = std::abs(prevL - run.start) < tol;
    if (nearR || nearL) {
      if (stall == 0) {
        stall = 1;
        anchorL = prevL;
        anchorR = prevR;
      } else if (std::abs(anchorR - run.end) >= tol && std::abs(anchorL - run.start) >= tol) {
        stall = 0;
      } else {
        ++stall;
        if ((run.width() < 2 * tol && std::abs(anchorR - run.end) < tol && std::abs(anchorL - run.start) < tol) ||
            stall > stallLimit)
          return false;
      }
    } else {
      stall = 0;
    }
    p = CPoint(run.start, r);
    prevL = run.start;
    prevR = run.end;
  }
}

bool CLocArches::NonAscendingLine(CPoint& p, CPoint& q, CArcheInfo*) const {
  const int tol = int(0.2 * Hw());
  const int stallLimit = Bt() / 2;
  int prevL = p.x, prevR = q.x;
  if (const Run first = RowRun(q.x - 1, q.y); first.black) {
    prevL = first.start;
    prevR = first.end;
  }
  int stall = 0, anchorL = -1, anchorR = -1;
  for (int r = q.y + 1;; ++r) {
    Run run = RowRun(prevR - 1, r);
    if (run.empty()) return q.y != p.y;
    if (run.black) {
      // A gap narrower than the tolerance right of the run is bridged.
      const Run gap = RowRun(run.end, r);
      if (!gap.empty() && !gap.black && gap.width() < tol) {
        const Run after = RowRun(gap.end, r);
        if (after.black) run.end = after.end;
      }
    } else {
      if (prevR - run.start + 1 >= tol) return q.y != p.y;
      run = RowRun(run.start - 1, r);
      if (run.empty() || !run.black) return q.y != p.y;
    }
    const bool nearR = std::abs(prevR - run.end) < tol, nearL = std::abs(prevL - run.start) < tol;
    if (nearR || nearL) {
      if (stall == 0) {
        stall = 1;
        anchorL = prevL;
        anchorR = prevR;
      } else if (std::abs(anchorR - run.end) >= tol && std::abs(anchorL - run.start) >= tol) {
        stall = 0;
      } else {
        ++stall;
        if ((run.width() < 2 * tol && std::abs(anchorR - run.end) < tol && std::abs(anchorL - run.start) < tol) ||
            stall > stallLimit)
          return false;
      }
    } else {
      stall = 0;
    }
    q = CPoint(run.end - 1, r);
    prevL = run.start;
    prevR = run.end;
  }
}

void CLocArches::HorizontalLine(CRect& r, bool bridge, CPoint* leftEnd, CPoint* rightEnd) const {
  const int thin = (2 * Lt()) / 5 + 2;
  // Each pass looks at the column of the end found so far: every row of the
  // line's cross-section there may lead further out. The end only moves
  // outwards, so the passes come to an end.
  int lx = r.left, ly = r.bottom;
  for (bool moved = true; moved;) {
    moved = false;
    const int c = lx;
    const Run v = ColRun(c, ly);
    if (!v.black || v.width() >= thin) break;
    for (int yy = v.start; yy < v.end; ++yy) {
      const Run h = RowRun(c, yy);
      if (h.empty()) continue;
      if (h.black && h.start < lx) {
        lx = h.start;
        ly = yy;
        moved = true;
      } else if (bridge) {
        const Run gap = h.black ? RowRun(h.start - 1, yy) : h;
        if (!gap.empty() && !gap.black && gap.width() < 3 && gap.start - 1 < lx && gap.start > 0) {
          lx = gap.start - 1;
          ly = yy;
          moved = true;
        }
      }
    }
  }
  int rx = r.right, ry = r.bottom;
  const int width = PageWidth();
  for (bool moved = true; moved;) {
    moved = false;
    const int c = rx - 1;
    const Run v = ColRun(c, ry);
    if (!v.black || v.width() >= thin) break;
    for (int yy = v.start; yy < v.end; ++yy) {
      const Run h = RowRun(c, yy);
      if (h.empty()) continue;
      if (h.black && h.end > rx) {
        rx = h.end;
        ry = yy;
        moved = true;
      } else if (bridge) {
        const Run gap = h.black ? RowRun(h.end, yy) : h;
        if (!gap.empty() && !gap.black && gap.width() < 5 && gap.end + 1 > rx && gap.end < width) {
          rx = gap.end + 1;
          ry = yy;
          moved = true;
        }
      }
    }
  }
  if (leftEnd) *leftEnd = CPoint(lx, ly);
  if (rightEnd) *rightEnd = CPoint(rx, ry + 1);
  r.left = lx;
  r.right = rx;
}
