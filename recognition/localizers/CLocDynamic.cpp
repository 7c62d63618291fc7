/*
 * Recognizes dynamic and pedal marks in a candidate rectangle and files each find with the page's
 * mark manager for its kind. Recognize skips rectangles already handled, tightens the rest onto
 * their ink with ImproveRect, computes moments and lets the managers score the result, the lowest
 * score winning. The managers are handed the recognizer itself along with the rectangle, so
 * CalculateMoments has to run for that same rectangle before Ask. Tightening reads ink and paper
 * runs from the run-length image and staff line positions from the staff cuts.
 */
#include "recognition/localizers/CLocDynamic.h"

#include <algorithm>
#include <cmath>

#include "recognition/driver/CRLE.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/RleColumnRuns.h"
#include "recognition/ocr/CMoment.h"
#include "services/CGProperties.h"
#include "varnok/Varnok.h"

CLocDynamic::CLocDynamic(CRLE* rle, CStaffCuts* cuts, const PageDescr* descr, short* buffer, CLocPage* page)
    : m_rle(rle), m_cuts(cuts), m_page(page), m_examined(*page) {
  Init(descr, buffer);
}

void CLocDynamic::Init(const PageDescr* descr, short* buffer) {
  m_descr = descr;
  m_buffer = buffer;
  for (int i = 0; i < kSlots; ++i) {
    m_slots[i] = m_page->GetMarkManager(i);
    m_slots[i]->SetPageDescr(descr, buffer);
  }
  m_examined.SetPageDescr(descr, buffer);
  m_limit = kAcceptanceLimit;
}

// The casts are unchecked, so the slots from kPPPP to kSFZ must hold CDynamicSymbol managers.
// Pedal marks already held count even while the pedal property is off.
bool CLocDynamic::IsDynamicSymbol(CRect& rect) {
  for (int i = kPPPP; i <= kSFZ; ++i)
    if (static_cast<const CDynamicSymbol*>(m_slots[i])->IsDynamicSymbol(rect)) return true;
  return static_cast<const CPedalSymbol*>(m_slots[kPedalStar])->IsPedalSymbol(rect) ||
         static_cast<const CPedalSymbol*>(m_slots[kPedalPed])->IsPedalSymbol(rect);
}

// Negative scores mean no match. best and limit carry over between calls, so a later range must
// beat the earlier winner; on a tie the earlier slot stays. With limit 50 and scores 40, 25, 25
// the second slot wins and limit becomes 25.
void CLocDynamic::Ask(int from, int to, CRect& r, int stave, CLocDynamic& dyn, int& best, int& limit) {
  for (int i = from; i <= to; ++i) {
    const int e = m_slots[i]->Recognize(r, stave, &dyn);
    if (e >= 0 && e < limit) {
      best = i;
      limit = e;
    }
  }
}

bool CLocDynamic::PedalsOn() const { return g_Properties->GetHiddenPropertyValue_bool(kPedalProperty); }

bool CLocDynamic::Recognize(CRect& rect, int stave) {
  if (m_examined.IsSymbol(rect, stave)) return false;
  if (IsDynamicSymbol(rect)) return false;
  CRect r = rect;
  if (!ImproveRect(r, stave)) {
    // ImproveRect edits r even when it fails, so the rectangle remembered here may be partly
    // tightened.
    m_examined.Add(stave, r);
    return false;
  }
  // IsDynamicSymbol takes a non-const reference; the copy keeps r as tightened.
  CRect probe = r;
  if (IsDynamicSymbol(probe)) return false;
  m_examined.Add(stave, r);
  CalculateMoments(r, stave);

  int best = -1, limit = m_limit;
  Ask(kPPPP, kP, r, stave, *this, best, limit);
  if (best == kP) {
    // A p may be the second letter of pp, mp or fp: try the rectangle
    // widened to the left by its own width, with moments of its own.
    CRect r2 = r;
    // A p at columns 100 to 120 is retried from column 80.
    r2.left = std::max(0, r.left - r.Width());
    ImproveRect(r2, stave);
    // A separate object holds the wide moments, because this object's moments must still describe
    // r for the calls to Ask further down.
    CLocDynamic wide(m_rle, m_cuts, m_descr, m_buffer, m_page);
    wide.CalculateMoments(r2, stave);
    // The limit starts afresh, so an accepted pair wins even if the single p scored lower.
    int best2 = -1, limit2 = kAcceptanceLimit;
    Ask(kPP, kPP, r2, stave, wide, best2, limit2);
    Ask(kMP, kFP, r2, stave, wide, best2, limit2);
    if (best2 >= 0) {
      m_slots[best2]->Add(m_staveOf ? m_staveOf(r2) : stave, r2);
      return true;
    }
  }
  Ask(kMP, kSFZ, r, stave, *this, best, limit);
  if (PedalsOn()) {
    const int e = static_cast<const CPedalPed*>(m_slots[kPedalPed])->Recognize(r, stave, this);
    if (e >= 0 && e < limit) {
      best = kPedalPed;
      limit = e;
    }
  }
  if (PedalsOn()) Ask(kPedalStar, kPedalStar, r, stave, *this, best, limit);
  if (best < 0) return false;
  // Slots numbered below kPedalPed are filed on their score alone; the others also need the
  // library's agreement, so without a library no pedal mark is added.
  if (best < kPedalPed || ConfirmPedal(r, Slot(best))) {
    m_slots[best]->Add(m_staveOf ? m_staveOf(r) : stave, r);
    return true;
  }
  return false;
}

