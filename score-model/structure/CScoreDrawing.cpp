// CScore: the geometry pass, rectangles and painting of every part's
// laid-out pages, part after part, and the measuring of their texts.
#include <algorithm>
#include <vector>

#include "framework/drawing/CBitmap.h"
#include "framework/drawing/CDC.h"
#include "score-drawing/CScoreDC.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/ILaidOutPage.h"

void CScore::CreateAllChunkRectangles() {
  for (ILaidOutPage* page : m_Pages) page->CreateRectangles();
}

void CScore::CalculateSelf(CScoreDC* dc) {
  for (CPart* part : m_Parts)
    if (part != nullptr) part->CalculateSelf(dc);
  dc->FinishCalculations();
}

void CScore::DrawPages(CScoreDC* dc, IScoreContext* ctx, CRect* clip) {
  for (CPart* part : m_Parts)
    if (part != nullptr) part->DrawPages(dc, ctx, clip);
}

void CScore::DrawImagePages(CScoreDC* dc, CRect* clip, std::vector<std::vector<CBitmap*>>& cache) {
  const size_t count = std::min(m_Parts.size(), cache.size());
  for (size_t i = 0; i < count; ++i)
    if (m_Parts[i] != nullptr) m_Parts[i]->DrawImagePages(dc, clip, cache[i]);
}

void CScore::RecalculateTextsSizes(CDC* dc) {
  for (CPart* part : m_Parts)
    if (part != nullptr) part->RecalculateTextsSizes(dc);
}

void CScore::RearrangeTexts() {
  // A small grey bitmap gives a drawing context that measures as the views
  // do, with or without a window.
  std::vector<unsigned char> grey(16, 255);
  CBitmap bitmap;
  bitmap.Mac_CreateGrayBitmap(4, 4, grey.data());
  CDC measuring;
  measuring.Mac_CreateBitmapDC(&bitmap);
  RecalculateTextsSizes(&measuring);
  measuring.DeleteDC();
}

void CScore::FinishRecognition(CDC* dc) {
  RecalculateTextsSizes(dc);
  RearrangePages(nullptr);
  RearrangePages(nullptr);
}
