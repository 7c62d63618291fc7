// Recording, synchronised start, external clock and echo; the facade's
// word formatters and its unloading.
#include "playback/tests/EngineFixture.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// The code fills the top byte and args the 24 bits below; a larger args would alter the code.
// Cmd(135, 1000 << 8) gives 0x8703E800.
DWORD Cmd(DWORD code, DWORD args) { return code << 24 | args; }

class RecordTest : public EngineTest {
 protected:
  LPCIRCULARBUFFER rec = nullptr;
  void SetUp() override {
    EngineTest::SetUp();
    rec = AllocCircularBuffer16(4096);
    MidiMessage16(Cmd(135, 1000 << 8), 0);  // 1 tick per ms
  }
  void TearDown() override {
    // Recording ends before its buffer is freed, since a message arriving in between would be
    // written to freed memory.
    StopRecord16();
    FreeCircularBuffer16(rec);
    EngineTest::TearDown();
  }
  // The engine gets its play buffer and flags first, then the recording starts. An endLog of -1
  // sets no end, and bit 0 of inputs stands for input 0.
  void Arm(WORD flags, LONG endLog, BOOL synchro, DWORD inputs = 0x1) {
    SetTimerData16(1, 0, 0, 10, 0, window, buf, flags, 0x1);
    ASSERT_TRUE(StartRecord16(1, window, buf, rec, -1, endLog, synchro, inputs));
  }
  // Drains rec, so a second call returns only what was recorded since the first.
  std::vector<std::pair<LONG, DWORD>> Recorded() {
    std::vector<std::pair<LONG, DWORD>> out;
    TIMEREVENT ev;
    while (GetEvent16(rec, &ev)) out.emplace_back(ev.dwTime, ev.dwMsgFwd);
    return out;
  }
};

}  // namespace

// Device stamps are in milliseconds and a tick is one millisecond: with the start at 5000, the
// message stamped 5250 is recorded at 250 and the Stop at 400.
TEST_F(RecordTest, SynchronisedStartWaitsForTheFirstMessageAndStampsItWithTheStart) {
  Arm(0, -1, TRUE);
  EXPECT_EQ(std::set<int>{0}, devices.startedInputs);
  EXPECT_EQ(0u, timerstatus16.bTimerOn);
  devices.Input(0, 0xF8, 4000);  // a clock message without external clock: ignored
  EXPECT_EQ(0u, timerstatus16.bTimerOn);
  devices.Input(0, 0x403C90, 5000);
  EXPECT_EQ(1u, timerstatus16.bTimerOn);
  devices.Input(0, 0x003C80, 5250);
  devices.Input(0, 0xFE, 5300);  // other system messages are not recorded
  devices.Input(0, 0xFC, 5400);  // a Stop is, even without external clock
  MidiMessage16(Cmd(158, 0x7F4090), 0);  // recorded like a played note
  auto r = Recorded();
  ASSERT_EQ(4u, r.size());
  EXPECT_EQ(std::make_pair(LONG(0), DWORD(0x403C90)), r[0]);
  EXPECT_EQ(std::make_pair(LONG(250), DWORD(0x003C80)), r[1]);
  EXPECT_EQ(std::make_pair(LONG(400), DWORD(0xFC)), r[2]);
  EXPECT_EQ(DWORD(0x7F4090), r[3].second);
  EXPECT_EQ(1, host.Count(WM_INPUTEVENT));  // one queued at a time
}

TEST_F(RecordTest, WithoutSynchronisedStartTheClockRunsAtOnce) {
  Arm(0, -1, FALSE);
  EXPECT_EQ(1u, timerstatus16.bTimerOn);
  EXPECT_TRUE(Recorded().empty());
}

// The second message comes 5200 - 5000 = 200 ticks after the start, past the end at 100, so a Stop
// at 100 is stored in its place.
TEST_F(RecordTest, MessageAfterTheEndBecomesAStopAtTheEnd) {
  Arm(0, 100, TRUE);
  devices.Input(0, 0x403C90, 5000);
  devices.Input(0, 0x003C80, 5200);
  auto r = Recorded();
  ASSERT_EQ(2u, r.size());
  EXPECT_EQ(std::make_pair(LONG(100), DWORD(0xFC)), r[1]);
}

// The channel is the low nibble of the status byte, counted from 0: the echo turns 0x90 into 0x93,
// while rec keeps 0x90.
TEST_F(RecordTest, EchoChannelChangesTheEchoNotTheRecording) {
  Arm(TIMERFLAG_ECHOTHRU, -1, TRUE);
  CMidiTimerDll::ChangeEchoDevChan(0, 3);
  devices.Input(0, 0x403C90, 5000);
  EXPECT_EQ(std::vector<DWORD>{0x403C93}, Internal());
  EXPECT_EQ(DWORD(0x403C90), Recorded().at(0).second);
}

