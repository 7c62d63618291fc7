// Ground-truth page documents: the file format read and written, merging,
// subtracting and comparing pages, and the names of the symbol kinds.
#include <gtest/gtest.h>

#include <boost/lexical_cast.hpp>

#include <sstream>
#include <stdexcept>
#include <string>

#include "varnok/DocData.h"
#include "varnok/tests/VarnokTestUtil.h"

using docdata::DocData;
using docdata::Page;
using docdata::Rect;
using docdata::Symbol;

namespace {

// Loads through the stream overload. When load throws, the half-filled document is lost with the
// exception, so a test that looks at the pages read before a failure has to call load itself.
DocData read(const std::string& text) {
  DocData doc;
  std::istringstream in(text);
  doc.load(in);
  return doc;
}

std::string written(const DocData& doc) {
  std::ostringstream out;
  doc.save(out);
  return out.str();
}

Symbol symbol(int type, int x, int y, int w, int h) { return Symbol(Symbol::Type(type), Rect(x, y, w, h)); }

// Gives the message of the failure, or an empty string when the text loads.
// boost::bad_lexical_cast derives from std::bad_cast, not std::runtime_error, so a failed
// conversion passes through to the caller.
std::string runtimeError(const std::string& text) {
  try {
    read(text);
  } catch (const std::runtime_error& e) {
    return e.what();
  }
  return "";
}

}  // namespace

TEST(DocDataTest, APageIsWrittenAsCrLfLinesAndReadsBackEqual) {
  DocData doc;
  // On a document that is not const, getPage appends the page when none has this number, and the
  // lines below fill the stored page through the reference.
  Page& page = doc.getPage(3);
  page.rotationAngle = 1.5;
  page.rotationX = 10;
  page.rotationY = 20;
  page.symbols.push_back(symbol(62, 5, 6, 7, 8));
  const std::string text = written(doc);
  EXPECT_EQ("version=4\r\npage=3 rotationPoint=(10 20) rotationAngle=1.5\r\n5 6 7 8 62\r\n", text);

  const DocData back = read(text);
  ASSERT_EQ(1u, back.pages().size());
  const Page& p = back.pages().front();
  EXPECT_EQ(3u, p.number);
  EXPECT_EQ(1.5, p.rotationAngle);
  EXPECT_EQ(10, p.rotationX);
  EXPECT_EQ(20, p.rotationY);
  ASSERT_EQ(1u, p.symbols.size());
  EXPECT_EQ(symbol(62, 5, 6, 7, 8), p.symbols.front());
}

// The reader takes back everything its writer produces: negative
// coordinates and rotation points, and angles the stream writes in exponent
// form.
TEST(DocDataTest, SignedNumbersAndExponentAnglesReadBackAsWritten) {
  DocData doc;
  Page& first = doc.getPage(1);
  first.rotationAngle = -0.25;
  first.symbols.push_back(symbol(15, -5, 6, 7, 8));
  Page& second = doc.getPage(2);
  // A stream at its default precision turns to exponent form below 0.0001, so 1e-05 is written
  // that way. The ASSERT on the text below keeps the test from passing without having covered that
  // form.
  second.rotationAngle = 1e-05;
  second.rotationX = -10;
  second.rotationY = -20;
  second.symbols.push_back(symbol(200, 5, -6, 7, 8));
  const std::string text = written(doc);
  ASSERT_NE(std::string::npos, text.find("rotationAngle=1e-05\r\n"));

  const DocData back = read(text);
  ASSERT_EQ(2u, back.pages().size());
  const Page* p1 = back.getPage(1);
  const Page* p2 = back.getPage(2);
  ASSERT_TRUE(p1 && p2);
  EXPECT_EQ(-0.25, p1->rotationAngle);
  ASSERT_EQ(1u, p1->symbols.size());
  EXPECT_EQ(symbol(15, -5, 6, 7, 8), p1->symbols.front());
  EXPECT_EQ(1e-05, p2->rotationAngle);
  EXPECT_EQ(-10, p2->rotationX);
  EXPECT_EQ(-20, p2->rotationY);
  ASSERT_EQ(1u, p2->symbols.size());
  EXPECT_EQ(symbol(200, 5, -6, 7, 8), p2->symbols.front());

  // An explicit plus sign is accepted on every integer too.
  const DocData plus = read("version=+4\r\npage=+2 rotationPoint=(+1 2) rotationAngle=+2.5E+1\n+1 2 3 4 +5\n");
  ASSERT_EQ(1u, plus.pages().size());
  EXPECT_EQ(25.0, plus.pages().front().rotationAngle);
  EXPECT_EQ(symbol(5, 1, 2, 3, 4), plus.pages().front().symbols.front());
}

