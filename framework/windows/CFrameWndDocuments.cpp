// CFrameWnd: the steps in which a frame asks its document. The document
// class answers them once it is built; until then a frame's document agrees
// to every close, has no title and keeps no frame counts.
#include "framework/windows/CFrameWnd.h"

BOOL CFrameWnd::DocumentAgreesToClose(CDocument*) { return TRUE; }

void CFrameWnd::CloseFrameOfDocument(CDocument*) { DestroyWindow(); }

CString CFrameWnd::DocumentTitleOf(CDocument*) { return CString(); }

void CFrameWnd::UpdateFrameCountsOf(CDocument*) {}

void CFrameWnd::OpenAnotherFrame(CDocument*, CFrameWnd*) {}

void CFrameWnd::TakeTemplateHandles(CCreateContext*, HMENU*, HACCEL*) {}

HACCEL CFrameWnd::GetDefaultAccelerator() { return m_hAccelTable; }
