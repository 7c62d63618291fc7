/*
 * Moves plain text to and from the system clipboard and lists font families by enumeration. Both
 * clipboard functions open it for the main window, or for none if there is no such window, and
 * must close it on every path after that.
 */
#include "services/ClipboardText.h"

#include <cstring>

#include "framework/drawing/CFont.h"
#include "framework/foundation/AfxState.h"
#include "framework/foundation/Win32Clipboard.h"
#include "framework/foundation/Win32Memory.h"
#include "framework/windows/CWnd.h"

int SetClipboardText(const char* text) {
  if (!text) return 0;
  CWnd* main = AfxGetMainWnd();
  if (!OpenClipboard(main ? main->GetSafeHwnd() : nullptr)) return 0;
  // Emptying drops the earlier contents in all formats and must come before SetClipboardData.
  EmptyClipboard();
  size_t n = std::strlen(text) + 1;
  HLOCAL block = LocalAlloc(LMEM_MOVEABLE, n);
  if (!block) {
    // An open clipboard would lock out other programs.
    CloseClipboard();
    return 0;
  }
  // n counts the terminating zero, which CF_TEXT requires.
  std::memcpy(LocalLock(block), text, n);
  LocalUnlock(block);
  HANDLE put = SetClipboardData(CF_TEXT, block);
  LocalFree(block);  // the clipboard keeps its own copy
  CloseClipboard();
  return put != nullptr;
}

CString GetClipboardText() {
  CString text;
  CWnd* main = AfxGetMainWnd();
  if (!OpenClipboard(main ? main->GetSafeHwnd() : nullptr)) return text;
  if (HANDLE block = GetClipboardData(CF_TEXT)) {
    size_t n = LocalSize(block);
    if (n > 0) text = CString(static_cast<const char*>(LocalLock(block)), int(n));
    LocalUnlock(block);
    LocalFree(block);
  }
  CloseClipboard();
  return text;
}

int EnumFontFamExProc(const LOGFONTA* font, const TEXTMETRICA*, DWORD, LPARAM list) {
  if (font && list && font->lfFaceName[0] != '.')
    reinterpret_cast<std::list<CString>*>(list)->push_back(CString(font->lfFaceName));
  return 1;
}

void FontFill(std::list<CString>& families) {
  families.clear();
  LOGFONTA all{};
  all.lfCharSet = 0;
  // The callback runs inside this call, so the list is complete when it is sorted.
  EnumFontFamiliesExA(nullptr, &all, EnumFontFamExProc, reinterpret_cast<LPARAM>(&families), 0);
  families.sort([](const CString& a, const CString& b) { return a < b; });
}
