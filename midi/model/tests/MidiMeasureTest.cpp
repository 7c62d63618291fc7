// MIDI measures and tracks: the order of events at one time, moving an event
// to its place, navigation by time across bars, the end-of-track event, and
// the dirty-measure list of the rebuild.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <tuple>
#include <vector>

#include "midi/model/CMidiControlEvent.h"
#include "midi/model/CMidiDurationEndEvent.h"
#include "midi/model/CMidiMetaEOT.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/CMidiRecalculator.h"
#include "midi/model/MidiComparers.h"
#include "midi/model/tests/MidiTestSupport.h"
#include "operations/CScoreIdGenerator.h"
#include "operations/CScoreOperator.h"
#include "score-model/atoms/COpMeasureDel.h"
#include "score-model/structure/CMeasure.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// A part with `tracks` tracks besides the tempo track, each with a measure
// in each of `bars` 4/4 bars.
struct TrackFixture : MidiFixture {
  TrackFixture(int tracks, int bars) {
    for (int i = 0; i < tracks; ++i) part->AppendTrack(new CMidiTrack(midi.GenID(), part, false));
    for (int i = 0; i < bars; ++i) part->AppendNewSystem(true);
  }
  CMidiTrack* Track(int index) const { return part->GetTrack(static_cast<unsigned int>(index)); }
  CMidiMeasure* Measure(int track, int bar) const {
    return Bar(bar)->GetMeasure(static_cast<unsigned int>(track));
  }
  TestEvent* Add(int track, int bar, int status, long time) {
    auto* event = new TestEvent(midi.GenID(), status, time);
    Measure(track, bar)->InsertEvent(event);
    return event;
  }
};

std::vector<int> Statuses(const CMidiMeasure* measure) {
  std::vector<int> out;
  for (const CMidiTrackEvent* event : measure->GetEvents()) out.push_back(event->GetStatus());
  return out;
}

}  // namespace

TEST(MidiMeasure, EventsOfOneTimeFollowOneRank) {
  // Arrival order -> list order: end events, program changes, the others in
  // arrival order, the end of track last; an earlier time always first.
  TrackFixture f(1, 1);
  CMidiMeasure* m = f.Measure(1, 0);
  auto* eot = new CMidiMetaEOT(f.midi.GenID());
  eot->SetTimes(0, 0);
  m->InsertEvent(eot);
  f.Add(1, 0, 0x90, 0);
  f.Add(1, 0, 0xC0, 0);
  f.Add(1, 0, 0xE0, 0);
  f.Add(1, 0, 0x80, 0);
  f.Add(1, 0, 0xB0, 0);
  f.Add(1, 0, 0x90, 10);
  f.Add(1, 0, 0x80, 10);
  EXPECT_EQ(Statuses(m), (std::vector<int>{0x80, 0xC0, 0x90, 0xE0, 0xB0, 0xFF, 0x80, 0x90}));
}

// An event entering at the time of the measure's last event stands behind
// it when it does not rank before it, else before it, for every kind of
// either: the measure lists the events that rank as notes do behind any but
// a meta event without comparing them, and that shortcut must agree with
// the order's comparer.
TEST(MidiMeasure, AnEventAtTheLastListedTimeStandsWhereTheOrderPutsIt) {
  const int kEndOfTrack = -1, kPedal = -2, kExpression = -3;
  const std::vector<int> kinds{0x80, 0x90, 0xA0, 0xB0, 0xC0, 0xD0, 0xE0, 0xF0, 0xFF, kPedal, kExpression};
  std::vector<int> lastKinds = kinds;
  lastKinds.push_back(kEndOfTrack);
  for (int lastKind : lastKinds)
    for (int kind : kinds) {
      SCOPED_TRACE(testing::Message() << "last " << lastKind << ", entering " << kind);
      TrackFixture f(1, 1);
      CMidiMeasure* m = f.Measure(1, 0);
      f.Add(1, 0, 0x90, 0);
      auto make = [&f](int k) -> CMidiTrackEvent* {
        if (k == kEndOfTrack) return new CMidiMetaEOT(f.midi.GenID());
        if (k == kPedal || k == kExpression) {
          auto* control = new CMidiControlEvent(f.midi.GenID());
          control->SetControllerNumber(k == kPedal ? 64 : 11);
          control->SetValue(k == kPedal ? 127 : 0);
          return control;
        }
        return new TestEvent(f.midi.GenID(), k);
      };
      CMidiTrackEvent* last = make(lastKind);
      last->SetTimes(10, 10);
      m->InsertEvent(last);
      CMidiTrackEvent* entering = make(kind);
      entering->SetTimes(10, 10);
      m->InsertEvent(entering);
      const std::vector<CMidiTrackEvent*> listed(m->GetEvents().begin(), m->GetEvents().end());
      ASSERT_EQ(listed.size(), 3u);
      EXPECT_EQ(listed[MidiTrackEventComparerSameSystem(entering, last) ? 1 : 2], entering);
    }
}

