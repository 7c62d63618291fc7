// Note lengths, time from logical positions and back, and the pitchEx fields.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "score-model/elements/CRectManager.h"
#include "score-model/elements/CScoreUnits.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

TEST(ScoreUnits, NoteValueLengths) {
  struct Case {
    int code, dots, length;
  };
  // Each code lasts half as long as the one before it, and each dot adds half of what was added
  // last: 172032 with one dot gives 172032 + 86016 = 258048. Code 9 with six dots still divides
  // evenly, down to 21. Codes 0 and 40 lie outside the note values and give 0.
  const Case cases[] = {
      {1, 0, 344064}, {2, 0, 172032}, {3, 0, 86016}, {4, 0, 43008}, {5, 0, 21504},
      {6, 0, 10752},  {7, 0, 5376},   {8, 0, 2688},  {9, 0, 1344},  {2, 1, 258048},
      {2, 2, 172032 + 86016 + 43008}, {4, 1, 64512}, {9, 6, 1344 + 672 + 336 + 168 + 84 + 42 + 21},
      {0, 0, 0},      {40, 0, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CScoreUnits::GetLogTimeDur(static_cast<QVF_DURATION>(c.code), c.dots), c.length)
        << "code " << c.code << " dots " << c.dots;
}

TEST(ScoreUnits, SoundingLengths) {
  const std::vector<CTupletRatio> none;
  const std::vector<CTupletRatio> triplet = {{3, 2}};
  const std::vector<CTupletRatio> nested = {{3, 2}, {3, 2}};
  auto sounding = [](QVF_DURATION d, int dots, const std::vector<CTupletRatio>& t, bool tremolo,
                     bool grace, unsigned lent, unsigned offset, bool nominal) {
    return CScoreUnits::GetSoundingTimeDur(d, dots, t, tremolo, grace, lent, offset, nominal);
  };
  // A triplet eighth is 21504 * 2 / 3 = 14336. The nested case takes two thirds twice, 43008 to
  // 28672 to 19114.67, and drops the fraction.
  EXPECT_EQ(sounding(QVF_EIGHTH, 0, triplet, false, false, 0, 0, true), 14336);
  EXPECT_EQ(sounding(QVF_QUARTER, 0, nested, false, false, 0, 0, true), 19114);
  EXPECT_EQ(sounding(QVF_QUARTER, 0, none, true, false, 0, 0, true), 21504);
  EXPECT_EQ(sounding(QVF_EIGHTH, 0, none, false, true, 0, 0, true), 7168);
  // The lent time and the offset of 100 each leave a grace note's length alone.
  EXPECT_EQ(sounding(QVF_QUARTER, 0, none, true, true, 100, 100, false), 7168);  // halved, then a third
  EXPECT_EQ(sounding(QVF_QUARTER, 1, none, false, false, 1000, 24, true), 64512);
  // With nominal off, both amounts are subtracted: 64512 - 1000 - 24 = 63488. The nominal length
  // above ignores them.
  EXPECT_EQ(sounding(QVF_QUARTER, 1, none, false, false, 1000, 24, false), 63488);
  // A ratio with a zero count is skipped, which avoids a division by zero.
  EXPECT_EQ(sounding(QVF_QUARTER, 0, {{0, 2}}, false, false, 0, 0, true), 43008);
}

TEST(ScoreUnits, ExchangeDivisions) {
  const std::vector<CTupletRatio> none;
  EXPECT_EQ(CScoreUnits::CalculateOptimalDurationDivision(QVF_HALF, 0, none), 1);
  EXPECT_EQ(CScoreUnits::CalculateOptimalDurationDivision(QVF_EIGHTH, 0, none), 2);
  EXPECT_EQ(CScoreUnits::CalculateOptimalDurationDivision(QVF_EIGHTH, 1, none), 4);
  // The factors are multiplied, 2 for the eighth and 3 for the triplet, although 3 divisions would
  // already be enough.
  EXPECT_EQ(CScoreUnits::CalculateOptimalDurationDivision(QVF_EIGHTH, 0, {{3, 2}}), 6);
  // Half a division is cut down to 0, so the divisions must be chosen to suit the shortest note.
  EXPECT_EQ(CScoreUnits::CalculateMusicXMLDuration(QVF_EIGHTH, 0, none, false, 1), 0);
  EXPECT_EQ(CScoreUnits::CalculateMusicXMLDuration(QVF_EIGHTH, 0, {{3, 2}}, false, 6), 2);
  // A dotted half is 3 quarters, 12 at 4 divisions, and the tremolo flag halves it to 6.
  EXPECT_EQ(CScoreUnits::CalculateMusicXMLDuration(QVF_HALF, 1, none, true, 4), 6);

  int actual = 0, normal = 0;
  QVF_DURATION type = QVF_QUARTER;
  EXPECT_FALSE(CScoreUnits::GetTimeModification(none, false, actual, normal, type));
  // Nested ratios multiply to 15 in the time of 8, and the tremolo flag doubles the first number
  // to 30.
  EXPECT_TRUE(CScoreUnits::GetTimeModification({{3, 2}, {5, 4}}, true, actual, normal, type));
  EXPECT_EQ(actual, 30);
  EXPECT_EQ(normal, 8);
  EXPECT_EQ(type, QVF_WHOLE);
}

TEST(ScoreUnits, TimeFromLogicalPositionAndBack) {
  // Between events at (l0, t0) and (l1, t1); an empty 4/4 bar spans
  // 0..32768 and 0..172032.
  struct Case {
    int position, l0;
    unsigned t0;
    int l1;
    unsigned t1, time;
  };
  // Times are interpolated linearly and cut down: 32767 * 5.25 = 172026.75 gives 172026. A
  // position before the first event gives that event's time, and so does a pair of events at the
  // same position.
  const Case cases[] = {
      {16384, 0, 0, 32768, 172032, 86016},
      {30000, 0, 0, 32768, 172032, 157500},   // the product passes 32 bits
      {32767, 0, 0, 32768, 172032, 172026},
      {-50, 0, 0, 32768, 172032, 0},
      {1500, 1000, 43008, 2000, 86016, 64512},
      {5, 10, 0, 10, 43008, 0},  // no logical distance
  };
  for (const Case& c : cases)
    EXPECT_EQ(CScoreUnits::GetTimePosFromPosition(c.position, c.l0, c.t0, c.l1, c.t1), c.time)
        << "position " << c.position;

  EXPECT_EQ(CScoreUnits::GetTimePosForLogPosDirect(32768, 129024), 129024);
  EXPECT_EQ(CScoreUnits::GetTimePosForLogPosDirect(30000, 172032), 157500);
  EXPECT_EQ(CScoreUnits::GetLogPosForTimePosDirect(157500, 172032), 30000);
  EXPECT_EQ(CScoreUnits::GetLogPosForTimePosDirect(43008, 0), 0);

  // The inside area starts at 120 and is 1000 wide, so half of 32768 lands at 120 + 500 = 620.
  EXPECT_EQ(CScoreUnits::LogicalToScreen(16384, 1000, 120), 620);
  EXPECT_EQ(CScoreUnits::ScreenToLogical(620, 1000, 120), 16384);
  // 20 to the left is -20 * 32768 / 1000 = -655.36, cut towards zero.
  EXPECT_EQ(CScoreUnits::ScreenToLogical(100, 1000, 120), -655);  // left of the inside area
  EXPECT_EQ(CScoreUnits::ScreenToLogical(100, 0, 120), 0);
  // The distance alone exceeds 32 bits here; the result is held at INT_MAX instead of wrapping
  // round.
  EXPECT_EQ(CScoreUnits::ScreenToLogical(INT_MAX, 1, -INT_MAX), INT_MAX);
}

TEST(ScoreUnits, PitchExFields) {
  EXPECT_EQ(CScoreUnits::GetPitchExStep(0x08800400), PITCHEX_MIDDLE_LINE_STEP);
  EXPECT_EQ(CScoreUnits::GetPitchExReference(0x08800400), PITCHEX_OWN_STAFF);
  EXPECT_EQ(CScoreUnits::GetPitchExFraction(0x088004FF), 255);
  // An empty reference is read as the own staff, while one already set is kept.
  EXPECT_EQ(CScoreUnits::NormalizePitchExReference(0x00800400), 0x08800400);
  EXPECT_EQ(CScoreUnits::NormalizePitchExReference(0x01800400), 0x01800400);  // the staff below
  EXPECT_EQ(CScoreUnits::MakePitchEx(PITCHEX_TOP_LINE_STEP + 4, 0, PITCHEX_OWN_STAFF),
            PITCHEX_FREE_SYMBOL_DEFAULT);
  // The parts can be read off the result: 0x20 for the staff above, 0x8000 for the step and 0x80
  // for the fraction.
  EXPECT_EQ(CScoreUnits::MakePitchEx(PITCHEX_BOTTOM_LINE_STEP, 0x80, PITCHEX_STAFF_ABOVE),
            0x20800080);
}

// Pool items count their initialisations and frees.
struct PoolItem {
  int index = -1;
  int frees = 0;
  void Initialize(CRectManager<PoolItem>*, int i) { index = i; }
  void Free() { ++frees; }
};

TEST(RectManager, GrowsByThousandAndReusesTheLastFreed) {
  CRectManager<PoolItem> pool;
  // A new block is handed out from its highest index downwards.
  EXPECT_EQ(pool.GetNew(), 999);
  EXPECT_EQ(pool.GetCapacity(), 1000);
  EXPECT_EQ(pool.GetNew(), 998);
  pool.FreeRect(999);
  // Neither index exists in a pool of 1000, so both calls must do nothing.
  pool.FreeRect(-1);
  pool.FreeRect(1000);
  EXPECT_EQ(pool.GetAt(999)->frees, 1);
  EXPECT_EQ(pool.GetNew(), 999);
  EXPECT_EQ(pool.GetAt(999)->index, 999);

  // Marks an item that was never handed out, to show that the rebuild below keeps the contents.
  pool.GetAt(7)->frees = 3;
  pool.Realloc(500);  // smaller: nothing
  EXPECT_EQ(pool.GetCapacity(), 1000);
  int free = pool.GetFreeCount();
  pool.Realloc(1000);  // equal: rebuilt, no new indices, items kept
  EXPECT_EQ(pool.GetFreeCount(), free);
  EXPECT_EQ(pool.GetAt(7)->frees, 3);

  // Uses up the 998 free items, so that the next request has to grow the pool to 2000 and gets its
  // top index, 1999.
  for (int i = 0; i < free; ++i) pool.GetNew();
  EXPECT_EQ(pool.GetNew(), 1999);
  EXPECT_EQ(pool.GetAt(2000), nullptr);
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
