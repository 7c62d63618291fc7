/*
 * Plays a list of score files back to back and provides the windows that edit the list and show
 * its progress. Start, stop and pause requests are posted to the jukebox's own hidden window, so
 * the work runs from the message loop after the caller has returned. A start opens the first
 * usable file; the playback's start message then pre-loads the following one, and its stop message
 * closes the finished document and moves on, usually through a timed wait. The dialog edits the
 * jukebox's list in place, and the floating panel starts the run when shown and ends it when
 * closed.
 */
#include "app/CJukebox.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "app/COrkenna4App.h"
#include "app/COrkenna4Doc.h"
#include "framework/foundation/AfxState.h"
#include "framework/windows/CDataExchange.h"
#include "framework/windows/CFileDialog.h"
#include "framework/windows/Win32Messages.h"
#include "platform/windows/Window.h"
#include "playback/state/CMidiPlayback.h"
#include "services/CProgressInterface.h"

namespace {

// The application's request bit that opens a score without the warning
// about missing page images.
const DWORD kQuietOpen = kRequestCDConversion;
// Has the same value as the command that CMainFrame maps to OnJukebox, where the closing panel
// sends it.
const UINT kCmdJukebox = 22445;
const UINT kIdScoreFilter = 63586;
const UINT kIdResume = 57355;
const UINT kIdPause = 24615;
const UINT kVirtualKeySpace = 0x20;
const char kNoName[] = "----";

// The result can be null, so callers check it before use.
CMidiPlayback* Playback() { return CMidiPlayback::GetInstance(false); }

bool PlaybackPlays() {
  CMidiPlayback* playback = Playback();
  return playback != nullptr && playback->IsPlaying();
}

}  // namespace

// ---------------------------------------------------------------- CJukebox

CJukebox* CJukebox::sm_pInstance = nullptr;

BEGIN_MESSAGE_MAP(CJukebox, CWnd)
  ON_MESSAGE(WM_JUKEBOX_START, OnJukeboxStart)
  ON_MESSAGE(WM_JUKEBOX_STOP, OnJukeboxStop)
  ON_MESSAGE(WM_JUKEBOX_PAUSE, OnJukeboxPause)
  ON_MESSAGE(WM_PLAYBACK_STARTED, OnPlaybackStart)
  ON_MESSAGE(WM_PLAYBACK_STOPPED, OnPlaybackStop)
  ON_WM_TIMER()
END_MESSAGE_MAP()

CJukebox::CJukebox() = default;

// Stop() runs while the window still exists, because it needs m_hWnd to kill the timer and to
// unregister from the playback.
CJukebox::~CJukebox() {
  Stop();
  if (sm_pInstance == this) sm_pInstance = nullptr;
  if (m_hWnd != nullptr) DestroyWindow();
}

CJukebox* CJukebox::GetInstance(bool create) {
  if (sm_pInstance == nullptr && create) {
    auto* jukebox = new CJukebox;
    // The window only receives messages: it is never shown and has no
    // parent, so that it outlives the windows that come and go.
    if (!jukebox->CreateEx(0, "JukeboxWnd", "JukeboxWnd", 0, 0, 0, 0, 0, nullptr, kWindowId, nullptr)) {
      delete jukebox;
      return nullptr;
    }
    // Set once the window exists, so a failed creation leaves no instance behind and a later call
    // can try again.
    sm_pInstance = jukebox;
  }
  return sm_pInstance;
}

// Parent, bounds, style and identifier are ignored. The window is placed at -100, -100 and is not
// shown here; it exists to give the jukebox a handle for messages and timers.
BOOL CJukebox::CreateMacView(plat::Window*, const CRect&, DWORD, LPCSTR lpszText, UINT) {
  plat::Window* window = plat::Window::create(plat::Window::kDocumentWindow, 0, plat::makeRect(-100, -100, 1, 1));
  if (window == nullptr) return FALSE;
  if (lpszText != nullptr) window->setTitle(lpszText);
  m_hWindow = HandleOf(window->handle());
  return TRUE;
}

// A listener is stored by window handle and once at most, so a repeated start doesn't double its
// notifications. It stays listed until StopPlaying is called with the same window.
void CJukebox::StartPlaying(CWnd* listener) {
  if (listener != nullptr && listener->GetSafeHwnd() != nullptr) {
    bool known = false;
    for (HWND h : m_Listeners) known = known || h == listener->GetSafeHwnd();
    if (!known) m_Listeners.push_back(listener->GetSafeHwnd());
  }
  PostMessage(WM_JUKEBOX_START);
}

