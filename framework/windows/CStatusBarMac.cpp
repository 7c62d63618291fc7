// CStatusBarMac: panes, picture buttons, drawing and clicks.
#include "framework/windows/CStatusBarMac.h"

#include "framework/drawing/CDC.h"
#include "framework/drawing/CFont.h"
#include "framework/foundation/AfxState.h"
#include "framework/windows/CFrameWnd.h"
#include "framework/windows/CMenu.h"
#include "framework/windows/CWinApp.h"
#include "framework/windows/QZMacView.h"
#include "framework/windows/Win32Windows.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"

// Runs a row of panes on a platform view: it places them, draws their texts and pictures, and
// turns clicks into posted commands. Create makes the view and the pane arrays; widths stored by
// SetPaneSize become right edges in RecalculatePositions, which OnSize calls, and drawing and hit
// testing read those edges. A button's look is worked out from the view mode, its disabled flag
// and the mouse position, and ApplyModeAndDisabled settles which of these wins.
IMPLEMENT_DYNAMIC(CStatusBarMac, CWnd)

BEGIN_MESSAGE_MAP(CStatusBarMac, CWnd)
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  {WM_MOUSELEAVE, 0, 0, 0, AfxSig_v_v, AFX_PMSG_CAST(void (CWnd::*)(), &ThisClass::OnMouseLeave)},
  ON_WM_SETCURSOR()
END_MESSAGE_MAP()

namespace {
// The command each button posts.
constexpr UINT kButtonCommands[CStatusBarMac::kButtons] = {906, 904, 905, 903, 902};
// The application's state word: the Go To target bits.
constexpr DWORD kGoToTargetMask = 0x300;
}  // namespace

CStatusBarMac::CStatusBarMac()
    : m_nPaneCount(0), m_pTexts(nullptr), m_pWidths(nullptr), m_pRights(nullptr), m_nViewMode(5) {
  for (int k = 0; k < kButtons; ++k) {
    // Pictures are numbered by button, then state: button 2 pressed is 40900 + 4 * 2 + 2 = 40910.
    for (int s = 0; s < kStates; ++s) m_bitmaps[s][k].LoadBitmap(UINT(40900 + 4 * k + s));
    m_nButtonState[k] = stateGrey;
    m_bDisabled[k] = true;
  }
}

CStatusBarMac::~CStatusBarMac() {
  delete[] m_pTexts;
  delete[] m_pWidths;
  delete[] m_pRights;
}

// Fails before any member is changed if the parent has no platform window or the view can't be
// made.
BOOL CStatusBarMac::Create(CWnd* pParent, int nPaneCount) {
  plat::Window* window = pParent ? pParent->PlatformWindow() : nullptr;
  if (!window) return FALSE;
  plat::View* v = nullptr;
  if (QZMacStatusBar::Create(&v, this, plat::makeRect(0, 0, 20, 20), window) != plat::kNoErr || !v) return FALSE;
  v->setID(plat::ViewID{plat::fourCC("GBox"), int32_t(AFX_IDW_STATUS_BAR)});
  m_hWnd = m_hView = HandleOf(v->handle());
  m_hWindow = HandleOf(window->handle());
  m_bOwnsHandle = true;
  RememberPtrToProperty();
  m_pParent = pParent;
  plat::View* container = pParent->PlatformView();
  // A parent without a view of its own gets the bar in the window's content view.
  if (!container) container = window->contentView();
  if (v->superview() != container) container->addSubview(v);
  v->setVisible(true);
  pParent->MacSetChild(int(AFX_IDW_STATUS_BAR), this);
  InstallHandlers();
  const int count = nPaneCount > 0 ? nPaneCount : 0;
  m_nPaneCount = count;
  // One element more than the panes, so the arrays have a length even for a count of 0. The
  // integers start at 0, so until the first layout all panes are zero wide and PaneAt finds none.
  m_pTexts = new CString[size_t(count) + 1];
  m_pWidths = new int[size_t(count) + 1]();
  m_pRights = new int[size_t(count) + 1]();
  return TRUE;
}

