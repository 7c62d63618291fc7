// The ossia pass of a page and the neighbour staves of a stave.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "framework/foundation/Win32Memory.h"
#include "recognition/driver/CLocScoreCreator.h"
#include "recognition/driver/CRecogRoutines.h"
#include "recognition/driver/RecogAlert.h"

namespace {
constexpr UINT kStop = 0x10;
// The trace buffers could not be allocated (the stages' own message).
constexpr UINT kBuffersMessage = 24656, kBuffersCaption = 24642;
}  // namespace

void CRecogRoutines::SetNeighbourStaves(PageDescr* page, int s, StaveDescr* staves[3]) {
  staves[0] = staves[1] = staves[2] = nullptr;
  if (!page) return;
  const int count = std::clamp<int>(page->staveCount, 0, kMaxStaves);
  if (s < 0 || s >= count) return;
  const auto broken = [&](int i) { return page->stave[i].w[StaveDescr::kBroken]; };
  const auto ossia = [&](int i) { return page->stave[i].w[StaveDescr::kOssia] != 0; };
  int previous = s - 1;
  while (previous >= 0 && ossia(previous)) --previous;
  // The left half of a broken system stands for the whole line above.
  if (previous >= 0 && (broken(previous) & 4))
    while (previous >= 0 && (broken(previous) & 1)) --previous;
  int next = s + 1 < count ? s + 1 : -1;
  while (next >= 0 && ossia(next)) next = next + 1 < count ? next + 1 : -1;
  if (next >= 0 && (broken(next) & 0x20))
    while (next >= 0 && (broken(next) & 0x10)) next = next + 1 < count ? next + 1 : -1;
  page->previousStave = previous;
  page->currentStave = s;
  page->nextStave = next;
  page->current = &page->stave[s];
  staves[0] = previous >= 0 ? &page->stave[previous] : nullptr;
  staves[1] = &page->stave[s];
  staves[2] = next >= 0 ? &page->stave[next] : nullptr;
}

int CRecogRoutines::SetAsideOssiaStaves(PageDescr* page) {
  if (!page) return 0;
  using W = StaveDescr;
  int n = std::clamp<int>(page->staveCount, 0, kMaxStaves), taken = 0;
  const auto middle = [](const StaveDescr& S) -> const StaveVCut& {
    return S.cut[std::clamp<int>(S.w[W::kCutCount], 1, kMaxCuts) / 2];
  };
  for (int i = 0; i + 1 < n;) {
    const StaveDescr& A = page->stave[i];
    const StaveDescr& B = page->stave[i + 1];
    const int dA = A.w[W::kSpacing], dB = B.w[W::kSpacing];
    const int wA = A.w[W::kRightX] - A.w[W::kLeftX], wB = B.w[W::kRightX] - B.w[W::kLeftX];
    const StaveVCut &a = middle(A), &b = middle(B);
    const int gap = a.lineCount == 5 && b.lineCount >= 1 ? b.y[0] - a.y[4] : 0;
    // An ossia: five lines at most four fifths as far apart as the stave's,
    // at most three quarters as long and within its ends, less than six
    // line distances above it.
    const bool ossia = dA > 0 && 5 * dA <= 4 * dB && wA > 0 && 4 * wA <= 3 * wB &&
                       A.w[W::kLeftX] >= B.w[W::kLeftX] - dB && A.w[W::kRightX] <= B.w[W::kRightX] + dB &&
                       gap > 0 && gap < 6 * dB;
    if (!ossia) {
      ++i;
      continue;
    }
    std::memmove(&page->stave[i], &page->stave[i + 1], sizeof(StaveDescr) * size_t(n - 1 - i));
    --n;
    std::memset(&page->stave[n], 0, sizeof(StaveDescr));
    ++taken;
  }
  page->staveCount = n;
  return taken;
}

int CRecogRoutines::CleanUpAndReturn(int result) {
  if (m_notation) m_notation->ReleaseTextRecognizer();
  return result;
}

