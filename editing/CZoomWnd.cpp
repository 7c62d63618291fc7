/*
 * Runs a floating magnifier window whose picture is drawn by client windows rather than by itself.
 * Update stores a position and flags and forces a repaint; the child static passes its paint to
 * CZoomWnd::OnDraw, which sends the device context to the client at the front of m_servers. The
 * option word picks the zoom, changed from the context menu and kept in the profile between
 * CreateEx and OnDestroy. Separately, AssignImage holds one loaded page, from which GetBitmap
 * builds and caches a scaled bitmap.
 */
#include "editing/CZoomWnd.h"

#include <algorithm>
#include <strings.h>

#include "framework/drawing/CBitmap.h"
#include "framework/drawing/CDC.h"
#include "framework/foundation/CString.h"
#include "framework/foundation/Win32Memory.h"
#include "framework/foundation/Win32MessageCodes.h"
#include "framework/windows/CMenu.h"
#include "framework/windows/CWinApp.h"
#include "framework/windows/Win32Messages.h"
#include "framework/windows/Win32Windows.h"
#include "score-model/structure/CAssociatedImage.h"
#include "services/CProfile.h"

namespace {

const UINT IDS_MAGNIFIER_TITLE = 111;
const UINT IDP_MAGNIFIER_OPTIONS = 296;
const UINT IDP_MAGNIFIER_WINDOW = 297;
const int kDefaultSize = 256;
const int kDefaultTop = 100;
const UINT kStaticId = 1;

}  // namespace

// Bound to a heap object that nothing here deletes, so its destructor does not run during static
// teardown at exit.
CZoomWnd& theZoomWnd = *new CZoomWnd;

// The first three rows clear the whole low byte before setting one bit, so the zooms exclude each
// other. The last row has mask and value 0, so choosing it alters no option.
const CZoomWnd::MenuEntry CZoomWnd::m_arrMenu[4] = {
    {0xff, 1, 768, 291, CZoomWnd::ID_ZOOMWND_100},
    {0xff, 2, 1024, 292, CZoomWnd::ID_ZOOMWND_50},
    {0xff, 4, 1280, 293, CZoomWnd::ID_ZOOMWND_25},
    {0, 0, 2048, 0, 0},
};

BEGIN_MESSAGE_MAP(CZoomWnd, CFrameWnd)
  ON_WM_RBUTTONDOWN()
  ON_WM_INITMENU()
  ON_WM_CLOSE()
  ON_WM_DESTROY()
  ON_WM_SIZE()
END_MESSAGE_MAP()

void CZoomWndMacStatic::OnDraw(CDC* pDC) {
  if (m_pOwner != nullptr) m_pOwner->OnDraw(pDC);
}

// The point arrives in the static's client coordinates and goes through screen coordinates to the
// owner's, which the owner's handler expects.
void CZoomWndMacStatic::OnRButtonDown(UINT nFlags, CPoint point) {
  if (m_pOwner == nullptr) return;
  ClientToScreen(&point);
  m_pOwner->ScreenToClient(&point);
  m_pOwner->OnRButtonDown(nFlags, point);
}

void CZoomWnd::OnInitMenu(CMenu* pMenu) {
  if (pMenu == nullptr) return;
  // Marks are set by position (the menus mark nothing by command).
  for (int position = 0; position < int(pMenu->GetMenuItemCount()); ++position) {
    const int index = FindSysCmd(int(pMenu->GetMenuItemID(position)));
    // Separators and foreign items give -1, and row 3 has no zoom bit to test.
    if (index < 0 || index > 2) continue;
    pMenu->CheckMenuItem(UINT(position),
                         MF_BYPOSITION | ((m_options & m_arrMenu[index].value) != 0 ? MF_CHECKED : MF_UNCHECKED));
  }
}

