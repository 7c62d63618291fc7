// Tracing an arc from its seed run to both of its ends, row by row, and
// the acceptance of the traced shape.
#include <algorithm>
#include <cstdlib>

#include "recognition/localizers/CLocArches.h"
#include "recognition/localizers/CLocPage.h"

void CLocArches::GetStaveEdges(CPoint p, int& upper, int& lower) const {
  const int m = int(0.1 * D());
  if (p.y > BottomEdge(p.x)) {
    upper = BottomEdge(p.x) + m;
    lower = m_currentStave >= m_staveCount - 1 || !StaveParams(m_currentStave + 1)
                ? PageHeight()
                : TopEdge(m_currentStave + 1, p.x) - m;
  } else {
    lower = TopEdge(p.x) - m;
    upper = m_currentStave <= 0 || !StaveParams(m_currentStave - 1) ? 0 : BottomEdge(m_currentStave - 1, p.x) + m;
  }
}

// Each row takes the run that continues the previous row's run at its outer
// end (the left end of the left arm, the right end of the right arm); off
// the stave a paper gap of up to 3 pixels is jumped. The trace stops at the
// first row without a continuation, after a vertical stretch longer than
// half a beam (a stem or a notehead's side: the end stays where the stretch
// began), or at an obstacle (a run much wider than the arm: a staff line or
// what the arm runs into), which it tries to cross along the line it
// arrived on.
bool CLocArches::GoArm(bool onStave, int dy, bool right, CPoint p, CPoint& end, bool atSeed) {
  int upper = 0, lower = 0;
  if (!onStave) GetStaveEdges(p, upper, lower);
  const int edge = dy > 0 ? lower : upper;
  const Run first = RowRun(p.x, p.y);
  if (!first.black) return false;
  const int hw = Hw(), bt = Bt(), lt = Lt();
  // The right arm going up takes a run twice as wide as an obstacle.
  const bool wideFrom2 = right && dy < 0;
  int prevL = first.start, prevR = first.end;
  int anchorL = -1, anchorR = -1, stall = 0;
  for (int y = p.y;; y += dy) {
    Run run = RowRun(right ? prevR - 1 : prevL, y);
    if (run.empty()) break;
    if (!run.black) {
      if (onStave) break;
      if (right ? prevR - run.start > 3 : run.end - prevL > 3) break;
      run = right ? RowRun(run.start - 1, y) : RowRun(run.end, y);
      if (run.empty() || !run.black) break;
    }
    const int w = run.width(), prevW = prevR - prevL;
    const bool wide = wideFrom2 ? w >= 2 * prevW : w > 2 * prevW;
    bool obstacle = wide;
    if (!onStave) {
      const bool near = std::abs(edge - y) < lt / 5 || (dy > 0 ? y > edge : y < edge);
      const double narrow = dy > 0 ? 1.5 * hw : hw;
      obstacle = (w > 3 * hw && near) || ((prevW < narrow || std::abs(edge - y) <= 1) && wide);
    }
    if (obstacle) {
      const CPoint q(prevL, y - dy);
      if (onStave) {
        if (dy > 0) right ? StepOverLineRightDown(q, end, p, true) : StepOverLineLeftDown(q, end, p, true);
        else right ? StepOverLineRightUp(q, end, p, true) : StepOverLineLeftUp(q, end, p, true);
      } else {
        if (dy > 0) right ? AddStavePartRightDown(q, end, p, atSeed) : AddStavePartLeftDown(q, end, p, atSeed);
        else right ? AddStavePartRightUp(q, end, p, atSeed) : AddStavePartLeftUp(q, end, p, atSeed);
      }
      break;
    }
    if (std::abs(prevR - run.end) <= 1 || std::abs(prevL - run.start) <= 1) {
      if (std::abs(anchorR - run.end) <= 1 || std::abs(anchorL - run.start) <= 1) {
        if (++stall > bt / 2) {
          end = CPoint(right ? anchorR - 1 : anchorL, y - dy * stall);
          break;
        }
      } else {
        anchorL = prevL;
        anchorR = prevR;
        stall = 1;
      }
    }
    end = CPoint(right ? run.end - 1 : run.start, y);
    prevL = run.start;
    prevR = run.end;
  }
  return true;
}

