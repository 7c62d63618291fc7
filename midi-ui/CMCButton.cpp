/*
 * Draws push buttons from bitmaps and turns a press and release inside the button into a
 * WM_COMMAND for the parent. OnDraw fills a DRAWITEMSTRUCT and hands it to the virtual DrawItem,
 * which picks a bitmap and stretches it over the client area. The mouse handlers share two flags:
 * one remembers a press until its release, the other marks the mouse as being over the button. The
 * repeating button passes its messages to both of its bases, and the check box makes its own
 * choice of bitmap and flips on the press. The bitmaps are held as plain pointers from
 * theResManager and are not deleted here.
 */
#include "midi-ui/CMCButton.h"

#include <algorithm>

#include "framework/drawing/CDC.h"
#include "midi-ui/CMCResManager.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"

namespace {
const DWORD kOwnerDrawn = 11;
}  // namespace

// The skinned buttons draw themselves and take the mouse themselves.
BEGIN_MESSAGE_MAP(CMCButton, CButton)
  ON_WM_PAINT()
  ON_WM_ERASEBKGND()
  ON_WM_LBUTTONDBLCLK()
  {WM_MOUSELEAVE, 0, 0, 0, AfxSig_v_v, AFX_PMSG_CAST(void (CWnd::*)(), &ThisClass::OnMouseLeave)},
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CMCRepButton, CMCButton)
  ON_WM_TIMER()
  ON_WM_ACTIVATE()
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONUP()
  ON_WM_CREATE()
  {WM_ENABLE, 0, 0, 0, AfxSig_b_W, AFX_PMSG_CAST(void (CWnd::*)(BOOL), &ThisClass::OnEnable)},
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(CMCCheckBox, CMCButton)
  ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

CMCButton::CMCButton() : m_nState(0), m_bHover(0), m_bPressing(false) {}

CMCButton::CMCButton(const char* text, CRect rect, CWnd* parent, UINT id, UINT normal0, UINT pressed0, UINT normal1,
                     UINT pressed1, UINT normal2, UINT pressed2)
    : CMCButton() {
  // The style has no WS_VISIBLE, so the caller has to show the button. When Create fails the skins
  // stay empty and the constructor does not report it.
  if (Create(text, WS_CHILD, rect, parent, id)) SetBitmaps(normal0, pressed0, normal1, pressed1, normal2, pressed2);
}

BOOL CMCButton::Create(const char* text, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  // The low four bits of a button style are its type, so they are cleared first. Or-ing alone
  // would mix two types: 4 | 11 gives 15, not 11.
  return CButton::Create(text, (style & ~DWORD(15)) | kOwnerDrawn, rect, parent, id);
}

BOOL CMCButton::CreateMacView(plat::Window* parentWindow, const CRect& bounds, DWORD, LPCSTR, UINT) {
  return MacCreateControlView(parentWindow, bounds, plat::fourCC("Bton"), nullptr);
}

BOOL CMCButton::LoadBitmapA(UINT id, CBitmap*& bitmap, CSize& size) {
  bitmap = theResManager.GetBitmap(id, &size);
  // A failed lookup leaves null and a zero size, so a skin does not keep an old size beside a
  // missing bitmap.
  if (bitmap == nullptr) size = CSize(0, 0);
  return bitmap != nullptr;
}

BOOL CMCButton::SetBitmaps(UINT normal0, UINT pressed0, UINT normal1, UINT pressed1, UINT normal2, UINT pressed2) {
  const UINT normal[kStates] = {normal0, normal1, normal2};
  const UINT pressed[kStates] = {pressed0, pressed1, pressed2};
  BOOL all = TRUE;
  for (int s = 0; s < kStates; ++s) {
    // With two ids only, bitmaps loaded earlier for states 1 and 2 stay as they are. A zero id for
    // state 0 clears that skin and makes the result FALSE.
    if (s == 0 || normal[s] != 0) {
      m_Normal[s] = Skin();
      if (normal[s] != 0 && !LoadBitmapA(normal[s], m_Normal[s].bitmap, m_Normal[s].size)) all = FALSE;
      if (s == 0 && normal[s] == 0) all = FALSE;
    }
    if (s == 0 || pressed[s] != 0) {
      m_Pressed[s] = Skin();
      if (pressed[s] != 0 && !LoadBitmapA(pressed[s], m_Pressed[s].bitmap, m_Pressed[s].size)) all = FALSE;
      if (s == 0 && pressed[s] == 0) all = FALSE;
    }
  }
  Invalidate(FALSE);
  return all;
}

