// CView: the steps that reach the view's document. The document class
// answers them once it is built; until then a view joins no document and
// routes no command past its own map.
#include "framework/windows/CView.h"

void CView::AddToDocument(CDocument* pDoc) { m_pDocument = pDoc; }

void CView::RemoveFromDocument() { m_pDocument = nullptr; }

BOOL CView::DocumentOnCmdMsg(UINT, int, void*, AFX_CMDHANDLERINFO*) { return FALSE; }
