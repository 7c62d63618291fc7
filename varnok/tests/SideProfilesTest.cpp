// Side profiles, the font-prototype file, the side-profile segmentation and
// the character dimensions, on small bitmaps drawn here.
#include <gtest/gtest.h>

#include <boost/lexical_cast.hpp>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "varnok/CharactersSplitter.h"
#include "varnok/Environment.h"
#include "varnok/Exception.h"
#include "varnok/FontPrototype.h"
#include "varnok/SideProfiles.h"
#include "varnok/SideProfilesSegmentator.h"
#include "varnok/SymbolTypeQuery.h"
#include "varnok/tests/TextLineTestUtil.h"
#include "varnok/tests/VarnokTestUtil.h"

using namespace varnok;
using detail::SideProfiles;
using Profile = SideProfiles::Profile;

namespace {

// An L: a bar 3 columns wide with a foot 3 rows high along the bottom.
std::vector<std::string> lRows(int width, int height, int margin = 0) {
  // With width 9 and height 16, rows 0 to 12 have ink in columns 0 to 2 and rows 13 to 15 in all
  // nine. With width 3 the foot is no wider than the bar, which leaves a plain upright bar. The
  // margin adds white columns on both sides, not above or below.
  std::vector<std::string> rows;
  for (int y = 0; y < height; ++y) {
    std::string row(size_t(margin), '.');
    for (int x = 0; x < width; ++x) row += (x < 3 || y >= height - 3) ? '#' : '.';
    rows.push_back(row + std::string(size_t(margin), '.'));
  }
  return rows;
}

// The row count comes from the first drawing, so the second must have at least as many rows.
std::vector<std::string> sideBySide(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  std::vector<std::string> rows;
  for (size_t y = 0; y < a.size(); ++y) rows.push_back(a[y] + b[y]);
  return rows;
}

// The four profiles of a drawn glyph (the whole image is its box).
SideProfiles glyphProfiles(char c, const std::vector<std::string>& rows) {
  auto image = drawnImage(rows);
  // The cast keeps a character above 127 from turning negative where char is signed.
  SideProfiles record(SymbolTypeQuery::fromUnicode(static_cast<unsigned char>(c)));
  const Rect box(0, 0, image->getWidth(), image->getHeight());
  // The side number serves both as the enumerator and as the index of the profile in the record,
  // so the two orders must agree.
  for (int side = 0; side < 4; ++side)
    SideProfiles::profile(*image, box, SideProfiles::Side(side), record.profiles[side]);
  return record;
}

}  // namespace

// An entry counts the white pixels between the box's edge and the first ink. A row or column
// without ink gets the full width or height of the box: row 0 gives 6 from the left, and column 0
// gives 4 from above. For the smaller box, distances start at its own edges and ink outside it
// does not count.
TEST(SideProfilesTest, ProfilesFromEachSide) {
  auto image = drawnImage({
      "......",
      ".##...",
      "...#..",
      "....+.",
  });
  struct Case {
    Rect box;
    SideProfiles::Side side;
    Profile expected;
  } cases[] = {
      {Rect(0, 0, 6, 4), SideProfiles::Left, {6, 1, 3, 4}},
      {Rect(0, 0, 6, 4), SideProfiles::Right, {6, 3, 2, 1}},
      {Rect(0, 0, 6, 4), SideProfiles::Up, {4, 1, 1, 2, 3, 4}},
      {Rect(0, 0, 6, 4), SideProfiles::Down, {4, 2, 2, 1, 0, 4}},
      {Rect(1, 1, 3, 2), SideProfiles::Left, {0, 2}},
      {Rect(1, 1, 3, 2), SideProfiles::Right, {1, 0}},
      {Rect(1, 1, 3, 2), SideProfiles::Up, {0, 0, 1}},
      {Rect(1, 1, 3, 2), SideProfiles::Down, {1, 1, 0}},
  };
  for (const Case& c : cases) {
    Profile out = {99, 99, 99, 99, 99, 99, 99, 99, 99};  // resized and overwritten
    SideProfiles::profile(*image, c.box, c.side, out);
    EXPECT_EQ(c.expected, out) << c.box << " side " << c.side;
  }
  // The four named functions must agree with the side argument. The results are compared with the
  // first four cases, so those have to stay first, in this order and on the whole image.
  Profile left, right, up, down;
  const Rect box(0, 0, 6, 4);
  SideProfiles::leftProfile(*image, box, left);
  SideProfiles::rightProfile(*image, box, right);
  SideProfiles::upProfile(*image, box, up);
  SideProfiles::downProfile(*image, box, down);
  EXPECT_EQ(cases[0].expected, left);
  EXPECT_EQ(cases[1].expected, right);
  EXPECT_EQ(cases[2].expected, up);
  EXPECT_EQ(cases[3].expected, down);
}

