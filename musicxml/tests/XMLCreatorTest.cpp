// The XML writer: element layout, escaping and encoding of texts, number
// formats, buffer growth and saving.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "musicxml/CXMLCreator.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

std::string Text(const CXMLCreator& x) { return std::string(x.GetBuffer(), static_cast<size_t>(x.GetLength())); }

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string TempPath(const char* name) {
  return std::string(testing::TempDir()) + "/xml-creator-" + std::to_string(getpid()) + "-" + name;
}

TEST(XMLCreator, WritesDeclarationNestedElementsAndEndTagsInPlace) {
  CXMLCreator x;
  x.Initialize(false);
  x.AddDTD("root PUBLIC \"id\"");
  x.StartElement("root", false, false);
  x.StartElement("clef", false, true);
  x.AddAttribute("number", 2);
  x.FinishAttributeSection();
  x.AddSimpleElement("sign", CString("G"));
  x.FinishElement();
  x.StartElement("dot", true, false);
  x.AddSimpleElement("millimeters", 6.0);
  x.StartElement("sound", true, true);
  x.AddAttribute("tempo", 0.5);
  x.AddAttribute("color", 0x00FF8000ul);
  x.FinishAttributeSection();
  x.FinishElement();
  EXPECT_EQ(Text(x),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\r\n"
            "<!DOCTYPE root PUBLIC \"id\">\r\n"
            "\r\n<root>"
            "\r\n\t<clef number=\"2\">"
            "\r\n\t\t<sign>G</sign>"
            "\r\n\t</clef>"
            "\r\n\t<dot/>"
            "\r\n\t<millimeters>6.00</millimeters>"
            "\r\n\t<sound tempo=\"0.5000\" color=\"#0080FF\"/>"
            "\r\n</root>");
}

TEST(XMLCreator, SeparatorIsOneCommentOfEqualsSigns) {
  CXMLCreator x;
  x.AddSeparator();
  EXPECT_EQ(Text(x), "<!--\r\n" + std::string(59, '=') + "\r\n-->\r\n");
}

TEST(XMLCreator, TextsAreEscapedAndWrittenAsUtf8) {
  struct Case {
    const char* what;
    std::string in;
    std::string out;
  };
  const Case cases[] = {
      {"markup", "a<b & c'd \"q\" >", "a&lt;b &amp; c&apos;d &quot;q&quot; &gt;"},
      {"line feed", "one\ntwo", "one&#xd;two"},
      {"two bytes", "\xC3\xA9", "\xC3\xA9"},
      {"three bytes", "\xE2\x82\xAC", "\xE2\x82\xAC"},
      // Beyond the basic plane: one character of four bytes, not two
      // surrogates of three bytes each.
      {"four bytes", "\xF0\x9D\x84\x9E", "\xF0\x9D\x84\x9E"},
      // Controls XML refuses are dropped; tab and CR stay.
      {"controls", std::string("a\x01" "b\x1F" "c\td\re\x0B", 11), "abc\td\re"},
      {"not characters", "x\xEF\xBF\xBEy\xEF\xBF\xBFz", "xyz"},
      // Not UTF-8: read in the application's text encoding (Mac Roman 0x8E
      // is e with acute accent).
      {"fallback", "caf\x8E", "caf\xC3\xA9"},
  };
  for (const Case& c : cases) {
    CXMLCreator x;
    x.AddText(CString(c.in.data(), static_cast<int>(c.in.size())));
    EXPECT_EQ(Text(x), c.out) << c.what;
  }
}

TEST(XMLCreator, LoneSurrogateBecomesReplacementCharacter) {
  CXMLCreator x;
  x.AddTextCharacter(static_cast<wchar_t>(0xD834));
  x.AddTextCharacter(static_cast<wchar_t>(0xDD1E));
  EXPECT_EQ(Text(x), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(XMLCreator, AttributeValuesAreEscapedLikeTexts) {
  CXMLCreator x;
  x.StartElement("words", true, true);
  x.AddAttribute("text", CString("<\"&\">\n"));
  x.FinishAttributeSection();
  EXPECT_EQ(Text(x), "\r\n<words text=\"&lt;&quot;&amp;&quot;&gt;&#xd;\"/>");
}

TEST(XMLCreator, GrowsBeforeTheBufferWouldBeFull) {
  CXMLCreator x;
  EXPECT_EQ(x.GetCapacity(), 10240);
  x.AddText(CString(std::string(10239, 'a').c_str()));
  EXPECT_EQ(x.GetCapacity(), 10240);
  x.AddText(CString("b"));
  EXPECT_EQ(x.GetCapacity(), 20480);
  EXPECT_EQ(x.GetLength(), 10240);
  const std::string big(30000, 'c');
  x.AddText(CString(big.c_str()));
  // A piece larger than the growth step grows the buffer by its own size.
  EXPECT_EQ(x.GetCapacity(), 50480);
  // Otherwise the buffer at least doubles.
  x.AddText(CString(std::string(11000, 'd').c_str()));
  EXPECT_EQ(x.GetCapacity(), 100960);
  EXPECT_EQ(Text(x), std::string(10239, 'a') + "b" + big + std::string(11000, 'd'));
}

TEST(XMLCreator, SavesTheWholeDocumentAndCanSaveAgain) {
  const std::string path = TempPath("saved.xml");
  CXMLCreator empty;
  ASSERT_TRUE(empty.SaveToFile(CString(path.c_str())));
  EXPECT_EQ(ReadFile(path), "");
  CXMLCreator x;
  x.StartElement("root", false, false);
  x.AddText(CString("text"));
  x.FinishElement();
  ASSERT_TRUE(x.SaveToFile(CString(path.c_str())));
  ASSERT_TRUE(x.SaveToFile(CString(path.c_str())));
  EXPECT_EQ(ReadFile(path), "\r\n<root>text</root>");
  std::remove(path.c_str());
}

// The old file is replaced whole, never cut short and rewritten in place: a
// reader that opened it before the save still reads all of the old document.
TEST(XMLCreator, SavingReplacesTheOldFileInsteadOfTruncatingIt) {
  const std::string path = TempPath("replaced.xml");
  const std::string old(5000, 'o');
  {
    std::ofstream out(path, std::ios::binary);
    out << old;
  }
  const int reader = open(path.c_str(), O_RDONLY);
  ASSERT_GE(reader, 0);
  CXMLCreator x;
  x.AddText(CString("new"));
  ASSERT_TRUE(x.SaveToFile(CString(path.c_str())));
  std::string before(old.size() + 10, '\0');
  const ssize_t n = pread(reader, before.data(), before.size(), 0);
  close(reader);
  EXPECT_EQ(before.substr(0, n > 0 ? static_cast<size_t>(n) : 0), old);
  EXPECT_EQ(ReadFile(path), "new");
  std::remove(path.c_str());
}

TEST(XMLCreator, SavingIntoAMissingFolderFails) {
  const std::string path = TempPath("no-such-folder") + "/file.xml";
  CXMLCreator x;
  x.AddText(CString("text"));
  EXPECT_FALSE(x.SaveToFile(CString(path.c_str())));
  EXPECT_FALSE(std::ifstream(path).good());
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
