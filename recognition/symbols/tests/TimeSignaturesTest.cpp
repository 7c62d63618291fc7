// The vote of a system's staves for one time signature, the music's start
// on a stave whose key was cancelled by naturals, the bold figures of the
// corpus's second engraver read at the first stave's start, and a time
// signature and a key right of a barline inside a line.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "imaging/IMGSTRUCT.h"
#include "imaging/ImgFile.h"
#include "recognition/driver/CRecogRoutines.h"
#include "recognition/symbols/tests/DrawnPage.h"

TEST(TimeSignatures, SystemVote) {
  struct Case {
    std::vector<int16_t> codes;
    int want;
  } cases[] = {
      {{0x304, 0x304, 0x804}, 0x304},         // two 3/4 outvote one 8/4
      {{0x608, 0, 0, 0}, 0x608},              // one find: numerator and denominator votes reach 2
      {{4, 0}, 4},                            // one common-time vote of two staves: (2 + 1) / 2 = 1
      {{4, 0, 0}, 0},                         // ... of three staves needs two
      {{0x904, 0x304}, 0x304},                // 9 tying with 3 becomes 3
      {{0x804, 0}, 0},                        // a numerator of 8 needs one vote more
      {{0x804, 0x804}, 0x804},
      {{2, 2, 0x304}, 2},                     // cut time outvotes the numbers
      {{0, 0, 0}, 0},
      {{-3, 0}, 0},                           // negative codes do not vote
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "first code " << c.codes[0] << " staves " << c.codes.size());
    EXPECT_EQ(CRecogRoutines::VoteTimeSignature(c.codes.data(), int(c.codes.size())), c.want);
  }
}

// A stave whose old key was cancelled (key -3) and that has no time
// signature: the music starts after its clef, read from the clef's slot.
TEST(TimeSignatures, CancelledKeyStartsTheMusicAfterTheClef) {
  InkPage page(1600, 600);
  page.Stave(100, 1400, 200, 20, 2);
  CRecogRoutines rr;
  ASSERT_TRUE(page.Load(rr));
  PageDescr* pd = rr.m_pageDescr;
  ASSERT_TRUE(pd && pd->staveCount == 1);
  std::vector<int16_t> b4(4 * 1600), b5(4 * 1600);
  int16_t* buffers[11] = {};
  buffers[4] = b4.data(), buffers[5] = b5.data();
  StaveDescr** triple[3] = {};
  // Exactly as large as the page's arrays, on the heap, so that a slot
  // read before the first is caught.
  auto slots = std::make_unique<QZRECT[][100][9]>(1);
  auto keys = std::make_unique<int16_t[][100]>(1);
  auto times = std::make_unique<int16_t[][100]>(1);
  const StaveVCut& c = pd->stave[0].cut[0];
  slots[0][0][0] = {100, int16_t(c.y[0]), 160, int16_t(c.y[4])};
  keys[0][0] = -3;
  EXPECT_EQ(rr.TimeSign2QVF(0, &triple, &buffers, slots.get(), keys.get(), times.get(), pd), 1);
  EXPECT_EQ(times[0][0], 0);
  EXPECT_EQ(slots[0][0][8].left, -160);
  EXPECT_EQ(slots[0][0][8].right, -160);
}

// The second engraver prints its time signatures as bold figures: a 4 whose
// crossbar juts out right of a heavy stem, a 3 whose left side is only the
// tips of its arms, an 8 whose lower bowl's top is a narrow gap beside the
// crossing strokes. Each page's first stave, after its clef and key, reads
// the time signature its source has.
TEST(TimeSignatures, BoldFiguresOfTheSecondEngraverRead) {
  const struct {
    const char* page;
    int want;
  } cases[] = {
      {"abc-melody-clean", 0x204}, {"abc-song-clean", 0x204}, {"abc-piano-clean", 0x304},
      {"abc-cello-clean", 0x404},  {"abc-trio-clean", 0x308},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    IMGSTRUCT* img = LoadImg((std::string(ORKENNA_CORPUS) + "/abc/" + c.page + ".tif").c_str());
    ASSERT_NE(img, nullptr);
    CRecogRoutines rr;
    ASSERT_TRUE(rr.SetPage(img));
    ASSERT_EQ(rr.FileConvert(nullptr), 1);
    PageDescr* pd = rr.m_pageDescr;
    ASSERT_TRUE(pd && pd->staveCount > 0);
    const size_t side = std::max(rr.m_page.width, rr.m_page.height);
    std::vector<int16_t> b0(1004), b4(4 * side), b5(4 * side);
    int16_t* buffers[11] = {};
    buffers[0] = b0.data(), buffers[4] = b4.data(), buffers[5] = b5.data();
    b0[0] = 4;
    StaveDescr* st = &pd->stave[0];
    StaveDescr* current = st;
    StaveDescr** triple[3] = {nullptr, &current, nullptr};
    pd->currentStave = 0, pd->current = st;
    QZRECT slot[9] = {};
    const int kind = rr.BegClefRecognize(&slot[0], &buffers, st, 0);
    ASSERT_NE(kind, 0);
    slot[1] = slot[0];
    const int key = rr.FindKeySign(1, int16_t(kind), &slot[1], &triple, &buffers);
    slot[8] = slot[key > 0 && (key & 255) <= 7 ? key & 255 : 0];
    EXPECT_EQ(rr.LookForTimeSignature(&slot[8], b5.data(), st), c.want);
    rr.FreePage();
    FreeImg(img);
  }
}

