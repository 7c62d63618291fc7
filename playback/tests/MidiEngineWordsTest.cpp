// Buffered MIDI words through the slots, every command word, the output
// slots and device wrappers, and the overflow and range cases.
#include <functional>

#include "playback/tests/EngineFixture.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// Arguments must fit in 24 bits, since a higher bit would change the code. Many commands take
// their value from bit 8 up: Cmd(136, 192 << 8) gives 0x8800C000.
DWORD Cmd(DWORD code, DWORD args) { return code << 24 | args; }

// Each devchan (slot * 16 + channel) has a bit set of 32 notes to a word: note 60 is bit 28 of
// word 1. The note must lie in 0 to 127, or the index leaves the set.
bool Sounds(int devchan, int note) { return ChanNotesOn[devchan][note / 32] & (1u << (note % 32)); }

}  // namespace

// A buffered word played by the timer procedure, with the sound on.
class BufferedWordTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    EnableSound16(0x3);  // slots 0 (internal) and 1 (device 0)
    // Forgets whatever enabling the sound sent, so that the tests compare only the words they
    // cause themselves.
    ClearSent();
  }
};

// A buffered word holds, from the top byte down, slot, velocity, note and status. Transposition
// adds the global and channel values: 60 + 3 + 2 = 65, or 0x41. Velocity scaling rounds down: 50
// percent of 127 gives 63, or 0x3F. A muted note is still tracked, whereas a dropped one leaves no
// trace.
TEST_F(BufferedWordTest, TranspositionVelocityFiltersAndTracking) {
  struct Case {
    const char* what;
    std::function<void()> setup;
    DWORD word;
    std::vector<DWORD> sent;  // to the internal device
    int tracked;              // note tracked as sounding on devchan 0, or -1
  } cases[] = {
      {"note number 0 is neither sent nor tracked", [] {}, 0x00400090, {}, -1},
      {"global +2 and channel -2 cancel", [] { GlobTrans = 2; ChanTrans[0] = -2; }, 0x00403C90, {0x00403C90}, 60},
      {"a sum of 5 sounds and tracks 65", [] { GlobTrans = 3; ChanTrans[0] = 2; }, 0x00403C90, {0x00404190}, 65},
      {"50 percent of velocity 100", [] { DevVol[0].lVelPercent = 50; }, 0x00643C90, {0x00323C90}, 60},
      {"50 percent of velocity 127", [] { DevVol[0].lVelPercent = 50; }, 0x007F3C90, {0x003F3C90}, 60},
      {"mute sends nothing but tracks", [] { ChanFlags[0] = 0x80; }, 0x00403C90, {}, 60},
      {"filter 1 drops program changes", [] { ChanFlags[0] = 0x01; }, 0x000005C0, {}, -1},
      {"filter 2 drops controller 7", [] { ChanFlags[0] = 0x02; }, 0x006407B0, {}, -1},
      {"filter 2 keeps controller 10", [] { ChanFlags[0] = 0x02; }, 0x00400AB0, {0x00400AB0}, -1},
      {"filter 4 drops controller 10", [] { ChanFlags[0] = 0x04; }, 0x00400AB0, {}, -1},
      {"velocity 0 note on counts as sounding", [] {}, 0x00003C90, {0x00003C90}, 60},
      // Faults mended: a note moved outside 0-127 and a slot beyond 31.
      {"transposed above 127 is dropped", [] { GlobTrans = 5; }, 0x00407D90, {}, -1},
      {"transposed below 0 is dropped", [] { GlobTrans = -5; }, 0x00400290, {}, -1},
      {"a data byte above 127 as note is dropped", [] {}, 0x0040C890, {}, -1},
      {"slot 40 is dropped", [] {}, 0x28403C90, {}, -1},
  };
  for (const Case& c : cases) {
    // Clears the transpositions, filters, scaling and tracked notes of the case before. It has to
    // run ahead of setup, or it would wipe the values the case depends on.
    InitializeDll16(window);
    EnableSound16(0x3);
    ClearSent();
    c.setup();
    MidiEnginePlayBufferedWord(c.word);
    EXPECT_EQ(c.sent, Internal()) << c.what;
    // The loop keeps the highest note found; the count in ChanNumOn then shows that no second note
    // is held as sounding.
    int tracked = -1;
    for (int n = 0; n < 128; ++n)
      if (Sounds(0, n)) tracked = n;
    EXPECT_EQ(c.tracked, tracked) << c.what;
    EXPECT_EQ(c.tracked < 0 ? 0 : 1, ChanNumOn[0]) << c.what;
  }
}

