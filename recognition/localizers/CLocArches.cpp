/*
 * Finds slurs, ties, hairpins, endings and tuplets on a run-length page and passes them to the
 * score creator. Localize makes one stave current at a time, works out its band and scans the rows
 * for long black runs; each run becomes a seed that RecognizeArc offers to the recognisers in
 * turn. Many helpers read the parameters of the current stave, so SetCurrentStave must run before
 * them. Once the staves are done, the stored arcs are thinned out by comparison with each other
 * and with the tuplets. InsertToEMF works on what is left, ties before slurs.
 */
#include "recognition/localizers/CLocArches.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "recognition/driver/CLocScoreCreator.h"
#include "recognition/driver/CRLE.h"
#include "recognition/driver/RecogPageInfo.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CLocStave.h"
#include "recognition/localizers/CLocStem.h"

namespace {

long ArchArea(const CRect& r) { return r.IsRectEmpty() ? 0 : long(r.Width()) * long(r.Height()); }

bool Contains(const CRect& r, int x, int y) { return r.left <= x && x <= r.right && r.top <= y && y <= r.bottom; }

// The rectangle in the recognition library's form, nothing for a negative size.
varnok::Rect LibRect(const CRect& r) {
  return varnok::Rect(r.left, r.top, std::max(0, r.right - r.left), std::max(0, r.bottom - r.top));
}

}  // namespace

CLocArches::CLocArches(CRLE* rle, CLocPage* page) : m_rle(rle), m_page(page) {}

CLocArches::~CLocArches() { Clear(); }

void CLocArches::Clear() {
  m_arcs.clear();
  m_tuplets.clear();
  m_endings.clear();
}

// The current stave's image decides the size, then the page; with neither the size is 0, and
// RowRun and ColRun answer with an empty run.
int CLocArches::PageWidth() const {
  const TiffStruct* t = m_params.GetTiff();
  return t ? t->width : (m_page ? m_page->GetWidth() : 0);
}

int CLocArches::PageHeight() const {
  const TiffStruct* t = m_params.GetTiff();
  return t ? t->height : (m_page ? m_page->GetHeight() : 0);
}

// Null stands for a stave that is out of range, absent or without set parameters, so callers also
// use it to ask whether a neighbour exists.
const CLocStaveParams* CLocArches::StaveParams(int n) const {
  if (!m_page || n < 0 || n >= CLocPage::kMaxStaves) return nullptr;
  const CLocStave* s = static_cast<const CLocPage*>(m_page)->GetLocStave(n);
  return s && s->GetParams().IsSet() ? &s->GetParams() : nullptr;
}

void CLocArches::SetCurrentStave(int i) {
  m_params = m_page->GetLocStave(i)->GetParams();
  m_currentStave = i;
  m_stave = m_params.GetStaveDescr();
}

int CLocArches::TopEdge(int x) const { return m_params.GetBottom(x) - m_params.GetStaveHeight(); }
int CLocArches::BottomEdge(int x) const { return m_params.GetBottom(x); }

int CLocArches::TopEdge(int n, int x) const {
  const CLocStaveParams* p = StaveParams(n);
  return p ? p->GetBottom(x) - p->GetStaveHeight() : TopEdge(x);
}

int CLocArches::BottomEdge(int n, int x) const {
  const CLocStaveParams* p = StaveParams(n);
  return p ? p->GetBottom(x) : BottomEdge(x);
}

// Runs of the page.

CLocArches::Run CLocArches::RowRun(int x, int y) const {
  // Runs are half open and may start left of x, so callers that add up ink clip them. Off the page
  // the run is empty, which ends the callers' loops; past the row's last ink the rest of the row
  // is one white run.
  const int w = PageWidth(), h = PageHeight();
  if (!m_rle || x < 0 || x >= w || y < 0 || y >= h) return Run{x, x, false};
  int16_t s = int16_t(x), e = 0;
  const int colour = m_rle->GetXSectionForPoint(&s, &e, y);
  if (s >= e) return Run{s, w, false};  // beyond the row's last ink
  return Run{s, e, colour == 0};
}