TEST(MidiMeasure, TheEventOrderIsAStrictWeakOrdering) {
  // The sorts need it: a pair must never be placed before each other, and
  // events that tie must tie consistently.
  TrackFixture f(1, 1);
  const int statuses[] = {0x80, 0x90, 0xB0, 0xC0, 0xE0, 0xF0};
  std::mt19937 random(27);
  std::vector<CMidiTrackEvent*> events;
  for (int i = 0; i < 60; ++i) {
    int status = statuses[random() % 6];
    long time = static_cast<long>(random() % 4);
    if (random() % 8 == 0) {
      auto* eot = new CMidiMetaEOT(f.midi.GenID());
      eot->SetTimes(time, time);
      f.Measure(1, 0)->InsertEvent(eot);
      events.push_back(eot);
    } else {
      events.push_back(f.Add(1, 0, status, time));
    }
  }
  auto less = MidiTrackEventComparerSameSystem;
  for (CMidiTrackEvent* a : events) {
    EXPECT_FALSE(less(a, a));
    for (CMidiTrackEvent* b : events) {
      if (less(a, b)) {
        EXPECT_FALSE(less(b, a));
      }
      for (CMidiTrackEvent* c : events) {
        if (less(a, b) && less(b, c)) {
          EXPECT_TRUE(less(a, c));
        }
        bool abTie = !less(a, b) && !less(b, a);
        bool bcTie = !less(b, c) && !less(c, b);
        if (abTie && bcTie) {
          EXPECT_TRUE(!less(a, c) && !less(c, a));
        }
      }
    }
  }
  // And the measure's list is sorted by it.
  const auto& list = f.Measure(1, 0)->GetEvents();
  EXPECT_TRUE(std::is_sorted(list.begin(), list.end(), less));
}

TEST(MidiMeasure, SortEventPlacesOneEventAndAppendsBehindAForeignAfter) {
  TrackFixture f(1, 1);
  CMidiMeasure* m = f.Measure(1, 0);
  TestEvent* a = f.Add(1, 0, 0x90, 0);
  TestEvent* b = f.Add(1, 0, 0x90, 100);
  TestEvent* c = f.Add(1, 0, 0x90, 200);
  a->SetTimes(150, 150);
  m->SortEvent(a);
  auto listed = [m] { return std::vector<CMidiTrackEvent*>(m->GetEvents().begin(), m->GetEvents().end()); };
  EXPECT_EQ(listed(), (std::vector<CMidiTrackEvent*>{b, a, c}));
  // An `after` outside the measure: the event goes to the end, unsorted.
  TestEvent stranger(f.midi.GenID(), 0x90, 0);
  b->SetTimes(10, 10);
  m->SortEvent(b, &stranger);
  EXPECT_EQ(listed(), (std::vector<CMidiTrackEvent*>{a, c, b}));
}