// The listener leaves the list before the stop is posted, so it gets no notifications from the
// stop itself. Its window must still exist here, since the entry is found by handle.
void CJukebox::StopPlaying(CWnd* listener) {
  if (listener != nullptr)
    std::erase(m_Listeners, listener->GetSafeHwnd());
  PostMessage(WM_JUKEBOX_STOP);
}

bool CJukebox::PauseResume() {
  PostMessage(WM_JUKEBOX_PAUSE);
  // The posted message has not been handled yet, so IsPaused() still gives the old state and its
  // negation is the state to come.
  return !IsPaused();
}

// False during the wait between two files as well, because m_pPlayingDoc is null then.
bool CJukebox::IsPlaying() {
  return sm_pInstance != nullptr && sm_pInstance->m_pPlayingDoc != nullptr && PlaybackPlays();
}

// For "scores/a.qvf" the slash is at 6 and the result is "a.qvf". An index past the end gives an
// empty string.
std::string CJukebox::GetFileName(unsigned i) const {
  const std::string path = GetFilePath(i);
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Opens the first usable file at or after m_nLoaderIndex and leaves the index on it. Missing files
// and files that fail to open are skipped. When none is left the result is null and the index has
// reached the list's size. The caller owns the document and ends it with CloseDocument.
COrkenna4Doc* CJukebox::OpenDocument() {
  m_bLoading = true;
  auto* app = dynamic_cast<COrkenna4App*>(AfxGetApp());
  while (m_nLoaderIndex < m_PlayList.size()) {
    // A file gone since it was listed is passed over without a message.
    std::error_code error;
    if (!std::filesystem::is_regular_file(m_PlayList[m_nLoaderIndex], error)) {
      ++m_nLoaderIndex;
      continue;
    }
    // The request bit and the synchronous-work switch are shared with the rest of the application.
    // Both are saved here and put back straight after the open, whether it succeeded or not, and
    // the bit is cleared only if it was clear before.
    const bool wasQuiet = app != nullptr && (app->m_nRequestFlags & kQuietOpen) != 0;
    if (app != nullptr) app->m_nRequestFlags |= kQuietOpen;
    const bool wasSync = CProgressInterface::sWorkSyncAndDontShowProgress;
    CProgressInterface::sWorkSyncAndDontShowProgress = true;
    auto* doc = new COrkenna4Doc;
    // With auto-delete on, OnCloseDocument would delete the document itself and the delete in
    // CloseDocument would be a second one.
    doc->m_bAutoDelete = FALSE;
    const BOOL opened = doc->OnOpenDocument(m_PlayList[m_nLoaderIndex].c_str());
    if (app != nullptr && !wasQuiet) app->m_nRequestFlags &= ~kQuietOpen;
    CProgressInterface::sWorkSyncAndDontShowProgress = wasSync;
    if (opened) {
      m_bLoading = false;
      return doc;
    }
    CloseDocument(doc);
    ++m_nLoaderIndex;
  }
  m_bLoading = false;
  return nullptr;
}

void CJukebox::CloseDocument(COrkenna4Doc* doc) {
  if (doc == nullptr) return;
  doc->OnCloseDocument();
  delete doc;
}

void CJukebox::NotifyJukeboxListeners(UINT message, bool post) {
  // Works on a copy, because a listener that handles a sent message may call StartPlaying or
  // StopPlaying and change m_Listeners during the loop.
  const std::vector<HWND> listeners = m_Listeners;
  for (HWND listener : listeners) {
    if (post)
      ::PostMessageA(listener, message, 0, 0);
    else
      ::SendMessage(listener, message, 0, 0);
  }
}

// A start while a document is held is ignored. Otherwise the jukebox registers for playback
// messages, which Stop() undoes, and begins again at the top of the list.
LRESULT CJukebox::OnJukeboxStart(WPARAM, LPARAM) {
  if (m_pPlayingDoc != nullptr) return 0;
  if (CMidiPlayback* playback = Playback()) playback->RegisterPlaybackListener(m_hWnd);
  m_pHold.reset();
  m_nPlayingIndex = m_nLoaderIndex = 0;
  PlayFirstFile();
  return 0;
}

void CJukebox::PlayFirstFile() {
  if (m_pPlayingDoc != nullptr) return;
  NotifyJukeboxListeners(WM_JUKEBOX_LOADING, true);
  m_pPlayingDoc = OpenDocument();
  // Copied after the open, since OpenDocument may have skipped entries: if file 0 is missing, both
  // indexes become 1.
  m_nPlayingIndex = m_nLoaderIndex;
  NotifyJukeboxListeners(WM_JUKEBOX_LOADED, true);
  if (m_pPlayingDoc != nullptr) {
    m_pPlayingDoc->OnPlay();
  } else {
    Stop();
    NotifyJukeboxListeners(WM_JUKEBOX_CHANGED, true);
  }
}

LRESULT CJukebox::OnPlaybackStart(WPARAM wParam, LPARAM lParam) {
  // A start message with wParam 0 is handled as a stop.
  if (wParam == 0) return OnPlaybackStop(0, lParam);
  NotifyJukeboxListeners(WM_JUKEBOX_CHANGED, true);
  // A next document that is already loaded is kept. Without this test a further start message
  // would advance the loader index and skip a file.
  if (m_pNextDoc == nullptr) {
    ++m_nLoaderIndex;
    m_pNextDoc = OpenDocument();
    NotifyJukeboxListeners(WM_JUKEBOX_LOADED, true);
    // If the current document ended while the next was loading, its stop message has already been
    // used up, so the advance is made from here.
    if (m_pNextDoc != nullptr && m_pPlayingDoc == nullptr) PlayNextFile();
  }
  return 0;
}

LRESULT CJukebox::OnPlaybackStop(WPARAM, LPARAM) {
  // A stop that arrives during a pause must not close the document, which is needed for the
  // resume.
  if (IsPaused()) return 0;
  COrkenna4Doc* finished = std::exchange(m_pPlayingDoc, nullptr);
  CloseDocument(finished);
  if (m_bLoading) NotifyJukeboxListeners(WM_JUKEBOX_LOADING, true);
  PlayNextFile();
  return 0;
}

// Runs twice per change of file when a pause is set. The first call creates m_pHold as true,
// starts the timer (a pause of 2 gives 2000 ms) and returns. OnTimer then sets the hold to false
// and calls again, and this time the pre-loaded document is taken over and played. With a pause of
// 0 the first call goes straight on. No next document means the list has ended.
void CJukebox::PlayNextFile() {
  if (m_pPlayingDoc != nullptr) return;
  if (m_nPause != 0) {
    if (m_pHold == nullptr) {
      m_pHold = std::make_unique<bool>(true);
      SetTimer(kPauseTimer, UINT(m_nPause * 1000), nullptr);
      return;
    }
    if (*m_pHold) return;
  }
  m_pHold.reset();
  m_pPlayingDoc = std::exchange(m_pNextDoc, nullptr);
  m_nPlayingIndex = m_nLoaderIndex;
  if (m_pPlayingDoc != nullptr) {
    m_pPlayingDoc->OnPlay();
  } else {
    Stop();
    NotifyJukeboxListeners(WM_JUKEBOX_CHANGED, true);
  }
}

void CJukebox::OnTimer(UINT_PTR id) {
  if (id != kPauseTimer) {
    CWnd::OnTimer(id);
    return;
  }
  // Windows timers repeat until killed, and one tick is enough for one wait.
  KillTimer(kPauseTimer);
  if (m_pHold != nullptr) *m_pHold = false;
  PlayNextFile();
}

LRESULT CJukebox::OnJukeboxPause(WPARAM, LPARAM) {
  if (m_pHold != nullptr) {
    m_pHold.reset();
    KillTimer(kPauseTimer);
  } else {
    // The hold is set before OnPlayOnOff, so a stop message caused by pausing finds IsPaused()
    // true and is ignored.
    m_pHold = std::make_unique<bool>(true);
  }
  if (m_pPlayingDoc != nullptr) m_pPlayingDoc->OnPlayOnOff();
  return 0;
}

LRESULT CJukebox::OnJukeboxStop(WPARAM, LPARAM) {
  Stop();
  return 0;
}

// Can be called in any state, including with nothing playing. It unregisters before stopping the
// playback, so that the stop it causes isn't taken for the end of a file. The document pointers
// are cleared before their documents are closed, so code called from the closing finds no
// half-closed document. The play list and the listeners are kept.
void CJukebox::Stop() {
  if (m_pHold != nullptr) {
    if (m_hWnd != nullptr) KillTimer(kPauseTimer);
    m_pHold.reset();
  }
  if (CMidiPlayback* playback = Playback(); playback != nullptr && m_hWnd != nullptr)
    playback->UnregisterPlaybackListener(m_hWnd);
  CloseDocument(std::exchange(m_pNextDoc, nullptr));
  if (COrkenna4Doc* playing = std::exchange(m_pPlayingDoc, nullptr)) {
    if (PlaybackPlays()) playing->OnStop();
    CloseDocument(playing);
  }
}

// ---------------------------------------------------------- CJukeboxDialog

BEGIN_MESSAGE_MAP(CJukeboxDialog, CDialog)
  ON_COMMAND(CJukeboxDialog::IDC_ADD, OnAdd)
  ON_COMMAND(CJukeboxDialog::IDC_REMOVE, OnRemove)
  ON_COMMAND(CJukeboxDialog::IDC_UP, OnMoveUp)
  ON_COMMAND(CJukeboxDialog::IDC_DOWN, OnMoveDown)
  ON_MESSAGE(WM_PLAYBACK_STARTED, OnPlaybackChanged)
  ON_MESSAGE(WM_PLAYBACK_STOPPED, OnPlaybackChanged)
END_MESSAGE_MAP()

CJukeboxDialog::CJukeboxDialog(CWnd* parent) : CDialog(IDD, parent), m_nPause(2) {
  // Creates the jukebox if needed, so the list has an owner before the first file is added. The
  // default of 2 stands if that fails.
  if (CJukebox* jukebox = CJukebox::GetInstance(true)) m_nPause = jukebox->GetPause();
}

void CJukeboxDialog::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_LIST, m_List);
  DDX_Slider(pDX, IDC_PAUSE, m_nPause);
  DDV_MinMaxInt(pDX, m_nPause, 0, 5);
  if (!pDX->m_bSaveAndValidate) {
    // Read before ResetContent, which drops the selection.
    const int selection = m_List.GetCurSel();
    m_List.ResetContent();
    if (CJukebox* jukebox = CJukebox::GetInstance(false))
      for (unsigned i = 0; i < jukebox->PlayList().size(); ++i) m_List.AddString(jukebox->GetFileName(i).c_str());
    m_List.SetCurSel(selection);
  }
}