// The norm adds up absolute differences over the length of the first profile: |1 - 4| + |3 - 9| =
// 9, with the 100 ignored. Where the sum would overflow, it stays at the largest int.
TEST(SideProfilesTest, NormAndScaling) {
  const Profile p = {1, 3, 2, 5, 0};
  EXPECT_EQ(0, SideProfiles::norm(p, p));
  EXPECT_EQ(9, SideProfiles::norm({1, 3}, {4, 9, 100}));  // b may be longer
  EXPECT_EQ(2147483647, SideProfiles::norm({2147483647, 2147483647}, {0, 0}));

  // Scaling changes the distances by the same ratio as the length, as if the glyph itself were
  // resized: four entries of 4 become eight of 8, and six of 6 become three of 3.
  struct Case {
    Profile in;
    int length;
    Profile expected;
  } cases[] = {
      {{0, 0, 0}, 5, {0, 0, 0, 0, 0}},
      {{1, 3, 2, 5, 0}, 5, {1, 3, 2, 5, 0}},
      {{4, 4, 4, 4}, 8, {8, 8, 8, 8, 8, 8, 8, 8}},
      {{6, 6, 6, 6, 6, 6}, 3, {3, 3, 3}},
  };
  for (const Case& c : cases) {
    Profile out;
    SideProfiles::scaleProfile(c.in, c.length, out);
    EXPECT_EQ(c.expected, out) << "to length " << c.length;
  }
}

// A record is a line of hexadecimal character codes followed by four lines of decimal distances:
// left, right, top, bottom. An empty line is an empty profile, but its line end is still required.
// Two codes on one line give two records.
TEST(FontPrototypeTest, TheFileFormat) {
  struct Case {
    const char* text;
    size_t records;         // read before the end or the failure
    // Null together with a false conversionError means that the text must load.
    const char* parsed;     // the parsed part of a format error, or null
    // These texts have the right layout but a number that does not convert, such as 1a or a value
    // too large for an int. They surface as the conversion's own exception, not as a format error.
    bool conversionError;
  } cases[] = {
      {"41\n\n\n\n\n", 1, nullptr, false},
      {"41\n1 2 \n3 4 \n5 \n6 \n", 1, nullptr, false},
      {"41\r\n\r\n\r\n\r\n\r\n", 1, nullptr, false},
      {"41\n\n\n\n\n  \t ", 1, nullptr, false},
      {"41 42\n\n\n\n\n", 2, nullptr, false},
      {"41\n1\n2\n3\n4", 1, "41\n1\n2\n3\n4", false},
      {"41\nx\n\n\n\n", 1, "41\n", false},
      {"41\n\n\n\n\nzz\n", 1, "41\n\n\n\n\n", false},
      // A line end before the first code leaves no record for the profiles.
      {"\n41\n\n\n\n\n", 0, "", false},
      {"  \n1 2\n", 0, "", false},
      // Left and right (top and bottom) profiles of one character must
      // pair up entry by entry.
      {"41\n1\n\n\n\n", 1, "41\n1\n\n\n\n", false},
      {"41\n\n\n1 2\n3\n", 1, "41\n\n\n1 2\n3\n", false},
      {"41\n1a\n\n\n\n", 1, nullptr, true},
      {"41\n99999999999\n\n\n\n", 1, nullptr, true},
  };
  for (const Case& c : cases) {
    FontPrototype prototype;
    // The parser gets a pair of pointers, so the string needs a name to stay alive during the
    // call.
    const std::string text = c.text;
    try {
      prototype.loadFromText(text.data(), text.data() + text.size(), "proto");
      EXPECT_TRUE(!c.parsed && !c.conversionError) << "accepted: " << text;
    } catch (const WrongFileFormatException& e) {
      // An assertion, because the lines below read c.parsed. It ends the whole test, not just this
      // case.
      ASSERT_TRUE(c.parsed) << "refused: " << text;
      // The lookup returns null when the exception carries no such detail, so the pointer is
      // checked before it is read.
      const std::string* parsed = boost::get_error_info<TagParsedPart>(e);
      ASSERT_TRUE(parsed) << text;
      EXPECT_EQ(c.parsed, *parsed) << text;
      ASSERT_TRUE(boost::get_error_info<TagFileName>(e));
      EXPECT_EQ("proto", *boost::get_error_info<TagFileName>(e));
    } catch (const boost::bad_lexical_cast&) {
      EXPECT_TRUE(c.conversionError) << text;
    }
    // Checked after a failure too: records started before the error stay in the prototype, so a
    // caller that catches the exception must not take it for empty.
    EXPECT_EQ(c.records, prototype.getRecords().size()) << text;
  }
}