// An event inserted behind a listed one goes behind it and before the first
// later event that does not come before it, whether the listed one is the
// measure's last event (the end a note enters with at its start) or not.
TEST(MidiMeasure, AnEventInsertedBehindAnotherGoesJustBehindItOrAtTheEnd) {
  struct Case {
    const char* name;
    int behind;  // index of the listed event among 0, 100 and 200
    long time;
    std::vector<int> order;  // the four events by index, the inserted one 3
  };
  const std::vector<Case> cases = {
      {"behind the last, later than it", 2, 300, {0, 1, 2, 3}},
      {"behind the last, earlier than it", 2, 0, {0, 1, 2, 3}},
      {"behind the first, before the next", 0, 50, {0, 3, 1, 2}},
      {"behind the first, past the next", 0, 150, {0, 1, 3, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TrackFixture f(1, 1);
    CMidiMeasure* m = f.Measure(1, 0);
    std::vector<CMidiTrackEvent*> events = {f.Add(1, 0, 0x90, 0), f.Add(1, 0, 0x90, 100), f.Add(1, 0, 0x90, 200)};
    auto* inserted = new TestEvent(f.midi.GenID(), 0x90, c.time);
    events.push_back(inserted);
    m->InsertEventBehind(inserted, events[static_cast<size_t>(c.behind)]);
    std::vector<CMidiTrackEvent*> expected;
    for (int index : c.order) expected.push_back(events[static_cast<size_t>(index)]);
    EXPECT_EQ(std::vector<CMidiTrackEvent*>(m->GetEvents().begin(), m->GetEvents().end()), expected);
  }
}

// A note's end moved by the times alone lands where SortEvent puts it: two
// tracks get the same events, the end moves in one by MoveNoteEnd and in the
// other by SortEvent. Among the cases, events of every rank at the end's new
// time, a program change listed behind the end at the note's time (the
// order a read leaves), and a list out of time order, where the walk from
// the front and the walk from the back disagree.
TEST(MidiMeasure, ANotesEndMovedByItsTimeGoesWhereSortingPutsIt) {
  struct Case {
    const char* name;
    long noteTime;
    std::vector<std::pair<int, long>> later;  // listed after the note and its end
    long endTime;
    // Moves the event of `later` at this index to `movedTo` without sorting.
    int unsorted = -1;
    long movedTo = 0;
  };
  const std::vector<Case> cases = {
      {"every rank at the new time", 0, {{0x90, 0}, {0xC0, 100}, {0x90, 100}, {0xB0, 100}, {0x90, 200}}, 100},
      {"past every event", 0, {{0x90, 0}, {0x90, 100}, {0x90, 200}}, 400},
      {"back at its note's time", 100, {{0xC0, 100}, {0x90, 100}, {0x90, 150}}, 100},
      {"a program change behind the end", 0, {{0xC0, 0}, {0x90, 50}, {0x90, 60}}, 55},
      {"a list out of time order", 0, {{0x90, 10}, {0x90, 20}, {0x90, 30}, {0x90, 40}}, 25, 0, 70},
      {"a list out of time order, near its back", 0, {{0x90, 10}, {0x90, 20}, {0x90, 70}, {0x90, 40}}, 25, 2, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TrackFixture f(2, 1);
    std::vector<std::vector<std::pair<int, long>>> orders;
    for (int track = 1; track <= 2; ++track) {
      CMidiMeasure* m = f.Measure(track, 0);
      auto* note = new CMidiNote(f.midi.GenID(), 60, 80, c.noteTime, 0);
      m->InsertEvent(note);
      CMidiDurationEndEvent* end = note->GetEnd();
      ASSERT_NE(end, nullptr);
      std::vector<TestEvent*> added;
      for (const auto& [status, time] : c.later) added.push_back(f.Add(track, 0, status, time));
      if (c.unsorted >= 0) added[static_cast<size_t>(c.unsorted)]->SetTimes(c.movedTo, c.movedTo);
      end->CMidiTrackEvent::SetTimes(c.endTime, c.endTime);
      if (track == 1)
        m->MoveNoteEnd(end, note);
      else
        m->SortEvent(end, note);
      orders.emplace_back();
      for (const CMidiTrackEvent* e : m->GetEvents()) orders.back().emplace_back(e->GetStatus(), e->GetTime(MIDI_TIME_PLAYED));
    }
    EXPECT_EQ(orders[0], orders[1]);
  }
}

namespace {

// A meta event that counts how often the event order asks for its type
// (it does so for every pair of meta events at one time); type 0x2F ranks
// it last at its time.
class CountedMeta : public TestEvent {
 public:
  CountedMeta(unsigned int id, long time, int type, long* asked) : TestEvent(id, 0xFF, time), m_nType(type), m_pAsked(asked) {}
  int GetEventSubType() const override {
    ++*m_pAsked;
    return m_nType;
  }

 private:
  int m_nType;
  long* m_pAsked;
};

}  // namespace

TEST(MidiMeasure, AHeldPlaceInTheEventListStaysWhileOtherEventsComeAndGo) {
  // The playback iterators hold a place in a measure's list across edits
  // of it: the place keeps its event and steps to its present neighbours,
  // and the end steps back to whatever is last now.
  TrackFixture f(1, 2);
  CMidiMeasure* m = f.Measure(1, 0);
  TestEvent* a = f.Add(1, 0, 0x90, 100);
  TestEvent* c = f.Add(1, 0, 0x90, 300);
  const auto& events = m->GetEvents();
  auto held = std::next(events.begin());
  ASSERT_EQ(*held, c);
  TestEvent* b = f.Add(1, 0, 0x90, 200);
  TestEvent* d = f.Add(1, 0, 0x90, 400);
  EXPECT_EQ(*held, c);
  EXPECT_EQ(*std::prev(held), b);
  EXPECT_EQ(*std::next(held), d);
  EXPECT_EQ(*std::prev(events.end()), d);
  EXPECT_EQ(std::vector<CMidiTrackEvent*>(events.rbegin(), events.rend()), (std::vector<CMidiTrackEvent*>{d, c, b, a}));
  // A neighbour leaves for the next bar's measure: the held place steps
  // over it, and each list counts and lists its own events.
  m->RemoveEvent(d, false);
  f.Measure(1, 1)->InsertEvent(d);
  EXPECT_EQ(std::next(held), events.end());
  EXPECT_EQ(*std::prev(events.end()), c);
  EXPECT_EQ(m->GetNumEvents(), 3);
  EXPECT_EQ(f.Measure(1, 1)->GetNumEvents(), 1);
  EXPECT_EQ(f.Measure(1, 1)->GetEvents().front(), d);
  EXPECT_EQ(m->GetNextEvent(c), nullptr);
  EXPECT_EQ(m->GetNextEvent(d), nullptr);
  EXPECT_EQ(m->GetPrevEvent(a), nullptr);
  b->RemoveSelf();
  EXPECT_EQ(*std::prev(held), a);
  EXPECT_EQ(m->GetPrevEvent(c), a);
  EXPECT_EQ(m->FindEvent(c), 1);
  EXPECT_EQ(m->FindEvent(d), -1);
}

TEST(MidiMeasure, InsertionKeepsTheOrderOfAStableSortForAnyArrivalOrder) {
  // Arrival orders as (time, status, meta type) rows: ascending,
  // descending, shuffled; the order of a file read: the bar's later events
  // first, then a run of events that all go in front of them (the tied
  // notes of notes that cross the bar line), interleaved with events at the
  // end; and a hostile file's: thousands of rounds of four ranks at one
  // tick, each event going in before the later ranks of every earlier
  // round.
  const int n = 400;
  std::vector<std::vector<std::tuple<long, int, int>>> orders(5);
  for (int i = 0; i < n; ++i) orders[0].emplace_back(i / 3, 0xFF, 0x01);
  orders[1].assign(orders[0].rbegin(), orders[0].rend());
  orders[2] = orders[0];
  std::shuffle(orders[2].begin(), orders[2].end(), std::mt19937(5));
  for (int i = 0; i < n / 2; ++i) orders[3].emplace_back(0, 0xFF, 0x2F);
  for (int i = 0; i < n / 2; ++i) {
    orders[3].emplace_back(0, 0xFF, 0x01);
    if (i % 50 == 0) orders[3].emplace_back(10, 0xFF, 0x01);
  }
  for (int i = 0; i < 1000; ++i) {
    orders[4].emplace_back(0, 0x80, 0);
    orders[4].emplace_back(0, 0xC0, 0);
    orders[4].emplace_back(0, 0xFF, 0x01);
    orders[4].emplace_back(0, 0xFF, 0x2F);
  }
  for (size_t k = 0; k < orders.size(); ++k) {
    SCOPED_TRACE(k);
    TrackFixture f(1, 1);
    CMidiMeasure* m = f.Measure(1, 0);
    long asked = 0;
    std::vector<CMidiTrackEvent*> arrived;
    for (auto [time, status, type] : orders[k]) {
      CMidiTrackEvent* event = status == 0xFF ? new CountedMeta(f.midi.GenID(), time, type, &asked)
                                              : new TestEvent(f.midi.GenID(), status, time);
      m->InsertEvent(event);
      arrived.push_back(event);
    }
    const long askedToInsert = asked;
    std::vector<CMidiTrackEvent*> expected = arrived;
    std::stable_sort(expected.begin(), expected.end(), MidiTrackEventComparerSameSystem);
    std::vector<CMidiTrackEvent*> listed(m->GetEvents().begin(), m->GetEvents().end());
    EXPECT_EQ(listed, expected);
    // The file-read and the one-tick orders place each event with a few
    // comparisons, not with a pass over the bar or the tick (counted for
    // the meta events; 4 per comparison at most).
    if (k >= 3) {
      EXPECT_LT(askedToInsert, 40L * static_cast<long>(arrived.size()));
    }
    // Navigation both ways, and removal from anywhere keeps the rest in
    // order.
    CMidiTrackEvent* walk = m->GetNextEvent(nullptr);
    for (CMidiTrackEvent* e : expected) {
      EXPECT_EQ(walk, e);
      walk = m->GetNextEvent(walk);
    }
    EXPECT_EQ(walk, nullptr);
    EXPECT_EQ(m->GetPrevEvent(expected[1]), expected[0]);
    EXPECT_EQ(m->GetPrevEvent(expected[0]), nullptr);
    for (size_t i = 0; i < expected.size(); i += 3) m->RemoveEvent(expected[i], true);
    std::vector<CMidiTrackEvent*> rest;
    for (size_t i = 0; i < expected.size(); ++i)
      if (i % 3 != 0) rest.push_back(expected[i]);
    EXPECT_EQ(std::vector<CMidiTrackEvent*>(m->GetEvents().begin(), m->GetEvents().end()), rest);
    EXPECT_EQ(m->FindEvent(rest.back()), static_cast<int>(rest.size()) - 1);
  }
}

TEST(MidiTrack, FindsEventsByTimeAcrossBars) {
  TrackFixture f(1, 3);
  CMidiTrack* track = f.Track(1);
  TestEvent* first = f.Add(1, 0, 0x90, 240);
  TestEvent* second = f.Add(1, 2, 0xB0, 0);  // absolute 960
  TestEvent* third = f.Add(1, 2, 0x90, 100);  // absolute 1060

  EXPECT_EQ(track->GetLastEventForTime(960), first);
  EXPECT_EQ(track->GetLastEventForTime(961), second);
  EXPECT_EQ(track->GetNextEventForTime(241), second);
  EXPECT_EQ(track->GetEventForTime(960), second);
  EXPECT_EQ(track->GetEventForTime(959), nullptr);  // the next event lies after 959
  EXPECT_EQ(track->GetEventForTime(1060, 0x90, 0), third);
  EXPECT_EQ(track->GetLastEventForTime(2000, 0x90, 0), third);
  EXPECT_EQ(track->GetNextEvent(first), second);
  EXPECT_EQ(track->GetPrevEvent(second), first);
  EXPECT_EQ(track->GetNextEvent(nullptr, 0xB0, 0), second);
  EXPECT_EQ(track->GetPrevEvent(nullptr), third);
}

TEST(MidiTrack, AnEventMovesWithinItsBarOrIntoAnother) {
  TrackFixture f(1, 2);
  CMidiTrack* track = f.Track(1);
  TestEvent* e = f.Add(1, 0, 0x90, 0);
  EXPECT_TRUE(track->MoveEvent(e, 100, false));
  EXPECT_EQ(e->GetMeasure(), f.Measure(1, 0));
  EXPECT_EQ(e->GetTime(MIDI_TIME_PLAYED), 100);
  EXPECT_TRUE(track->MoveEvent(e, 600, false));
  EXPECT_EQ(e->GetMeasure(), f.Measure(1, 1));
  EXPECT_EQ(e->GetTime(MIDI_TIME_DISPLAY), 120);
  EXPECT_EQ(f.Measure(1, 0)->GetNumEvents(), 0);

  // Exactly at the last bar's end: allowed there for the end of track;
  // otherwise a new bar takes the event.
  EXPECT_TRUE(track->SetEOT(960));
  EXPECT_EQ(track->GetEOT()->GetMeasure(), f.Measure(1, 1));
  EXPECT_EQ(track->GetEOT()->GetTime(MIDI_TIME_PLAYED), 480);
  EXPECT_EQ(f.part->GetNumSystems(), 2);
  EXPECT_TRUE(track->MoveEvent(e, 960, false));
  EXPECT_EQ(f.part->GetNumSystems(), 3);
  EXPECT_EQ(e->GetMeasure(), f.Measure(1, 2));
  EXPECT_EQ(e->GetTime(MIDI_TIME_PLAYED), 0);

  // Deleting the end of track with its measure leaves the track without one.
  track->GetEOT()->RemoveSelf();
  EXPECT_EQ(track->GetEOT(), nullptr);
}

TEST(MidiRecalculator, DirtyMeasuresBarByBarHighestTrackFirstOnce) {
  TrackFixture f(5, 4);
  CMidiRecalculator& dirty = f.part->GetRecalculator();
  f.Measure(2, 3)->MarkForRecalculation(false);
  f.Measure(2, 3)->MarkForRecalculation(false);
  f.Measure(1, 1)->MarkForRecalculation(false);
  f.Measure(2, 1)->MarkForRecalculation(false);
  f.Measure(5, 1)->MarkForRecalculation(false);
  EXPECT_EQ(dirty.GetDirtyMeasures(),
            (std::list<CMidiMeasure*>{f.Measure(5, 1), f.Measure(2, 1), f.Measure(1, 1), f.Measure(2, 3)}));

  // A removed measure leaves the list.
  f.Track(2)->RemoveMeasure(f.Measure(2, 3), false, true);
  EXPECT_EQ(dirty.GetDirtyMeasures().size(), 3u);
  dirty.RecalculateDirtyMeasures(false);
  EXPECT_TRUE(dirty.GetDirtyMeasures().empty());
}

TEST(MidiMeasure, TheScoreMeasureClearsItsTwinAndTakesItAlongWhenRemoved) {
  TrackFixture f(1, 2);
  CMidiMeasure* twin = f.Measure(1, 0);
  f.Add(1, 0, 0x90, 0);
  f.Add(1, 0, 0xB0, 10);
  auto* measure = new CMeasure(77);
  twin->SetCorrespondingScoreMeasure(measure);
  CScoreIdGenerator ids;
  CScoreOperator op(&f.document, nullptr, &ids);
  // As the editor does it: inside one action.
  op.BeginOperation(0);
  measure->RemoveChunksAndHide(&op, false);
  op.FinishOperation();
  EXPECT_TRUE(twin->GetEvents().empty());
  measure->RemoveSelf(nullptr);
  EXPECT_EQ(nullptr, f.Bar(0)->GetMeasure(1)) << "the twin left its track and was destroyed";
  EXPECT_NE(nullptr, f.Measure(1, 1)) << "the next bar keeps its measure";
}

TEST(MidiMeasure, TheDeletionAtomTakesTheTwinAlong) {
  // The atom's direct removal (what a removal without undo history runs)
  // must not leave the twin behind in its track, unlinked.
  TrackFixture f(1, 2);
  auto* measure = new CMeasure(78);
  f.Measure(1, 0)->SetCorrespondingScoreMeasure(measure);
  ASSERT_TRUE(COpMeasureDel::DoIt(measure));
  EXPECT_EQ(nullptr, f.Bar(0)->GetMeasure(1));
  EXPECT_NE(nullptr, f.Measure(1, 1));
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
