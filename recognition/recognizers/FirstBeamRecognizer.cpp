// The parallelogram search for the first beams of a stem; see
// FirstBeamRecognizer.h.
#include "recognition/recognizers/FirstBeamRecognizer.h"

#include <algorithm>

#include "recognition/driver/CRLE.h"
#include "recognition/localizers/CLocBeam.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CLocStaveParams.h"
#include "recognition/recognizers/StemHalfNotesRecognizer.h"
#include "varnok/Rect.h"

namespace {

using Parl = FirstBeamRecognizer::RatioParlgrm;

// Tangents of 0 to 38 degrees in steps of 2.
const float kTangents[20] = {0.0f,    0.0349f, 0.0699f, 0.1051f,   0.1405f,   0.1763f,   0.2126f,
                             0.2493f, 0.2867f, 0.3249f, 0.364f,    0.404f,    0.4452f,   0.4877f,
                             0.5317f, 0.57735f, 0.624869f, 0.674509f, 0.726542f, 0.781285f};

Parl Make(int x1, int y1, int x2, int y2, int h, int ratio) { return Parl(varnok::HorParlgrm(x1, y1, x2, y2, h), ratio); }

bool SameShape(const varnok::HorParlgrm& a, const varnok::HorParlgrm& b) {
  return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2 && a.h == b.h;
}

}  // namespace

// True when a ranks below b. Ratios up to 10 apart count as equal and the position decides: 850 is
// below 861, but 850 against 860 goes by which lies further out. Such ties do not chain (850, 858,
// 866), so the order suits a running best, not a sort.
bool FirstBeamRecognizer::RatioParlgrmComparator::operator()(const RatioParlgrm& a, const RatioParlgrm& b) const {
  const int d = a.m_nRatio - b.m_nRatio;
  if (d <= -11) return true;
  if (d >= 11) return false;
  if (m_dir == CLocStem::kUp) return b.topY() < a.topY();
  return a.bottomY() + a.h - 1 < b.bottomY() + b.h - 1;
}

// The first test that separates the two decides. A ratio difference of exactly 100, or a length
// difference of exactly one line distance, is still a tie and passes on. Equal candidates give
// false, so the one found first is kept.
bool FirstBeamRecognizer::DataParlgrmComparator::operator()(const DataParlgrm& a, const DataParlgrm& b) const {
  if (b.m_nOuterRatio > 400) return false;
  if (a.m_nOuterRatio > 400) return true;
  const int d = a.m_nRatio - b.m_nRatio;
  if (d < -100) return true;
  if (d > 100) return false;
  const int wd = (a.x2 - a.x1) - (b.x2 - b.x1);
  if (wd < -m_nLineDistance) return true;
  if (wd > m_nLineDistance) return false;
  return a.h < b.h;
}

FirstBeamRecognizer::FirstBeamRecognizer(const CLocStem& stem, const CLocPage& page, CLocStaveParams& params)
    : m_stem(stem), m_params(params), m_page(page) {}

// One buffer serves every count, so its content lasts only until the next call; m_spare may also
// move when it grows.
int16_t* FirstBeamRecognizer::Scratch(int n) const {
  // Trace buffer 4 of the stave is the scratch of every count; a longer
  // band than it holds gets a buffer of its own.
  if (n <= m_params.GetTrBufEntries()) return m_params.GetTrBuf(4);
  m_spare.resize(size_t(n));
  return m_spare.data();
}

int FirstBeamRecognizer::BlackSum(const varnok::HorParlgrm& p) const {
  const CRLE* rle = m_page.GetRLE();
  const int columns = p.x2 - p.x1 + 1;
  if (!rle || columns <= 0 || p.h <= 0) return 0;
  return std::max(0, rle->GetProjectionBlackSum(p, Scratch(columns)));
}

// Multiplies in 64 bits because a black sum above about two million would overflow an int. 150
// black pixels in an area of 200 give 750.
int FirstBeamRecognizer::Ratio(const varnok::HorParlgrm& p) const {
  const int area = p.area();
  if (area <= 0) return 0;
  return int(int64_t(BlackSum(p)) * 1000 / area);
}

