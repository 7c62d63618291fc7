// CMultiDocTemplate: a document template that keeps any number of open
// documents, each shown in frames of its own, and numbers its untitled
// documents ("Score1", "Score2", ...). The documents in its list are not
// owned: each leaves the list when it is destroyed. Main thread only.
#pragma once

#include "framework/foundation/CPtrList.h"
#include "framework/windows/CDocTemplate.h"

class CMultiDocTemplate : public CDocTemplate {
  DECLARE_DYNAMIC(CMultiDocTemplate)

 public:
  CMultiDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                    CRuntimeClass* pViewClass);
  ~CMultiDocTemplate() override;

  // The base's loading, then the menu bar of the resource ID.
  void LoadTemplate() override;
  POSITION GetFirstDocPosition() const override { return m_docList.GetHeadPosition(); }
  CDocument* GetNextDoc(POSITION& rPos) const override;
  void AddDocument(CDocument* pDoc) override;
  void RemoveDocument(CDocument* pDoc) override;
  // A new document (null path) or the document read from the file, in a new
  // frame; null (after a message when the document or frame cannot be made)
  // when it fails.
  CDocument* OpenDocumentFile(LPCSTR lpszPathName, BOOL bMakeVisible = TRUE) override;
  // The document name followed by the next untitled number; the untitled
  // text when the template has no document name.
  void SetDefaultTitle(CDocument* pDocument) override;

  HMENU m_hMenuShared = nullptr;
  HACCEL m_hAccelTable = nullptr;
  CPtrList m_docList;
  UINT m_nUntitledCount = 0;
};
