// CPart: the geometry pass, rectangles and painting of its laid-out pages,
// page by page.
#include "score-drawing/CScoreDC.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CSystemManager.h"
#include "score-model/structure/ILaidOutPage.h"

namespace {

// Whether the rectangles meet; no update rectangle means everything.
bool meets(const CRect& page, const CRect* clip) {
  if (clip == nullptr) return true;
  // Strict comparisons: rectangles that only share an edge do not meet, so a page ending at x =
  // 100 is skipped for a clip starting at 100.
  return page.left < clip->right && clip->left < page.right && page.top < clip->bottom && clip->top < page.bottom;
}

}  // namespace

void CPart::CalculateSelf(CScoreDC* dc) {
  for (ILaidOutPage* page : *m_pPages) page->CalculateSelf(dc);
}

void CPart::Draw(CScoreDC* dc, IScoreContext* ctx, CRect* clip) {
  // Paints the first page alone and leaves the clip to it; a part without pages paints nothing.
  if (ILaidOutPage* first = GetFirstPage()) first->Draw(dc, ctx, clip);
}

void CPart::DrawPages(CScoreDC* dc, IScoreContext* ctx, CRect* clip) {
  for (ILaidOutPage* page : *m_pPages)
    if (meets(dc->GetPageWithShadowRect(page->GetPageIndex()), clip)) page->Draw(dc, ctx, clip);
}

void CPart::DrawImagePages(CScoreDC* dc, CRect* clip, std::vector<CBitmap*>& cache) {
  for (int i = 0; i < GetNumberOfPages(); ++i) {
    ILaidOutPage* page = GetPage(i);
    // Skipped before the cache is touched, so a zoomed bitmap is made only for a page that meets
    // the clip.
    if (!meets(dc->GetPageWithShadowRect(page->GetPageIndex()), clip)) continue;
    CString error;
    CBitmap* image = nullptr;
    // The cache is not grown here: the caller sizes it, and a page beyond its end is drawn with a
    // null image.
    if (i < static_cast<int>(cache.size())) {
      // A reference, so a new bitmap lands in the caller's cache and later calls find it. The zoom
      // is read only while filling an empty slot.
      CBitmap*& slot = cache[static_cast<size_t>(i)];
      if (slot == nullptr) {
        const CSize size = page->GetDimensions();
        slot = m_Images.CreateZoomed(i, dc->GetZoom(), size.cx, size.cy, error);
      }
      image = slot;
    }
    page->DrawImage(dc, image, clip, error);
  }
}

void CPart::CreateAllChunkRectangles() {
  for (ILaidOutPage* page : *m_pPages) page->CreateRectangles();
}

void CPart::RemoveAllRectsForChunk(CChunk* chunk) {
  for (ILaidOutPage* page : *m_pPages) page->RemoveAllRectsForChunk(chunk);
}

void CPart::StorePositionsFromFirst(CScoreOperator* op) {
  for (ILaidOutPage* page : *m_pPages) page->StorePositionsFromFirst(op);
}

void CPart::StorePositionsFromNext(CScoreOperator* op) {
  for (ILaidOutPage* page : *m_pPages) page->StorePositionsFromNext(op);
}

void CPart::RecalculateTextsSizes(CDC* dc) {
  if (m_pSystemManager != nullptr) m_pSystemManager->RecalculateTextSizes(dc);
}
