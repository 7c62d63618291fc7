/*
 * Turns a string-table identifier into section, key and default through ParseEntry, then hands
 * them to the application object's profile functions. The rectangle functions build on the binary
 * ones and the window functions on the rectangle ones, so a change to the record format reaches
 * both. Without an application object, text and integer reads fall back to the entry's default,
 * while binary reads and profile writes give FALSE. The registry functions call the Windows
 * registry directly and need no application object.
 */
#include "services/CProfile.h"

#include <cstdint>
#include <cstring>

#include "framework/foundation/AfxState.h"
#include "framework/foundation/StringTableLookup.h"
#include "framework/windows/CWinApp.h"
#include "framework/windows/CWnd.h"
#include "platform/windows/Window.h"

namespace {

// Four coordinates of two bytes each; it has to match the int16_t arrays that the rectangle
// functions pass as raw bytes.
const int kRectRecordSize = 8;

// The application's profile is not there before the application object.
CWinApp* App() { return AfxGetApp(); }

}  // namespace

CString CProfile::LoadText(UINT id) {
  CString text;
  text.LoadString(id);
  return text;
}

BOOL CProfile::ParseEntry(UINT id, CString parts[3]) {
  LPCSTR text = AfxGetStringTableText(id);
  if (!text) return FALSE;
  parts[0] = text;
  for (int i = 0; i < 2; ++i) {
    int p = parts[i].Find('\n');
    // The rest is handed on before the current part is cut, because the cut drops it. With the
    // lines A, B, C the first pass leaves A and "B, C" still joined; the second separates those.
    parts[i + 1] = p < 0 ? parts[i] : parts[i].Mid(p + 1);
    if (p >= 0) parts[i] = parts[i].Left(p);
  }
  return TRUE;
}

// Runs from the last character to the first, so the weight grows tenfold per step. "-12" adds 2,
// then 1 * 10, and the '-' turns 12 into -12. Text left of the '-' is ignored, and an empty text
// gives 0.
int CProfile::ParseDefaultInt(const CString& text) {
  // 32-bit arithmetic that wraps: no character is rejected.
  uint32_t value = 0;
  uint32_t weight = 1;
  for (int i = text.GetLength() - 1; i >= 0; --i) {
    char c = text[i];
    if (c == '-') {
      value = 0u - value;
      break;
    }
    // A character that is not a digit counts by its distance from '0': "1a" gives 49 + 10 = 59.
    value += static_cast<uint32_t>(static_cast<int>(c) - '0') * weight;
    weight *= 10;
  }
  return static_cast<int>(value);
}

CString CProfile::GetProfileString(UINT id) {
  CString parts[3];
  ParseEntry(id, parts);
  CWinApp* app = App();
  if (!app) return parts[2];
  return app->GetProfileString(parts[0], parts[1], parts[2]);
}

BOOL CProfile::WriteProfileString(UINT id, const char* value) {
  CString parts[3];
  ParseEntry(id, parts);
  CWinApp* app = App();
  return app && app->WriteProfileString(parts[0], parts[1], value) ? TRUE : FALSE;
}

int CProfile::GetProfileInt(UINT id) {
  CString parts[3];
  ParseEntry(id, parts);
  int fallback = ParseDefaultInt(parts[2]);
  CWinApp* app = App();
  if (!app) return fallback;
  return static_cast<int>(app->GetProfileInt(parts[0], parts[1], fallback));
}

BOOL CProfile::WriteProfileInt(UINT id, int value) {
  CString parts[3];
  ParseEntry(id, parts);
  CWinApp* app = App();
  return app && app->WriteProfileInt(parts[0], parts[1], value) ? TRUE : FALSE;
}

BOOL CProfile::GetProfileBinary(UINT id, unsigned char* buffer, UINT size) {
  CString parts[3];
  ParseEntry(id, parts);
  CWinApp* app = App();
  if (!app) return FALSE;
  // The application hands back an array that is released here with delete[] on both paths; null
  // makes that harmless when none was allocated.
  LPBYTE data = nullptr;
  UINT length = 0;
  if (!app->GetProfileBinary(parts[0], parts[1], &data, &length)) {
    delete[] data;
    return FALSE;
  }
  // The smaller size wins: with size 8, a 12-byte block gives 8 bytes and a 4-byte block gives 4.
  // A null buffer skips the copy but still returns TRUE.
  if (buffer && data) std::memcpy(buffer, data, length < size ? length : size);
  delete[] data;
  return TRUE;
}

BOOL CProfile::WriteProfileBinary(UINT id, unsigned char* data, UINT size) {
  CString parts[3];
  ParseEntry(id, parts);
  CWinApp* app = App();
  return app && app->WriteProfileBinary(parts[0], parts[1], data, size) ? TRUE : FALSE;
}

BOOL CProfile::GetProfileRect(UINT id, RECT* rect) {
  // Zeroed because a shorter stored block fills only the front: with 4 bytes stored, right and
  // bottom come out as 0.
  int16_t record[4] = {0, 0, 0, 0};
  if (!rect || !GetProfileBinary(id, reinterpret_cast<unsigned char*>(record), kRectRecordSize))
    return FALSE;
  rect->left = record[0];
  rect->top = record[1];
  rect->right = record[2];
  rect->bottom = record[3];
  return TRUE;
}

