/*
 * Walks the columns of one stave from left to right, looks for time signatures and appends what
 * the networks read to the caller's list. RecognizeInStave chooses an image with a matching flood
 * fill and hands both to a search object, whose constructor must succeed before its steps are
 * used. The column tests rest on IsSpaceFilled, which measures ink between staff levels. Digit
 * pairs are boxed, tested and read during the walk. C signs are only collected there; afterwards
 * they are thinned to one per group, dropped where they touch clefs or key signatures, and then
 * read, so they follow the digit pairs in the output.
 */
#include "recognition/recognizers/TimeSignRecognizer.h"

#include <algorithm>

#include "recognition/localizers/CLocMgrKeySign.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CLocStave.h"
#include "recognition/localizers/CLocStaveParams.h"
#include "recognition/localizers/CLocStem.h"
#include "recognition/recognizers/StaveCutGeometry.h"
#include "varnok/SymbolTypeQuery.h"
#include "varnok/Varnok.h"

namespace {
// Levels of the four spaces from top to bottom; space s lies between the lines at s - 1 and s + 1.
constexpr int kSpaces[4] = {1, 3, 5, 7};
}  // namespace

void TimeSignRecognizer::RecognizeInStave(const CLocPage& page, int stave, std::vector<Found>& out) const {
  const varnok::Varnok* facade = page.GetVarnok();
  if (!facade) return;
  // The page's black-and-white image and its flood fill; without them the
  // library's page image (ink 0) and a fill of the search's own.
  const varnok::Image* image = page.GetFloodFillImage();
  orkenna::FloodFill* fill = page.GetFloodFill();
  // Image and fill are replaced together, since a fill must work on the image being searched. The
  // null fill makes the search build its own over the substitute.
  if (!image || !fill) {
    fill = nullptr;
    if (facade->sourceImages().empty() || !facade->sourceImages().front()) return;
    image = facade->sourceImages().front().get();
  }
  TimeSignStaveSearch search(page, stave, *image, fill);
  if (search.IsValid()) search.Run(facade, out);
}

// An early return leaves m_valid false. Run checks that flag, but steps such as LevelY use the
// stave description and the staff cuts unchecked, so callers ask IsValid first. Page and image are
// held by reference and must outlive the search.
TimeSignStaveSearch::TimeSignStaveSearch(const CLocPage& page, int stave, const varnok::Image& image,
                                         orkenna::FloodFill* fill)
    : m_page(page), m_image(image), m_fill(fill), m_index(stave) {
  m_stave = page.GetLocStave(stave);
  m_descr = m_stave ? m_stave->GetParams().GetStaveDescr() : nullptr;
  if (!m_descr || !page.GetStaffCuts() || image.getWidth() <= 0 || image.getHeight() <= 0) return;
  m_d = m_stave->GetParams().GetLineDistance();
  if (m_d <= 0 || m_descr->cut[0].lineCount <= 0) return;
  m_left = m_descr->w[StaveDescr::kLeftX];
  m_right = std::min<int>(m_descr->w[StaveDescr::kRightX], image.getWidth());
  m_ratio = m_stave->GetParams().CalculateStaffLinesRatio();
  m_fiveLines = m_descr->cut[0].lineCount == 5;
  if (!m_fill) {
    m_ownFill = std::make_unique<orkenna::FloodFill>(image);
    m_fill = m_ownFill.get();
  }
  m_valid = true;
}

int TimeSignStaveSearch::LevelY(int x, int level) const {
  StaveVCut cut{};
  cut.x = x;
  cut.lineCount = 5;
  m_page.GetStaffCuts()->GetStaveCutForDescr(cut, *m_descr);
  return stavecut::GetLevel(cut, level);
}

// Bounds are inclusive and clipped to the image, so a range wholly outside gives 0. Pixels of
// value 0 count as ink, other greys do not.
int TimeSignStaveSearch::Black(int x0, int y0, int x1, int y1) const {
  x0 = std::max(x0, 0), y0 = std::max(y0, 0);
  x1 = std::min(x1, m_image.getWidth() - 1), y1 = std::min(y1, m_image.getHeight() - 1);
  int n = 0;
  for (int y = y0; y <= y1; ++y) {
    const unsigned char* row = m_image.data(0, y, 0);
    for (int x = x0; x <= x1; ++x) n += row[x] == 0;
  }
  return n;
}