TEST(DocDataTest, TextOutsideRecordsIsPassedOverAndLoadAppends) {
  DocData doc = read("# comment\r\nversion=4\r\n\r\n\r\npage=1 rotationPoint=(0 0) rotationAngle=0\n"
                     "junk 1 2\n1 2 3 4 5\r\n\r\n6 7 8 9 10 trailing\n");
  ASSERT_EQ(1u, doc.pages().size());
  // One symbol out of three candidate lines: "junk 1 2" is no record, and "6 7 8 9 10 trailing" is
  // dropped whole because of the text after its fifth number.
  ASSERT_EQ(1u, doc.pages().front().symbols.size());
  EXPECT_EQ(symbol(5, 1, 2, 3, 4), doc.pages().front().symbols.front());
  std::istringstream again("version=4\npage=1 rotationPoint=(0 0) rotationAngle=0\n");
  // The version is counted per load: this text brings its own version line, and that is not taken
  // for a second one.
  doc.load(again);
  EXPECT_EQ(2u, doc.pages().size());  // pages with one number may repeat; lookups take the first
  EXPECT_EQ(&doc.pages().front(), &doc.getPage(1u));
}

TEST(DocDataTest, MalformedFilesFailWithTheirMessage) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"page=1 rotationPoint=(0 0) rotationAngle=0\r\n", "wrong file format: version not specified"},
      {"version=4\r\n1 2 3 4 5\r\n", "wrong file format"},
      {"version=4\r\nversion=4\r\n", "wrong file format: version specifiedtwice"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.message, runtimeError(c.text)) << c.text;
}

// The last record of each text has the right shape but a number that does not fit: a negative page
// number, a coordinate and a kind too large for 32 bits, an angle beyond double. Such a record
// fails the load instead of being passed over like stray text.
TEST(DocDataTest, ValuesOutOfRangeFailTheConversionAndKeepEarlierPages) {
  const char* cases[] = {
      "version=4\r\npage=1 rotationPoint=(0 0) rotationAngle=0\r\npage=-1 rotationPoint=(0 0) rotationAngle=0\r\n",
      "version=4\r\npage=1 rotationPoint=(0 0) rotationAngle=0\r\npage=2 rotationPoint=(99999999999 0) "
      "rotationAngle=0\r\n",
      "version=4\r\npage=1 rotationPoint=(0 0) rotationAngle=0\r\npage=2 rotationPoint=(0 0) rotationAngle=0\r\n"
      "1 2 3 4 99999999999\r\n",
      "version=4\r\npage=1 rotationPoint=(0 0) rotationAngle=0\r\npage=2 rotationPoint=(0 0) rotationAngle=1e999\r\n",
  };
  for (const char* text : cases) {
    DocData doc;
    std::istringstream in(text);
    EXPECT_THROW(doc.load(in), boost::bad_lexical_cast) << text;
    // The cast picks the const getPage, which answers null for a missing page. The other overload
    // would append page 1 and hide its loss.
    EXPECT_NE(nullptr, static_cast<const DocData&>(doc).getPage(1u)) << text;
  }
}

TEST(DocDataTest, MergingSubtractingAndComparingPages) {
  DocData a;
  Page& pa = a.getPage(1);
  pa.symbols = {symbol(1, 0, 0, 5, 5), symbol(2, 10, 0, 5, 5), symbol(1, 0, 0, 5, 5)};
  DocData b;
  b.getPage(1).symbols = {symbol(1, 0, 0, 5, 5), symbol(3, 20, 0, 5, 5)};

  DocData sum = a;
  sum += b;
  // Merging keeps duplicates: 3 symbols and 2 make 5, with symbol 1 then present three times.
  EXPECT_EQ(5u, sum.getPage(1).symbols.size());
  EXPECT_EQ(symbol(3, 20, 0, 5, 5), sum.getPage(1).symbols.back());

  DocData rest = a;
  rest -= b;  // every equal symbol goes
  // Both copies of symbol 1 go, and symbol 3, which a does not hold, is ignored: 3 - 2 = 1.
  ASSERT_EQ(1u, rest.getPage(1).symbols.size());
  EXPECT_EQ(symbol(2, 10, 0, 5, 5), rest.getPage(1).symbols.front());

  // Compared by rectangle only, or by rectangle and kind.
  Page byRect = a.getPage(1);
  // With true the kind is ignored, so kind 9 removes the kind 2 symbol at the same place (3 - 1 =
  // 2); with false nothing matches and all 3 stay.
  byRect.removeSymbol(symbol(9, 10, 0, 5, 5), true);
  EXPECT_EQ(2u, byRect.symbols.size());
  Page byKind = a.getPage(1);
  byKind.removeSymbol(symbol(9, 10, 0, 5, 5), false);
  EXPECT_EQ(3u, byKind.symbols.size());
}

