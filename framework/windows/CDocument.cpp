#include "framework/windows/CDocument.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "framework/foundation/AfxMessageBox.h"
#include "framework/foundation/CArchive.h"
#include "framework/foundation/CArchiveException.h"
#include "framework/foundation/CFileException.h"
#include "framework/foundation/CMirrorFile.h"
#include "framework/foundation/Win32Files.h"
#include "framework/foundation/Win32Resources.h"
#include "framework/windows/CDocTemplate.h"
#include "framework/windows/CWinApp.h"
#include "platform/files/FileSystem.h"

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

BEGIN_MESSAGE_MAP(CDocument, CCmdTarget)
  ON_COMMAND(ID_FILE_CLOSE, OnFileClose)
  ON_COMMAND(ID_FILE_SAVE, OnFileSave)
  ON_COMMAND(ID_FILE_SAVE_AS, OnFileSaveAs)
END_MESSAGE_MAP()

namespace {
const UINT kIdSaveAsTitle = 61441;
const UINT kIdSaveCopyTitle = 61444;
const UINT kIdUntitled = 61443;
const UINT kIdSaveChanges = 61699;
const UINT kIdFailedToOpen = 61697;
const UINT kIdInvalidFormat = 61728;
const UINT kIdFileNotFound = 61729;
const UINT kIdDiskFull = 61730;
const UINT kIdAccessDeniedReading = 61731;
const UINT kIdAccessDeniedWriting = 61732;
const UINT kDocumentMaxPath = 260;
const UINT kOpenForReading = 0x20;  // read, share-deny-write
const DWORD kSavePromptFlags = 0x804;
const DWORD kReadOnlyAttribute = 1;
const UINT kMaxPromptLength = 255;

CString FileTitleOf(LPCSTR lpszPath) {
  char title[kDocumentMaxPath] = {};
  if (lpszPath != nullptr) AfxGetFileTitle(lpszPath, title, kDocumentMaxPath);
  return CString(title);
}

// Whether anything (even a dangling link or an unreadable file) is at the path.
bool FileExists(LPCSTR lpszPath) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(lpszPath, ec));
}

// A file (links followed) that is there but may not be written.
bool IsReadOnlyFile(LPCSTR lpszPath) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::status(lpszPath, ec)) && !plat::IsWritable(lpszPath);
}

// The file a document is saved through. A save to a path where no file is
// yet first makes an empty file there, so that the mirror writes the new
// contents beside it and puts them in its place only when they are
// complete; when the save fails or is abandoned, the empty file it made
// goes again. A failed save thus never leaves a partly written file, also
// where the program chose the path itself (autosave, exports).
class CDocumentSaveFile : public CMirrorFile {
 public:
  ~CDocumentSaveFile() override {
    if (!m_strTempPath.IsEmpty()) CMirrorFile::Abort();
    RemoveMadeFile();
  }
  BOOL Open(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError = nullptr) override {
    RemoveMadeFile();
    if ((nOpenFlags & modeCreate) && !(nOpenFlags & modeNoTruncate) && lpszFileName != nullptr &&
        !FileExists(lpszFileName)) {
      CFile made;
      if (!made.Open(lpszFileName, modeCreate | modeNoTruncate | modeWrite, pError)) return FALSE;
      m_strMadeFile = made.GetFilePath();
      made.Close();
    }
    if (CMirrorFile::Open(lpszFileName, nOpenFlags, pError)) return TRUE;
    RemoveMadeFile();
    return FALSE;
  }
  void Close() override {
    try {
      CMirrorFile::Close();
    } catch (...) {
      RemoveMadeFile();
      throw;
    }
    m_strMadeFile.Empty();
  }
  void Abort() override {
    CMirrorFile::Abort();
    RemoveMadeFile();
  }

 private:
  // Removes the empty file this save made, unless something else has been
  // put there since.
  void RemoveMadeFile() {
    if (m_strMadeFile.IsEmpty()) return;
    plat::FileInfo info;
    if (plat::GetFileInfo(m_strMadeFile, info) && info.size == 0) plat::RemoveFileOrEmptyFolder(m_strMadeFile);
    m_strMadeFile.Empty();
  }
  CString m_strMadeFile;  // the empty file made for a new path; empty when none
};
}  // namespace

CDocument::CDocument() {}