TEST_F(BufferedWordTest, SlotBitsPickTheDeviceAndNoteOffsUntrack) {
  MidiEnginePlayBufferedWord(0x01403C91);  // slot 1 = device 0, channel 2
  MidiEnginePlayBufferedWord(0x01003C81);
  EXPECT_EQ((std::vector<DWORD>{0x01403C91, 0x01003C81}), devices.Sent(0));
  // Slot 1, channel nibble 1 is devchan 1 * 16 + 1 = 17.
  EXPECT_EQ(0, ChanNumOn[17]);
}

TEST_F(BufferedWordTest, DisablingSoundEndsEverySoundingNoteOnceThenResetsControllers) {
  MidiEnginePlayBufferedWord(0x00403C90);
  MidiEnginePlayBufferedWord(0x00403090);
  MidiEnginePlayBufferedWord(0x00403C90);  // the same note again: one note off
  MidiEnginePlayBufferedWord(0x01404095);  // device 0, channel 6
  ClearSent();
  DisableSound16();
  std::vector<DWORD> internal = Internal(), device0 = devices.Sent(0);
  // Each of the 16 channels gets three controller words, and the two notes sounding on the
  // internal device add one note off each: 50 words.
  ASSERT_EQ(16u * 3 + 2, internal.size());
  // Per channel the order is controller 64 with value 0 (pedal up), the note offs by rising note
  // number, then controllers 120 and 123. Note 0x30 therefore ends before 0x3C, though it was
  // played later.
  EXPECT_EQ((std::vector<DWORD>{0x40B0, 0x3080, 0x3C80, 0x78B0, 0x7BB0}),
            std::vector<DWORD>(internal.begin(), internal.begin() + 5));
  // Channels 1 to 5 have no notes and take three words each, so channel 6 begins at index 15 with
  // its pedal word and its note off follows at 16.
  EXPECT_EQ(0x4085u, device0[5 * 3 + 1]);
  EXPECT_TRUE(devices.open.empty());
  EXPECT_EQ(0u, timerstatus16.bSoundOn);
  EXPECT_EQ(0u, timerstatus16.dwDevMask);
}

TEST_F(EngineTest, ImmediateWordEnablesItsSlotAndAllSlotsWordReachesEveryOpenOne) {
  EnableSound16(0x1);
  MidiMessage16(0x01003C90, 0);  // slot 1 is outside the mask: enabled first
  EXPECT_EQ(0x3u, timerstatus16.dwDevMask);
  EXPECT_EQ(std::vector<DWORD>{0x003C90}, devices.Sent(0));
  // Slot byte 0x7F addresses all open slots. Device 0 then holds two words, the earlier note and
  // this one.
  MidiMessage16(0x7F0000B0 | 123 << 8, 0);
  EXPECT_EQ(std::vector<DWORD>{0x7BB0}, Internal());
  EXPECT_EQ(2u, devices.Sent(0).size());
}

TEST_F(EngineTest, EnableSoundClosesEverySlotOutsideTheMask) {
  // Bit n of the mask is slot n: bit 0 is the internal device, -1, and bit n above it is system
  // device n - 1.
  EnableSound16(0x7);
  EXPECT_EQ((std::set<int>{-1, 0, 1}), devices.open);
  EXPECT_EQ(3, timerstatus16.wNumOutDevs);
  EnableSound16(0x1);
  EXPECT_EQ(std::set<int>{-1}, devices.open);
  EXPECT_EQ(1, timerstatus16.wNumOutDevs);
  // A refused device volume turns into velocity scaling; full volume: none.
  EXPECT_EQ(-1, DevVol[0].lVelPercent);
}

