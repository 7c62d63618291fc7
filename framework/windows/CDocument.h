// CDocument: the base of the document classes. It keeps the document's
// title, path, modified flag and the views that show it, and carries out the
// generic document life: new, open through an archive, save and save-as
// through the file prompt, the question whether to save changes, closing all
// of its frames, and reporting load and save failures.
//
// Contract:
// - The document owns none of its views; it sets and clears their document
//   pointer as they join and leave. With auto-delete set (the default) it
//   deletes itself when its last view goes or when it is closed.
// - A failed save never removes a file that was there before the save; only
//   a file the save itself created is removed. Document classes that save
//   write through GetFile, whose mirror file replaces the old file only when
//   the new one is complete.
// - Commands are routed through the document's own map, then its template.
// Main thread only.
#pragma once

#include "framework/foundation/CPtrList.h"
#include "framework/foundation/CString.h"
#include "framework/windows/CCmdTarget.h"

class CArchive;
class CDocTemplate;
class CException;
class CFile;
class CFileException;
class CFrameWnd;
class CView;

class CDocument : public CCmdTarget {
  DECLARE_DYNAMIC(CDocument)
  DECLARE_MESSAGE_MAP()

 public:
  CDocument();
  // Disconnects the views and leaves the template's list.
  ~CDocument() override;

  const CString& GetTitle() const { return m_strTitle; }
  virtual void SetTitle(LPCSTR lpszTitle);
  const CString& GetPathName() const { return m_strPathName; }
  // Stores the full path and takes the file's title as the document's
  // title; with bAddToMRU the path joins the recent-file list. Throws a
  // CFileException (badPath) for a path of 260 characters or more or one
  // that cannot be made absolute.
  virtual void SetPathName(LPCSTR lpszPathName, BOOL bAddToMRU = TRUE);
  CDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
  virtual BOOL IsModified() { return m_bModified; }
  virtual void SetModifiedFlag(BOOL bModified = TRUE) { m_bModified = bModified; }

  // ---- Views ----
  void AddView(CView* pView);
  void RemoveView(CView* pView);
  virtual POSITION GetFirstViewPosition() const { return m_viewList.GetHeadPosition(); }
  // The view at rPosition (which advances); null at the end.
  virtual CView* GetNextView(POSITION& rPosition) const;
  // Closes the document when the last view went and auto-delete is set;
  // otherwise renumbers its frames.
  virtual void OnChangedViewList();
  void UpdateAllViews(CView* pSender, LPARAM lHint = 0, CObject* pHint = nullptr);
  void SendInitialUpdate();
  // Every view leaves the list with its document pointer cleared.
  void DisconnectViews();

  // ---- Life of the document ----
  virtual void DeleteContents() {}
  virtual BOOL OnNewDocument();
  // Reads the file through an archive (Serialize is not called for an empty
  // file); a failure is reported and leaves the document emptied.
  virtual BOOL OnOpenDocument(LPCSTR lpszPathName);
  // FALSE here: document classes that save override it.
  virtual BOOL OnSaveDocument(LPCSTR lpszPathName);
  // Destroys every frame that shows the document, empties it and, with
  // auto-delete set, deletes it.
  virtual void OnCloseDocument();
  virtual void ReportSaveLoadException(LPCSTR lpszPathName, CException* e, BOOL bSaving, UINT nIDPDefault);
  // A mirror file (safe saving) opened with the flags; null on failure.
  virtual CFile* GetFile(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError);
  // Aborts or closes the file, then deletes it.
  virtual void ReleaseFile(CFile* pFile, BOOL bAbort);
  // TRUE when the document shows in more than one frame; else SaveModified.
  virtual BOOL CanCloseFrame(CFrameWnd* pFrame);
  // Asks whether to save changes: FALSE when the user cancels or the save
  // fails; TRUE otherwise (No keeps the changes unsaved).
  virtual BOOL SaveModified();
  virtual void PreCloseFrame(CFrameWnd*) {}
  // Saves under lpszPathName, or asks for the file when it is null or
  // empty; with bReplace the document takes the new path.
  virtual BOOL DoSave(LPCSTR lpszPathName, BOOL bReplace = TRUE);
  // Saves under the document's path, or asks for a new file when that one
  // cannot be written.
  virtual BOOL DoFileSave();
  // Numbers the frames showing the document (0 when there is only one) and
  // updates their titles.
  virtual void UpdateFrameCounts();
  virtual HMENU GetDefaultMenu() { return nullptr; }
  virtual HACCEL GetDefaultAccelerator() { return nullptr; }
  virtual void OnIdle() {}
  virtual void OnFinalRelease() { OnCloseDocument(); }

  BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) override;

  void OnFileClose();
  void OnFileSave();
  void OnFileSaveAs();

  CString m_strTitle;
  CString m_strPathName;
  CDocTemplate* m_pDocTemplate = nullptr;
  CPtrList m_viewList;
  BOOL m_bModified = FALSE;
  BOOL m_bAutoDelete = TRUE;

 private:
  // The file prompt of DoSave: newName is proposed; FALSE when cancelled.
  BOOL PromptForSaveName(CString& newName, BOOL bReplace);
};

// The message of a file that could not be read or written, by its cause: an
// archive's damaged contents, a missing file or folder, denied access, a
// full disk, else string nIDPDefault, with the file's title; nothing for a
// user exception. CDocument::ReportSaveLoadException shows it; printing
// into a file shows it too.
void AfxReportSaveLoadFailure(LPCSTR lpszPathName, CException* e, BOOL bSaving, UINT nIDPDefault);

// Shows the busy cursor for the lifetime of the object.
class CWaitCursor {
 public:
  CWaitCursor();
  ~CWaitCursor();
  CWaitCursor(const CWaitCursor&) = delete;
  CWaitCursor& operator=(const CWaitCursor&) = delete;
};
