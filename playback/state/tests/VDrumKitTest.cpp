// The virtual drum kit: its single instance; the default keys as a table and
// the settings saved and loaded through the preferences; during a drum-kit
// take the keys reach the engine's recording as notes on channel 10, once
// per press, the space bar and other modes left alone; in audition mode the
// dialog's key presses sound on the default drum channel of the built-in
// synthesiser.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "framework/foundation/WinMessage.h"
#include "framework/foundation/Win32Keyboard.h"
#include "playback/state/CMidiInstrumentManager.h"
#include "playback/state/CVDrumKit.h"
#include "playback/tests/EngineFixture.h"
#include "services/ApplicationProperties.h"
#include "services/CGProperties.h"
#include "services/IPropertiesOwner.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

WORD KeyOf(char c) { return WORD(VkKeyScanA(c)); }

class VDrumKitTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    BuildApplicationHiddenProperties(&m_owner, CString());
    g_Properties.SetOwner(&m_owner);
    rec = AllocCircularBuffer16(4096);
    MidiMessage16(DWORD(135) << 24 | 1000 << 8, 0);  // 1 tick per ms
    std::vector<CMidiOutDev> outputs{CMidiOutDev(-1), CMidiOutDev(0)};
    manager = std::make_unique<CMidiInstrumentManager>(outputs, std::vector<CMidiInpDev>{}, 1, 0);
  }
  void TearDown() override {
    CVDrumKit::DeleteInstance();
    manager.reset();
    StopRecord16();
    FreeCircularBuffer16(rec);
    g_Properties.SetOwner(nullptr);
    EngineTest::TearDown();
  }
  void Arm() {
    SetTimerData16(1, 0, 0, 10, 0, window, buf, 0, 0x1);
    ASSERT_TRUE(StartRecord16(1, window, buf, rec, -1, -1, FALSE, 0x1));
  }
  std::vector<DWORD> Recorded() {
    std::vector<DWORD> out;
    TIMEREVENT ev;
    while (GetEvent16(rec, &ev)) out.push_back(ev.dwMsgFwd);
    return out;
  }
  static bool Key(CVDrumKit& kit, UINT message, UINT vk, bool repeat = false) {
    MSG msg{nullptr, message, WPARAM(vk), LPARAM(1 | (repeat ? 0x40000000 : 0)), 0, {0, 0}};
    return kit.PreTranslateMessage(&msg);
  }

  IPropertiesOwner m_owner;
  LPCIRCULARBUFFER rec = nullptr;
  std::unique_ptr<CMidiInstrumentManager> manager;
};

}  // namespace

TEST_F(VDrumKitTest, OneKitIsTheInstanceUntilItGoes) {
  CVDrumKit* first = CVDrumKit::GetInstance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(CVDrumKit::GetInstance(), first);

  // A kit made directly takes over; the older one leaving does not clear it.
  auto* second = new CVDrumKit;
  EXPECT_EQ(CVDrumKit::GetInstance(), second);
  delete first;
  EXPECT_EQ(CVDrumKit::GetInstance(), second);

  CVDrumKit::DeleteInstance();
  CVDrumKit::DeleteInstance();  // nothing left to delete
  CVDrumKit* fresh = CVDrumKit::GetInstance();
  EXPECT_NE(fresh, nullptr);
  CVDrumKit::DeleteInstance();
}

