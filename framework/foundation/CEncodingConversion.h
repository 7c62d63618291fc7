// Conversion of texts between the encodings that native score files record
// with each string (1 Windows Latin-1, 2 Shift-JIS X0213, 3 UTF-8), and the
// Win32 UTF-8 to UTF-16 conversion. Every function may run on any thread.
#pragma once

#include <string>

#include "framework/foundation/CString.h"
#include "framework/foundation/WinTypes.h"
#include "platform/text/TextEncoding.h"

class CEncodingConversion {
 public:
  enum Encoding {
    WindowsLatin1 = 1,
    ShiftJIS_X0213 = 2,
    UTF8 = 3,
  };

  // From `from` to UTF-8. UTF-8 input is copied; a text that cannot be read
  // gives an empty out; an unknown code leaves out unchanged.
  static void ConvertToUtf8(const CString& in, Encoding from, CString& out);
  // From UTF-8 to `to`. A text that cannot be read or written gives an empty
  // out; an unknown code leaves out unchanged.
  static void ConvertFromUtf8(const CString& in, Encoding to, CString& out);
  // From `from` to `to`, through UTF-8 when neither is UTF-8.
  static void Convert(const CString& in, Encoding from, CString& out, Encoding to);

  static void ConvertToUtf8(const std::string& in, Encoding from, std::string& out);
  static void ConvertFromUtf8(const std::string& in, Encoding to, std::string& out);
  static void Convert(const std::string& in, Encoding from, std::string& out, Encoding to);

  // Any two platform encodings; an empty text when the input is empty or
  // cannot be converted.
  static CString Mac_ConvertEncoding(const CString& in, plat::TextEncoding from, plat::TextEncoding to);
};

#ifndef CP_ACP
#define CP_ACP 0
#endif
#ifndef CP_UTF8
#define CP_UTF8 65001
#endif

// UTF-8 to UTF-16 (the code page and flags are not used: the input is always
// UTF-8). cbMultiByte -1 reads up to the terminator. With cchWideChar 0 the
// result is the room needed including a terminator; with a buffer that large
// the units and a terminator are written and their count (terminator
// included) returned. 0 for empty or unreadable input and for a buffer too
// small (which then receives nothing).
int MultiByteToWideChar(UINT CodePage, DWORD dwFlags, LPCSTR lpMultiByteStr, int cbMultiByte,
                        unsigned short* lpWideCharStr, int cchWideChar);