BOOL CMCButton::SetDisableBitmaps(UINT d0, UINT d1, UINT d2) {
  const UINT ids[kStates] = {d0, d1, d2};
  for (int s = 0; s < kStates; ++s) {
    // Unlike SetOverBitmaps, a zero id for state 1 or 2 keeps the earlier bitmap. The result is
    // TRUE even when a bitmap is not found.
    if (s != 0 && ids[s] == 0) continue;
    m_Disabled[s] = Skin();
    if (ids[s] != 0) LoadBitmapA(ids[s], m_Disabled[s].bitmap, m_Disabled[s].size);
  }
  return TRUE;
}

BOOL CMCButton::SetOverBitmaps(UINT h0, UINT h1, UINT h2) {
  const UINT ids[kStates] = {h0, h1, h2};
  BOOL all = TRUE;
  for (int s = 0; s < kStates; ++s) {
    m_Hover[s] = Skin();
    if (ids[s] != 0 && !LoadBitmapA(ids[s], m_Hover[s].bitmap, m_Hover[s].size)) all = FALSE;
  }
  return all;
}

BOOL CMCButton::SetBitmapMask(UINT id) { return LoadBitmapA(id, m_Mask.bitmap, m_Mask.size); }

void CMCButton::UseBitmap(int state) {
  // The range check keeps m_nState a valid index, since CurrentBitmap uses it on the skin arrays
  // without a test of its own.
  if (state < 0 || state >= kStates || state == m_nState) return;
  m_nState = state;
  Invalidate(FALSE);
}

CSize CMCButton::GetMaxBitmapSize() const {
  CSize size(0, 0);
  // Width and height are maximised separately: bitmaps of 20x10 and 12x16 give 20x16. The mask
  // does not count, and without bitmaps the size is 0x0.
  for (const Skin* table : {m_Normal, m_Pressed, m_Disabled, m_Hover})
    for (int s = 0; s < kStates; ++s)
      if (table[s].bitmap != nullptr) {
        size.cx = std::max(size.cx, table[s].size.cx);
        size.cy = std::max(size.cy, table[s].size.cy);
      }
  return size;
}

void CMCButton::Init() {
  for (Skin* table : {m_Normal, m_Pressed, m_Disabled, m_Hover})
    for (int s = 0; s < kStates; ++s) table[s] = Skin();
  m_Mask = Skin();
  m_bHover = 0;
  m_nState = 0;
}

CBitmap* CMCButton::CurrentBitmap(UINT itemState) const {
  const int s = m_nState;
  // A state without its own disabled bitmap borrows that of state 0. If that is missing too the
  // result is null and DrawBitmap draws nothing.
  if (itemState & ODS_DISABLED) return m_Disabled[s].bitmap != nullptr ? m_Disabled[s].bitmap : m_Disabled[0].bitmap;
  // Hover counts only for an unchecked item whose state has a hover bitmap; otherwise the normal
  // one goes on showing.
  if (!(itemState & ODS_CHECKED) && m_bHover && m_Hover[s].bitmap != nullptr) return m_Hover[s].bitmap;
  return (itemState & ODS_CHECKED) ? m_Pressed[s].bitmap : m_Normal[s].bitmap;
}

void CMCButton::DrawBitmap(CDC* pDC, CBitmap* bitmap, CRect rect, CSize) {
  if (pDC == nullptr || bitmap == nullptr) return;
  plat::GraphicsContext* gc = AfxContextFromHdc(pDC->GetSafeHdc());
  plat::Image* image = bitmap->GetImage();
  if (gc == nullptr || image == nullptr) return;
  gc->drawImageTopDown(plat::makeRect(rect.left, rect.top, rect.Width(), rect.Height()), image);
}

void CMCButton::DrawItem(DRAWITEMSTRUCT* lpDIS) {
  if (lpDIS == nullptr) return;
  CDC* dc = CDC::FromHandle(lpDIS->hDC);
  DrawBitmap(dc, CurrentBitmap(lpDIS->itemState), CRect(lpDIS->rcItem), CSize());
}

void CMCButton::OnDraw(CDC* pDC) {
  if (pDC == nullptr) return;
  DRAWITEMSTRUCT dis = {};
  dis.CtlID = UINT(GetDlgCtrlID());
  dis.hwndItem = GetSafeHwnd();
  dis.hDC = pDC->GetSafeHdc();
  // Disabled is the only item state passed on. Hover and the state number are read from the
  // members when the bitmap is chosen.
  dis.itemState = IsWindowEnabled() ? 0u : UINT(ODS_DISABLED);
  CRect client;
  GetClientRect(&client);
  dis.rcItem = client;
  DrawItem(&dis);
}

