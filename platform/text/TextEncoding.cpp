#include "platform/text/TextEncoding.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace plat {
namespace {

const char* IconvName(TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::WindowsLatin1: return "CP1252";
    case TextEncoding::ShiftJISX0213: return "SHIFT_JISX0213";
    case TextEncoding::UTF8: return "UTF-8";
    case TextEncoding::UTF16:
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
      return "UTF-16BE";
#else
      return "UTF-16LE";
#endif
    case TextEncoding::MacRoman: return "MACINTOSH";
  }
  return "UTF-8";
}

}  // namespace

TextEncoding ApplicationTextEncoding() { return TextEncoding::MacRoman; }

bool ConvertText(const char* in, size_t length, TextEncoding from, TextEncoding to,
                 std::string& out) {
  out.clear();
  if (length == 0) return true;
  if (!in) return false;
  // iconv descriptors are not shareable between threads; one per call keeps
  // the conversions usable from any thread.
  iconv_t cd = iconv_open(IconvName(to), IconvName(from));
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;

  std::string result;
  result.resize(MaximumSizeForEncoding(length, to) + 16);
  char* src = const_cast<char*>(in);
  size_t srcLeft = length;
  size_t written = 0;
  bool ok = true;
  for (;;) {
    char* dst = result.data() + written;
    size_t dstLeft = result.size() - written;
    // A null source flushes the shift state of stateful encodings.
    size_t r = srcLeft ? iconv(cd, &src, &srcLeft, &dst, &dstLeft)
                       : iconv(cd, nullptr, nullptr, &dst, &dstLeft);
    written = result.size() - dstLeft;
    if (r != static_cast<size_t>(-1)) {
      if (srcLeft == 0 && src != nullptr) {
        src = nullptr;  // input used up: flush once more
        continue;
      }
      break;
    }
    if (errno == E2BIG) {
      result.resize(result.size() * 2);
      continue;
    }
    ok = false;  // EILSEQ or EINVAL: unreadable or unrepresentable text
    break;
  }
  iconv_close(cd);
  if (!ok) return false;
  result.resize(written);
  out.swap(result);
  return true;
}

size_t MaximumSizeForEncoding(size_t characters, TextEncoding encoding) {
  switch (encoding) {
    case TextEncoding::WindowsLatin1:
    case TextEncoding::MacRoman: return characters;
    case TextEncoding::ShiftJISX0213: return characters * 4;  // combining pairs
    case TextEncoding::UTF8: return characters * 4;
    case TextEncoding::UTF16: return characters * 4;  // surrogate pairs
  }
  return characters * 4;
}

bool IsValidUtf8(const char* text, size_t length) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
  size_t i = 0;
  while (i < length) {
    unsigned c = p[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t extra;
    unsigned cp;
    if (c >= 0xC2 && c <= 0xDF) {
      extra = 1;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      extra = 2;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      extra = 3;
      cp = c & 0x07;
    } else {
      return false;
    }
    if (i + extra >= length) return false;  // cut short
    for (size_t k = 1; k <= extra; ++k) {
      unsigned cc = p[i + k];
      if ((cc & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are malformed.
    if ((extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += extra + 1;
  }
  return true;
}

bool Utf8ToUtf16(const char* in, size_t length, std::u16string& out) {
  out.clear();
  std::string bytes;
  if (!ConvertText(in, length, TextEncoding::UTF8, TextEncoding::UTF16, bytes)) return false;
  out.resize(bytes.size() / 2);
  for (size_t i = 0; i < out.size(); ++i) {
    char16_t u;
    std::memcpy(&u, bytes.data() + 2 * i, 2);
    out[i] = u;
  }
  return true;
}

bool Utf16ToUtf8(const char16_t* in, size_t units, std::string& out) {
  return ConvertText(reinterpret_cast<const char*>(in), units * 2, TextEncoding::UTF16,
                     TextEncoding::UTF8, out);
}

bool ToUtf8WithFallback(const char* in, size_t length, std::string& out) {
  if (IsValidUtf8(in, length)) {
    out.assign(in ? in : "", length);
    return true;
  }
  return ConvertText(in, length, ApplicationTextEncoding(), TextEncoding::UTF8, out);
}

}  // namespace plat
