// CControlBar: bar state, delayed showing, idle updates, message passing to
// the owner, window dragging and the placement records.
#include "framework/windows/CControlBar.h"

#include <cstdlib>
#include <new>

#include "framework/foundation/AfxMsgMap.h"
#include "framework/windows/CDockBar.h"
#include "framework/windows/CDockContext.h"
#include "framework/windows/CDockState.h"
#include "framework/windows/CFrameWnd.h"
#include "framework/windows/Win32Windows.h"
#include "platform/windows/Window.h"

IMPLEMENT_DYNAMIC(CControlBar, CWnd)

namespace {
// Tool-tip text requests (narrow and wide) and their records' text fields.
constexpr int kNeedTextA = -520;
constexpr int kNeedTextW = -530;
// Laid over the lParam of WM_NOTIFY, which WindowProc reads first as a plain NMHDR, so hdr must
// stay the first member.
struct ToolTipTextRecord {
  NMHDR hdr;
  LPSTR lpszText;
  char szText[80];
  HINSTANCE hinst;
};
}  // namespace

BEGIN_MESSAGE_MAP(CControlBar, CWnd)
  ON_WM_TIMER()
  ON_WM_PAINT()
  ON_MESSAGE(WM_IDLEUPDATECMDUI, OnIdleUpdateCmdUI)
  ON_MESSAGE(WM_SIZEPARENT, OnSizeParent)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONDBLCLK()
  {WM_MOUSEACTIVATE, 0, 0, 0, AfxSig_i_WWW_2, AFX_PMSG_CAST(int (CControlBar::*)(CWnd*, UINT, UINT), &ThisClass::OnMouseActivate)},
  ON_WM_CREATE()
  ON_WM_DESTROY()
  ON_MESSAGE(WM_INITIALUPDATE, OnInitialUpdate)
  ON_MESSAGE(WM_HELPHITTEST, OnHelpHitTest)
END_MESSAGE_MAP()

CControlBar::CControlBar()
    : m_pInPlaceOwner(nullptr),
      m_bAutoDelete(FALSE),
      m_cxLeftBorder(6),
      m_cxRightBorder(6),
      m_cyTopBorder(1),
      m_cyBottomBorder(1),
      m_cxDefaultGap(2),
      m_nMRUWidth(32767),
      m_nCount(0),
      m_pData(nullptr),
      m_nStateFlags(0),
      m_dwStyle(0),
      m_dwDockStyle(0),
      m_pDockSite(nullptr),
      m_pDockBar(nullptr),
      m_pDockContext(nullptr),
      m_nDockBarID(0) {
  m_hOwner = nullptr;
}

CControlBar::~CControlBar() {
  m_pInPlaceOwner = nullptr;
  // The bar's own window goes without the floating-frame rule: a bar being
  // deleted destroys only what is its own.
  if (m_hWnd) CWnd::DestroyWindow();
  if (m_pDockSite) m_pDockSite->RemoveControlBar(this);
  delete m_pDockContext;
  m_pDockContext = nullptr;
  // The block comes from calloc in AllocElements, so it goes back through free. No element
  // destructors run.
  std::free(m_pData);
  m_pData = nullptr;
}

// ---- Layout ------------------------------------------------------------------

CSize CControlBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
  if (!bStretch) return CSize(0, 0);
  return bHorz ? CSize(32767, 0) : CSize(0, 32767);
}

CSize CControlBar::CalcDynamicLayout(int, DWORD nMode) {
  // The length is ignored here. LM_STRETCH | LM_HORZ (0x03) gives (32767, 0), while the mode
  // SetBarInfo passes has no stretch bit and gives (0, 0).
  return CalcFixedLayout((nMode & LM_STRETCH) != 0, (nMode & LM_HORZ) != 0);
}

void CControlBar::DoPaint(CDC* pDC) {
  CRect rect;
  GetClientRect(&rect);
  // DrawBorders takes the rectangle by reference, so an override can shrink it and DrawGripper
  // then gets what is left. Keep this order.
  DrawBorders(pDC, rect);
  DrawGripper(pDC, rect);
}

// ---- Delayed showing -------------------------------------------------------------

void CControlBar::DelayShow(BOOL bShow) {
  // Both bits are dropped first, so the latest request wins. Hiding a visible bar sets delayHide;
  // showing it again before the idle pass leaves no bit set, and the bar simply stays.
  m_nStateFlags &= ~(delayHide | delayShow);
  const bool visible = IsWindowVisible() != FALSE;
  if (bShow && !visible) m_nStateFlags |= delayShow;
  if (!bShow && visible) m_nStateFlags |= delayHide;
}