// ---- Panes ----------------------------------------------------------------

void CStatusBarMac::SetPaneText(int nIndex, LPCSTR lpszText, BOOL bRedraw) {
  if (nIndex >= 0 && nIndex < m_nPaneCount) m_pTexts[nIndex] = lpszText ? lpszText : "";
  if (bRedraw) RedrawWindow(nullptr, nullptr, 261);
}

CString CStatusBarMac::GetPaneText(int nIndex) const {
  return nIndex >= 0 && nIndex < m_nPaneCount ? m_pTexts[nIndex] : CString();
}

void CStatusBarMac::SetPaneSize(int nIndex, int nWidth) {
  if (nIndex >= 0 && nIndex < m_nPaneCount) m_pWidths[nIndex] = nWidth;
}

// Works from the right. With widths {100, 80, 60} and a bar of 500 the edges become 360, 440 and
// 500. The width of pane 0 is not read: that pane takes what is left, and if the others need more
// than the bar has, the edges on the left go negative.
void CStatusBarMac::RecalculatePositions(int nWidth) {
  if (m_nPaneCount <= 0) return;
  m_pRights[m_nPaneCount - 1] = nWidth;
  for (int i = m_nPaneCount - 1; i > 0; --i) m_pRights[i - 1] = m_pRights[i] - m_pWidths[i];
}

// The index must lie within the panes; PaneAt, OnDraw and OnMouseMove bound it before they call.
int CStatusBarMac::PaneLeft(int nIndex) const { return nIndex == 0 ? 0 : m_pRights[nIndex - 1]; }

int CStatusBarMac::PaneAt(int x) const {
  // Both comparisons are strict, so a pane of width 0 can't be hit, and a button hidden that way
  // takes no clicks.
  for (int i = 0; i < m_nPaneCount; ++i)
    if (PaneLeft(i) < x && x < m_pRights[i]) return i;
  return -1;
}

// ---- Buttons ----------------------------------------------------------------

void CStatusBarMac::EnableItems(BOOL bNewPage, BOOL bHorizontal, BOOL bVertical, BOOL bFacing, BOOL bLong) {
  // The order here is the button index, the same one kButtonCommands and the pictures use.
  const BOOL enabled[kButtons] = {bNewPage, bHorizontal, bVertical, bFacing, bLong};
  for (int k = 0; k < kButtons; ++k) m_bDisabled[k] = !enabled[k];
  UpdateIcons();
}

void CStatusBarMac::ApplyModeAndDisabled() {
  // The order of the three passes matters: enabled buttons leave grey first, then the view mode
  // presses its button, and grey comes last so that a disabled button is never shown pressed.
  for (int k = 0; k < kButtons; ++k)
    if (!m_bDisabled[k] && m_nButtonState[k] == stateGrey) m_nButtonState[k] = stateUp;
  // Buttons 1 to 4 stand for view modes 0 to 3; the new-page button is
  // never pressed.
  for (int k = 1; k < kButtons; ++k) {
    // Mode 2 presses button 3, and a button pressed for an earlier mode comes up. Mode 5 matches
    // no button. The rollover state survives this pass except on the button of the current mode.
    if (m_nViewMode == k - 1)
      m_nButtonState[k] = stateDown;
    else if (m_nButtonState[k] == stateDown)
      m_nButtonState[k] = stateUp;
  }
  for (int k = 0; k < kButtons; ++k)
    if (m_bDisabled[k]) m_nButtonState[k] = stateGrey;
  Invalidate(TRUE);
}

void CStatusBarMac::UpdateIcons() { ApplyModeAndDisabled(); }

// ---- Drawing ------------------------------------------------------------------

