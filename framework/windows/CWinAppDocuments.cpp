// CWinApp: what it forwards to the document manager, the recent-file list in
// the profile, and the start-up request of the command line.
#include "framework/foundation/AfxMessageBox.h"
#include "framework/foundation/CException.h"
#include "framework/windows/CCmdUI.h"
#include "framework/windows/CCommandLineInfo.h"
#include "framework/windows/CDocManager.h"
#include "framework/windows/CDocTemplate.h"
#include "framework/windows/CDocument.h"
#include "framework/windows/CRecentFileList.h"
#include "framework/windows/CWinApp.h"
#include "framework/windows/CWnd.h"

namespace {
const UINT kIdUnregistered = 61707;
const UINT kIdUnregisterFailed = 61708;
const char kRecentFileSection[] = "Recent File List";
const char kRecentFileEntry[] = "File%d";
const int kRecentFileDisplayLength = 30;
const char kSettingsSection[] = "Settings";
const char kPreviewPagesEntry[] = "PreviewPages";
}  // namespace

// Null stands for failure as well as for a missing document manager; OnOpenRecentFile then drops
// the list entry and ProcessShellCommand returns FALSE.
CDocument* CWinApp::OpenDocumentFile(LPCSTR lpszFileName) {
  return m_pDocManager != nullptr ? m_pDocManager->OpenDocumentFile(lpszFileName) : nullptr;
}

// Without a manager no document can be unsaved, so TRUE lets the caller go on.
BOOL CWinApp::SaveAllModified() { return m_pDocManager == nullptr || m_pDocManager->SaveAllModified(); }

void CWinApp::CloseAllDocuments(BOOL bEndSession) {
  if (m_pDocManager != nullptr) m_pDocManager->CloseAllDocuments(bEndSession);
}

// The manager is made on first use. Until then m_pDocManager is null and the forwarding methods
// give neutral answers: null, 0, FALSE or no action.
void CWinApp::AddDocTemplate(CDocTemplate* pTemplate) {
  if (m_pDocManager == nullptr) m_pDocManager = new CDocManager;
  m_pDocManager->AddDocTemplate(pTemplate);
}

POSITION CWinApp::GetFirstDocTemplatePosition() const {
  return m_pDocManager != nullptr ? m_pDocManager->GetFirstDocTemplatePosition() : nullptr;
}

// Without a manager pos stays unchanged, so a loop has to start from GetFirstDocTemplatePosition,
// which gives null in that case.
CDocTemplate* CWinApp::GetNextDocTemplate(POSITION& pos) const {
  return m_pDocManager != nullptr ? m_pDocManager->GetNextDocTemplate(pos) : nullptr;
}

int CWinApp::GetOpenDocumentCount() { return m_pDocManager != nullptr ? m_pDocManager->GetOpenDocumentCount() : 0; }

BOOL CWinApp::DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                               CDocTemplate* pTemplate) {
  // A file prompt must work before any template is added, so this call too creates the manager.
  if (m_pDocManager == nullptr) m_pDocManager = new CDocManager;
  return m_pDocManager->DoPromptFileName(fileName, nIDSTitle, lFlags, bOpenFileDialog, pTemplate);
}

void CWinApp::RegisterShellFileTypes(BOOL bCompat) {
  if (m_pDocManager != nullptr) m_pDocManager->RegisterShellFileTypes(bCompat);
}

void CWinApp::UnregisterShellFileTypes() {
  if (m_pDocManager != nullptr) m_pDocManager->UnregisterShellFileTypes();
}

BOOL CWinApp::OnDDECommand(LPSTR lpszCommand) {
  return m_pDocManager != nullptr ? m_pDocManager->OnDDECommand(lpszCommand) : FALSE;
}

void CWinApp::OnFileNew() {
  if (m_pDocManager != nullptr) m_pDocManager->OnFileNew();
}

void CWinApp::OnFileOpen() {
  if (m_pDocManager != nullptr) m_pDocManager->OnFileOpen();
}

void CWinApp::AddToRecentFileList(LPCSTR lpszPathName) {
  if (m_pRecentFileList != nullptr) m_pRecentFileList->Add(lpszPathName);
}

void CWinApp::OnUpdateRecentFileMenu(CCmdUI* pCmdUI) {
  if (m_pRecentFileList == nullptr)
    pCmdUI->Enable(FALSE);
  else
    m_pRecentFileList->UpdateMenu(pCmdUI);
}

