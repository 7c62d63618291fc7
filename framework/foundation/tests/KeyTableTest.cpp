// The key-code tables and the small keyboard functions.
#include <gtest/gtest.h>

#include "framework/foundation/CConverter.h"
#include "framework/foundation/Win32Keyboard.h"
#include "framework/foundation/Win32Multimedia.h"
#include "platform/tests/ThreadWaits.h"
#include "platform/windows/Keys.h"

#include <atomic>

namespace {
namespace ORKENNA_TEST_FILE {

TEST(KeyTables, EveryEntryRoundTripsAndTheSharedCodesPickTheLeftKeys) {
  ASSERT_TRUE(CConverter::InitMacKeys());
  ASSERT_TRUE(CConverter::InitWinKeys());
  int entries = 0;  // every row of the table has its code
  for (UINT vk = 0; vk < 223; ++vk) {
    BYTE mac = CConverter::sm_macKeys[vk];
    if (mac == 255) continue;
    ++entries;
    BYTE back = CConverter::sm_winKeys[mac];
    ASSERT_NE(255, back) << "vk " << vk;
    // Keys that share a code come back as the left-hand key.
    EXPECT_EQ(mac, CConverter::sm_macKeys[back]) << "vk " << vk;
  }
  EXPECT_GT(entries, 100);
  for (UINT code = 0; code < 131; ++code) {
    BYTE vk = CConverter::sm_winKeys[code];
    if (vk == 255 || code == 76) continue;
    EXPECT_EQ(code, CConverter::sm_macKeys[vk]) << "code " << code;
  }
  EXPECT_EQ(160, CConverter::sm_winKeys[56]);
  EXPECT_EQ(162, CConverter::sm_winKeys[59]);
  EXPECT_EQ(91, CConverter::sm_winKeys[55]);
  EXPECT_EQ(13, CConverter::sm_winKeys[76]);
  EXPECT_EQ(13, CConverter::sm_winKeys[36]);
  EXPECT_EQ(255, CConverter::MacKeyForVirtualKey(223));
  CConverter::CleanUp();
  EXPECT_EQ(nullptr, CConverter::sm_macKeys);
  EXPECT_EQ(0, CConverter::MacKeyForVirtualKey('A'));  // built again on demand
}

TEST(KeyState, FollowsTheKeyMapWithCapsLockAsOne) {
  plat::setKeyDown(plat::kKeyCapsLock, true);
  plat::setKeyDown(plat::kKeyShift, true);
  EXPECT_EQ(1, GetKeyState(20));
  EXPECT_EQ(SHORT(0x8000), GetKeyState(16));
  plat::setKeyDown(plat::kKeyShift, false);
  plat::setKeyDown(plat::kKeyRightShift, true);
  EXPECT_EQ(0, GetKeyState(16));  // the right Shift key alone is not VK_SHIFT
  plat::setKeyDown(plat::kKeyRightShift, false);
  plat::setKeyDown(plat::kKeyCapsLock, false);
  EXPECT_EQ(0, GetKeyState(20));
  EXPECT_EQ(0, GetKeyState(223));
  EXPECT_EQ(0, GetKeyState(1));
  EXPECT_EQ(81, VkKeyScanA('q'));
  EXPECT_EQ('Q', VkKeyScanA('Q'));
  EXPECT_EQ('7', VkKeyScanA('7'));
  EXPECT_EQ(44, VkKeyScanA(','));
  EXPECT_EQ(0, VkKeyScanA('.'));
}

namespace {
std::atomic<int> g_ticks{0};
std::atomic<int> g_witnessTicks{0};
void tick(UINT_PTR, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
  if (user == 42) ++g_ticks;
  if (user == 43) ++g_witnessTicks;
}
}  // namespace

TEST(Multimedia, PeriodicTimerFiresOnItsThreadUntilKilled) {
  EXPECT_EQ(0u, timeSetEvent(5, 1, tick, 42, TIME_ONESHOT));
  EXPECT_EQ(MMSYSERR_INVALPARAM, timeKillEvent(0));
  UINT_PTR id = timeSetEvent(2, 1, tick, 42, TIME_PERIODIC);
  ASSERT_NE(0u, id);
  EXPECT_TRUE(test_support::waitUntil([] { return g_ticks >= 5; }));
  EXPECT_EQ(MMSYSERR_NOERROR, timeKillEvent(id));
  int after = g_ticks;
  // A second timer of the same period fires five times: the killed one had
  // as long to fire and did not.
  UINT_PTR witness = timeSetEvent(2, 1, tick, 43, TIME_PERIODIC);
  ASSERT_NE(0u, witness);
  EXPECT_TRUE(test_support::waitUntil([] { return g_witnessTicks >= 5; }));
  timeKillEvent(witness);
  EXPECT_EQ(after, g_ticks.load());
  // Delay 0: accepted, but the timer never fires and its thread ends.
  UINT_PTR silent = timeSetEvent(0, 1, tick, 7, TIME_PERIODIC);
  EXPECT_NE(0u, silent);
  timeKillEvent(silent);
  TIMECAPS caps;
  EXPECT_EQ(TIMERR_STRUCT, timeGetDevCaps(&caps, 4));
  EXPECT_EQ(TIMERR_NOERROR, timeGetDevCaps(&caps, sizeof caps));
  EXPECT_EQ(MMSYSERR_ERROR, midiOutShortMsg(nullptr, 0x90));  // no MIDI manager yet
  EXPECT_EQ(0u, midiOutGetNumDevs());
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