int CRecogRoutines::RecognizeOssia(PageDescr* page, BarlineRow* staveBars, RECOGNIZED_PAGE_INFO*,
                                   CProgressInterface*) {
  if (!m_notation || !page || !staveBars || page->staveCount <= 0) return 0;
  if (m_pCreator) m_pCreator->CloseCurrentSystem(0);

  // The ten trace buffers of the searches: 0-3, 6 and 7 small lists, 4 and 5
  // projections as long as the page's longer side, 8 and 9 unused here.
  const size_t side = std::max<size_t>(m_page.width, m_page.height);
  const size_t sizes[10] = {2008, 2008, 2008, 2008, 8 * side, 8 * side, 2008, 2008, 4, 4};
  HLOCAL handles[10] = {};
  int16_t* traces[11] = {};
  const auto freeBuffers = [&]() {
    for (HLOCAL& h : handles)
      if (h) {
        LocalUnlock(h);
        LocalFree(h);
        h = nullptr;
      }
  };
  for (int i = 0; i < 10; ++i) {
    handles[i] = m_failOssiaBuffers ? nullptr : LocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, sizes[i]);
    traces[i] = handles[i] ? static_cast<int16_t*>(LocalLock(handles[i])) : nullptr;
    if (!traces[i]) {
      RecogAlert(kBuffersMessage, kBuffersCaption, kStop);
      freeBuffers();
      return 0;
    }
  }

  const int u = std::max<int>(fineUnit, 1);
  bool found = false;
  // s: the page index of the stave being searched, which moves on past
  // every ossia found above it; the stave's barline row is row s, as the
  // rows move down with the staves.
  const int original = std::min<int>(page->staveCount, kMaxStaves);
  for (int r = 0, s = 0; r < original && s < std::min<int>(page->staveCount, kMaxStaves); ++r, ++s) {
    StaveDescr* staves[3];
    SetNeighbourStaves(page, s, staves);
    int16_t header[5];
    std::memcpy(header, staveBars[s][0], sizeof header);
    const int count = std::clamp<int>(header[0], 1, kBarEntries - 1);
    const int d = std::max<int>(staves[1]->w[StaveDescr::kSpacing], 1);
    // Measure k lies between barlines k - 1 and k (the first from the
    // stave's start, the last to its end); a barline at the stave's start
    // opens no measure.
    const bool opening = count >= 2 && std::abs(staveBars[s][1][0] - staves[1]->w[StaveDescr::kLeftX]) <= d;
    staveBars[s][0][0] = int16_t(count);
    staveBars[s][0][2] = int16_t(opening ? 2 : 1);
    int searchedRight = -1;
    for (int k = staveBars[s][0][2]; k <= count; ++k) {
      StaveVCut cutL{}, cutM{}, cutR{};
      StaveVCut* cuts[3] = {&cutL, &cutM, &cutR};
      QZRECT rects[4] = {};
      if (!SetMeasureRectangles(k, staves, cuts, rects, staveBars[s])) break;
      // The zone above the measure, right of an ossia found already (an
      // ossia over several measures is one stave).
      QZRECT area = rects[1];
      area.left = int16_t(std::max<int>(area.left, searchedRight + u));
      if (area.right <= area.left || area.bottom <= area.top) continue;
      StaveDescr** triple[3] = {&staves[0], &staves[1], &staves[2]};
      int right = -1;
      if (!m_notation->FindOssias(&triple, &traces, area, s, &right, page)) continue;
      found = true;
      searchedRight = std::max(right, int(area.left));
      // The ossia now stands at s and its host at s + 1: the rows from s on
      // move down one, and the ossia's row is its host's as it came.
      const int after = std::min<int>(page->staveCount, kMaxStaves);
      for (int16_t* table : {&staveBars[0][0][0], m_gapBars.data()}) {
        const size_t row = size_t(kBarEntries) * 5;
        std::memmove(table + (s + 1) * row, table + s * row, size_t(after - 1 - s) * row * sizeof(int16_t));
      }
      std::memcpy(staveBars[s], staveBars[s + 1], sizeof(BarlineRow));
      std::memcpy(staveBars[s][0], header, sizeof header);
      std::memset(GapBarRow(s), 0, sizeof(BarlineRow));
      m_notation->StaveInsertedAt(s);
      ++s;
      SetNeighbourStaves(page, s, staves);
    }
    std::memcpy(staveBars[s][0], header, sizeof header);
  }
  if (found && m_pCreator) m_pCreator->CreateOssias(page);
  freeBuffers();
  return 0;
}
