/*
 * Shows the platform's colour chooser behind the Win32 colour record m_cc, which holds the colour
 * both before and after DoModal.
 */
#include "framework/windows/CColorDialog.h"

#include <cstring>

#include "platform/windows/ColorChooser.h"

namespace {
UINT_PTR CommonDialogHook(HWND, UINT, WPARAM, LPARAM) { return 0; }
}  // namespace

IMPLEMENT_DYNAMIC(CColorDialog, CDialog)

CColorDialog::CColorDialog(COLORREF clrInit, DWORD dwFlags, CWnd* pParentWnd) : CCommonDialog(pParentWnd) {
  std::memset(&m_cc, 0, sizeof m_cc);
  m_cc.lStructSize = 36;
  m_cc.Flags = dwFlags | CC_ENABLEHOOK;
  if (clrInit != 0) m_cc.Flags |= CC_RGBINIT;
  m_cc.rgbResult = clrInit;
  m_cc.lpCustColors = nullptr;
  m_cc.lpfnHook = CommonDialogHook;
  m_nIDHelp = 28679;
}

INT_PTR CColorDialog::DoModal() {
  const COLORREF c = m_cc.rgbResult;
  // Red is the lowest byte of c: 0x80 there becomes 0x8000 for the chooser. On the way back only
  // the high byte is kept, so 0x80FF gives 0x80 again.
  plat::RGB16 initial{uint16_t((c & 0xFF) << 8), uint16_t(((c >> 8) & 0xFF) << 8), uint16_t(((c >> 16) & 0xFF) << 8)};
  plat::RGB16 chosen;
  if (!plat::ChooseColor(initial, chosen)) return IDCANCEL;
  m_cc.rgbResult = COLORREF(chosen.red >> 8) | COLORREF(chosen.green >> 8) << 8 | COLORREF(chosen.blue >> 8) << 16;
  // The choice is the dialog's OK.
  OnOK();
  return IDOK;
}
