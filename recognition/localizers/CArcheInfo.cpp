/*
 * Judges arc and hairpin candidates by their geometry and by the ink around them, settles which
 * stave they belong to, merges doubles and passes the result to the score creator. The tests work
 * on the body rectangle and the two end points. CalculateBigRect derives the enclosing rectangle
 * from these, so it has to run before IsBrokenArc and IsPartOfOtherArc and again after an end or
 * the body changes. IsOnStave may move the candidate to a neighbouring stave, and InsertToEMF then
 * inserts it there.
 */
#include "recognition/localizers/CArcheInfo.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "recognition/driver/CLocScoreCreator.h"
#include "recognition/driver/CRLE.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CLocStaveParams.h"

// Sums the ink column by column over [x0, x1): 50 ink pixels in a 10 by 20 area give 0.25. An
// empty area counts as solid, which matters to IsBrokenArc: an end flush with the body adds 1.0 to
// its average.
double InkShare(const CRLE& rle, int x0, int x1, int y0, int y1) {
  const long area = long(x1 - x0) * long(y1 - y0);
  if (x1 <= x0 || y1 <= y0) return 1.0;
  long ink = 0;
  for (int x = x0; x < x1; ++x) ink += rle.ColumnInk(x, y0, y1);
  return double(ink) / double(area);
}

// The offset from b is cut towards zero, not rounded. For a (0, 10), b (100, 30) and x 52 it is
// -9.6, cut to -9, so the result is 21. A vertical line has no slope and yields b's y.
int CArcheInfo::LineY(const CPoint& a, const CPoint& b, int x) {
  if (a.x == b.x) return b.y;
  return b.y + int(double(a.y - b.y) / double(a.x - b.x) * double(x - b.x));
}

// With m_orientation set, the higher end gives the top and the body the bottom; otherwise the body
// gives the top and the lower end the bottom.
bool CArcheInfo::CalculateBigRect() {
  m_bigRect.left = m_start.x;
  m_bigRect.right = m_end.x;
  if (m_orientation) {
    m_bigRect.top = std::min(m_start.y, m_end.y);
    m_bigRect.bottom = m_rect.bottom;
  } else {
    m_bigRect.top = m_rect.top;
    m_bigRect.bottom = std::max(m_start.y, m_end.y);
  }
  return true;
}

double CArcheInfo::Fill(int x0, int x1, int y0, int y1) const {
  return m_rle ? InkShare(*m_rle, x0, x1, y0, y1) : 1.0;
}

bool CArcheInfo::IsBrokenArc(const CLocStaveParams* params) const {
  const double N = params->GetHalfNoteWidth(), B = params->GetBeamThickness();
  const CPoint L = m_start, R = m_end;
  const int top = m_rect.top, bottom = m_rect.bottom;
  // How far each end reaches out beyond the body; negative when the end lies inside it.
  const int dl = m_rect.left - L.x, dr = R.x - m_rect.right;
  // A long flat line.
  if (m_bigRect.Width() > 10 * N && m_bigRect.Height() <= 1.2 * B) return true;
  // An arm that leaves the body too flatly. A zero divisor gives an
  // infinite or undefined ratio, which never counts as smaller.
  auto flat = [N](double v, int arm) {
    const double ratio = v / double(arm);
    // A short arm is held to the stricter limit. A rise of 6 over an arm of 10 is 0.6: too flat
    // when N is 12, acceptable when N is 8.
    return (ratio < 0.75 && arm < N) || ratio < 0.4;
  };
  // One arm is tested at most: the left when the right end does not reach out, the right when the
  // left end does not. With both reaching out, neither is tested here.
  if (dl > 0 && dr < 1) {
    if (flat(std::min(std::abs(L.y - top), std::abs(L.y - bottom)), dl)) return true;
  } else if (dl <= 0) {
    if (flat(std::min(std::abs(R.y - top), std::abs(R.y - bottom)), dr)) return true;
  }
  // A long arm that stays within a beam thickness of both the body's top and bottom hardly bends.
  if (dr > 2 * N && std::max(std::abs(R.y - top), std::abs(R.y - bottom)) < B) return true;
  if (dl > 2 * N && std::max(std::abs(L.y - bottom), std::abs(L.y - top)) < B) return true;
  if (m_rect.Width() > 3 * N && dr + dl < N) return true;
  if (m_page) {
    CRect r = m_rect;
    if (m_page->IsGuitar(r)) return true;
  }
  // Arms that together are at least as wide as the body pass without the ink test.
  if (m_rect.Width() <= dl + dr) return false;
  // Solid ink beside the body is a blot, not a curve.
  const double left = Fill(L.x, m_rect.left, std::min(L.y, top), std::max(bottom, L.y));
  const double right = Fill(m_rect.right, R.x, std::min(R.y, top), std::max(bottom, R.y));
  return (left + right) / 2 > 0.9;
}

