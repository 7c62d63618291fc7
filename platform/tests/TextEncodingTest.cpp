// Encoding conversions, checked byte for byte against the C library's iconv
// run on its own.
#include "platform/text/TextEncoding.h"

#include <iconv.h>

#include <cstring>

#include <gtest/gtest.h>

namespace {

using plat::TextEncoding;

// Converts with a fresh iconv descriptor; false when iconv refuses.
bool Reference(const std::string& in, const char* from, const char* to, std::string& out) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string buf(in.size() * 4 + 16, '\0');
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char* dst = buf.data();
  size_t dstLeft = buf.size();
  bool ok = iconv(cd, &src, &srcLeft, &dst, &dstLeft) != static_cast<size_t>(-1) &&
            iconv(cd, nullptr, nullptr, &dst, &dstLeft) != static_cast<size_t>(-1);
  iconv_close(cd);
  if (ok) out.assign(buf.data(), buf.size() - dstLeft);
  return ok;
}

struct Case {
  const char* utf8;
  TextEncoding encoding;
  const char* iconvName;
};

TEST(TextEncoding, ConvertsBothWaysAsIconvDoes) {
  const Case cases[] = {
      {"abc", TextEncoding::WindowsLatin1, "CP1252"},
      {"caf\xC3\xA9 \xE2\x82\xAC 5 \xE2\x80\x9Cq\xE2\x80\x9D", TextEncoding::WindowsLatin1, "CP1252"},
      {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E abc", TextEncoding::ShiftJISX0213, "SHIFT_JISX0213"},
      // A kana with a combining semi-voiced mark: one X0213 character.
      {"\xE3\x81\x8B\xE3\x82\x9A", TextEncoding::ShiftJISX0213, "SHIFT_JISX0213"},
      {"\xC3\xA9t\xC3\xA9 \xE2\x84\xA2", TextEncoding::MacRoman, "MACINTOSH"},
      {"\xF0\x9D\x84\x9E clef", TextEncoding::UTF16, "UTF-16LE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.iconvName);
    std::string expected, encoded, back;
    ASSERT_TRUE(Reference(c.utf8, "UTF-8", c.iconvName, expected));
    ASSERT_TRUE(plat::ConvertText(c.utf8, strlen(c.utf8), TextEncoding::UTF8, c.encoding, encoded));
    EXPECT_EQ(encoded, expected);
    ASSERT_TRUE(plat::ConvertText(encoded.data(), encoded.size(), c.encoding, TextEncoding::UTF8, back));
    EXPECT_EQ(back, c.utf8);
  }
}

TEST(TextEncoding, RefusesWhatTheTargetLacksOrTheSourceCannotRead) {
  std::string out = "old";
  // Japanese has no place in code page 1252.
  EXPECT_FALSE(plat::ConvertText("\xE6\x97\xA5", 3, TextEncoding::UTF8, TextEncoding::WindowsLatin1, out));
  EXPECT_TRUE(out.empty());
  // A lone continuation byte is not UTF-8.
  EXPECT_FALSE(plat::ConvertText("a\x80", 2, TextEncoding::UTF8, TextEncoding::MacRoman, out));
  // A Shift-JIS lead byte without its second byte.
  EXPECT_FALSE(plat::ConvertText("\x93", 1, TextEncoding::ShiftJISX0213, TextEncoding::UTF8, out));
  // An empty text converts to an empty text.
  EXPECT_TRUE(plat::ConvertText("", 0, TextEncoding::UTF8, TextEncoding::UTF16, out));
  EXPECT_TRUE(out.empty());
}

TEST(TextEncoding, Utf8Validation) {
  const struct {
    const char* text;
    bool valid;
  } cases[] = {
      {"plain", true},          {"\xC3\xA9", true},        {"\xF0\x9D\x84\x9E", true},
      {"\xC3", false},          {"\xC0\xAF", false},       {"\xE0\x80\xAF", false},
      {"\xED\xA0\x80", false},  {"\xF4\x90\x80\x80", false}, {"\xE2\x82", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(plat::IsValidUtf8(c.text, strlen(c.text)), c.valid) << c.text;
}

TEST(TextEncoding, Utf16UnitsAndTheApplicationFallback) {
  std::u16string units;
  ASSERT_TRUE(plat::Utf8ToUtf16("\xC3\xA9\xF0\x9D\x84\x9E", 6, units));
  EXPECT_EQ(units, (std::u16string{0x00E9, 0xD834, 0xDD1E}));
  std::string utf8;
  ASSERT_TRUE(plat::Utf16ToUtf8(units.data(), units.size(), utf8));
  EXPECT_EQ(utf8, "\xC3\xA9\xF0\x9D\x84\x9E");
  const char16_t lone[] = {0xD834};
  EXPECT_FALSE(plat::Utf16ToUtf8(lone, 1, utf8));

  EXPECT_EQ(plat::ApplicationTextEncoding(), TextEncoding::MacRoman);
  ASSERT_TRUE(plat::ToUtf8WithFallback("\xA5", 1, utf8));  // a bullet in Mac Roman
  EXPECT_EQ(utf8, "\xE2\x80\xA2");
}

}  // namespace