BOOL CControlBar::IsVisible() const {
  if (m_nStateFlags & delayHide) return FALSE;
  if (m_nStateFlags & delayShow) return TRUE;
  return (GetStyle() & WS_VISIBLE) != 0;
}

DWORD CControlBar::RecalcDelayShow(void*) { return 0; }

// ---- Bar state ---------------------------------------------------------------------

void CControlBar::SetBorders(int cxLeft, int cyTop, int cxRight, int cyBottom) {
  m_cxLeftBorder = cxLeft;
  m_cyTopBorder = cyTop;
  m_cxRightBorder = cxRight;
  m_cyBottomBorder = cyBottom;
}

void CControlBar::SetBarStyle(DWORD dwStyle) {
  EnableToolTips(FALSE);
  if (m_dwStyle == dwStyle) return;
  const DWORD old = m_dwStyle;
  // Stored before the call, so an OnBarStyleChange override finds the new style in m_dwStyle and
  // the old one only in its argument.
  m_dwStyle = dwStyle;
  OnBarStyleChange(old, dwStyle);
}

BOOL CControlBar::AllocElements(int nElements, int cbElement) {
  void* data = nullptr;
  if (nElements > 0) {
    if (cbElement <= 0) return FALSE;
    data = std::calloc(size_t(nElements), size_t(cbElement));
    if (!data) return FALSE;
  }
  // The old block goes only after the last failure return. Its contents are not copied, so
  // pointers into the old elements are dead after a successful call, even one with the same count.
  std::free(m_pData);
  m_pData = data;
  m_nCount = nElements > 0 ? nElements : 0;
  return TRUE;
}

BOOL CControlBar::IsFloating() const {
  // The cast is unchecked: a class whose IsDockBar returns TRUE must derive from CDockBar.
  if (IsDockBar()) return static_cast<const CDockBar*>(this)->m_bFloating;
  return m_pDockBar != nullptr && m_pDockBar->m_bFloating;
}

CFrameWnd* CControlBar::GetDockingFrame() const {
  if (CWnd* frame = GetParentFrame()) return static_cast<CFrameWnd*>(frame);
  return m_pDockSite;
}

void CControlBar::ResetTimer(UINT nEvent, UINT nTime) {
  // Both timers are stopped whichever one is asked for, so timers 8 and 9 do not run side by side.
  KillTimer(8);
  KillTimer(9);
  SetTimer(nEvent, nTime, nullptr);
}

void CControlBar::EnableDocking(DWORD dwDockStyle) {
  m_dwDockStyle = dwDockStyle;
  // The context is made once and kept; a later call changes only the dock style. An owner already
  // set is kept too.
  if (!m_pDockContext) m_pDockContext = new CDockContext(this);
  if (!m_hOwner) m_hOwner = ::GetParent(m_hWnd);
}

void CControlBar::GetBarInfo(CControlBarInfo* pInfo) {
  pInfo->m_nBarID = UINT(GetDlgCtrlID());
  pInfo->m_pBar = this;
  // Pending changes count: a bar that DelayShow has marked for hiding is recorded as hidden while
  // still on screen.
  pInfo->m_bVisible = IsVisible();
  pInfo->m_nMRUWidth = int(m_nMRUWidth);
  CRect rect;
  GetWindowRect(&rect);
  pInfo->m_pointPos = rect.TopLeft();
  if (m_pDockContext) {
    pInfo->m_bDocking = TRUE;
    pInfo->m_uMRUDockID = m_pDockContext->m_uMRUDockID;
    pInfo->m_rectMRUDockPos = m_pDockContext->m_rectMRUDockPos;
    pInfo->m_dwMRUFloatStyle = m_pDockContext->m_dwMRUFloatStyle;
    pInfo->m_ptMRUFloatPos = m_pDockContext->m_ptMRUFloatPos;
  } else {
    // The four docking fields of the record stay as the caller left them; SetBarInfo reads them
    // only when m_bDocking is set.
    pInfo->m_bDocking = FALSE;
  }
  if (IsDockBar()) static_cast<CDockBar*>(this)->GetBarInfo(pInfo);
}