CLocArches::Run CLocArches::ColRun(int x, int y) const {
  const int w = PageWidth(), h = PageHeight();
  if (!m_rle || x < 0 || x >= w || y < 0 || y >= h) return Run{y, y, false};
  int16_t s = int16_t(y), e = 0;
  const int colour = m_rle->GetYSectionForPoint(x, &s, &e);
  if (s >= e) return Run{s, h, false};
  return Run{s, e, colour == 0};
}

VerDashedLine CLocArches::Adjacent(const VerDashedLine& prev, int x, const varnok::Rect* limit) const {
  VerDashedLine out;
  if (prev.empty() || x < 0 || x >= PageWidth()) return out;
  int lo = prev.top() - 1, hi = prev.bottom() + 1;
  if (limit) {
    lo = std::max(lo, limit->y);
    hi = std::min(hi, limit->bottom());
  }
  int y = std::max(lo, 0);
  while (y <= hi && y < PageHeight()) {
    const Run r = ColRun(x, y);
    if (r.empty()) break;
    if (r.black) {
      // Touches one of the previous runs, a row beyond its ends included.
      bool touches = false;
      for (const varnok::VerLine& v : prev.runs)
        if (r.start <= v.bottom + 1 && r.end - 1 >= v.top - 1) touches = true;
      if (touches) {
        // The run is half open, while a stored line includes its bottom row: a run from 15 to 18
        // is stored as 15 to 17.
        int top = r.start, bottom = r.end - 1;
        if (limit) {
          top = std::max(top, limit->y);
          bottom = std::min(bottom, limit->bottom());
        }
        if (top <= bottom) out.runs.emplace_back(top, bottom);
      }
    }
    y = r.end;
  }
  return out;
}

// The page pass.

CRect CLocArches::StaveBand(int i) const {
  const int L = m_stave ? m_stave->w[StaveDescr::kLeftX] : 0;
  const int H = m_params.GetStaveHeight();
  CRect band(L, 0, m_stave ? m_stave->w[StaveDescr::kRightX] : PageWidth(), 0);
  auto broken = [this](int n) {
    const CLocStaveParams* p = StaveParams(n);
    return p && p->GetStaveDescr() && p->GetStaveDescr()->w[StaveDescr::kBroken] != 0;
  };
  // Neighbouring staves share the space between them: with the stave above ending at 300 and this
  // one starting at 500, the band starts at 400. Without a usable stave above, or where kBroken is
  // set, it reaches two stave heights up, but not past the page.
  if (i > 0 && !broken(i) && StaveParams(i - 1)) band.top = (BottomEdge(i - 1, L) + TopEdge(L)) / 2;
  else band.top = std::max(TopEdge(L) - 2 * H, 0);
  if (i >= m_staveCount - 1 || broken(i + 1) || !StaveParams(i + 1))
    band.bottom = std::min(PageHeight(), BottomEdge(L) + 2 * H);
  else
    band.bottom = (TopEdge(i + 1, L) + BottomEdge(L)) / 2;
  return band;
}

void CLocArches::Localize(RECOGNIZED_PAGE_INFO* info, PageDescr* page, int16_t* (*tables)[11]) {
  m_pageDescr = page;
  m_tables = tables;
  m_staveCount = page ? std::min<int>(page->staveCount, CLocPage::kMaxStaves) : 0;
  // The page asks for tuplets through its recognition settings.
  m_tupletsOn = info && info->hidden517 != 0;
  // Beam tuplets come before the staves, so that they are known when RecognizeTiesAndSlurs asks
  // IsTuplet about a seed.
  if (m_tupletsOn) RecognizeBeamTuplet();
  for (int i = 0; i < m_staveCount; ++i) {
    SetCurrentStave(i);
    LocalizeInRect(StaveBand(i));
    LocalizeShortTies();
  }
  if (m_tupletsOn) RecognizeTupletsStartingFromNumbers();
  RemoveCircles();
  if (m_tupletsOn) RecognizeHalfHorizontalTuplets();
  RemoveArcsOnTuplets();
}

