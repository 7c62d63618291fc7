// CCreateContext: what a document template hands to the frame and view it
// creates: the view's run-time class, the document the view shows, the
// template that made the document, the view and frame it came from (the
// new-window command). Nothing here is owned.
#pragma once

class CRuntimeClass;
class CDocument;
class CDocTemplate;
class CView;
class CFrameWnd;

struct CCreateContext {
  CRuntimeClass* m_pNewViewClass = nullptr;
  CDocument* m_pCurrentDoc = nullptr;
  CDocTemplate* m_pNewDocTemplate = nullptr;
  CView* m_pLastView = nullptr;
  CFrameWnd* m_pCurrentFrame = nullptr;
};
