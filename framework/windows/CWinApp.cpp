/*
 * Carries the application from start-up to exit. The constructor registers the object in the
 * module state, where AfxWinMain finds it and runs InitApplication, InitInstance and Run in that
 * order. InitInstance installs the event handlers and the idle timer. Open-documents and quit
 * events arrive in static functions, which find the object through their refcon or through
 * AfxGetApp. A quit request saves, runs ExitInstance and closes the documents before it ends the
 * event loop.
 */
#include "framework/windows/CWinApp.h"

#include "framework/windows/CCursor.h"
#include "framework/windows/CNamedPixMapCursor.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/foundation/AfxMessageBox.h"
#include "framework/foundation/CConverter.h"
#include "framework/drawing/CDC.h"
#include "framework/windows/CDocManager.h"
#include "framework/windows/CRecentFileList.h"
#include "framework/windows/CDocTemplate.h"
#include "framework/windows/CFontDialog.h"
#include "framework/windows/CWnd.h"
#include "framework/windows/Win32Messages.h"
#include "framework/windows/Win32Windows.h"
#include "platform/windows/Application.h"
#include "platform/events/EventTarget.h"
#include "platform/windows/Window.h"

IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

BEGIN_MESSAGE_MAP(CWinApp, CWinThread)
  ON_COMMAND(ID_APP_EXIT, OnAppExit)
  ON_UPDATE_COMMAND_UI(ID_FILE_MRU_FILE1, OnUpdateRecentFileMenu)
  {WM_COMMAND, CN_COMMAND, UINT(ID_FILE_MRU_FILE1), UINT(ID_FILE_MRU_FILE16), AfxSigCmd_EX,
   AFX_PMSG_CAST(BOOL (CCmdTarget::*)(UINT), &ThisClass::OnOpenRecentFile)},
  ON_MAC_EVENT(WM_MAC_MESSAGERECEIVED)
  ON_MAC_EVENT(WM_MAC_APPACTIVATED)
END_MESSAGE_MAP()

namespace {
// The copy comes from malloc, so its owner must release it with free, not delete. Null stays null.
char* copyText(LPCSTR s) {
  if (!s) return nullptr;
  char* c = static_cast<char*>(std::malloc(std::strlen(s) + 1));
  std::strcpy(c, s);
  return c;
}

// The message box hook is a plain function, so it looks the application up on each call and
// reaches an overridden DoMessageBox. Without an application the default box gets no title.
int routeMessageBox(LPCSTR text, UINT type, UINT help) {
  CWinApp* app = AfxGetApp();
  return app ? app->DoMessageBox(text, type, help) : AfxDefaultDoMessageBox(text, type, help, nullptr);
}
}  // namespace

CWinApp::CWinApp(LPCSTR lpszAppName) : m_pszAppName(copyText(lpszAppName)), m_nCmdShow(0) {
  AfxGetModuleState()->m_pCurrentWinApp = this;
  AfxSetDoMessageBoxHandler(routeMessageBox);
}

CWinApp::~CWinApp() {
  AFX_MODULE_STATE* state = AfxGetModuleState();
  // Only the registered object clears the registration, so destroying another one leaves the
  // current application and its message box hook in place.
  if (state->m_pCurrentWinApp == this) {
    state->m_pCurrentWinApp = nullptr;
    AfxSetDoMessageBoxHandler(nullptr);
  }
  // Handlers go before the members are deleted, so that no event reaches a half-destroyed object.
  CWinApp::RemoveHandlers();
  delete m_pDocManager;
  delete m_pRecentFileList;
  std::free(m_pszAppName);
  CCursor::FreeCursors();
  CNamedPixMapCursor::CleanUp();
  CConverter::CleanUp();
}

BOOL CWinApp::InitApplication() {
  // Document templates registered during static initialisation join the
  // document manager here.
  if (m_pDocManager == nullptr && CDocManager::pStaticDocManager != nullptr) {
    // Ownership moves to the application; clearing the static pointer leaves one owner to delete
    // the manager.
    m_pDocManager = CDocManager::pStaticDocManager;
    CDocManager::pStaticDocManager = nullptr;
  }
  if (m_pDocManager != nullptr)
    m_pDocManager->AddDocTemplate(nullptr);
  else
    CDocManager::bStaticInit = FALSE;
  LoadSysPolicies();
  return TRUE;
}