BOOL CProfile::WriteProfileRect(UINT id, const RECT* rect) {
  if (!rect) return FALSE;
  // Values from -32768 to 32767 come back unchanged; 70000 is stored as 70000 - 65536 = 4464.
  int16_t record[4] = {static_cast<int16_t>(rect->left), static_cast<int16_t>(rect->top),
                       static_cast<int16_t>(rect->right), static_cast<int16_t>(rect->bottom)};
  return WriteProfileBinary(id, reinterpret_cast<unsigned char*>(record), kRectRecordSize);
}

BOOL CProfile::GetProfileWindowRect(UINT id, CWnd* window) {
  if (!window) return FALSE;
  CRect desktop;
  GetDesktopRect(desktop);
  CRect rect;
  if (!GetProfileRect(id, &rect)) return FALSE;
  if (CWnd* parent = window->GetParent()) parent->ScreenToClient(&rect);
  CRect clipped;
  if (!clipped.IntersectRect(&rect, &desktop)) clipped.SetRectEmpty();
  window->MoveWindow(&clipped, FALSE);
  return TRUE;
}

BOOL CProfile::WriteProfileWindowRect(UINT id, CWnd* window) {
  if (!window || window->IsZoomed() || window->IsIconic()) return FALSE;
  CRect rect;
  window->GetWindowRect(&rect);
  return WriteProfileRect(id, &rect);
}

// On entry size holds the capacity of data in bytes and on return the length of the value, so
// callers must set it before each call.
BOOL CProfile::QueryRegValue(HKEY root, const char* subKey, const char* name, unsigned char* data,
                             DWORD* size, DWORD* type) {
  if (!root || !subKey || !name || !data || !size || !type) return FALSE;
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, subKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return FALSE;
  LONG result = RegQueryValueExA(key, name, nullptr, type, data, size);
  if (RegCloseKey(key) != ERROR_SUCCESS) return FALSE;
  return result == ERROR_SUCCESS;
}

BOOL CProfile::SetRegValue(HKEY root, const char* subKey, const char* name, unsigned char* data,
                           DWORD size, DWORD type) {
  if (!root || !subKey || !name || !data || size == 0 || type == 0) return FALSE;
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, subKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return FALSE;
  LONG result = RegSetValueExA(key, name, 0, type, data, size);
  LONG closed = RegCloseKey(key);
  return result == ERROR_SUCCESS && closed == ERROR_SUCCESS;
}

LONG CProfile::RegDeleteKeyAndSubKeys(HKEY root, const char* subKey) {
  // An empty name would open root itself, and the loop would then delete root's subkeys.
  if (!subKey || !*subKey) return ERROR_BADKEY;
  HKEY key = nullptr;
  LONG status = RegOpenKeyExA(root, subKey, 0, KEY_ENUMERATE_SUB_KEYS | 0x10000, &key);
  if (status != ERROR_SUCCESS) return status;
  for (;;) {
    char name[256];
    DWORD length = sizeof name;
    // Index 0 on every pass: the subkey found there is deleted before the next pass, so another
    // takes its place. A rising index would skip keys.
    status = RegEnumKeyExA(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr);
    if (status == ERROR_NO_MORE_ITEMS) {
      status = RegDeleteKeyA(root, subKey);
      break;
    }
    if (status != ERROR_SUCCESS) break;
    status = RegDeleteKeyAndSubKeys(key, name);
    // Going on after a failure could loop forever, since the subkey that was not deleted would be
    // found at index 0 again.
    if (status != ERROR_SUCCESS) break;
  }
  RegCloseKey(key);
  return status;
}

BOOL CProfile::DelRegKey(HKEY root, UINT pathId, UINT keyId) {
  CString path = LoadText(pathId);
  CString name = LoadText(keyId);
  HKEY key = nullptr;
  if (RegOpenKeyExA(root, path, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) return FALSE;
  RegDeleteKeyAndSubKeys(key, name);
  return RegCloseKey(key) == ERROR_SUCCESS;
}

CString CProfile::GetHKLMString(UINT pathId, UINT id) {
  CString path = LoadText(pathId);
  CString parts[3];
  ParseEntry(id, parts);
  const DWORD kCapacity = 1024;
  unsigned char buffer[kCapacity];
  std::memset(buffer, 0, sizeof buffer);
  DWORD size = kCapacity - 1;  // room for a terminating zero in every case
  DWORD type = 0;
  // A value longer than 1023 bytes also fails the query, so it yields the default rather than a
  // cut text.
  if (!QueryRegValue(HKEY_LOCAL_MACHINE, path, parts[1], buffer, &size, &type)) return parts[2];
  return CString(reinterpret_cast<const char*>(buffer));
}

BOOL CProfile::SetHKLMString(UINT, UINT, const CString&) { return FALSE; }

BOOL CProfile::SetRegKey(const char*, const char*, const char*) { return FALSE; }

void CProfile::RegisterShellFileType(UINT, int, const char*) {}

void GetDesktopRect(CRect& rect) {
  // No display gives the empty rectangle.
  plat::Rect bounds;
  plat::Window::desktopWorkArea(&bounds);
  rect.left = static_cast<int>(bounds.minX());
  rect.top = static_cast<int>(bounds.minY());
  rect.right = static_cast<int>(bounds.maxX());
  rect.bottom = static_cast<int>(bounds.maxY());
}