bool CLocArches::Cross(int dy, bool right, CPoint q, CPoint& end, CPoint s, bool limit, bool resume) {
  const Run ab = RowRun(q.x, q.y);
  if (!ab.black) return false;
  const int mid = (ab.start + ab.end) / 2;
  const CPoint A(mid, q.y);
  // The column where the arm arrives at the last good row: its ink goes on
  // beyond that row against the direction of the trace.
  bool found = false;
  CPoint B;
  const int from = right ? q.x : ab.end - 1, step = right ? 1 : -1;
  for (int c = from; right ? c <= mid : c >= mid; c += step) {
    const Run v = ColRun(c, q.y);
    if (!v.black) {
      if (right) return false;
      continue;
    }
    const int ty = dy > 0 ? v.start : v.end - 1;
    if (ty == q.y) continue;
    const Run h = RowRun(c, ty);
    B = CPoint((h.start + h.end) / 2, ty);
    if (limit && (right ? B.x < s.x : s.x < B.x) && RowRun(s.x, ty).black) B.x = s.x;
    found = true;
    break;
  }
  if (!found) return false;
  // Along the line from B through A, beyond A.
  CPoint last = A;
  if (right && dy < 0) {
    for (int x = last.x + 1;; ++x) {
      const int yy = CArcheInfo::LineY(B, A, x);
      bool stepped = false, stop = false;
      for (int c : {last.x, x}) {
        const Run v = ColRun(c, yy);
        if (v.empty()) {
          stop = true;
          break;
        }
        if (v.black && v.end > last.y) {
          stepped = true;
          break;
        }
      }
      if (stop || !stepped) break;
      last = CPoint(x, yy);
    }
  } else {
    for (int x = A.x + step;; x += step) {
      const int yy = CArcheInfo::LineY(B, A, x);
      const Run r = RowRun(x, yy);
      if (!r.black) break;
      last = CPoint(x, yy);
    }
  }
  const int rows = dy > 0 ? last.y - q.y : q.y - last.y;
  const int cols = right ? last.x - A.x : A.x - last.x;
  if (rows < 2 || cols < 2) return false;
  if (resume) {
    if (RowRun(last.x, last.y).width() < Hw()) {
      const CPoint from = last;
      if (dy > 0) right ? GoRightDown(from, last, false) : GoLeftDown(from, last, false);
      else right ? GoRightUp(from, last, false) : GoLeftUp(from, last, false);
    }
    end = last;
  } else if (RowRun(last.x, last.y).width() < Hw()) {
    end = last;
  }
  return true;
}

bool CLocArches::GoLeftDown(CPoint p, CPoint& end, bool atSeed) { return GoArm(false, 1, false, p, end, atSeed); }
bool CLocArches::GoRightDown(CPoint p, CPoint& end, bool atSeed) { return GoArm(false, 1, true, p, end, atSeed); }
bool CLocArches::GoLeftUp(CPoint p, CPoint& end, bool atSeed) { return GoArm(false, -1, false, p, end, atSeed); }
bool CLocArches::GoRightUp(CPoint p, CPoint& end, bool atSeed) { return GoArm(false, -1, true, p, end, atSeed); }
bool CLocArches::GoLeftDownOnStave(CPoint p, CPoint& end) { return GoArm(true, 1, false, p, end, true); }
bool CLocArches::GoRightDownOnStave(CPoint p, CPoint& end) { return GoArm(true, 1, true, p, end, true); }
bool CLocArches::GoLeftUpOnStave(CPoint p, CPoint& end) { return GoArm(true, -1, false, p, end, true); }
bool CLocArches::GoRightUpOnStave(CPoint p, CPoint& end) { return GoArm(true, -1, true, p, end, true); }

bool CLocArches::AddStavePartLeftDown(CPoint q, CPoint& end, CPoint s, bool atSeed) {
  return Cross(1, false, q, end, s, atSeed, true);
}
bool CLocArches::AddStavePartRightDown(CPoint q, CPoint& end, CPoint s, bool atSeed) {
  return Cross(1, true, q, end, s, atSeed, true);
}
bool CLocArches::AddStavePartLeftUp(CPoint q, CPoint& end, CPoint s, bool atSeed) {
  return Cross(-1, false, q, end, s, atSeed, true);
}
bool CLocArches::AddStavePartRightUp(CPoint q, CPoint& end, CPoint s, bool atSeed) {
  return Cross(-1, true, q, end, s, atSeed, true);
}
bool CLocArches::StepOverLineLeftDown(CPoint q, CPoint& end, CPoint s, bool limit) {
  return Cross(1, false, q, end, s, limit, false);
}
bool CLocArches::StepOverLineRightDown(CPoint q, CPoint& end, CPoint s, bool limit) {
  return Cross(1, true, q, end, s, limit, false);
}
bool CLocArches::StepOverLineLeftUp(CPoint q, CPoint& end, CPoint s, bool limit) {
  return Cross(-1, false, q, end, s, limit, false);
}
bool CLocArches::StepOverLineRightUp(CPoint q, CPoint& end, CPoint s, bool limit) {
  return Cross(-1, true, q, end, s, limit, false);
}

