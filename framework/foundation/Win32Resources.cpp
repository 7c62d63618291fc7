#include "framework/foundation/Win32Resources.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "framework/foundation/CString.h"
#include "platform/windows/Alert.h"
#include "platform/text/StringTable.h"
#include "platform/text/TextEncoding.h"

namespace {

// Copies `text` and its terminator into the buffer when it fits in `room`
// bytes.
bool CopyResourceIfFits(const std::string& text, LPSTR lpBuffer, size_t room) {
  if (text.size() + 1 > room) return false;
  std::memcpy(lpBuffer, text.c_str(), text.size() + 1);
  return true;
}

// A text given to the alert as UTF-8: as it stands when it is UTF-8, else
// read in the application's text encoding.
bool AlertText(LPCSTR text, std::string& out) {
  out.clear();
  if (!text || !*text) return true;
  return plat::ToUtf8WithFallback(text, std::strlen(text), out);
}

std::string ButtonTitle(UINT nID) {
  CString title;
  title.LoadString(nID);
  return std::string(title, static_cast<size_t>(title.GetLength()));
}

}  // namespace

int LoadStringA(HINSTANCE, UINT uID, LPSTR lpBuffer, int cchBufferMax) {
  if (!lpBuffer || cchBufferMax <= 0) return 0;
  char key[16];
  std::snprintf(key, sizeof key, "%u", uID);
  // The key doubles as the default value: a missing entry reads as its digits.
  std::string text = plat::CopyLocalizedString(key, "Strings");
  size_t room = static_cast<size_t>(cchBufferMax);
  std::string converted;
  if (!CopyResourceIfFits(text, lpBuffer, room) &&
      !(plat::ConvertText(text.data(), text.size(), plat::TextEncoding::UTF8,
                          plat::ApplicationTextEncoding(), converted) &&
        CopyResourceIfFits(converted, lpBuffer, room))) {
    lpBuffer[0] = '\0';
  }
  return static_cast<int>(std::strlen(lpBuffer));
}

int LoadStringW(HINSTANCE, UINT, wchar_t*, int) { return 0; }

int MessageBoxA(HWND, LPCSTR lpText, LPCSTR lpCaption, UINT uType) {
  plat::AlertRequest request;
  bool hasCaption = lpCaption && *lpCaption;
  if (!AlertText(hasCaption ? lpCaption : lpText, request.message)) return 0;
  if (hasCaption && !AlertText(lpText, request.informative)) return 0;

  UINT buttons = uType & MB_TYPEMASK;
  switch (buttons) {
    case MB_OK:
      request.defaultButton = ButtonTitle(AFX_IDS_BUTTON_OK);
      break;
    case MB_OKCANCEL:
      request.defaultButton = ButtonTitle(AFX_IDS_BUTTON_OK);
      request.cancelButton = ButtonTitle(AFX_IDS_BUTTON_CANCEL);
      break;
    case MB_ABORTRETRYIGNORE:
      request.defaultButton = ButtonTitle(AFX_IDS_BUTTON_RETRY);
      request.cancelButton = ButtonTitle(AFX_IDS_BUTTON_ABORT);
      request.otherButton = ButtonTitle(AFX_IDS_BUTTON_IGNORE);
      break;
    case MB_YESNOCANCEL:
      request.defaultButton = ButtonTitle(AFX_IDS_BUTTON_YES);
      request.cancelButton = ButtonTitle(AFX_IDS_BUTTON_NO);
      request.otherButton = ButtonTitle(AFX_IDS_BUTTON_CANCEL);
      // Escape means Cancel, as callers of this box expect, not No (which
      // would close a document without saving it).
      request.escapeButton = plat::kAlertOtherButton;
      break;
    case MB_YESNO:
      request.defaultButton = ButtonTitle(AFX_IDS_BUTTON_YES);
      request.cancelButton = ButtonTitle(AFX_IDS_BUTTON_NO);
      break;
    case MB_RETRYCANCEL:
      request.defaultButton = ButtonTitle(AFX_IDS_BUTTON_RETRY);
      request.cancelButton = ButtonTitle(AFX_IDS_BUTTON_CANCEL);
      break;
    default:
      return 0;
  }

  switch (uType & MB_ICONMASK) {
    case MB_ICONQUESTION: request.kind = plat::AlertKind::Note; break;
    case MB_ICONEXCLAMATION: request.kind = plat::AlertKind::Caution; break;
    case MB_ICONINFORMATION: request.kind = plat::AlertKind::Plain; break;
    default: request.kind = plat::AlertKind::Stop; break;
  }

  int hit = plat::RunStandardAlert(request);
  switch (buttons) {
    case MB_OK:
      return IDOK;
    case MB_OKCANCEL:
      return hit == plat::kAlertDefaultButton ? IDOK : hit == plat::kAlertCancelButton ? IDCANCEL : 0;
    case MB_ABORTRETRYIGNORE:
      return hit == plat::kAlertDefaultButton ? IDRETRY : hit == plat::kAlertOtherButton ? IDIGNORE : IDABORT;
    case MB_YESNOCANCEL:
      return hit == plat::kAlertDefaultButton ? IDYES : hit == plat::kAlertOtherButton ? IDCANCEL : IDNO;
    case MB_YESNO:
      return hit == plat::kAlertDefaultButton ? IDYES : IDNO;
    default:  // MB_RETRYCANCEL
      return hit == plat::kAlertDefaultButton ? IDRETRY : IDCANCEL;
  }
}

int MessageBoxW(HWND, const wchar_t*, const wchar_t*, UINT) { return 0; }

// The main bundle is the only holder of resources; it has no handle of its
// own, so a fixed non-null value stands for it.
HINSTANCE AfxFindResourceHandle(LPCSTR, LPCSTR) { return reinterpret_cast<HINSTANCE>(1); }

HBITMAP LoadBitmapA(HINSTANCE, LPCSTR) { return nullptr; }
HBITMAP LoadBitmapW(HINSTANCE, const wchar_t*) { return nullptr; }
LPVOID LockResource(HGLOBAL) { return nullptr; }
BOOL UnlockResource(HGLOBAL) { return 0; }
BOOL DestroyIcon(HICON) { return 0; }
HMODULE GetModuleHandleA(LPCSTR) { return nullptr; }
HMODULE GetModuleHandleW(const wchar_t*) { return nullptr; }
HMODULE LoadLibraryA(LPCSTR) { return nullptr; }
HMODULE LoadLibraryW(const wchar_t*) { return nullptr; }