// The rows run in order on one engine without a reset, and later ones build on earlier ones: 134
// clears what 129, 130 and 133 set, and the tempo rows need the 96 ticks set by 136. Rates are per
// whole note: 4 * 500000 us is 2 seconds, so 96 ticks give 48 per second. In 3/8 a measure has 3 *
// 96 / 8 = 36 ticks. Moving or inserting a row can change what the rows after it should expect.
TEST_F(EngineTest, CommandWords) {
  struct Case {
    const char* what;
    DWORD word;
    // Second argument of MidiMessage16. Its meaning depends on the command: for 154 it is the mask
    // of slots to enable, for a tempo word the time of the change.
    LONG arg;
    std::function<bool()> holds;
  } cases[] = {
      {"129 channel filter", CMidiTimerDll::FormatMidiDevChanMessage(129, 0x12, 0x85), 0, [] { return ChanFlags[0x12] == 0x85; }},
      {"130 global transposition", CMidiTimerDll::FormatMidiDevChanMessage(130, -1, 5), 0, [] { return GlobTrans == 5; }},
      {"130 channel transposition", CMidiTimerDll::FormatMidiDevChanMessage(130, 0x21, 0xFE), 0, [] { return ChanTrans[0x21] == -2; }},
      {"131 left volume becomes a percentage", CMidiTimerDll::FormatMidiDeviceMessage(131, 0, 32768), 0,
       [] { return DevVol[0].wLeft == 32768 && DevVol[0].lVelPercent == -1; }},
      {"132 right volume", CMidiTimerDll::FormatMidiDeviceMessage(132, 0, 0x7FFF), 0,
       [] { return DevVol[0].wRight == 0x7FFF && DevVol[0].lVelPercent == 50; }},
      {"133 velocity percentage", CMidiTimerDll::FormatMidiDeviceMessage(133, 3, 70), 0, [] { return DevVol[3].lVelPercent == 70; }},
      {"134 resets the tables", Cmd(134, 0), 0,
       [] { return ChanFlags[0x12] == 0 && ChanTrans[0x21] == 0 && GlobTrans == 0 && DevVol[3].lVelPercent == -1; }},
      {"136 ticks per note", Cmd(136, 192 << 8), 0, [] { return wTicksPerNote == 192 && isSMPTE == 0; }},
      {"135 ticks per second, fixed", Cmd(135, 100 << 8 | 1), 0, [] { return wTicksPerSecond == 100 && isSMPTE == 1; }},
      {"136 back to per note", Cmd(136, 96 << 8), 0, [] { return isSMPTE == 0; }},
      {"137 tempo 500000 at 96 per note", Cmd(137, 500000), 0, [] { return wTicksPerSecond == 48 && dwMicrosPerNote == 2000000; }},
      {"137 fermata 2 halves the rate", Cmd(137, 2), 0, [] { return wTicksPerSecond == 24 && dwFermata == 2; }},
      {"137 fermata 0 restores it", Cmd(137, 0), 0, [] { return wTicksPerSecond == 48 && dwFermata == 1; }},
      {"157 tempo scale 2/1 doubles the rate", Cmd(157, 2 << 12 | 1), 0, [] { return wTicksPerSecond == 96; }},
      {"157 scale 0/0 counts as 1/1", Cmd(157, 0), 0, [] { return wTicksPerSecond == 48 && dwTempoMul == 1; }},
      {"147 3/8 at 96 per note", Cmd(147, 3 << 16 | 3 << 8), 10, [] { return wTicksPerStave == 36 && wTimeSignDenom == 8; }},
      {"138 metronome slot", Cmd(138, 3 << 8), 0, [] { return nMetrDevice == 3; }},
      {"139 metronome channel", Cmd(139, 2 << 8), 0, [] { return bMetrChannel == 2 && (dwHiHat & 0xFF) == 0x92; }},
      {"140 primary volume", Cmd(140, 100 << 8), 0, [] { return dwHiHat >> 16 == 100; }},
      {"141 secondary volume", Cmd(141, 50 << 8), 0, [] { return dwLoHat >> 16 == 50; }},
      {"142 primary pitch", Cmd(142, 76 << 8), 0, [] { return ((dwHiHat >> 8) & 0xFF) == 76 && ((dwHiOff >> 8) & 0xFF) == 76; }},
      {"143 secondary pitch", Cmd(143, 77 << 8), 0, [] { return ((dwLoOff >> 8) & 0xFF) == 77; }},
      {"144 lead-in", Cmd(144, 1 << 8), 0, [] { return bMetrLeadIn == 1; }},
      {"145/146 flags under a mask", Cmd(145, 0x41 << 8), 0, [] { return true; }},
      {"146 sets masked flags only", Cmd(146, 0x47 << 8), 0,
       [] { return timerstatus16.wFlags == 0x41 && bExternClock == 1 && timerstatus16.bEchoThru == 1 && bMetrOn == 0; }},
      {"150 locate", Cmd(150, 480), 0, [] { return liTimePrev == 0 && tGetTime() - liTimePlayOffset == LOG_TO_STAMP(480); }},
      {"151 echo slot and channel", CMidiTimerDll::FormatMidiMessage(151, 2, 9, 0), 0, [] { return bEchoDev == 2 && bEchoChan == 9; }},
      {"152 clears the filters", Cmd(152, 0), 0, [] { return ChanFlags[0x12] == 0 && bSkipTempo == 0; }},
      {"154 enables a mask", Cmd(154, 0), 0x3, [] { return timerstatus16.dwDevMask == 0x3 && timerstatus16.bSoundOn; }},
      {"155 disables", Cmd(155, 0), 0, [] { return !timerstatus16.bSoundOn && timerstatus16.hMidiOut[0] == nullptr; }},
      {"153 with sound off stays off", Cmd(153, 0), 0x1, [] { return !timerstatus16.bSoundOn; }},
      {"148 nothing", Cmd(148, 0xFFFFFF), 0, [] { return true; }},
      {"code 160 nothing", Cmd(160, 0), 0, [] { return true; }},
  };
  EnableSound16(0x1);  // the internal device refuses volume: velocity scaling
  for (const Case& c : cases) {
    MidiMessage16(c.word, c.arg);
    EXPECT_TRUE(c.holds()) << c.what;
  }
}