// Returns TRUE on every path: the command counts as handled even if nothing could be opened.
BOOL CWinApp::OnOpenRecentFile(UINT nID) {
  if (m_pRecentFileList == nullptr || nID < ID_FILE_MRU_FILE1) return TRUE;
  // The unsigned subtraction is why smaller IDs are turned away first, since they would wrap.
  // ID_FILE_MRU_FILE1 + 2 gives index 2, the third entry.
  const int nIndex = static_cast<int>(nID - ID_FILE_MRU_FILE1);
  // The command range covers 16 entries; the list may hold fewer.
  if (nIndex >= m_pRecentFileList->GetSize()) return TRUE;
  const CString path = (*m_pRecentFileList)[nIndex];
  if (path.IsEmpty()) return TRUE;
  // A path that no longer opens leaves the list, so the menu does not offer it again.
  if (OpenDocumentFile(path) == nullptr) m_pRecentFileList->Remove(nIndex);
  return TRUE;
}

void CWinApp::LoadStdProfileSettings(UINT nMaxMRU) {
  // With 0 no list is made and an existing one stays. While none exists, OnUpdateRecentFileMenu
  // disables the menu item.
  if (nMaxMRU > 0) {
    delete m_pRecentFileList;
    m_pRecentFileList = new CRecentFileList(0, kRecentFileSection, kRecentFileEntry, static_cast<int>(nMaxMRU),
                                            kRecentFileDisplayLength);
    m_pRecentFileList->ReadList();
  }
  // Reads 0 unless the registry key and application name are already set, so SetRegistryKey has to
  // come first.
  m_nNumPreviewPages = GetProfileInt(kSettingsSection, kPreviewPagesEntry, 0);
}

void CWinApp::SaveStdProfileSettings() {
  if (m_pRecentFileList != nullptr) m_pRecentFileList->WriteList();
  if (m_nNumPreviewPages != 0) WriteProfileInt(kSettingsSection, kPreviewPagesEntry, m_nNumPreviewPages);
}

// By the MFC convention, InitInstance goes on after TRUE and ends the program after FALSE.
BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& rCmdInfo) {
  switch (rCmdInfo.m_nShellCommand) {
    case CCommandLineInfo::FileNew:
      // The command route comes first so that a message map entry for ID_FILE_NEW can take over;
      // the direct call serves when nobody handled it.
      if (!OnCmdMsg(ID_FILE_NEW, 0, nullptr, nullptr)) OnFileNew();
      // OnFileNew returns nothing, so success is judged by whether a main window exists.
      return m_pMainWnd != nullptr;
    case CCommandLineInfo::FileOpen:
      return OpenDocumentFile(rCmdInfo.m_strFileName) != nullptr;
    case CCommandLineInfo::FilePrint:
    case CCommandLineInfo::FilePrintTo:
      // 0 is SW_HIDE. It must be set before the document opens, because opening may create and
      // show a frame.
      m_nCmdShow = 0;
      if (OpenDocumentFile(rCmdInfo.m_strFileName) == nullptr) return FALSE;
      // The print handler can read the command line here only during SendMessage, which returns
      // when it is done. The pointer is then cleared, as rCmdInfo belongs to the caller.
      m_pCmdInfo = &rCmdInfo;
      if (m_pMainWnd != nullptr) m_pMainWnd->SendMessage(WM_COMMAND, ID_FILE_PRINT_DIRECT);
      m_pCmdInfo = nullptr;
      return FALSE;
    case CCommandLineInfo::FileDDE:
      // The pending show command waits for the conversation that follows.
      m_nDDECmdShow = m_nCmdShow;
      m_nCmdShow = 0;
      return TRUE;
    case CCommandLineInfo::AppRegister:
    case CCommandLineInfo::AppUnregister: {
      if (rCmdInfo.m_nShellCommand == CCommandLineInfo::AppRegister) {
        Register();
      } else {
        const BOOL bUnregistered = Unregister();
        // An embedded run is started by another program, so the outcome is not shown to the user.
        if (!rCmdInfo.m_bRunEmbedded) AfxMessageBox(bUnregistered ? kIdUnregistered : kIdUnregisterFailed);
      }
      if (m_pCmdInfo == nullptr) {
        // Remembers that the application only registered itself; freed with
        // the application.
        static CCommandLineInfo registrationRecord;
        // Both registering and unregistering leave AppUnregister in the record.
        registrationRecord.m_nShellCommand = CCommandLineInfo::AppUnregister;
        m_pCmdInfo = &registrationRecord;
      }
      return FALSE;
    }
    default:
      return TRUE;
  }
}