bool CLocDynamic::ConfirmPedal(const CRect& r, Slot slot) const {
  const varnok::Varnok* library = m_page->GetVarnok();
  if (!library) return false;
  varnok::Rect v = ToVarnokRect(r);
  // Square about the centre, then a margin of an eighth of the side.
  if (v.height >= v.width) {
    // A box 20 wide and 40 high at x 100 becomes 40 wide at x 90; the margin of 5 then makes it 50
    // square at x 85.
    v.x -= (v.height - v.width) / 2;
    v.width = v.height;
  } else {
    v.y -= (v.width - v.height) >> 1;
    v.height = v.width;
  }
  const int mx = v.width / 8, my = v.height / 8;
  v.x -= mx;
  v.width += 2 * mx;
  v.y -= my;
  v.height += 2 * my;
  const varnok::SymbolType type = library->recognizePedal(v).type;
  return type == (slot == kPedalPed ? varnok::PedalDown : varnok::PedalUp);
}

void CLocDynamic::CalculateMoments(CRect rect, int) {
  RleColumnRuns runs(*m_rle);
  CMoment moment(&runs);
  moment.ImportPicture(rect);
  const double ami[6] = {moment.AMI1(), moment.AMI2(), moment.AMI3(), moment.AMI4(), moment.AMI5(), moment.AMI6()};
  // Scaled to thousandths and cut towards zero: 0.0067 gives 6, -0.0067 gives -6.
  for (int i = 0; i < 6; ++i) m_moments[i] = int(std::trunc(1000 * ami[i]));
  m_moments[6] = moment.N;
}

// Tightening.

bool CLocDynamic::ColumnOff(int x, int y) const {
  // The clamp keeps y within int16_t. The call takes the point in a and returns the run's ends in
  // a and b; an empty run means off the page.
  int16_t a = int16_t(std::clamp(y, -1, 32000)), b = 0;
  m_rle->GetYSectionForPoint(x, &a, &b);
  return b <= a;
}

bool CLocDynamic::RowOff(int x, int y) const {
  if (y < 0 || y >= m_rle->PageHeight()) return true;
  int16_t a = int16_t(std::clamp(x, -1, 32000)), b = 0;
  m_rle->GetXSectionForPoint(&a, &b, y);
  return b <= a;
}

// Colour 1 is paper. One paper run must span the full height: for rows 10 to 30 a run 5 to 40 is
// clear, a run 5 to 25 is not.
bool CLocDynamic::ColumnClear(int x, const CRect& r) const {
  int16_t a = int16_t(std::clamp(r.top, -1, 32000)), b = 0;
  const int colour = m_rle->GetYSectionForPoint(x, &a, &b);
  return colour == 1 && a <= r.top && b >= r.bottom;
}

bool CLocDynamic::RowClear(int y, const CRect& r) const {
  // Rows off the page count as clear, so loops that move over clear rows also test RowOff to stop.
  if (y < 0 || y >= m_rle->PageHeight()) return true;
  int16_t a = int16_t(std::clamp(r.left, -1, 32000)), b = 0;
  const int colour = m_rle->GetXSectionForPoint(&a, &b, y);
  return colour == 1 && a <= r.left && b >= r.right;
}

// Needs at least one stave, which ImproveRect checks first. A stave without cut lines at x yields
// 0.
void CLocDynamic::PageBounds(int x, int& top, int& dTop, int& bottom, int& dBottom) const {
  const int n = std::min<int>(m_descr->staveCount, kMaxStaves);
  StaveVCut cut{};
  cut.x = x;
  m_cuts->GetStaveCutForDescr(cut, m_descr->stave[0]);
  top = cut.lineCount > 0 ? cut.y[0] : 0;
  dTop = m_descr->stave[0].w[StaveDescr::kSpacing];
  cut = StaveVCut{};
  cut.x = x;
  m_cuts->GetStaveCutForDescr(cut, m_descr->stave[n - 1]);
  bottom = cut.lineCount > 0 ? cut.y[std::min(cut.lineCount, kMaxCutLines) - 1] : 0;
  dBottom = m_descr->stave[n - 1].w[StaveDescr::kSpacing];
}