BOOL CJukeboxDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  if (CMidiPlayback* playback = Playback()) playback->RegisterPlaybackListener(m_hWnd);
  // Sets the button's first state; later changes arrive as playback messages.
  EnablePlay();
  return TRUE;
}

void CJukeboxDialog::Unregister() {
  if (CMidiPlayback* playback = Playback(); playback != nullptr && m_hWnd != nullptr)
    playback->UnregisterPlaybackListener(m_hWnd);
}

// Only the pause waits for this button. Changes to the list went into the jukebox directly and
// survive Cancel. Playing isn't started here: IDOK makes CMainFrame::OnJukebox show the panel,
// which does it.
void CJukeboxDialog::OnOK() {
  if (!UpdateData(TRUE)) return;
  if (CJukebox* jukebox = CJukebox::GetInstance(true)) jukebox->SetPause(m_nPause);
  Unregister();
  EndDialog(IDOK);
}

void CJukeboxDialog::OnCancel() {
  Unregister();
  CDialog::OnCancel();
}

LRESULT CJukeboxDialog::OnPlaybackChanged(WPARAM, LPARAM) {
  EnablePlay();
  return 0;
}

// The Play button is disabled while the playback plays, whether or not the jukebox started it.
void CJukeboxDialog::EnablePlay() {
  if (CWnd* play = GetDlgItem(IDOK)) play->EnableWindow(!PlaybackPlays());
}