void CLocArches::LocalizeInRect(const CRect& r) {
  const int hw = Hw();
  const int rows = r.bottom - r.top;
  if (rows <= 0 || r.right <= r.left) return;
  // The horizontal projection of the band: ink per row.
  std::vector<int> proj(size_t(rows), 0);
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = std::max(r.left, 0); x < r.right;) {
      const Run run = RowRun(x, y);
      if (run.empty()) break;
      if (run.black) proj[size_t(y - r.top)] += std::min(run.end, int(r.right)) - std::max(run.start, int(r.left));
      x = run.end;
    }
  auto scan = [&](int y, bool fromTop) {
    if (proj[size_t(y - r.top)] <= hw) return;
    for (int x = std::max(r.left, 0); x < r.right;) {
      const Run run = RowRun(x, y);
      if (run.empty()) break;
      if (run.black && run.width() > hw) {
        if (fromTop) m_minArmLength = hw / 2;
        CRect seed(run.start, y, run.end, y);
        RecognizeArc(seed, fromTop);
      }
      x = run.end;
    }
  };
  // Going down, the scan meets the upper edge of a shape first; going up, its lower edge.
  // RecognizeArc refuses rows inside a stored arc, so the second pass does not start again on a
  // body the first one stored.
  for (int y = r.top; y < r.bottom; ++y) scan(y, true);
  for (int y = r.bottom - 1; y >= r.top + 1; --y) scan(y, false);
}

bool CLocArches::RecognizeArc(CRect& seed, bool fromTop) {
  const int cx = (seed.left + seed.right) / 2;
  // A piece of staff line is no seed.
  if (m_stave && m_page && m_page->GetStaffCuts()) {
    StaveVCut cut{};
    cut.x = cx;
    m_page->GetStaffCuts()->GetStaveCutForDescr(cut, *m_stave);
    // With Lt() at 10 the tolerance is (10 / 5 + 2) / 2 = 2 rows on either side of a line.
    const int tol = (Lt() / 5 + 2) / 2;
    for (int k = 0; k < std::min<int>(cut.lineCount, 5); ++k)
      if (std::abs(cut.y[k] - seed.top) <= tol) return false;
  }
  // A row inside an arc already found.
  for (const auto& a : m_arcs) {
    const CRect& b = a->m_rect;
    if (b.top <= seed.top && seed.top <= b.bottom && seed.left <= b.right && b.left <= seed.right) return false;
  }
  if (fromTop && m_tupletsOn) RecognizeTuplet(seed);
  // Endings first (they do not end the dispatch), then hairpins.
  if (fromTop) RecognizeEndings(seed);
  // Each test runs only if the one before it failed, so a seed taken as a hairpin is not tried as
  // a tie or slur. The result true means that the seed passed the two checks above, not that
  // something was found.
  if (RecognizeCrescendo(seed) || RecognizeDecrescendo(seed)) return true;
  RecognizeTiesAndSlurs(seed, fromTop);
  return true;
}

bool CLocArches::RecognizeTiesAndSlurs(const CRect& seedIn, bool fromTop) {
  CRect seed = seedIn;
  if (IsTuplet(seed)) return false;
  const int cx = (seed.left + seed.right) / 2;
  if (seed.top < TopEdge(cx) || seed.top > BottomEdge(cx)) {
    if (!CheckThickness(seed)) return false;
    return fromTop ? IsTurnedDown(seed) : IsTurnedUp(seed);
  }
  if (m_page) {
    CRect r = seed;
    if (m_page->IsClef(r)) return false;
  }
  return fromTop ? IsTurnedDownOnStave(seed) : IsTurnedUpOnStave(seed);
}

