#include "recognition/localizers/CLocTABRecognizer.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "recognition/driver/CLocScoreCreator.h"
#include "recognition/driver/CRLE.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/ITabNumberReader.h"
#include "score-model/elements/CDurationChunk.h"
#include "score-model/elements/CTabulatureStemChunk.h"
#include "score-model/structure/CMeasure.h"
#include "services/CProgressInterface.h"

namespace {

QZRECT TabToQZ(const CRect& r) {
  return QZRECT{int16_t(r.left), int16_t(r.top), int16_t(r.right), int16_t(r.bottom)};
}

// The line distance of a cut: its outer lines' distance shared out.
int TabLineDistance(const StaveVCut& cut) {
  const int n = std::clamp<int>(cut.lineCount, 0, kMaxCutLines);
  return n >= 2 ? (cut.y[n - 1] - cut.y[0]) / (n - 1) : 0;
}

}  // namespace

CLocTABRecognizer::CLocTABRecognizer(CRLE* rle, CLocPage* page) : m_page(page), m_rle(rle) {}

void CLocTABRecognizer::Clear() {
  m_numbers.clear();
  m_ves.clear();
}

void CLocTABRecognizer::Recognize(const RECOGNIZED_PAGE_INFO* info, const PageDescr* descr,
                                  const BarlineRow* barlines, CProgressInterface* progress) {
  SetPageDescr(descr);
  if (progress) progress->BeginSubproces(3);
  SearchForRects(barlines, progress);
  if (progress) progress->Step(1);
  OcrInRects(info);
  if (progress) progress->Step(1);
  ManageOCRedRects();
  CreateVEs();
  if (progress) {
    progress->Step(1);
    progress->EndSubproces();
  }
}

void CLocTABRecognizer::SearchForRects(const BarlineRow* barlines, CProgressInterface* progress) {
  if (m_descr == nullptr || barlines == nullptr || m_page == nullptr || m_page->GetStaffCuts() == nullptr) return;
  const int staves = std::clamp<int>(m_staveCount, 0, kMaxStaves);
  if (progress) progress->BeginSubproces(staves);
  for (int s = 0; s < staves; ++s) {
    m_currentStave = s;
    const StaveDescr& stave = m_descr->stave[s];
    const int lines = stave.cut[0].lineCount;
    if (lines == 6 || lines == 4) {
      const BarlineRow& row = barlines[s];
      const int n = std::clamp<int>(row[0][0], 0, kBarEntries - 2);
      for (int k = 1; k <= n; ++k) {
        const int a = row[k][2], b = row[k + 1][0];
        StaveVCut ca{}, cb{};
        ca.x = a;
        cb.x = b;
        m_page->GetStaffCuts()->GetStaveCutForDescr(ca, stave);
        m_page->GetStaffCuts()->GetStaveCutForDescr(cb, stave);
        const int g = (TabLineDistance(ca) + TabLineDistance(cb)) / 2 + 1;
        if (b - a < 2 * g) continue;
        const int m = g / 2;
        for (int i = 0; i < lines && i < ca.lineCount && i < cb.lineCount; ++i) {
          const int ya = ca.y[i], yb = cb.y[i];
          SearchForNumbersInRect(CRect(a, std::min(ya, yb) - m, b, std::max(ya, yb) + m), ya, i);
        }
      }
    }
    if (progress) {
      progress->Step(1);
      if (progress->WasCancel()) break;
    }
  }
  if (progress) progress->EndSubproces();
}