// Each word posts a pair, first its time and then its value, so two words make four messages. The
// wParam of the value tells them apart: 256 for a tempo, 512 for a time signature.
TEST_F(EngineTest, TimedTempoAndSignatureWordsPostTheirTimeAndValue) {
  MidiMessage16(Cmd(137, 500000), 96);
  MidiMessage16(Cmd(147, 3 << 16 | 2 << 8), 192);
  ASSERT_EQ(4u, host.posted.size());
  EXPECT_EQ(WM_EVENTTIME, host.posted[0].message);
  EXPECT_EQ(96, host.posted[0].lParam);
  EXPECT_EQ(WM_EVENTDATA, host.posted[1].message);
  EXPECT_EQ(256u, host.posted[1].wParam);
  EXPECT_EQ(500000, host.posted[1].lParam);
  EXPECT_EQ(512u, host.posted[3].wParam);
  EXPECT_EQ(LPARAM(3 << 16 | 2 << 8), host.posted[3].lParam);
}

TEST_F(EngineTest, ImmediateTempoSilencesLaterTimedTempoUntilReset) {
  // A time of -1 marks the tempo as immediate. From then on timed tempo words neither post nor
  // change the rate, until command 152 lifts this.
  MidiMessage16(Cmd(137, 250000), -1);
  EXPECT_TRUE(host.posted.empty());
  EXPECT_EQ(96, wTicksPerSecond);  // 96 per note at 1 000 000 us per note
  MidiMessage16(Cmd(137, 500000), 96);
  EXPECT_TRUE(host.posted.empty());
  EXPECT_EQ(96, wTicksPerSecond);
  MidiMessage16(Cmd(152, 0), 0);
  MidiMessage16(Cmd(137, 500000), 96);
  EXPECT_EQ(2u, host.posted.size());
  EXPECT_EQ(48, wTicksPerSecond);
}