bool CLocDynamic::ImproveRect(CRect& r, int s) {
  if (!m_descr || m_descr->staveCount <= 0 || s < 0 || s >= std::min<int>(m_descr->staveCount, kMaxStaves))
    return false;
  const int d = m_descr->stave[s].w[StaveDescr::kSpacing];
  // Growth limit for either side: with a spacing of 10, a width or height of 41 rejects the
  // rectangle.
  const int L = 4 * d;
  const int cx0 = (r.left + r.right) / 2;
  // 1. Not far above the first stave nor far below the last.
  int top, dTop, bottom, dBottom;
  PageBounds(cx0, top, dTop, bottom, dBottom);
  if (r.bottom < top - 4 * dTop || r.top > bottom + 4 * dBottom) return false;
  // 2. The left edge onto the ink.
  while (ColumnClear(r.left, r) && !ColumnOff(r.left, r.top))
    if (++r.left >= r.right) return false;
  auto growRight = [&] {
    while (!ColumnOff(r.right + 1, r.top) && !ColumnClear(r.right + 1, r))
      if (++r.right - r.left > L) return false;
    return true;
  };
  auto growTop = [&] {
    for (;;) {
      const int y = r.top - 1;
      if (RowOff(r.left, y) || RowClear(y, r)) return true;
      // The first ink run from the left edge; a thin stroke that only
      // touches the rectangle does not count.
      int16_t a = int16_t(r.left), b = 0;
      if (m_rle->GetXSectionForPoint(&a, &b, y) == 1) {
        a = b;
        m_rle->GetXSectionForPoint(&a, &b, y);
      }
      int16_t pa = b, pb = 0;
      m_rle->GetXSectionForPoint(&pa, &pb, y);
      // A thin tip of one row over the middle third, paper above it (the
      // top arm of a star), is the mark's own ink, not a stroke going on.
      auto tipEnds = [&] {
        // The tip must lie within the middle third: for a rectangle from 100 to 130, between 110
        // and 120.
        if (3 * (a - r.left) < r.Width() || 3 * (b - r.left) > 2 * r.Width()) return false;
        if (RowOff(a, y - 1)) return true;
        int16_t ta = int16_t(std::max(0, a - 1)), tb = 0;
        return m_rle->GetXSectionForPoint(&ta, &tb, y - 1) == 1 && ta <= std::max(0, a - 1) && tb > b;
      };
      // With a spacing of 10 only a run one pixel wide is thin enough to stop the growth, and only
      // if paper follows it up to the right edge.
      if (b - a < 0.2 * d && pb >= r.right && !tipEnds()) return true;
      if (--r.top, r.Height() > L) return false;
    }
  };
  // 3. and 4. Sideways over touching ink.
  if (!growRight()) return false;
  while (!ColumnOff(r.left - 1, r.top) && !ColumnClear(r.left - 1, r))
    if (--r.left, r.Width() > L) return false;
  // 5. Down, 6. up over touching ink.
  while (!RowOff(r.left, r.bottom + 1) && !RowClear(r.bottom + 1, r))
    if (++r.bottom - r.top > L) return false;
  if (!growTop()) return false;
  // 7. Not across the bottom line of its stave.
  StaveVCut cut{};
  cut.x = cx0;
  m_cuts->GetStaveCutForDescr(cut, m_descr->stave[s]);
  if (cut.lineCount > 0) {
    const int line = cut.y[std::min(cut.lineCount, kMaxCutLines) - 1];
    // With the bottom line at row 240, rows 230 to 250 are refused, while 245 to 270 pass.
    if (r.top < line && line < r.bottom) return false;
  }
  // 8. Drop what stands apart above the middle.
  if (m_buffer && r.right > r.left && r.bottom > r.top && r.left >= 0 && r.top >= 0 &&
      r.right <= m_page->GetWidth() && r.bottom <= m_rle->PageHeight()) {
    const QZRECT q{int16_t(r.left), int16_t(r.top), int16_t(r.right), int16_t(r.bottom)};
    int16_t lo = 0, hi = 0, mean = 0;
    // Overwrites m_buffer, which the mark managers also received in Init, with one value per row
    // of the rectangle.
    m_rle->GetHorizontalProjection(&q, &lo, &hi, &mean, m_buffer, m_rle->RowBuffer());
    if (lo == 0) {
      int k = 0;
      for (int i = 0; i < r.Height() / 2; ++i)
        if (m_buffer[i] == 0) k = i;
      // k is the last empty row in the upper half: with height 40 and empty rows 5, 12 and 25, the
      // top moves down by 12. It then rests on an empty row, which step 9 removes.
      r.top += k;
    }
  }
  // 9. Off the paper rows at the top and the bottom.
  while (r.top < r.bottom && RowClear(r.top, r) && !RowOff(r.left, r.top)) ++r.top;
  while (r.bottom > r.top && RowClear(r.bottom, r) && !RowOff(r.left, r.bottom)) --r.bottom;
  // 10. Right again, the right edge off the paper, the top again.
  if (!growRight()) return false;
  // The height has changed since the first growRight, so ink may newly touch the right edge, or
  // columns there may have become blank.
  while (ColumnClear(r.right, r) && !ColumnOff(r.right, r.top))
    if (--r.right <= r.left) return false;
  if (!growTop()) return false;
  // 11. At least a line distance tall.
  return r.Height() >= d;
}
