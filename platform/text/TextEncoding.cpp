#include "platform/text/TextEncoding.h"

#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace plat {
namespace {

const int kEncodings = 5;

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

// The iconv converters of one thread, opened on first use and reused: a
// converter is not shareable between threads, and opening one per call costs
// more than most conversions. They are closed when the thread ends.
class ThreadConverters {
 public:
  ThreadConverters() {
    for (auto& row : m_cd)
      for (iconv_t& cd : row) cd = Closed();
  }
  ~ThreadConverters() {
    for (auto& row : m_cd)
      for (iconv_t cd : row)
        if (cd != Closed()) iconv_close(cd);
  }
  ThreadConverters(const ThreadConverters&) = delete;
  ThreadConverters& operator=(const ThreadConverters&) = delete;

  // The converter from `from` to `to`, in its initial state; (iconv_t)-1
  // when iconv has none.
  iconv_t Get(TextEncoding from, TextEncoding to) {
    iconv_t& cd = m_cd[static_cast<int>(from)][static_cast<int>(to)];
    if (cd == Closed()) cd = iconv_open(IconvName(to), IconvName(from));
    if (cd != Closed()) iconv(cd, nullptr, nullptr, nullptr, nullptr);
    return cd;
  }

 private:
  static iconv_t Closed() { return reinterpret_cast<iconv_t>(-1); }
  iconv_t m_cd[kEncodings][kEncodings];
};

iconv_t Converter(TextEncoding from, TextEncoding to) {
  thread_local ThreadConverters converters;
  return converters.Get(from, to);
}

// Appends the conversion of `length` bytes to `out` with iconv; false when
// the text cannot be read in `from` or written in `to`.
bool AppendIconv(const char* in, size_t length, TextEncoding from, TextEncoding to,
                 std::string& out) {
  if (length == 0) return true;
  iconv_t cd = Converter(from, to);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  size_t base = out.size();
  out.resize(base + MaximumSizeForEncoding(length, to) + 16);
  char* src = const_cast<char*>(in);
  size_t srcLeft = length;
  size_t written = base;
  for (;;) {
    char* dst = out.data() + written;
    size_t dstLeft = out.size() - written;
    // A null source flushes the shift state of stateful encodings.
    size_t r = srcLeft ? iconv(cd, &src, &srcLeft, &dst, &dstLeft)
                       : iconv(cd, nullptr, nullptr, &dst, &dstLeft);
    written = out.size() - dstLeft;
    if (r != static_cast<size_t>(-1)) {
      if (srcLeft == 0 && src != nullptr) {
        src = nullptr;  // input used up: flush once more
        continue;
      }
      break;
    }
    if (errno == E2BIG) {
      out.resize(out.size() * 2);
      continue;
    }
    return false;  // EILSEQ or EINVAL: unreadable or unrepresentable text
  }
  out.resize(written);
  return true;
}

void AppendUtf8(unsigned cp, std::string& out) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

// The next code point of well-formed UTF-8 at `i` (advanced past it).
unsigned NextCodePoint(const unsigned char* p, size_t& i) {
  unsigned c = p[i];
  if (c < 0x80) {
    ++i;
    return c;
  }
  size_t extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
  unsigned cp = c & (0x3F >> extra);
  for (size_t k = 1; k <= extra; ++k) cp = (cp << 6) | (p[i + k] & 0x3F);
  i += extra + 1;
  return cp;
}

// Windows Latin-1: bytes 0x80 to 0x9F as code page 1252 has them. The five it
// leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the control
// characters of the same value, as in ISO 8859-1, so that no byte of an old
// text is lost and every byte converts back to itself.
const unsigned short kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

void DecodeWindowsLatin1(const char* in, size_t length, std::string& out) {
  out.reserve(out.size() + length * 2);
  for (size_t i = 0; i < length; ++i) {
    unsigned b = static_cast<unsigned char>(in[i]);
    AppendUtf8(b >= 0x80 && b < 0xA0 ? kWindows1252High[b - 0x80] : b, out);
  }
}

bool EncodeWindowsLatin1(const std::string& utf8, std::string& out) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8.data());
  size_t i = 0;
  while (i < utf8.size()) {
    unsigned cp = NextCodePoint(p, i);
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
      out += static_cast<char>(cp);
      continue;
    }
    int found = -1;
    for (int k = 0; k < 32 && found < 0; ++k)
      if (kWindows1252High[k] == cp) found = k;
    if (found < 0) return false;
    out += static_cast<char>(0x80 + found);
  }
  return true;
}

