// Where events take their memory: the blocks of a storage run, one lane of
// blocks at a time, and the allocator outside a run; a block lives as long
// as any event in it, whoever deletes the events, in what order and on
// what thread, counted one at a time or a run of deletions at a time.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <thread>
#include <type_traits>
#include <vector>

#include "midi/model/CMidiEventStorage.h"
#include "midi/model/tests/MidiTestSupport.h"

namespace {
namespace ORKENNA_TEST_FILE {

// Events of one size lie back to back.
const std::size_t kStep = sizeof(TestEvent);

TEST(MidiEventStorage, EventsOfARunLieTogetherInTheirLaneAndOthersComeFromTheAllocator) {
  auto* before = new TestEvent(1);
  EXPECT_FALSE(CMidiEventStorage::InBlock(before));
  std::vector<TestEvent*> lanes[2];
  TestEvent* inner = nullptr;
  TestEvent* otherThread = nullptr;
  {
    CMidiEventStorage::CRun run(2);
    for (int k = 0; k < 40; ++k) {
      run.SelectLane(k % 2);
      lanes[k % 2].push_back(new TestEvent(2));
    }
    // A run opened inside another changes nothing: its lane choice is not
    // taken, and closing it leaves the outer run's lanes open.
    {
      CMidiEventStorage::CRun nested(3);
      nested.SelectLane(0);
      inner = new TestEvent(3);
    }
    lanes[1].push_back(new TestEvent(4));
    // Another thread has no run open.
    std::thread([&otherThread] { otherThread = new TestEvent(5); }).join();
  }
  auto* after = new TestEvent(6);
  EXPECT_FALSE(CMidiEventStorage::InBlock(otherThread));
  EXPECT_FALSE(CMidiEventStorage::InBlock(after));
  for (const std::vector<TestEvent*>& lane : lanes)
    for (size_t k = 0; k < lane.size(); ++k) EXPECT_TRUE(CMidiEventStorage::InBlock(lane[k]));
  for (size_t k = 1; k < 20; ++k)
    for (const std::vector<TestEvent*>& lane : lanes)
      EXPECT_EQ(reinterpret_cast<char*>(lane[k]), reinterpret_cast<char*>(lane[k - 1]) + kStep) << k;
  // The nested run's event went on in the lane chosen last, and the next
  // one after it.
  EXPECT_EQ(reinterpret_cast<char*>(inner), reinterpret_cast<char*>(lanes[1][19]) + kStep);
  EXPECT_EQ(reinterpret_cast<char*>(lanes[1][20]), reinterpret_cast<char*>(inner) + kStep);
  for (const std::vector<TestEvent*>& lane : lanes)
    for (TestEvent* event : lane) delete event;
  for (TestEvent* event : {before, inner, otherThread, after}) delete event;
}

// Events whose sizes are an odd multiple of 8 bytes and a multiple of 16:
// the test event and one 8 bytes larger.
class LargerEvent : public TestEvent {
 public:
  using TestEvent::TestEvent;
  long m_nExtra = 0;
};
constexpr bool kTestEventOdd = sizeof(TestEvent) % 16 == 8;
using OddSizedEvent = std::conditional_t<kTestEventOdd, TestEvent, LargerEvent>;
using EvenSizedEvent = std::conditional_t<kTestEventOdd, LargerEvent, TestEvent>;
static_assert(sizeof(OddSizedEvent) % 16 == 8 && sizeof(EvenSizedEvent) % 16 == 0);

TEST(MidiEventStorage, AnEventTakesItsSizeOnEightBytesAndStartsOnSixteenWhenItsSizeIsAMultipleOfThem) {
  // Odd sizes after odd and even ones, even sizes after odd runs of both
  // lengths: an odd-sized event follows the last without a gap, an even
  // one skips to the next 16 bytes when the last left it 8 short.
  const bool odd[] = {true, true, false, true, false, true, true, true, false, false, true, false};
  const long blocks = CMidiEventStorage::LiveBlocks();
  std::vector<TestEvent*> events;
  {
    CMidiEventStorage::CRun run(1);
    for (bool isOdd : odd) events.push_back(isOdd ? static_cast<TestEvent*>(new OddSizedEvent(1)) : new EvenSizedEvent(1));
  }
  const char* next = reinterpret_cast<const char*>(events[0]);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(next) % 16, 0u);
  for (size_t k = 0; k < events.size(); ++k) {
    if (!odd[k] && reinterpret_cast<std::uintptr_t>(next) % 16 != 0) next += 8;
    EXPECT_EQ(reinterpret_cast<const char*>(events[k]), next) << k;
    EXPECT_TRUE(CMidiEventStorage::InBlock(events[k])) << k;
    next += odd[k] ? sizeof(OddSizedEvent) : sizeof(EvenSizedEvent);
  }
  for (TestEvent* event : events) delete event;
  EXPECT_EQ(CMidiEventStorage::LiveBlocks(), blocks);
}

TEST(MidiEventStorage, AnEventFitsItsBlocksRoomToTheEndOrOpensTheLanesNextBlock) {
  // Two lanes taking turns, each through several blocks, with sizes mixed
  // so that a block's room runs out both exactly and short of the next
  // event. A block covers whole pages and its events begin 64 bytes after
  // its start, so each event either follows the last of its lane (after
  // the step to 16 bytes an even size takes) or is the first of a new
  // block, which it opens only when the last one's room up to its page's
  // end was too small for it.
  const long blocks = CMidiEventStorage::LiveBlocks();
  const int kEvents = 6000;
  std::vector<TestEvent*> events[2];
  {
    CMidiEventStorage::CRun run(2);
    CMidiEventStorage::CRun::Lane* lanes[2] = {run.LaneAt(0), run.LaneAt(1)};
    for (int k = 0; k < kEvents; ++k) {
      run.SelectLane(lanes[k % 2]);
      const bool odd = (k / 2) % 3 != 1;
      events[k % 2].push_back(odd ? static_cast<TestEvent*>(new OddSizedEvent(1)) : new EvenSizedEvent(1));
    }
  }
  for (int lane = 0; lane < 2; ++lane) {
    SCOPED_TRACE(lane);
    long newBlocks = 0;
    std::uintptr_t next = 0;
    for (size_t k = 0; k < events[lane].size(); ++k) {
      const bool odd = (k % 3) != 1;
      const std::size_t size = odd ? sizeof(OddSizedEvent) : sizeof(EvenSizedEvent);
      const auto address = reinterpret_cast<std::uintptr_t>(events[lane][k]);
      std::uintptr_t expected = next;
      if (!odd) expected += expected % 16;
      if (k == 0 || address != expected) {
        ASSERT_EQ(address % 4096, 64u) << k;
        // The room left to the end of the page the last event ended in.
        if (k > 0) {
          EXPECT_LT(((next + 4095) & ~std::uintptr_t{4095}) - expected, size) << k;
        }
        ++newBlocks;
      }
      // Wholly in a block: its last byte as much as its first.
      ASSERT_TRUE(CMidiEventStorage::InBlock(events[lane][k])) << k;
      ASSERT_TRUE(CMidiEventStorage::InBlock(reinterpret_cast<char*>(address + size - 1))) << k;
      next = address + size;
    }
    EXPECT_GE(newBlocks, 3);
  }
  for (std::vector<TestEvent*>& lane : events)
    for (TestEvent* event : lane) delete event;
  EXPECT_EQ(CMidiEventStorage::LiveBlocks(), blocks);
}

TEST(MidiEventStorage, ABlockGoesWithItsLastEventWhoeverDeletesItAndWhen) {
  // Enough events to fill several blocks of a lane.
  const int kEvents = 5000;
  enum class Order { DuringTheRun, InOrderAfter, BackwardsAfter, OnAnotherThread, CountedBackwards, CountedOnAnotherThread };
  for (Order order : {Order::DuringTheRun, Order::InOrderAfter, Order::BackwardsAfter, Order::OnAnotherThread,
                      Order::CountedBackwards, Order::CountedOnAnotherThread}) {
    SCOPED_TRACE(static_cast<int>(order));
    const long baseline = CMidiEventStorage::LiveBlocks();
    std::vector<TestEvent*> events;
    {
      CMidiEventStorage::CRun run(1);
      for (int k = 0; k < kEvents; ++k) {
        events.push_back(new TestEvent(static_cast<unsigned int>(k), 0x90, k));
        // Deleted while its block is still being filled: the block stays,
        // and the next event goes on after it.
        if (order == Order::DuringTheRun && k > 0) {
          delete events[static_cast<size_t>(k - 1)];
          events[static_cast<size_t>(k - 1)] = nullptr;
        }
      }
      EXPECT_GT(CMidiEventStorage::LiveBlocks(), baseline + (order == Order::DuringTheRun ? 0 : 2));
    }
    // One event kept back (the run's last, when the others went during
    // it) keeps its block and no other.
    const int keep = order == Order::DuringTheRun ? kEvents - 1 : kEvents / 2;
    TestEvent* kept = events[static_cast<size_t>(keep)];
    events[static_cast<size_t>(keep)] = nullptr;
    if (order == Order::BackwardsAfter || order == Order::CountedBackwards) std::reverse(events.begin(), events.end());
    auto deleteAll = [&events] {
      for (TestEvent*& event : events) {
        delete event;
        event = nullptr;
      }
    };
    // The same, counted a run of deletions at a time.
    auto deleteAllCounted = [&deleteAll] {
      CMidiEventStorage::CDeletions deletions;
      deleteAll();
    };
    if (order == Order::OnAnotherThread)
      std::thread(deleteAll).join();
    else if (order == Order::CountedOnAnotherThread)
      std::thread(deleteAllCounted).join();
    else if (order == Order::CountedBackwards)
      deleteAllCounted();
    else
      deleteAll();
    EXPECT_EQ(CMidiEventStorage::LiveBlocks(), baseline + 1);
    // The kept event is whole.
    EXPECT_EQ(kept->GetStatus(), 0x90);
    EXPECT_EQ(kept->GetTime(MIDI_TIME_PLAYED), keep);
    delete kept;
    EXPECT_EQ(CMidiEventStorage::LiveBlocks(), baseline);
  }
}

TEST(MidiEventStorage, ARunOfDeletionsHoldsOnlyTheBlockItCountsAndGivesItBackWhenItCloses) {
  const int kEvents = 5000;
  const long baseline = CMidiEventStorage::LiveBlocks();
  std::vector<TestEvent*> events;
  {
    CMidiEventStorage::CRun run(1);
    for (int k = 0; k < kEvents; ++k) events.push_back(new TestEvent(static_cast<unsigned int>(k), 0x90, k));
  }
  auto* loose = new TestEvent(kEvents);
  ASSERT_FALSE(CMidiEventStorage::InBlock(loose));
  const long made = CMidiEventStorage::LiveBlocks() - baseline;
  ASSERT_GT(made, 2);
  const size_t half = events.size() / 2;
  {
    CMidiEventStorage::CDeletions deletions;
    // The first half, one block after another: each block the run has left
    // behind goes as the next one's events come; the one it counts stays.
    for (size_t k = 0; k < half; ++k) delete events[k];
    // An event of the allocator goes straight back to it.
    delete loose;
    EXPECT_GE(CMidiEventStorage::LiveBlocks() - baseline, 1);
    // Another thread, with no run of deletions, deletes the rest, the
    // counted block's other events among them: that block still stays.
    std::thread([&events, half] {
      for (size_t k = half; k < events.size(); ++k) delete events[k];
    }).join();
    EXPECT_EQ(CMidiEventStorage::LiveBlocks(), baseline + 1);
    // A run opened inside another changes nothing when it closes.
    { CMidiEventStorage::CDeletions nested; }
    EXPECT_EQ(CMidiEventStorage::LiveBlocks(), baseline + 1);
  }
  EXPECT_EQ(CMidiEventStorage::LiveBlocks(), baseline);
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
