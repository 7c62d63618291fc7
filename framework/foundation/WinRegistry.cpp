/*
 * Answers Win32 registry reads from the preferences store. Opening a key turns its path into a
 * company, application and section and returns a heap-allocated CMacPreferences object disguised
 * as a handle; queries cast it back, and closing deletes it. Each opened key therefore needs
 * exactly one close and must not be used afterwards. Creating, writing, enumerating and deleting
 * keys are refused.
 */
#include "framework/foundation/WinRegistry.h"

#include <cstring>
#include <string>
#include <vector>

#include "framework/foundation/CMacPreferences.h"

namespace {

// Tells fixed root values, and null, from handles that are really object addresses. Queries and
// closing must ask this before casting, since a root value points at no object.
bool IsPredefinedKey(HKEY hKey) {
  switch (reinterpret_cast<ULONG_PTR>(hKey)) {
    case 0:
    case 0x80000000u:
    case 0x80000001u:
    case 0x80000002u:
    case 0x80000003u:
    case 0x80000004u:
    case 0x80000005u:
    case 0x80000006u:
    case 0x80000050u:
    case 0x80000060u:
      return true;
    default:
      return false;
  }
}

}  // namespace

LONG RegOpenKeyExA(HKEY hKey, LPCSTR lpSubKey, DWORD, REGSAM, PHKEY phkResult) {
  if (!phkResult) return ERROR_OPEN_FAILED;
  plat::PrefUser user;
  if (hKey == HKEY_CURRENT_USER)
    user = plat::PrefUser::Current;
  else if (hKey == HKEY_LOCAL_MACHINE)
    user = plat::PrefUser::Any;
  else
    return ERROR_OPEN_FAILED;
  if (!lpSubKey) return ERROR_OPEN_FAILED;

  // "first\company\application[\section]": the first component is skipped.
  std::string path(lpSubKey);
  // For "Software\Company\App" the section becomes "Default"; for
  // "Software\Company\App\Recent\Files" it is "Recent\Files", as only the first three separators
  // split the path.
  size_t first = path.find('\\');
  if (first == std::string::npos) return ERROR_OPEN_FAILED;
  size_t second = path.find('\\', first + 1);
  if (second == std::string::npos) return ERROR_OPEN_FAILED;
  std::string company = path.substr(first + 1, second - first - 1);
  std::string application;
  std::string section;
  size_t third = path.find('\\', second + 1);
  if (third == std::string::npos) {
    application = path.substr(second + 1);
    section = "Default";
  } else {
    application = path.substr(second + 1, third - second - 1);
    section = path.substr(third + 1);
  }

  CMacPreferences* prefs = new CMacPreferences(company.c_str(), application.c_str(),
                                               section.c_str(), user, plat::PrefHost::Any);
  if (!prefs->HasDomain()) {
    // The names cannot form a domain that the store can keep.
    delete prefs;
    *phkResult = nullptr;
    return ERROR_OPEN_FAILED;
  }
  *phkResult = reinterpret_cast<HKEY>(prefs);
  return ERROR_SUCCESS;
}

LONG RegQueryValueExA(HKEY hKey, LPCSTR lpValueName, LPDWORD, LPDWORD lpType, LPBYTE lpData,
                      LPDWORD lpcbData) {
  if (IsPredefinedKey(hKey)) return ERROR_INVALID_HANDLE;
  if (!lpValueName || !*lpValueName || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;

  CMacPreferences* prefs = reinterpret_cast<CMacPreferences*>(hKey);
  CMacPreferences::ValueType kind = CMacPreferences::kValueNone;
  CMacPreferences::NumberType number = CMacPreferences::kNumberSInt32;
  DWORD needed = 0;
  // With no buffer this pass learns just the kind and the size, which the checks below need before
  // any data is copied.
  if (!prefs->QueryValue(lpValueName, &kind, &number, nullptr, &needed)) return ERROR_NOT_FOUND;

  DWORD type = REG_NONE;
  switch (kind) {
    case CMacPreferences::kValueString: type = REG_SZ; break;
    case CMacPreferences::kValueData: type = REG_BINARY; break;
    case CMacPreferences::kValueNumber:
      // Other number types keep REG_NONE, so such a value is reported as present but with a size
      // of 0.
      if (number == CMacPreferences::kNumberSInt32)
        type = REG_DWORD;
      else if (number == CMacPreferences::kNumberSInt64)
        type = REG_QWORD;
      break;
    default: break;
  }
  if (type == REG_NONE) needed = 0;  // nothing a Win32 caller could read
  if (lpType) *lpType = type;
  if (!lpcbData) return ERROR_SUCCESS;
  if (!lpData) {
    *lpcbData = needed;
    return ERROR_SUCCESS;
  }
  // The type has already been stored by now, so a caller told ERROR_MORE_DATA has both the type
  // and the size to retry with.
  if (*lpcbData < needed) {
    *lpcbData = needed;
    return ERROR_MORE_DATA;
  }
  if (needed > 0) {
    // Read again into the caller's buffer (the value may have changed since;
    // then the sizes no longer agree and the value counts as missing).
    std::vector<unsigned char> bytes(needed);
    // Reading into a temporary array leaves the caller's buffer and size untouched when this
    // second read fails.
    DWORD size = needed;
    if (!prefs->QueryValue(lpValueName, &kind, &number, bytes.data(), &size) || size != needed)
      return ERROR_NOT_FOUND;
    std::memcpy(lpData, bytes.data(), needed);
  }
  *lpcbData = needed;
  return ERROR_SUCCESS;
}

LONG RegCloseKey(HKEY hKey) {
  // Has to come before the root test, which counts null as predefined and would report success.
  if (!hKey) return ERROR_INVALID_HANDLE;
  // The predefined roots are not objects of ours: closing them does nothing.
  if (IsPredefinedKey(hKey)) return ERROR_SUCCESS;
  delete reinterpret_cast<CMacPreferences*>(hKey);
  return ERROR_SUCCESS;
}

LONG RegCreateKeyExA(HKEY, LPCSTR, DWORD, LPSTR, DWORD, REGSAM, _SECURITY_ATTRIBUTES*, PHKEY,
                     LPDWORD) {
  // Leaves the result handle unwritten, so callers must go by the return value.
  return ERROR_OPEN_FAILED;
}

LONG RegSetValueExA(HKEY, LPCSTR, DWORD, DWORD, const BYTE*, DWORD) { return ERROR_OPEN_FAILED; }

LONG RegEnumKeyExA(HKEY, DWORD, LPSTR, LPDWORD, LPDWORD, LPSTR, LPDWORD, _FILETIME*) {
  return ERROR_OPEN_FAILED;
}

LONG RegDeleteKeyA(HKEY, LPCSTR) { return ERROR_OPEN_FAILED; }