void CJukeboxDialog::Refill(int select) {
  m_List.ResetContent();
  if (CJukebox* jukebox = CJukebox::GetInstance(false))
    for (unsigned i = 0; i < jukebox->PlayList().size(); ++i) m_List.AddString(jukebox->GetFileName(i).c_str());
  m_List.SetCurSel(select);
}

void CJukeboxDialog::OnAdd() {
  CString filter;
  filter.LoadString(kIdScoreFilter);
  CFileDialog dialog(TRUE, "qvf", nullptr, OFN_ALLOWMULTISELECT | OFN_HIDEREADONLY, filter, this);
  dialog.m_ofn.nFilterIndex = 1;
  if (dialog.DoModal() != IDOK) return;
  CJukebox* jukebox = CJukebox::GetInstance(true);
  if (jukebox == nullptr) return;
  // New files go to the end, so the old selection still refers to the same entry after the refill.
  // Files already listed are added again.
  const int selection = m_List.GetCurSel();
  for (POSITION pos = dialog.GetStartPosition(); pos != nullptr;)
    jukebox->PlayList().push_back(std::string(dialog.GetNextPathName(pos)));
  Refill(selection);
}

void CJukeboxDialog::OnRemove() {
  CJukebox* jukebox = CJukebox::GetInstance(false);
  const int selection = m_List.GetCurSel();
  if (jukebox == nullptr || selection < 0) return;
  std::vector<std::string>& list = jukebox->PlayList();
  if (size_t(selection) >= list.size()) return;
  // The first entry with the selected path goes, wherever the selection is.
  const std::string path = list[size_t(selection)];
  for (auto it = list.begin(); it != list.end(); ++it)
    if (*it == path) {
      list.erase(it);
      break;
    }
  // -1 leaves nothing selected, so a second Remove does nothing until an entry is chosen.
  Refill(-1);
}