// Queries.

bool CLocArches::CheckThickness(CRect r) const {
  const int w = r.Width();
  if (w <= 0) return true;
  const int tall = int(0.8 * Bt());
  // Each thick column adds its share of the width: among 50 columns the 21st brings the sum to
  // 0.42 and the answer is false. A box without width passes.
  double share = 0;
  for (int x = r.left; x < r.right; ++x) {
    const Run v = ColRun(x, r.bottom);
    if (v.black && v.width() > tall) {
      share += 1.0 / w;
      if (share > 0.4) return false;
    }
  }
  return true;
}

// The seed row gives only one edge of the body. The other comes from the column runs crossing that
// row, taken at the first thin column from the left and from the right, whichever lies farther
// out. Runs of Bt() or more are passed over, and if no column is thin r comes back unchanged.
CRect CLocArches::FindArcBody(const CRect& r, bool fromTop) const {
  CRect result = r;
  const int bt = Bt();
  auto thin = [&](int x, Run& v) {
    v = ColRun(x, fromTop ? result.top : result.bottom);
    return v.black && v.width() < bt;
  };
  Run v{0, 0, false};
  for (int x = r.left; x < r.right; ++x)
    if (thin(x, v)) {
      if (fromTop) result.bottom = v.end;
      else result.top = v.start;
      break;
    }
  for (int x = r.right - 1; x >= r.left; --x)
    if (thin(x, v)) {
      if (fromTop) result.bottom = std::max<int>(result.bottom, v.end);
      else result.top = std::min<int>(result.top, v.start);
      break;
    }
  return result;
}

bool CLocArches::IsOnStem(const CArcheInfo* a) const {
  const CRect& b = a->m_rect;
  const int hw = Hw(), bt = Bt();
  // An arc whose two ends both lie at least 2 * hw from the far side of its body is long enough to
  // be left out of the test.
  if (a->m_end.x - b.left >= 2 * hw && b.right - a->m_start.x >= 2 * hw) return false;
  if (!(a->m_end.x - b.right < 3 || b.left - a->m_start.x < 3)) return false;
  const int w = b.Width();
  if (w <= 0) return false;
  const int y0 = a->m_orientation ? b.bottom : b.top;
  const int tall = int(0.8 * bt);
  double share = 0;
  for (int x = b.left; x < b.right; ++x) {
    const Run v = ColRun(x, y0);
    if (v.black && v.width() > tall) {
      share += 1.0 / w;
      // Very tall runs weigh five times as much: in a body 50 wide, five columns over 2 * bt add
      // up to 0.5 and pass the limit of 0.4.
      if (v.width() > 2 * bt) share += 4.0 / w;
    }
  }
  return share > 0.4;
}

bool CLocArches::IsPartOfOtherArc(CArcheInfo* a) {
  for (auto& b : m_arcs)
    if (b->IsArc() && a->IsPartOfOtherArc(b.get())) return true;
  return false;
}

bool CLocArches::IsPartOfOtherArcOnStave(CArcheInfo* a) {
  if (IsPartOfOtherArc(a)) return true;
  const int cy = (a->m_rect.top + a->m_rect.bottom) / 2;
  int probe;
  // The probe is the first column past the run at the end that is flush with the body, so it can
  // fall into a stored body on the other side. With neither end flush the arc is not treated as a
  // continuation.
  if (std::abs(a->m_end.x - a->m_rect.right) < 2) probe = RowRun(a->m_end.x, cy).end;
  else if (std::abs(a->m_start.x - a->m_rect.left) <= 1) probe = RowRun(a->m_start.x - 1, cy).start - 1;
  else return false;
  const double bt = Bt(), reach = 1.5 * Hw();
  for (auto& bp : m_arcs) {
    CArcheInfo& b = *bp;
    if (!b.IsArc()) continue;
    if (std::abs(b.m_start.y - a->m_end.y) < bt && std::abs(b.m_start.x - a->m_end.x) < reach) {
      b.m_start = a->m_start;
    } else if (std::abs(b.m_end.y - a->m_start.y) < bt && std::abs(b.m_end.x - a->m_start.x) < reach) {
      b.m_end = a->m_end;
    } else if (Contains(b.m_rect, probe, cy)) {
      b.m_rect.left = std::min(a->m_rect.left, b.m_rect.left);
      b.m_rect.right = std::max(a->m_rect.right, b.m_rect.right);
      if (a->m_start.x < b.m_start.x) b.m_start = a->m_start;
      else b.m_end = a->m_end;
    } else {
      continue;
    }
    b.CalculateBigRect();
    return true;
  }
  return false;
}