TEST_F(EngineTest, RerouteMovesBufferedMidiWordsButNoCommandsOrMarkers) {
  // The reroute works on the buffer the engine is playing; no timer is started here, so the test
  // sets it by hand.
  timerstatus16.lpPlayBuf = buf;
  Put(0, 0x00403C90);                     // slot 0 channel 1
  Put(1, 0x00403C91);                     // another channel: stays
  Put(2, kMidiMarkerWord);                // matches slot 0 channel 1 by its bits
  Put(3, 0x82000000 | 0xFFF000);          // a command word whose bits look like slot 2
  Put(4, 0x02003C80);                     // slot 2 channel 1 (would match from = 0x20)
  // Moves devchan 0x00 to 0x35, which is slot 3 and channel nibble 5: 0x00403C90 becomes
  // 0x03403C95, with note and velocity kept.
  MidiMessage16(CMidiTimerDll::FromatChangeDevChanMessage(0x00, 0x35), 0);
  TIMEREVENT ev;
  std::vector<DWORD> words;
  while (GetEvent16(buf, &ev)) words.push_back(ev.dwMsgFwd);
  EXPECT_EQ((std::vector<DWORD>{0x03403C95, 0x00403C91, kMidiMarkerWord, 0x82FFF000, 0x02003C80}), words);
}

// Faults mended: 32-bit products of ticks and milliseconds overflowed about
// 18.6 minutes after a tempo change at 960 ticks per quarter.
TEST_F(EngineTest, ClockConversionsHoldForHoursAtDivision960) {
  // 3840 ticks per whole note are 960 per quarter. At 500000 us per quarter a whole note lasts 2
  // seconds, hence 1920 ticks per second.
  MidiMessage16(Cmd(136, 3840 << 8), 0);
  MidiMessage16(Cmd(137, 500000), -1);
  ASSERT_EQ(1920, wTicksPerSecond);
  // 18 and 19 minutes lie on either side of the 32-bit limit: 1140000 ms * 1920 is 2188800000,
  // above 2147483647. A minute is exactly 115200 ticks, so the way back must return the same
  // milliseconds without rounding.
  for (int minutes : {1, 18, 19, 20, 60, 240}) {
    const LONG ms = minutes * 60000;
    const LONG ticks = LONG(int64_t(ms) * 1920 / 1000);
    EXPECT_EQ(ticks, STAMP_TO_LOG(ms)) << minutes;
    EXPECT_EQ(ms, LOG_TO_STAMP(ticks)) << minutes;
    EXPECT_EQ(ms, DELTA_LOG_TO_STAMP(ticks)) << minutes;
    EXPECT_EQ(ticks, DELTA_STAMP_TO_LOG(ms)) << minutes;
  }
}

