/*
 * Converts texts between the file encodings, with UTF-8 as the common middle form, and provides a
 * UTF-8 to UTF-16 function in the Win32 shape. The std::string functions do the conversion through
 * plat::ConvertText; the CString ones check the code, then pass their text through them and back.
 * Nothing is kept between calls.
 */
#include "framework/foundation/CEncodingConversion.h"

#include <cstring>

namespace {

// The platform encoding of a file encoding code; false for an unknown code.
bool PlatformEncoding(CEncodingConversion::Encoding code, plat::TextEncoding& encoding) {
  // A number outside the enumeration passes every case and returns false with encoding unset, so
  // callers must return before using it.
  switch (code) {
    case CEncodingConversion::WindowsLatin1: encoding = plat::TextEncoding::WindowsLatin1; return true;
    case CEncodingConversion::ShiftJIS_X0213: encoding = plat::TextEncoding::ShiftJISX0213; return true;
    case CEncodingConversion::UTF8: encoding = plat::TextEncoding::UTF8; return true;
  }
  return false;
}

// The text of a string up to its first zero byte, as the platform reads a
// C string.
std::string TextOf(const CString& s) { return std::string(static_cast<LPCSTR>(s)); }

CString ToCString(const std::string& s) { return CString(s.data(), static_cast<int>(s.size())); }

}  // namespace

void CEncodingConversion::ConvertToUtf8(const std::string& in, Encoding from, std::string& out) {
  plat::TextEncoding encoding;
  if (!PlatformEncoding(from, encoding)) return;
  // A plain copy: the bytes are not checked, and any after a zero byte are kept, unlike in the
  // conversion below.
  if (from == UTF8) {
    out = in;
    return;
  }
  // c_str() ends the text at its first zero byte. The separate copy also allows in and out to be
  // the same string.
  std::string text(in.c_str());
  if (!plat::ConvertText(text.data(), text.size(), encoding, plat::TextEncoding::UTF8, out)) out.clear();
}

void CEncodingConversion::ConvertFromUtf8(const std::string& in, Encoding to, std::string& out) {
  plat::TextEncoding encoding;
  if (!PlatformEncoding(to, encoding)) return;
  if (to == UTF8) {
    out = in;
    return;
  }
  std::string text(in.c_str());
  if (!plat::ConvertText(text.data(), text.size(), plat::TextEncoding::UTF8, encoding, out)) out.clear();
}

void CEncodingConversion::Convert(const std::string& in, Encoding from, std::string& out, Encoding to) {
  // Tested first, so UTF-8 to UTF-8 also comes here and ends as a plain copy.
  if (from == UTF8) {
    ConvertFromUtf8(in, to, out);
  } else if (to == UTF8) {
    ConvertToUtf8(in, from, out);
  } else {
    std::string temporary;
    // If from is unknown or the text unreadable, temporary is empty and the second step works on
    // an empty text.
    ConvertToUtf8(in, from, temporary);
    ConvertFromUtf8(temporary, to, out);
  }
}

void CEncodingConversion::ConvertToUtf8(const CString& in, Encoding from, CString& out) {
  plat::TextEncoding encoding;
  // The check is repeated here because the inner call reports nothing: without it an unknown code
  // would replace out with the empty result.
  if (!PlatformEncoding(from, encoding)) return;
  if (from == UTF8) {
    out = in;
    return;
  }
  std::string result;
  ConvertToUtf8(TextOf(in), from, result);
  out = ToCString(result);
}

void CEncodingConversion::ConvertFromUtf8(const CString& in, Encoding to, CString& out) {
  plat::TextEncoding encoding;
  if (!PlatformEncoding(to, encoding)) return;
  if (to == UTF8) {
    out = in;
    return;
  }
  std::string result;
  ConvertFromUtf8(TextOf(in), to, result);
  out = ToCString(result);
}

void CEncodingConversion::Convert(const CString& in, Encoding from, CString& out, Encoding to) {
  if (from == UTF8) {
    ConvertFromUtf8(in, to, out);
  } else if (to == UTF8) {
    ConvertToUtf8(in, from, out);
  } else {
    CString temporary;
    ConvertToUtf8(in, from, temporary);
    ConvertFromUtf8(temporary, to, out);
  }
}

CString CEncodingConversion::Mac_ConvertEncoding(const CString& in, plat::TextEncoding from,
                                                 plat::TextEncoding to) {
  std::string text = TextOf(in), result;
  if (text.empty() || !plat::ConvertText(text.data(), text.size(), from, to, result)) return CString();
  return ToCString(result);
}

int MultiByteToWideChar(UINT, DWORD, LPCSTR lpMultiByteStr, int cbMultiByte, unsigned short* lpWideCharStr,
                        int cchWideChar) {
  // A length below -1 is refused because it would become a huge size_t.
  if (!lpMultiByteStr || cbMultiByte == 0 || cbMultiByte < -1 || cchWideChar < 0) return 0;
  size_t length = cbMultiByte == -1 ? std::strlen(lpMultiByteStr) : static_cast<size_t>(cbMultiByte);
  std::u16string units;
  if (!plat::Utf8ToUtf16(lpMultiByteStr, length, units)) return 0;
  // The terminator is counted even when the input length is given: "abc" with length 3 needs 4
  // units. A character beyond U+FFFF takes two units, so one alone needs 3.
  int needed = static_cast<int>(units.size()) + 1;
  if (cchWideChar == 0) return needed;
  // Checked before the first unit is stored, so a short buffer is left as it was: "abc" with room
  // for 3 gives 0.
  if (!lpWideCharStr || cchWideChar < needed) return 0;
  for (size_t i = 0; i < units.size(); ++i) lpWideCharStr[i] = units[i];
  lpWideCharStr[units.size()] = 0;
  return needed;
}
