// CFrameWnd: the steps in which a frame asks its document.
#include "framework/windows/CCreateContext.h"
#include "framework/windows/CDocument.h"
#include "framework/windows/CMultiDocTemplate.h"
#include "framework/windows/CFrameWnd.h"
#include "framework/windows/CView.h"

// Carries out the frame's dealings with its document and the document's template: closing, titles,
// frame counts, further frames, and shared menu and accelerator handles. Except for
// CloseFrameOfDocument, the functions taking a document use it unchecked, so callers must pass a
// valid one.
BOOL CFrameWnd::DocumentAgreesToClose(CDocument* pDoc) { return pDoc->CanCloseFrame(this); }

void CFrameWnd::CloseFrameOfDocument(CDocument* pDoc) {
  // Without a document that deletes itself, only the window goes.
  if (pDoc == nullptr || !pDoc->m_bAutoDelete) {
    DestroyWindow();
    return;
  }
  // A document shown in another frame too stays open; otherwise closing it
  // closes this frame.
  bool shownElsewhere = false;
  for (POSITION pos = pDoc->GetFirstViewPosition(); pos != nullptr;) {
    CView* pView = pDoc->GetNextView(pos);
    if (pView->GetParentFrame() != this) shownElsewhere = true;
  }
  if (shownElsewhere) {
    // Told before the window is destroyed, while this frame's views still exist.
    pDoc->PreCloseFrame(this);
    DestroyWindow();
  } else {
    pDoc->OnCloseDocument();
  }
}

CString CFrameWnd::DocumentTitleOf(CDocument* pDoc) { return pDoc->GetTitle(); }

void CFrameWnd::UpdateFrameCountsOf(CDocument* pDoc) { pDoc->UpdateFrameCounts(); }

void CFrameWnd::OpenAnotherFrame(CDocument* pDoc, CFrameWnd* pOther) {
  CDocTemplate* pTemplate = pDoc->GetDocTemplate();
  if (pTemplate == nullptr) return;
  CFrameWnd* pFrame = pTemplate->CreateNewFrame(pDoc, pOther);
  // A frame must exist before its views can get their initial update; TRUE makes it visible.
  if (pFrame != nullptr) pTemplate->InitialUpdateFrame(pFrame, pDoc, TRUE);
}

void CFrameWnd::TakeTemplateHandles(CCreateContext* pContext, HMENU* phMenu, HACCEL* phAccel) {
  if (pContext == nullptr || pContext->m_pNewDocTemplate == nullptr) return;
  // For any other template both outputs keep the caller's values.
  if (!pContext->m_pNewDocTemplate->IsKindOf(RUNTIME_CLASS(CMultiDocTemplate))) return;
  CMultiDocTemplate* pTemplate = static_cast<CMultiDocTemplate*>(pContext->m_pNewDocTemplate);
  *phMenu = pTemplate->m_hMenuShared;
  *phAccel = pTemplate->m_hAccelTable;
}

HACCEL CFrameWnd::GetDefaultAccelerator() {
  // The document's table takes precedence; the frame's own is the fallback.
  if (CDocument* pDoc = GetActiveDocument())
    if (HACCEL hAccel = pDoc->GetDefaultAccelerator()) return hAccel;
  return m_hAccelTable;
}
