// The chunk tree and its bytes: sizes kept exact as the tree grows, pad
// bytes after odd chunks and tags, the string table and the RIFF INFO texts
// that grow after attachment, the length tables, and exact fractions.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RifxChecker.h"
#include "file-formats/niff/CFinBuffer.h"
#include "file-formats/niff/CFraction.h"
#include "file-formats/niff/FinScore.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// Each call writes the whole tree into a fresh buffer, so a test can call it before and after a
// change and compare.
std::vector<unsigned char> Bytes(const finscore& score) {
  CFinBuffer buffer;
  score.write(buffer);
  return buffer.Bytes();
}

// The explicit length keeps zero bytes in the result; at + n must lie within b.
std::string Text(const std::vector<unsigned char>& b, size_t at, size_t n) {
  return std::string(reinterpret_cast<const char*>(b.data()) + at, n);
}

// The root's header takes 8 bytes and its size counts the form (4) and two empty lists of 12,
// which makes 28. Byte 7 is the lowest byte of that big-endian size. The lists start at 12 and 24,
// so their types stand at 20 and 32.
TEST(FinWriter, EmptyRootIs36Bytes) {
  finscore score(FourCC("NIFF"));
  const std::vector<unsigned char> b = Bytes(score);
  ASSERT_EQ(b.size(), 36u);
  EXPECT_EQ(Text(b, 0, 4), "RIFX");
  EXPECT_EQ(b[7], 28);
  EXPECT_EQ(Text(b, 8, 4), "NIFF");
  EXPECT_EQ(Text(b, 12, 4), "LIST");
  EXPECT_EQ(Text(b, 20, 4), "setp");
  EXPECT_EQ(Text(b, 32, 4), "data");
}

// Fixed parts of odd and even length, with tags of odd, even and no value:
// each chunk ends with one pad byte exactly when its size is odd, and every
// ancestor of a deep chunk counts it.
TEST(FinWriter, PadBytesAndDeepSizes) {
  // The four cases give clef sizes of 3, 9, 17 and 5. A tag's full length is always even, so the
  // clef stays odd and needs its pad byte in each case.
  struct Case {
    int tags;  // how many odd (LogPlace, 3 bytes) tags
    bool invisible;
  } cases[] = {{0, false}, {1, false}, {2, true}, {0, true}};
  for (const Case& c : cases) {
    finscore score(FourCC("NIFF"));
    score.add_page();
    score.add_system(-1);
    score.add_staff(-1, -1);
    // The null list selects the staff added just above.
    chk_Clef* clef = score.add_chk_Clef(nullptr);  // 3 bytes: odd
    ASSERT_NE(clef, nullptr);
    clef->set_shape(1);
    clef->set_staff_step(2);
    for (int i = 0; i < c.tags; ++i) score.add_tag_LogPlace(clef)->set_vertical(1);
    if (c.invisible) {
      ASSERT_NE(score.add_tag_Invisible(clef), nullptr);
    }
    chk_Articln* art = score.add_chk_Articln(nullptr);  // 2 bytes: even
    art->set_shape(8);
    const std::vector<unsigned char> b = Bytes(score);
    RifxWalk walk = WalkRifx(b, 2);
    ASSERT_TRUE(walk.ok) << walk.error;
    const RifxChunk* staff = walk.Lists("staf").at(0);
    // A LogPlace tag takes 2 + 3 bytes and a pad byte, so 6; Invisible has no value and takes 2.
    const unsigned long clefSize = 3 + 6 * static_cast<unsigned long>(c.tags) + (c.invisible ? 2 : 0);
    // In the third case the clef takes 8 + 17 + 1 = 26 bytes and the articulation 10, so the
    // staff's size is 4 + 26 + 10 = 40 and the system's 4 + 8 + 40 = 52.
    EXPECT_EQ(staff->size, 4 + (8 + clefSize + 1) + (8 + 2));
    EXPECT_EQ(walk.All("clef").at(0)->tags.size(), static_cast<size_t>(c.tags + (c.invisible ? 1 : 0)));
    // The staff's size reaches every ancestor.
    EXPECT_EQ(walk.Lists("syst").at(0)->size, 4 + 8 + staff->size);
  }
}

