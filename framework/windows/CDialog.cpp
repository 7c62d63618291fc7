// CDialog: loading, the modal run, the modeless form and the dialog list.
#include "framework/windows/CDialog.h"

#include "framework/windows/Win32Windows.h"

#include "framework/drawing/CFont.h"
#include "framework/foundation/AfxState.h"
#include "framework/windows/CFrameWnd.h"
#include "framework/windows/CWinApp.h"
#include "framework/windows/CWinThread.h"
#include "platform/events/EventLoop.h"
#include "platform/windows/DialogNib.h"
#include "platform/windows/Window.h"

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
  ON_COMMAND(IDOK, OnOKCommand)
  ON_COMMAND(IDCANCEL, OnCancelCommand)
  ON_MESSAGE(WM_COMMANDHELP, OnCommandHelp)
  ON_MESSAGE(WM_HELPHITTEST, OnHelpHitTest)
  ON_MESSAGE(WM_INITDIALOG, HandleInitDialog)
  ON_MESSAGE(WM_SETFONT, HandleSetFont)
  ON_WM_PAINT()
END_MESSAGE_MAP()

CDialog* CDialog::sm_pFirstDialog = nullptr;

CDialog::CDialog() { AddDialog(); }

// The ID travels as a pointer value below 0x10000, the Win32 way of passing a number where a name
// is expected. m_nIDHelp keeps it as a number, which DoModal uses to choose the layout.
CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_nIDHelp(nIDTemplate), m_lpszTemplateName(reinterpret_cast<LPCSTR>(uintptr_t(nIDTemplate & 0xFFFF))) {
  m_pParent = pParentWnd;
  AddDialog();
}

CDialog::CDialog(LPCSTR lpszTemplateName, CWnd* pParentWnd) : m_lpszTemplateName(lpszTemplateName) {
  // A pointer value this small is an ID and not a string, so it is copied and never dereferenced.
  // A real name leaves m_nIDHelp at 0.
  if (reinterpret_cast<uintptr_t>(lpszTemplateName) < 0x10000)
    m_nIDHelp = UINT(reinterpret_cast<uintptr_t>(lpszTemplateName) & 0xFFFF);
  m_pParent = pParentWnd;
  AddDialog();
}

CDialog::~CDialog() {
  RemoveDialog();
  if (m_hWnd) CWnd::DestroyWindow();
}

void CDialog::AddDialog() {
  // Walking the links themselves, and not the dialogs, lets an empty list and a filled one share
  // the same code: the first null link found is either the head or the last dialog's next pointer.
  CDialog** link = &sm_pFirstDialog;
  while (*link) link = &(*link)->m_pNextDialog;
  *link = this;
  m_pNextDialog = nullptr;
}

void CDialog::RemoveDialog() {
  for (CDialog** link = &sm_pFirstDialog; *link; link = &(*link)->m_pNextDialog)
    if (*link == this) {
      *link = m_pNextDialog;
      break;
    }
}

BOOL CDialog::LoadDialogWindow(UINT nID) {
  auto nib = plat::DialogNib::open("d" + std::to_string(nID));
  plat::Window* window = nib ? nib->createWindow(std::to_string(nID)) : nullptr;
  if (!window) return FALSE;
  // The dialog is itself a window, so both handles are the same and there is no view handle.
  // Owning the handle makes this object responsible for the window until EndDialog gives it up.
  m_hWnd = m_hWindow = HandleOf(window->handle());
  m_hView = nullptr;
  m_bOwnsHandle = true;
  RememberPtrToProperty();
  return TRUE;
}

BOOL CDialog::Create(LPCSTR lpszTemplateName, CWnd* pParentWnd) {
  m_lpszTemplateName = lpszTemplateName;
  const uintptr_t value = reinterpret_cast<uintptr_t>(lpszTemplateName);
  if (value < 0x10000 && m_nIDHelp == 0) m_nIDHelp = UINT(value & 0xFFFF);
  if (!LoadDialogWindow(UINT(value & 0xFFFF))) return FALSE;
  // The parent is set before OnInitDialog so that overrides can already use it.
  m_pParent = pParentWnd;
  OnInitDialog();
  return TRUE;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) {
  return Create(reinterpret_cast<LPCSTR>(uintptr_t(nIDTemplate)), pParentWnd);
}

