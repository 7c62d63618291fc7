// MIDI parts: the tempo track, tracks and the grid of bars by tracks, bars
// found by time, positions as bars, beats and ticks, and their texts.
#include <gtest/gtest.h>

#include "midi/model/tests/MidiTestSupport.h"
#include "services/CGProperties.h"
#include "services/IPropertiesOwner.h"

namespace {
namespace ORKENNA_TEST_FILE {

TEST(MidiPart, ANewPartHasOnlyItsTempoTrack) {
  MidiFixture f;
  // The flag leaves the tempo track out of the count: with it, a new part has no tracks.
  EXPECT_EQ(f.part->GetNumTracks(false), 1);
  EXPECT_EQ(f.part->GetNumTracks(true), 0);
  ASSERT_NE(f.part->GetTempoTrack(), nullptr);
  EXPECT_TRUE(f.part->GetTempoTrack()->IsTempoTrack());
  EXPECT_EQ(f.part->GetTempoTrack()->GetIndex(), 0);
  EXPECT_EQ(f.part->GetNumSystems(), 0);
  EXPECT_EQ(f.part->GetTotalTicks(), 0);
  // Without bars there is nothing to fall back on, so the answer is null and not a first or last
  // bar.
  EXPECT_EQ(f.part->GetSystemForTime(10, false), nullptr);
  EXPECT_EQ(f.part->GetDisplayName(true), CString("Part 1"));
  f.part->SetName("Flute");
  EXPECT_EQ(f.part->GetDisplayName(true), CString("Part 1: Flute"));
  EXPECT_EQ(f.part->GetDisplayName(false), CString("1: Flute"));
}

TEST(MidiPart, InsertingATrackOpensItsSlotInEveryBar) {
  MidiFixture f(3);
  // A second part shows that track numbers run on across parts: its first track is number 2, after
  // the tempo track and a, and moves to 3 once b is inserted.
  CMidiPart* later = f.midi.InsertNewPart(1);
  auto* a = new CMidiTrack(f.midi.GenID(), f.part, false);
  f.part->AppendTrack(a);
  EXPECT_EQ(later->GetFirstTrackNumber(), 2);
  // Drops what the setup reported, so the counts below cover a single operation.
  f.document.m_Heard.clear();

  auto* b = new CMidiTrack(f.midi.GenID(), f.part, false);
  f.part->InsertTrack(1, b);
  EXPECT_EQ(f.part->FindTrack(b), 1);
  EXPECT_EQ(f.part->FindTrack(a), 2);
  EXPECT_EQ(later->GetFirstTrackNumber(), 3);
  ASSERT_EQ(f.document.m_Heard.size(), 1u);
  EXPECT_EQ(f.document.m_Heard[0].kind, 6);
  // Each bar gets a slot for the new track, but the slot stays empty because b brought no
  // measures.
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(f.Bar(i)->GetNumMeasures(), 3);
    EXPECT_EQ(f.Bar(i)->GetMeasure(1), nullptr);
  }
  EXPECT_EQ(later->FindTrack(b), -1);
  EXPECT_EQ(f.part->GetTrackByID(b->GetID()), b);