TEST(FontPrototypeTest, RecordsMustStandInIncreasingTypeOrder) {
  // Equal types are refused like falling ones. The last text is refused although its codes rise
  // from 80 to 81, so it is the symbol types that are compared, not the codes.
  for (const char* text : {"42\n\n\n\n\n41\n\n\n\n\n", "41\n\n\n\n\n41\n\n\n\n\n", "80\n\n\n\n\n81\n\n\n\n\n"}) {
    FontPrototype prototype;
    const std::string t = text;
    try {
      prototype.loadFromText(t.data(), t.data() + t.size(), "proto");
      ADD_FAILURE() << "accepted: " << t;
    } catch (const WrongFileFormatException& e) {
      ASSERT_TRUE(boost::get_error_info<TagMessage>(e));
      EXPECT_EQ("Symbol with greater type isearlier than symbol withlower type.", *boost::get_error_info<TagMessage>(e));
    }
    // The offending record has already been added when the order is checked, so both are there.
    EXPECT_EQ(2u, prototype.getRecords().size());
  }
}

TEST(FontPrototypeTest, SaveLoadAndMerge) {
  SideProfiles a(CapitalA), b(CapitalB), b2(CapitalB);
  a.profiles[SideProfiles::Left] = {1, 2};
  a.profiles[SideProfiles::Right] = {2, 0};
  a.profiles[SideProfiles::Up] = {3};
  a.profiles[SideProfiles::Down] = {0};
  b.profiles[SideProfiles::Up] = {7};
  b.profiles[SideProfiles::Down] = {1};
  b2.profiles[SideProfiles::Up] = {8};
  FontPrototype prototype;
  // Merging B before A shows that a record goes to its place by type and not to the end.
  prototype.merge(b);
  prototype.merge(a);
  prototype.merge(b2);
  ASSERT_EQ(3u, prototype.getRecords().size());
  EXPECT_EQ(CapitalA, prototype.getRecords()[0].type);
  EXPECT_EQ(Profile{7}, prototype.getRecords()[1].profiles[SideProfiles::Up]);
  EXPECT_EQ(Profile{8}, prototype.getRecords()[2].profiles[SideProfiles::Up]);  // after the equal one

  // A separate prototype without the second B: a saved file with two equal types would be refused
  // on loading.
  FontPrototype written;
  written.merge(a);
  written.merge(b);
  std::ostringstream out;
  written.save(out);
  // Every number is followed by a space and every profile by a line end, even an empty one. A
  // record is therefore five lines long, and B's two empty side profiles survive the round trip
  // below.
  EXPECT_EQ("41\n1 2 \n2 0 \n3 \n0 \n42\n\n\n7 \n1 \n", out.str());
  const std::string text = out.str();
  FontPrototype back;
  back.loadFromText(text.data(), text.data() + text.size(), "proto");
  ASSERT_EQ(2u, back.getRecords().size());
  for (size_t k = 0; k < 2; ++k) {
    EXPECT_EQ(written.getRecords()[k].type, back.getRecords()[k].type);
    for (int side = 0; side < 4; ++side)
      EXPECT_EQ(written.getRecords()[k].profiles[side], back.getRecords()[k].profiles[side]);
  }

  FontPrototype musical;
  musical.merge(SideProfiles(SymbolType(120)));
  std::ostringstream code;
  musical.save(code);
  EXPECT_EQ("0\n\n\n\n\n", code.str());  // no character code: written as 0
}

