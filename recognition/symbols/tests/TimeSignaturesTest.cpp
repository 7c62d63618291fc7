// The vote of a system's staves for one time signature, and the music's
// start on a stave whose key was cancelled by naturals.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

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