BOOL CWinApp::InitInstance() {
  // The program title replaces the name given to the constructor, and DoMessageBox uses it as its
  // title from here on.
  std::free(m_pszAppName);
  m_pszAppName = copyText(AfxGetProgramTitle());
  InstallHandlers();
  // FALSE means only that the idle timer failed; the handlers are installed by then.
  return InstallIdleTimer();
}

int CWinApp::Run() {
  CWnd* main = AfxGetMainWnd();
  if (!main) main = m_pMainWnd;
  if (!main) {
    // With no main window there is nothing to wait for, so the loop is never entered through
    // CWinThread::Run.
    plat::EventLoop::quitApplicationEventLoop();
    return 0;
  }
  // Closing the main window through the window manager is a quit request.
  if (plat::Window* w = plat::Window::fromHandle(PlatHandle(main->m_hWindow))) w->setQuitsOnClose(true);
  return CWinThread::Run();
}

// Counts up to 0 run the base work and each template's idle work and return TRUE to ask for
// another round. Count 1 runs the base work once more, and higher counts do nothing; both return
// FALSE.
BOOL CWinApp::OnIdle(LONG lCount) {
  if (lCount <= 0) {
    CWinThread::OnIdle(lCount);
    if (m_pDocManager != nullptr)
      for (POSITION pos = m_pDocManager->GetFirstDocTemplatePosition(); pos != nullptr;)
        m_pDocManager->GetNextDocTemplate(pos)->OnIdle();
    return TRUE;
  }
  if (lCount == 1) CWinThread::OnIdle(1);
  return FALSE;
}

int CWinApp::ExitInstance() {
  RemoveHandlers();
  SaveStdProfileSettings();
  return 0;
}

void CWinApp::InstallHandlers() {
  CCmdTarget::InstallHandlers();
  InstallEventHandlers(plat::EventTarget::application(), true);
  // The flag lets InstallHandlers run again without registering the open-documents handler twice.
  if (!m_odocInstalled) {
    plat::installAppleEventHandler(plat::kCoreEventClass, plat::kAEOpenDocuments, MacOnOpenDocumentsAppleEvent,
                                   reinterpret_cast<intptr_t>(this));
    m_odocInstalled = true;
  }
}

// The open-documents handler holds a raw pointer to this object as its refcon, so it must be
// removed before the object dies.
void CWinApp::RemoveHandlers() {
  CCmdTarget::RemoveHandlers();
  if (m_odocInstalled) {
    plat::removeAppleEventHandler(plat::kCoreEventClass, plat::kAEOpenDocuments, MacOnOpenDocumentsAppleEvent);
    m_odocInstalled = false;
  }
}


int CWinApp::DoMessageBox(LPCSTR lpszPrompt, UINT nType, UINT nIDPrompt) {
  return AfxDefaultDoMessageBox(lpszPrompt, nType, nIDPrompt, m_pszAppName);
}

void CWinApp::OnAppExit() { plat::EventLoop::quitApplicationEventLoop(); }

void CWinApp::OnAppActivated() {
  SetHandlerResult(false);
  // A font dialog waiting on its panel shows the panel again in front.
  CFontDialog::ReEnterModalLoop();
}

