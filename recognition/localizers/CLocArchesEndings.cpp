// Endings (volta brackets) found by the arc localizer's top-down seed scan:
// a long thin line off the stave with a hook down at its start, its end or
// both, and the numbers written under its start.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "recognition/driver/CLocScoreCreator.h"
#include "recognition/driver/CRLE.h"
#include "recognition/localizers/CLocArches.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CLocStave.h"
#include "recognition/localizers/CLocStem.h"
#include "recognition/localizers/IRectTextReader.h"

namespace {

// The top is worked out from the bottom line at the same x, so a sloping stave gives a different
// top in different columns.
int TopOf(const CLocStaveParams& p, int x) { return p.GetBottom(x) - p.GetStaveHeight(); }

// Extents are half open, so rectangles that only share an edge do not meet: x 0 with width 10
// against x 10 fails at 10 < 10. An empty rectangle meets nothing.
bool Meets(const varnok::Rect& a, const varnok::Rect& b) {
  return a.width > 0 && a.height > 0 && b.width > 0 && b.height > 0 && a.x < b.x + b.width && b.x < a.x + a.width &&
         a.y < b.y + b.height && b.y < a.y + a.height;
}

}  // namespace

// The stave is set on the creator before the guitar test, so it changes even when the ending is
// then skipped. The test works on a copy, and the stored rectangle is what gets inserted.
void CEnding::InsertToEMF(CLocScoreCreator& creator, int ctx, CLocPage* page) const {
  creator.SetStaveWithNumber(ctx, m_stave);
  CRect r = m_rect;
  if (page && page->IsGuitar(r)) return;
  creator.InsertEnding(ctx, m_rect, m_begins, m_ends, m_numbers);
}

const CLocStaveParams& CLocArches::ParamsOf(int n) const {
  const CLocStaveParams* p = StaveParams(n);
  return p ? *p : m_params;
}

// Containment includes the borders, so a rectangle equal to a stored ending counts as inside it.
bool CLocArches::IsEnding(CRect r) const {
  for (const auto& e : m_endings) {
    const CRect& x = e->m_rect;
    if (x.left <= r.left && r.right <= x.right && r.bottom <= x.bottom && x.top <= r.top) return true;
  }
  return false;
}

// The tops may differ by thickness, and the shared width must exceed half of the narrower line.
// With 100..300 stored and 98..302 tested, the overlap is 200 and 400 > 200 holds. Disjoint lines
// give a negative overlap and fail.
bool CLocArches::LiesOnEndingLine(const CRect& r, int thickness) const {
  for (const auto& e : m_endings) {
    const CRect& x = e->m_rect;
    const int overlap = std::min(r.right, x.right) - std::max(r.left, x.left);
    if (std::abs(r.top - x.top) <= thickness && 2 * overlap > std::min(r.Width(), x.Width())) return true;
  }
  return false;
}

// Averages the vertical ink through row r.top over the columns that have ink there. Each column is
// capped at the beam thickness so that a hook or a crossing stem cannot dominate: with a cap of
// 10, columns of 3, 3, 3 and 40 give 4.75. Without any ink the result is 0.
double CLocArches::CalculateWidth(CRect r, const CLocStaveParams* params) const {
  const int bt = params ? params->GetBeamThickness() : Bt();
  long sum = 0;
  int n = 0;
  for (int x = r.left; x < r.right; ++x) {
    const Run v = ColRun(x, r.top);
    if (!v.black) continue;
    sum += std::min(v.width(), bt);
    ++n;
  }
  return n ? double(sum) / n : 0.0;
}

// A beam is known by the stems it joins: the box must meet a note-bearing stem and the part of it
// next to the beam at its upper or lower end. The neighbouring staves are searched too, since a
// line between two staves may belong to either.
bool CLocArches::IsBeam(const varnok::Rect& vr) const {
  if (!m_page) return false;
  int index = -1;
  const CRect r(vr.x, vr.y, vr.x + vr.width, vr.y + vr.height);
  if (!static_cast<const CLocPage*>(m_page)->GetLocStave(r, &index) || index < 0) return false;
  for (int s = std::max(index - 1, 0); s <= std::min(index + 1, CLocPage::kMaxStaves - 1); ++s) {
    const CLocStave* stave = static_cast<const CLocPage*>(m_page)->GetLocStave(s);
    if (!stave) continue;
    for (int i = 0; i < stave->GetStemCount(); ++i) {
      const CLocStem& stem = stave->GetLocStem(i);
      if (stem.GetNoteCount() < 1) continue;
      const CRect& a = stem.m_rcFull;
      if (!Meets(varnok::Rect(a.left, a.top, a.Width(), a.Height()), vr)) continue;
      const auto both = CLocStem::THorzDirection(2);
      if (Meets(stem.GetStemPartAdjacentToBeam(CLocStem::kUp, both), vr) ||
          Meets(stem.GetStemPartAdjacentToBeam(CLocStem::kDown, both), vr))
        return true;
    }
  }
  return false;
}