void CLocTABRecognizer::SearchForNumbersInRect(const CRect& rect, int lineY, int line) {
  if (m_rle == nullptr || m_page == nullptr) return;
  if (rect.left < 0 || rect.top < 0 || rect.right > m_page->GetWidth() || rect.bottom > m_page->GetHeight() ||
      rect.Width() <= 0 || rect.Height() <= 0)
    return;
  const int w = rect.Width();
  const int h6 = rect.Height() / 6 + 1;
  const CRect bands[2] = {CRect(rect.left, rect.top, rect.right, lineY - h6),
                          CRect(rect.left, lineY + h6, rect.right, rect.bottom)};
  std::vector<int16_t> counts[2] = {std::vector<int16_t>(w, 0), std::vector<int16_t>(w, 0)};
  int threshold = 0;
  for (int k = 0; k < 2; ++k) {
    if (bands[k].Width() <= 0 || bands[k].Height() <= 0) continue;  // an empty band counts as zero
    const QZRECT q = TabToQZ(bands[k]);
    int16_t lo = 0, hi = 0, mean = 0;
    int32_t total = 0;
    m_rle->GetVerticalProjection(&q, &lo, &hi, &mean, counts[k].data(), m_rle->ColBuffer(), &total);
    threshold += mean;
  }
  std::vector<CRect> groups;
  for (int c = 0, open = -1; c < w; ++c) {
    const int s = counts[0][c] + counts[1][c];
    if (open < 0 && s > threshold) open = c;
    else if (open >= 0 && s <= threshold) {
      groups.emplace_back(rect.left + open, rect.top, rect.left + c, rect.bottom);
      open = -1;
    }
  }
  // The threshold, the measure's mean, finds a digit by its strong strokes;
  // its thin ones (a 4's slant and the ends of its crossbar, which lie by
  // the line) hold less ink in the bands than that, and a group cut off at
  // them is read as no digit at all. So each group takes in the columns
  // beside it whose band ink stands above the bands' background, the ink
  // of the measure's median column (nothing, or the edge of a neighbouring
  // line that a sloping band takes in), up to the first column that does
  // not or to the next group.
  {
    std::vector<int> sums(static_cast<size_t>(w), 0);
    for (int c = 0; c < w; ++c) sums[size_t(c)] = counts[0][c] + counts[1][c];
    std::vector<int> sorted = sums;
    std::nth_element(sorted.begin(), sorted.begin() + w / 2, sorted.end());
    const int background = sorted[size_t(w / 2)];
    for (size_t k = 0; k < groups.size(); ++k) {
      CRect& g = groups[k];
      const int from = (k > 0 ? groups[k - 1].right : rect.left) - rect.left;
      const int to = (k + 1 < groups.size() ? groups[k + 1].left : rect.right) - rect.left;
      while (g.left - rect.left > from && sums[size_t(g.left - rect.left - 1)] > background) --g.left;
      while (g.right - rect.left < to && sums[size_t(g.right - rect.left)] > background) ++g.right;
    }
  }
  // Groups with too many rows free of ink are no digits, nor are groups
  // whose ink runs on through the line for more than a line distance: the
  // letters of a tablature clef, each taller than a line distance, stand
  // on the lines at a stave's beginning.
  std::vector<CRect> kept;
  std::vector<int16_t> rows(rect.Height(), 0);
  for (const CRect& g : groups) {
    const QZRECT q = TabToQZ(g);
    int16_t lo = 0, hi = 0, mean = 0;
    std::fill(rows.begin(), rows.end(), 0);
    m_rle->GetHorizontalProjection(&q, &lo, &hi, &mean, rows.data(), m_rle->RowBuffer());
    int empty = 0;
    for (int i = 0; i < g.Height(); ++i)
      if (rows[i] == 0) ++empty;
    if (empty < g.Height() / 2 && !RunsOnBeyondALineDistance(g, lineY, h6)) kept.push_back(g);
  }
  // A group just right of the previous one, the two narrower than the band
  // is high, is one number with it.
  std::vector<CRect> merged;
  for (CRect g : kept) {
    if (!merged.empty()) {
      const CRect& p = merged.back();
      if (g.left - p.right <= h6 && g.right - p.left < rect.Height()) {
        g.left = p.left;
        merged.pop_back();
      }
    }
    merged.push_back(g);
  }
  for (CRect g : merged) {
    UpDownImproveRect(g, lineY);
    CRecognizedNumber n;
    n.rect = g;
    n.stave = m_currentStave;
    n.line = line;
    n.value = -1;
    m_numbers.push_back(n);
  }
}

bool CLocTABRecognizer::RunsOnBeyondALineDistance(const CRect& g, int lineY, int h6) const {
  if (m_descr == nullptr || m_currentStave < 0 || m_currentStave >= m_staveCount) return false;
  const int d = m_descr->stave[m_currentStave].w[StaveDescr::kSpacing];
  if (d <= 0 || g.Width() <= 0) return false;
  // Rows up to two line distances either side of the line, each counted
  // inked with two pixels or more in the group's columns, so that a scan's
  // single specks do not join a number to the one above or below it.
  const int top = std::max(0, lineY - 2 * d), bottom = std::min(m_page->GetHeight(), lineY + 2 * d);
  if (bottom <= top) return false;
  std::vector<int16_t> rows(size_t(bottom - top), 0);
  const QZRECT q = TabToQZ(CRect(g.left, top, g.right, bottom));
  int16_t lo = 0, hi = 0, mean = 0;
  m_rle->GetHorizontalProjection(&q, &lo, &hi, &mean, rows.data(), m_rle->RowBuffer());
  // A run of inked rows that reaches into the line's rows (those the bands
  // leave out) and is longer than a line distance.
  for (int i = 0, n = bottom - top; i < n;) {
    if (rows[size_t(i)] < 2) {
      ++i;
      continue;
    }
    int j = i;
    while (j < n && rows[size_t(j)] >= 2) ++j;
    if (top + j > lineY - h6 && top + i < lineY + h6 && j - i > d) return true;
    i = j;
  }
  return false;
}

