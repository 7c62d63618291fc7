// CWinApp: the one application object. It registers itself in the module
// state, installs its map on the application's event target (commands,
// posted messages, activation), the open-documents and quit handlers and the
// idle timer, runs the event loop while a main window exists, and answers the
// quit request unless a modal loop runs or the user cancels.
#pragma once

#include "framework/foundation/CPlex.h"
#include "framework/foundation/CString.h"
#include "framework/windows/CWinThread.h"
#include "platform/events/AppleEvents.h"

class CCmdUI;
class CCommandLineInfo;
class CDC;
class CDocManager;
class CDocument;
class CDocTemplate;
class CRecentFileList;

class CWinApp : public CWinThread {
  DECLARE_DYNAMIC(CWinApp)
  DECLARE_MESSAGE_MAP()

 public:
  explicit CWinApp(LPCSTR lpszAppName = nullptr);
  ~CWinApp() override;

  virtual BOOL InitApplication();
  BOOL InitInstance() override;
  int Run() override;
  BOOL OnIdle(LONG lCount) override;
  int ExitInstance() override;
  void InstallHandlers() override;
  void RemoveHandlers() override;

  // ---- Documents (CWinAppDocuments.cpp): forwarded to the document
  // manager, which the first AddDocTemplate makes ----
  // Opens a document; the base manager opens nothing (null): the
  // application overrides this to pick the template.
  virtual CDocument* OpenDocumentFile(LPCSTR lpszFileName);
  // Asks to save modified documents; FALSE when the user cancelled (TRUE
  // without a manager).
  virtual BOOL SaveAllModified();
  virtual void CloseAllDocuments(BOOL bEndSession);
  void AddDocTemplate(CDocTemplate* pTemplate);
  POSITION GetFirstDocTemplatePosition() const;
  CDocTemplate* GetNextDocTemplate(POSITION& pos) const;
  int GetOpenDocumentCount();
  BOOL DoPromptFileName(CString& fileName, UINT nIDSTitle, DWORD lFlags, BOOL bOpenFileDialog,
                        CDocTemplate* pTemplate);
  void RegisterShellFileTypes(BOOL bCompat = FALSE);
  void UnregisterShellFileTypes();
  virtual BOOL OnDDECommand(LPSTR lpszCommand);
  // The recent-file list: the path joins it (when there is a list).
  virtual void AddToRecentFileList(LPCSTR lpszPathName);
  virtual void OnUpdateRecentFileMenu(CCmdUI* pCmdUI);
  // Opens the recent file of the command (ID_FILE_MRU_FILE1 + index); an
  // entry that does not open leaves the list; an index past the list is
  // ignored. Always handled.
  virtual BOOL OnOpenRecentFile(UINT nID);
  // With a count above 0 a recent-file list of that many entries reads
  // itself from the profile; then the preview page count is read.
  void LoadStdProfileSettings(UINT nMaxMRU = 4);
  void SaveStdProfileSettings();
  // Carries out the start-up request of the command line.
  BOOL ProcessShellCommand(CCommandLineInfo& rCmdInfo);
  virtual int DoMessageBox(LPCSTR lpszPrompt, UINT nType, UINT nIDPrompt);
  virtual void OnAppExit();
  virtual void OnAppActivated();

  // Builds a message with no window and dispatches it (commands take the
  // command route).
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

  // Hides the main window and moves it behind the other windows.
  void HideApplication();
  // FALSE for a null pOut; else *pOut is 1 when m_dwPolicies shares a bit
  // with dwMask, 0 otherwise.
  BOOL GetSysPolicyValue(DWORD dwMask, BOOL* pOut) const;
  // A device context on the printer; FALSE when none can be made.
  BOOL CreatePrinterDC(CDC& dc);
  DWORD m_dwPolicies = 0;
  // The application's state word: the status bar puts the Go To target
  // (1 part, 2 page, 3 position) into bits 0x300 before posting Go To.
  DWORD m_dwStateWord = 0;

  // Members with nothing to do here, and their fixed results.
  virtual BOOL LoadSysPolicies() { return TRUE; }
  virtual BOOL Register() { return TRUE; }
  virtual BOOL Unregister() { return FALSE; }
  virtual HINSTANCE LoadAppLangResourceDLL() { return nullptr; }
  virtual void InitLibId() {}
  virtual void DoWaitCursor(int) {}
  virtual void WinHelp(DWORD_PTR, UINT = 1) {}
  virtual void HtmlHelp(DWORD_PTR, UINT = 0x000F) {}
  virtual void WinHelpInternal(DWORD_PTR, UINT = 1) {}
  // The document manager's New and Open (nothing without a manager).
  virtual void OnFileNew();
  virtual void OnFileOpen();
  virtual void OnContextHelp() {}
  virtual void OnHelp() {}
  virtual void OnHelpIndex() {}
  virtual void OnHelpFinder() {}
  virtual void OnHelpUsing() {}
  void ParseCommandLine(CCommandLineInfo&) {}
  BOOL GetPrinterDeviceDefaults(void*) { return FALSE; }
  BOOL DoPrintDialog(void*) { return FALSE; }
  LONG DelRegTree(HKEY, LPCSTR) { return 0; }
  void DevModeChange(LPSTR) {}
  void EnableModeless(BOOL) {}
  void EnableShellOpen() {}
  void UpdatePrinterSelection(BOOL) {}
  void SelectPrinter(HGLOBAL, HGLOBAL, BOOL = TRUE) {}

  static int32_t MacOnOpenDocumentsAppleEvent(const plat::AppleEvent& event, plat::AppleEvent* reply, intptr_t refcon);
  static int32_t QuitApplicationEventHandler(const plat::AppleEvent& event, plat::AppleEvent* reply, intptr_t refcon);

  // The application's profile (CWinAppProfile.cpp): values kept in the
  // preferences domain "com." + registry key + "." + application name, one
  // dictionary per section. Until both are set reads give their defaults and
  // writes fail.
  void SetRegistryKey(LPCSTR lpszRegistryKey);
  void SetRegistryKey(UINT nIDRegistryKey);
  int GetProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault);
  BOOL WriteProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nValue);
  CString GetProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault = nullptr);
  BOOL WriteProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszValue);
  BOOL GetProfileBinary(LPCSTR lpszSection, LPCSTR lpszEntry, LPBYTE* ppData, UINT* pBytes);
  BOOL WriteProfileBinary(LPCSTR lpszSection, LPCSTR lpszEntry, LPBYTE pData, UINT nBytes);
  CString m_strRegistryKey;  // empty until SetRegistryKey

  char* m_pszAppName;
  int m_nCmdShow;
  CDocManager* m_pDocManager = nullptr;          // owned
  CRecentFileList* m_pRecentFileList = nullptr;  // owned
  CCommandLineInfo* m_pCmdInfo = nullptr;        // the command line being processed
  int m_nNumPreviewPages = 0;

 private:
  bool m_odocInstalled = false;
  int m_nDDECmdShow = 0;  // the show command a shell conversation holds back
};

// The body of the program's main: installs the quit handler, runs
// InitApplication, InitInstance and Run of the application object. The
// arguments are the desktop's (file paths become one open-documents event).
int AfxWinMain(int argc, char** argv);

// Nothing to do here: the event loop ends through the quit request.
inline void AfxPostQuitMessage(int) {}
inline LONG AfxDelRegTreeHelper(HKEY, LPCSTR) { return 0; }
