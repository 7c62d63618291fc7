// The MIDI iterators in a part's playback order: a repeat of bars 0-1
// (played 0, 1, 0, 1, 2) gives a jump marker at the second pass, later play
// times for the repeated events, the entries entered forwards and
// backwards, and one marker for the part when its tracks are merged.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "playback/iterators/CMidiFlatIterator.h"
#include "playback/iterators/CMidiTrackIterator.h"
#include "playback/iterators/tests/RepeatedPart.h"
#include "score-model/structure/CPlaybackOrder.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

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

struct OrderFixture : RepeatedPart {
  OrderFixture() {
    for (int bar = 0; bar < 3; ++bar) Add(track, bar, 100);
  }
  TestEvent* Add(CMidiTrack* t, int bar, long time) {
    auto* event = new TestEvent(midi.GenID(), 0x90, time);
    Bar(bar)->GetMeasureByTrack(t)->InsertEvent(event);
    return event;
  }
};

TEST(MidiTrackIteratorOrder, ARepeatIsWalkedWithAJumpMarker) {
  OrderFixture f;
  struct Case {
    bool forward;
    long t;
    Steps expected;
  };
  // The track's end of track stands at the end of the last bar (2400).
  std::vector<Case> cases{
      {true, -1, {"100", "580", "|960", "1060", "1540", "2020", "2400"}},
      // Into the second entry before its event: its event comes next.
      {true, 500, {"580", "|960", "1060", "1540", "2020", "2400"}},
      // Into the second pass before its first event: the jump comes first.
      {true, 1000, {"|960", "1060", "1540", "2020", "2400"}},
      {true, 1100, {"1540", "2020", "2400"}},
      {false, -1, {"2400", "2020", "1540", "1060", "|960", "580", "100"}},
      {false, 1500, {"1060", "|960", "580", "100"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.t) + (c.forward ? " forwards" : " backwards"));
    CMidiTrackIterator it(c.forward, f.track, f.twin->GetPlaybackOrder(), true);
    it.Reset(MIDI_TIME_PLAYED, c.t);
    EXPECT_EQ(Walk(it), c.expected);
  }
  // The bar played before the current one follows the order.
  CMidiTrackIterator it(true, f.track, f.twin->GetPlaybackOrder(), true);
  it.Reset(MIDI_TIME_PLAYED, 1000);
  ASSERT_TRUE(it.MoveNext());
  ASSERT_TRUE(it.MoveNext());
  EXPECT_EQ(it.GetCurrentSystem(), f.Bar(0));
  EXPECT_EQ(it.GetPrevSystem(), f.Bar(1));
  EXPECT_EQ(it.GetNextSystem(), f.Bar(1));
}

TEST(MidiFlatIteratorOrder, APartPassesAJumpWithOneMarker) {
  OrderFixture f;
  auto* second = new CMidiTrack(f.midi.GenID(), f.twin, false);
  f.twin->AppendTrack(second);
  for (int bar = 0; bar < 3; ++bar) second->AppendMeasure(new CMidiMeasure(f.midi.GenID()), nullptr);
  for (int bar = 0; bar < 3; ++bar) f.Add(second, bar, 50);
  CMidiFlatIterator it(true, &f.midi, true);
  it.Reset(MIDI_TIME_PLAYED, -1);
  EXPECT_EQ(Walk(it), (Steps{"50", "100", "530", "580", "|960", "1010", "1060", "1490", "1540", "1970", "2020", "2400",
                             "2400", "2400"}));
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
