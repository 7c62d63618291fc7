// CView: the steps that reach the view's document.
#include "framework/windows/CDocument.h"
#include "framework/windows/CView.h"

// Passes joining, leaving and command routing on to the document; joining needs a non-null
// document, the other two do nothing without one.
void CView::AddToDocument(CDocument* pDoc) { pDoc->AddView(this); }

void CView::RemoveFromDocument() {
  if (m_pDocument != nullptr) m_pDocument->RemoveView(this);
}

BOOL CView::DocumentOnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  return m_pDocument != nullptr && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}