TEST(FontPrototypeTest, TheTypefaceFileLiesInTheResourcesFolder) {
  ScopedFolder folder;
  // The resources folder must be set before a path is asked for, since the path is built from it.
  Environment::init(folder.path());
  std::string path = "unchanged";
  // The base class has no file of its own and leaves the caller's string alone.
  FontPrototype().getFilePath(path);
  EXPECT_EQ("unchanged", path);
  TimesPrototype times;
  times.getFilePath(path);
  EXPECT_EQ(folder.path() + "//times-prototype", path);
  EXPECT_THROW(times.load(), FileReadException);

  // The temporary stream is destroyed at the end of this statement, which closes the file before
  // load() reads it. The code 2e is the full stop in hexadecimal, followed by one entry for each
  // side.
  std::ofstream(path, std::ios::binary) << "2e\n1 \n1 \n1 \n1 \n";
  times.load();
  ASSERT_EQ(1u, times.getRecords().size());
  EXPECT_EQ(CharFullStop, times.getRecords()[0].type);
}

TEST(SideProfilesSegmentatorTest, CutsTheLastOfTwoTouchingCharacters) {
  PrototypeFolder folder({glyphProfiles('L', lRows(9, 16)), glyphProfiles('I', lRows(3, 16))});
  // Two touching L's, the box two columns in from the image's edge.
  auto image = drawnImage(sideBySide(lRows(9, 16, 0), lRows(9, 16, 0)));
  // The image is 18 x 16, and two white pixels are added on each side. A result given relative to
  // the box instead of the page would thus be off by 2.
  auto padded = std::make_shared<Image>(22, 20, Image::Grayscale8);
  padded->fill(0xFFFFFF);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 18; ++x) *padded->data(x + 2, y + 2, 0) = *image->data(x, y, 0);
  Rect box(2, 2, 18, 16);
  SideProfilesSegmentator segmentator(padded, &box, nullptr);
  ASSERT_TRUE(segmentator.run());
  const auto* cuts = segmentator.getCutLines();
  ASSERT_TRUE(cuts && !cuts->empty());
  const SideProfilesSegmentator::CutLine& best = cuts->front();
  EXPECT_EQ(CapitalL, best.type);
  // The second L starts nine columns into the box, at 2 + 9 = 11. The cut is upright and runs over
  // the box's rows from 2 to 2 + 16 - 1 = 17, both ends included.
  EXPECT_EQ(11, best.line.x1);
  EXPECT_EQ(11, best.line.x2);
  EXPECT_EQ(2, best.line.y1);
  EXPECT_EQ(17, best.line.y2);
  // 8 row offsets x 2 characters: fewer than 50, all scored.
  EXPECT_EQ(16u, segmentator.getWrappers().size());
  EXPECT_EQ(16u, cuts->size());

  // The caller takes the list over; the next run makes a new one.
  std::unique_ptr<SideProfilesSegmentator::CutLines> taken = segmentator.releaseCutLines();
  EXPECT_EQ(nullptr, segmentator.getCutLines());
  Rect row(2, 2, 18, 1);  // one row high: no row offset, no candidate
  segmentator.setBox(&row);
  segmentator.run();
  // After a run without candidates the list exists and is empty. Null means that it has been
  // released.
  ASSERT_NE(nullptr, segmentator.getCutLines());
  EXPECT_TRUE(segmentator.getCutLines()->empty());
}