// Neither the string table nor a list carries tags, so the add member returns null before it
// creates anything. The equal byte count shows that no ancestor's size or content has changed.
TEST(FinWriter, TagsOnChunksWithoutTagsChangeNothing) {
  finscore score(FourCC("NIFF"));
  chk_StringTbl* table = score.add_chk_StringTbl();
  const size_t before = Bytes(score).size();
  EXPECT_EQ(score.add_tag_Width(table), nullptr);
  EXPECT_EQ(score.add_tag_Width(score.setup()), nullptr);
  EXPECT_EQ(Bytes(score).size(), before);
}

TEST(FinWriter, StringTableSharesTextsAndCountsItsPad) {
  finscore score(FourCC("NIFF"));
  chk_StringTbl* table = score.add_chk_StringTbl();
  EXPECT_EQ(table->add_string("a", false), 0);
  EXPECT_EQ(table->size(), 2u);
  // Taken while the table is even, so the next text must add its own 3 bytes and the new pad byte
  // to the root.
  const unsigned long root = score.size();
  EXPECT_EQ(table->add_string("bc", false), 2);
  EXPECT_EQ(table->size(), 5u);
  EXPECT_EQ(score.size(), root + 3 + 1);
  // A text already present gives its old offset and adds nothing.
  EXPECT_EQ(table->add_string("a", false), 0);
  EXPECT_EQ(table->add_string("d", false), 5);  // total 7, still odd
  EXPECT_EQ(table->add_string("", false), 7);   // total 8: the pad goes
  EXPECT_EQ(table->size(), 8u);
  RifxWalk walk = WalkRifx(Bytes(score), 2);
  ASSERT_TRUE(walk.ok) << walk.error;
}

// The second set replaces a text of 11 bytes, zero included, with 1, 3, 4 or 8 bytes. The chunk
// shrinks after it was attached, to both odd and even sizes, so its ancestors must lose the
// difference and, for the even ones, the pad byte.
TEST(FinWriter, RiffInfoTextsFollowTheirLength) {
  for (const char* text : {"", "ab", "abc", "Orkenna"}) {
    finscore score(FourCC("FFIN"));
    finlist* info = score.add_list_RiffInfo();
    chk_ISFT* sft = score.add_chk_RiffInfo<chk_ISFT>(info);
    sft->set("first text");
    sft->set(text);
    const std::vector<unsigned char> b = Bytes(score);
    RifxWalk walk = WalkRifx(b, 2);
    ASSERT_TRUE(walk.ok) << walk.error << " for '" << text << "'";
    EXPECT_EQ(walk.All("ISFT").at(0)->size, std::string(text).size() + 1);
  }
}

TEST(FinWriter, LengthTablesAre336BytesAndInformationVersion) {
  for (bool longTable : {false, true}) {
    finscore score(FourCC("NIFF"));
    if (longTable)
      score.add_chk_lLengthTbl();
    else
      score.add_chk_LengthTbl();
    chk_FFINInfo* info = score.add_chk_FFINInfo();
    info->set_version("6b");
    const std::vector<unsigned char> b = Bytes(score);
    RifxWalk walk = WalkRifx(b, longTable ? 4 : 2);
    ASSERT_TRUE(walk.ok) << walk.error;
    const RifxChunk* table = walk.All("clt ").at(0);
    // 41 entries of 8 bytes and the header: 328 + 8 = 336.
    EXPECT_EQ(table->size + 8, 336u);
    // Each entry of a chunk with a fixed part gives the length the checker knows.
    for (size_t at = 0; at < table->data.size(); at += 8) {
      const std::string id(reinterpret_cast<const char*>(&table->data[at]), 4);
      const uint32_t n = (table->data[at + 4] << 24) | (table->data[at + 5] << 16) | (table->data[at + 6] << 8) |
                         table->data[at + 7];
      // The expected length comes from the checker's own knowledge, not from the writer's table,
      // so a wrong entry in either one shows up here.
      const int expected = RifxFixedLength(id, longTable ? 4 : 2);
      if (id == "clt " || id == "stbl") {
        EXPECT_EQ(n, 0xFFFFFFFFu);
      } else {
        EXPECT_EQ(static_cast<int>(n), expected) << id;
      }
    }
    const RifxChunk* nnfo = walk.All("nnfo").at(0);
    // The version field is 8 bytes wide, and a shorter text leaves the rest zero.
    EXPECT_EQ(std::vector<unsigned char>(nnfo->fixed.begin(), nnfo->fixed.begin() + 8),
              (std::vector<unsigned char>{'6', 'b', 0, 0, 0, 0, 0, 0}));
  }
}