void CStatusBarMac::OnDraw(CDC* pDC) {
  if (!pDC) return;
  CFont font;
  font.CreateFont(12, 0, 0, 0, 400, FALSE, FALSE, FALSE, 0, 0, 0, 0, 0, "Arial");
  CFont* oldFont = pDC->SelectObject(&font);
  pDC->SetTextColor(RGB(0, 0, 0));
  for (int i = 0; i < m_nPaneCount; ++i)
    if (!m_pTexts[i].IsEmpty()) pDC->TextOut(PaneLeft(i), 2, m_pTexts[i]);
  // The old font goes back before the local one is destroyed, as a font must not be deleted while
  // a device context holds it.
  pDC->SelectObject(oldFont);
  plat::GraphicsContext* gc = AfxContextFromHdc(pDC->GetSafeHdc());
  for (int k = 0; k < kButtons && gc; ++k) {
    const int pane = kFirstButtonPane + k;
    // A width of 0 hides a button; a bar with fewer panes simply lacks the later ones.
    if (pane >= m_nPaneCount || m_pWidths[pane] == 0) continue;
    plat::Image* picture = m_bitmaps[m_nButtonState[k]][k].GetImage();
    if (!picture) continue;
    // The picture keeps its 30 x 20 size at the pane's left edge, whatever the pane's width. The
    // index pane - 1 is valid because button panes start at 5.
    gc->drawImageTopDown(plat::makeRect(m_pRights[pane - 1], 0, 30, 20), picture);
  }
}

void CStatusBarMac::OnSize(UINT, int cx, int) { RecalculatePositions(cx); }

// ---- Mouse ---------------------------------------------------------------------

void CStatusBarMac::OnLButtonDown(UINT, CPoint point) {
  const int pane = PaneAt(point.x);
  CWnd* main = AfxGetMainWnd();
  auto post = [main](UINT command) {
    if (main) main->PostMessage(WM_COMMAND, command, 0);
  };
  if (pane >= 1 && pane <= 3) {
    // Pane 2 gives 2 << 8 = 0x200. The mask clears the former target first and keeps the other
    // bits, and the word is set before the command is posted so that its handler finds the new
    // target.
    if (CWinApp* app = AfxGetApp()) app->m_dwStateWord = (app->m_dwStateWord & ~kGoToTargetMask) | (DWORD(pane) << 8);
    post(kGoToCommand);
  } else if (pane == 4) {
    post(kSizeCommand);
  } else if (pane >= kFirstButtonPane && pane < kFirstButtonPane + kButtons) {
    const int k = pane - kFirstButtonPane;
    // A click on a disabled button is dropped here.
    if (!m_bDisabled[k]) post(kButtonCommands[k]);
  } else if (pane == kZoomPane) {
    CMenu menu;
    if (menu.LoadMenu(kZoomMenu)) {
      CPoint at = point;
      // The menu is placed in screen coordinates, while the click came in the bar's own.
      ClientToScreen(&at);
      menu.TrackPopupMenu(0, at.x, at.y, this);
      menu.DestroyMenu();
    }
  }
}

// Overwrites all button states, pressed and grey ones included, so ApplyModeAndDisabled must
// follow to bring those back. It also redraws the bar on each move.
void CStatusBarMac::OnMouseMove(UINT, CPoint point) {
  for (int k = 0; k < kButtons; ++k) {
    const int pane = kFirstButtonPane + k;
    const bool over = pane < m_nPaneCount && PaneLeft(pane) < point.x && point.x < m_pRights[pane];
    m_nButtonState[k] = over ? stateOver : stateUp;
  }
  ApplyModeAndDisabled();
}

// A point left of the bar is over no button as long as the pane edges are not negative, so the
// rollover state goes away.
void CStatusBarMac::OnMouseLeave() { OnMouseMove(0, CPoint(-1, -1)); }

BOOL CStatusBarMac::OnSetCursor(CWnd*, UINT, UINT) {
  ::SetCursor(::LoadCursorA(nullptr, MAKEINTRESOURCE(32512)));
  // TRUE marks the cursor as handled, so no default cursor replaces the arrow.
  return TRUE;
}