bool CLocArches::IsBadArcOnStave(const CArcheInfo* a) const {
  const CRect& big = a->m_bigRect;
  const CRect& body = a->m_rect;
  const int hw = Hw(), bt = Bt();
  if (big.Width() > 10 * hw && big.Height() <= 1.2 * bt && !IsWholeNotesLongTie(*a)) return true;
  const int depth = a->m_orientation == 0 ? std::max(a->m_start.y, a->m_end.y) - body.top
                                          : body.bottom - std::min(a->m_start.y, a->m_end.y);
  // Long arcs must be deep enough: with hw at 20 and a body 8 high, one over 200 wide needs a
  // depth of 16 or more, unless it ties whole notes. Depth runs from the lower end up to the
  // body's top, or from the higher end down to its bottom.
  if (depth < 2 * body.Height() && a->m_end.x - a->m_start.x > 10 * hw && !IsWholeNotesLongTie(*a)) return true;
  if ((body.left - a->m_start.x) + (a->m_end.x - body.right) < body.Width() && m_rle) {
    const double left = InkShare(*m_rle, a->m_start.x, body.left, std::min<int>(a->m_start.y, body.top),
                                 std::max<int>(a->m_start.y, body.bottom));
    const double right = InkShare(*m_rle, body.right, a->m_end.x, std::min<int>(a->m_end.y, body.top),
                                  std::max<int>(a->m_end.y, body.bottom));
    // InkShare gives 1.0 for a box without area, so a missing tail counts as full: 1.0 and 0.85
    // average 0.925, which makes the arc bad.
    if ((left + right) / 2 > 0.9) return true;
  }
  return false;
}