// Faults mended: commands whose arguments index beyond the tables, and
// rates that would divide by zero, are ignored.
TEST_F(EngineTest, OutOfRangeCommandsAreIgnored) {
  struct Case {
    const char* what;
    DWORD word;
  } cases[] = {
      {"filter for devchan 600", CMidiTimerDll::FormatMidiDevChanMessage(129, 600, 0x80)},
      {"transposition for devchan 2000", CMidiTimerDll::FormatMidiDevChanMessage(130, 2000, 3)},
      {"left volume of slot 40", CMidiTimerDll::FormatMidiDeviceMessage(131, 40, 1)},
      {"right volume of slot 40", CMidiTimerDll::FormatMidiDeviceMessage(132, 40, 1)},
      {"percentage of slot 40", CMidiTimerDll::FormatMidiDeviceMessage(133, 40, 1)},
      {"echo slot 40", CMidiTimerDll::FormatMidiMessage(151, 40, 1, 0)},
      {"0 ticks per second", Cmd(135, 0)},
      {"numerator 0", Cmd(147, 0 << 16 | 2 << 8)},
      {"denominator 2^16", Cmd(147, 3 << 16 | 16 << 8)},
  };
  // There is no reset between the cases: an ignored word leaves the defaults standing, so one that
  // took effect would show at once.
  for (const Case& c : cases) {
    MidiMessage16(c.word, 0);
    EXPECT_EQ(96, wTicksPerSecond) << c.what;
    EXPECT_EQ(4, wTimeSignNumer) << c.what;
    EXPECT_EQ(4, wTimeSignDenom) << c.what;
    EXPECT_EQ(0xFF, bEchoDev) << c.what;
  }
  // The last entries of the tables, 32 slots and 32 * 16 = 512 devchans, must be untouched too: an
  // index too large may not be cut down to the last entry.
  EXPECT_EQ(-1, DevVol[31].lVelPercent);
  EXPECT_EQ(0, ChanFlags[511]);
  EXPECT_EQ(0, ChanTrans[511]);
}

TEST_F(EngineTest, CustomOutputsComeBeforeTheSystemDevices) {
  // Static because the hooks are plain function pointers: a lambda that captured a local variable
  // could not be converted to one.
  static std::vector<std::pair<int, DWORD>> customSent;
  RegisterCustomMidiOutGetNumDevsProc16([]() -> UINT { return 2; });
  // The handle is the id plus 50, so the 51 found in customSent shows that the hook was opened
  // with id 1.
  RegisterCustomMidiOutOpenProc16([](LPHMIDIOUT h, UINT id, DWORD_PTR, DWORD_PTR, DWORD) -> MMRESULT {
    *h = reinterpret_cast<HMIDIOUT>(intptr_t(id + 50));
    return 0;
  });
  RegisterCustomMidiOutShortMsgProc16([](HMIDIOUT h, DWORD w) -> MMRESULT {
    customSent.emplace_back(int(reinterpret_cast<intptr_t>(h)), w);
    return 0;
  });
  devices.outputs = 3;
  EXPECT_EQ(5u, MidiOutGetNumDevs16());
  HMIDIOUT custom = nullptr, system = nullptr, internal = nullptr;
  ASSERT_EQ(0u, MidiOutOpen16(&custom, 1, 0, 0, 0));
  ASSERT_EQ(0u, MidiOutOpen16(&system, 2, 0, 0, 0));
  ASSERT_EQ(0u, MidiOutOpen16(&internal, UINT(-1), 0, 0, 0));
  // With two custom outputs, ids 0 and 1 go to the hooks and id n from 2 on is system device n -
  // 2. The custom output is missing here because it never reaches the system devices.
  EXPECT_EQ((std::set<int>{-1, 0}), devices.open);  // id 2 is system device 0
  MidiOutShortMsg16(custom, 0x90);
  EXPECT_EQ((std::vector<std::pair<int, DWORD>>{{51, 0x90}}), customSent);
  EXPECT_EQ(MMSYSERR_INVALHANDLE, MidiOutClose16(custom));  // no close hook registered
  EXPECT_EQ(0u, MidiOutClose16(system));
  EXPECT_EQ(0u, MidiOutClose16(internal));
  EXPECT_EQ(MMSYSERR_INVALHANDLE, MidiOutShortMsg16(nullptr, 0x90));
  MIDIOUTCAPSA caps;
  // Id 3 is system device 3 - 2 = 1, hence Port 1. Valid ids end at 4, so 7 is refused.
  EXPECT_EQ(0u, MidiOutGetDevCapsA16(3, &caps, sizeof caps));
  EXPECT_STREQ("Port 1", caps.szPname);
  EXPECT_EQ(MMSYSERR_BADDEVICEID, MidiOutGetDevCapsA16(7, &caps, sizeof caps));
  RegisterCustomMidiOutOpenProc16(nullptr);
  RegisterCustomMidiOutShortMsgProc16(nullptr);
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
