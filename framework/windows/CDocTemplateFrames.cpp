// CDocTemplate: making the frames (and through them the views) of its
// documents.
#include "framework/windows/CCreateContext.h"
#include "framework/windows/CDocTemplate.h"
#include "framework/windows/CFrameWnd.h"

namespace {
const DWORD kDocumentFrameStyle = 0x00CF8000;  // overlapped window, document title added
const DWORD kInPlaceFrameStyle = 0x44000000;   // child, clipping its siblings
}  // namespace

// Shared by document and in-place frames. The context carries the view class, document and
// template to LoadFrame; it lives on the stack, so it must not be kept after that call. Null comes
// back when the class is missing, cannot create an object, or the frame fails to load.
CFrameWnd* CDocTemplate::MakeFrame(CRuntimeClass* pFrameClass, CRuntimeClass* pViewClass, UINT nIDResource,
                                   DWORD dwStyle, CWnd* pParentWnd, CDocument* pDoc, CFrameWnd* pOther) {
  CCreateContext context;
  context.m_pNewViewClass = pViewClass;
  context.m_pCurrentDoc = pDoc;
  context.m_pNewDocTemplate = this;
  context.m_pLastView = nullptr;
  context.m_pCurrentFrame = pOther;
  if (pFrameClass == nullptr) return nullptr;
  CObject* pObject = pFrameClass->CreateObject();
  if (pObject == nullptr) return nullptr;
  CFrameWnd* pFrame = static_cast<CFrameWnd*>(pObject);
  if (!pFrame->LoadFrame(nIDResource, dwStyle, pParentWnd, &context)) return nullptr;
  return pFrame;
}

// The null parent makes the frame a top-level window.
CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther) {
  return MakeFrame(m_pFrameClass, m_pViewClass, m_nIDResource, kDocumentFrameStyle, nullptr, pDoc, pOther);
}

CFrameWnd* CDocTemplate::CreateOleFrame(CWnd* pParentWnd, CDocument* pDoc, BOOL bCreateView) {
  // Without bCreateView the context names no view class. The frame class comes from SetServerInfo;
  // until that sets one, the result is null.
  return MakeFrame(m_pOleFrameClass, bCreateView ? m_pOleViewClass : nullptr, m_nIDServerResource,
                   kInPlaceFrameStyle, pParentWnd, pDoc, nullptr);
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible) {
  pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
}