TEST(SideProfilesSegmentatorTest, APrototypeMuchWiderThanTheCandidateYieldsNoCut) {
  // The prototype is as tall as the box, so scaling by height leaves it 40 columns wide against a
  // candidate of 9. The candidates are still listed, but their norms stay invalid and none becomes
  // a cut.
  PrototypeFolder folder({glyphProfiles('W', lRows(40, 16))});
  auto image = drawnImage(lRows(9, 16, 1));
  Rect box(1, 0, 9, 16);
  SideProfilesSegmentator segmentator(image, &box, nullptr);
  segmentator.run();
  EXPECT_TRUE(segmentator.getCutLines()->empty());
  for (const auto& w : segmentator.getWrappers()) EXPECT_TRUE(w.hasInvalidNorm());

  // The image is 11 x 16. The boxes start left of it, end at column 12, end at row 17, or have no
  // width, and each must be refused by run().
  for (Rect outside : {Rect(-1, 0, 9, 16), Rect(3, 0, 9, 16), Rect(1, 1, 9, 16), Rect(1, 0, 0, 16)}) {
    segmentator.setBox(&outside);
    EXPECT_THROW(segmentator.run(), std::out_of_range) << outside;
  }
  segmentator.setBox(nullptr);
  EXPECT_THROW(segmentator.run(), std::out_of_range);
}

// A solid block against a solid prototype gives every left edge of the window
// the same sums; the first (leftmost) edge, the widest candidate, is kept.
// The block is 8 x 8, the prototype 4 wide and 8 tall: on row offset 0 the
// window runs over left edges 2 to 6 of the unscaled block.
TEST(SideProfilesSegmentatorTest, EqualSumsKeepTheLeftmostEdge) {
  PrototypeFolder folder({glyphProfiles('I', std::vector<std::string>(8, "####"))});
  // The block gets a white border one pixel wide, so that the box's coordinates differ from the
  // page's by 1.
  std::vector<std::string> rows(10, std::string(10, '.'));
  for (int y = 1; y <= 8; ++y) rows[size_t(y)] = ".########.";
  auto image = drawnImage(rows);
  Rect box(1, 1, 8, 8);
  SideProfilesSegmentator segmentator(image, &box, nullptr);
  segmentator.run();
  bool seen = false;
  for (const auto& w : segmentator.getWrappers()) {
    // Only the candidate that starts on the box's top row has the prototype's height and is
    // compared unscaled. The others are cut shorter and scaled, which moves their edges.
    if (w.rows.first != 0) continue;
    seen = true;
    ASSERT_FALSE(w.hasInvalidNorm());
    // Cut 6 columns from the right: at the box's column 2, not 6.
    EXPECT_EQ(box.x + 2, w.cut.x1);
    EXPECT_EQ(box.x + 2, w.cut.x2);
  }
  // Without this the test would also pass if no candidate had row offset 0.
  EXPECT_TRUE(seen);
  // One prototype times four row offsets, half of the box's eight rows.
  EXPECT_EQ(4u, segmentator.getCutLines()->size());
}

// A box two rows high against a prototype ten times as tall: the cut, a
// column or two of the scaled candidate, maps back to no column of the box
// and is put on the box's last column (never outside the box).
TEST(SideProfilesSegmentatorTest, ACutMappingToNoColumnLiesOnTheLastColumn) {
  // The prototype is one column wide and 20 rows tall, so the box of 2 rows is scaled up tenfold.
  // One scaled column is then a tenth of a column in the box, which rounds down to nothing.
  PrototypeFolder folder({glyphProfiles('I', std::vector<std::string>(20, "#"))});
  auto image = drawnImage({"........", ".######.", ".######.", "........"});
  Rect box(1, 1, 6, 2);
  SideProfilesSegmentator segmentator(image, &box, nullptr);
  segmentator.run();
  const auto* cuts = segmentator.getCutLines();
  ASSERT_TRUE(cuts);
  // Two rows leave a single row offset, and there is one prototype.
  ASSERT_EQ(1u, cuts->size());
  const Line& cut = cuts->front().line;
  // The last column of the box is 1 + 6 - 1 = 6. A cut placed zero columns from the right edge
  // would lie at 7, outside it.
  EXPECT_EQ(6, cut.x1);
  EXPECT_EQ(6, cut.x2);
  EXPECT_EQ(1, cut.y1);
  EXPECT_EQ(2, cut.y2);
}