TEST(FinWriter, PartIdTagWidths) {
  finscore score(FourCC("FFIN"));
  score.add_page();
  // The list is passed explicitly because no staff exists that a null list could mean.
  chk_PageHdr* header = score.add_chk_PageHdr(score.page_list(-1));
  score.add_tag_SPartID(header)->set_part_name(5);
  score.add_tag_lSPartID(header)->set_part_name(5);
  RifxWalk walk = WalkRifx(Bytes(score), 2);
  ASSERT_TRUE(walk.ok) << walk.error;
  const RifxChunk* h = walk.All("pghd").at(0);
  ASSERT_EQ(h->tags.size(), 2u);
  EXPECT_EQ(h->tags[0].value.size(), 4u);
  EXPECT_EQ(h->tags[1].value.size(), 6u);
  // The header has no fixed part, so its size is the two tags alone: 2 + 4 and 2 + 6 bytes.
  EXPECT_EQ(h->size, 6u + 8u);
}

// Page 0 gets one system and page 1 gets two, with the only staff in the second. The current
// position is then page 1, system 1, while system 0 of that page has no staff.
TEST(FinWriter, NavigationFollowsTheNewestLists) {
  finscore score(FourCC("NIFF"));
  EXPECT_FALSE(score.set_next_page());
  score.add_page();
  score.add_system(-1);
  score.add_page();
  score.add_system(-1);
  score.add_system(-1);
  score.add_staff(-1, -1);
  EXPECT_EQ(score.current_page(), 1);
  EXPECT_EQ(score.current_system(), 1);
  EXPECT_EQ(score.get_num_of_staves(-1, -1), 1);
  EXPECT_EQ(score.get_num_of_staves(0, 1), 0);
  // After the reset, stepping visits pages 0 and 1 and then fails, staying on page 1. Each step
  // also deselects the staff, which is why the last add returns null.
  score.reset_page();
  EXPECT_TRUE(score.set_next_page());
  EXPECT_EQ(score.current_page(), 0);
  EXPECT_TRUE(score.set_next_page());
  EXPECT_FALSE(score.set_next_page());
  EXPECT_EQ(score.add_chk_Stem(nullptr), nullptr);  // no staff current
}

// Sums use the common denominator but are not reduced: 1/4 + 1/6 gives 3/12 + 2/12 = 5/12, and 1/4
// + 1/4 stays 2/4. Comparison goes by value, so 2/4 equals 1/2.
TEST(Fraction, Arithmetic) {
  CFraction sum = CFraction(1, 4) + CFraction(1, 6);
  EXPECT_EQ(sum.Num(), 5u);
  EXPECT_EQ(sum.Den(), 12u);
  CFraction half = CFraction(1, 4) + CFraction(1, 4);
  EXPECT_EQ(half.Num(), 2u);
  EXPECT_EQ(half.Den(), 4u);
  EXPECT_TRUE(CFraction(3, 12) < CFraction(1, 3));
  EXPECT_TRUE(CFraction(2, 4) == CFraction(1, 2));
  EXPECT_TRUE(CFraction(1, 4) < CFraction(0xFFFFFFFFu, 1));  // "none" is above every duration
  CFraction f(6, 8);
  // The result tells whether the fraction changed: 6/8 becomes 3/4 and gives true, and a second
  // call finds nothing to reduce. Zero is reduced to denominator 1.
  EXPECT_TRUE(f.Simplify());
  EXPECT_EQ(f.Num(), 3u);
  EXPECT_FALSE(f.Simplify());
  CFraction zero(0, 8);
  EXPECT_TRUE(zero.Simplify());
  EXPECT_EQ(zero.Den(), 1u);
  CFraction r(2, 3);
  r.Reverse();
  EXPECT_EQ(r.Num(), 3u);
  // With a zero operand NWD gives the other number and NWW gives 0.
  EXPECT_EQ(CFraction().NWD(0, 7), 7u);
  EXPECT_EQ(CFraction().NWD(12, 18), 6u);
  EXPECT_EQ(CFraction().NWW(0, 5), 0u);
  EXPECT_EQ(CFraction().NWW(4, 6), 12u);
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
