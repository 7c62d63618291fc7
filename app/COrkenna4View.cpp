#include "app/COrkenna4View.h"

#include "app/COrkenna4App.h"
#include "app/COrkenna4Doc.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/ILaidOutPage.h"

IMPLEMENT_DYNCREATE(COrkenna4View, CScrollView)

namespace {

// Screen scale: a page at 72 pixels per inch of paper.
const int kScreenDpi = 72;
const COLORREF kDeskColour = RGB(0x80, 0x80, 0x80);
// The vertical view: pages one below the other.
const ViewModeType kVerticalView = 1;

}  // namespace

COrkenna4View::COrkenna4View() = default;

COrkenna4Doc* COrkenna4View::GetDocument() const { return dynamic_cast<COrkenna4Doc*>(m_pDocument); }

void COrkenna4View::Recalculate() {
  COrkenna4Doc* doc = GetDocument();
  if (doc == nullptr || !doc->HasScore()) {
    m_pDC.reset();
    SetScrollSizes(MM_TEXT, CSize(1, 1));
    return;
  }
  CScore* score = doc->GetScore();
  if (score->GetNumOfPages() == 0) score->RearrangePages(nullptr);
  m_pDC = std::make_unique<CScoreDC>(&score->GetTextStyles());
  m_pDC->SetDocument(doc);
  m_pDC->SetZoom(CScoreDC::PrintZoom(kScreenDpi));
  m_pDC->BeginCalculations(kVerticalView);
  score->CalculateSelf(m_pDC.get());
  score->CreateAllChunkRectangles();
  SetScrollSizes(MM_TEXT, CSize(std::max(1, m_pDC->GetExtentWidth()), std::max(1, m_pDC->GetExtentHeight())));
}

void COrkenna4View::OnInitialUpdate() {
  Recalculate();
  CScrollView::OnInitialUpdate();
}

void COrkenna4View::OnUpdate(CView*, LPARAM, CObject*) {
  Recalculate();
  Invalidate();
}

void COrkenna4View::OnActivateView(BOOL bActivate, CView* pActivateView, CView* pDeactiveView) {
  CScrollView::OnActivateView(bActivate, pActivateView, pDeactiveView);
  if (!bActivate) return;
  COrkenna4Doc* doc = GetDocument();
  if (COrkenna4App* app = GetOrkennaApp()) app->ViewActivated(doc != nullptr && doc->HasScore() ? 1 : 30, false);
}

void COrkenna4View::OnDraw(CDC* pDC) {
  const CPoint scroll = GetScrollPosition();
  CRect client;
  GetClientRect(&client);
  client.OffsetRect(scroll);
  pDC->FillSolidRect(&client, kDeskColour);
  COrkenna4Doc* doc = GetDocument();
  if (m_pDC == nullptr || doc == nullptr || !doc->HasScore()) return;
  CScore* score = doc->GetScore();
  m_pDC->BeginPainting(pDC, false, false);
  int painted = 0;
  for (int i = 0; i < score->GetNumOfPages(); ++i) {
    ILaidOutPage* page = score->GetPage(i);
    if (page == nullptr) continue;
    // The paper under the page.
    CRect sheet = m_pDC->GetPageWithoutShadowRect(m_pDC->GetPageIndex(page));
    if (!sheet.IsRectEmpty()) pDC->FillSolidRect(&sheet, RGB(0xFF, 0xFF, 0xFF));
    page->Draw(m_pDC.get(), nullptr, &client);
    ++painted;
  }
  m_pDC->EndPainting();
  if (painted == 0) return;
  ++m_nPainted;
  if (COrkenna4App* app = GetOrkennaApp()) app->NoteDocumentDrawn();
}