void CWinApp::HideApplication() {
  CWnd* main = AfxGetMainWnd();
  if (!main) main = m_pMainWnd;
  if (!main) return;
  main->ShowWindow(SW_HIDE);
  main->ShowOwnedPopups(FALSE);
  // The flags keep position and size, so the zeros are ignored; only the stacking order changes,
  // without activating the window.
  main->SetWindowPos(&CWnd::wndBottom, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

// One shared bit is enough: policies 6 with mask 12 give 1, with mask 1 they give 0.
BOOL CWinApp::GetSysPolicyValue(DWORD dwMask, BOOL* pOut) const {
  if (!pOut) return FALSE;
  *pOut = (m_dwPolicies & dwMask) ? 1 : 0;
  return TRUE;
}

BOOL CWinApp::CreatePrinterDC(CDC& dc) {
  // The new context is made before the old one is deleted, so on failure dc keeps what it had.
  HDC hdc = AfxCreateDC(nullptr, nullptr);
  if (!hdc) return FALSE;
  dc.DeleteDC();
  dc.Attach(hdc);
  return TRUE;
}

LRESULT CWinApp::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  CWinMessage msg(nullptr, message, wParam, lParam);
  return DispatchMessage(&msg);
}

int32_t CWinApp::MacOnOpenDocumentsAppleEvent(const plat::AppleEvent& event, plat::AppleEvent*, intptr_t refcon) {
  CWinApp* app = reinterpret_cast<CWinApp*>(refcon);
  long count = 0;
  int32_t err = event.countItems(&count);
  if (err) return err;
  // Apple event items count from 1. A path that cannot be read ends the loop with its error, but
  // files before it have already been opened.
  for (long i = 1; i <= count; ++i) {
    // Paths of any length reach the application, which refuses what it
    // cannot open with a message; the other files still open.
    std::string path;
    err = event.getNthPath(i, &path);
    if (err) return err;
    // The text lives only for this round of the loop, so an override that keeps the path must copy
    // it.
    app->OpenDocumentFile(path.c_str());
  }
  return 0;
}

// Every way out returns 128, so the result does not tell whether the quit went ahead. It is
// ignored while the mouse locker is set.
int32_t CWinApp::QuitApplicationEventHandler(const plat::AppleEvent&, plat::AppleEvent*, intptr_t) {
  CWinApp* app = AfxGetApp();
  if (CCmdTarget::m_pMac_MouseLocker || !app) return 128;
  // Saving comes first because it can still stop the quit; after it, settings are saved and
  // documents closed without a way back.
  if (!app->SaveAllModified()) return 128;
  app->ExitInstance();
  app->CloseAllDocuments(FALSE);
  plat::EventLoop::quitApplicationEventLoop();
  return 128;
}

int AfxWinMain(int argc, char** argv) {
  CWinApp* app = AfxGetApp();
  if (!plat::initializeApplication(&argc, &argv)) {
    // Without a display no window can show: say so and fail, rather than
    // run unseen and end as if all went well.
    const char* display = std::getenv("DISPLAY");
    // Messages name the program by its last path part: "/usr/bin/app" gives "app", and a name
    // without a slash is used whole.
    const char* slash = argc > 0 && argv[0] ? std::strrchr(argv[0], '/') : nullptr;
    std::fprintf(stderr, "%s: cannot open the display '%s'\n",
                 slash ? slash + 1 : (argc > 0 && argv[0] ? argv[0] : "orkenna"), display ? display : "");
    return 1;
  }
  // The refcon is 0 because the handler looks the application up itself when the request comes.
  plat::installAppleEventHandler(plat::kCoreEventClass, plat::kAEQuitApplication,
                                 CWinApp::QuitApplicationEventHandler, 0);
  // A refusal by InitApplication ends the process with status 0, without a message from here.
  if (app && !app->InitApplication()) return 0;
  if (app) {
    // A start-up that fails without making a main window has nothing to
    // run: the event loop quits at once, and the process says it failed
    // rather than end as if the user had quit. A start-up that fails after
    // its main window exists (an idle timer that could not be installed)
    // runs on as before.
    const bool started = app->InitInstance();
    // This is noted before Run, since the main window may be gone once the event loop has ended.
    const bool mainWindow = AfxGetMainWnd() != nullptr || app->m_pMainWnd != nullptr;
    app->Run();
    if (!started && !mainWindow) {
      std::fprintf(stderr, "%s: the application could not start\n", app->m_pszAppName ? app->m_pszAppName : "orkenna");
      return 1;
    }
  }
  return 0;
}
