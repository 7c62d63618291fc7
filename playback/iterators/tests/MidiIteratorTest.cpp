// The MIDI iterators in bar order: one track forwards and backwards from
// any time (bar starts, events at the reset time, negative times, empty
// bars, a bar repeating the previous one, turning round), and tracks merged
// in time with their tie-breaks, insertion and removal.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "midi/model/tests/MidiTestSupport.h"
#include "playback/iterators/CMidiFlatIterator.h"
#include "playback/iterators/CMidiTrackIterator.h"
#include "score-model/structure/CMeasure.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// A part of four 4/4 bars (480 ticks at division 120) and two more tracks;
// events by (track, bar, time in bar).
struct IteratorFixture : MidiFixture {
  IteratorFixture() {
    for (int i = 0; i < 2; ++i) part->AppendTrack(new CMidiTrack(midi.GenID(), part, false));
    for (int i = 0; i < 4; ++i) part->AppendNewSystem(true);
  }
  CMidiTrack* Track(int index) const { return part->GetTrack(static_cast<unsigned int>(index)); }
  TestEvent* Add(int track, int bar, long time, int status = 0x90) {
    auto* event = new TestEvent(midi.GenID(), status, time);
    Bar(bar)->GetMeasureByTrack(Track(track))->InsertEvent(event);
    return event;
  }
};

// Each location as "time" for an event or "|time" for a jump marker.
std::vector<std::string> Walk(IMidiIterator& it, int limit = 50) {
  std::vector<std::string> out;
  while (limit-- > 0 && it.MoveNext()) {
    long t = it.GetCurrentAbsTime();
    out.push_back(it.GetLocation().GetEvent() == nullptr ? "|" + std::to_string(t) : std::to_string(t));
  }
  return out;
}

using Steps = std::vector<std::string>;