namespace {

// The top line of the stave at column x.
int TopLine(const CLocStaveParams& p, int x) { return p.GetBottom(x) - p.GetStaveHeight(); }

}  // namespace

// True leaves m_staff as it is. False means the body lies clear of the stave, and m_staff is then
// set to the nearer of the two staves around it. Heights are taken at the body's middle column,
// with a tenth of the line distance as tolerance.
bool CArcheInfo::IsOnStave(const CLocStaveParams* params, int s, int staveCount) {
  const int cx = (m_rect.left + m_rect.right) / 2, cy = (m_rect.top + m_rect.bottom) / 2;
  const int t = int(0.1 * params->GetLineDistance());
  const int b = params->GetBottom(cx);
  if (b < m_rect.bottom) {
    const int lb = b + t;
    if (s >= staveCount - 1 || !m_page || !m_page->GetLocStave(s + 1)) {
      if (lb >= m_rect.top) return true;
      m_staff = s;
      return false;
    }
    const int nt = TopLine(m_page->GetLocStave(s + 1)->GetParams(), cx) - t;
    if (lb >= m_rect.top || nt <= m_rect.bottom) return true;
    // The nearer stave edge wins, and a tie goes to the lower stave. With lb 502, nt 598 and cy
    // 560 the distances are 58 and 38, so the arc moves to s + 1.
    m_staff = std::abs(lb - cy) >= std::abs(nt - cy) ? s + 1 : s;
    return false;
  }
  const int ua = TopLine(*params, cx) - t;
  if (s <= 0 || !m_page || !m_page->GetLocStave(s - 1)) {
    if (m_rect.bottom >= ua) return true;
    m_staff = std::max(s, 0);
    return false;
  }
  const int pb = m_page->GetLocStave(s - 1)->GetParams().GetBottom(cx) + t;
  if (pb >= m_rect.top || ua <= m_rect.bottom) return true;
  m_staff = std::abs(pb - cy) >= std::abs(ua - cy) ? s : s - 1;
  return false;
}

namespace {

long Area(const CRect& r) { return r.IsRectEmpty() ? 0 : long(r.Width()) * long(r.Height()); }

}  // namespace

// True means that both count as one arc, and `other` then holds the one to keep, possibly widened
// or replaced by this one. False leaves `other` untouched.
bool CArcheInfo::IsPartOfOtherArc(CArcheInfo* other) const {
  CRect inter;
  if (!inter.IntersectRect(&m_bigRect, &other->m_bigRect)) return false;
  if (m_start == other->m_start || m_end == other->m_end) return true;
  if (std::abs(m_start.x - m_rect.left) <= 1 || std::abs(m_end.x - m_rect.right) <= 1) return true;
  // If `other` has an end within a pixel of its body's side, this block is skipped and this arc
  // replaces it.
  if (std::abs(other->m_start.x - other->m_rect.left) > 1 && std::abs(other->m_end.x - other->m_rect.right) > 1) {
    if (m_orientation != other->m_orientation) {
      const long a = Area(inter), ao = Area(other->m_bigRect), at = Area(m_bigRect);
      const double r1 = ao ? double(a) / double(ao) : 0, r2 = at ? double(a) / double(at) : 0;
      if (std::max(r1, r2) > 0.5) {
        // The larger arc survives. An overlap of 600 on areas of 800 (other) and 1000 (this) gives
        // 0.75 and 0.6, so this arc takes over.
        if (r1 > r2) *other = *this;
        return true;
      }
    }
    // The other arc's height is that of the rectangle its ends and body span.
    const double h = other->m_bigRect.Height();
    const int cyThis = (m_rect.top + m_rect.bottom) / 2, cyOther = (other->m_rect.top + other->m_rect.bottom) / 2;
    // Pieces of one arc lie at nearly the same height: with h 40 the body centres must be less
    // than 8 rows apart.
    if (std::abs(cyThis - cyOther) >= 0.2 * h) return false;
    int g = m_rect.left - other->m_rect.right;
    if (g > 0 && g < 0.3 * h) {
      other->m_rect.right = m_rect.right;
      other->m_end = m_end;
      // The end has moved, so the enclosing rectangle must follow before `other` is compared
      // again.
      other->CalculateBigRect();
      return true;
    }
    g = other->m_rect.left - m_rect.right;
    if (g >= 1 && g < 0.3 * h) {
      other->m_rect.left = m_rect.left;
      other->m_start = m_start;
      other->CalculateBigRect();
      return true;
    }
    return false;
  }
  *other = *this;
  return true;
}

