/*
 * Draws a static control's text as an underlined link and opens its address on a click. Press and
 * release share m_bPressed and the mouse capture; the release asks AddressToOpen what to open.
 */
#include "ui/CLinkStatic.h"

#include "framework/drawing/CDC.h"
#include "framework/drawing/CFont.h"
#include "framework/windows/Win32Windows.h"
#include "services/PathUtils.h"

const COLORREF CLinkStatic::kLinkColour = RGB(0, 0, 0xFF);

BEGIN_MESSAGE_MAP(CLinkStatic, CStatic)
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
  ON_WM_SETCURSOR()
END_MESSAGE_MAP()

CLinkStatic::CLinkStatic() = default;
CLinkStatic::~CLinkStatic() = default;

BOOL CLinkStatic::CreateMacView(plat::Window* parentWindow, const CRect& bounds, DWORD, LPCSTR lpszText, UINT) {
  return MacCreateControlView(parentWindow, bounds, plat::fourCC("STTC"), lpszText);
}

// A set URL wins over the text. The prefix test ignores case, so text already starting with
// "MAILTO:" is not prefixed twice.
CString CLinkStatic::AddressToOpen() const {
  if (!m_strURL.IsEmpty()) return m_strURL;
  CString text;
  GetWindowTextA(text);
  if (text.Find('@') >= 0 && text.Left(7).CompareNoCase("mailto:") != 0) return CString("mailto:") + text;
  return text;
}

void CLinkStatic::OnDraw(CDC* pDC) {
  CFont* font = GetFont();
  if (pDC == nullptr || font == nullptr) return;
  LOGFONT look{};
  if (font->GetLogFont(&look) == 0) return;
  // Only the underline differs from the control's own font, so size and face follow it.
  look.lfUnderline = TRUE;
  CFont underlined;
  if (!underlined.CreateFontIndirect(&look)) return;
  CFont* oldFont = pDC->SelectObject(&underlined);
  const COLORREF oldColour = pDC->SetTextColor(kLinkColour);
  const int oldMode = pDC->SetBkMode(TRANSPARENT);
  CString text;
  GetWindowTextA(text);
  CRect client;
  GetClientRect(&client);
  pDC->DrawText(text, &client, DT_VCENTER | DT_SINGLELINE);
  pDC->SetBkMode(oldMode);
  pDC->SetTextColor(oldColour);
  // The local font must be out of the device context before it is destroyed on return.
  pDC->SelectObject(oldFont);
}

void CLinkStatic::OnLButtonDown(UINT nFlags, CPoint point) {
  // With the capture, a release outside the control still arrives here and ends the press.
  SetCapture();
  m_bPressed = true;
  CStatic::OnLButtonDown(nFlags, point);
}

void CLinkStatic::OnLButtonUp(UINT nFlags, CPoint point) {
  if (m_bPressed) {
    ReleaseCapture();
    m_bPressed = false;
    CRect client;
    GetClientRect(&client);
    // The opener refuses anything but a web or mail address.
    if (client.PtInRect(point)) ShowWWWAddress(AddressToOpen());
  }
  CStatic::OnLButtonUp(nFlags, point);
}

BOOL CLinkStatic::OnSetCursor(CWnd*, UINT, UINT) {
  ::SetCursor(::LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(UINT_PTR(kHandCursor))));
  // TRUE ends the processing, so the default cursor does not replace the hand.
  return TRUE;
}
