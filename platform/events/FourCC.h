// Four-character codes: event classes and kinds, parameter names and types,
// property creators and tags, control signatures.
#pragma once

#include <cstdint>
#include <string>

namespace plat {

using FourCC = uint32_t;

constexpr FourCC fourCC(const char (&s)[5]) {
  return (FourCC(uint8_t(s[0])) << 24) | (FourCC(uint8_t(s[1])) << 16) |
         (FourCC(uint8_t(s[2])) << 8) | FourCC(uint8_t(s[3]));
}

inline std::string fourCCString(FourCC code) {
  std::string s(4, ' ');
  for (int i = 0; i < 4; ++i) s[i] = char((code >> (24 - 8 * i)) & 0xFF);
  return s;
}

}  // namespace plat