// The strip includes both staff lines, so their own ink counts. With lines at 100 and 110 it has
// 22 pixels; two lines one row thick fill 4 of them, 181 per mille, which stays under the lowest
// limit of 201, while a fifth pixel gives 227.
bool TimeSignStaveSearch::IsSpaceFilled(int x, int space, bool semicircleMode) const {
  const int x1 = x + (semicircleMode ? 2 : 1);
  const int y0 = LevelY(x, space - 1), y1 = LevelY(x, space + 1);
  const int area = (x1 - x + 1) * (y1 - y0 + 1);
  if (area <= 0) return false;
  const int fill = Black(x, y0, x1, y1) * 1000 / area;
  if (semicircleMode) return fill > 500;
  if (m_ratio < 110) return fill >= 201;
  if (m_ratio < 140) return fill >= 251;
  if (m_ratio <= 229) return fill > 350;
  return fill > 450;
}

bool TimeSignStaveSearch::IsAtLeastOneSpaceFilled(int x) const {
  for (int space : kSpaces)
    if (IsSpaceFilled(x, space, false)) return true;
  return false;
}

// The spaces may be filled at different columns, so the strokes of the two digits need not stand
// exactly above each other.
bool TimeSignStaveSearch::IsPotentialTimeSig(int x) const {
  for (int space : kSpaces) {
    bool filled = false;
    for (int c = x - 2; c <= x + 2 && !filled; ++c) filled = IsSpaceFilled(c, space, false);
    if (!filled) return false;
  }
  return true;
}

void TimeSignStaveSearch::ExpandTopAndBottomPart(varnok::Rect& box) {
  // The fill may be the page's own object, so its limit is set here rather than taken as it was
  // left.
  m_fill->sizeLimit = CSize(0, 0);
  const int d = m_d;
  // Three rows of the box are included so that the seed can lie on ink inside it. For a box from
  // row 100 to 140 and d 10, this covers rows 90 to 102 and the area below covers 137 to 149.
  varnok::Rect above(box.x, box.y - d, box.width, d + 3);
  m_page.FitToBoundaries(above);
  if (above.width > 0 && above.height > 0) {
    const varnok::Point seed = orkenna::FloodFill::FindBlackPointFromBottom(m_image, above);
    if (seed.x >= 0) {
      const varnok::Rect c = m_fill->run(seed, &above);
      if (c.height > 0 && c.y < box.y) {
        box.height += box.y - c.y;
        box.y = c.y;
      }
    }
  }
  // Growing the top moved y and height together, so yEnd is still the original bottom.
  varnok::Rect below(box.x, box.yEnd() - 4, box.width, d + 3);
  m_page.FitToBoundaries(below);
  if (below.width > 0 && below.height > 0) {
    const varnok::Point seed = orkenna::FloodFill::FindBlackPointFromTop(m_image, below);
    if (seed.x >= 0) {
      const varnok::Rect c = m_fill->run(seed, &below);
      if (c.height > 0 && c.yEnd() > box.yEnd()) box.height = c.yEnd() - box.y;
    }
  }
}

void TimeSignStaveSearch::ExtendHorizontally(int x, int& left, int& right) const {
  const int minLeft = m_left + 10;
  left = x;
  for (int c = x - 1; c >= minLeft && IsAtLeastOneSpaceFilled(c); --c) left = c;
  right = x + 1;
  while (right < m_right && IsAtLeastOneSpaceFilled(right)) ++right;
  // For an x within the last ten columns this can put right at or before left; ExpandAndMakeTests
  // then refuses the width.
  if (right >= m_right) right = m_right - 10;
}

varnok::Rect TimeSignStaveSearch::ExpandAndMakeTests(int x) {
  int left = x, right = x;
  ExtendHorizontally(x, left, right);
  const int width = right - left;
  if (width < m_d || width > 3 * m_d) return varnok::Rect();
  const int cx = (left + right) / 2;
  const int top = LevelY(cx, 0), bottom = LevelY(cx, 8);
  // The extra row takes in the bottom line. The ink outside the lines is added next, and the tests
  // below see the grown box.
  varnok::Rect box(left, top, width, bottom - top + 1);
  ExpandTopAndBottomPart(box);
  if (!EnoughBlacknessTest(box) || !OutsideStaffSticksTest(box)) return varnok::Rect();
  return box;
}