TEST_F(VDrumKitTest, TheDefaultKeysAndTheSettingsKeptInThePreferences) {
  const struct {
    int note;
    char key;  // 0: none
  } table[] = {{35, 'z'}, {36, 'x'}, {38, 'c'}, {40, 'v'}, {41, 'a'}, {42, 'n'}, {44, 'm'}, {45, 's'},
               {46, ','}, {48, 'd'}, {49, 'j'}, {51, 'h'}, {54, 'b'}, {63, 'g'}, {64, 'f'}, {81, 'k'},
               {0, 0},    {34, 0},   {37, 0},   {82, 0},   {127, 0}};
  CVDrumKit kit;  // loaded from the default preferences
  EXPECT_EQ(kit.m_keyMap.GetCount(), 16);
  for (const auto& row : table) {
    SCOPED_TRACE(row.note);
    const WORD key = row.key != 0 ? KeyOf(row.key) : 0;
    EXPECT_EQ(CVDrumKit::GetDefKeyForDrum(row.note), key);
    if (key == 0) continue;
    BYTE note = 0;
    ASSERT_TRUE(kit.m_keyMap.Lookup(key, note));
    EXPECT_EQ(note, row.note);
  }

  // One assignment moved, one with Control, one removed: saved and loaded.
  kit.m_keyMap.RemoveKey(KeyOf('z'));
  kit.m_keyMap.SetAt(KeyOf('q'), 35);
  kit.m_keyMap.RemoveKey(KeyOf('k'));
  kit.m_keyMap.SetAt(WORD(KeyOf('k') | CVDrumKit::kControlBit), 81);
  kit.m_keyMap.RemoveKey(KeyOf('f'));
  kit.SaveSettings();
  EXPECT_EQ(g_Properties->GetHiddenPropertyValue_dword(1301 + 35), KeyOf('q'));
  EXPECT_EQ(g_Properties->GetHiddenPropertyValue_dword(1301 + 81), DWORD(KeyOf('k') | 0x8000));
  EXPECT_EQ(g_Properties->GetHiddenPropertyValue_dword(1301 + 64), 0u);
  CVDrumKit loaded;
  EXPECT_EQ(loaded.m_keyMap.GetCount(), 15);
  BYTE note = 0;
  EXPECT_FALSE(loaded.m_keyMap.Lookup(KeyOf('z'), note));
  EXPECT_TRUE(loaded.m_keyMap.Lookup(KeyOf('q'), note) && note == 35);

  // Every assignment removed: all preferences 0, and an empty map read back.
  loaded.m_keyMap.RemoveAll();
  loaded.SaveSettings();
  for (UINT n = 0; n < 128; ++n) EXPECT_EQ(g_Properties->GetHiddenPropertyValue_dword(1301 + n), 0u) << n;
  CVDrumKit empty;
  EXPECT_EQ(empty.m_keyMap.GetCount(), 0);
  empty.MakeDefSettings();
  EXPECT_EQ(empty.m_keyMap.GetCount(), 16);
}

TEST_F(VDrumKitTest, DuringATakeEachPressIsRecordedOnceOnChannelTen) {
  CVDrumKit kit;
  Arm();
  EXPECT_FALSE(Key(kit, 256, KeyOf('z'))) << "off: nothing taken";
  kit.Start(CVDrumKit::kRecording);
  EXPECT_TRUE(Key(kit, 256, KeyOf('z')));
  EXPECT_TRUE(Key(kit, 256, KeyOf('z'), true)) << "an auto-repeat is taken but adds no note";
  EXPECT_TRUE(Key(kit, 257, KeyOf('z')));
  EXPECT_FALSE(Key(kit, 256, 32)) << "the space bar is never taken";
  EXPECT_TRUE(Key(kit, 256, KeyOf('w'))) << "a key without a drum is taken and plays nothing";
  // Note 35 (0x23) at velocity 85 (0x55) on channel 10, then its end.
  EXPECT_EQ(Recorded(), (std::vector<DWORD>{0x552399, 0x552389}));
  kit.Stop();
  EXPECT_FALSE(Key(kit, 256, KeyOf('z')));

  kit.Start(CVDrumKit::kAudition);
  EXPECT_FALSE(Key(kit, 256, KeyOf('z'))) << "audition takes no key itself";
  EXPECT_TRUE(Recorded().empty());
}

TEST_F(VDrumKitTest, TheDialogsKeysSoundOnTheDefaultDrumChannel) {
  CVDrumKit kit;
  kit.Start(CVDrumKit::kAudition);
  ClearSent();
  kit.OnKeyDown(KeyOf('c'), 1, 0);
  kit.OnKeyDown(KeyOf('c'), 1, 0x4000);  // auto-repeat
  kit.OnKeyUp(KeyOf('c'), 1, 0);
  std::vector<DWORD> notes;
  for (DWORD word : Internal())
    if ((word & 0xE0) == 0x80) notes.push_back(word & 0xFFFFFF);
  // The acoustic snare (38 = 0x26) on channel 10 of the built-in synthesiser.
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0], 0x552699u);
  EXPECT_EQ(notes[1] & 0xFFF0, 0x2680u);
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
