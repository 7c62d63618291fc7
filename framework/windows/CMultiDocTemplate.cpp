/*
 * Opens documents for a template that can have many at once, building the document first, then its
 * frame, then the content, and finally the initial update. A failure at any stage undoes the
 * earlier ones and returns null. The document list and the untitled count are the state shared
 * between calls.
 */
#include "framework/windows/CMultiDocTemplate.h"

#include "framework/foundation/AfxMessageBox.h"
#include "framework/windows/CDocManager.h"
#include "framework/windows/CDocument.h"
#include "framework/windows/CFrameWnd.h"

IMPLEMENT_DYNAMIC(CMultiDocTemplate, CDocTemplate)

namespace {
const UINT kIdMultiUntitled = 61443;
const UINT kIdMultiFailedToCreate = 61700;
}  // namespace

CMultiDocTemplate::CMultiDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                     CRuntimeClass* pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass), m_docList(10) {
  // While bStaticInit is set, nothing is loaded here and LoadTemplate has to be called later.
  if (!CDocManager::bStaticInit) CMultiDocTemplate::LoadTemplate();
}

CMultiDocTemplate::~CMultiDocTemplate() { DisposeMenuBar(m_hMenuShared); }

void CMultiDocTemplate::LoadTemplate() {
  CDocTemplate::LoadTemplate();
  // The null test makes repeated calls keep the menu already loaded.
  if (m_nIDResource != 0 && m_hMenuShared == nullptr) m_hMenuShared = LoadMenuBar(m_nIDResource);
}

CDocument* CMultiDocTemplate::GetNextDoc(POSITION& rPos) const {
  return static_cast<CDocument*>(m_docList.GetNext(rPos));
}

void CMultiDocTemplate::AddDocument(CDocument* pDoc) {
  CDocTemplate::AddDocument(pDoc);
  m_docList.AddTail(pDoc);
}

void CMultiDocTemplate::RemoveDocument(CDocument* pDoc) {
  CDocTemplate::RemoveDocument(pDoc);
  if (POSITION pos = m_docList.Find(pDoc)) m_docList.RemoveAt(pos);
}

CDocument* CMultiDocTemplate::OpenDocumentFile(LPCSTR lpszPathName, BOOL bMakeVisible) {
  CDocument* pDocument = CreateNewDocument();
  if (pDocument == nullptr) {
    AfxMessageBox(kIdMultiFailedToCreate);
    return nullptr;
  }
  const BOOL bAutoDelete = pDocument->m_bAutoDelete;
  pDocument->m_bAutoDelete = FALSE;  // a frame that fails must not take the document with it
  CFrameWnd* pFrame = CreateNewFrame(pDocument, nullptr);
  pDocument->m_bAutoDelete = bAutoDelete;
  if (pFrame == nullptr) {
    AfxMessageBox(kIdMultiFailedToCreate);
    delete pDocument;
    return nullptr;
  }
  if (lpszPathName == nullptr) {
    SetDefaultTitle(pDocument);
    if (!pDocument->OnNewDocument()) {
      pFrame->DestroyWindow();  // the document goes with its last view
      return nullptr;
    }
    // Counted only after OnNewDocument succeeds, so a failed document's number is used again: with
    // a count of 2 and the name "Score", the title is "Score3" until one succeeds.
    ++m_nUntitledCount;
  } else {
    CWaitCursor wait;
    if (!pDocument->OnOpenDocument(lpszPathName)) {
      pFrame->DestroyWindow();
      return nullptr;
    }
    pDocument->SetPathName(lpszPathName, TRUE);
  }
  // Runs last so that the views get their first update with the content in place.
  InitialUpdateFrame(pFrame, pDocument, bMakeVisible);
  return pDocument;
}

void CMultiDocTemplate::SetDefaultTitle(CDocument* pDocument) {
  CString strDocName;
  CString title;
  if (GetDocString(strDocName, docName) && !strDocName.IsEmpty())
    title.Format("%s%u", static_cast<LPCSTR>(strDocName), m_nUntitledCount + 1);
  else
    title.LoadString(kIdMultiUntitled);
  pDocument->SetTitle(title);
}