INT_PTR CDialog::DoModal() {
  ReleaseCapture();
  // The mouse lock comes back on every way out, an exception included.
  struct LockGuard {
    // The previous lock is captured when guard is constructed, which must happen before the
    // assignment below it.
    CWnd* saved = CCmdTarget::m_pMac_MouseLocker;
    ~LockGuard() { CCmdTarget::m_pMac_MouseLocker = saved; }
  } guard;
  CCmdTarget::m_pMac_MouseLocker = this;
  if (!m_lpszTemplateName && !m_hDialogTemplate && !m_lpDialogTemplate) return IDCANCEL;
  // Reset on every run, so that a reused object cannot report the result of an earlier one.
  m_nDialogResult = IDCANCEL;
  if (!plat::Window::isValid(PlatHandle(m_hWnd)) && !LoadDialogWindow(m_nIDHelp)) return IDCANCEL;
  ::SetCursor(::LoadCursorA(nullptr, MAKEINTRESOURCE(32512)));  // the arrow
  // OnInitDialog may end the dialog itself, which disposes the window, so validity is tested again
  // before showing it. If loading the controls fails, EndDialog(-1) has run, the loop is skipped
  // and DoModal returns -1.
  if (OnInitDialog() || plat::Window::isValid(PlatHandle(m_hWnd))) {
    if (plat::Window::isValid(PlatHandle(m_hWnd))) {
      ShowWindow(SW_SHOW);
      plat::EventLoop::main()->runModal(this);
    }
  }
  DestroyWindow();
  return m_nDialogResult;
}

BOOL CDialog::OnInitDialog() {
  if (CWinApp* app = AfxGetApp()) app->OnIdle(0);
  SetDlgCtrlID(int(reinterpret_cast<uintptr_t>(m_lpszTemplateName) & 0xFFFF));
  InstallHandlers();
  if (!UpdateData(FALSE)) {
    EndDialog(-1);
    return FALSE;
  }
  return TRUE;
}

void CDialog::EndDialog(int nResult) {
  // The window is looked up once at the start and stays in use to the end. Handlers and the stored
  // object pointer are removed and ownership is dropped before dispose, so the window no longer
  // refers to this object when it goes.
  plat::Window* window = plat::Window::fromHandle(PlatHandle(m_hWnd));
  if (window) ShowWindow(SW_HIDE);
  plat::EventLoop::main()->quitModal(this);
  RemoveHandlers();
  m_nDialogResult = nResult;
  if (window) {
    RemovePtrFromProperty();
    m_bOwnsHandle = false;
    window->dispose();
  }
}

void CDialog::OnOK() {
  // A failed save has already shown its message, so the dialog simply stays open for the user to
  // correct the input.
  if (!UpdateData(TRUE)) return;
  EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::InitModalIndirect(void* hDialogTemplate, CWnd* pParentWnd) {
  m_hDialogTemplate = hDialogTemplate;
  // A parent given to the constructor takes precedence. The template stored here only gets DoModal
  // past its first test; the layout is still loaded by m_nIDHelp.
  if (!m_pParent) m_pParent = pParentWnd;
  return TRUE;
}

BOOL CDialog::InitModalIndirect(const void* lpDialogTemplate, CWnd* pParentWnd, void* lpDialogInit) {
  m_lpDialogTemplate = lpDialogTemplate;
  m_lpDialogInit = lpDialogInit;
  if (!m_pParent) m_pParent = pParentWnd;
  return TRUE;
}

LRESULT CDialog::OnCommandHelp(WPARAM, LPARAM lParam) {
  // Without an explicit context, the help ID is moved into the dialog range: 130 (0x82) becomes
  // 0x20082. OnHelpHitTest builds the same number.
  DWORD_PTR context = lParam ? DWORD_PTR(lParam) : DWORD_PTR(m_nIDHelp) + 0x20000;
  if (context == 0) return FALSE;
  if (CWinApp* app = AfxGetApp()) app->WinHelpInternal(context, 1);
  return TRUE;
}

LRESULT CDialog::OnHelpHitTest(WPARAM, LPARAM) { return m_nIDHelp ? LRESULT(m_nIDHelp) + 0x20000 : 0; }

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM) {
  PreInitDialog();
  return 0;
}

LRESULT CDialog::HandleSetFont(WPARAM, LPARAM lParam) {
  OnSetFont(CFont::FromHandle(reinterpret_cast<HFONT>(lParam)));
  return 0;
}

BOOL CDialog::PreTranslateMessage(MSG* pMsg) {
  if (CWnd::PreTranslateMessage(pMsg)) return TRUE;
  auto* frame = dynamic_cast<CFrameWnd*>(GetTopLevelFrame());
  if (frame && frame->m_bHelpMode) return FALSE;
  return PreTranslateInput(pMsg);
}

BOOL CDialog::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
  if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  // Bit 15 and the upper limit together select 0x8000 to 0xEFFF. IDOK and IDCANCEL fall below it,
  // so an unhandled one never reaches the parent and cannot close an outer dialog.
  if ((nCode != int(CN_COMMAND) && nCode != int(CN_UPDATE_COMMAND_UI)) || !(nID & 0x8000) || nID > 0xEFFF) return FALSE;
  if (CWnd* parent = GetParent(); parent && parent->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo)) return TRUE;
  CWinThread* thread = AfxGetThread();
  return thread ? thread->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo) : FALSE;
}

HWND CDialog::PreModal() {
  if (CWinApp* app = AfxGetApp()) app->EnableModeless(FALSE);
  HWND owner = CWnd::GetSafeOwner_(m_pParent ? m_pParent->GetSafeHwnd() : nullptr, &m_hWndTop);
  AfxHookWindowCreate(this);
  return owner;
}