namespace {

CPoint Centre(const CRect& r) { return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

long Dist2(const CPoint& a, const CPoint& b) {
  const long dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy;
}

}  // namespace

bool CLocArches::IsWholeNotesLongTie(const CArcheInfo& a) const {
  const CLocStave* stave = m_page ? static_cast<const CLocPage*>(m_page)->GetLocStave(m_currentStave) : nullptr;
  if (!stave) return false;
  // A note's centre may lie as far from the arc's end as the diagonal of a square of side 2 * D():
  // with D() at 20 the limit is 2 * 40 * 40 = 3200, about 56 pixels.
  const long twoD = 2 * D(), limit = 2 * twoD * twoD;
  const int count = stave->GetStemCount();
  for (int i = count - 1; i >= 0; --i) {
    const CLocStem& s = stave->GetLocStem(i);
    for (int k = 0; k < s.GetNoteCount(); ++k) {
      const CLocNote& n = s.GetLocNote(k);
      const CLocStem* ms = nullptr;
      const CLocNote* m = nullptr;
      // Stems are stored from right to left, so smaller indices lie to the right, and the search
      // stops at the nearest note of the same step, whole or not.
      for (int j = i - 1; j >= 0 && !m; --j) {
        const CLocStem& t = stave->GetLocStem(j);
        for (int l = 0; l < t.GetNoteCount() && !m; ++l)
          if (t.GetLocNote(l).m_step == n.m_step) {
            m = &t.GetLocNote(l);
            ms = &t;
          }
      }
      if (!m) continue;
      if (s.m_bWhole && ms->m_bWhole && n.m_notehead.right < m->m_notehead.left &&
          Dist2(Centre(n.m_notehead), a.m_start) <= limit && Dist2(Centre(m->m_notehead), a.m_end) <= limit)
        return true;
    }
  }
  return false;
}

int CLocArches::CorrectStaffNum(int stave, int direction, int x, int y) const {
  int result = stave;
  if (direction >= 1 && stave >= 1 && y < TopEdge(stave, x)) {
    const int a = y - BottomEdge(stave - 1, x), b = TopEdge(stave, x) - y;
    // The space between staves is divided unevenly: 200 rows below the upper stave and 60 above
    // the own one, 200 / 4 = 50 is under 60 and the arc moves up; with 40 instead of 60 it stays.
    if (a / 4 < b) result = stave - 1;
  } else if (direction < 0 && stave < m_staveCount - 1 && y > BottomEdge(stave, x)) {
    const int b = y - BottomEdge(stave, x), g = TopEdge(stave + 1, x) - y;
    if (g / 4 < b) result = stave + 1;
  }
  return std::max(0, std::min(result, std::max(m_staveCount - 1, 0)));
}

bool CLocArches::CorrectExistingArc(const CArcheInfo& a) const {
  CRect mine = a.m_bigRect;
  if (m_page) m_page->FitToBoundaries(mine);
  const long am = ArchArea(mine);
  if (am == 0) return false;
  for (const auto& b : m_arcs) {
    CRect other = b->m_bigRect;
    if (m_page) m_page->FitToBoundaries(other);
    const long ao = ArchArea(other);
    if (ao == 0) continue;
    CRect inter;
    if (!inter.IntersectRect(&mine, &other)) continue;
    // More than 499 per mille means at least half the smaller rectangle: areas 1000 and 400
    // sharing 200 give 500 and match.
    if (ArchArea(inter) * 1000 / std::min(am, ao) > 499) return true;
  }
  return false;
}

void CLocArches::FindAdjacentArches(const CArcheInfo& a, std::vector<const CArcheInfo*>& out) const {
  const varnok::Rect ra = LibRect(a.m_bigRect);
  if (ra.width <= 0) return;
  for (const auto& b : m_arcs) {
    if (b.get() == &a || b->m_staff != a.m_staff) continue;
    const int overlap = ra.horizontalIntersection(LibRect(b->m_bigRect));
    // Only the width of a counts, so the relation is one-sided: an arc 100 wide sharing 50 with
    // one 300 wide has it as a neighbour, but not the other way round.
    if (overlap > 0 && overlap * 1000 / ra.width > 499) out.push_back(b.get());
  }
}

bool CLocArches::IsDuplicateArche(int i) const {
  const CArcheInfo& a = GetArc(i);
  if (!a.IsHairpin()) return false;
  const long ai = ArchArea(a.m_rect);
  for (int j = 0; j < GetArcCount(); ++j) {
    if (j == i) continue;
    const CArcheInfo& b = GetArc(j);
    if (b.m_kind != a.m_kind) continue;
    CRect inter;
    if (!inter.IntersectRect(&a.m_rect, &b.m_rect)) continue;
    const long x = ArchArea(inter), aj = ArchArea(b.m_rect);
    // The overlap must cover at least half of both, and the smaller one is the duplicate: of areas
    // 400 and 600 sharing 300, the 400 one is reported.
    if (ai <= 2 * x && aj <= 2 * x && ai <= aj) return true;
  }
  return false;
}

bool CLocArches::RemoveCircles() {
  // Arcs are marked while the list is scanned and removed afterwards, so
  // that every remaining pair of opposite arcs is compared and no arc is
  // looked at after it was given up.
  const size_t n = m_arcs.size();
  std::vector<char> gone(n, 0);
  for (size_t i = 0; i < n; ++i) {
    const CArcheInfo& a = *m_arcs[i];
    if (gone[i] || a.IsHairpin()) continue;
    // A bowl wholly above the first stave is treated apart: it is given up in any case, along with
    // later arcs of opposite orientation that lie within its span and end higher.
    const bool above = a.m_staff == 0 && a.m_orientation == 1 && StaveParams(0) &&
                       a.m_rect.bottom < TopEdge(0, a.m_rect.left);
    for (size_t j = i + 1; j < n; ++j) {
      const CArcheInfo& b = *m_arcs[j];
      if (gone[j] || b.IsHairpin() || b.m_orientation == a.m_orientation) continue;
      if (above) {
        if (b.m_rect.bottom < a.m_rect.bottom && a.m_start.x < b.m_rect.left && b.m_rect.right < a.m_end.x) gone[j] = 1;
      } else if (std::sqrt(double(Dist2(a.m_start, b.m_start))) < 10.0 ||
                 std::sqrt(double(Dist2(a.m_end, b.m_end))) < 10.0) {
        // Opposite arcs whose starts or ends lie within 10 pixels are taken as two halves of one
        // closed shape, so both go.
        gone[i] = gone[j] = 1;
        break;
      }
    }
    if (above) gone[i] = 1;
  }
  size_t k = 0;
  for (size_t i = 0; i < n; ++i)
    if (!gone[i]) m_arcs[k++] = std::move(m_arcs[i]);
  const bool any = k != n;
  m_arcs.resize(k);
  return any;
}

// Insertion.

void CLocArches::InsertToEMF(CLocScoreCreator& creator, int ctx, CLocPage* page) {
  auto skipped = [&](int i) {
    CRect r = GetArc(i).m_bigRect;
    return IsTuplet(r) || (page && page->IsFermata(r)) || IsDuplicateArche(i);
  };
  // First every arc that can be a tie (hairpins as they are).
  for (int i = 0; i < GetArcCount(); ++i) {
    if (skipped(i)) continue;
    std::vector<const CArcheInfo*> adjacent;
    FindAdjacentArches(GetArc(i), adjacent);
    GetArc(i).InsertToEMF(creator, ctx, false, adjacent);
  }
  // Then the others as slurs, except one lying between a tie above and a
  // tie below, which can only be a tie.
  for (int i = 0; i < GetArcCount(); ++i) {
    CArcheInfo& a = GetArc(i);
    if (a.m_inserted || (page && page->IsLongPedal(a.m_bigRect))) continue;
    bool above = false, below = false;
    const varnok::Rect ra = LibRect(a.m_bigRect);
    for (int j = 0; j < GetArcCount(); ++j) {
      const CArcheInfo& t = GetArc(j);
      // This test relies on the first loop having run for all arcs, since inserting an arc settles
      // its kind.
      if (j == i || t.m_kind != CArcheInfo::kTie || t.m_staff != a.m_staff) continue;
      if (ra.horizontalIntersection(LibRect(t.m_bigRect)) <= 0) continue;
      if (t.m_rect.top < a.m_rect.top) above = true;
      if (t.m_rect.bottom > a.m_rect.bottom) below = true;
    }
    if (skipped(i)) continue;
    std::vector<const CArcheInfo*> adjacent;
    FindAdjacentArches(a, adjacent);
    a.InsertToEMF(creator, ctx, !(above && below), adjacent);
  }
  // Tuplets: brackets and numbers first, then beam numbers, then arcs.
  InsertTupletsToQvf(creator, ctx, CTuplet::kBracket);
  InsertTupletsToQvf(creator, ctx, CTuplet::kBeam);
  InsertTupletsToQvf(creator, ctx, CTuplet::kArc);
  for (const auto& e : m_endings) e->InsertToEMF(creator, ctx, page);
}
