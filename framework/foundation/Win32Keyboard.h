// The Win32 keyboard and cursor functions: key states by virtual key, the
// virtual key of a character, and the mouse position.
#pragma once

#include "framework/foundation/CRect.h"
#include "framework/foundation/WinTypes.h"

// Bit 15 (0x8000) while the key is down; Caps Lock (20) answers 1 instead.
// 0 for keys above 222, keys without a platform key and the mouse buttons.
SHORT GetKeyState(int nVirtKey);
SHORT GetAsyncKeyState(int nVirtKey);
// 'a'..'z' give the upper-case letter, 'A'..'Z', '0'..'9' themselves, ','
// 44; everything else 0. No shift state is reported.
SHORT VkKeyScanA(CHAR ch);
SHORT VkKeyScanW(wchar_t ch);
// The mouse position in screen coordinates; TRUE.
BOOL GetCursorPos(LPPOINT lpPoint);
// The cursor is not moved: 0.
BOOL SetCursorPos(int x, int y);
