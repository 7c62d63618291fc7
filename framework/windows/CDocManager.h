// CDocManager: the application's document templates and what concerns all
// of them: the New and Open commands, the file dialog with the templates'
// filters, saving and closing every document.
//
// The manager owns the templates whose auto-delete flag is set. Templates
// made during static initialisation wait in pStaticList (with a manager in
// pStaticDocManager) until the application adopts them (AddDocTemplate with
// null). Main thread only.
#pragma once

#include "framework/foundation/CObject.h"
#include "framework/foundation/CPtrList.h"
#include "framework/foundation/CString.h"

class CDocTemplate;
class CDocument;

// The part of the file dialog's record that the filters set.
struct AFX_FILEDIALOG_FILTERS {
  DWORD nMaxCustFilter = 0;  // the filters counted so far
  DWORD nFilterIndex = 0;    // the filter selected at first, from 1; 0: the first
  CString strDefExt;         // the default extension, without its dot
};

class CDocManager : public CObject {
  DECLARE_DYNAMIC(CDocManager)

 public:
  CDocManager();
  // Deletes the auto-delete templates.
  ~CDocManager() override;

  // Loads the template and appends it; null adopts the statically
  // registered templates and ends static registration.
  virtual void AddDocTemplate(CDocTemplate* pTemplate);
  virtual POSITION GetFirstDocTemplatePosition() const { return m_templateList.GetHeadPosition(); }
  virtual CDocTemplate* GetNextDocTemplate(POSITION& pos) const;
  virtual void RegisterShellFileTypes(BOOL) {}
  void UnregisterShellFileTypes() {}
  // Opening is the application's to decide (it picks the template): null.
  virtual CDocument* OpenDocumentFile(LPCSTR) { return nullptr; }
  // FALSE as soon as a template's documents refuse (the user cancelled).
  virtual BOOL SaveAllModified();
  virtual void CloseAllDocuments(BOOL bEndSession);
  virtual int GetOpenDocumentCount();
  int GetDocumentCount() { return GetOpenDocumentCount(); }
  // Runs the open or save dialog with the filters of pTemplate, or of every
  // template (the first one then gives the default extension); fileName
  // holds the proposed name and receives the chosen path. TRUE when the
  // user confirmed. The title identifier is not used.
  virtual BOOL DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                                CDocTemplate* pTemplate);
  virtual BOOL OnDDECommand(LPSTR) { return FALSE; }
  // No template: message 61700. One: a new document of it. Several: the
  // user chooses the type in the new-document dialog.
  virtual void OnFileNew();
  // The open dialog, then the application's OpenDocumentFile.
  virtual void OnFileOpen();

  CPtrList m_templateList;

  static CPtrList* pStaticList;
  static CDocManager* pStaticDocManager;
  static BOOL bStaticInit;
};

// Appends the template's filter to the NUL-separated filter list: its filter
// name, a NUL, "*" + each extension joined by ";", a NUL (nothing when the
// template has no filter name or extensions), and counts it. With
// pstrDefaultExt (emptied first), its first extension without the dot
// becomes the default extension and the filter the selected one.
void _AfxAppendFilterSuffix(CString& filter, AFX_FILEDIALOG_FILTERS& ofn, CDocTemplate* pTemplate,
                            CString* pstrDefaultExt);
