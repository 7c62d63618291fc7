// CStatusBarCtrl: the requests of the Win32 status-bar control.
#include "framework/windows/CStatusBarCtrl.h"

#include <cstring>

// Wraps the control's requests as typed calls. Each getter hands a request number to DefWindowProc
// and unpacks the answer, and the CString form of GetText first asks GetTextLength so that it can
// size its buffer.
IMPLEMENT_DYNAMIC(CStatusBarCtrl, CWnd)

namespace {
constexpr UINT kGetTextMessage = 1026;
constexpr UINT kGetTextLengthMessage = 1027;
constexpr UINT kGetBordersMessage = 1031;
}  // namespace

BOOL CStatusBarCtrl::CreateEx(CWnd* pParentWnd, DWORD dwExStyle, DWORD dwStyle, UINT nID) {
  if (!Create(dwStyle, CRect(0, 0, 0, 0), pParentWnd, nID)) return FALSE;
  ModifyStyleEx(0, dwExStyle);
  return TRUE;
}

int CStatusBarCtrl::GetText(LPSTR lpszText, int nPane, int* pType) const {
  const LRESULT answer =
      const_cast<CStatusBarCtrl*>(this)->DefWindowProc(kGetTextMessage, WPARAM(nPane), reinterpret_cast<LPARAM>(lpszText));
  // One answer carries two values: 0x01000005 means type 256 and length 5.
  if (pType) *pType = int(HIWORD(DWORD(answer)));
  return int(LOWORD(DWORD(answer)));
}

CString CStatusBarCtrl::GetText(int nPane, int* pType) const {
  const int length = GetTextLength(nPane, pType);
  CString text;
  if (length > 0) {
    LPSTR buffer = text.GetBuffer(length + 1);
    // Makes the buffer an empty string should the request write nothing, since ReleaseBuffer looks
    // for the terminator.
    buffer[0] = '\0';
    GetText(buffer, nPane, pType);
    text.ReleaseBuffer();
  }
  return text;
}

int CStatusBarCtrl::GetTextLength(int nPane, int* pType) const {
  const LRESULT answer = const_cast<CStatusBarCtrl*>(this)->DefWindowProc(kGetTextLengthMessage, WPARAM(nPane), 0);
  if (pType) *pType = int(HIWORD(DWORD(answer)));
  return int(LOWORD(DWORD(answer)));
}

BOOL CStatusBarCtrl::GetBorders(int& nHorz, int& nVert, int& nSpacing) const {
  int borders[3] = {0, 0, 0};
  const LRESULT answer =
      const_cast<CStatusBarCtrl*>(this)->DefWindowProc(kGetBordersMessage, 0, reinterpret_cast<LPARAM>(borders));
  // An answer of 0 leaves the caller's three variables as they were.
  if (!answer) return FALSE;
  nHorz = borders[0];
  nVert = borders[1];
  nSpacing = borders[2];
  return TRUE;
}

BOOL CStatusBarCtrl::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  // Only WM_DRAWITEM is taken here; DrawItem has no result, so pResult stays unwritten.
  if (message != WM_DRAWITEM) return CWnd::OnChildNotify(message, wParam, lParam, pResult);
  DrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
  return TRUE;
}
