// The double-ended event ring.
#include <gtest/gtest.h>

#include "playback/MidiTimerEngineState.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// Each test gets a new ring, freed by the destructor. Put makes the time double as the message
// word, and reports whether the ring took the event.
struct Ring : ::testing::Test {
  LPCIRCULARBUFFER b = AllocCircularBuffer16(4096);
  ~Ring() override { FreeCircularBuffer16(b); }
  bool Put(LONG time) {
    TIMEREVENT ev{time, DWORD(time), DWORD(time), 0, 0};
    PutEvent16(b, &ev);
    return b->wStatus == 0;
  }
  LONG Get() {
    TIMEREVENT ev{};
    // -999 marks an empty side, so tests must not store an event with that time.
    return GetEvent16(b, &ev) ? ev.dwTime : -999;
  }
};

}  // namespace

TEST_F(Ring, FirstEventIsVisibleBothWays) {
  ASSERT_NE(nullptr, b);
  // With a size of 4096 the limits are a quarter, 1024, and a third rounded down, 1365.
  EXPECT_EQ(1024u, b->dwFullLimit);
  EXPECT_EQ(1365u, b->dwKeepLimit);
  Put(7);
  // The first event takes two slots, one counted forward and one back. That is why it can be read
  // after turning round, though nothing was read before.
  EXPECT_EQ(2u, b->dwUsed);
  EXPECT_EQ(1u, b->dwCountFwd);
  EXPECT_EQ(1u, b->dwCountBack);
  TIMEREVENT ev{};
  GetNextTime16(b, &ev);
  EXPECT_EQ(7, ev.dwTime);
  CBufSetDir16(b, -1);
  EXPECT_EQ(7, Get());
  CBufSetDir16(b, 1);
  LPCIRCULARBUFFER other = AllocCircularBuffer16(16);
  TIMEREVENT e{9, 1, 1, 0, 0};
  PutEvent16(other, &e);
  EXPECT_EQ(1, GetEvent16(other, &ev));
  EXPECT_EQ(9, ev.dwTime);
  FreeCircularBuffer16(other);
}

TEST_F(Ring, FullSideRefusesUntilOneIsRead) {
  for (LONG i = 0; i < 1024; ++i) ASSERT_TRUE(Put(i)) << i;
  EXPECT_TRUE(IsBufFull16(b));
  EXPECT_FALSE(Put(1024));
  EXPECT_EQ(1, b->wStatus);
  EXPECT_EQ(0, Get());
  EXPECT_TRUE(Put(1024));
  EXPECT_EQ(1024, GetLastPutTime16(b));
}

TEST_F(Ring, ReadingPastTheKeepLimitDropsTheOldestReadEvents) {
  LONG next = 0;
  // A round writes 1024 events, times 0 to 1023 in the first, then reads them all. One round stays
  // under the limit of 1365 kept events; the second passes it.
  for (int round = 0; round < 3; ++round) {
    while (Put(next)) ++next;
    while (Get() != -999) {
    }
  }
  EXPECT_EQ(1365u, b->dwCountBack);
  EXPECT_EQ(1365u, b->dwUsed);
  // Turned around, the kept events replay before the last one read.
  CBufSetDir16(b, -1);
  // After three rounds next is 3072 and the last event read was 3071, so reading backward begins
  // at 3070.
  EXPECT_EQ(next - 2, Get());
  EXPECT_EQ(next - 3, Get());
}

TEST_F(Ring, EmptyBufferAnswers) {
  EXPECT_EQ(0, GetLastPutTime16(b));
  EXPECT_EQ(-1, GetNextTime16(b, nullptr));
  EXPECT_EQ(0, GetEvent16(b, nullptr));
  EXPECT_TRUE(IsBufEmpty16(b));
  CBufSetDir16(b, -1);
  // Times fall when running backward, so the empty answer is the largest LONG instead of 0.
  EXPECT_EQ(0x7FFFFFFF, GetLastPutTime16(b));
  TIMEREVENT out;
  EXPECT_EQ(nullptr, GetLastPutEvent16(b, &out));
}

TEST_F(Ring, ChangeDirDiscardsTheNextEventAndClearKeepsTheDirection) {
  Put(1);
  Put(2);
  Put(3);
  EXPECT_EQ(1, Get());
  EXPECT_EQ(2, Get());
  ChangeDir16(b);  // discards 3, then runs backward
  EXPECT_EQ(-1, CBufGetDir16(b));
  EXPECT_EQ(2, Get());  // backward: the one before the last read
  ClearCircularBuffer16(b);
  EXPECT_EQ(-1, CBufGetDir16(b));
  EXPECT_EQ(0u, b->dwUsed);
}

TEST_F(Ring, TakenCountHasHysteresis) {
  for (int i = 0; i < 30; ++i) SetPending_WM_TAKENEVENT16(b, 1);
  EXPECT_TRUE(IsPending_WM_TAKENEVENT16(b));
  for (int i = 0; i < 9; ++i) SetPending_WM_TAKENEVENT16(b, 0);
  EXPECT_TRUE(IsPending_WM_TAKENEVENT16(b));  // 21 outstanding
  SetPending_WM_TAKENEVENT16(b, 0);
  // 30 added and 10 taken away leaves 20, the count at which a falling total stops being pending.
  EXPECT_FALSE(IsPending_WM_TAKENEVENT16(b));
}

TEST_F(Ring, FreeingTheAttachedPlayBufferDetachesIt) {
  LPCIRCULARBUFFER other = AllocCircularBuffer16(8);
  timerstatus16.lpPlayBuf = b;
  FreeCircularBuffer16(other);
  EXPECT_EQ(b, timerstatus16.lpPlayBuf);
  FreeCircularBuffer16(b);
  EXPECT_EQ(nullptr, timerstatus16.lpPlayBuf);
  // Keeps the destructor from freeing the same buffer again.
  b = nullptr;
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
