/*
 * Answers key and mouse queries from the platform's present state; a virtual key is first
 * translated to a platform key code, whose bit is then read from a fresh key map.
 */
#include "framework/foundation/Win32Keyboard.h"

#include <cmath>

#include "framework/foundation/CConverter.h"
#include "platform/windows/Keys.h"

SHORT GetKeyState(int nVirtKey) {
  if (nVirtKey < 0 || nVirtKey > 222) return 0;
  BYTE code = CConverter::MacKeyForVirtualKey(UINT(nVirtKey));
  if (code > 127) return 0;  // none, or a mouse button outside the key map
  uint8_t map[16];
  plat::getKeyMap(map);
  // One bit per key: code 37 is bit 5 of byte 4.
  if (!(map[code / 8] & (1u << (code % 8)))) return 0;
  return nVirtKey == 20 ? SHORT(1) : SHORT(0x8000);
}

SHORT GetAsyncKeyState(int nVirtKey) { return GetKeyState(nVirtKey); }

SHORT VkKeyScanA(CHAR ch) {
  if (ch >= 'a' && ch <= 'z') return SHORT(ch - 32);
  if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) return SHORT(ch);
  if (ch == ',') return 44;
  return 0;
}

SHORT VkKeyScanW(wchar_t) { return 0; }

BOOL GetCursorPos(LPPOINT lpPoint) {
  if (!lpPoint) return FALSE;
  double x = 0, y = 0;
  plat::getGlobalMouse(&x, &y);
  // Truncates toward zero, so -3.7 becomes -3.
  lpPoint->x = LONG(std::trunc(x));
  lpPoint->y = LONG(std::trunc(y));
  return TRUE;
}

BOOL SetCursorPos(int, int) { return 0; }