bool CLocArches::IsTurnedDown(CRect& seed) { return Accept(seed, true, false); }
bool CLocArches::IsTurnedUp(CRect& seed) { return Accept(seed, false, false); }
bool CLocArches::IsTurnedDownOnStave(CRect& seed) { return Accept(seed, true, true); }
bool CLocArches::IsTurnedUpOnStave(CRect& seed) { return Accept(seed, false, true); }

bool CLocArches::Accept(CRect& seed, bool fromTop, bool onStave) {
  if (onStave && !CheckThicknessOnStave(seed)) return false;
  const int bt = Bt();
  const CPoint L0(seed.left, seed.top), R0(seed.right - 1, seed.bottom);
  CPoint endL = L0, endR = R0;
  bool traced;
  if (onStave)
    traced = fromTop ? GoLeftDownOnStave(L0, endL) && GoRightDownOnStave(R0, endR)
                     : GoLeftUpOnStave(L0, endL) && GoRightUpOnStave(R0, endR);
  else
    traced = fromTop ? GoLeftDown(L0, endL, true) && GoRightDown(R0, endR, true)
                     : GoLeftUp(L0, endL, true) && GoRightUp(R0, endR, true);
  if (!traced) return false;
  if (fromTop) {
    if (endL.x >= L0.x) endL = L0;
    if (endR.x <= R0.x) endR = R0;
  } else {
    endL.x = std::min(endL.x, L0.x);
    endR.x = std::max(endR.x, R0.x);
  }
  ImproveTie_newAlgorithm(varnok::Rect(seed.left, seed.top, seed.Width(), 1), endL, endR, fromTop);
  const int dL = fromTop ? endL.y - seed.top : seed.top - endL.y;
  const int dR = fromTop ? endR.y - seed.top : seed.top - endR.y;
  // A stroke from below off the staves that is no arc may be a long pedal's
  // line: a flat one, or one that rises at one end only, where the trace
  // climbed a release notch and stopped at the hook of the other end.
  const auto pedalLine = [&]() {
    if (fromTop || onStave || !m_page) return false;
    CRect r(L0.x, std::min(endL.y, endR.y), R0.x, std::max(endL.y, endR.y));
    if (r.Height() < D()) r.top = r.bottom - D();
    if (r.top < 0) r.OffsetRect(0, -r.top);
    return IsLongPedal(r, m_currentStave);
  };
  if (std::max(dL, dR) < 0.6 * bt) return pedalLine();
  if (endR.x - endL.x > PageWidth() / 2 && std::min(dL, dR) < bt) return pedalLine();
  if ((endR.x - R0.x) + (L0.x - endL.x) < m_minArmLength) return pedalLine();
  seed = FindArcBody(seed, fromTop);
  CArcheInfo a = MakeArc();
  a.m_rect = seed;
  a.m_kind = std::abs(endL.y - endR.y) >= bt ? CArcheInfo::kSlur : CArcheInfo::kTie;
  a.m_start = endL;
  a.m_end = endR;
  a.m_orientation = fromTop ? 0 : 1;
  a.CalculateBigRect();
  a.m_staff = onStave ? m_currentStave
                      : CorrectStaffNum(m_currentStave, fromTop ? -1 : 1, seed.left, (seed.top + seed.bottom) / 2);
  if (onStave) {
    if (IsPartOfOtherArcOnStave(&a) || IsBadArcOnStave(&a)) return false;
  } else {
    if (!fromTop && IsLongPedal(a.m_bigRect, a.m_staff)) return false;
    if (IsPartOfOtherArc(&a) || a.IsBrokenArc(&m_params) || IsOnStem(&a)) return false;
    // A slur-shaped tuplet bracket is kept as a tuplet, not as an arc.
    if (m_tupletsOn && ChangeArcToTuplet(a)) return false;
  }
  AddArc(a);
  return true;
}
