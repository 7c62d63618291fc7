// Horizontal spacing of a bar: events placed by time after the room their
// symbols need, aligned across staves; a bar too full widened by 1.25 times
// what it lacks (or spaced on a second try where widening is not allowed),
// a bar whose closest events keep less than a notehead of white grown by
// the white; dots and lyric syllables taking room beside their events;
// grace notes, clefs and other symbols moved along with their events; a
// whole-bar rest centred.
#include <gtest/gtest.h>

#include <cmath>
#include <list>
#include <vector>

#include "layout/CPunctuationArranger.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"
#include "score-model/tests/MeasureTestSupport.h"
#include "score-model/tests/ScoreTestSupport.h"
#include "score-model/tests/VoiceTestSupport.h"

namespace {

const unsigned kWhole = 172032;
// At this width a notehead is 4096 logical units (a quarter of one 1024):
// trunc((609 x 9 / 8) / 5480 x 32768).
const int kWidth = 5480;
const int kQuarter = 1024;

// A voice whose symbols need the given room, in quarters of a notehead.
class SizedVoice : public TestVoice {
 public:
  SizedVoice(unsigned id, int left, int right, QVF_DURATION duration = QVF_QUARTER)
      : TestVoice(id, duration), left(left), right(right) {}
  int CalculateLeftSize() override { return left; }
  int CalculateRightSize() override { return right; }
  int left, right;
};

class Spacing : public ::testing::Test {
 protected:
  void SetUp() override {
    score.CreateScoreEmpty(&doc);
    part = new CPart(doc.m_Generator.GetNewID());
    part->CreatePart(&score);
    score.AddPart(part);
    CSystemManager* grid = part->GetSystemManager();
    bar = grid->InsertNewSystem(0, kWidth, 1);
    grid->InsertNewStaff(0u, 0, 1);
    grid->CreateMissingMeasures(1);
    ASSERT_EQ(bar->GetNumOfMeasures(), 2);
    bar->SetCurrentWidthByFactor(1.0);
    bar->SetFullTimeDirect(kWhole);
    ASSERT_EQ(Measure(0)->GetNoteheadWidthInLogicalUnits_Favourite(), 4096);
  }
  void TearDown() override { score.DeletePart(0); }

  CMeasure* Measure(int i) { return bar->GetMeasureRef(i); }

  CVerticalEventChunk* Event(int staff, unsigned time, int x, int left, int right, bool grace = false,
                             QVF_DURATION duration = QVF_QUARTER) {
    auto* event = new CVerticalEventChunk(doc.m_Generator.GetNewID());
    event->SetTimePos(time);
    event->SetGraceDirect(grace);
    event->SetLogicalPos(x);
    EXPECT_TRUE(Measure(staff)->InsertChunk(event));
    int voice = 0;
    EXPECT_TRUE(event->InsertStem(new SizedVoice(doc.m_Generator.GetNewID(), left, right, duration), voice));
    return event;
  }

  TestMeasureChunk* Symbol(int staff, unsigned long type, int x) {
    auto* chunk = new TestMeasureChunk(doc.m_Generator.GetNewID(), type);
    chunk->SetLogicalPos(x);
    EXPECT_TRUE(Measure(staff)->InsertChunk(chunk));
    return chunk;
  }

  TestScoreDocument doc;
  CScore score;
  CPart* part = nullptr;
  CSystem* bar = nullptr;
};

}  // namespace

TEST_F(Spacing, EventsStandByTimeAfterTheRoomTheirSymbolsNeed) {
  // Time 0 gets two noteheads more on its left, the last event one more on
  // its right: 3 + 8 + 3 + 3 + 3 + 4 quarters = 24 x 1024 = 24576, so 8192
  // units are shared out on the first try.
  // Two halves: the measure places the second at half the bar.
  CVerticalEventChunk* first = Event(0, 0, 100, 3, 3, false, QVF_HALF);
  CVerticalEventChunk* second = Event(0, kWhole / 2, 200, 3, 3, false, QVF_HALF);
  CPunctuationArranger arranger(bar, nullptr, true, 0, 0x7fffffff);
  EXPECT_NE(arranger.Punctuate(), 0);
  EXPECT_EQ(bar->GetFavouriteWidth(), kWidth);  // not widened
  EXPECT_EQ(first->GetLogicalPos(), 11 * kQuarter);
  // Half the free room, then the first's right and the second's left.
  EXPECT_EQ(second->GetLogicalPos(), 4096 + 14 * kQuarter + 3 * kQuarter);
}

