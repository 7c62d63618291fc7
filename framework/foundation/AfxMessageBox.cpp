/*
 * Shows message boxes and builds texts from templates and resource strings. Both AfxMessageBox
 * forms end in the one taking text, which passes the call to the handler in g_doMessageBox if one
 * is set and otherwise to AfxDefaultDoMessageBox. The formatting functions all lead to a single
 * walk over the template, run once to measure and once to write.
 */
#include "framework/foundation/AfxMessageBox.h"

#include <atomic>
#include <cstring>

#include "framework/foundation/Win32Files.h"
#include "framework/foundation/Win32Resources.h"

namespace {

std::atomic<AFX_DOMESSAGEBOX_HANDLER> g_doMessageBox{nullptr};

// The argument index of the placeholder character after '%', or -1.
int PlaceholderIndex(char c) {
  // "%1" to "%9" give 0 to 8 and "%A" to "%Z" give 9 to 34.
  if (c >= '1' && c <= '9') return c - '1';
  if (c >= 'A' && c <= 'Z') return c - 'A' + 9;
  return -1;
}

// Writes the formatted text into `out` when it is given and returns its
// length; the same walk measures and writes.
int FormatInto(char* out, LPCSTR lpszFormat, LPCSTR const* rglpsz, int nString) {
  int n = 0;
  for (LPCSTR p = lpszFormat; *p; ++p) {
    // A '%' without a placeholder after it is copied as it stands, even at the end of the text,
    // where p[1] is the closing zero. "%%1" gives '%' followed by the first argument.
    int index = p[0] == '%' ? PlaceholderIndex(p[1]) : -1;
    if (index < 0) {
      if (out) out[n] = *p;
      ++n;
      continue;
    }
    ++p;  // the placeholder's character
    // A missing argument shows as '?', while a null one adds nothing: "%1-%2" with only "ab" gives
    // "ab-?".
    if (index >= nString) {
      if (out) out[n] = '?';
      ++n;
    } else if (LPCSTR arg = rglpsz[index]) {
      int len = static_cast<int>(std::strlen(arg));
      if (out) std::memcpy(out + n, arg, static_cast<size_t>(len));
      n += len;
    }
  }
  return n;
}

}  // namespace

void AfxSetDoMessageBoxHandler(AFX_DOMESSAGEBOX_HANDLER pfnHandler) { g_doMessageBox.store(pfnHandler); }

int AfxDefaultDoMessageBox(LPCSTR lpszText, UINT nType, UINT, LPCSTR lpszCaption) {
  // Only these four button sets gain the exclamation icon, and only when the caller chose no icon.
  if ((nType & MB_ICONMASK) == 0) {
    UINT buttons = nType & MB_TYPEMASK;
    if (buttons == MB_OK || buttons == MB_OKCANCEL || buttons == MB_YESNOCANCEL || buttons == MB_YESNO)
      nType |= MB_ICONEXCLAMATION;
  }
  char path[MAX_PATH];
  if (!lpszCaption) {
    // Keeps the caption an empty string if no path is written.
    path[0] = '\0';
    GetModuleFileName(nullptr, path, sizeof path);
    lpszCaption = path;
  }
  return MessageBoxA(nullptr, lpszText, lpszCaption, nType);
}

int AfxMessageBox(LPCSTR lpszText, UINT nType, UINT nIDHelp) {
  // The pointer is loaded once, so the handler tested is the one called even if another thread
  // replaces it meanwhile.
  if (AFX_DOMESSAGEBOX_HANDLER handler = g_doMessageBox.load()) return handler(lpszText, nType, nIDHelp);
  return AfxDefaultDoMessageBox(lpszText, nType, nIDHelp, nullptr);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp) {
  CString string;
  string.LoadString(nIDPrompt);
  if (nIDHelp == static_cast<UINT>(-1)) nIDHelp = nIDPrompt;
  return AfxMessageBox(string, nType, nIDHelp);
}

void AfxFormatStrings(CString& rString, LPCSTR lpszFormat, LPCSTR const* rglpsz, int nString) {
  if (!lpszFormat) lpszFormat = "";
  // The format and arguments must not point into rString, whose buffer may be replaced before the
  // second walk.
  int nLength = FormatInto(nullptr, lpszFormat, rglpsz, nString);
  LPSTR buffer = rString.GetBuffer(nLength);
  FormatInto(buffer, lpszFormat, rglpsz, nString);
  rString.ReleaseBuffer(nLength);
}

void AfxFormatStrings(CString& rString, UINT nIDS, LPCSTR const* rglpsz, int nString) {
  CString strFormat;
  // A failed load leaves rString unchanged.
  if (!strFormat.LoadString(nIDS)) return;
  AfxFormatStrings(rString, strFormat, rglpsz, nString);
}

void AfxFormatString1(CString& rString, UINT nIDS, LPCSTR lpsz1) {
  AfxFormatStrings(rString, nIDS, &lpsz1, 1);
}

void AfxFormatString2(CString& rString, UINT nIDS, LPCSTR lpsz1, LPCSTR lpsz2) {
  LPCSTR args[2] = {lpsz1, lpsz2};
  AfxFormatStrings(rString, nIDS, args, 2);
}

// Fields count from 0, and empty ones count too: in "a,,c" field 1 is empty and returns TRUE,
// while field 3 empties rString and returns FALSE. A null text returns FALSE with rString
// untouched.
BOOL AfxExtractSubString(CString& rString, LPCSTR lpszFullString, int iSubString, char chSep) {
  if (!lpszFullString) return FALSE;
  if (chSep == '\0' && iSubString > 0) {  // a zero byte ends the text: one field only
    rString.Empty();
    return FALSE;
  }
  while (iSubString-- > 0) {
    lpszFullString = std::strchr(lpszFullString, chSep);
    if (!lpszFullString) {
      rString.Empty();
      return FALSE;
    }
    ++lpszFullString;  // past the separator
  }
  LPCSTR end = std::strchr(lpszFullString, chSep);
  int nLen = end ? static_cast<int>(end - lpszFullString) : static_cast<int>(std::strlen(lpszFullString));
  rString = CString(lpszFullString, nLen);
  return TRUE;
}
