// Hairpins (crescendo and decrescendo wedges) found from the seeds of the
// arc localizer's scans, and the long pedal lines the upward arc tracer
// meets.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "recognition/localizers/CLocArches.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/ILongPedalRecognizer.h"

namespace {

double Length(const CPoint& a, const CPoint& b) { return std::hypot(double(a.x - b.x), double(a.y - b.y)); }

}  // namespace

bool CLocArches::RecognizeCrescendo(CRect& seed) { return RecognizeHairpin(seed, true); }
bool CLocArches::RecognizeDecrescendo(CRect& seed) { return RecognizeHairpin(seed, false); }

// The crescendo opens to the right: its upper leg is followed down-left
// from the seed to the apex, its lower leg from the apex down-right. The
// decrescendo is the mirror image with the apex on the right.
bool CLocArches::RecognizeHairpin(CRect& seed, bool crescendo) {
  // The search works on a copy, so the caller's seed is replaced only when a hairpin is accepted.
  CRect R = seed;
  const int cx = (R.left + R.right) / 2;
  const int hw = Hw(), bt = Bt(), lt = Lt();
  if (R.bottom > TopEdge(cx) && R.bottom < BottomEdge(cx)) return false;
  CArcheInfo arc = MakeArc();
  // The upper leg, down to the apex.
  CPoint p(R.left, R.top), q(R.right, R.bottom);
  if (crescendo) {
    // The tracer moves p down the leg and leaves q alone, so p becomes the apex. For the
    // decrescendo the other tracer moves q instead.
    if (!NDLgoDown(p, q, nullptr)) return false;
    arc.m_asc[0] = p;
    arc.m_asc[1] = q;
    arc.m_ascLength = Length(p, q);
    R.left = p.x;
    R.bottom = p.y;
  } else {
    if (!NonAscendingLine(p, q, nullptr)) return false;
    arc.m_desc[0] = p;
    arc.m_desc[1] = q;
    arc.m_descLength = Length(p, q);
    R.right = q.x;
    R.bottom = q.y;
  }
  if (!(R.Height() > 0 && R.Width() >= 2 * hw)) return false;
  const CPoint apex = crescendo ? p : q;
  const int y0 = apex.y;
  // The lower leg from the rows of the apex's column run: the longest trace.
  bool found = false;
  CPoint lowP, lowQ;
  int lastRow = y0;
  bool probed = false;
  const Run column = ColRun(apex.x, apex.y);
  // Near the apex the legs merge into one column of ink, so the lower leg may start in any of its
  // rows. Only rows within 0.8 beam thicknesses of the apex are tried, and a run that starts
  // higher than that yields none.
  for (int y = column.start; column.black && y < column.end && std::abs(y0 - y) <= 0.8 * bt; ++y) {
    lastRow = y;
    probed = true;
    const Run row = RowRun(apex.x, y);
    if (!row.black) continue;
    CPoint a, b;
    bool ok;
    if (crescendo) {
      a = CPoint(apex.x, y);
      b = CPoint(row.end, y);
      ok = NonAscendingLine(a, b, nullptr);
    } else {
      a = CPoint(row.start, y);
      b = CPoint(apex.x, y);
      ok = NDLgoDown(a, b, nullptr);
    }
    // Of the rows that trace well, the one reaching furthest horizontally gives the leg.
    if (ok && (!found || b.x - a.x > lowQ.x - lowP.x)) {
      found = true;
      lowP = a;
      lowQ = b;
    }
  }
  if (!probed) lastRow = y0;
  if (!found) {
    // Legs that part only a little below the apex: once more two rows lower.
    const bool shortRun = !column.black || (column.end - 1) - y0 < 2;
    if (!shortRun || (crescendo && !(R.Width() > 3 * hw))) return false;
    const int y = lastRow + 2;
    if (crescendo) {
      Run row = RowRun(apex.x, y);
      // Whether the apex column holds ink or paper in this row, that run must end within hw.
      // Otherwise the leg found would be detached from the apex.
      if (row.empty() || row.end > apex.x + hw) return false;
      if (!row.black) row = RowRun(row.end, y);
      if (!row.black) return false;
      CPoint a(row.start, y), b(row.end, y);
      if (!NonAscendingLine(a, b, nullptr)) return false;
      lowP = a;
      lowQ = b;
    } else {
      Run row = RowRun(apex.x, y);
      if (row.empty() || row.start < apex.x - hw) return false;
      if (!row.black) row = RowRun(row.start - 1, y);
      if (!row.black) return false;
      CPoint a(row.start, y), b(apex.x, y);
      if (!NDLgoDown(a, b, nullptr)) return false;
      lowP = a;
      lowQ = b;
    }
  }
  if (crescendo) {
    arc.m_desc[0] = lowP;
    arc.m_desc[1] = lowQ;
    arc.m_descLength = Length(lowP, lowQ);
    // The legs may differ in length, so the box ends where the shorter one does, and its height is
    // the opening measured at that column.
    R.right = std::min<int>(R.right, lowQ.x);
    R.top = arc.AscendingY(R.right);
    R.bottom = arc.DescendingY(R.right);
  } else {
    arc.m_asc[0] = lowP;
    arc.m_asc[1] = lowQ;
    arc.m_ascLength = Length(lowP, lowQ);
    R.left = std::max<int>(R.left, lowP.x);
    R.top = arc.DescendingY(R.left);
    R.bottom = arc.AscendingY(R.left);
  }
  if (!(R.Width() >= 2 * hw && R.Height() >= 0.6 * lt)) return false;
  const double upper = crescendo ? arc.m_ascLength : arc.m_descLength;
  const double lower = crescendo ? arc.m_descLength : arc.m_ascLength;
  // The lengths may differ by hw or by 40 percent of the shorter leg, whichever is more. With hw =
  // 12, legs of 100 and 135 pass and 100 and 145 fail.
  auto equalArms = [&] {
    const double m = std::min(upper, lower);
    return std::abs(upper - lower) <= std::max(double(hw), 0.4 * m);
  };
  // The checks that follow are called on arc itself, so its rectangle and stave are filled in
  // before them.
  arc.m_rect = R;
  arc.m_staff = m_currentStave;
  if (crescendo) {
    if (arc.IsOnStave(&m_params, m_currentStave, m_staveCount)) return false;
    if (!equalArms() || !arc.RecognizeCrescendoGap(&m_params)) return false;
  } else {
    if (!equalArms()) return false;
    if (arc.IsOnStave(&m_params, m_currentStave, m_staveCount) || !arc.RecognizeDecrescendoGap(&m_params))
      return false;
  }
  arc.m_kind = crescendo ? CArcheInfo::kCrescendo : CArcheInfo::kDecrescendo;
  // Both end points lie at half the height of the box, not on the apex that was traced.
  arc.m_start = CPoint(R.left, (R.top + R.bottom) / 2);
  arc.m_end = CPoint(R.right, (R.top + R.bottom) / 2);
  arc.m_bigRect = R;
  seed = R;
  // A decrescendo that is already stored counts as found, and the seed is still updated, but no
  // second copy is added.
  if (!crescendo)
    for (const auto& a : m_arcs)
      if (a->m_rect == R && a->m_kind == arc.m_kind && a->m_staff == arc.m_staff) return true;
  AddArc(arc);
  return true;
}