TEST_F(Spacing, EventsAtOneTimeAlignAcrossStavesWithTheLargerRoom) {
  CVerticalEventChunk* top = Event(0, 0, 100, 2, 1);
  CVerticalEventChunk* bottom = Event(1, 0, 900, 4, 1, false, QVF_HALF);
  CVerticalEventChunk* later = Event(1, kWhole / 2, 1000, 0, 0, false, QVF_HALF);
  CPunctuationArranger arranger(bar, nullptr, true, 0, 0x7fffffff);
  ASSERT_NE(arranger.Punctuate(), 0);
  EXPECT_EQ(top->GetLogicalPos(), bottom->GetLogicalPos());
  EXPECT_EQ(top->GetLogicalPos(), (4 + 8) * kQuarter);
  ASSERT_EQ(arranger.GetTimeSizes().size(), 2u);
  EXPECT_EQ(arranger.GetTimeSizes().front().m_oldPositions, (std::vector<int>{100, 900}));
  EXPECT_GT(later->GetLogicalPos(), top->GetLogicalPos());
}

TEST_F(Spacing, ATooFullBarIsWidenedOrSpacedOnASecondTry) {
  // 6 + 8 + 7 + 4 = 25 quarters: 25600 units, so only 7168 are free.
  CVerticalEventChunk* event = Event(0, 0, 100, 6, 7);
  {
    CPunctuationArranger oneStaff(bar, nullptr, false, 0, 0);
    EXPECT_NE(oneStaff.Punctuate(), 0);
    EXPECT_EQ(bar->GetFavouriteWidth(), kWidth);
    EXPECT_EQ(event->GetLogicalPos(), 14 * kQuarter);
  }
  CPunctuationArranger wholeBar(bar, nullptr, true, 0, 0x7fffffff);
  EXPECT_NE(wholeBar.Punctuate(), 0);
  EXPECT_EQ(bar->GetFavouriteWidth(), int(std::ceil(1.25 * kWidth)));
}

TEST_F(Spacing, ABarNeedingMoreThanTheScaleGrowsByWhatItLacks) {
  Event(0, 0, 100, 14, 14);  // 14 + 8 + 14 + 4 = 40 quarters: 40960
  CPunctuationArranger arranger(bar, nullptr, true, 0, 0x7fffffff);
  EXPECT_NE(arranger.Punctuate(), 0);
  EXPECT_EQ(bar->GetFavouriteWidth(), int(std::ceil(40960.0 / 32768 * 1.25 * kWidth)));
}

TEST_F(Spacing, TheNeededRoomDecidesBetweenTheFirstAndSecondTry) {
  struct Case {
    int total;
    bool firstTry;
  };
  for (const Case& c : {Case{24576, true}, Case{24577, false}, Case{32768, false}}) {
    CPunctuationArranger arranger(bar, nullptr, true, 0, 0x7fffffff);
    arranger.AddTimeInfo(0, c.total - 1, 1, 0, 0);
    EXPECT_EQ(arranger.CalculatePositions(), c.firstTry) << c.total;
    EXPECT_EQ(arranger.GetNeededWidth(), c.firstTry ? 0 : c.total) << c.total;
    EXPECT_TRUE(arranger.CalculatePositions()) << c.total;  // the second try needs no free room
  }
  Event(0, 0, 100, 1, 1);
  bar->SetFullTimeDirect(0);
  CPunctuationArranger empty(bar, nullptr, true, 0, 0x7fffffff);
  EXPECT_EQ(empty.Punctuate(), 0);
  EXPECT_EQ(bar->GetFavouriteWidth(), kWidth);
}

