// CDocTemplate: ties one kind of document to the frame and view classes that
// show it and to its resource ID, which names its menu bar in the menu-bar
// layout and its document strings in the string table ('\n'-separated:
// window title, document name, new-file name, filter name, filter
// extensions such as ".mid;.midi", file type ID, file type name).
//
// CMultiDocTemplate (CMultiDocTemplate.h) keeps any number of open
// documents, each in frames of its own. A template made during static
// initialisation (before the application object) waits in the document
// manager's static list and is not auto-deleted; any other template is
// loaded at once and deleted by the manager that holds it.
// Main thread only.
#pragma once

#include "framework/foundation/CPlex.h"
#include "framework/foundation/CString.h"
#include "framework/windows/CCmdTarget.h"

class CDocument;
class CFrameWnd;
class CWnd;

class CDocTemplate : public CCmdTarget {
  DECLARE_DYNAMIC(CDocTemplate)

 public:
  // The parts of the document strings.
  enum DocStringIndex {
    windowTitle = 0,
    docName = 1,
    fileNewName = 2,
    filterName = 3,
    filterExt = 4,
    regFileTypeId = 5,
    regFileTypeName = 6,
  };
  // How well a file matches the template (MatchDocType).
  enum Confidence {
    noAttempt = 0,
    maybeAttemptForeign = 1,
    maybeAttemptNative = 2,
    yesAttemptForeign = 3,
    yesAttemptNative = 4,
    yesAlreadyOpen = 5,
  };

  // The menu bars it made are disposed unless one is the menu bar shown.
  ~CDocTemplate() override;

  // Loads the document strings (when still empty) and the menu bars of the
  // embedding, server and container IDs that are set.
  virtual void LoadTemplate();
  virtual POSITION GetFirstDocPosition() const = 0;
  virtual CDocument* GetNextDoc(POSITION& rPos) const = 0;
  // Sets the document's template pointer to this template (and clears it).
  virtual void AddDocument(CDocument* pDoc);
  virtual void RemoveDocument(CDocument* pDoc);
  // Part `index` of the document strings; FALSE and an empty text when
  // there are fewer parts.
  virtual BOOL GetDocString(CString& rString, DocStringIndex index) const;
  // yesAlreadyOpen (with that document) for a path open in the template,
  // yesAttemptNative for a path with the filter extension (letter case
  // ignored), otherwise yesAttemptForeign.
  virtual Confidence MatchDocType(LPCSTR lpszPathName, CDocument*& rpDocMatch);
  // A new document of the document class added to the template; null when
  // the class cannot make one.
  virtual CDocument* CreateNewDocument();
  // A frame of the frame class loaded with the resource ID, whose creation
  // makes a view of the view class on pDoc; null when it cannot be made.
  virtual CFrameWnd* CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther);
  virtual void InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible = TRUE);
  // Asks each document in turn; FALSE at the first that cancels.
  virtual BOOL SaveAllModified();
  virtual void CloseAllDocuments(BOOL bEndSession);
  virtual CDocument* OpenDocumentFile(LPCSTR lpszPathName, BOOL bMakeVisible = TRUE) = 0;
  virtual void SetDefaultTitle(CDocument* pDocument) = 0;
  virtual void OnIdle();

  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

  void SetServerInfo(UINT nIDOleEmbedding, UINT nIDOleInPlaceServer = 0, CRuntimeClass* pOleFrameClass = nullptr,
                     CRuntimeClass* pOleViewClass = nullptr);
  void SetContainerInfo(UINT nIDOleInPlaceContainer);
  // A child frame for in-place editing, made as CreateNewFrame makes frames.
  CFrameWnd* CreateOleFrame(CWnd* pParentWnd, CDocument* pDoc, BOOL bCreateView);

  BOOL m_bAutoDelete;
  void* m_pAttachedFactory = nullptr;
  HMENU m_hMenuInPlace = nullptr;
  HACCEL m_hAccelInPlace = nullptr;
  HMENU m_hMenuEmbedding = nullptr;
  HACCEL m_hAccelEmbedding = nullptr;
  HMENU m_hMenuInPlaceServer = nullptr;
  HACCEL m_hAccelInPlaceServer = nullptr;
  UINT m_nIDResource;
  UINT m_nIDServerResource = 0;
  UINT m_nIDEmbeddingResource = 0;
  UINT m_nIDContainerResource = 0;
  CRuntimeClass* m_pDocClass;
  CRuntimeClass* m_pFrameClass;
  CRuntimeClass* m_pViewClass;
  CRuntimeClass* m_pOleFrameClass = nullptr;
  CRuntimeClass* m_pOleViewClass = nullptr;
  CString m_strDocStrings;

 protected:
  CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
               CRuntimeClass* pViewClass);
  // The frame of a creation: CreateNewFrame and CreateOleFrame.
  CFrameWnd* MakeFrame(CRuntimeClass* pFrameClass, CRuntimeClass* pViewClass, UINT nIDResource, DWORD dwStyle,
                       CWnd* pParentWnd, CDocument* pDoc, CFrameWnd* pOther);
  // A menu bar of the menu-bar layout, named by the ID in decimal.
  static HMENU LoadMenuBar(UINT nID);
  static void DisposeMenuBar(HMENU& hMenu);
};
