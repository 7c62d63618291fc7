// The orderings of play locations: by the time the bar plays them, at one
// time by the shared rank key (and, for writing, by track first), and
// locations without an event last.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "playback/iterators/CMidiLocation.h"
#include "playback/iterators/MidiLocationComparers.h"
#include "playback/iterators/tests/RepeatedPart.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

struct LocationFixture : RepeatedPart {
  // An event of a status in a bar of a track at a bar-relative time.
  TestEvent* Add(CMidiTrack* t, int bar, int status, long time) {
    auto* event = new TestEvent(midi.GenID(), status, time);
    Bar(bar)->GetMeasureByTrack(t)->InsertEvent(event);
    names[event] = std::to_string(status) + "/" + std::to_string(t->GetAbsTrackNo()) + "@" + std::to_string(bar);
    return event;
  }
  std::string Name(const CMidiLocation& at) const {
    return at.GetEvent() == nullptr ? "none" : names.at(at.GetEvent());
  }
  std::map<CMidiTrackEvent*, std::string> names;
};

TEST(MidiLocationComparers, PlayOrderAndWritingOrder) {
  LocationFixture f;
  CMidiTrack* tempo = f.twin->GetTempoTrack();
  TestEvent* note = f.Add(f.track, 0, 0x90, 0);
  TestEvent* program = f.Add(f.track, 0, 0xC0, 0);
  TestEvent* end = f.Add(f.track, 0, 0x80, 0);
  TestEvent* tempoNote = f.Add(tempo, 0, 0x90, 0);
  TestEvent* later = f.Add(f.track, 0, 0x90, 10);
  // The second bar's event played again in the place of the third bar.
  TestEvent* repeated = f.Add(f.track, 1, 0xB0, 5);

  std::vector<CMidiLocation> play = {CMidiLocation(later, 1), CMidiLocation(), CMidiLocation(note, 1),
                                     CMidiLocation(end, 1), CMidiLocation(program, 1), CMidiLocation(tempoNote, 1)};
  CMidiLocation again;
  again.Set(repeated, f.Measure(2), 1);
  play.push_back(again);

  std::vector<CMidiLocation> sorted = play;
  std::stable_sort(sorted.begin(), sorted.end(), MidiTrackPlayLocationComparer);
  std::vector<std::string> names;
  for (const CMidiLocation& at : sorted) names.push_back(f.Name(at));
  // At one time: the note end, the program change, then the rest in the
  // order they came; the repeated event at its third-bar time; no event last.
  EXPECT_EQ(names, (std::vector<std::string>{"128/1@0", "192/1@0", "144/1@0", "144/0@0", "144/1@0", "176/1@1",
                                             "none"}));
  EXPECT_EQ(sorted[2].GetEvent(), note);
  EXPECT_EQ(sorted[4].GetEvent(), later);

  sorted = play;
  std::stable_sort(sorted.begin(), sorted.end(), MidiTrackPlayLocationComparerForWriting);
  names.clear();
  for (const CMidiLocation& at : sorted) names.push_back(f.Name(at));
  // For writing, the tempo track's events of a tick come before the others.
  EXPECT_EQ(names, (std::vector<std::string>{"144/0@0", "128/1@0", "192/1@0", "144/1@0", "144/1@0", "176/1@1",
                                             "none"}));

  // Both are strict weak orderings: nothing is placed before itself, and
  // no two locations before each other.
  for (const CMidiLocation& a : play) {
    EXPECT_FALSE(MidiTrackPlayLocationComparer(a, a));
    EXPECT_FALSE(MidiTrackPlayLocationComparerForWriting(a, a));
    for (const CMidiLocation& b : play) {
      EXPECT_FALSE(MidiTrackPlayLocationComparer(a, b) && MidiTrackPlayLocationComparer(b, a));
      EXPECT_FALSE(MidiTrackPlayLocationComparerForWriting(a, b) && MidiTrackPlayLocationComparerForWriting(b, a));
    }
  }
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
