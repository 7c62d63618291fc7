// Conversions between the file encodings, UTF-8 to UTF-16, and the system
// version number.
#include <string>

#include <gtest/gtest.h>

#include "framework/foundation/CEncodingConversion.h"
#include "framework/foundation/CMacEnvironment.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

using Enc = CEncodingConversion;

// Takes the length from the CString, so the comparison covers all its bytes and not just those up
// to a first zero.
std::string Bytes(const CString& s) { return std::string(s, static_cast<size_t>(s.GetLength())); }

// Each row goes through both the CString and the std::string overload. The rows cover one byte
// growing to two or three, such as 80 to E2 82 AC, double-byte Japanese, an accented letter that
// takes two bytes in Shift JIS (85 7E), and a four-byte character that must pass unchanged when
// both encodings are UTF-8.
TEST(CEncodingConversion, ConvertsEveryPairOfFileEncodings) {
  const struct {
    Enc::Encoding from;
    const char* in;
    Enc::Encoding to;
    const char* out;
  } cases[] = {
      {Enc::WindowsLatin1, "\xE9", Enc::UTF8, "\xC3\xA9"},
      {Enc::UTF8, "\xC3\xA9", Enc::WindowsLatin1, "\xE9"},
      {Enc::UTF8, "abc", Enc::WindowsLatin1, "abc"},
      {Enc::WindowsLatin1, "\x80 \x93q\x94", Enc::UTF8, "\xE2\x82\xAC \xE2\x80\x9Cq\xE2\x80\x9D"},
      {Enc::ShiftJIS_X0213, "\x93\xFA\x96\x7B", Enc::UTF8, "\xE6\x97\xA5\xE6\x9C\xAC"},
      {Enc::UTF8, "\xE6\x97\xA5\xE6\x9C\xAC", Enc::ShiftJIS_X0213, "\x93\xFA\x96\x7B"},
      {Enc::WindowsLatin1, "Jos\xE9", Enc::ShiftJIS_X0213, "Jos\x85\x7E"},
      {Enc::ShiftJIS_X0213, "Jos\x85\x7E", Enc::WindowsLatin1, "Jos\xE9"},
      {Enc::UTF8, "any \xF0\x9D\x84\x9E", Enc::UTF8, "any \xF0\x9D\x84\x9E"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    // Starts with old content to show that the result replaces it and is not appended.
    CString out("old");
    Enc::Convert(CString(c.in), c.from, out, c.to);
    EXPECT_EQ(Bytes(out), c.out);
    std::string sout = "old";
    Enc::Convert(std::string(c.in), c.from, sout, c.to);
    EXPECT_EQ(sout, c.out);
  }
}

// Every printable and control character of ASCII survives a trip through
// each file encoding code and back.
TEST(CEncodingConversion, AsciiRoundTripsThroughEveryCode) {
  std::string ascii;
  // Starts at 1 because a zero would end the C string handed to CString. Backslash and tilde
  // matter here, as some Shift JIS tables map 5C and 7E to other characters.
  for (int c = 1; c < 128; ++c) ascii += static_cast<char>(c);
  for (Enc::Encoding code : {Enc::WindowsLatin1, Enc::ShiftJIS_X0213, Enc::UTF8}) {
    SCOPED_TRACE(code);
    CString encoded, back;
    Enc::ConvertFromUtf8(CString(ascii.c_str()), code, encoded);
    EXPECT_EQ(Bytes(encoded), ascii);
    Enc::ConvertToUtf8(encoded, code, back);
    EXPECT_EQ(Bytes(back), ascii);
  }
}

// Two failures that callers must tell apart: text that cannot be converted clears the output,
// while an unknown encoding code leaves it as it was. The output is set to "old" again after each
// clearing so the next call has something to change.
TEST(CEncodingConversion, UnreadableTextsEmptyTheOutputUnknownCodesLeaveIt) {
  CString out("old");
  Enc::ConvertFromUtf8(CString("\xE6\x97\xA5"), Enc::WindowsLatin1, out);  // no such character
  EXPECT_TRUE(out.IsEmpty());
  out = "old";
  Enc::ConvertToUtf8(CString("\x81\x20"), Enc::ShiftJIS_X0213, out);  // a lead byte without its pair
  EXPECT_TRUE(out.IsEmpty());
  out = "old";
  Enc::ConvertToUtf8(CString("abc"), static_cast<Enc::Encoding>(7), out);
  EXPECT_STREQ(out, "old");
  Enc::ConvertFromUtf8(CString("abc"), static_cast<Enc::Encoding>(0), out);
  EXPECT_STREQ(out, "old");
  // Empty input is no failure, but it still replaces the old content with an empty string.
  Enc::ConvertToUtf8(CString(), Enc::WindowsLatin1, out);
  EXPECT_TRUE(out.IsEmpty());
}

TEST(CEncodingConversion, AnyPlatformEncodings) {
  // Takes platform encodings instead of the file codes and returns the result: five UTF-8 bytes
  // become three in Mac Roman.
  EXPECT_EQ(Bytes(Enc::Mac_ConvertEncoding(CString("\xC3\xA9t\xC3\xA9"), plat::TextEncoding::UTF8,
                                           plat::TextEncoding::MacRoman)),
            "\x8Et\x8E");
  EXPECT_TRUE(Enc::Mac_ConvertEncoding(CString(), plat::TextEncoding::UTF8, plat::TextEncoding::MacRoman)
                  .IsEmpty());
}

TEST(MultiByteToWideChar, SizesAndCopies) {
  // A null buffer of size 0 asks for the size needed. The two bytes make one UTF-16 unit, and the
  // terminator makes it 2.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xC3\xA9", -1, nullptr, 0), 2);
  unsigned short out[8] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  // One unit for the letter, two for the surrogate pair and one for the terminator. U+1D11E less
  // 10000 is D11E; its upper ten bits, 34, give D834 and its lower ten, 11E, give DD1E.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "a\xF0\x9D\x84\x9E", -1, out, 8), 4);
  EXPECT_EQ(out[0], 'a');
  EXPECT_EQ(out[1], 0xD834);
  EXPECT_EQ(out[2], 0xDD1E);
  EXPECT_EQ(out[3], 0);
  // The terminator is added and counted even with an explicit byte count, so 3 bytes give 4.
  // Windows itself would return 3 here.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abcdef", 3, out, 8), 4);  // a byte count
  EXPECT_EQ(out[2], 'c');
  EXPECT_EQ(out[3], 0);
  // A buffer too small receives nothing and the call fails.
  unsigned short small[2] = {0xFFFF, 0xFFFF};
  // Needs 4 units and has room for 2. The first unit is still FFFF afterwards, so no partial text
  // is left.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", -1, small, 2), 0);
  EXPECT_EQ(small[0], 0xFFFF);
  // A null source, a zero byte count and a truncated sequence all give 0, the failure value.
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, nullptr, -1, out, 8), 0);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "abc", 0, out, 8), 0);
  EXPECT_EQ(MultiByteToWideChar(CP_UTF8, 0, "\xC3", -1, out, 8), 0);  // not UTF-8
}

// The number is major * 100 + minor * 10 + patch, with missing parts as 0. Minor is held to 9 and
// major to 99 so the digits cannot run into each other: 10.10.2 gives 1000 + 90 + 2 = 1092, and
// 150.1 gives 9900 + 10 = 9910.
TEST(CMacEnvironment, SystemVersionNumbers) {
  const struct {
    const char* text;
    WORD version;
  } cases[] = {{"10.5.8", 1058}, {"10.4", 1040}, {"10.10.2", 1092}, {"12", 1200},
               {"22.04", 2240},  {"150.1", 9910}, {"", 0}};
  for (const auto& c : cases) EXPECT_EQ(CMacEnvironment::SystemVersionFromText(c.text), c.version) << c.text;
  WORD version = CMacEnvironment::GetSystemVersion();
  EXPECT_GT(version, 0);
  EXPECT_EQ(CMacEnvironment::GetSystemVersion(), version);
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