// Shift-JIS: the single bytes 0x00 to 0x7F are ASCII (a backslash stays a
// backslash, a tilde a tilde); everything else (half-width katakana, double
// bytes) is read and written with the JIS X 0213 tables.
bool IsShiftJisLead(unsigned b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

bool DecodeShiftJis(const char* in, size_t length, std::string& out) {
  size_t i = 0;
  while (i < length) {
    size_t run = i;
    while (run < length && static_cast<unsigned char>(in[run]) >= 0x80)
      run += IsShiftJisLead(static_cast<unsigned char>(in[run])) && run + 1 < length ? 2 : 1;
    if (run > i) {
      if (!AppendIconv(in + i, run - i, TextEncoding::ShiftJISX0213, TextEncoding::UTF8, out))
        return false;
      i = run;
      continue;
    }
    out += in[i++];
  }
  return true;
}

bool EncodeShiftJis(const std::string& utf8, std::string& out) {
  const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8.data());
  size_t i = 0;
  while (i < utf8.size()) {
    if (p[i] < 0x80) {
      out += static_cast<char>(p[i++]);
      continue;
    }
    size_t start = i;
    while (i < utf8.size() && p[i] >= 0x80) {
      unsigned cp = NextCodePoint(p, i);
      // The yen sign and the overline have only the single bytes that
      // stand for backslash and tilde here: they cannot be written.
      if (cp == 0xA5 || cp == 0x203E) return false;
    }
    if (!AppendIconv(utf8.data() + start, i - start, TextEncoding::UTF8, TextEncoding::ShiftJISX0213,
                     out))
      return false;
  }
  return true;
}

// Converts to UTF-8 from any encoding, appending to `out`.
bool ToUtf8(const char* in, size_t length, TextEncoding from, std::string& out) {
  switch (from) {
    case TextEncoding::WindowsLatin1: DecodeWindowsLatin1(in, length, out); return true;
    case TextEncoding::ShiftJISX0213: return DecodeShiftJis(in, length, out);
    case TextEncoding::UTF8:
      if (!IsValidUtf8(in, length)) return false;
      out.append(in, length);
      return true;
    default: return AppendIconv(in, length, from, TextEncoding::UTF8, out);
  }
}

// Converts well-formed UTF-8 to any encoding, appending to `out`.
bool FromUtf8(const std::string& utf8, TextEncoding to, std::string& out) {
  switch (to) {
    case TextEncoding::WindowsLatin1: return EncodeWindowsLatin1(utf8, out);
    case TextEncoding::ShiftJISX0213: return EncodeShiftJis(utf8, out);
    case TextEncoding::UTF8: out += utf8; return true;
    default: return AppendIconv(utf8.data(), utf8.size(), TextEncoding::UTF8, to, out);
  }
}

bool HasOwnRules(TextEncoding encoding) {
  return encoding == TextEncoding::WindowsLatin1 || encoding == TextEncoding::ShiftJISX0213;
}

}  // namespace

TextEncoding ApplicationTextEncoding() { return TextEncoding::MacRoman; }

bool ConvertText(const char* in, size_t length, TextEncoding from, TextEncoding to,
                 std::string& out) {
  out.clear();
  if (length == 0) return true;
  if (!in) return false;
  std::string result;
  bool ok;
  if (HasOwnRules(from) || HasOwnRules(to)) {
    // Through UTF-8, with the rules of Windows Latin-1 and Shift-JIS.
    std::string utf8;
    ok = ToUtf8(in, length, from, utf8) && FromUtf8(utf8, to, result);
  } else {
    ok = AppendIconv(in, length, from, to, result);
  }
  if (!ok) return false;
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