void CControlBar::SetBarInfo(CControlBarInfo* pInfo, CFrameWnd*) {
  if (IsDockBar()) return;
  // Set before the layout call, so that an override handling LM_MRUWIDTH works with the restored
  // width.
  m_nMRUWidth = UINT(pInfo->m_nMRUWidth);
  CalcDynamicLayout(0, LM_HORZ | LM_MRUWIDTH | LM_COMMIT);
  if (pInfo->m_bDocking && m_pDockContext) {
    m_pDockContext->m_uMRUDockID = pInfo->m_uMRUDockID;
    m_pDockContext->m_rectMRUDockPos = pInfo->m_rectMRUDockPos;
    m_pDockContext->m_dwMRUFloatStyle = pInfo->m_dwMRUFloatStyle;
    m_pDockContext->m_ptMRUFloatPos = pInfo->m_ptMRUFloatPos;
  }
  UINT flags = SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
  // Outside a dock bar the recorded position is not applied; only the visibility is restored.
  if (!m_pDockBar) flags |= SWP_NOMOVE;
  flags |= pInfo->m_bVisible ? SWP_SHOWWINDOW : SWP_HIDEWINDOW;
  SetWindowPos(nullptr, pInfo->m_pointPos.x, pInfo->m_pointPos.y, 0, 0, flags);
}

// ---- Window overrides ------------------------------------------------------------------

BOOL CControlBar::PreCreateWindow(CREATESTRUCT& cs) {
  if (!CWnd::PreCreateWindow(cs)) return FALSE;
  cs.style |= LONG(0x04000000);  // WS_CLIPSIBLINGS
  if (m_dwStyle & CBRS_BORDER_3D) return TRUE;
  // The match is exact, so one extra border bit leaves the style alone. For example, top alignment
  // with a bottom border (0x2800) becomes top alignment, top border and 3D (0x2280).
  const DWORD combo = m_dwStyle & (CBRS_ALIGN_ANY | CBRS_BORDER_ANY);
  DWORD borders = 0;
  if (combo == (CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM))
    borders = CBRS_BORDER_TOP;
  else if (combo == (CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT) || combo == (CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT))
    borders = CBRS_BORDER_TOP | CBRS_BORDER_BOTTOM;
  else if (combo == (CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP))
    borders = CBRS_BORDER_BOTTOM;
  else
    return TRUE;
  m_dwStyle = (m_dwStyle & ~CBRS_BORDER_ANY) | borders | CBRS_BORDER_3D;
  return TRUE;
}

BOOL CControlBar::DestroyWindow() {
  if (m_hWnd && IsFloating())
    if (CFrameWnd* frame = GetDockingFrame()) return frame->DestroyWindow();
  return CWnd::DestroyWindow();
}

LRESULT CControlBar::WindowProc(UINT nMsg, WPARAM wParam, LPARAM lParam) {
  // WM_COMPAREITEM is tested by itself because its number lies outside the run from WM_DRAWITEM to
  // WM_CHARTOITEM.
  const bool passed = nMsg == WM_COMMAND || nMsg == WM_NOTIFY || nMsg == WM_COMPAREITEM ||
                      (nMsg >= WM_DRAWITEM && nMsg <= WM_CHARTOITEM);
  if (!passed) return CWnd::WindowProc(nMsg, wParam, lParam);
  LRESULT result = 0;
  // The bar's own message map goes first; what it takes never reaches an owner. The in-place owner
  // gets only WM_COMMAND, and the other messages go to GetOwner even when an in-place owner is
  // set.
  if (OnWndMsg(nMsg, wParam, lParam, &result)) return result;
  if (m_pInPlaceOwner && nMsg == WM_COMMAND)
    result = m_pInPlaceOwner->SendMessage(nMsg, wParam, lParam);
  else if (CWnd* owner = GetOwner())
    result = owner->SendMessage(nMsg, wParam, lParam);
  if (nMsg == WM_NOTIFY && lParam) {
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    const int code = int(hdr->code);
    if (code == kNeedTextA || code == kNeedTextW) {
      auto* record = reinterpret_cast<ToolTipTextRecord*>(lParam);
      // The owner has had its chance to fill in the tip. If it left neither a module handle nor
      // any text, the base window procedure gets the request.
      if (!record->hinst && (!record->lpszText || record->lpszText[0] == '\0'))
        return CWnd::WindowProc(nMsg, wParam, lParam);
    }
  }
  return result;
}

