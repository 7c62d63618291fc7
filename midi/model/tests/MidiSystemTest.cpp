// MIDI bars: their defaults, lengths and starts, multi-bar rests, the meter
// and its propagation, score time within a bar, durations as bars and beats,
// and which tracks hold material to copy.
#include <gtest/gtest.h>

#include <cstdint>

#include "midi/model/CMidiTimeSignature.h"
#include "midi/model/tests/MidiTestSupport.h"

namespace {
namespace ORKENNA_TEST_FILE {

TEST(MidiSystem, ANewBarIsOneFourFourBar) {
  MidiFixture f;
  CMidiSystem bar(5, f.part);
  EXPECT_EQ(bar.GetNumerator(), 4);
  EXPECT_EQ(bar.GetDenominator(), 4);
  EXPECT_EQ(bar.GetSignature().m_nClocks, 120);
  EXPECT_EQ(bar.GetSignature().m_nThirtySeconds, 8);
  EXPECT_EQ(bar.GetMeasureBaseDuration(), 480);
  EXPECT_EQ(bar.GetBeatDuration(), 120);
  EXPECT_EQ(bar.GetMultiRest(), 1);
  EXPECT_EQ(bar.GetStartTime(), 0);
  EXPECT_TRUE(bar.IsLockedToTimeSignature());
  EXPECT_EQ(bar.GetIndex(), -1);
  EXPECT_EQ(bar.GetNumMeasures(), 1);  // one slot per track of the part
}

TEST(MidiSystem, LengthsOfMeters) {
  struct Case {
    int numerator;
    int denominator;
    long length;
    long beat;
  };
  const Case cases[] = {{4, 4, 480, 120}, {6, 8, 360, 60}, {7, 16, 210, 30}, {3, 2, 720, 240}};
  MidiFixture f(1);
  for (const Case& c : cases) {
    f.Bar(0)->SetSignature(c.numerator, c.denominator, 120, 8);
    EXPECT_EQ(f.Bar(0)->GetMeasureBaseDurationFixed(), c.length);
    EXPECT_EQ(f.Bar(0)->GetBeatDuration(), c.beat);
    EXPECT_EQ(f.Bar(0)->GetMeasureDuration(960), c.length * 8);
  }
}

TEST(MidiSystem, MultiRestsLengthenTheBarAndMoveTheLaterOnes) {
  MidiFixture f(4);
  f.Bar(1)->SetMultiRest(0);
  EXPECT_EQ(f.Bar(1)->GetMultiRest(), 1);
  EXPECT_EQ(f.Bar(1)->GetMeasureDuration(), 480);
  f.Bar(1)->SetMultiRest(3);
  EXPECT_EQ(f.Bar(1)->GetMeasureDuration(), 1440);
  EXPECT_EQ(f.Bar(2)->GetStartTime(), 1920);
  EXPECT_EQ(f.Bar(3)->GetStartTime(), 2400);
  EXPECT_EQ(f.Bar(1)->GetEndTime(), 1920);
  EXPECT_EQ(f.Bar(3)->GetEndTime(), 2880);
  EXPECT_EQ(f.part->GetTotalTicks(), 2880);
  EXPECT_EQ(f.part->GetSystemNumberWithRests(f.Bar(3)), 5);
  EXPECT_EQ(f.part->GetNumSystemsWithRests(), 6);
}

TEST(MidiSystem, ScoreTimeWithinABar) {
  struct Case {
    long division;
    unsigned long scoreTime;
    long ticks;
  };
  // 43008 score units make a quarter. The last rows are long bars at fine
  // divisions (a 7/4 bar and a 16/4 bar at 960), past where 32-bit products
  // wrap.
  const Case cases[] = {
      {120, 43008, 120}, {120, 172032, 480}, {120, 100, 0}, {120, 129024, 360},
      {960, 7 * 43008, 6720}, {960, 16 * 43008, 15360},
  };
  for (const Case& c : cases) {
    MidiFixture f(1);
    f.midi.SetDivision(c.division);
    EXPECT_EQ(f.Bar(0)->GetMidiOffset(c.scoreTime), c.ticks) << c.scoreTime << " at " << c.division;
    EXPECT_EQ(f.Bar(0)->GetScoreTimePos(c.ticks),
              static_cast<long>((static_cast<int64_t>(c.ticks) * 43008 + c.division - 1) / c.division))
        << c.ticks << " at " << c.division;
  }
  // Every tick comes back from its score time, also at divisions that do
  // not divide 43008 (at 120, tick 237 came back as 236).
  for (long division : {96L, 120L, 384L, 480L, 1000L}) {
    MidiFixture f(1);
    f.midi.SetDivision(division);
    for (long ticks = 0; ticks <= 4 * division; ++ticks) {
      const long back = f.Bar(0)->GetMidiOffset(static_cast<unsigned long>(f.Bar(0)->GetScoreTimePos(ticks)));
      if (back != ticks) {
        ADD_FAILURE() << ticks << " came back as " << back << " at " << division;
        break;
      }
    }
  }
}

TEST(MidiSystem, TheMeterRunsOnUntilABarWithItsOwnSignature) {
  MidiFixture f(5);
  // Bar 4 (index 3) gets a meter of its own, with its signature event.
  f.Bar(3)->SetSignature(5, 4, 120, 8);
  ASSERT_NE(f.Bar(3)->GetSignatureEvent(), nullptr);
  EXPECT_EQ(f.Bar(4)->GetNumerator(), 5);

  f.Bar(1)->SetSignature(3, 4, 120, 8);
  EXPECT_EQ(f.Bar(0)->GetNumerator(), 4);
  EXPECT_EQ(f.Bar(1)->GetNumerator(), 3);
  EXPECT_EQ(f.Bar(2)->GetNumerator(), 3);
  EXPECT_EQ(f.Bar(3)->GetNumerator(), 5);
  EXPECT_EQ(f.Bar(4)->GetNumerator(), 5);
  CMidiTimeSignature* event = f.Bar(1)->GetSignatureEvent();
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(event->GetSignature().m_nNumerator, 3);
  EXPECT_EQ(f.Bar(2)->GetSignatureEvent(), nullptr);
  EXPECT_EQ(f.Bar(2)->GetStartTime(), 840);
  EXPECT_EQ(f.Bar(3)->GetStartTime(), 1200);

  // The same meter as the bar before makes no event.
  f.Bar(2)->SetSignature(3, 4, 120, 8);
  EXPECT_EQ(f.Bar(2)->GetSignatureEvent(), nullptr);
}

TEST(MidiSystem, AMeterWithoutBeatsStillMakesBarsThatEnd) {
  MidiFixture f(1);
  f.Bar(0)->SetSignature(0, 4, 120, 8);
  EXPECT_GT(f.Bar(0)->GetMeasureBaseDuration(), 0);
  f.Bar(0)->SetSignature(-3, 0, 120, 8);
  EXPECT_GT(f.Bar(0)->GetMeasureBaseDuration(), 0);
  EXPECT_GT(f.Bar(0)->GetMeasureDuration(960), 0);
  // Bars appended until the time is covered: the walk ends.
  CMidiSystem* bar = f.part->GetOrCreateSystemForTime(2000, false);
  ASSERT_NE(bar, nullptr);
  EXPECT_LE(bar->GetStartTime(), 2000);
  EXPECT_GT(bar->GetEndTime(), 2000);
}

TEST(MidiSystem, DurationsAsBarsBeatsAndTicks) {
  MidiFixture f(3);
  int bars = -1;
  int beats = -1;
  int ticks = -1;
  f.Bar(0)->GetMeasureBeatDuration(0, 1000, bars, beats, &ticks);
  EXPECT_EQ(bars, 2);
  EXPECT_EQ(beats, 0);
  EXPECT_EQ(ticks, 40);
  EXPECT_EQ(f.Bar(0)->GetTimeForMeasureBeatDuration(0, 2, 1, 5), 1085);

  // Across a change of meter: one 4/4 bar, then 3/4 bars.
  f.Bar(1)->SetSignature(3, 4, 120, 8);
  f.Bar(0)->GetMeasureBeatDuration(0, 480 + 360 + 130, bars, beats, &ticks);
  EXPECT_EQ(bars, 2);
  EXPECT_EQ(beats, 1);
  EXPECT_EQ(ticks, 10);
  EXPECT_EQ(f.Bar(0)->GetTimeForMeasureBeatDuration(0, 2, 1, 10), 480 + 360 + 130);
  // Bars beyond the last one are not counted.
  EXPECT_EQ(f.Bar(0)->GetTimeForMeasureBeatDuration(0, 9, 0, 0), 480 + 360 + 360);
}

TEST(MidiSystem, TracksHoldingMaterialToCopy) {
  MidiFixture f(1);
  for (int i = 0; i < 5; ++i) f.part->AppendTrack(new CMidiTrack(f.midi.GenID(), f.part, false));
  for (CMidiTrack* track = f.part->GetTrack(1); track != nullptr; track = f.midi.GetNextTrack(track))
    track->AppendMeasure(new CMidiMeasure(f.midi.GenID()), f.Bar(0));
  CMidiSystem* bar = f.Bar(0);
  ASSERT_EQ(bar->GetNumMeasures(), 6);
  auto mark = [&](int slot) {
    auto* event = new TestEvent(f.midi.GenID(), 0x90);
    bar->GetMeasure(static_cast<unsigned int>(slot))->InsertEvent(event);
    event->ToCopy(true);
  };
  int first = -1;
  int last = -1;
  EXPECT_FALSE(bar->HasToCopy(&first, &last));

  mark(0);
  EXPECT_TRUE(bar->HasToCopy(&first, &last));
  EXPECT_EQ(first, 0);
  EXPECT_EQ(last, 0);

  mark(2);
  mark(5);
  EXPECT_TRUE(bar->HasToCopy(&first, &last));
  EXPECT_EQ(first, 2);
  EXPECT_EQ(last, 5);
  EXPECT_TRUE(bar->HasToCopy(nullptr, nullptr));
}

TEST(MidiSystem, MeasuresOfABarByTrack) {
  MidiFixture f(2);
  auto* track = new CMidiTrack(f.midi.GenID(), f.part, false);
  f.part->AppendTrack(track);
  track->AppendMeasure(new CMidiMeasure(f.midi.GenID()), nullptr);
  CMidiSystem* bar = f.Bar(0);
  CMidiMeasure* tempo = bar->GetTempoMeasure();
  CMidiMeasure* own = bar->GetMeasureByTrack(track);
  ASSERT_NE(own, nullptr);
  EXPECT_EQ(own->GetSystem(), bar);
  EXPECT_EQ(bar->GetMeasureByTrackID(track->GetID()), own);
  EXPECT_EQ(bar->GetMeasureByID(own->GetID()), own);
  EXPECT_EQ(bar->FindMeasure(own), 1);
  EXPECT_EQ(bar->GetDownMeasure(tempo), own);
  EXPECT_EQ(bar->GetUpMeasure(own), tempo);
  EXPECT_EQ(bar->GetUpMeasure(tempo), nullptr);
  EXPECT_EQ(bar->GetDownMeasure(own), nullptr);
  EXPECT_EQ(f.Bar(1)->GetMeasureByTrack(track), nullptr);

  // The tempo measure's events move into another bar's.
  auto* event = new TestEvent(f.midi.GenID(), 0xFF, 7);
  tempo->InsertEvent(event);
  bar->MergeTempoTrack(f.Bar(1));
  EXPECT_EQ(event->GetMeasure(), f.Bar(1)->GetTempoMeasure());
  EXPECT_EQ(tempo->GetNumEvents(), 0);
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
