// CBitmapButton: an owner-drawn push button that shows one of four
// bitmaps: up (required), down (pressed), focused and disabled. Loading by
// name finds nothing in this system (CBitmap::LoadBitmap with a name fails),
// so LoadBitmaps and AutoLoad answer FALSE; the system's bitmap buttons get
// their bitmaps by identifier (CMappedBitmapButton) and then SizeToContent.
#pragma once

#include "framework/drawing/CBitmap.h"
#include "framework/windows/CButton.h"

class CBitmapButton : public CButton {
  DECLARE_DYNAMIC(CBitmapButton)

 public:
  CBitmapButton() = default;
  ~CBitmapButton() override = default;

  // Drops the four images, then loads each name given (the up one first;
  // when it fails nothing else is loaded). TRUE when all asked for loaded.
  BOOL LoadBitmaps(LPCSTR lpszUp, LPCSTR lpszDown = nullptr, LPCSTR lpszFocus = nullptr,
                   LPCSTR lpszDisabled = nullptr);
  // Takes over the dialog item nID and loads the bitmaps named by its title
  // followed by U, D, F and X; sized to the up bitmap when that loaded.
  BOOL AutoLoad(UINT nID, CWnd* pParent);
  // The button takes the up bitmap's size.
  void SizeToContent();
  // The bitmap of the item's state (pressed, focused, disabled, else up;
  // each only when loaded), unscaled from the item rectangle's top left.
  void DrawItem(DRAWITEMSTRUCT* lpDIS) override;

  CBitmap m_bitmap;
  CBitmap m_bitmapSel;
  CBitmap m_bitmapFocus;
  CBitmap m_bitmapDisabled;
};