TEST(MidiTrackIterator, WalksForwardsAndBackwardsFromAnyTime) {
  IteratorFixture f;
  // Bar 0 at 0 and 240, bar 1 empty, bar 2 at 0 and 100, bar 3 at 479.
  f.Add(1, 0, 0);
  f.Add(1, 0, 240);
  f.Add(1, 2, 0);
  f.Add(1, 2, 100);
  f.Add(1, 3, 479);
  struct Case {
    bool forward;
    long t;
    Steps expected;
  };
  std::vector<Case> cases{
      {true, -1, {"0", "240", "960", "1060", "1919"}},
      {true, 0, {"0", "240", "960", "1060", "1919"}},
      {true, 240, {"240", "960", "1060", "1919"}},  // an event at the time is included forwards
      {true, 960, {"960", "1060", "1919"}},         // a bar's start gives its first event
      {true, 500, {"960", "1060", "1919"}},         // from inside an empty bar
      {true, 1061, {"1919"}},
      {true, 5000, {}},
      {false, -1, {"1919", "1060", "960", "240", "0"}},
      {false, 240, {"0"}},           // excluded backwards
      {false, 960, {"240", "0"}},    // a bar's start gives the last event before it
      {false, 1000, {"960", "240", "0"}},
      {false, 1919, {"1060", "960", "240", "0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.t) + (c.forward ? " forwards" : " backwards"));
    CMidiTrackIterator it(c.forward, f.Track(1), nullptr, false);
    it.Reset(MIDI_TIME_PLAYED, c.t);
    EXPECT_TRUE(it.IsBefore());
    EXPECT_EQ(it.GetCurrentAbsTime(), c.forward ? MIDI_ITERATOR_TIME_MIN : MIDI_ITERATOR_TIME_MAX);
    EXPECT_EQ(Walk(it), c.expected);
    EXPECT_TRUE(it.IsAfter());
    EXPECT_EQ(it.GetCurrentAbsTime(), c.forward ? MIDI_ITERATOR_TIME_MAX : MIDI_ITERATOR_TIME_MIN);
    EXPECT_FALSE(it.MoveNext());
  }
}

TEST(MidiTrackIterator, ABarRepeatingThePreviousPlaysItsEventsFromItsOwnStart) {
  IteratorFixture f;
  CMidiTrackEvent* e = f.Add(1, 0, 100);
  CMeasure repeating(9999);
  repeating.SetRepeatLastMeasureDirect(true);
  CMidiMeasure* second = f.Bar(1)->GetMeasureByTrack(f.Track(1));
  second->SetCorrespondingScoreMeasure(&repeating);
  CMidiTrackIterator it(true, f.Track(1), nullptr, false);
  it.Reset(MIDI_TIME_PLAYED, -1);
  EXPECT_EQ(Walk(it), (Steps{"100", "580"}));
  it.Reset(MIDI_TIME_PLAYED, 200);
  ASSERT_TRUE(it.MoveNext());
  EXPECT_EQ(it.GetLocation().GetEvent(), e);
  EXPECT_EQ(it.GetLocation().GetMeasure(), second);
  EXPECT_EQ(it.GetLocation().GetPlayingMeasure(), second);
  EXPECT_EQ(it.GetLocation().GetEventTime(), 580);
  EXPECT_EQ(it.GetLocation().GetPart(), f.part);
  second->SetCorrespondingScoreMeasure(nullptr);
}

TEST(MidiTrackIterator, TurningRoundKeepsTheLocationOrSwapsBeforeAndAfter) {
  IteratorFixture f;
  for (long t : {0L, 100L, 200L}) f.Add(1, 0, t);
  CMidiTrackIterator it(true, f.Track(1), nullptr, false);
  it.Reset(MIDI_TIME_PLAYED, -1);
  ASSERT_TRUE(it.MoveNext());
  ASSERT_TRUE(it.MoveNext());
  EXPECT_EQ(it.GetCurrentAbsTime(), 100);
  it.SetForward(false);
  EXPECT_EQ(it.GetCurrentAbsTime(), 100);
  EXPECT_EQ(Walk(it), (Steps{"0"}));
  EXPECT_TRUE(it.IsAfter());
  it.SetForward(true);  // after becomes before: the walk starts again
  EXPECT_TRUE(it.IsBefore());
  EXPECT_EQ(Walk(it), (Steps{"0", "100", "200"}));
}

TEST(MidiFlatIterator, MergesTracksInTimeWithTheirTieBreaks) {
  IteratorFixture f;
  CMidiPart* other = f.midi.InsertNewPart(1);
  auto* otherTrack = new CMidiTrack(f.midi.GenID(), other, false);
  other->AppendTrack(otherTrack);
  other->AppendNewSystem(true);
  auto* x = new TestEvent(f.midi.GenID(), 0x90, 10);
  other->GetSystem(0)->GetMeasureByTrack(otherTrack)->InsertEvent(x);
  TestEvent* a = f.Add(2, 0, 10);
  TestEvent* b = f.Add(1, 0, 10);
  TestEvent* c = f.Add(1, 0, 5);
  TestEvent* d = f.Add(2, 1, 0);

  CMidiFlatIterator it(true, &f.midi, false);
  it.Reset(MIDI_TIME_PLAYED, -1);
  std::vector<CMidiTrackEvent*> seen;
  while (it.MoveNext()) seen.push_back(it.GetLocation().GetEvent());
  // At tick 10 the smaller absolute track number first.
  EXPECT_EQ(seen, (std::vector<CMidiTrackEvent*>{c, b, a, x, d}));
  EXPECT_TRUE(it.IsAfter());

  // Backwards, and turning round in the middle.
  it.ResetDir(false, MIDI_TIME_PLAYED, -1);
  seen.clear();
  for (int i = 0; i < 3 && it.MoveNext(); ++i) seen.push_back(it.GetLocation().GetEvent());
  EXPECT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0], d);
  EXPECT_EQ(it.GetCurrentAbsTime(), 10);
  CMidiTrackEvent* turnedAt = it.GetLocation().GetEvent();
  it.SetForward(true);
  EXPECT_EQ(it.GetLocation().GetEvent(), turnedAt);
  ASSERT_TRUE(it.MoveNext());
  EXPECT_GE(it.GetCurrentAbsTime(), 10);
  EXPECT_NE(it.GetLocation().GetEvent(), turnedAt);
}

TEST(MidiFlatIterator, EmptyAndChangingSetsOfTracks) {
  CMidiFlatIterator empty(true, false);
  EXPECT_TRUE(empty.IsAfter());
  EXPECT_FALSE(empty.IsBefore());
  EXPECT_EQ(empty.GetCurrentAbsTime(), MIDI_ITERATOR_TIME_MAX);
  EXPECT_FALSE(empty.MoveNext());

  IteratorFixture f;
  TestEvent* first = f.Add(1, 0, 0);
  TestEvent* second = f.Add(1, 0, 50);
  TestEvent* other = f.Add(2, 0, 20);
  CMidiFlatIterator it(true, f.part, nullptr, false);
  it.Reset(MIDI_TIME_PLAYED, -1);
  ASSERT_TRUE(it.MoveNext());
  EXPECT_EQ(it.GetLocation().GetEvent(), first);
  // Removing the front's track moves the front to the next location of
  // the others.
  it.OnTrackRemoved(f.Track(1));
  EXPECT_EQ(it.GetLocation().GetEvent(), other);
  // A track joins at the current time.
  it.InsertTrack(f.Track(1));
  ASSERT_TRUE(it.MoveNext());
  EXPECT_EQ(it.GetLocation().GetEvent(), second);
  // An event that leaves the model is passed.
  it.Reset(MIDI_TIME_PLAYED, -1);
  ASSERT_TRUE(it.MoveNext());
  it.OnEventRemoved(first);
  EXPECT_EQ(it.GetLocation().GetEvent(), other);
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