void CZoomWnd::OnRButtonDown(UINT, CPoint point) {
  CMenu menu;
  if (!menu.LoadMenu(IDR_CONTEXT_MENU)) return;
  OnInitMenu(&menu);
  ClientToScreen(&point);
  menu.TrackPopupMenu(0, point.x, point.y, this);
  menu.DestroyMenu();
}

// Menu items carry the checkedItem ids, so 1024 gives index 1 and sets 50 %. Ids outside the three
// zoom rows go on to the frame.
BOOL CZoomWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int index = FindSysCmd(int(LOWORD(wParam)));
  if (index >= 0 && index < 3) {
    SetZoomWndOpt(index);
    return TRUE;
  }
  return CFrameWnd::OnCommand(wParam, lParam);
}

CZoomWnd::CZoomWnd()
    : m_servers{},
      m_options(kDefaultOptions),
      m_imagePage(0),
      m_pImage(nullptr),
      m_bitmapZoom(0),
      m_pZoomedBitmap(nullptr),
      m_pos(0, 0),
      m_updateFlags(0) {
  m_bFloatingWindow = true;
  m_static.m_pOwner = this;
}

CZoomWnd::~CZoomWnd() { DropImage(); }

bool CZoomWnd::CreateEx() {
  // An existing window keeps its current options; the profile is read only when a window is
  // created.
  if (Exist()) return true;
  CRect desktop;
  GetDesktopRect(desktop);
  CRect rect(desktop.right - kDefaultSize, desktop.top + kDefaultTop, desktop.right,
             desktop.top + kDefaultTop + kDefaultSize);
  CRect saved;
  if (CProfile::GetProfileRect(IDP_MAGNIFIER_WINDOW, &saved) && saved.Width() > 0 && saved.Height() > 0)
    rect = saved;
  // Back inside the desktop, keeping the size: right, bottom, left, top.
  if (rect.right > desktop.right) rect.OffsetRect(desktop.right - rect.right, 0);
  // Left and top are corrected last, so a window larger than the desktop still shows its top left
  // corner. With a desktop 1920 wide, a saved 1800 to 2056 moves by -136 to 1664 to 1920.
  if (rect.bottom > desktop.bottom) rect.OffsetRect(0, desktop.bottom - rect.bottom);
  if (rect.left < desktop.left) rect.OffsetRect(desktop.left - rect.left, 0);
  if (rect.top < desktop.top) rect.OffsetRect(0, desktop.top - rect.top);
  m_options = uint32_t(CProfile::GetProfileInt(IDP_MAGNIFIER_OPTIONS));
  CString title;
  title.LoadString(IDS_MAGNIFIER_TITLE);
  if (!Create(nullptr, title, WS_POPUP | WS_CAPTION, rect, AfxGetMainWnd())) return false;
  CRect client;
  GetClientRect(&client);
  if (!m_static.Create("", WS_CHILD | WS_VISIBLE, client, this, kStaticId)) return false;
  return Exist();
}

bool CZoomWnd::Exist() const { return m_hWnd != nullptr && ::IsWindow(m_hWnd); }

bool CZoomWnd::IsActive() const { return Exist() && IsWindowVisible(); }

// ---- Clients --------------------------------------------------------------------------------

int CZoomWnd::PushServer(HWND hwnd) {
  if (m_servers[0] != hwnd) {
    // Shifts the entries back one place, starting from the end so none is overwritten early; with
    // eight entries the last drops out.
    std::copy_backward(m_servers, m_servers + kServers - 1, m_servers + kServers);
    m_servers[0] = hwnd;
  }
  return CountServers();
}

// Swaps the window with the front entry and returns the index it had before, or kServers when it
// is not listed. With A, B, C, activating C leaves C, B, A and returns 2.
int CZoomWnd::SetActiveServer(HWND hwnd) {
  const int at = int(std::find(m_servers, m_servers + kServers, hwnd) - m_servers);
  if (hwnd != nullptr && at > 0 && at < kServers) std::swap(m_servers[0], m_servers[at]);
  return hwnd == nullptr && at < kServers && at > 0 ? kServers : at;
}

