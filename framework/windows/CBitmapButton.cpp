// CBitmapButton: loading, sizing and drawing the bitmap of the state.
#include "framework/windows/CBitmapButton.h"

#include "framework/drawing/CDC.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"

IMPLEMENT_DYNAMIC(CBitmapButton, CButton)

BOOL CBitmapButton::LoadBitmaps(LPCSTR lpszUp, LPCSTR lpszDown, LPCSTR lpszFocus, LPCSTR lpszDisabled) {
  // Each bitmap drops its image (and handle) before loading.
  for (CBitmap* b : {&m_bitmap, &m_bitmapSel, &m_bitmapFocus, &m_bitmapDisabled}) {
    b->DeleteObject();
    b->Mac_CreateBitmap(static_cast<plat::Image*>(nullptr));
  }
  // The old pictures are already gone here, so a failing up bitmap leaves the button with none of
  // them.
  if (!m_bitmap.LoadBitmap(lpszUp)) return FALSE;
  // An optional bitmap that fails does not stop the ones after it; it only turns the answer to
  // FALSE. A null name is skipped and is no failure.
  BOOL all = TRUE;
  if (lpszDown && !m_bitmapSel.LoadBitmap(lpszDown)) all = FALSE;
  if (lpszFocus && !m_bitmapFocus.LoadBitmap(lpszFocus)) all = FALSE;
  if (lpszDisabled && !m_bitmapDisabled.LoadBitmap(lpszDisabled)) all = FALSE;
  return all;
}

BOOL CBitmapButton::AutoLoad(UINT nID, CWnd* pParent) {
  // The item must be taken over first, because the bitmap names come from its window text: the
  // title "OK" gives OKU, OKD, OKF and OKX.
  if (!SubclassDlgItem(nID, pParent)) return FALSE;
  CString title;
  GetWindowTextA(title);
  CString up = title, down = title, focus = title, disabled = title;
  up += "U";
  down += "D";
  focus += "F";
  disabled += "X";
  LoadBitmaps(up, down, focus, disabled);
  // Only the up bitmap decides success, so the result of LoadBitmaps, which also counts the
  // optional ones, is not used.
  if (!m_bitmap.GetImage()) return FALSE;
  SizeToContent();
  return TRUE;
}

void CBitmapButton::SizeToContent() {
  BITMAP bm = {};
  if (!m_bitmap.GetBitmap(&bm)) return;
  // SWP_NOMOVE makes the -1, -1 position irrelevant; only the size changes.
  SetWindowPos(nullptr, -1, -1, bm.bmWidth, bm.bmHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOREDRAW | SWP_NOACTIVATE);
}

void CBitmapButton::DrawItem(DRAWITEMSTRUCT* lpDIS) {
  if (!lpDIS) return;
  CBitmap* bitmap = &m_bitmap;
  const UINT state = lpDIS->itemState;
  // The order sets the priority: pressed, focused, disabled. A pressed and focused item without a
  // pressed picture falls through to the focused one.
  if ((state & ODS_SELECTED) && m_bitmapSel.GetImage())
    bitmap = &m_bitmapSel;
  else if ((state & ODS_FOCUS) && m_bitmapFocus.GetImage())
    bitmap = &m_bitmapFocus;
  else if ((state & ODS_DISABLED) && m_bitmapDisabled.GetImage())
    bitmap = &m_bitmapDisabled;
  // The copy needs a picture and a surface: a bitmap without an image
  // cannot be selected, and draws nothing.
  plat::Image* image = bitmap->GetImage();
  plat::GraphicsContext* gc = AfxContextFromHdc(lpDIS->hDC);
  if (!image || !gc) return;
  const RECT& r = lpDIS->rcItem;
  // Saving and restoring the state keeps the clip from affecting later drawing in this context.
  // For an item 40 wide, a picture 60 wide loses its right-hand 20.
  gc->saveGState();
  gc->clipToRect(plat::makeRect(r.left, r.top, r.right - r.left, r.bottom - r.top));
  gc->drawImageTopDown(plat::makeRect(r.left, r.top, image->width(), image->height()), image);
  gc->restoreGState();
}