// Looks for runs of unfilled columns at least 0.8 line distances long, 8 for d 10. In the upper
// two spaces such a run fails the box wherever it lies; in the lower two it must span the centre.
// With the centre at 110, columns 104 to 111 fail and 111 to 118 pass.
bool TimeSignStaveSearch::EnoughBlacknessTest(const varnok::Rect& box) const {
  const int limit = (4 * m_d + 2) / 5;
  const int centre = box.x + box.width / 2;
  for (int space : kSpaces) {
    int start = -1;
    // Goes one column past the box, where unfilled is false, to close a run that reaches the right
    // edge.
    for (int c = box.x; c <= box.xEnd(); ++c) {
      const bool unfilled = c < box.xEnd() && !IsSpaceFilled(c, space, false);
      if (unfilled) {
        if (start < 0) start = c;
        continue;
      }
      if (start >= 0) {
        const int length = c - start;
        if (length >= limit) {
          if (space == 1 || space == 3) return false;
          if (start <= centre && c - 1 > centre) return false;
        }
        start = -1;
      }
    }
  }
  return true;
}

bool TimeSignStaveSearch::OutsideStaffSticksTest(const varnok::Rect& box) const {
  const int cx = box.x + box.width / 2;
  // Levels -2 and 10 are one line distance outside the stave. A stem has to cross one of these
  // rows to fail the box; one that ends before them is ignored.
  const int above = LevelY(cx, -2), below = LevelY(cx, 10);
  for (int i = 0; i < m_stave->GetStemCount(); ++i) {
    const varnok::Rect s = ToVarnokRect(m_stave->GetLocStem(i).m_rcStem);
    if (!s.intersects(box)) continue;
    if ((s.y <= above && s.bottom() >= above) || (s.y <= below && s.bottom() >= below)) return false;
  }
  return true;
}

varnok::Rect TimeSignStaveSearch::FindPotentialSemicircle(int x) const {
  if (!m_fiveLines) return varnok::Rect();
  bool inner3 = false, inner5 = false;
  for (int c = x - 2; c <= x + 2; ++c) {
    // Ink in an outer space at any of the five columns refuses the C at once, while the inner
    // spaces may be filled at different columns.
    if (IsSpaceFilled(c, 1, true) || IsSpaceFilled(c, 7, true)) return varnok::Rect();
    inner3 = inner3 || IsSpaceFilled(c, 3, true);
    inner5 = inner5 || IsSpaceFilled(c, 5, true);
  }
  if (!inner3 || !inner5) return varnok::Rect();
  return FindFullSemicircle(x);
}

// Finds the arm's right end as the sharpest drop in ink between neighbouring strips two columns
// wide, taken in the upper inner space from x + d to about x + 2d.
varnok::Rect TimeSignStaveSearch::FindFullSemicircle(int x) const {
  const int d = m_d;
  const int end = std::min(x + 2 * d + 1, m_right - 3);
  std::vector<int> starts, counts;
  for (int sx = x + d; sx <= end; sx += 2) {
    starts.push_back(sx);
    counts.push_back(Black(sx, LevelY(sx, 2), sx + 1, LevelY(sx, 4)));
  }
  const int n = int(counts.size());
  if (n < 2) return varnok::Rect();
  // The strip at about 4d/3; from x + d when that lies within 2 columns of
  // the end.
  int from = x + (8 * d + 3) / 6 >= end - 2 ? 0 : int((x + (8 * d + 3) / 6 - (x + d) + 1) / 2);
  // For d 12 the target is x + 16, strip 2 of those starting at x + 12. The upper limit n - 2
  // keeps strip k + 1 in range.
  from = std::clamp(from, 0, n - 2);
  auto largestFall = [&](int first) {
    int best = first;
    for (int k = first; k + 1 < n; ++k)
      if (counts[k] - counts[k + 1] > counts[best] - counts[best + 1]) best = k;
    return best;
  };
  const int needed = 2 * ((2 * d + 5) / 10);
  // A drop spread over two strips counts too: with d 12, needed is 4, so counts 10, 8, 5 pass
  // through 10 - 5 and the edge is the start of the third strip.
  auto edgeAt = [&](int k) {
    const bool fall = counts[k] - counts[k + 1] >= needed || (k > 0 && counts[k - 1] - counts[k + 1] >= needed);
    return fall ? starts[size_t(k + 1)] : -1;
  };
  int edge = edgeAt(largestFall(from));
  // If no drop is large enough from 4d/3 on, the nearer strips are searched as well.
  if (edge < 0) edge = edgeAt(largestFall(0));
  if (edge < 0) return varnok::Rect();
  const int top = LevelY(x, 2), bottom = LevelY(x, 6);
  return varnok::Rect(x, top, edge - x, bottom - top + 1);
}