int CZoomWnd::RemoveServer(HWND hwnd) {
  const int at = int(std::find(m_servers, m_servers + kServers, hwnd) - m_servers);
  // Closes the gap and keeps the order, so removing the front window makes the next one active.
  if (at < kServers) std::copy(m_servers + at + 1, m_servers + kServers, m_servers + at);
  m_servers[kServers - 1] = nullptr;
  return CountServers();
}

// Counts the unbroken run of live windows from the front. A destroyed window ends the run, so one
// in front makes the count 0 and GetActiveServer null until it is removed.
int CZoomWnd::CountServers() const {
  int n = 0;
  while (n < kServers && m_servers[n] != nullptr && ::IsWindow(m_servers[n])) ++n;
  return n;
}

HWND CZoomWnd::GetActiveServer() const { return CountServers() > 0 ? m_servers[0] : nullptr; }

// ---- Options ------------------------------------------------------------------------------

int CZoomWnd::FindMenuCmd(int id) {
  for (int i = 0; i < 4; ++i)
    if (int(m_arrMenu[i].command) == id) return i;
  return -1;
}

int CZoomWnd::FindSysCmd(int id) {
  for (int i = 0; i < 4; ++i)
    if (int(m_arrMenu[i].checkedItem) == id) return i;
  return -1;
}

uint32_t CZoomWnd::GetZoomWndMode(int index) const {
  return index >= 0 && index <= 3 ? m_options & m_arrMenu[index].value : 0;
}

int CZoomWnd::SetZoomWndOpt(int index) {
  if (index < 0 || index > 3) return -1;
  // From 0x10102, index 2 clears the low byte to 0x10100 and then sets 4, giving 0x10104; the
  // higher bits survive.
  m_options = (m_options & ~m_arrMenu[index].mask) | m_arrMenu[index].value;
  if (IsActive()) {
    Update(nullptr, 0, TRUE);
    Invalidate(TRUE);
  }
  return index;
}

int CZoomWnd::GetZoom() const {
  switch (m_options & kZoomMask) {
    case 2: return 50;
    case 4: return 25;
    default: return 100;
  }
}

// ---- The image ------------------------------------------------------------------------------

void CZoomWnd::DropImage() {
  delete m_pImage;
  m_pImage = nullptr;
  delete m_pZoomedBitmap;
  m_pZoomedBitmap = nullptr;
  m_bitmapZoom = 0;
}

bool CZoomWnd::HasImage() const { return m_pImage != nullptr && m_pImage->IsLoaded(); }

// False covers both an unchanged image and a failed one; HasImage tells them apart.
bool CZoomWnd::AssignImage(const char* path, int page) {
  if (path == nullptr) {
    m_imagePath.clear();
    m_imagePage = 0;
    DropImage();
    return false;
  }
  // Requires a loaded image, so a path that failed before is tried again. The comparison ignores
  // letter case.
  if (HasImage() && page == m_imagePage && strcasecmp(path, m_imagePath.c_str()) == 0) return false;
  m_imagePath = path;
  m_imagePage = page;
  DropImage();
  if (m_imagePath.empty() || page < 1) return false;
  // The page number is 1-based here and 0-based in the image object.
  m_pImage = new CAssociatedImagePage(m_imagePath, page - 1);
  // Only the file itself: no search in other folders.
  if (!m_pImage->Load(CString(), CString())) {
    DropImage();
    return false;
  }
  return true;
}