bool FirstBeamRecognizer::InsidePage(const varnok::HorParlgrm& p) const {
  return varnok::Rect(0, 0, m_page.GetWidth(), m_page.GetHeight()).contains(p);
}

void FirstBeamRecognizer::Recognize(CLocBeam& up, CLocBeam& down) const {
  up.Clear();
  down.Clear();
  const RatioParlgrm u = FindDirectionBestBeam(CLocStem::kUp);
  const RatioParlgrm d = FindDirectionBestBeam(CLocStem::kDown);
  if (u.m_nRatio >= 0) up = CLocBeam(u, &m_page);
  if (d.m_nRatio >= 0) down = CLocBeam(d, &m_page);
  if (u.m_nRatio >= 0 && d.m_nRatio >= 0) {
    if (d.x2 - d.x1 + 1 < u.x2 - u.x1 + 1)
      down.Clear();
    else
      up.Clear();
  }
}

// Runs the whole search once per thickness between about a third and two thirds of a line
// distance, then picks the winner pairwise. With D = 20 and a minimum thickness of at most 6 the
// four are 6, 8, 11 and 13.
FirstBeamRecognizer::RatioParlgrm FirstBeamRecognizer::FindDirectionBestBeam(TVertDirection dir) const {
  const int D = m_params.GetLineDistance();
  if (D <= 0) return RatioParlgrm();
  const int minT = CLocBeam::GetMinBeamThickness(m_params);
  const int t0 = std::max(minT, D / 3);
  const int tMax = (4 * D + 3) / 6;
  const int delta = tMax - t0;
  const int thicknesses[4] = {t0, t0 + (2 * delta + 3) / 6, t0 + (4 * delta + 3) / 6, tMax};
  std::vector<DataParlgrm> found;
  for (int t : thicknesses) {
    // When the minimum exceeds tMax, delta is negative and later steps can fall below t0; this
    // lifts them back to the minimum.
    t = std::max(t, minT);
    if (t <= 0) continue;
    const RatioParlgrm r = FindThicknessBestBeam(dir, t);
    if (r.m_nRatio < 0) continue;
    const DataParlgrm g = GatherAdditionalInfo(r, dir);
    if (g.m_nRatio >= 0) found.push_back(g);
  }
  if (found.empty()) return RatioParlgrm();
  const DataParlgrmComparator below{D};
  const DataParlgrm* best = &found[0];
  for (size_t i = 1; i < found.size(); ++i)
    if (below(*best, found[i])) best = &found[i];
  return RatioParlgrm(*best);
}

FirstBeamRecognizer::RatioParlgrm FirstBeamRecognizer::FindThicknessBestBeam(TVertDirection dir,
                                                                             int thickness) const {
  const RatioParlgrm p = FindStartingParl(thickness, dir);
  if (p.m_nRatio < 0) return RatioParlgrm();
  const RatioParlgrm a = AdjustStartingRect(p, dir);
  // Unless AdjustStartingRect fell back to its input, this ratio was measured at twice the band's
  // width, so a blot no wider than the starting band fails here.
  if (a.m_nRatio < 800) return RatioParlgrm();
  RatioParlgrm e = ExpandStartingRect(a, dir);
  if (e.x2 - e.x1 + 1 < 2 * m_params.GetLineDistance()) return RatioParlgrm();
  e.m_nRatio = 0;
  return e;
}

