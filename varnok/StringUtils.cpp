/*
 * Converts by way of a buffer sized for the longest possible result, and assigns out only once the
 * whole conversion has succeeded.
 */
#include "varnok/StringUtils.h"

#include <cstdlib>
#include <cwchar>
#include <locale>
#include <memory>
#include <vector>

#include "varnok/Exception.h"

namespace varnok {

void StringUtils::multiByteToWide(std::wstring& out, const std::string& in) {
  // Each wide character takes at least one byte of input, so the byte count plus a terminator is
  // enough. Conversion stops at the first null character, because the input is read as a C string.
  std::vector<wchar_t> buffer(in.length() + 1);
  const size_t n = std::mbstowcs(buffer.data(), in.c_str(), buffer.size());
  if (n == static_cast<size_t>(-1)) throwStringConversionException();
  out.assign(buffer.data(), n < buffer.size() ? n : buffer.size());
}

std::wstring* StringUtils::multiByteToWide(const std::string& in) {
  // The unique_ptr frees the string if the conversion throws.
  std::unique_ptr<std::wstring> out(new std::wstring);
  multiByteToWide(*out, in);
  return out.release();
}

void StringUtils::wideToMultiByte(std::string& out, const std::wstring& in) {
  using Facet = std::codecvt<wchar_t, char, std::mbstate_t>;
  const Facet& facet = std::use_facet<Facet>(std::locale());
  if (in.empty()) {
    out.clear();
    return;
  }
  std::vector<char> buffer(in.length() * static_cast<size_t>(facet.max_length()));
  std::mbstate_t state{};
  const wchar_t* fromNext = nullptr;
  char* toNext = nullptr;
  const auto result = facet.out(state, in.data(), in.data() + in.length(), fromNext, buffer.data(),
                                buffer.data() + buffer.size(), toNext);
  // Leftover input counts as a failure too, so a partly converted text is never assigned.
  if (result != Facet::ok || fromNext != in.data() + in.length())
    throwStringConversionException();
  out.assign(buffer.data(), toNext);
}

std::string* StringUtils::wideToMultiByte(const std::wstring& in) {
  std::unique_ptr<std::string> out(new std::string);
  wideToMultiByte(*out, in);
  return out.release();
}

}  // namespace varnok