// Replaces the cached bitmap, so a pointer returned earlier becomes invalid. The result stays
// owned by this object. A width of 2480 at 25 % gives 620; on failure the cache stays empty and
// GetBitmap tries again.
CBitmap* CZoomWnd::Mac_CreateZoomedBitmap(int zoom) {
  m_bitmapZoom = zoom;
  delete m_pZoomedBitmap;
  m_pZoomedBitmap = nullptr;
  if (!HasImage()) return nullptr;
  const int w = MulDiv(m_pImage->GetWidth(), zoom, 100);
  const int h = MulDiv(m_pImage->GetHeight(), zoom, 100);
  auto* bitmap = new CBitmap;
  if (w <= 0 || h <= 0 ||
      !bitmap->Mac_CreateBWBitmap(w, h, m_pImage->GetWidth(), m_pImage->GetHeight(),
                                  const_cast<BYTE*>(m_pImage->GetPixels().data()), false, false)) {
    delete bitmap;
    return nullptr;
  }
  m_pZoomedBitmap = bitmap;
  return bitmap;
}

CBitmap* CZoomWnd::GetBitmap(int zoom) {
  if (!HasImage()) return nullptr;
  if (m_pZoomedBitmap != nullptr && m_bitmapZoom == zoom) return m_pZoomedBitmap;
  return Mac_CreateZoomedBitmap(zoom);
}

// ---- Painting -------------------------------------------------------------------------------

bool CZoomWnd::Update(const POINT* pos, long flags, BOOL erase) {
  // Tested before visibility, so a call while the magnifier is hidden also uses up the one-shot
  // bit.
  if (m_options & kSkipUpdate) {
    m_options &= ~kSkipUpdate;
    return false;
  }
  if (!IsActive()) return false;
  CWnd* main = AfxGetMainWnd();
  // Hands the keyboard focus back to the main window if the magnifier holds it.
  if (main != nullptr && GetFocus() == this) main->SetFocus();
  if (pos != nullptr) m_pos = CPoint(pos->x, pos->y);
  m_updateFlags = flags;
  m_static.Invalidate(erase);
  // Paints before returning, so the position and flags must already be stored for the client to
  // read.
  m_static.UpdateWindow();
  return true;
}

bool CZoomWnd::IsZoomWndDC(CDC* dc) const {
  return IsActive() && dc != nullptr && dc == m_pPaintDC;
}

void CZoomWnd::OnDraw(CDC* pDC) {
  HWND server = GetActiveServer();
  if (server == nullptr || pDC == nullptr) return;
  // Set only while the client draws, which lets IsZoomWndDC recognise this context during the two
  // messages. They are sent, not posted, because the context is valid only during this paint.
  m_pPaintDC = pDC;
  if (::SendMessage(server, WM_ZOOMWND_ERASE, WPARAM(pDC), LPARAM(m_updateFlags)) == 0) {
    CRect client;
    m_static.GetClientRect(&client);
    pDC->FillSolidRect(&client, RGB(255, 255, 255));
  }
  ::SendMessage(server, WM_ZOOMWND_PAINT, WPARAM(pDC), LPARAM(m_updateFlags));
  m_pPaintDC = nullptr;
}

// Does not call the base handler, so the window is not destroyed here; without a client it is just
// hidden.
void CZoomWnd::OnClose() {
  if (HWND server = GetActiveServer())
    ::PostMessageA(server, WM_COMMAND, ID_ZOOMWND_TOGGLE, 0);
  else
    ShowWindow(SW_HIDE);
}

void CZoomWnd::OnDestroy() {
  // Saved before the base handler runs, while the window still has its rectangle.
  CProfile::WriteProfileWindowRect(IDP_MAGNIFIER_WINDOW, this);
  CProfile::WriteProfileInt(IDP_MAGNIFIER_OPTIONS, int(m_options));
  CFrameWnd::OnDestroy();
}

void CZoomWnd::OnSize(UINT nType, int cx, int cy) {
  CFrameWnd::OnSize(nType, cx, cy);
  // Size messages can arrive while the frame is being created, before the static exists.
  if (m_static.GetSafeHwnd() != nullptr) m_static.MoveWindow(0, 0, cx, cy, TRUE);
}