// Slides a level band one line distance wide over the rows around the stem's end, first reaching
// left from the stem's right edge, then right from its left edge. The blackest band of at least
// 800 wins, the earlier one on a tie.
FirstBeamRecognizer::RatioParlgrm FirstBeamRecognizer::FindStartingParl(int thickness, TVertDirection dir) const {
  const int D = m_params.GetLineDistance();
  const CRect& s = m_stem.m_rcStem;
  const int x = s.left, y = s.top, w = s.right - s.left, h = s.bottom - s.top;
  RatioParlgrm best;
  for (int xs : {x + w - D, x}) {
    int from, to;
    // The row is the band's top, so at the bottom end the thickness is taken off first. For D = 20
    // and a stem top at 100 the rows tried run from 94 to 104.
    if (dir == CLocStem::kUp) {
      from = y - D / 3;
      to = y + D / 3;
    } else {
      const int e = y + h - 1 - thickness;
      from = e - D / 3 - 1;
      to = e + D / 3 + 1;
    }
    for (int yy = from; yy < to; yy += 2) {
      const varnok::HorParlgrm band(xs, yy, xs + D - 1, yy, thickness);
      if (!InsidePage(band)) continue;
      const int r = Ratio(band);
      if (r >= 800 && r > best.m_nRatio) best = RatioParlgrm(band, r);
    }
  }
  if (best.m_nRatio >= 0 && CalculateIfLine(best)) return RatioParlgrm();
  return best;
}

// Takes the band for a stave line when its black is under 1.6 times the stave's median: with a
// median of 100, 159 pixels count as a line and 160 do not. A zero median rejects every band, as
// there is nothing to divide by.
bool FirstBeamRecognizer::CalculateIfLine(const RatioParlgrm& p) const {
  const int M = m_params.GetLinesProjectionMedian();
  if (M == 0) return true;
  if (!InsidePage(p)) return false;
  const varnok::Rect r = p.toRect();
  const CRLE* rle = m_page.GetRLE();
  if (!rle || r.width <= 0 || r.height <= 0) return false;
  const int black = rle->GetProjectionBlackSum(r, Scratch(std::max(r.width, r.height)));
  return int64_t(black) * 1000 / M < 1600;
}

// Fits the slope by doubling the band away from the stem and trying each tangent in both senses on
// every second row near the stem's end. The stem side stays at row y while the far end moves by
// dy. If no candidate lies on the page, the ratio stays -1 and the caller gives up.
FirstBeamRecognizer::RatioParlgrm FirstBeamRecognizer::AdjustStartingRect(const RatioParlgrm& p,
                                                                          TVertDirection dir) const {
  const int D = m_params.GetLineDistance();
  const int w = p.x2 - p.x1 + 1;
  if (w <= 1) return p;
  const int L2 = 2 * w;
  const CRect& s = m_stem.m_rcStem;
  int from, to;
  if (dir == CLocStem::kDown) {
    to = s.bottom - p.h;
    from = to - (2 * D + 3) / 6;
  } else {
    from = s.top;
    to = s.top + (2 * D + 3) / 6;
  }
  const bool left = (p.x1 + p.x2) / 2 < (s.left + s.right) / 2;
  RatioParlgrm best = left ? Make(p.x2 - L2 + 1, p.y1, p.x2, p.y2, p.h, -1) : Make(p.x1, p.y1, p.x1 + L2 - 1, p.y2, p.h, -1);
  for (int y = from; y <= to; y += 2)
    for (float tangent : kTangents)
      for (int sign : {-1, 1}) {
        const int dy = int(float(L2 * sign) * tangent + 0.5f);
        const varnok::HorParlgrm c = left ? varnok::HorParlgrm(p.x2 - L2 + 1, y - dy, p.x2, y, p.h)
                                          : varnok::HorParlgrm(p.x1, y, p.x1 + L2 - 1, y + dy, p.h);
        if (!InsidePage(c)) continue;
        const int r = Ratio(c);
        if (r > best.m_nRatio) best = RatioParlgrm(c, r);
      }
  // Cuts the winner back to the starting band's columns along the fitted slope, but keeps the
  // ratio of the doubled band.
  RatioParlgrm cut = best;
  if (left) {
    cut.x1 = p.x1;
    cut.y1 = best.yApprx(p.x1);
  } else {
    cut.x2 = p.x2;
    cut.y2 = best.yApprx(p.x2);
  }
  return InsidePage(cut) ? cut : p;
}