bool TimeSignStaveSearch::AntiStemTest3(const varnok::Rect& s) const {
  if (!m_fiveLines) return true;
  const int half = m_d / 2;
  // Widened by half a line distance to the left; the right edge stays where it was.
  const varnok::Rect box(s.x - half, s.y, s.width + half, s.height);
  const int reach = (2 * m_d + 5) / 10;
  const int cx = s.x + s.width / 2;
  const int top = LevelY(cx, 0), bottom = LevelY(cx, 8);
  // Stems are stored right to left.
  for (int i = 0; i < m_stave->GetStemCount(); ++i) {
    const varnok::Rect stem = ToVarnokRect(m_stave->GetLocStem(i).m_rcStem);
    // Relies on the right-to-left order: the stems that follow lie further left. In another order
    // this break would skip stems that should be tested.
    if (stem.right() < box.x) break;
    if (stem.intersects(box) && (stem.y < top - reach || stem.bottom() > bottom + reach)) return false;
  }
  return true;
}

// Candidates must come in walk order, since just neighbours in the list are joined. The union
// grows as it goes, so 100 to 120, 115 to 135 and 130 to 150 form one group though the first and
// last do not touch.
std::vector<varnok::Rect> TimeSignStaveSearch::ChooseBestSemicircles(const std::vector<varnok::Rect>& candidates) {
  std::vector<varnok::Rect> best;
  size_t i = 0;
  while (i < candidates.size()) {
    varnok::Rect unionRect = candidates[i];
    size_t end = i + 1;
    while (end < candidates.size() && candidates[end].intersects(unionRect)) unionRect = unionRect + candidates[end++];
    best.push_back(ChooseBestSemicircle(candidates, i, end));
    i = end;
  }
  return best;
}

varnok::Rect TimeSignStaveSearch::ChooseBestSemicircle(const std::vector<varnok::Rect>& candidates, size_t first,
                                                       size_t end) {
  size_t chosen = first;
  // Starting at -1 lets a lone candidate, which shares its edge with none, still be chosen.
  int most = -1;
  for (size_t k = first; k < end; ++k) {
    int shared = 0;
    for (size_t j = k + 1; j < end; ++j)
      if (std::abs(candidates[j].xEnd() - candidates[k].xEnd()) <= 2) ++shared;
    if (shared > most) most = shared, chosen = k;
  }
  return candidates[chosen];
}

// Overlap of any size drops the candidate, so the page's clefs and key signatures have to be in
// their managers before this search runs.
void TimeSignStaveSearch::RemoveOnClefs(std::vector<varnok::Rect>& candidates) const {
  candidates.erase(std::remove_if(candidates.begin(), candidates.end(),
                                  [&](const varnok::Rect& s) { return m_page.m_mgrClef.MaxIntersectionArea(s) > 0; }),
                   candidates.end());
}

void TimeSignStaveSearch::RemoveOnKeySignatures(std::vector<varnok::Rect>& candidates) const {
  candidates.erase(
      std::remove_if(candidates.begin(), candidates.end(),
                     [&](const varnok::Rect& s) { return m_page.m_mgrKeySign.MaxIntersectionArea(s) > 0; }),
      candidates.end());
}

