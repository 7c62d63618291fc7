#include "framework/foundation/CString.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "TempFolder.h"
#include "framework/foundation/CConverter.h"
#include "framework/foundation/CStringResMgr.h"
#include "platform/files/Bundle.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

int Refs(const CString& s) { return s.GetData()->nRefCount; }
int Capacity(const CString& s) { return s.GetData()->nCapacity; }
bool IsSharedEmpty(const CString& s) { return static_cast<LPCSTR>(s) == AfxGetEmptyString(); }
std::string Bytes(const CString& s) { return std::string(static_cast<LPCSTR>(s), s.GetLength()); }

TEST(CStringTest, CopiesShareUntilWrittenAndLockedBuffersAreNeverShared) {
  CString a("shared");
  CString b(a);
  EXPECT_EQ(static_cast<LPCSTR>(a), static_cast<LPCSTR>(b));
  EXPECT_EQ(Refs(a), 2);

  // Writing to one copy gives it a private buffer of exactly its length.
  b.SetAt(0, 'S');
  EXPECT_NE(static_cast<LPCSTR>(a), static_cast<LPCSTR>(b));
  EXPECT_STREQ(a, "shared");
  EXPECT_STREQ(b, "Shared");
  EXPECT_EQ(Refs(a), 1);
  EXPECT_EQ(Refs(b), 1);

  // A locked buffer is copied, both by construction and by assignment.
  LPSTR locked = a.LockBuffer();
  EXPECT_EQ(Refs(a), -1);
  CString c(a);
  CString d;
  d = a;
  EXPECT_NE(static_cast<LPCSTR>(c), locked);
  EXPECT_NE(static_cast<LPCSTR>(d), locked);
  EXPECT_STREQ(c, "shared");
  // Assigning to a locked string copies into its own buffer.
  a = b;
  EXPECT_EQ(static_cast<LPCSTR>(a), locked);
  EXPECT_STREQ(a, "Shared");

  // Empty() keeps a locked buffer: capacity unchanged, length 0.
  a.Empty();
  EXPECT_EQ(static_cast<LPCSTR>(a), locked);
  EXPECT_EQ(a.GetLength(), 0);
  EXPECT_EQ(Capacity(a), 6);

  // After unlocking, copies share again.
  a = "again";
  a.UnlockBuffer();
  CString e(a);
  EXPECT_EQ(static_cast<LPCSTR>(e), static_cast<LPCSTR>(a));
  EXPECT_EQ(Refs(a), 2);
}

TEST(CStringTest, EveryEmptyResultIsTheSharedEmptyBuffer) {
  EXPECT_EQ(AfxGetEmptyString()[0], '\0');
  CString abc("abc");
  const CString empties[] = {CString(), CString(""), CString(static_cast<LPCSTR>(nullptr)),
                             CString('x', 0), CString("abc", 0), abc.Mid(3), abc.Left(-3),
                             abc.Right(0), CString() + CString()};
  for (const CString& s : empties) {
    EXPECT_TRUE(IsSharedEmpty(s));
    EXPECT_EQ(Refs(s), -1);
  }
  // Copies of the empty string never count the shared buffer.
  CString copy(empties[0]);
  EXPECT_EQ(Refs(copy), -1);
  copy.Empty();
  EXPECT_TRUE(IsSharedEmpty(copy));
  // Emptying an ordinary string releases it to the shared empty buffer.
  abc.Empty();
  EXPECT_TRUE(IsSharedEmpty(abc));
}

TEST(CStringTest, AllocationsHaveExactlyTheNeededSize) {
  CString s;
  for (char c : std::string("growing")) {
    s += c;
    EXPECT_EQ(Capacity(s), s.GetLength());
  }
  s.AppendChar('!');
  EXPECT_STREQ(s, "growing!");
  EXPECT_EQ(Capacity(s), 8);

  LPSTR p = s.GetBuffer(20);
  EXPECT_EQ(Capacity(s), 20);
  EXPECT_EQ(s.GetLength(), 8);
  std::strcpy(p, "short");
  s.ReleaseBuffer();
  EXPECT_EQ(s.GetLength(), 5);
  s.FreeExtra();
  EXPECT_EQ(Capacity(s), 5);
  EXPECT_STREQ(s, "short");

  // Appending within the capacity stays in place.
  s.GetBuffer(10);
  LPCSTR before = s;
  s += "er";
  EXPECT_EQ(static_cast<LPCSTR>(s), before);
  EXPECT_STREQ(s, "shorter");
}