CDocument::~CDocument() {
  DisconnectViews();
  if (m_pDocTemplate != nullptr) m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetTitle(LPCSTR lpszTitle) {
  m_strTitle = lpszTitle;
  UpdateFrameCounts();
}

void CDocument::SetPathName(LPCSTR lpszPathName, BOOL bAddToMRU) {
  char full[kDocumentMaxPath];
  if (lpszPathName == nullptr || std::strlen(lpszPathName) >= kDocumentMaxPath || !AfxFullPath(full, lpszPathName))
    AfxThrowFileException(CFileException::badPath, -1, lpszPathName);
  m_strPathName = full;
  SetTitle(FileTitleOf(full));
  if (bAddToMRU)
    if (CWinApp* app = AfxGetApp()) app->AddToRecentFileList(m_strPathName);
}

BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  return m_pDocTemplate != nullptr && m_pDocTemplate->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CDocument::OnNewDocument() {
  DeleteContents();
  m_strPathName.Empty();
  SetModifiedFlag(FALSE);
  return TRUE;
}

CFile* CDocument::GetFile(LPCSTR lpszFileName, UINT nOpenFlags, CFileException* pError) {
  CMirrorFile* pFile = new CDocumentSaveFile;
  if (!pFile->Open(lpszFileName, nOpenFlags, pError)) {
    delete pFile;
    return nullptr;
  }
  return pFile;
}

void CDocument::ReleaseFile(CFile* pFile, BOOL bAbort) {
  if (bAbort) {
    pFile->Abort();
  } else {
    // A failed close still lets go of the file object before passing on.
    try {
      pFile->Close();
    } catch (...) {
      delete pFile;
      throw;
    }
  }
  delete pFile;
}

BOOL CDocument::OnOpenDocument(LPCSTR lpszPathName) {
  CFileException fileError;
  CFile* pFile = GetFile(lpszPathName, kOpenForReading, &fileError);
  if (pFile == nullptr) {
    ReportSaveLoadException(lpszPathName, &fileError, FALSE, kIdFailedToOpen);
    return FALSE;
  }
  DeleteContents();
  SetModifiedFlag(TRUE);
  BOOL bLoaded = TRUE;
  TRY {
    CArchive loadArchive(pFile, CArchive::load | CArchive::bNoFlushOnDelete, 4096);
    loadArchive.m_pDocument = this;
    loadArchive.m_bForceFlat = FALSE;
    CWaitCursor wait;
    if (pFile->GetLength() != 0) Serialize(loadArchive);
    loadArchive.Close();
    CFile* pDone = pFile;
    pFile = nullptr;
    ReleaseFile(pDone, FALSE);
  }
  CATCH_ALL(e) {
    if (pFile != nullptr) ReleaseFile(pFile, TRUE);
    DeleteContents();
    TRY {
      ReportSaveLoadException(lpszPathName, e, FALSE, kIdFailedToOpen);
    }
    END_TRY
    bLoaded = FALSE;
  }
  END_CATCH_ALL
  if (!bLoaded) return FALSE;
  SetModifiedFlag(FALSE);
  return TRUE;
}

BOOL CDocument::OnSaveDocument(LPCSTR) { return FALSE; }

BOOL CDocument::PromptForSaveName(CString& newName, BOOL bReplace) {
  CDocTemplate* pTemplate = m_pDocTemplate;
  if (bReplace && newName.IsEmpty()) {
    newName = m_strTitle;
    // A title such as "Score: part 1" or "a/b" is cut before the first
    // character that cannot stand in a file name.
    const int cut = newName.FindOneOf(":/\\");
    if (cut != -1) newName = newName.Left(cut);
    CString strExt;
    if (pTemplate != nullptr && pTemplate->GetDocString(strExt, CDocTemplate::filterExt) && !strExt.IsEmpty()) {
      const int semicolon = strExt.Find(';');
      if (semicolon != -1) strExt = strExt.Left(semicolon);
      newName += strExt;
    }
  }
  CWinApp* app = AfxGetApp();
  return app != nullptr &&
         app->DoPromptFileName(newName, bReplace ? kIdSaveAsTitle : kIdSaveCopyTitle, kSavePromptFlags, FALSE,
                               pTemplate);
}

BOOL CDocument::DoSave(LPCSTR lpszPathName, BOOL bReplace) {
  CString newName = lpszPathName;
  if (newName.IsEmpty()) {
    newName = m_strPathName;
    if (!PromptForSaveName(newName, bReplace)) return FALSE;
  }
  // A file the user may not write is not replaced by a new one of the
  // saver's own: the mirror's rename would succeed in a writable folder.
  if (IsReadOnlyFile(newName)) {
    CFileException readOnly(CFileException::accessDenied, EACCES, newName);
    ReportSaveLoadException(newName, &readOnly, TRUE, kIdAccessDeniedWriting);
    return FALSE;
  }
  // Only a file this save creates may be removed when the save fails: a
  // file that was there before stays as it was (the mirror file of GetFile
  // never touches it unless the save completes).
  const bool existedBefore = FileExists(newName);
  {
    CWaitCursor wait;
    if (!OnSaveDocument(newName)) {
      if (lpszPathName == nullptr && !existedBefore) {
        TRY {
          CFile::Remove(newName);
        }
        END_TRY
      }
      return FALSE;
    }
  }
  if (bReplace) SetPathName(newName, TRUE);
  return TRUE;
}

BOOL CDocument::DoFileSave() {
  if (GetFileAttributesA(m_strPathName) & kReadOnlyAttribute) {
    // The file cannot be written (or is gone): ask for a new one, proposing
    // its bare name.
    const int slash = m_strPathName.ReverseFind('/');
    if (slash != -1) m_strPathName = m_strPathName.Mid(slash + 1);
    return DoSave(nullptr, TRUE);
  }
  return DoSave(m_strPathName, TRUE);
}

BOOL CDocument::SaveModified() {
  if (!IsModified()) return TRUE;
  CString name;
  if (!m_strPathName.IsEmpty())
    name = FileTitleOf(m_strPathName);
  else
    name = m_strTitle;
  if (name.IsEmpty()) name.LoadString(kIdUntitled);
  CString prompt;
  AfxFormatString1(prompt, kIdSaveChanges, name);
  switch (AfxMessageBox(prompt, MB_YESNOCANCEL, kIdSaveChanges)) {
    case IDCANCEL:
      return FALSE;
    case IDYES:
      return DoFileSave();
    default:
      return TRUE;
  }
}

void AfxReportSaveLoadFailure(LPCSTR lpszPathName, CException* e, BOOL bSaving, UINT nIDPDefault) {
  UINT nIDP = nIDPDefault;
  UINT nHelpContext = nIDPDefault;
  CString prompt;
  if (e != nullptr) {
    if (e->IsKindOf(RUNTIME_CLASS(CUserException))) return;
    if (e->IsKindOf(RUNTIME_CLASS(CArchiveException))) {
      switch (static_cast<CArchiveException*>(e)->m_nCause) {
        case CArchiveException::endOfFile:
        case CArchiveException::badIndex:
        case CArchiveException::badClass:
        case CArchiveException::badSchema:
          nIDP = kIdInvalidFormat;
          break;
        default:
          break;
      }
    } else if (e->IsKindOf(RUNTIME_CLASS(CFileException))) {
      CFileException* fe = static_cast<CFileException*>(e);
      if (fe->m_strPath.IsEmpty()) fe->m_strPath = lpszPathName;
      char text[kMaxPromptLength + 1] = {};
      if (fe->GetErrorMessage(text, sizeof text, &nHelpContext)) prompt = text;
      if (prompt.IsEmpty()) {
        switch (fe->m_nCause) {
          case CFileException::accessDenied:
            nIDP = bSaving ? kIdAccessDeniedWriting : kIdAccessDeniedReading;
            break;
          case CFileException::diskFull:
            nIDP = kIdDiskFull;
            break;
          case CFileException::fileNotFound:
          case CFileException::badPath:
            nIDP = kIdFileNotFound;
            break;
          default:
            break;
        }
      }
    }
  }
  if (prompt.IsEmpty()) AfxFormatString1(prompt, nIDP, FileTitleOf(lpszPathName));
  AfxMessageBox(prompt, MB_ICONEXCLAMATION, nHelpContext);
}

void CDocument::ReportSaveLoadException(LPCSTR lpszPathName, CException* e, BOOL bSaving, UINT nIDPDefault) {
  AfxReportSaveLoadFailure(lpszPathName, e, bSaving, nIDPDefault);
}

void CDocument::OnFileClose() {
  if (SaveModified()) OnCloseDocument();
}

void CDocument::OnFileSave() { DoFileSave(); }

void CDocument::OnFileSaveAs() { DoSave(nullptr, TRUE); }

CWaitCursor::CWaitCursor() {
  if (CWinApp* app = AfxGetApp()) app->BeginWaitCursor();
}

CWaitCursor::~CWaitCursor() {
  if (CWinApp* app = AfxGetApp()) app->EndWaitCursor();
}
