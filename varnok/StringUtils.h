// Conversions between narrow multibyte and wide strings: narrow to wide under
// the current C locale, wide to narrow with the global C++ locale's facet.
// Both throw StringConversionException on a text the locale cannot convert and
// then leave out unchanged.
#pragma once

#include <string>

namespace varnok {

class StringUtils {
 public:
  static void multiByteToWide(std::wstring& out, const std::string& in);
  // A new string owned by the caller.
  static std::wstring* multiByteToWide(const std::string& in);
  static void wideToMultiByte(std::string& out, const std::wstring& in);
  // A new string owned by the caller.
  static std::string* wideToMultiByte(const std::wstring& in);
};

}  // namespace varnok
