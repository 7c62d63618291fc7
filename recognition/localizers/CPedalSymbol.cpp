// The piano-pedal marks: the press mark (the letters Ped with a capital P)
// and the release mark (a star).
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "recognition/driver/CLocScoreCreator.h"
#include "recognition/localizers/CLocDynamic.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CSymbol.h"

namespace {
constexpr int kRefPed[6] = {278, 167, 25, 13, 0, 5};
constexpr int kRefStar[6] = {227, 8, 5, 2, 0, 0};
}  // namespace

bool CPedalSymbol::IsPedalSymbol(CRect& r) const {
  for (int i = 0; i < GetSize(); ++i) {
    const CRect& m = GetSymbol(i)->rect;
    if (m.top <= r.bottom && r.top <= m.bottom && r.left <= m.right && m.left <= r.right) {
      r = m;
      return true;
    }
  }
  return false;
}

void CPedalSymbol::InsertSymbolToEMF(int i, CLocScoreCreator& creator, int ctx) {
  creator.InsertPedalToCurrentStaff(ctx, GetSymbol(i)->rect, m_code == CPedalPed::kCode ? 1 : 0);
}

int CPedalSymbol::TopLine(int s, int x) const {
  StaveVCut cut{};
  cut.x = x;
  m_page.GetStaffCuts()->GetStaveCutForDescr(cut, m_descr->stave[s]);
  return cut.lineCount > 0 ? cut.y[0] : 0;
}

CPedalPed::CPedalPed(CLocPage& page) : CPedalSymbol(page) { SetReferences(kCode, kRefPed, 45); }

int CPedalPed::Recognize(CRect& r, int s, CLocDynamic* dyn) const {
  const double d = LineDistance(s);
  const int w = r.Width(), h = r.Height();
  if (!dyn || d <= 0) return -1;
  // 1. Size.
  if (w < 2.9 * d || w > 3.8 * d || h < 1.62 * d || h > 2.3 * d) return -1;
  // 2. Distance.
  const double D = Distance(*dyn);
  if (D > m_threshold) return -1;
  // 3. Not above the first stave's top line, nor above its own stave's.
  const int cx = (r.left + r.right) / 2;
  if (r.bottom < TopLine(0, cx) || r.bottom < TopLine(s, cx)) return -1;
  // 4. A row as wide as the letters stand tall.
  const SymbolProfile R = Rows(r);
  if (!R.count) return -1;
  const int M = R.max;
  if (M < 1.6 * d - 3) return -1;
  // 5. The base line: a row near the bottom nearly as full.
  bool base = false;
  for (int i = int(0.75 * h); i < h && !base; ++i) base = R[i] >= M - 3;
  if (!base) return -1;
  // 6. The tallest column (the P's stem) in the first third. The ornate
  // letters of some music fonts give the d an ascender a pixel or two taller
  // than the P: the stem may fall short of the tallest by a tenth of a line
  // distance.
  const SymbolProfile C = Columns(r);
  if (!C.count) return -1;
  const int tall = C.max - int(0.1 * d);
  bool stem = false;
  for (int i = 0; i < w / 3 && !stem; ++i) stem = C[i] >= tall;
  if (!stem) return -1;
  // 7. Letters standing apart: one gap at most after the tallest column,
  // and low letters after it.
  if (C.min == 0) {
    int limit = int(0.9 * h), last = w + 1, gaps = 0;
    bool inGap = false;
    for (int c = 0; c < w; ++c) {
      const int v = C[c];
      if (v == C.max) {
        last = c;
        gaps = 0;
      }
      if (v == 0) {
        if (!inGap && ++gaps > 1) return -1;
        inGap = true;
        if (c > last) limit = int(0.5 * d);
      } else {
        inGap = false;
      }
      if (v > limit) return -1;
    }
  }
  // 8. The P's stem reaches the bottom.
  int y = r.top + h / 3;
  for (; y < r.bottom; ++y) {
    const SymbolRun run = RowRun(r.left, y);
    if (!run.ink && run.end > cx) break;
  }
  if (r.bottom - y > 0.2 * d) return -1;
  return int(D);
}

CPedalStar::CPedalStar(CLocPage& page) : CPedalSymbol(page) { SetReferences(kCode, kRefStar, 35); }

int CPedalStar::Recognize(CRect& r, int s, CLocDynamic* dyn) {
  const double d = LineDistance(s);
  const int w = r.Width(), h = r.Height();
  if (!dyn || d <= 0) return -1;
  // 1. Size; 2. distance; 3. density.
  if (w < 0.7 * d || h < 0.7 * d) return -1;
  const double D = Distance(*dyn);
  if (D > m_threshold) return -1;
  if (double(dyn->GetMoments()[6]) / (double(w) * h) < 0.4) return -1;
  // 4. Not above the first stave's top line.
  const int cx = (r.left + r.right) / 2;
  if (r.bottom < TopLine(0, cx)) return -1;
  // 5. Every row holds ink.
  const SymbolProfile R = Rows(r);
  if (!R.count || R.min == 0) return -1;
  // 6. Rows inked across the whole width lie near the middle.
  if (R.max == w)
    for (int i = 0; i < h; ++i)
      if (R[i] == R.max && std::abs(h - 2 * i) > 0.4 * d) return -1;
  // 7. The strokes through the centre row are short.
  const int cy = r.top + h / 2;
  SymbolRun run = RowRun(r.left, cy);
  if (!run.ink) run = RowRun(run.end, cy);
  if (run.ink)
    for (int x = run.start; x < run.end; ++x)
      if (ColRun(x, cy).Length() > 2 * d) return -1;
  return int(D);
}