// This is more than a query: a pedal found by the recogniser is registered with the page's
// manager. Without a page, run data or a recogniser, only pedals already known can give true.
bool CLocArches::IsLongPedal(const CRect& r, int stave) {
  if (!m_page) return false;
  if (m_page->IsLongPedal(r)) return true;
  const ILongPedalRecognizer* recogniser = m_page->GetLongPedalRecognizer();
  if (!m_rle || !recogniser) return false;
  CRect pedal;
  std::list<int> steps;
  if (!recogniser->Recognize(*m_rle, ParamsOf(stave), r, pedal, steps)) return false;
  CLocMgrLongPedal& mgr = m_page->m_mgrLongPedal;
  for (int i = 0; i < mgr.GetSize(); ++i) {
    const CLocMgrLongPedal::TData* old = mgr.Get(i);
    CRect inter;
    if (!inter.IntersectRect(&old->rect, &pedal)) continue;
    CRect merged;
    merged.UnionRect(&old->rect, &pedal);
    // The steps and the joined rectangle are taken before RemoveSymbol, since old points into the
    // manager's data. The loop ends after the first overlapping pedal, because the list has
    // changed by then.
    std::list<int> all = old->steps;
    for (int s : steps)
      if (std::find(all.begin(), all.end(), s) == all.end()) all.push_back(s);
    mgr.RemoveSymbol(i);
    mgr.Add(stave, merged, all);
    return true;
  }
  mgr.Add(stave, pedal, steps);
  return true;
}