void CControlBar::PostNcDestroy() {
  // An auto-delete bar must come from new, and nothing may touch it after this call.
  if (m_bAutoDelete) delete this;
}

// ---- Message handlers --------------------------------------------------------------------

LRESULT CControlBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM) {
  const bool visible = IsWindowVisible() != FALSE;
  UINT swp = 0;
  // A pending change is carried out only if the window is not in that state already. Both bits are
  // then cleared either way, so a request lasts for one idle pass at most.
  if ((m_nStateFlags & delayShow) && !visible)
    swp = SWP_SHOWWINDOW;
  else if ((m_nStateFlags & delayHide) && visible)
    swp = SWP_HIDEWINDOW;
  m_nStateFlags &= ~(delayHide | delayShow);
  if (swp) SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | swp);
  // Tested after the change above, so a bar just shown has its items updated in this same pass and
  // a bar just hidden skips the work.
  if (!IsWindowVisible()) return 0;
  if (m_pDockBar && !m_pDockBar->IsWindowVisible()) return 0;
  CWnd* owner = GetOwner();
  // An owner that is not a frame cannot be the update target, so the parent frame stands in for
  // it.
  CFrameWnd* target = owner && owner->IsFrameWnd() ? static_cast<CFrameWnd*>(owner)
                                                    : static_cast<CFrameWnd*>(GetParentFrame());
  if (target) OnUpdateCmdUI(target, BOOL(wParam));
  return 0;
}

LRESULT CControlBar::OnSizeParent(WPARAM, LPARAM lParam) {
  // No bar class asks for room: the frame's client area is left alone.
  RecalcDelayShow(reinterpret_cast<void*>(lParam));
  return 0;
}

void CControlBar::OnLButtonDown(UINT, CPoint point) {
  CRect client;
  GetClientRect(&client);
  // The edges are excluded: in a client area 100 wide, x from 1 to 99 starts a drag. The test
  // needs client coordinates, so it comes before the conversion to screen coordinates.
  if (point.x > 0 && point.x < client.Width() && point.y > 0 && point.y < client.Height()) {
    ClientToScreen(&point);
    if (plat::Window* window = PlatformWindow()) window->beginMoveDrag(plat::Point{double(point.x), double(point.y)});
  }
  // The platform sees the click as well.
  SetHandlerResult(false);
}

void CControlBar::OnLButtonDblClk(UINT nFlags, CPoint point) {
  // Docking toggles only for a double click on the bar's background, in a dock bar and with a dock
  // context; otherwise the base class handles the click.
  if (m_pDockBar && OnToolHitTest(point, nullptr) == -1 && m_pDockContext)
    m_pDockContext->ToggleDocking();
  else
    CWnd::OnLButtonDblClk(nFlags, point);
}

int CControlBar::OnMouseActivate(CWnd*, UINT, UINT) { return IsFloating() ? 3 : 0; }

int CControlBar::OnCreate(LPCREATESTRUCT lpcs) {
  if (CWnd::OnCreate(lpcs) == -1) return -1;
  if (m_dwStyle & CBRS_TOOLTIPS) EnableToolTips();
  CWnd* parent = GetParent();
  if (parent && parent->IsFrameWnd()) {
    // The destructor uses m_pDockSite to take the bar off this frame's list again, so the two must
    // be set up together.
    m_pDockSite = static_cast<CFrameWnd*>(parent);
    m_pDockSite->AddControlBar(this);
  }
  return 0;
}

LRESULT CControlBar::OnInitialUpdate(WPARAM, LPARAM) {
  // Runs the idle pass at once, so that a pending show or hide and the item states are settled
  // without waiting for idle time.
  OnIdleUpdateCmdUI(TRUE, 0);
  return 0;
}

LRESULT CControlBar::OnHelpHitTest(WPARAM, LPARAM lParam) {
  // The casts to short keep the sign: lParam 0xFFFB000A gives the point (10, -5), not (10, 65531).
  const CPoint point(short(LOWORD(DWORD(lParam))), short(HIWORD(DWORD(lParam))));
  const INT_PTR hit = OnToolHitTest(point, nullptr);
  // An item under the point wins over the bar itself: hit 5 returns 0x10005, while a miss on a bar
  // with ID 100 returns 0x50064. A bar with ID 0 returns 0.
  if (hit != -1) return LRESULT(hit + 0x10000);
  const int id = GetDlgCtrlID();
  return id != 0 ? LRESULT(id + 0x50000) : 0;
}