void CJukeboxDialog::OnMoveUp() {
  CJukebox* jukebox = CJukebox::GetInstance(false);
  const int selection = m_List.GetCurSel();
  // A selection below 1 covers both no selection (-1) and the first entry, which can't go higher.
  // With a, b, c and selection 2 the list becomes a, c, b and the selection follows to 1.
  if (jukebox == nullptr || selection < 1 || size_t(selection) >= jukebox->PlayList().size()) return;
  std::swap(jukebox->PlayList()[size_t(selection)], jukebox->PlayList()[size_t(selection) - 1]);
  Refill(selection - 1);
}

void CJukeboxDialog::OnMoveDown() {
  CJukebox* jukebox = CJukebox::GetInstance(false);
  const int selection = m_List.GetCurSel();
  if (jukebox == nullptr || selection < 0 || size_t(selection) + 1 >= jukebox->PlayList().size()) return;
  std::swap(jukebox->PlayList()[size_t(selection)], jukebox->PlayList()[size_t(selection) + 1]);
  Refill(selection + 1);
}

// ---------------------------------------------------------- CJukeboxButton

BEGIN_MESSAGE_MAP(CJukeboxButton, CButton)
  ON_WM_KEYDOWN()
END_MESSAGE_MAP()

void CJukeboxButton::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags) {
  // Space goes to the parent instead of pressing the button. The message's lParam is rebuilt with
  // the repeat count in the low 16 bits and the flags above: count 1 and flags 0x39 give
  // 0x00390001.
  if (nChar == kVirtualKeySpace) {
    if (CWnd* parent = GetParent())
      parent->SendMessage(WM_KEYDOWN, nChar, LPARAM(nRepCnt & 0xFFFF) | (LPARAM(nFlags & 0xFFFF) << 16));
    return;
  }
  CButton::OnKeyDown(nChar, nRepCnt, nFlags);
}

// -------------------------------------------------------- CJukeboxFloating

CJukeboxFloating* CJukeboxFloating::sm_pInstance = nullptr;

BEGIN_MESSAGE_MAP(CJukeboxFloating, CDialog)
  ON_WM_SHOWWINDOW()
  ON_MESSAGE(WM_JUKEBOX_CHANGED, OnChanged)
  ON_MESSAGE(WM_JUKEBOX_LOADING, OnLoading)
  ON_MESSAGE(WM_JUKEBOX_LOADED, OnLoaded)
  ON_COMMAND(CJukeboxFloating::IDC_PAUSE_BUTTON, OnPauseButton)
  ON_WM_KEYDOWN()
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CJukeboxFloating::CJukeboxFloating(CWnd* parent)
    : CDialog(IDD, parent), m_CurrentName(kNoName), m_NextName(kNoName) {}

CJukeboxFloating::~CJukeboxFloating() {
  // OnCancel may have cleared the pointer already and a new panel may have taken its place, so
  // another instance's pointer is left alone.
  if (sm_pInstance == this) sm_pInstance = nullptr;
}

CJukeboxFloating* CJukeboxFloating::GetInstance(bool create, CWnd* parent) {
  if (sm_pInstance == nullptr && create) {
    auto* panel = new CJukeboxFloating(parent);
    sm_pInstance = panel;
    if (!panel->Create(IDD, parent)) {
      // The destructor also clears sm_pInstance, which was set before Create.
      delete panel;
      return nullptr;
    }
  }
  return sm_pInstance;
}

void CJukeboxFloating::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_CURRENT, m_CurrentName);
  DDX_Text(pDX, IDC_NEXT, m_NextName);
  DDX_Control(pDX, IDC_LOADING, m_Loading);
  DDX_Control(pDX, IDC_PAUSE_BUTTON, m_PauseButton);
  DDX_Control(pDX, IDC_CLOSE_BUTTON, m_CloseButton);
}