TEST(SideProfilesSegmentatorTest, OrderingOfCandidates) {
  FontPrototype prototype;
  SideProfiles narrow(CapitalI), wide(CapitalW);
  // A prototype's width is the length of its upper profile, so these two are 2 and 4 columns wide.
  narrow.profiles[SideProfiles::Up] = {0, 0};
  wide.profiles[SideProfiles::Up] = {0, 0, 0, 0};
  prototype.merge(narrow);
  prototype.merge(wide);
  using W = detail::SideProfilesWrapper;
  // A wrapper refers to its prototype by position, so both records are merged before the wrappers
  // are made. A later merge could shift the positions.
  W a(&prototype, 0, {0, 9}), b(&prototype, 1, {0, 9}), invalid(&prototype, 0, {0, 9});
  EXPECT_TRUE(a.hasInvalidNorm());
  const int an[4] = {1, 1, 3, 0}, bn[4] = {1, 1, 1, 0};
  // The first two norms count as they are. The sum of the last two is multiplied by the other
  // candidate's width, 4 for a and 2 for b, which weighs them per column without a division.
  for (int k = 0; k < 4; ++k) a.norms[k] = an[k], b.norms[k] = bn[k];
  EXPECT_EQ(2, a.getPrototypeWidth());
  EXPECT_EQ(4, b.getPrototypeWidth());
  // a: 2 + 3 x 4 = 14, b: 2 + 1 x 2 = 4.
  W::OverallNormalizedComparator less;
  EXPECT_TRUE(less(b, a));
  EXPECT_FALSE(less(a, b));
  EXPECT_TRUE(less(a, invalid));
  EXPECT_FALSE(less(invalid, a));
  // Two invalid candidates must compare as equal, since a sort needs an ordering in which nothing
  // comes before itself.
  EXPECT_FALSE(less(invalid, invalid));
  EXPECT_TRUE(W::RightProfilesNormComparator()(b, invalid));

  EXPECT_EQ(2, SideProfilesSegmentator::getNeighbourhoodRadius(9));
  EXPECT_EQ(4, SideProfilesSegmentator::getNeighbourhoodRadius(20));
}

TEST(CharactersSplitterTest, HeightsAndDifferences) {
  CharactersDimensions dims;
  dims.heights[0] = 10;
  dims.heights[1] = 14;
  dims.heights[3] = 13;
  // The heights have indexes 0 to 4, and -1 and 5 are the nearest values outside them.
  for (int kind : {-1, 5}) EXPECT_EQ(-1, dims.getHeight(kind));
  EXPECT_EQ(14, dims.getHeight(1));

  auto image = pageWith(20, 20, {});
  Rect box(0, 0, 5, 12);
  CharactersSplitter splitter(image, box, nullptr);
  // Without dimensions there is nothing to compare with, and run() reports failure. With them it
  // succeeds even though no symbol is found.
  EXPECT_FALSE(splitter.run());
  splitter.setDimensions(&dims);
  EXPECT_TRUE(splitter.run());
  EXPECT_TRUE(splitter.getSymbols().empty());
  int heights[5], differences[5];
  splitter.computeDifferences(heights, differences);
  // Heights 2 and 4 were not set and come out as the largest int, so their difference is huge and
  // they are never the closest match.
  EXPECT_EQ(2147483647, heights[2]);
  // Absolute differences from the box's height of 12: 10 and 14 both give 2, and 13 gives 1.
  const int expected[5] = {2, 2, 2147483647 - 12, 1, 2147483647 - 12};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(expected[k], differences[k]) << k;
}