// Grows each side from its own piece and joins the two outer ends. The inner ends are dropped, so
// the final slope may differ from the fitted one.
FirstBeamRecognizer::RatioParlgrm FirstBeamRecognizer::ExpandStartingRect(const RatioParlgrm& a,
                                                                          TVertDirection dir) const {
  const RatioParlgrm l = ExpandRectInDir(ShortenStartingParl(a, -1), dir, -1);
  const RatioParlgrm r = ExpandRectInDir(ShortenStartingParl(a, 1), dir, 1);
  return Make(l.x1, l.y1, r.x2, r.y2, (l.h + r.h) / 2, 0);
}

FirstBeamRecognizer::RatioParlgrm FirstBeamRecognizer::ShortenStartingParl(const RatioParlgrm& p, int side) const {
  const int k = (4 * m_params.GetLineDistance() + 3) / 6;
  if (k <= 0 || p.h <= 0) return RatioParlgrm();
  varnok::HorParlgrm s = side < 0 ? varnok::HorParlgrm(p.x1, p.y1, p.x1 + k - 1, p.yApprx(p.x1 + k - 1), p.h)
                                  : varnok::HorParlgrm(p.x2 - k + 1, p.yApprx(p.x2 - k + 1), p.x2, p.y2, p.h);
  return RatioParlgrm(s, Ratio(s));
}

// Moves a window of fixed size and slope outwards by about half its length, 7 columns for a window
// of 13, letting it drift up to step rows each time. cur ends as the last window that was black
// enough. The page edge stops the loop at the latest, as no candidate is then left.
FirstBeamRecognizer::RatioParlgrm FirstBeamRecognizer::ExpandRectInDir(const RatioParlgrm& p, TVertDirection dir,
                                                                       int side) const {
  if (p.m_nRatio < 800) return p;
  const int D = m_params.GetLineDistance();
  // Keeps the drift at one row or more: D = 4 would give 9 / 10 = 0.
  const int step = D + 5 > 9 ? (D + 5) / 10 : 1;
  const int shift = ((p.x2 - p.x1) + 2) / 2 * side;
  const RatioParlgrmComparator below{dir};
  RatioParlgrm cur = p;
  RatioParlgrm extended;
  for (;;) {
    const int x1 = cur.x1 + shift, x2 = cur.x2 + shift;
    const int y1 = cur.yApprx(x1), y2 = cur.yApprx(x2);
    // The running best holds no parallelogram until a candidate scores above
    // 10; weaker candidates do not stand for a growth step.
    RatioParlgrm best;
    best.m_nRatio = 0;
    bool held = false;
    for (int j = -step; j <= step; ++j) {
      const varnok::HorParlgrm c(x1, y1 + j, x2, y2 + j, cur.h);
      if (!InsidePage(c)) continue;
      const RatioParlgrm rc(c, Ratio(c));
      if (held ? below(best, rc) : rc.m_nRatio >= 11) {
        best = rc;
        held = true;
      }
    }
    if (best.m_nRatio >= 800) {
      cur = best;
      continue;
    }
    // Adds the failed window's outer end to the last black window, since the beam may end inside
    // it; CorrectEnd looks for that place.
    if (!held)
      extended = Make(cur.x1, cur.y1, cur.x2, cur.y2, cur.h, 0);
    else if (side < 0)
      extended = Make(best.x1, best.y1, cur.x2, cur.y2, cur.h, 0);
    else
      extended = Make(cur.x1, cur.y1, best.x2, best.y2, cur.h, 0);
    break;
  }
  return CorrectEnd(p, cur, extended);
}

// Trims the grown end with the start piece as the measure: the mean black of its three-column
// slices, 11 of them for 13 columns. A side that did not grow is returned untrimmed. A zero mean
// is caught because CorrectEndInDir divides by it.
FirstBeamRecognizer::RatioParlgrm FirstBeamRecognizer::CorrectEnd(const RatioParlgrm& start, const RatioParlgrm& grown,
                                                                  const RatioParlgrm& extended) const {
  if (SameShape(start, grown)) return start;
  const int side = start.x2 < grown.x2 ? 1 : -1;
  const int slices = start.x2 - start.x1 - 1;
  if (slices <= 0) return grown;
  int64_t sum = 0;
  for (int x = start.x1; x <= start.x2 - 2; ++x)
    sum += BlackSum(varnok::HorParlgrm(x, start.yApprx(x), x + 2, start.yApprx(x + 2), start.h));
  const int mean = int(sum / slices);
  if (mean == 0) return grown;
  return CorrectEndInDir(extended, mean, side);
}

