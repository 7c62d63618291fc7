// The page stages besides the stem and collision work: ossia staves, jump
// marks, fingerings, dynamics that are really words, guitar frames and chord
// texts, and the insertion of the managers that hand their records to the
// score one by one.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "imaging/IMGSTRUCT.h"
#include "imaging/ImgEdit.h"
#include "recognition/driver/CLocScoreCreator.h"
#include "recognition/driver/CRLE.h"
#include "recognition/driver/CRecogRoutines.h"
#include "recognition/driver/IRecognitionHost.h"
#include "recognition/localizers/CLocArches.h"
#include "recognition/localizers/CLocPage.h"
#include "recognition/localizers/CTuplet.h"
#include "recognition/localizers/ITupletNumberReader.h"
#include "recognition/ocr/CImage.h"
#include "recognition/ocr/CLineInfo.h"
#include "recognition/ocr/CSymbolClassifiers.h"
#include "score-model/elements/CGuitarChordChunk.h"

namespace {
// The hidden setting that gives the fretboard diagrams' string count plus one.
constexpr int kFretboardSetting = 513;

bool OtherMeets(const CRect& a, const CRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
// The slope of a stave's lines from its first cut to its last (their mean
// drift over the stave's width), 0 for a stave of one cut.
double StaveSlope(const StaveDescr& stave) {
  const int n = std::min<int>(stave.w[StaveDescr::kCutCount], kMaxCuts);
  if (n < 2) return 0;
  const StaveVCut& a = stave.cut[0];
  const StaveVCut& b = stave.cut[n - 1];
  const int lines = std::min({a.lineCount, b.lineCount, int32_t(kMaxCutLines)});
  if (b.x <= a.x || lines <= 0) return 0;
  long drift = 0;
  for (int k = 0; k < lines; ++k) drift += b.y[k] - a.y[k];
  return double(drift) / lines / (b.x - a.x);
}
}  // namespace

bool CLocPage::FindOssias(StaveDescr** (*staves)[3], int16_t* (*traces)[11], QZRECT rect, int position, int* right,
                          PageDescr* page, bool insert) {
  if (!staves || !(*staves)[1] || !*(*staves)[1] || !traces || !(*traces)[4] || !page || !m_rle) return false;
  const StaveDescr& current = **(*staves)[1];
  const int d = current.w[StaveDescr::kSpacing];
  if (d <= 0) return false;
  // The page description has room for a fixed number of staves: a further
  // ossia is not recorded.
  if (page->staveCount < 0 || page->staveCount >= ::kMaxStaves) return false;
  QZRECT area = rect;
  area.bottom = int16_t(area.bottom - d);
  if (area.bottom <= area.top || area.right <= area.left) return false;
  int16_t lo, hi, mean;
  int16_t* proj = (*traces)[4];
  // The rows are counted along the current stave's slope: on a page turned
  // by a fraction of a degree an ossia's line drifts across several pixel
  // rows over a measure, and no pixel row holds enough of it. Row i is the
  // line that starts at area.top + i on the left edge.
  const double slope = StaveSlope(current);
  auto offsetAt = [&](int x) { return int(std::lround(slope * (x - area.left))); };
  const int height = area.bottom - area.top;
  if (offsetAt(area.right - 1) == 0) {
    m_rle->GetHorizontalProjection(&area, &lo, &hi, &mean, proj, m_rle->RowBuffer());
  } else {
    std::fill(proj, proj + height, int16_t(0));
    std::vector<int16_t> piece(size_t(height), 0);
    for (int x0 = area.left; x0 < area.right;) {
      const int k = offsetAt(x0);
      int x1 = x0 + 1;
      while (x1 < area.right && offsetAt(x1) == k) ++x1;
      // The piece of every row between x0 and x1, moved by k, clipped to the page.
      const int top = std::max(0, area.top + k), bottom = std::min(int(m_rle->PageHeight()), area.bottom + k);
      if (bottom > top) {
        const QZRECT band{int16_t(x0), int16_t(top), int16_t(x1), int16_t(bottom)};
        int16_t plo, phi, pmean;
        m_rle->GetHorizontalProjection(&band, &plo, &phi, &pmean, piece.data(), m_rle->RowBuffer());
        for (int y = top; y < bottom; ++y) proj[y - k - area.top] = int16_t(proj[y - k - area.top] + piece[y - top]);
      }
      x0 = x1;
    }
    hi = *std::max_element(proj, proj + height);
  }
  const int w = int(0.7 * (area.right - area.left));
  if (w < 5 * d || hi < w) return false;
  int rows[5];
  int found = 0;
  for (int i = 0; i < area.bottom - area.top && found < 5; ++i) {
    if (proj[i] < w) continue;
    const int y = area.top + i;
    if (found == 0 || y - rows[found - 1] > d / 4) rows[found++] = y;
  }
  if (found < 5) return false;
  int gaps[4];
  for (int k = 0; k < 4; ++k) gaps[k] = rows[k + 1] - rows[k];
  for (int k = 1; k < 4; ++k)
    if (std::abs(gaps[k] - gaps[k - 1]) > 0.2 * gaps[k - 1]) return false;
  const int drift = offsetAt(area.right);
  QZRECT ossia{area.left, int16_t(std::max(0, rows[0] + std::min(0, drift))), area.right,
               int16_t(std::min(int(m_rle->PageHeight()), rows[4] + 1 + std::max(0, drift)))};
  m_rle->ImproveRectHorizontal(ossia);
  if (ossia.right - ossia.left < 5 * d) return false;
  if (right) *right = ossia.right;

  StaveDescr added{};
  added.w[StaveDescr::kLeftX] = ossia.left;
  added.w[StaveDescr::kRightX] = ossia.right;
  added.w[StaveDescr::kLineThickness] = 2;
  added.w[StaveDescr::kSpacing] = gaps[3];
  added.w[StaveDescr::kCutCount] = 2;
  for (int c = 0; c < 2; ++c) {
    added.cut[c].x = c ? ossia.right : ossia.left;
    added.cut[c].lineCount = 5;
    for (int k = 0; k < 5; ++k) added.cut[c].y[k] = rows[k] + offsetAt(added.cut[c].x);
  }
  added.w[StaveDescr::kOssia] = 1;
  const int count = page->staveCount;
  if (insert && position >= 0 && position <= count) {
    std::memmove(&page->stave[position + 1], &page->stave[position], sizeof(StaveDescr) * size_t(count - position));
    added.w[StaveDescr::kConnection] |= 4;
    if (position + 1 <= count) {
      int32_t& below = page->stave[position + 1].w[StaveDescr::kConnection];
      if (below & 8) added.w[StaveDescr::kConnection] |= 8;
      else below |= 8;
    }
    page->stave[position] = added;
  } else {
    added.w[StaveDescr::kConnection] |= 8;
    page->stave[count] = added;
  }
  page->staveCount = count + 1;
  return true;
}

void CLocPage::FindJumps(const StaveDescr* stave, QZRECT rect, int16_t* (*traces)[11], int& searchedX,
                         int staveIndex, const BITMAPINFO* bitmap) {
  if (!stave || !traces || !(*traces)[4] || !(*traces)[5] || !m_rle) return;
  const int d = stave->w[StaveDescr::kSpacing];
  if (d <= 0) return;
  const int x0 = rect.left;
  QZRECT area{int16_t(std::max(x0 - 4 * d, searchedX + 1)), rect.top, int16_t(x0 + 4 * d),
              int16_t(std::max(rect.bottom - d / 2, 0))};
  searchedX = x0 + 4 * d;
  area.left = int16_t(std::max<int>(area.left, 0));
  area.top = int16_t(std::max<int>(area.top, 0));
  area.right = int16_t(std::min(int(area.right), GetWidth()));
  area.bottom = int16_t(std::min(int(area.bottom), GetHeight()));
  if (area.right <= area.left || area.bottom <= area.top) return;
  int16_t lo, hi, mean;
  int16_t* cols = (*traces)[4];
  m_rle->GetVerticalProjection(&area, &lo, &hi, &mean, cols, m_rle->ColBuffer(), nullptr);
  if (hi <= d) return;
  const int width = area.right - area.left, height = area.bottom - area.top;
  for (int i = 0; i < width;) {
    if (cols[i] <= d) {
      ++i;
      continue;
    }
    int j = i;
    while (j < width && cols[j] > d) ++j;
    const QZRECT band{int16_t(area.left + i), area.top, int16_t(area.left + j), area.bottom};
    int16_t* rows = (*traces)[5];
    m_rle->GetHorizontalProjection(&band, &lo, &hi, &mean, rows, m_rle->RowBuffer());
    for (int a = 0; a < height;) {
      if (rows[a] <= 0) {
        ++a;
        continue;
      }
      int b = a;
      while (b < height && rows[b] > 0) ++b;
      ImproveJumps(QZRECT{band.left, int16_t(area.top + a), band.right, int16_t(area.top + b)}, stave, searchedX,
                   staveIndex, bitmap);
      a = b;
    }
    i = j;
  }
}

void CLocPage::ImproveJumps(QZRECT candidate, const StaveDescr* stave, int& searchedX, int staveIndex,
                            const BITMAPINFO* bitmap) {
  if (!stave || !m_rle) return;
  const int d = stave->w[StaveDescr::kSpacing];
  // The height is judged on the whole mark, after growing the piece to its
  // ink: a segno's tall columns cross its curve several times, so each piece
  // they give is lower than the sign and would never be classified.
  if (!m_rle->ImproveRectToMaxSize(candidate, 6 * d)) return;
  if (1.5 * d > candidate.bottom - candidate.top) return;
  if (candidate.right - candidate.left < d || candidate.bottom - candidate.top < d) return;
  CRect r(candidate.left, candidate.top, candidate.right, candidate.bottom);
  // Ink the dynamics search took already is no jump mark: the f of a mark
  // under the stave above reaches into this stave's search and looks like
  // a segno to the classifier.
  if (CRect probe = r; IsDynamic(probe)) return;
  for (int i = 0; i < m_mgrJumps.GetSize();) {
    const CRect& held = m_mgrJumps.GetSymbol(i)->rect;
    if (!OtherMeets(held, r)) {
      ++i;
      continue;
    }
    searchedX = r.right;
    if (held.Width() * held.Height() > r.Width() * r.Height()) return;
    m_mgrJumps.RemoveSymbol(i);
  }
  if (!bitmap) return;
  const auto* bits = reinterpret_cast<const char*>(bitmap) + bitmap->bmiHeader.biSize + 8;
  IMGSTRUCT* pageImage = DibToImg(bitmap, nullptr, bits);
  if (!pageImage) return;
  IMGSTRUCT* cut = ExtractImgArea(pageImage, r.left, r.top, r.Width(), r.Height());
  FreeImg(pageImage);
  if (!cut) return;
  InvertImg(cut);
  CImage image;
  image.SetImageNoCopy(cut);
  int answer;
  if (m_jumpClassifier) {
    answer = m_jumpClassifier(&image);
  } else {
    CJumpsRecognizer classifier;
    answer = classifier.Recognize(&image);
  }
  if (answer == '0' || answer == 0) return;
  if (answer == 'C') {
    // A coda's vertical stroke runs through its centre.
    const int cx = (2 * r.left + r.Width() - 1) / 2, cy = (2 * r.top + r.Height() - 1) / 2;
    bool stroke = false;
    for (int x = cx - 3; x <= cx + 2 && !stroke; ++x) {
      int16_t y = int16_t(cy), end = 0;
      if (m_rle->GetYSectionForPoint(x, &y, &end) == 0 && end - y > 0.8 * r.Width()) stroke = true;
    }
    if (!stroke) return;
  }
  m_mgrJumps.Add(staveIndex, r, char(answer));
}

void CLocPage::FindJumpsOfStave(PageDescr* page, int s, const BarlineRow* staveBars, int16_t* (*traces)[11],
                                const BITMAPINFO* bitmap) {
  if (!page || !staveBars || s < 0 || s >= std::min<int>(page->staveCount, kMaxStaves)) return;
  const StaveDescr& d = page->stave[s];
  const int spacing = d.w[StaveDescr::kSpacing];
  if (spacing <= 0) return;
  const StaveVCut& cut = d.cut[0];
  const int top = cut.y[0];
  const int above = std::max(top - 6 * spacing, 0);
  const BarlineRow& row = staveBars[s];
  const int count = std::clamp<int>(row[0][0], 1, kBarEntries);
  int searched = -1;
  // Each measure from the stave's start: the marks stand over its left edge.
  for (int k = 0; k < count; ++k) {
    const int left = k == 0 ? d.w[StaveDescr::kLeftX] : row[k][0];
    const QZRECT measure{int16_t(left), int16_t(above), int16_t(left + 1), int16_t(top)};
    FindJumps(&d, measure, traces, searched, s, bitmap);
  }
}

void CLocPage::RecognizeFingerings() {
  const ITupletNumberReader* reader = GetTupletNumberReader();
  if (!reader) return;
  std::vector<ITupletNumberReader::TDigit> digits;
  reader->GetSingleDigits(digits);
  for (const auto& digit : digits) {
    const CRect r(digit.rect.x, digit.rect.y, digit.rect.right(), digit.rect.bottom());
    const CTuplet* tuplet = m_arches->GetTuplet(r);
    if (tuplet && tuplet->GetSource() != CTuplet::kBeam) continue;
    int stave = -1;
    if (!GetLocStave(r, &stave) || stave < 0) continue;
    m_mgrFingering.Add(stave, r, digit.value);
  }
}

bool CLocPage::IsText(const varnok::Rect& r) const {
  if (m_textLines == nullptr || m_textLines->empty() || r.width <= 0 || r.height <= 0) return false;
  const CRect box(r.x, r.y, r.x + r.width, r.y + r.height);
  if (const CLocStave* stave = GetLocStave(box, nullptr)) {
    const CLocStaveParams& params = stave->GetParams();
    if (params.IsSet()) {
      // The rows of the rectangle between the stave's top and bottom lines
      // at its centre column: mostly inside the stave, it is no text.
      const int bottomLine = params.GetBottom(r.x + r.width / 2);
      const int topLine = bottomLine - params.GetStaveHeight();
      const int inside = std::min(r.y + r.height - 1, bottomLine) - std::max(r.y, topLine) + 1;
      if (inside > 0 && 10 * int64_t(inside) >= 6 * int64_t(r.height)) return false;
    }
  }
  const int64_t own = int64_t(r.width) * r.height;
  for (const CLineResults& line : *m_textLines) {
    const CRect lr = line.getLineRect();
    const int64_t w = std::min<int64_t>(box.right, lr.right) - std::max<int64_t>(box.left, lr.left);
    const int64_t h = std::min<int64_t>(box.bottom, lr.bottom) - std::max<int64_t>(box.top, lr.top);
    if (w <= 0 || h <= 0) continue;
    const int64_t common = w * h;
    const int64_t lineArea = int64_t(lr.Width()) * lr.Height();
    if (100 * common >= 40 * lineArea || 100 * common >= 40 * own) return true;
  }
  return false;
}

void CLocPage::RemoveDynamicsRecognizedOnText(const std::vector<TWord>& words) {
  struct Limit {
    CDynamicSymbol* mgr;
    size_t letters;
  };
  const Limit limits[] = {{&m_dynPPPP, 4}, {&m_dynFFFF, 4}, {&m_dynPPP, 3}, {&m_dynFFF, 3}, {&m_dynSFZ, 3},
                          {&m_dynPP, 2},   {&m_dynFF, 2},   {&m_dynMF, 2},  {&m_dynMP, 2},  {&m_dynSF, 2},
                          {&m_dynP, 1},    {&m_dynF, 1}};
  for (const TWord& word : words) {
    // Only the word's letters count: the text recogniser makes a word of
    // digits, signs and unknown marks ("_1^?") of a dynamic mark on a
    // scanned page, which is no text longer than the mark.
    const size_t n = size_t(std::count_if(word.text.begin(), word.text.end(), [](char c) {
      const auto u = static_cast<unsigned char>(c);
      return u >= 0x80 || std::isalpha(u);
    }));
    for (const Limit& l : limits) {
      if (n <= l.letters) continue;
      CRect r = word.rect;
      const int i = l.mgr->FindDynamicSymbol(r);
      if (i != -1) l.mgr->RemoveSymbol(i);
    }
  }
}

void CLocPage::AddGuitar(int stave, CRect& r) {
  for (int i = 0; i < m_mgrGuitar.GetSize(); ++i) {
    const CRect& g = m_mgrGuitar.GetSymbol(i)->rect;
    if (std::abs(g.left - r.left) < 5 && std::abs(g.top - r.top) < 5 && std::abs(g.right - r.right) < 5 &&
        std::abs(g.bottom - r.bottom) < 5)
      return;
  }
  m_mgrGuitar.Add(stave, r);
}

int CLocPage::UpdateGuitarText(CRect& T, const CString& text, const CGuchLibrary& library) {
  for (int i = 0; i < m_mgrGuitarChord.GetSize(); ++i) {
    auto* G = static_cast<CLocMgrGuitarChord::TData*>(m_mgrGuitarChord.GetSymbol(i));
    const CRect& g = G->rect;
    const double h = g.Height();
    if (T.top < g.bottom && T.bottom > g.top - 0.6 * h && T.top > g.top - 1.3 * h && T.left < g.right &&
        T.right > g.left) {
      CGuitarChordChunk chord;
      chord.SetChordDirect(G->chord, 0);
      if (chord.CompareWithLibrary(library, text)) G->chord = chord.GetChord();
      return 1;
    }
  }
  return 0;
}

int CLocPage::FretboardStringsNumber() const {
  const CLocScoreCreator* creator = m_owner ? m_owner->m_pCreator : nullptr;
  if (!creator || !creator->m_pHost) return -1;
  return creator->m_pHost->GetHiddenPropertyValue_int(kFretboardSetting) - 1;
}

void CLocPage::InsertGuitarChordsToEMF(CLocScoreCreator& creator, int ctx) { m_mgrGuitarChord.InsertToEMF(creator, ctx); }

bool CLocPage::IsDynamic(CRect& r) const {
  CRect probe = r;
  if (m_pedalPed.IsPedalSymbol(probe) || m_pedalStar.IsPedalSymbol(probe)) {
    r = probe;
    return true;
  }
  const CDynamicSymbol* marks[] = {&m_dynPPPP, &m_dynPPP, &m_dynPP, &m_dynP,    &m_dynMP, &m_dynMF,
                                   &m_dynF,    &m_dynFF,  &m_dynFFF, &m_dynFFFF, &m_dynSF, &m_dynSFZ};
  for (const CDynamicSymbol* m : marks) {
    probe = r;
    if (m->IsDynamicSymbol(probe)) {
      r = probe;
      return true;
    }
  }
  return false;
}

bool CLocPage::IsDynamic(CRect& r, const CString& text) const {
  const size_t n = std::strlen(text.GetString());
  CRect probe = r;
  if (n < 4 && m_pedalPed.IsPedalSymbol(probe)) {
    r = probe;
    return true;
  }
  probe = r;
  if (m_pedalStar.IsPedalSymbol(probe)) {
    r = probe;
    return true;
  }
  struct Limit {
    const CDynamicSymbol* mgr;
    size_t limit;
  };
  const Limit marks[] = {{&m_dynPPPP, 5}, {&m_dynPPP, 4}, {&m_dynPP, 3},  {&m_dynP, 2},    {&m_dynMP, 3},
                         {&m_dynMF, 3},   {&m_dynF, 2},   {&m_dynFF, 3},  {&m_dynFFF, 4},  {&m_dynFFFF, 5},
                         {&m_dynSF, 3},   {&m_dynSFZ, 4}};
  for (const Limit& m : marks) {
    if (n >= m.limit) continue;
    probe = r;
    if (m.mgr->IsDynamicSymbol(probe)) {
      r = probe;
      return true;
    }
  }
  return false;
}

// The managers that put each record into the score on its own.
void CLocMgrJumps::InsertSymbolToEMF(int i, CLocScoreCreator& creator, int ctx) {
  const int type = RepeatTypeOf(Get(i)->kind);
  if (type) creator.InsertJumpSymbol(ctx, Get(i)->rect, type);
}

void CLocMgrMeasureRepeat::InsertSymbolToEMF(int i, CLocScoreCreator& creator, int ctx) {
  creator.InsertMeasureRepeat(ctx, Get(i)->rect, Get(i)->flag);
}

void CLocMgrTrill::InsertSymbolToEMF(int i, CLocScoreCreator& creator, int ctx) {
  creator.InsertTrillToCurrentStaff(ctx, GetSymbol(i)->rect);
}

void CLocMgrFingering::InsertSymbolToEMF(int i, CLocScoreCreator& creator, int ctx) {
  const TData* f = Get(i);
  CString text;
  text.Format("%d", f->finger);
  creator.InsertTextToCurrentStaff(ctx, f->rect, text, 2 * ComputeAverageHeightForStave(f->stave), false);
}

void CLocMgrLongPedal::InsertSymbolToEMF(int i, CLocScoreCreator& creator, int ctx) {
  creator.InsertLongPedalToCurrentStaff(ctx, Get(i)->rect, Get(i)->steps);
}