  f.document.m_Heard.clear();
  f.part->RemoveTrack(b, true);
  EXPECT_EQ(f.part->FindTrack(a), 1);
  EXPECT_EQ(f.Bar(0)->GetNumMeasures(), 2);
  EXPECT_EQ(later->GetFirstTrackNumber(), 2);
  ASSERT_EQ(f.document.m_Heard.size(), 2u);
  EXPECT_EQ(f.document.m_Heard[0].kind, 4);
  EXPECT_EQ(f.document.m_Heard[1].kind, 5);
}

TEST(MidiPart, ATrackWithMoreMeasuresThanBarsGetsBarsForThem) {
  MidiFixture f(1);
  CMidiTrack track(7, nullptr, false);
  auto* own = new CMidiTrack(f.midi.GenID(), nullptr, false);
  // The measures are appended with no bar, before the track joins the part. AppendTrack then has
  // to supply two more bars and tie each measure to its own.
  for (int i = 0; i < 3; ++i) own->AppendMeasure(new CMidiMeasure(f.midi.GenID()), nullptr);
  f.part->AppendTrack(own);
  ASSERT_EQ(f.part->GetNumSystems(), 3);
  for (int i = 0; i < 3; ++i) {
    CMidiMeasure* measure = own->GetMeasureAtPos(i);
    EXPECT_EQ(f.Bar(i)->GetMeasure(1), measure);
    EXPECT_EQ(measure->GetSystem(), f.Bar(i));
  }
  // Appended bars give the other tracks no measures of their own.
  EXPECT_EQ(f.Bar(2)->GetTempoMeasure(), nullptr);
  EXPECT_EQ(f.Bar(2)->GetStartTime(), 960);
}

TEST(MidiPart, InsertingAndRemovingBars) {
  MidiFixture f(3);
  // The new bar pushes later ones back by 480 ticks, so the last of now four bars starts at 3 *
  // 480 = 1440.
  CMidiSystem* inserted = f.part->InsertNewSystem(1, true);
  EXPECT_EQ(f.part->FindSystem(inserted), 1);
  EXPECT_EQ(f.Bar(2)->GetIndex(), 2);
  EXPECT_EQ(f.Bar(3)->GetStartTime(), 1440);
  CMidiTrack* tempo = f.part->GetTempoTrack();
  EXPECT_EQ(tempo->GetNumMeasures(), 4);
  EXPECT_EQ(tempo->GetMeasureAtPos(1), inserted->GetTempoMeasure());
  EXPECT_EQ(f.part->GetSystemByID(inserted->GetID()), inserted);

  // Removing takes the bar out of the part and its measure out of the tempo track, but the bar
  // object remains the test's to delete.
  f.part->RemoveSystem(inserted, true);
  EXPECT_EQ(f.part->GetNumSystems(), 3);
  EXPECT_EQ(f.part->FindSystem(inserted), -1);
  EXPECT_EQ(f.Bar(1)->GetIndex(), 1);
  EXPECT_EQ(f.Bar(2)->GetStartTime(), 960);
  EXPECT_EQ(tempo->GetNumMeasures(), 3);
  EXPECT_EQ(tempo->GetMeasureAtPos(1), f.Bar(1)->GetTempoMeasure());
  delete inserted;

  // A track that lacks the measures of other bars gets its new measure in
  // bar order all the same.
  auto* sparse = new CMidiTrack(f.midi.GenID(), f.part, false);
  f.part->AppendTrack(sparse);
  // The track's only measure lies in the last bar, which becomes bar 3 after the insertion. The
  // new measure belongs to bar 1 and must go in front of it, not at the end.
  sparse->AppendMeasure(new CMidiMeasure(f.midi.GenID()), f.Bar(2));
  CMidiSystem* middle = f.part->InsertNewSystem(1, true);
  ASSERT_EQ(sparse->GetNumMeasures(), 2);
  EXPECT_EQ(sparse->GetFirstMeasure(), middle->GetMeasureByTrack(sparse));
  EXPECT_EQ(sparse->GetLastMeasure(), f.Bar(3)->GetMeasureByTrack(sparse));
  f.part->RemoveSystem(middle, true);
  delete middle;

  // Without the all-tracks flag, a part without a score part gives its
  // tracks no measures (conversion or the caller fills them).
  CMidiSystem* bare = f.part->AppendNewSystem(false);
  EXPECT_EQ(bare->GetTempoMeasure(), nullptr);
}

TEST(MidiPart, BarsForTimes) {
  MidiFixture f(3);
  struct Case {
    long time;
    bool atEnd;
    int bar;
  };
  // A time on a bar line belongs to the bar it opens, or with atEnd to the one it closes: 480
  // gives bar 1 or bar 0. Times outside the part give the nearest bar, so -5 finds the first and
  // 5000 the last.
  const Case cases[] = {
      {0, false, 0},   {479, false, 0}, {480, false, 1}, {480, true, 0},
      {481, true, 1},  {5000, false, 2}, {-5, false, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(f.part->GetSystemForTime(c.time, c.atEnd), f.Bar(c.bar)) << c.time << " " << c.atEnd;
    // Walking from any earlier answer finds the same bar.
    for (int from = 0; from < 3; ++from)
      EXPECT_EQ(f.part->GetSystemForTimeProgressive(f.Bar(from), c.time, c.atEnd), f.Bar(c.bar))
          << c.time << " " << c.atEnd << " from " << from;
  }
  // 2400 / 480 is 5, so three bars are added to reach index 5. This comes last because the cases
  // above count on bar 2 being the end.
  CMidiSystem* far = f.part->GetOrCreateSystemForTime(2400, false);
  EXPECT_EQ(f.part->GetNumSystems(), 6);
  EXPECT_EQ(far, f.Bar(5));
}

TEST(MidiPart, PositionsCountBarsOfMultiRests) {
  MidiFixture f(3);
  f.Bar(1)->SetMultiRest(4);  // bars 2 to 5, from tick 480
  int bar = -1;
  int beat = -1;
  int tick = -1;
  // 1480 is three bars of 480 and 40 ticks, so the answer is bar 3, inside the multi-rest, though
  // the part holds only three bar objects.
  f.part->GetMeasureBeatForTime(480 + 1000, bar, beat, &tick);
  EXPECT_EQ(bar, 1 + 2);
  EXPECT_EQ(beat, 0);
  EXPECT_EQ(tick, 40);
  // The multi-rest ends at 2400 and the last bar at 2880. The count goes on from there in bars of
  // the same length: 250 ticks more are two beats and 10 ticks of bar 6.
  f.part->GetMeasureBeatForTime(480 * 6 + 250, bar, beat, &tick);  // beyond the last bar
  EXPECT_EQ(bar, 6);
  EXPECT_EQ(beat, 2);
  EXPECT_EQ(tick, 10);

  struct Case {
    int bar;
    int beat;
    int tick;
    long time;
  };
  // Too many beats run on into later bars: bar 1, beat 9 is 480 + 9 * 120 = 1560. Bar 8 lies past
  // the end and is still counted, 8 * 480 = 3840, while a negative bar gives 0.
  const Case cases[] = {
      {0, 0, 0, 0},       {0, 1, 5, 125},    {3, 0, 40, 1480},  {5, 0, 0, 2400},
      {0, 4, 0, 480},     {1, 9, 0, 1560},   {8, 0, 0, 3840},   {-1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(f.part->GetTimeForMeasureBeat(c.bar, c.beat, c.tick), c.time) << c.bar << ":" << c.beat << ":" << c.tick;
    if (c.bar < 0) continue;
    f.part->GetMeasureBeatForTime(c.time, bar, beat, &tick);
    // Times are compared, not the parts, because bar 0 with beat 4 comes back as bar 1 with beat
    // 0.
    EXPECT_EQ(f.part->GetTimeForMeasureBeat(bar, beat, tick), c.time);
  }
}

TEST(MidiPart, TimeTextsInBarsBeatsAndTicks) {
  MidiFixture f(3);
  // The numbers passed in count from 0 and the text from 1, so bar 0, beat 0 is written "1:1".
  EXPECT_EQ(f.part->GetStringForTime(0, 0, 5), CString("1:1:0005"));
  EXPECT_EQ(f.part->GetStringForTime(600), CString("2:2:0000"));
  struct Case {
    const char* text;
    long time;
  };
  // Bar and beat are both required here, so "2" gives -1, although CMidiTimeParam accepts it. The
  // ticks may be left out. The 0 in the last row only marks it for the separate check below.
  const Case cases[] = {
      {"1:1:0005", 5}, {"2:1:0", 480}, {"2:1", 480}, {"3:4:119", 960 + 360 + 119},
      {"abc", -1},     {"", -1},       {"2", -1},    {"0:1:0", -1},
      {"1:0:0", -1},   {"1:1:-3", -1}, {"99999999999:1:0", 0},
  };
  for (const Case& c : cases) {
    long time = f.part->GetTimeForString(c.text);
    if (c.time == 0 && c.text[0] == '9')
      EXPECT_GT(time, 0) << c.text;  // clamped, not wrapped
    else
      EXPECT_EQ(time, c.time) << c.text;
  }
  // The root answers with its first part.
  EXPECT_EQ(f.midi.GetTimeForString("2:1:0"), 480);
  EXPECT_EQ(f.midi.GetStringForTime(5), CString("1:1:0005"));
}

TEST(MidiPart, TimeTextsInTicksWhenTheSettingSaysSo) {
  IPropertiesOwner owner;
  owner.InitializeHiddenProperties(false);
  owner.CreateItem_int(1282, false, 0);
  owner.SetHiddenPropertyValue_int(1282, 1);
  // The owner is local and declared before f, so it is still there while the part reads the
  // setting.
  g_Properties.SetOwner(&owner);
  MidiFixture f(3);
  EXPECT_EQ(f.part->GetStringForTime(600), CString("600"));
  EXPECT_EQ(f.part->GetStringForTime(1, 1, 0), CString("600"));
  struct Case {
    const char* text;
    long time;
  };
  // In this form an empty text means 0, not -1 as with bars, and trailing letters are dropped.
  const Case cases[] = {{"600", 600}, {"0", 0}, {"", 0}, {"x", -1}, {"12ab", 12}};
  for (const Case& c : cases) EXPECT_EQ(f.part->GetTimeForString(c.text), c.time) << c.text;
  int bar = -1;
  int beat = -1;
  // Bar and beat are still filled in from a tick text, counted from 0: 600 is one bar and one
  // beat. The tick pointer may be null.
  f.part->GetTimeForString("600", bar, beat, nullptr);
  EXPECT_EQ(bar, 1);
  EXPECT_EQ(beat, 1);
  // The global must not keep pointing at a local object. Only non-fatal checks come before this
  // line, so it is reached even when one fails.
  g_Properties.SetOwner(nullptr);
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