// Walks outwards from the middle until a slice holds less than 80 percent of the reference: with
// 30, a slice of 24 goes on and one of 23 stops. The end is set at that slice's middle column. The
// ratio of -1 does no harm, as ExpandStartingRect reads only the shape.
FirstBeamRecognizer::RatioParlgrm FirstBeamRecognizer::CorrectEndInDir(const RatioParlgrm& q, int referenceSum,
                                                                       int side) const {
  int xc = (q.x1 + q.x2) / 2 - 1;
  const int limit = side > 0 ? q.x2 - 2 : q.x1;
  // A limit behind the start (a shape under 3 columns) leaves the end where
  // the walk starts.
  while (side > 0 ? xc < limit : xc > limit) {
    const int black = BlackSum(varnok::HorParlgrm(xc, q.yApprx(xc), xc + 2, q.yApprx(xc + 2), q.h));
    if (int64_t(black) * 1000 / referenceSum < 800) break;
    xc += side;
  }
  if (side < 0) return Make(xc + 1, q.yApprx(xc + 1), q.x2, q.y2, q.h, -1);
  return Make(q.x1, q.y1, xc + 1, q.yApprx(xc + 1), q.h, -1);
}

FirstBeamRecognizer::DataParlgrm FirstBeamRecognizer::GatherAdditionalInfo(const RatioParlgrm& r,
                                                                           TVertDirection dir) const {
  if (!InsidePage(r)) return DataParlgrm();
  const int ratio = Ratio(r);
  varnok::HorParlgrm outer = r;
  const int shift = dir == CLocStem::kUp ? -r.h : r.h;
  outer.y1 += shift;
  outer.y2 += shift;
  if (!InsidePage(outer)) return DataParlgrm();
  const int xm = (outer.x1 + outer.x2) / 2;
  const int ym = outer.yApprx(xm);
  // The halves are measured apart so that ink beyond one of them is not thinned out: 700 and 0
  // would average 350 and pass, but the larger value fails.
  const int outerRatio = std::max(Ratio(varnok::HorParlgrm(outer.x1, outer.y1, xm, ym, outer.h)),
                                  Ratio(varnok::HorParlgrm(xm, ym, outer.x2, outer.y2, outer.h)));
  if (outerRatio > 400) return DataParlgrm();
  return DataParlgrm(r.x1, r.y1, r.x2, r.y2, r.h, ratio, outerRatio);
}

// Each head takes the surety at its own index in the recognizer. Copying ends at the first head
// that accepted refuses.
void StemRecognizers::RecognizeOpenNoteheads(const CLocStem& stem, const CLocStem::TNoteTry* begin,
                                             const CLocStem::TNoteTry* end, CLocStaveParams& params,
                                             Array<TAcceptedHead, 16>& accepted) const {
  StemHalfNotesRecognizer recognizer(stem, begin, end, params);
  StemHalfNotesRecognizer::Found found;
  recognizer.Recognize(found);
  for (int i = 0; i < found.size(); ++i) {
    TAcceptedHead head;
    head.m_try = found[i];
    head.m_surety = recognizer.Sureties()[i];
    if (!accepted.push_back(head)) return;
  }
}

void StemRecognizers::RecognizeFirstBeams(const CLocStem& stem, CLocStaveParams& params, CLocBeam& up,
                                          CLocBeam& down) const {
  // The beams are cleared here because Recognize, which otherwise does so, is not reached without
  // a page.
  if (!stem.m_pLocPage) {
    up.Clear();
    down.Clear();
    return;
  }
  FirstBeamRecognizer(stem, *stem.m_pLocPage, params).Recognize(up, down);
}
