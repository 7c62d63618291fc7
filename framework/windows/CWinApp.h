// CWinApp: the one application object. It registers itself in the module
// state, installs its map on the application's event target (commands,
// posted messages, activation), the open-documents and quit handlers and the
// idle timer, runs the event loop while a main window exists, and answers the
// quit request unless a modal loop runs or the user cancels.
#pragma once

#include "framework/windows/CWinThread.h"
#include "platform/AppleEvents.h"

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

  // Opens a document; without a document manager nothing opens (null).
  virtual CObject* OpenDocumentFile(LPCSTR lpszFileName);
  // Asks to save modified documents; FALSE when the user cancelled.
  virtual BOOL SaveAllModified();
  virtual void CloseAllDocuments(BOOL bEndSession);
  virtual int DoMessageBox(LPCSTR lpszPrompt, UINT nType, UINT nIDPrompt);
  virtual void OnAppExit();
  virtual void OnAppActivated();

  // Builds a message with no window and dispatches it (commands take the
  // command route).
  LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

  static int32_t MacOnOpenDocumentsAppleEvent(const plat::AppleEvent& event, plat::AppleEvent* reply, intptr_t refcon);
  static int32_t QuitApplicationEventHandler(const plat::AppleEvent& event, plat::AppleEvent* reply, intptr_t refcon);

  char* m_pszAppName;
  int m_nCmdShow;

 private:
  bool m_odocInstalled = false;
};

// The body of the program's main: installs the quit handler, runs
// InitApplication, InitInstance and Run of the application object. The
// arguments are the desktop's (file paths become one open-documents event).
int AfxWinMain(int argc, char** argv);