// Right of a barline inside a line of corpus pages: the old three sharps
// engraved again before 12/8 are no key change, and the time signature is
// read after them (not from the barline, where the sharps stand in its
// way); three flats right after a barline are read from past its ink (a
// flat's test reaches left of its window), and the common time after them.
TEST(TimeSignatures, KeyAndTimeRightOfABarlineInsideALine) {
  const struct {
    const char* page;
    int stave, x, oldKey, key, time;
  } cases[] = {
      {"changes-treble-clean", 1, 1804, 0x103, 0, 0xc08},
      {"changes-treble-noise", 1, 1804, 0x103, 0, 0xc08},
      {"changes-piano-clean", 8, 454, 0, 0x203, 4},
      {"changes-piano-thin", 8, 454, 0, 0x203, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.page);
    IMGSTRUCT* img = LoadImg((std::string(ORKENNA_CORPUS) + "/signatures/pages/" + c.page + ".tif").c_str());
    ASSERT_NE(img, nullptr);
    CRecogRoutines rr;
    ASSERT_TRUE(rr.SetPage(img));
    ASSERT_EQ(rr.FileConvert(nullptr), 1);
    PageDescr* pd = rr.m_pageDescr;
    ASSERT_TRUE(pd && pd->staveCount > c.stave);
    const size_t side = std::max(rr.m_page.width, rr.m_page.height);
    std::vector<int16_t> b0(1004), b4(4 * side), b5(4 * side);
    int16_t* buffers[11] = {};
    buffers[0] = b0.data(), buffers[4] = b4.data(), buffers[5] = b5.data();
    b0[0] = b0[1] = 4;  // no strokes: no naturals
    StaveDescr* current = &pd->stave[c.stave];
    StaveDescr** triple[3] = {nullptr, &current, nullptr};
    pd->currentStave = c.stave, pd->current = current;
    auto clefs = std::make_unique<int16_t[][100]>(1), keys = std::make_unique<int16_t[][100]>(1),
         times = std::make_unique<int16_t[][100]>(1);
    auto rects = std::make_unique<QZRECT[][100][9]>(1);
    clefs[0][c.stave] = 1, keys[0][c.stave] = int16_t(c.oldKey);
    EXPECT_TRUE(rr.GetSgnClfChange(int16_t(c.stave), int16_t(c.x), clefs.get(), keys.get(), times.get(), rects.get(),
                                   &triple, &buffers));
    EXPECT_EQ(keys[0][c.stave], c.key);
    EXPECT_EQ(times[0][c.stave], c.time);
    rr.FreePage();
    FreeImg(img);
  }
}

// The line of a cut-time sign reaches from the space above the second line
// to the space below the fourth; its column counts three spaces only with
// the top and bottom lines' ink, which one-pixel lines do not give. The
// quartet's first system is confirmed as cut time on each stave with thick
// lines and with thin ones; on the first stave no common time is.
TEST(TimeSignatures, CutTimeConfirmedOnThickAndOnePixelLines) {
  for (const char* page : {"times-quartet-cut-clean", "times-quartet-cut-thin"}) {
    SCOPED_TRACE(page);
    IMGSTRUCT* img = LoadImg((std::string(ORKENNA_CORPUS) + "/signatures/pages/" + page + ".tif").c_str());
    ASSERT_NE(img, nullptr);
    CRecogRoutines rr;
    ASSERT_TRUE(rr.SetPage(img));
    ASSERT_EQ(rr.FileConvert(nullptr), 1);
    PageDescr* pd = rr.m_pageDescr;
    ASSERT_TRUE(pd && pd->staveCount >= 4);
    std::vector<int16_t> proj(4 * size_t(std::max(rr.m_page.width, rr.m_page.height)));
    const int u = rr.fineUnit, left = 211, right = 232;
    for (int s = 0; s < 4; ++s) {
      SCOPED_TRACE(s);
      StaveVCut c{};
      c.x = left;
      rr.m_cuts.GetStaveCutForDescr(c, pd->stave[s]);
      QZRECT r{int16_t(left - 2 * u), int16_t(c.y[0] - 2 * u), int16_t(right + 2 * u), int16_t(c.y[4] + 2 * u)};
      EXPECT_EQ(rr.CheckCCutTimeSignature(&r, &c, proj.data()), 1);
      if (s == 0) {
        EXPECT_EQ(rr.CheckCCommonTimeSignature(&r, &c, proj.data()), 0);
      }
    }
    rr.FreePage();
    FreeImg(img);
  }
}