bool CLocArches::HasAnotherHorizontalLine(const CRect& r) const {
  if (!m_rle) return false;
  // Windows are about 1.5 line distances wide and advance by half of that, so they overlap. A line
  // distance of 10 gives h = 15 and step = 8, and a window then needs 14 of its 30 pixels black.
  const int h = (3 * D() + 1) / 2, step = (h + 1) / 2;
  if (h <= 0) return false;
  std::vector<int16_t> buffer(size_t(h) + 2);
  for (int yy = r.bottom - 1; yy >= (r.top + r.bottom) / 2; --yy) {
    // The window covers rows yy and yy + 1, so both must lie on the page.
    if (yy < 0 || yy + 2 > PageHeight()) continue;
    int dense = 0;
    for (int x = r.left; x + h - 1 < r.right; x += step) {
      if (x < 0 || x + h > PageWidth()) break;
      const int ink = m_rle->GetProjectionBlackSum(varnok::Rect(x, yy, h, 2), buffer.data());
      if (ink * 1000 / (2 * h) < 450) break;
      ++dense;
    }
    const int length = step * dense;
    // Dense windows count only as an unbroken chain from the left edge that spans a third of the
    // width. A chain that touches a stave is passed over, since staff lines would satisfy the same
    // test.
    if (length > 0 && length >= r.Width() / 3 && m_page) {
      int staves[CLocPage::kMaxStaves];
      if (m_page->GetIntersectedStaves(varnok::Rect(r.left, yy, length, 2), staves) == 0) return true;
    }
  }
  return false;
}

// S is a copy that HorizontalLine widens on the way, so the length, duplicate, beam and hook tests
// after that call see the whole line. An ending is stored only when all tests pass.
bool CLocArches::RecognizeEndings(CRect S) {
  const int d = D();
  const int cx = (S.left + S.right) / 2;
  // Off the stave by more than a line distance.
  if (!(S.top > BottomEdge(cx) + d || S.top < TopEdge(cx) - d)) return false;
  int stave = m_currentStave;
  if (S.bottom > BottomEdge(S.left)) {
    // Below the stave: an ending of the next one.
    if (m_currentStave >= m_staveCount - 1 || !StaveParams(m_currentStave + 1)) return false;
    stave = m_currentStave + 1;
  }
  const CLocStaveParams& P = ParamsOf(stave);
  // The stave may now be the next one, so the distance is tested again with that stave's own
  // geometry.
  if (TopOf(P, cx) - d <= S.top && S.top <= P.GetBottom(cx) + d) return false;
  const int bt = P.GetBeamThickness(), hw = P.GetHalfNoteWidth();
  // A thin line.
  const double w = CalculateWidth(S, &P);
  // CalculateWidth caps columns at bt, so a solid beam averages bt and fails here. With bt = 10
  // the mean must stay below 9.
  if (!(w < 0.9 * bt)) return false;
  // Its whole length, nearly level.
  CPoint p1, p2;
  HorizontalLine(S, true, &p1, &p2);
  const int yMin = std::min({int(S.top), int(p1.y), int(p2.y)});
  if (S.top - yMin > bt) return false;
  // A line that rises above the bottom of the stave before belongs to that stave. The first stave
  // has none above it.
  if (stave != 0 && yMin < BottomEdge(stave - 1, S.left)) return false;
  if (S.Width() < 5 * hw || IsEnding(S)) return false;
  // A lower row of an ending's line whose ends stand a pixel wider than the
  // top row's is that ending again.
  if (LiesOnEndingLine(S, bt)) return false;
  if (IsBeam(varnok::Rect(S.left, S.top, S.Width(), std::min(int(w + 0.5), bt)))) return false;
  // The hooks: the longest ink going down from the line near each end. A
  // column without ink just under the line top leaves no line to hang from.
  bool failed = false;
  // Gives the depth of the ink below S.top, or 0 without a hook. Where the line sits a little
  // lower, a paper gap ending less than bt below S.top is stepped over. A run from row 100 to 140
  // with S.top = 100 gives 40; ink above S.top is not counted.
  auto hook = [&](int x) {
    Run v = ColRun(x, S.top + 1);
    if (!v.black) {
      if (v.empty() || v.end - S.top >= bt) {
        failed = true;
        return 0;
      }
      v = ColRun(x, v.end);
      if (!v.black) return 0;
    }
    return v.end - std::max(v.start, int(S.top));
  };
  int hookL = 0, hookR = 0;
  for (int x = S.left; x < S.left + hw / 2 && !failed; ++x) hookL = std::max(hookL, hook(x));
  if (failed) return false;
  const bool begins = hookL >= 1.5 * d;
  // A stroke that runs on into the stave is no hook. The right hook is covered later, when the
  // whole box is compared with the stave top.
  if (S.top + hookL > TopOf(P, S.left)) return false;
  for (int x = S.right - 1; x > S.right - hw / 2 && !failed; --x) hookR = std::max(hookR, hook(x));
  if (failed) return false;
  const bool ends = hookR >= 1.5 * d;
  if (!begins && !ends) return false;
  const CRect E(S.left, S.top, S.right, S.top + std::max(hookL, hookR));
  if (m_page) {
    CRect g = E;
    if (m_page->IsGuitar(g) && g.top <= S.top && S.top < g.bottom) return false;
  }
  if (E.bottom > TopOf(P, S.left)) return false;
  // A second line under this one (a bracket over a beam or another line):
  // the lower half of the bracket's box is searched.
  if (HasAnotherHorizontalLine(E)) return false;
  auto e = std::make_unique<CEnding>();
  e->m_stave = stave;
  e->m_rect = E;
  e->m_begins = begins;
  e->m_ends = ends;
  // The numbers stand under the opening hook, so a bracket that only closes is not read. The stave
  // and the rectangle must be set first, because the reader uses both.
  if (begins) RecognizeNumbersForEnding(e.get());
  m_endings.push_back(std::move(e));
  return true;
}