varnok::Rect TimeSignStaveSearch::SemicircleArea(const varnok::Rect& s) const {
  const int cx = s.x + s.width / 2;
  const int top = LevelY(cx, 0), H = LevelY(cx, 8) - top;
  varnok::Rect area;
  // The square is centred on the candidate: x 100, width 16 and H 40 give columns 88 to 127.
  // Fitting to the page may cut it afterwards.
  if (H > s.width) area = varnok::Rect(s.x - (H - s.width) / 2, top, H, H);
  else area = varnok::Rect(s.x, top - (s.width - H) / 2, s.width, s.width);
  m_page.FitToBoundaries(area);
  return area;
}

void TimeSignStaveSearch::Run(const varnok::Varnok* facade, std::vector<ITimeSignRecognizer::Found>& out) {
  if (!m_valid) return;
  std::vector<varnok::Rect> semicircles;
  varnok::Rect lastNumerator, lastDenominator;
  bool read = false;
  const int q = (m_d + 1) / 4;
  // The tests look two columns to either side, so steps of 3 leave no column out.
  for (int x = m_left + 10; x < m_right; x += 3) {
    const varnok::Rect s = FindPotentialSemicircle(x);
    // Neighbouring columns of one stroke tend to give the same right edge, so a repeat of the last
    // one is not stored again. The stem test comes last and is skipped for such repeats.
    if (s.width > 0 && s.height > 0 && int(semicircles.size()) < kMaxSemicircles &&
        (semicircles.empty() || semicircles.back().xEnd() != s.xEnd()) && AntiStemTest3(s))
      semicircles.push_back(s);
    if (!IsPotentialTimeSig(x)) continue;
    const varnok::Rect r = ExpandAndMakeTests(x);
    if (r.width <= 0 || r.height <= 0) continue;
    const int m = LevelY(r.x + r.width / 2, 4);
    // The two boxes overlap around the middle line. For rows 100 to 140 with the middle at 120 and
    // q 2, the numerator covers 98 to 122 and the denominator 118 to 142.
    varnok::Rect numerator(r.x - q, r.y - q, r.width + 2 * q, m + q - (r.y - q) + 1);
    varnok::Rect denominator(r.x - q, m - q, r.width + 2 * q, r.yEnd() + q - (m - q));
    m_page.FitToBoundaries(numerator);
    m_page.FitToBoundaries(denominator);
    // Several columns of one digit pair lead to the same boxes; comparing before the networks are
    // asked avoids a second reading and a duplicate find.
    if (read && numerator == lastNumerator && denominator == lastDenominator) continue;
    read = true, lastNumerator = numerator, lastDenominator = denominator;
    if (!facade) continue;
    const int upper = varnok::SymbolTypeQuery::fromTimeSignNumber(facade->recognizeTimeSignNumber(numerator).type);
    const int lower = varnok::SymbolTypeQuery::fromTimeSignNumber(facade->recognizeTimeSignNumber(denominator).type);
    const varnok::SymbolType type = varnok::SymbolTypeQuery::toTimeSignatureSymbolType(upper, lower);
    // Two numbers that form no known signature are dropped here.
    if (type == varnok::NoSymbol) continue;
    const std::pair<int, int> value = varnok::SymbolTypeQuery::toTimeSignature(type);
    out.push_back({r, value.first, value.second});
  }
  // The filters run after the choice, so a group whose chosen candidate touches a clef or key
  // signature yields nothing; no other member takes its place.
  std::vector<varnok::Rect> chosen = ChooseBestSemicircles(semicircles);
  RemoveOnClefs(chosen);
  RemoveOnKeySignatures(chosen);
  if (!facade) return;
  for (const varnok::Rect& s : chosen) {
    const varnok::Rect area = SemicircleArea(s);
    if (area.width <= 0 || area.height <= 0) continue;
    // The network sees the square, but the find keeps the narrower candidate box. The first number
    // is 0 for both C signs, which sets them apart from digit pairs of 4 or 2.
    const varnok::SymbolType type = facade->recognizeSemicircleTimeSign(area).type;
    if (type == varnok::TimeSignatureCommon) out.push_back({s, 0, 4});
    else if (type == varnok::TimeSignatureCut) out.push_back({s, 0, 2});
  }
}