namespace {

// A character's shape rebuilt from its record: in every row, ink from the
// left profile's entry to the right profile's (an empty row stays empty).
void drawHull(Image& image, const SideProfiles& record, int x, int y) {
  // The record stores no width, so the length of the upper profile stands in for it.
  const int width = static_cast<int>(record.profiles[SideProfiles::Up].size());
  const Profile& left = record.profiles[SideProfiles::Left];
  const Profile& right = record.profiles[SideProfiles::Right];
  // With width 9, left 0 and right 6, columns 0 to 2 are inked. In an empty row both entries equal
  // the width, so the loop does not run. White gaps between the outermost ink pixels are filled,
  // because the side profiles do not record them.
  for (size_t row = 0; row < left.size(); ++row)
    for (int col = left[row]; col < width - right[row]; ++col) *image.data(x + col, y + int(row), 0) = 0;
}

}  // namespace

TEST(TimesPrototypeTest, TheShippedFileHoldsEveryPrintableCharacter) {
  ScopedFolder folder;
  {
    // The copy gets the name under which load() looks for the file. The enclosing block closes
    // both streams, so the copy is complete before it is read.
    std::ifstream in(VARNOK_TIMES_PROTOTYPE, std::ios::binary);
    std::ofstream out(folder.path() + "/times-prototype", std::ios::binary);
    out << in.rdbuf();
  }
  Environment::init(folder.path());
  TimesPrototype times;
  times.load();
  const auto& records = times.getRecords();
  // The printable characters from '!' (33) to '~' (126) are 94.
  ASSERT_EQ(94u, records.size());
  EXPECT_EQ(CharExclamation, records.front().type);
  EXPECT_EQ(SymbolTypeQuery::fromUnicode('~'), records.back().type);
  for (const SideProfiles& r : records) {
    const size_t h = r.profiles[SideProfiles::Left].size(), w = r.profiles[SideProfiles::Up].size();
    EXPECT_GT(h, 0u);
    EXPECT_EQ(h, r.profiles[SideProfiles::Right].size()) << r.type;
    EXPECT_EQ(w, r.profiles[SideProfiles::Down].size()) << r.type;
    // Left and right distances run along a row and cannot exceed the width. Upper and lower ones
    // are bounded by the height.
    for (int side = 0; side < 4; ++side)
      for (int v : r.profiles[side]) EXPECT_LE(v, int(side < 2 ? w : h)) << r.type;
  }

  // An "H" touching an "l", both rebuilt from their records: the best cut
  // separates them within a column of the true boundary.
  const SideProfiles& capitalH = records[size_t(SymbolTypeQuery::fromUnicode('H') - 2)];
  const SideProfiles& smallL = records[size_t(SymbolTypeQuery::fromUnicode('l') - 2)];
  // Taking 2 off the type gives the index only if the types follow one another without a gap,
  // starting with 2 at index 0. These checks stop the test if another character was picked.
  ASSERT_EQ(CapitalH, capitalH.type);
  ASSERT_EQ(Smalll, smallL.type);
  const int hW = int(capitalH.profiles[SideProfiles::Up].size()), hH = int(capitalH.profiles[SideProfiles::Left].size());
  const int lW = int(smallL.profiles[SideProfiles::Up].size()), lH = int(smallL.profiles[SideProfiles::Left].size());
  auto page = pageWith(hW + lW + 10, std::max(hH, lH) + 10, {});
  // Both characters stand on the same bottom row, so the shorter one starts lower. Five white
  // pixels are left on every side.
  const int top = 5, bottom = top + std::max(hH, lH);
  drawHull(*page, capitalH, 5, bottom - hH);
  // The l starts on the last column of the H, so the two overlap by one column and surely touch.
  // The box is one column narrower than the two widths together for the same reason.
  drawHull(*page, smallL, 5 + hW - 1, bottom - lH);
  Rect box(5, top, hW + lW - 1, bottom - top);
  SideProfilesSegmentator segmentator(page, &box, nullptr);
  segmentator.run();
  ASSERT_FALSE(segmentator.getCutLines()->empty());
  const auto& best = segmentator.getCutLines()->front();
  EXPECT_NEAR(5 + hW - 1, best.line.x1, 1);
  EXPECT_EQ(best.line.x1, best.line.x2);
}
