// Encoding conversions, checked byte for byte against the C library's iconv
// run on its own.
#include "platform/text/TextEncoding.h"

#include <iconv.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {
namespace ORKENNA_TEST_FILE {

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

// Every byte of Windows Latin-1 reads as one character and writes back as
// itself: code page 1252 where it defines the byte, the control character of
// the same value where it does not (0x81, 0x8D, 0x8F, 0x90, 0x9D).
TEST(TextEncoding, EveryWindowsLatin1ByteRoundTrips) {
  for (int b = 1; b < 256; ++b) {
    SCOPED_TRACE(b);
    const char byte = static_cast<char>(b);
    std::string utf8, expected, back;
    ASSERT_TRUE(plat::ConvertText(&byte, 1, TextEncoding::WindowsLatin1, TextEncoding::UTF8, utf8));
    const bool undefined = b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D;
    if (undefined)
      ASSERT_TRUE(Reference(std::string(1, byte), "ISO-8859-1", "UTF-8", expected));
    else
      ASSERT_TRUE(Reference(std::string(1, byte), "CP1252", "UTF-8", expected));
    EXPECT_EQ(utf8, expected);
    ASSERT_TRUE(plat::ConvertText(utf8.data(), utf8.size(), TextEncoding::UTF8,
                                  TextEncoding::WindowsLatin1, back));
    EXPECT_EQ(back, std::string(1, byte));
  }
  // One odd byte never costs the rest of the text.
  std::string out;
  ASSERT_TRUE(plat::ConvertText("a\x81" "b", 3, TextEncoding::WindowsLatin1, TextEncoding::UTF8, out));
  EXPECT_EQ(out, "a\xC2\x81" "b");
}

// ASCII is ASCII in every encoding: in Shift-JIS a backslash stays a
// backslash and a tilde a tilde (JIS Roman would make them a yen sign and an
// overline), also next to double-byte characters.
TEST(TextEncoding, AsciiRoundTripsThroughEveryEncoding) {
  std::string ascii;
  for (int c = 1; c < 128; ++c) ascii += static_cast<char>(c);
  const TextEncoding encodings[] = {TextEncoding::WindowsLatin1, TextEncoding::ShiftJISX0213,
                                    TextEncoding::UTF8, TextEncoding::MacRoman, TextEncoding::UTF16};
  for (TextEncoding e : encodings) {
    SCOPED_TRACE(static_cast<int>(e));
    std::string encoded, back;
    ASSERT_TRUE(plat::ConvertText(ascii.data(), ascii.size(), TextEncoding::UTF8, e, encoded));
    if (e != TextEncoding::UTF16) {
      EXPECT_EQ(encoded, ascii);
    }
    ASSERT_TRUE(plat::ConvertText(encoded.data(), encoded.size(), e, TextEncoding::UTF8, back));
    EXPECT_EQ(back, ascii);
  }
  // Double bytes whose second byte is 0x5C or 0x7E stay what they are.
  const std::string mixed = "C:\\\xE8\xA1\xA8~\xE3\x82\xBD\\x";  // 表 (0x955C), ソ (0x835C)
  std::string sjis, back;
  ASSERT_TRUE(plat::ConvertText(mixed.data(), mixed.size(), TextEncoding::UTF8,
                                TextEncoding::ShiftJISX0213, sjis));
  EXPECT_EQ(sjis, "C:\\\x95\x5C~\x83\x5C\\x");
  ASSERT_TRUE(plat::ConvertText(sjis.data(), sjis.size(), TextEncoding::ShiftJISX0213,
                                TextEncoding::UTF8, back));
  EXPECT_EQ(back, mixed);
  // The yen sign has no byte of its own here: refused rather than turned
  // into a backslash.
  EXPECT_FALSE(plat::ConvertText("\xC2\xA5", 2, TextEncoding::UTF8, TextEncoding::ShiftJISX0213, sjis));
}

// Converters are kept per thread: conversions on several threads at once
// give the same results as on one.
TEST(TextEncoding, ThreadsConvertIndependently) {
  const std::string text = "\xE6\x97\xA5\xE6\x9C\xAC \\ caf\xC3\xA9";
  std::string expected;
  ASSERT_TRUE(plat::ConvertText(text.data(), text.size(), TextEncoding::UTF8,
                                TextEncoding::ShiftJISX0213, expected));
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i) {
        std::string sjis, back;
        if (!plat::ConvertText(text.data(), text.size(), TextEncoding::UTF8,
                               TextEncoding::ShiftJISX0213, sjis) ||
            sjis != expected ||
            !plat::ConvertText(sjis.data(), sjis.size(), TextEncoding::ShiftJISX0213,
                               TextEncoding::UTF8, back) ||
            back != text)
          ++wrong;
      }
    });
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(wrong.load(), 0);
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

}  // namespace ORKENNA_TEST_FILE
}  // namespace