// Angles are checked page by page, not for the whole document beforehand. Page 1 has angle 0 in
// both and loses its symbol; page 7 (0 against 0.5) then throws, and nothing restores page 1.
TEST(DocDataTest, PagesOfDifferentAnglesAreRefusedBeforeAnySymbolIsTouched) {
  DocData a;
  a.getPage(1).symbols = {symbol(1, 0, 0, 5, 5)};
  EXPECT_EQ(nullptr, static_cast<const DocData&>(a).getPage(7));
  Page& seven = a.getPage(7);  // appended, angle 0
  EXPECT_EQ(0.0, seven.rotationAngle);
  EXPECT_EQ(2u, a.pages().size());

  DocData b;
  b.getPage(1).symbols = {symbol(1, 0, 0, 5, 5)};
  Page& tilted = b.getPage(7);
  tilted.rotationAngle = 0.5;
  tilted.symbols = {symbol(1, 0, 0, 5, 5)};
  try {
    a.difference(b, false);
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ("Pages has different rotation angles", e.what());
  }
  EXPECT_TRUE(a.getPage(1).symbols.empty());  // the page handled before stays changed
  EXPECT_THROW(a += b, std::runtime_error);
  EXPECT_THROW(a -= b, std::runtime_error);
}

TEST(DocDataTest, FilesThatCannotBeOpenedAreReported) {
  varnok::ScopedFolder folder;
  // The parent folders are missing too: in an existing folder save would create the file and not
  // fail.
  const std::string missing = folder.path() + "/no/such/folder/doc.txt";
  DocData doc;
  doc.getPage(1);
  try {
    doc.save(missing.c_str());
    FAIL() << "a save that wrote nothing reported success";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ("Cannot write " + missing, e.what());
  }
  try {
    doc.load(missing.c_str());
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_EQ("Cannot read " + missing, e.what());
  }

  const std::string path = folder.path() + "/doc.txt";
  doc.getPage(1).symbols.push_back(symbol(4, 1, 2, 3, 4));
  doc.save(path.c_str());
  // A fresh document, because load appends to the pages already there.
  DocData back;
  back.load(path.c_str());
  EXPECT_EQ(doc.getPage(1).symbols, back.getPage(1).symbols);
}

// Names are not unique, so a name does not lead back to one value: 1 and 27 are both letter_a, 26
// and 52 both letter_z. 303 still has a name, while 304 and -1 give "unknown index", which is a
// different answer from the "unknown" of kind 0.
TEST(DocDataTest, SymbolNames) {
  struct Case {
    int value;
    const char* name;
  } cases[] = {{0, "unknown"},          {1, "letter_a"},       {26, "letter_z"},      {27, "letter_a"},
               {52, "letter_z"},        {53, "letter_german_a"}, {57, "letter_german_a"}, {60, "letter_german_u"},
               {61, "digit_0"},         {192, "tremolo_"},     {249, "other_left_parethesis"},
               {303, "flag_5"},         {304, "unknown index"}, {-1, "unknown index"}};
  for (const Case& c : cases) EXPECT_EQ(c.name, Symbol::getName(c.value)) << c.value;
}

// The result hangs on the process-wide locale. A program starts in the "C" locale, and the second
// expectation needs that to be still in force.
TEST(DocDataTest, WideStringsConvertUnderTheCurrentLocale) {
  EXPECT_EQ("page 1", DocData::toMultiByte(L"page 1"));
  // The "C" locale has no narrow form of a character beyond ASCII.
  EXPECT_THROW(DocData::toMultiByte(L"\u00e9"), std::runtime_error);
}