TEST(CStringTest, SetLengthOutsideTheBufferThrowsALong) {
  CString s("abcdef");
  try {
    s.SetLength(7);
    FAIL() << "no exception";
  } catch (long e) {
    EXPECT_EQ(e, 0x80000003L);
  }
  EXPECT_THROW(s.SetLength(-1), long);

  // Shortening one of two sharing strings leaves the other whole.
  CString t(s);
  t.SetLength(3);
  EXPECT_STREQ(t, "abc");
  EXPECT_STREQ(s, "abcdef");
}

TEST(CStringTest, ExtractionClampsItsArguments) {
  const CString s("abcdefg");
  struct Case {
    CString result;
    const char* expected;
  } cases[] = {
      {s.Mid(5, 10), "fg"}, {s.Mid(8), ""},      {s.Mid(-2, 3), "abc"}, {s.Mid(2, -1), ""},
      {s.Mid(7), ""},       {s.Mid(2), "cdefg"}, {s.Left(-3), ""},      {s.Left(3), "abc"},
      {s.Left(99), "abcdefg"}, {s.Right(2), "fg"}, {s.Right(-1), ""},  {s.Right(99), "abcdefg"},
      {s.SpanIncluding("cba"), "abc"}, {s.SpanExcluding("ed"), "abc"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(c.result, c.expected);
    EXPECT_EQ(Capacity(c.result), c.result.GetLength());
  }
}

TEST(CStringTest, SearchAnswersIndexesOrMinusOne) {
  const CString s("abcdefgabc");
  EXPECT_EQ(s.Find('c'), 2);
  EXPECT_EQ(s.Find('c', 3), 9);
  EXPECT_EQ(s.Find('c', 10), -1);
  EXPECT_EQ(s.Find('c', -1), -1);
  EXPECT_EQ(CString("abcdefg").Find('c', 7), -1);
  EXPECT_EQ(CString("abcdefg").Find('\0'), 7);
  EXPECT_EQ(s.Find("abc", 1), 7);
  EXPECT_EQ(s.Find("abc", 11), -1);
  EXPECT_EQ(s.Find("xyz"), -1);
  EXPECT_EQ(s.ReverseFind('a'), 7);
  EXPECT_EQ(s.FindOneOf("gf"), 5);
  EXPECT_EQ(s.FindOneOf("xyz"), -1);
}

TEST(CStringTest, TokenizeWalksTheTokensAndEndsWithMinusOne) {
  const CString s(",a,,b");
  int pos = 0;
  EXPECT_STREQ(s.Tokenize(",", pos), "a");
  EXPECT_EQ(pos, 3);
  EXPECT_STREQ(s.Tokenize(",", pos), "b");
  EXPECT_EQ(pos, 6);
  EXPECT_STREQ(s.Tokenize(",", pos), "");
  EXPECT_EQ(pos, -1);

  // Trailing delimiters end the walk as well.
  const CString t("x;;");
  pos = 0;
  EXPECT_STREQ(t.Tokenize(";", pos), "x");
  EXPECT_STREQ(t.Tokenize(";", pos), "");
  EXPECT_EQ(pos, -1);

  // Without delimiters the whole string comes back and pos stays.
  pos = 2;
  EXPECT_STREQ(t.Tokenize(nullptr, pos), "x;;");
  EXPECT_EQ(pos, 2);
}

TEST(CStringTest, ReplaceCountsAndDoesNotReplaceInsertedText) {
  struct Case {
    const char* text;
    const char* from;
    const char* to;
    int count;
    const char* expected;
  } cases[] = {
      {"aaaa", "aa", "a", 2, "aa"},
      {"abab", "ab", "abab", 2, "abababab"},
      {"hello", "l", nullptr, 2, "heo"},
      {"hello", "x", "y", 0, "hello"},
      {"hello", "", "y", 0, "hello"},
      {"a.b.c", ".", "::", 2, "a::b::c"},
  };
  for (const Case& c : cases) {
    CString s(c.text);
    CString other(s);  // shared: the replacement must not reach it
    EXPECT_EQ(s.Replace(c.from, c.to), c.count) << c.text;
    EXPECT_STREQ(s, c.expected);
    EXPECT_STREQ(other, c.text);
  }

  // Occurrences are found beyond embedded zero bytes.
  CString z("ab\0ab", 5);
  EXPECT_EQ(z.Replace("ab", "xyz"), 2);
  EXPECT_EQ(Bytes(z), std::string("xyz\0xyz", 7));

  CString c("a-b-c");
  EXPECT_EQ(c.Replace('-', '+'), 2);
  EXPECT_STREQ(c, "a+b+c");
  EXPECT_EQ(c.Replace('+', '+'), 0);
}

// Arguments that point into the string's own buffer: the buffer may move
// (it grows, or a shared one is copied) or its bytes shift under the
// operation. Each case runs on a string of its own and on one shared with a
// copy.
TEST(CStringTest, ArgumentsInsideTheOwnBufferAreSafe) {
  struct Case {
    const char* name;
    const char* text;
    void (*op)(CString& s);
    const char* expected;
  };
  const Case cases[] = {
      {"Replace, new text from the own buffer", "abcab",
       [](CString& s) { s.Replace("b", static_cast<LPCSTR>(s)); }, "aabcabcaabcab"},
      {"Replace, old text from the own buffer", "xyxy",
       [](CString& s) { s.Replace(static_cast<LPCSTR>(s) + 2, "long replacement"); },
       "long replacementlong replacement"},
      {"Replace, shrinking, new text in the moving tail", "aXXXbc",
       [](CString& s) { s.Replace("XXX", static_cast<LPCSTR>(s) + 4); }, "abcbc"},
      {"Insert", "abc", [](CString& s) { s.Insert(1, static_cast<LPCSTR>(s)); }, "aabcbc"},
      {"append", "abc", [](CString& s) { s += static_cast<LPCSTR>(s) + 1; }, "abcbc"},
      {"assign", "abcdef", [](CString& s) { s = static_cast<LPCSTR>(s) + 2; }, "cdef"},
      {"FromPStr", "\x03xyz!",
       [](CString& s) { s.FromPStr(reinterpret_cast<const unsigned char*>(static_cast<LPCSTR>(s))); },
       "xyz"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CString alone(c.text);
    c.op(alone);
    EXPECT_STREQ(alone, c.expected);
    CString shared(c.text);
    CString other(shared);
    c.op(shared);
    EXPECT_STREQ(shared, c.expected);
    EXPECT_STREQ(other, c.text);
  }
}

TEST(CStringTest, InsertDeleteRemoveAndTrim) {
  CString s("abcdefg");
  EXPECT_EQ(s.Delete(2, 3), 7);
  EXPECT_STREQ(s, "abfg");
  EXPECT_EQ(s.Delete(-5, 1), 4);
  EXPECT_STREQ(s, "bfg");
  EXPECT_EQ(s.Delete(1, 99), 3);
  EXPECT_STREQ(s, "b");

  CString t("ace");
  EXPECT_EQ(t.Insert(1, 'b'), 4);
  EXPECT_EQ(t.Insert(99, "fg"), 6);
  EXPECT_EQ(t.Insert(-1, ""), 6);
  EXPECT_EQ(t.Insert(3, "d"), 7);
  EXPECT_STREQ(t, "abcdefg");
  // Inserting a piece of the string itself.
  EXPECT_EQ(t.Insert(0, static_cast<LPCSTR>(t) + 5), 9);
  EXPECT_STREQ(t, "fgabcdefg");

  CString r("banana");
  EXPECT_EQ(r.Remove('a'), 3);
  EXPECT_STREQ(r, "bnn");

  CString w(" \t text \n");
  CString w2(w);
  w.TrimLeft();
  EXPECT_STREQ(w, "text \n");
  w.TrimRight();
  EXPECT_STREQ(w, "text");
  EXPECT_STREQ(w2, " \t text \n");
  CString x("xxaxx");
  x.TrimLeft('x');
  x.TrimRight('x');
  EXPECT_STREQ(x, "a");
  // Bytes of UTF-8 sequences are never taken for spaces.
  CString u("\xC2\xA0" "a" "\xC2\x85");
  u.TrimLeft();
  u.TrimRight();
  EXPECT_EQ(u.GetLength(), 5);
}

TEST(CStringTest, CaseConversionCoversUtf8LettersInPlace) {
  CString s("Gr\xC3\xBC\xC3\x9F" "e \xC3\xA9t\xC3\xA9 \xD0\xB4\xCE\xB1 ok");
  CString copy(s);
  s.MakeUpper();
  EXPECT_STREQ(s, "GR\xC3\x9C\xC3\x9F" "E \xC3\x89T\xC3\x89 \xD0\x94\xCE\x91 OK");
  EXPECT_EQ(s.GetLength(), copy.GetLength());
  s.MakeLower();
  EXPECT_STREQ(s, "gr\xC3\xBC\xC3\x9F" "e \xC3\xA9t\xC3\xA9 \xD0\xB4\xCE\xB1 ok");
  EXPECT_STREQ(copy, "Gr\xC3\xBC\xC3\x9F" "e \xC3\xA9t\xC3\xA9 \xD0\xB4\xCE\xB1 ok");
  EXPECT_EQ(CString("ABC").CompareNoCase("abc"), 0);
  EXPECT_LT(CString("abc").Compare("abd"), 0);
  EXPECT_TRUE(CString("abc") == "abc");
  EXPECT_TRUE(CString("abc") < CString("abd"));
}

TEST(CStringTest, FormatTurnsLineFeedsIntoReturnsAndNeverOverrunsItsBuffer) {
  CString s;
  s.Format("%d lines\nand %s\n", 2, "more");
  EXPECT_STREQ(s, "2 lines\rand more\r");
  EXPECT_EQ(Capacity(s), s.GetLength());

  // Conversions longer than any estimate from the format.
  s.Format("%f|%E|%ls", 1e300, 1.5, L"wide");
  EXPECT_EQ(s.GetLength(), 301 + 7 + 1 + 12 + 1 + 4);
  EXPECT_EQ(s.Right(5), "|wide");

  // The text ends at its first zero byte, as ReleaseBuffer(-1) ends it.
  s.Format("a%cb", 0);
  EXPECT_EQ(s.GetLength(), 1);
  EXPECT_STREQ(s, "a");
  s.Format("%c", 0);
  EXPECT_TRUE(s.IsEmpty());

  // Formatting a string from its own text.
  CString t("abc");
  t.Format("%s%s", static_cast<LPCSTR>(t), static_cast<LPCSTR>(t));
  EXPECT_STREQ(t, "abcabc");

  // A locked string keeps its buffer when formatted into.
  CString locked;
  locked.GetBuffer(32);
  LPSTR p = locked.LockBuffer();
  locked.Format("%04x", 255);
  EXPECT_EQ(static_cast<LPCSTR>(locked), p);
  EXPECT_STREQ(locked, "00ff");
  locked.UnlockBuffer();
}

TEST(CStringTest, StringTableIdentifiersTravelAsSmallPointers) {
  CString key(MAKEINTRESOURCE(75));
  EXPECT_EQ(key.Left(9), "Software\\");
  EXPECT_GT(key.Find("\\", 9), 9);
  CString title;
  EXPECT_TRUE(title.LoadString(128));
  EXPECT_EQ(key.Right(title.GetLength() + 1), "\\" + title);

  EXPECT_TRUE(CString(MAKEINTRESOURCE(500)).IsEmpty());
  CString kept("kept");
  for (UINT id : {500u, 502u, 507u, 999u}) {
    EXPECT_FALSE(kept.LoadString(id)) << id;
    EXPECT_STREQ(kept, "kept");
  }
  kept.Format(999u);
  EXPECT_TRUE(kept.IsEmpty());
}

TEST(CStringTest, LengthPrefixedStrings) {
  unsigned char buf[256];
  CString s("abcdef");
  EXPECT_EQ(s.GetPascalString(buf, 4), buf);
  EXPECT_EQ(buf[0], 3);
  EXPECT_EQ(std::memcmp(buf + 1, "abc", 3), 0);
  EXPECT_EQ(s.GetPascalString(nullptr, 4), nullptr);
  s.GetPascalString(buf, 1);
  EXPECT_EQ(buf[0], 0);

  CString big('x', 300);
  big.GetPascalString(buf, 256);
  EXPECT_EQ(buf[0], 255);

  const unsigned char pstr[] = {5, 'h', 'i', 0, 'x', 'y'};
  CString t;
  t.FromPStr(pstr);
  EXPECT_STREQ(t, "hi");
  EXPECT_EQ(t.GetLength(), 2);
}

TEST(CStringTest, PlatformLengthPrefixedStrings) {
  unsigned char buf[256];
  std::memset(buf, '?', sizeof buf);
  EXPECT_EQ(CConverter::CString2PascalString("caf\xC3\xA9", buf, 34), buf);
  EXPECT_EQ(buf[0], 5);
  EXPECT_EQ(std::memcmp(buf + 1, "caf\xC3\xA9", 5), 0);
  // Not UTF-8: read in the application's encoding, kept as it is.
  EXPECT_EQ(CConverter::CString2PascalString("caf\x8E", buf, 34), buf);
  EXPECT_EQ(buf[0], 4);
  EXPECT_EQ(buf[4], 0x8E);
  // The count byte is part of the size: four bytes do not fit into four.
  EXPECT_EQ(CConverter::CString2PascalString("abcd", buf, 4), nullptr);
  EXPECT_EQ(CConverter::CString2PascalString("abc", buf, 4), buf);
  EXPECT_EQ(CConverter::CString2PascalString(std::string(256, 'x').c_str(), buf, 256), nullptr);
  EXPECT_EQ(CConverter::CString2PascalString(nullptr, buf, 34), nullptr);
  EXPECT_EQ(CConverter::CString2PascalString("", buf, 1), buf);
  EXPECT_EQ(buf[0], 0);
}

TEST(CStringTest, PlatformStringsAreUtf8) {
  struct Case {
    const char* text;
    bool ok;
    const char* expected;
  } const cases[] = {
      {"caf\xC3\xA9", true, "caf\xC3\xA9"},  // UTF-8 as it stands
      {"caf\x8E", true, "caf\xC3\xA9"},       // the application's encoding
      {"", true, ""},
      {nullptr, false, ""},
  };
  for (const Case& c : cases) {
    std::string out = "stale";
    EXPECT_EQ(CConverter::CString2CFString(c.text, out), c.ok) << (c.text ? c.text : "null");
    EXPECT_EQ(out, c.expected);
  }
}

TEST(CStringTest, ResourceStringManagerFindsTextsInItsBlock) {
  EXPECT_EQ(CStringResMgr::GetObject(), nullptr);
  {
    CStringResMgr none;  // the application ships no block
    EXPECT_EQ(CStringResMgr::GetObject(), &none);
    EXPECT_EQ(none.GetString(1), nullptr);
  }
  EXPECT_EQ(CStringResMgr::GetObject(), nullptr);

  // A block of three entries, the second one repeating an identifier, and a
  // fourth cut off without its terminator.
  TempFolder app;
  mkdir((app / "Resources").c_str(), 0755);
  std::string block;
  auto add16 = [&](uint16_t v) { block.append(reinterpret_cast<const char*>(&v), 2); };
  add16(4);
  add16(7), block += std::string("seven", 6);
  add16(7), block += std::string("again", 6);
  add16(300), block += std::string("", 1);
  add16(9), block += "cut";
  WriteText(app / "Resources/STRC-1", block);
  plat::SetApplicationFolder(app.path().c_str());
  {
    CStringResMgr mgr;
    EXPECT_STREQ(mgr.GetString(7), "seven");
    EXPECT_STREQ(mgr.GetString(300), "");
    EXPECT_EQ(mgr.GetString(9), nullptr);
    EXPECT_EQ(mgr.GetString(8), nullptr);
  }
  plat::SetApplicationFolder(ORKENNA_APP_DIR);
}

TEST(CStringTest, ElementHelpersConstructAndReleaseRawStorage) {
  alignas(CString) unsigned char raw[3 * sizeof(CString)];
  auto* elements = reinterpret_cast<CString*>(raw);
  ConstructElements(elements, 3);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(IsSharedEmpty(elements[i]));
  const CString src[3] = {CString("a"), CString("b"), CString("c")};
  CopyElements(elements, src, 3);
  EXPECT_EQ(static_cast<LPCSTR>(elements[1]), static_cast<LPCSTR>(src[1]));
  elements[2].LockBuffer();  // a locked buffer is freed as well (the leak checker sees it)
  DestructElements(elements, 3);
  EXPECT_EQ(Refs(src[1]), 1);
}

}  // namespace

TEST(CStringThreads, CopiesSharingOneBufferLiveAndDieOnSeveralThreads) {
  // A worker's text handed to other threads as copies: every copy shares the
  // buffer, and the shared count must survive copies made and dropped at
  // once on several threads (the sanitizer sees a buffer freed twice or
  // used after its last copy went).
  CString shared("progress 42 of 100");
  std::vector<std::thread> threads;
  for (int t = 0; t < 6; ++t)
    threads.emplace_back([&shared] {
      for (int i = 0; i < 20000; ++i) {
        CString copy(shared);
        CString another = copy;
        if (another.GetLength() != 18) std::abort();
      }
    });
  for (auto& th : threads) th.join();
  EXPECT_STREQ("progress 42 of 100", shared.GetString());
  CString last(shared);
  last += "!";
  EXPECT_STREQ("progress 42 of 100", shared.GetString());
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