// Narrows the bracket's box to the space under the line and right of the hook, then turns the text
// read there into bits: "1" and "2" together give 3.
void CLocArches::RecognizeNumbersForEnding(CEnding* e) {
  if (!e || !m_rle) return;
  CRect R = e->m_rect;
  const CLocStaveParams& P = ParamsOf(e->m_stave);
  const int d = P.GetLineDistance();
  const int cx = (R.left + R.right) / 2;
  // Numbers may hang lower than the hook, so the box grows by half its height but ends above the
  // stave.
  R.bottom = std::min<int>(R.bottom + R.Height() / 2, TopOf(P, cx) - 1);
  if (R.Width() <= 0 || R.Height() <= 0) return;
  // The line: the lowest of the dense rows in the upper half.
  std::vector<int> rows(size_t(R.Height()), 0);
  for (int i = 0; i < R.Height(); ++i)
    for (int x = R.left; x < R.right;) {
      const Run run = RowRun(x, R.top + i);
      if (run.empty()) break;
      if (run.black) rows[size_t(i)] += std::min(run.end, int(R.right)) - x;
      x = run.end;
    }
  // The limit lies midway between the mean and the maximum, up to a cap. A mean of 10 and a
  // maximum of 60 give 35.
  auto threshold = [](const std::vector<int>& v, int cap) {
    long sum = 0;
    int most = 0;
    for (int c : v) {
      sum += c;
      most = std::max(most, c);
    }
    const int mean = v.empty() ? 0 : int(sum / long(v.size()));
    return std::min((mean + most) / 2, cap);
  };
  int t = threshold(rows, R.Width() / 2);
  for (int i = R.Height() / 2; i >= 0; --i)
    if (rows[size_t(i)] > t) {
      R.top += i;
      break;
    }
  if (R.Width() <= 0 || R.Height() <= 0) return;
  // Past the hook.
  std::vector<int> cols(size_t(R.Width()), 0);
  for (int i = 0; i < R.Width(); ++i) cols[size_t(i)] = m_rle->ColumnInk(R.left + i, R.top, R.bottom);
  t = threshold(cols, R.Height() / 2);
  // Columns crossing the hook hold much ink, so the first column under the limit is where the hook
  // ends.
  for (int i = 0; i < R.Width() / 2; ++i)
    if (cols[size_t(i)] < t) {
      R.left += i;
      break;
    }
  R.DeflateRect(1, 1);
  const IRectTextReader* reader = m_page ? m_page->GetTextReader() : nullptr;
  if (!reader || R.Width() <= 0 || R.Height() <= 0) return;
  std::vector<IRectTextReader::TText> found;
  reader->ReadRect(R, found);
  int x = R.left;
  for (const IRectTextReader::TText& s : found) {
    // A number must start within two line distances of the last accepted one, or of the left edge
    // at first. This keeps distant text out of the bracket.
    if (s.rect.left - x >= 2 * d || s.rect.top - R.top >= 2 * d || s.text.empty()) continue;
    const char c = s.text[0];
    int bit = -1;
    if (c == '1' || c == 'I' || c == 'l') bit = 0;
    else if (c >= '2' && c <= '8') bit = c - '1';
    if (bit < 0) continue;
    e->m_numbers = static_cast<unsigned char>(e->m_numbers | (1u << bit));
    x = s.rect.right;
  }
}