void CJukeboxFloating::OnShowWindow(BOOL bShow, UINT nStatus) {
  CDialog::OnShowWindow(bShow, nStatus);
  if (!bShow) return;
  CJukebox* jukebox = CJukebox::GetInstance(false);
  // Showing the panel is what starts the run. Showing it again while a file plays changes nothing.
  if (jukebox != nullptr && !CJukebox::IsPlaying()) jukebox->StartPlaying(this);
}

LRESULT CJukeboxFloating::OnChanged(WPARAM, LPARAM) {
  CJukebox* jukebox = CJukebox::GetInstance(false);
  if (jukebox == nullptr) return 0;
  // With three files, playing index 1 shows the second and third names, index 2 shows the third
  // and "----", and index 3, reached at the end of the list, shows "----" twice.
  const unsigned playing = jukebox->GetPlayingIndex();
  const size_t count = jukebox->PlayList().size();
  m_CurrentName = playing < count ? CString(jukebox->GetFileName(playing).c_str()) : CString(kNoName);
  m_NextName = playing + 1 < count ? CString(jukebox->GetFileName(playing + 1).c_str()) : CString(kNoName);
  UpdateData(FALSE);
  return 0;
}

LRESULT CJukeboxFloating::OnLoading(WPARAM, LPARAM) {
  if (m_Loading.GetSafeHwnd() != nullptr) m_Loading.ShowWindow(SW_SHOW);
  return 0;
}

LRESULT CJukeboxFloating::OnLoaded(WPARAM, LPARAM) {
  if (m_Loading.GetSafeHwnd() != nullptr) m_Loading.ShowWindow(SW_HIDE);
  return 0;
}

void CJukeboxFloating::OnPauseButton() {
  CJukebox* jukebox = CJukebox::GetInstance(false);
  if (jukebox == nullptr) return;
  CString title;
  // PauseResume returns true when the jukebox is about to be paused, so the button then offers to
  // resume.
  title.LoadString(jukebox->PauseResume() ? kIdResume : kIdPause);
  if (m_PauseButton.GetSafeHwnd() != nullptr) m_PauseButton.SetWindowText(title);
  // OnLButtonDown ignores a press while a window has the capture, so a leftover capture would
  // block dragging.
  if (GetCapture() != nullptr) ReleaseCapture();
}

void CJukeboxFloating::OnKeyDown(UINT nChar, UINT, UINT) {
  if (nChar == kVirtualKeySpace) OnPauseButton();
}

void CJukeboxFloating::OnLButtonDown(UINT, CPoint point) {
  if (GetCapture() != nullptr) return;
  // Dragging is tracked in screen coordinates, because client coordinates shift with the window as
  // it moves.
  ClientToScreen(&point);
  m_Anchor = point;
  SetCapture();
}

void CJukeboxFloating::OnMouseMove(UINT, CPoint point) {
  if (GetCapture() != this) return;
  ClientToScreen(&point);
  CRect frame;
  GetWindowRect(&frame);
  frame.OffsetRect(point.x - m_Anchor.x, point.y - m_Anchor.y);
  MoveWindow(&frame);
  // The anchor follows the mouse, so each move adds just the latest step: from 100,100 to 110,95
  // shifts the window by 10,-5.
  m_Anchor = point;
}

void CJukeboxFloating::OnLButtonUp(UINT, CPoint) {
  if (GetCapture() == this) ReleaseCapture();
}

// The order matters: StopPlaying needs the window handle and GetParent the living window, so both
// come before DestroyWindow. The flag stops a second close from repeating the work.
void CJukeboxFloating::OnCancel() {
  if (m_bClosing) return;
  m_bClosing = true;
  if (CJukebox* jukebox = CJukebox::GetInstance(false)) jukebox->StopPlaying(this);
  if (CWnd* parent = GetParent()) parent->PostMessage(WM_COMMAND, kCmdJukebox);
  // Cleared before the posted command is handled, so that CMainFrame::OnJukebox finds no panel and
  // opens the list dialog again.
  if (sm_pInstance == this) sm_pInstance = nullptr;
  // The window deletes the object as it goes (PostNcDestroy).
  if (GetSafeHwnd() != nullptr)
    DestroyWindow();
  else
    delete this;
}

void CJukeboxFloating::PostNcDestroy() {
  // Outside OnCancel the object isn't deleted here; after a failed Create, GetInstance deletes it.
  if (m_bClosing) delete this;
}