TEST_F(RecordTest, ExternalClockStartsAtZeroAndEachClockPlaysTheBuffer) {
  TIMEREVENT a{0, 0x403C90, 0x403C90, 0, 0}, b{5000, 0x003C80, 0x003C80, 0, 0};
  PutEvent16(buf, &a);
  PutEvent16(buf, &b);
  Arm(TIMERFLAG_EXTERNCLOCK, -1, FALSE);
  EnableSound16(0x1);
  liExternClockTime = 777;
  devices.Input(0, 0xFA, 0);
  EXPECT_EQ(1u, bExternClockOn);
  EXPECT_EQ(0, liExternClockTime);
  devices.Input(0, 0xF8, 0);
  // The event at 5000 goes out with the first clock message although the clock has only reached
  // 10: its time does not hold it back here.
  EXPECT_EQ((std::vector<DWORD>{0x403C90, 0x003C80}), Internal());
  EXPECT_EQ(10, liExternClockTime);
  devices.Input(0, 0xFC, 0);
  EXPECT_EQ(0u, bExternClockOn);
}

// Echo and recording share input 0, which has one callback at a time. Recording replaces the
// echo's callback, and StopRecord16 puts it back.
TEST_F(RecordTest, StopRecordReopensTheEchoInputs) {
  ASSERT_EQ(1, StartEcho16(0x2, 0x1));  // input 0, internal output
  EXPECT_EQ(reinterpret_cast<DWORD_PTR>(&midiInputEchoHandler), devices.inputCallbacks.at(0));
  Arm(0, -1, TRUE);
  EXPECT_EQ(reinterpret_cast<DWORD_PTR>(&midiInputHandler), devices.inputCallbacks.at(0));
  devices.Input(0, 0x403C90, 5000);  // starts the clock and opens the outputs
  devices.Input(0, 0x003C80, 5100);  // echoed through the recording callback
  EXPECT_EQ(std::vector<DWORD>{0x003C80}, Internal());
  StopRecord16();
  EXPECT_EQ(reinterpret_cast<DWORD_PTR>(&midiInputEchoHandler), devices.inputCallbacks.at(0));
  EXPECT_EQ(1, StopEcho16());
  EXPECT_TRUE(devices.inputCallbacks.empty());
}

TEST(MidiTimerDll, WordFormatters) {
  // 130 is 0x82, and the -1 is cut to the 12 bits FFF so that it cannot spill into the code.
  EXPECT_EQ(0x82FFF005u, CMidiTimerDll::FormatMidiDevChanMessage(130, -1, 5));
  EXPECT_EQ(0x97029000u, CMidiTimerDll::FormatMidiMessage(151, 2, 9, 0));
  EXPECT_EQ(0x9C012035u, CMidiTimerDll::FromatChangeDevChanMessage(0x12, 0x35));
  EXPECT_EQ(0x85038000u, CMidiTimerDll::FormatMidiDeviceMessage(133, 3, 0x8000));
  EXPECT_EQ(0x89123456u, CMidiTimerDll::FormatMidiGeneralMessage(137, 0x123456));
  EXPECT_EQ(0x92004100u, CMidiTimerDll::FormatFlagsMessage(146, 0x41));
}

TEST_F(EngineTest, ChangeTimerFlagsTouchesOnlyTheMaskedFlags) {
  SetTimerData16(1, 0, 0, 0, 0, window, buf, TIMERFLAG_EXTERNCLOCK | TIMERFLAG_CLICKBEAT, 1);
  // Mask 6 covers both click flags and value 2 sets only the measure click, so the beat click goes
  // off and the external clock flag, outside the mask, stays.
  CMidiTimerDll::ChangeTimerFlags(6, 2);
  EXPECT_EQ(TIMERFLAG_EXTERNCLOCK | TIMERFLAG_CLICKSTAVE, timerstatus16.wFlags);
  EXPECT_EQ(1u, bMetrOn);
  EXPECT_EQ(1u, bExternClock);
}

// Fault mended: unloading removed the lock while the timer and input
// threads could still run the engine.
TEST_F(RecordTest, UnloadStopsTimerRecordingAndEchoBeforeTheLockGoes) {
  Arm(0, -1, FALSE);
  const UINT_PTR timer = timerstatus16.hTimer;
  ASSERT_NE(0u, timer);
  EXPECT_FALSE(CMidiTimerDll::UnloadDLL(nullptr));  // the engine never agrees to be freed
  EXPECT_EQ(nullptr, CMidiTimerDll::sm_section);
  EXPECT_EQ(std::vector<UINT_PTR>{timer}, host.killed);
  EXPECT_EQ(0u, timerstatus16.bRecording);
  EXPECT_TRUE(devices.inputCallbacks.empty());
  EXPECT_TRUE(devices.open.empty());
  ASSERT_TRUE(CMidiTimerDll::LoadDLL(nullptr, window));  // for the fixture's own unloading
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