TEST_F(Spacing, ALaidOutBarGrowsFromItsFavouriteWidth) {
  // Stretched to a line three times its width, the bar's sizes are still
  // taken on its favourite width, and so is the widening.
  bar->SetCurrentWidthByFactor(3.0);
  Event(0, 0, 100, 6, 7);
  CPunctuationArranger arranger(bar, nullptr, true, 0, 0x7fffffff);
  EXPECT_NE(arranger.Punctuate(), 0);
  EXPECT_EQ(bar->GetFavouriteWidth(), int(std::ceil(1.25 * kWidth)));
}

TEST_F(Spacing, CloseEventsGrowTheBarByTheWhiteTheyLack) {
  // Four quarters needing 2 quarters right: 10 + 2 + 2 + 6 = 20 quarters,
  // so 12288 units are free, more than a quarter of the scale; but each
  // quarter's step must keep a notehead (4096) of white: 16384.
  std::vector<CVerticalEventChunk*> events;
  for (unsigned i = 0; i < 4; ++i) events.push_back(Event(0, i * kWhole / 4, 100 + int(i) * 100, 0, 2));
  CPunctuationArranger arranger(bar, nullptr, true, 0, 0x7fffffff);
  EXPECT_NE(arranger.Punctuate(), 0);
  EXPECT_EQ(bar->GetFavouriteWidth(), int(std::ceil((20480.0 + 16384.0) / 32768 * kWidth)));
  const int nw = Measure(0)->GetNoteheadWidthInLogicalUnits_Favourite();
  for (size_t i = 1; i < events.size(); ++i)
    EXPECT_GE(events[i]->GetLogicalPos() - events[i - 1]->GetLogicalPos(), nw / 2 + nw - 1) << i;
  // A bar that already leaves the white keeps its width.
  const int width = bar->GetFavouriteWidth();
  CPunctuationArranger again(bar, nullptr, true, 0, 0x7fffffff);
  EXPECT_NE(again.Punctuate(), 0);
  EXPECT_EQ(bar->GetFavouriteWidth(), width);
}

