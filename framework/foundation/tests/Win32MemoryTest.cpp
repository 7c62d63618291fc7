#include "framework/foundation/Win32Memory.h"

#include <gtest/gtest.h>

#include <cstring>

#include "framework/foundation/Win32Multimedia.h"
#include "platform/system/Clock.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

TEST(Win32MemoryTest, MulDivRoundsHalvesAwayFromZero) {
  struct Case {
    int a, b, c, expected;
  } cases[] = {
      {2, 1, 1, 2},       {7, 1, 2, 4},        {-7, 1, 2, -4},     {7, -1, 2, -4},
      {-7, -1, -2, -4},   {5, 3, 0, -1},       {201, 128, 256, 101}, {120, 3, 3, 120},
      {1, 1, 3, 0},       {2, 1, 3, 1},        {-2, 1, 3, -1},
      // The product needs 64 bits.
      {100000, 100000, 1000, 10000000}, {0x7FFFFFFF, 2, 4, 0x40000000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << " * " << c.b << " / " << c.c;
  }
}

TEST(Win32MemoryTest, LocalHandlesKeepTheirDataAcrossReallocation) {
  HLOCAL h = LocalAlloc(LMEM_ZEROINIT, 4);
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(LocalSize(h), 4u);
  auto* p = static_cast<BYTE*>(LocalLock(h));
  for (int i = 0; i < 4; ++i) EXPECT_EQ(p[i], 0);
  std::memcpy(p, "\x01\x02\x03\x04", 4);
  EXPECT_EQ(LocalUnlock(h), 0);

  // Growing with the zero flag keeps the old bytes and zeroes the new ones.
  EXPECT_EQ(LocalReAlloc(h, 8, LMEM_ZEROINIT), h);
  EXPECT_EQ(LocalSize(h), 8u);
  p = static_cast<BYTE*>(LocalLock(h));
  EXPECT_EQ(std::memcmp(p, "\x01\x02\x03\x04\0\0\0\0", 8), 0);

  // The same size changes nothing; shrinking keeps the leading bytes.
  EXPECT_EQ(LocalReAlloc(h, 8, 0), h);
  EXPECT_EQ(LocalLock(h), p);
  LocalReAlloc(h, 2, 0);
  EXPECT_EQ(LocalSize(h), 2u);
  EXPECT_EQ(std::memcmp(LocalLock(h), "\x01\x02", 2), 0);
  EXPECT_EQ(LocalFree(h), nullptr);

  // Handles hold pointer-sized sizes.
  HLOCAL empty = LocalAlloc(LMEM_FIXED, 0);
  EXPECT_EQ(LocalSize(empty), 0u);
  LocalFree(empty);

  auto* v = static_cast<BYTE*>(VirtualAlloc(nullptr, 64, MEM_COMMIT, PAGE_READWRITE));
  for (int i = 0; i < 64; ++i) EXPECT_EQ(v[i], 0);
  EXPECT_TRUE(VirtualFree(v, 0, MEM_RELEASE));
}

TEST(Win32MemoryTest, SystemColoursComeFromAFixedTable) {
  EXPECT_EQ(GetSysColor(COLOR_GRAYTEXT), 0xC0C0C0u);
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), 0xFFFFFFu);
  EXPECT_EQ(GetSysColor(COLOR_APPWORKSPACE), 0xEBEBEBu);
  for (int index : {-1, 4, 6, 11, 14, 19, 21, 23}) EXPECT_EQ(GetSysColor(index), 0u) << index;
  // The theme colours are real colours, and the button text reads on the button face.
  EXPECT_NE(GetSysColor(COLOR_HIGHLIGHT), 0u);
  EXPECT_NE(GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNTEXT));
  EXPECT_NE(GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_3DLIGHT));
  EXPECT_EQ(GetNearestColor(nullptr, RGB(1, 2, 3)), RGB(1, 2, 3));
}

TEST(Win32MemoryTest, CountersTicksAndSleep) {
  LONG n = 41;
  EXPECT_EQ(_InterlockedIncrement(&n), 42);
  EXPECT_EQ(_InterlockedDecrement(&n), 41);
  EXPECT_EQ(GetLastError(), 0u);

  DWORD before = GetTickCount();
  Sleep(30);
  DWORD elapsed = GetTickCount() - before;
  EXPECT_GE(elapsed, 29u);  // a millisecond of rounding between the two readings
  EXPECT_TRUE(MessageBeep(0));
}

// Tick counts and sleeping go through the platform's clock, so that a manual
// clock drives them: sleeping moves it on at once.
TEST(Win32MemoryTest, TicksAndSleepFollowTheReplaceableClock) {
  plat::ManualClock clock(10.0);
  plat::Clock::setCurrent(&clock);
  EXPECT_EQ(GetTickCount(), 10000u);
  EXPECT_EQ(timeGetTime(), 10000u);
  Sleep(250);
  EXPECT_EQ(GetTickCount(), 10250u);
  EXPECT_EQ(timeGetTime(), 10250u);
  Sleep(0);
  EXPECT_EQ(GetTickCount(), 10250u);
  plat::Clock::setCurrent(nullptr);
}

}  // namespace

}  // namespace ORKENNA_TEST_FILE
}  // namespace