// Walks from the wedge's open side towards its tip, right to left for a crescendo, and checks that
// the middle between the legs is white and bounded by them.
bool CArcheInfo::GapScan(const CLocStaveParams* params, bool crescendo) const {
  if (!m_rle || m_rect.Width() <= 0) return false;
  const double N = params->GetHalfNoteWidth(), B = params->GetBeamThickness();
  const int left = m_rect.left, right = m_rect.right;
  const int step = crescendo ? -1 : 1;
  auto legs = [&](int x, int& up, int& low) {
    up = crescendo ? AscendingY(x) : DescendingY(x);
    low = crescendo ? DescendingY(x) : AscendingY(x);
  };
  int inkRun = 0, inkTotal = 0, open = 0, openTotal = 0;
  bool started = false;
  int x = crescendo ? right - 1 : left;
  for (; x >= left && x < right; x += step) {
    int up, low;
    legs(x, up, low);
    const int mid = (up + low) / 2;
    int16_t y0 = int16_t(mid), y1 = 0;
    // y0 carries the middle height in and the start of the section found there out.
    const bool ink = m_rle->GetYSectionForPoint(x, &y0, &y1) == 0 && y0 < y1;
    const bool tip = started && m_rect.Width() > 3 * N && low - up <= (2.0 / 3.0) * B;
    // Near the tip the legs run together, so ink there ends the scan instead of counting against
    // the wedge.
    if (ink && tip) break;
    if (ink) {
      ++inkRun;
      openTotal += open;
      open = 0;
      if (inkRun > N) return false;
    } else {
      inkTotal += inkRun;
      // The white section should end within half a beam thickness of the legs. One that runs past
      // them suggests a missing leg and is tolerated for a limited number of columns.
      if (y0 >= up - B / 2 && y1 <= low + B / 2) {
        started = true;
      } else if (++open > N) {
        return false;
      }
      inkRun = 0;
    }
  }
  const int scanned = crescendo ? right - x : x - left;
  if (scanned > 0 && double(inkRun + inkTotal + openTotal + open) / scanned > (crescendo ? 0.45 : 0.25)) return false;
  for (; x >= left && x < right; x += step) {
    int up, low;
    legs(x, up, low);
    if (low - up < 1) break;
  }
  const double span = right - left;
  // The legs must meet near the closed end. For a body from 100 to 300 that is x up to 150 for a
  // crescendo and from 230 for a decrescendo. Legs that do not meet inside the body leave x at the
  // closed end and pass.
  return crescendo ? (x - left) / span <= 0.25 : (right - x) / span <= 0.35;
}

bool CArcheInfo::RecognizeCrescendoGap(const CLocStaveParams* params) const { return GapScan(params, true); }
bool CArcheInfo::RecognizeDecrescendoGap(const CLocStaveParams* params) const { return GapScan(params, false); }

bool CArcheInfo::InsertToEMF(CLocScoreCreator& creator, int ctx, bool slurAllowed,
                             const std::vector<const CArcheInfo*>& others) {
  // Both insert calls work on the current staff, so it has to be selected first.
  creator.SetStaveWithNumber(ctx, m_staff);
  if (IsHairpin()) {
    creator.InsertHearpinToCurrentStaff(ctx, m_rect, m_kind == kCrescendo);
    m_inserted = 1;
  } else if (IsArc()) {
    std::vector<const IRecognisedArc*> all(others.begin(), others.end());
    // The creator may change m_kind through the pointer. Whether the arc was accepted shows in
    // m_inserted, not in the return value, which is true either way.
    m_inserted = creator.InsertArcToCurrentStaff(ctx, *this, m_rect, m_bigRect, slurAllowed, &m_kind, all) ? 1 : 0;
  }
  return true;
}