TEST_F(Spacing, DotsAndLyricSyllablesTakeRoomBesideTheirEvent) {
  // The event at half the bar is the last: a notehead more on its right.
  // A notehead is 685 layout units wide here, 4096 logical units.
  struct Case {
    const char* name;
    int dots;
    int lyricWidth;  // layout units, 0: no syllable
    char separator;
    int left, right;  // quarters of a notehead
  };
  const Case cases[] = {
      {"plain", 0, 0, ' ', 0, 4 + 4},
      {"one dot", 1, 0, ' ', 0, 4 + 3 + 4},
      {"two dots", 2, 0, ' ', 0, 4 + 5 + 4},
      // Two noteheads wide, centred under the head, a quarter of white aside.
      {"syllable", 0, 1370, ' ', 3, 7 + 4},
      {"syllable and hyphen", 0, 1370, '-', 3, 11 + 4},
      {"narrow syllable", 0, 274, ' ', 0, 4 + 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Event(0, 0, 100, 0, 4, false, QVF_HALF);
    CVerticalEventChunk* event = Event(0, kWhole / 2, 200, 0, 4, false, QVF_HALF);
    event->GetStem(0)->SetNumDotsDirect(c.dots);
    if (c.lyricWidth > 0) {
      CLyricSyllabe syllable(CString("Glo"), c.separator, 0);
      syllable.SetWidth(c.lyricWidth);
      event->SetLyricLineDirect(syllable, 0);
    }
    CPunctuationArranger arranger(bar, nullptr, true, 0, 0x7fffffff);
    arranger.GenerateTimeInfo();
    ASSERT_EQ(arranger.GetTimeSizes().size(), 2u);
    EXPECT_EQ(arranger.GetTimeSizes().back().m_nLeftSize, c.left * kQuarter);
    EXPECT_EQ(arranger.GetTimeSizes().back().m_nRightSize, c.right * kQuarter);
    Measure(0)->RemoveAll();
  }
}

TEST_F(Spacing, GraceNotesClefsAndSymbolsMoveWithTheirEvents) {
  CVerticalEventChunk* main = Event(0, kWhole / 4, 9500, 0, 0);
  std::vector<CVerticalEventChunk*> graces;
  for (int i = 0; i < 3; ++i) graces.push_back(Event(0, kWhole / 4, 9000 + 100 * i, 0, 0, true));
  CVerticalEventChunk* first = Event(0, 0, 1000, 0, 0);
  CVerticalEventChunk* last = Event(0, kWhole / 2, 10000, 0, 0, false, QVF_HALF);
  TestMeasureChunk* dynamic = Symbol(0, TestMeasureChunk::kType, 9750);  // half way 9500..10000
  TestMeasureChunk* text = Symbol(0, MakeTypeCode("text"), 9600);
  TestMeasureChunk* slur = Symbol(0, MakeTypeCode("slu["), 9700);
  CPunctuationArranger arranger(bar, nullptr, true, 0, 0x7fffffff);
  ASSERT_NE(arranger.Punctuate(), 0);
  const int x = main->GetLogicalPos();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(graces[size_t(i)]->GetLogicalPos(), x - 3 + i) << i;
  EXPECT_EQ(dynamic->GetLogicalPos(), (x + last->GetLogicalPos()) / 2);
  EXPECT_EQ(text->GetLogicalPos(), 9600);
  EXPECT_EQ(slur->GetLogicalPos(), 9700);
  EXPECT_LT(first->GetLogicalPos(), x);
}

TEST_F(Spacing, ADynamicMarkAtTheFirstEventsPlaceStaysUnderIt) {
  // The first event stood at 0 and moves right for the room before it; a
  // mark written at its place goes along, a text there keeps its place.
  CVerticalEventChunk* first = Event(0, 0, 0, 8, 0);
  Event(0, kWhole / 2, 20000, 0, 0, false, QVF_HALF);
  TestMeasureChunk* dynamic = Symbol(0, MakeTypeCode("dyns"), 0);
  TestMeasureChunk* text = Symbol(0, MakeTypeCode("text"), 0);
  CPunctuationArranger arranger(bar, nullptr, true, 0, 0x7fffffff);
  ASSERT_NE(arranger.Punctuate(), 0);
  ASSERT_GT(first->GetLogicalPos(), 0);
  EXPECT_EQ(dynamic->GetLogicalPos(), first->GetLogicalPos());
  EXPECT_EQ(text->GetLogicalPos(), 0);
}

TEST_F(Spacing, AWholeBarRestStandsInTheMiddle) {
  CVerticalEventChunk* rest = Event(1, 0, 100, 2, 2, false, QVF_WHOLE);
  Event(0, 0, 100, 2, 2, false, QVF_HALF);
  Event(0, kWhole / 2, 200, 2, 2, false, QVF_HALF);
  CPunctuationArranger arranger(bar, nullptr, true, 0, 0x7fffffff);
  ASSERT_NE(arranger.Punctuate(), 0);
  EXPECT_EQ(rest->GetLogicalPos(), 16384);
}

TEST_F(Spacing, ASymbolBeforeEveryEventAtTheSamePlaceKeepsItsPlace) {
  // The staff's first event stood at 0: a symbol at 0 has no events around
  // it to take a proportion from.
  CPunctuationArranger arranger(bar, nullptr, true, 0, 0x7fffffff);
  arranger.AddTimeInfo(0, 4096, 0, 0, 0);
  arranger.AddTimeInfo(kWhole / 2, 0, 0, 0, 9000);
  ASSERT_TRUE(arranger.CalculatePositions());
  EXPECT_EQ(arranger.CalculateNewPos(0, 0), 0);
  EXPECT_EQ(arranger.CalculateNewPos(0, 4500), (4096 + arranger.GetTimeSizes().back().m_nPosition) / 2);
}

TEST(SpacingWithoutMeasures, ABarWithoutMeasuresAppliesNothing) {
  CSystem bar(1, 0, nullptr, 0);
  bar.SetFullTimeDirect(kWhole);
  CPunctuationArranger arranger(&bar, nullptr, true, 0, 0x7fffffff);
  // The range asked reaches no measure (the last index is not wrapped round
  // to the largest number, which Apply would walk).
  EXPECT_EQ(arranger.GetNumMeasuresToMove(), 0u);
  EXPECT_NE(arranger.Punctuate(), 0);  // nothing to place, nothing moved
  EXPECT_TRUE(arranger.GetTimeSizes().empty());
}