void CMCButton::NotifyClick() {
  // The id fills the low word and the high word stays 0, which is BN_CLICKED. SendMessage returns
  // only after the parent's handler has run, so callers do this last.
  if (CWnd* parent = GetParent())
    parent->SendMessage(WM_COMMAND, WPARAM(UINT(GetDlgCtrlID()) & 0xFFFF), reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

void CMCButton::OnLButtonDown(UINT, CPoint) {
  if (!IsWindowEnabled()) return;
  m_bPressing = true;
}

void CMCButton::OnLButtonUp(UINT, CPoint point) {
  // A release without a press taken here, such as after a press while disabled, sends nothing.
  if (!m_bPressing) return;
  m_bPressing = false;
  CRect client;
  GetClientRect(&client);
  // Letting go outside cancels the click. The enabled state is asked again because it may have
  // changed since the press.
  if (client.PtInRect(point) && IsWindowEnabled()) NotifyClick();
}

// Windows sends the second press of a quick pair as a double click. Sending it on as a message
// lets a derived class's own press handler take it, so a check box flips on both.
void CMCButton::OnLButtonDblClk(UINT, CPoint) { SendMessage(WM_LBUTTONDOWN, 0, 0); }

void CMCButton::OnMouseMove(UINT, CPoint) {
  // Only the first move after entering does any work; OnMouseLeave clears the flag for the next
  // time.
  if (m_bHover) return;
  m_bHover = 1;
  CreateTrackingArea();
  Invalidate(TRUE);
}

void CMCButton::OnMouseLeave() {
  m_bHover = 0;
  Invalidate(TRUE);
}

// ---- Repeating button --------------------------------------------------------

int CMCRepButton::OnCreate(LPCREATESTRUCT lpCreateStruct) {
  if (CMCButton::OnCreate(lpCreateStruct) == -1) return -1;
  // Target and id are fixed here for RepFunction, whereas NotifyClick asks for both at each click.
  m_pTarget = GetParent();
  m_nID = UINT(GetDlgCtrlID());
  return 0;
}

void CMCRepButton::OnTimer(UINT_PTR nIDEvent) {
  CMCRepetition::OnTimer(UINT(nIDEvent));
  CMCButton::OnTimer(nIDEvent);
}

void CMCRepButton::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized) {
  CMCButton::OnActivate(nState, pWndOther, bMinimized);
  CMCRepetition::OnActivate(nState, pWndOther, bMinimized);
}

void CMCRepButton::OnLButtonDown(UINT nFlags, CPoint point) {
  if (IsWindowEnabled()) CMCRepetition::OnLButtonDown(nFlags, point);
  CMCButton::OnLButtonDown(nFlags, point);
}

void CMCRepButton::OnMouseMove(UINT nFlags, CPoint point) {
  CMCRepetition::OnMouseMove(nFlags, point);
  CMCButton::OnMouseMove(nFlags, point);
}

void CMCRepButton::OnLButtonUp(UINT nFlags, CPoint point) {
  // The repetition handles the release before the button's command runs the parent's handler.
  CMCRepetition::OnLButtonUp(nFlags, point);
  CMCButton::OnLButtonUp(nFlags, point);
}

void CMCRepButton::OnEnable(BOOL bEnable) {
  CMCRepetition::OnEnable(bEnable);
  CMCButton::OnEnable(bEnable);
}

void CMCRepButton::RepFunction() {
  // Posted, not sent, so a repeat does not wait for the parent's handler as the click in
  // NotifyClick does.
  if (m_pTarget != nullptr && m_pTarget->GetSafeHwnd() != nullptr)
    m_pTarget->PostMessage(WM_COMMAND, WPARAM(m_nID & 0xFFFF), reinterpret_cast<LPARAM>(GetSafeHwnd()));
}

// ---- Check box ---------------------------------------------------------------

void CMCCheckBox::DrawItem(DRAWITEMSTRUCT* lpDIS) {
  if (lpDIS == nullptr) return;
  CDC* dc = CDC::FromHandle(lpDIS->hDC);
  // Only the check and the state number decide; the item state and hover play no part.
  CBitmap* bitmap = m_nCheck ? m_Pressed[m_nState].bitmap : m_Normal[m_nState].bitmap;
  DrawBitmap(dc, bitmap, CRect(lpDIS->rcItem), CSize());
}

void CMCCheckBox::OnLButtonDown(UINT nFlags, CPoint point) {
  CMCButton::OnLButtonDown(nFlags, point);
  if (!IsWindowEnabled()) return;
  // The check flips on the press but the command goes out on the release, so the parent's handler
  // already reads the new value.
  m_nCheck = m_nCheck ? 0 : 1;
  Invalidate(FALSE);
}
