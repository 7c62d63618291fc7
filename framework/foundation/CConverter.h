// CConverter: conversions between the platform's forms and the framework's:
// length-prefixed strings, and the two key-code tables between platform key codes (0 to 127, plus
// 128 to 130 for the left, right and middle mouse buttons) and Win32
// virtual-key codes (0 to 222). Both are built on first use and freed by
// CleanUp (the application object calls it when it is destroyed).
#pragma once

#include <string>

#include "framework/foundation/WinTypes.h"

class CConverter {
 public:
  // Indexed by Win32 virtual key 0..222: the platform key code, 255 for none.
  static BYTE* sm_macKeys;
  // Indexed by platform key code 0..130: the Win32 virtual key, 255 for none.
  static BYTE* sm_winKeys;

  static bool InitMacKeys();
  static bool InitWinKeys();
  static void CleanUp();

  // Lookups that build the tables on first use; 255 outside the tables.
  static BYTE MacKeyForVirtualKey(UINT vk);
  static BYTE VirtualKeyForMacKey(UINT code);

  // A length-prefixed string (a count byte, then the bytes) of at most `size`
  // bytes in all, count byte included (so at most 255 text bytes). The text
  // is read as UTF-8, or when it is not UTF-8 in the application's text
  // encoding, and written in the encoding it was read in. Returns buf, or
  // null when the text is null, cannot be read, or does not fit.
  static unsigned char* CString2PascalString(const char* text, unsigned char* buf, int size);
  // A platform string (UTF-8, as the platform's texts take it) made from the
  // text read as UTF-8, or when it is not UTF-8 in the application's text
  // encoding. False, with out emptied, when the text is null or cannot be
  // read.
  static bool CString2CFString(const char* text, std::string& out);
};