void CLocTABRecognizer::UpDownImproveRect(CRect& r, int) const {
  const int h = r.Height();
  const int T = r.top - h / 2;
  const int H = r.bottom + h / 2 - T;
  if (H <= 0 || m_rle == nullptr) return;
  std::vector<int16_t> P(H, 0);
  const QZRECT box = TabToQZ(CRect(r.left, T, r.right, T + H));
  int16_t lo = 0, hi = 0, mean = 0;
  m_rle->GetHorizontalProjection(&box, &lo, &hi, &mean, P.data(), m_rle->RowBuffer());
  const int half = H / 2;
  auto cost = [&](int i, int edge) {
    const int64_t p = P[i], d = std::abs(T + i - edge) + 1;
    return p * p * d * d;
  };
  // Top: the least-ink local minimum above, weighted by its distance.
  int64_t best = INT_MAX;
  int top = -1;
  for (int i = std::min((half + 2 * (r.top - T)) / 3, H - 2); i >= 3; --i) {
    if (!(P[i] < P[i + 1] && P[i] <= P[i - 1])) continue;
    const int64_t c = cost(i, r.top);
    if (c < best) {
      best = c;
      top = i;
    }
  }
  const int oldTop = r.top;
  r.top = top >= 0 ? T + top + 1 : oldTop + 1;
  // Bottom: the same below.
  best = INT_MAX;
  int bottom = -1;
  for (int i = std::max((half + 2 * (r.bottom - T)) / 3, 1); i < H - 2; ++i) {
    if (!(P[i] < P[i - 1] && P[i] <= P[i + 1])) continue;
    const int64_t c = cost(i, r.bottom);
    if (c < best) {
      best = c;
      bottom = i;
    }
  }
  if (bottom >= 0) r.bottom = T + bottom;
}

void CLocTABRecognizer::OcrInRects(const RECOGNIZED_PAGE_INFO* info) {
  for (CRecognizedNumber& n : m_numbers) n.value = m_reader ? m_reader->ReadTABNumber(info, n.rect) : -1;
}

void CLocTABRecognizer::ManageOCRedRects() {
  m_numbers.remove_if(RemoveNotRecognizedTABNumber);
  if (!m_numbers.empty())
    for (auto p = m_numbers.begin(), q = std::next(p); q != m_numbers.end(); ++p, ++q) {
      if (p->value != 1 || q->value == -1 || p->stave != q->stave || p->line != q->line) continue;
      if (q->rect.left - p->rect.right < std::max(p->rect.Width(), q->rect.Width())) {
        p->rect.right = q->rect.right;
        p->value = 10 + q->value;
        q->value = -1;
      }
    }
  m_numbers.remove_if(RemoveNotRecognizedTABNumber);
}

void CLocTABRecognizer::CreateVEs() {
  for (const CRecognizedNumber& n : m_numbers) {
    auto e = std::find_if(m_ves.begin(), m_ves.end(), [&](const CRecognizedVE& v) {
      return v.stave == n.stave && (v.rect.left + 7 * v.rect.right) / 8 > n.rect.left &&
             (7 * v.rect.left + v.rect.right) / 8 < n.rect.right;
    });
    if (e != m_ves.end()) {
      e->numbers.push_back(n);
      CRect u;
      u.UnionRect(&e->rect, &n.rect);
      e->rect = u;
    } else {
      m_ves.push_back(CRecognizedVE{n.rect, n.stave, {n}});
    }
  }
}

void CLocTABRecognizer::InsertToQVF(CLocScoreCreator* creator, int slot) {
  if (creator == nullptr) return;
  for (const CRecognizedVE& e : m_ves) {
    creator->SetStaveWithNumber(slot, e.stave);
    CTabulatureStemChunk* stem =
        creator->InsertTabulatureStemWithVEToCurrentStaff(slot, e.rect, QVF_HUNDRED_TWENTY_EIGHTH, 0);
    // No measure under the event: nothing to put its notes on.
    if (stem == nullptr) continue;
    CMeasure* measure = stem->GetParentMeasure();
    const int lines = measure ? measure->GetFavouriteMeasureParam(MEASURE_NUM_LINES) : 0;
    for (const CRecognizedNumber& n : e.numbers)
      creator->InsertTabulatureNoteToTabulatureStem(stem, lines - n.line - 1, n.value, n.rect);
  }
}
