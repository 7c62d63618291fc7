// Starting a recording take through the engine, the input echo and the
// metronome, from the recording settings of the application's hidden
// settings; and the instrument manager's device settings command and
// channel colours from the application's settings.
//
// This machine has no MIDI input hardware: the engine's input side is
// driven directly, as the receive thread of an input port would drive it
// (FakeDevices::Input).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "midi/model/CMidiNote.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiSystem.h"
#include "midi/model/CMidiTrack.h"
#include "midi/model/tests/MidiTestSupport.h"
#include "playback/state/CMidiInstrumentManager.h"
#include "playback/state/CMidiRecState.h"
#include "playback/state/tests/PlaybackFixture.h"
#include "services/ApplicationProperties.h"
#include "services/CGProperties.h"
#include "services/IPropertiesOwner.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

const DWORD kNoteOn = 0x90 | 60 << 8 | 100 << 16;
const DWORD kMidiStop = 0xFC;

// The application's settings with their defaults, and a manager over the
// built-in synthesiser and two input ports, the first of them chosen.
class RecordingStartTest : public PlaybackTest {
 protected:
  void SetUp() override {
    PlaybackTest::SetUp();
    BuildApplicationProperties(&settings);
    BuildApplicationHiddenProperties(&settings, CString(""));
    g_Properties.SetOwner(&settings);
    manager = std::make_unique<CMidiInstrumentManager>(std::vector<CMidiOutDev>{CMidiOutDev(-1)},
                                                       std::vector<CMidiInpDev>{CMidiInpDev(0), CMidiInpDev(1)}, 1,
                                                       kFirstInput);
    // One bar of 480 ticks at 100 quarters a minute: a beat lasts 600 ms.
    model = std::make_unique<MidiFixture>();
    track = new CMidiTrack(model->midi.GenID(), model->part, false);
    model->part->AppendTrack(track);
    for (int i = 0; i < 4; ++i) model->part->AppendNewSystem(true);
    // A note through the four bars, so that playback runs.
    model->Bar(0)->GetMeasureByTrack(track)->InsertEvent(new CMidiNote(model->midi.GenID(), 72, 90, 0, 1920));
    model->midi.UpdateDefaultTempoEvent();
  }
  void TearDown() override {
    playback->Stop();
    playback->SetState(nullptr);
    model.reset();
    manager.reset();
    CMidiInstrumentManager::s_pRunDeviceDialog = nullptr;
    g_Properties.SetOwner(nullptr);
    PlaybackTest::TearDown();
  }

  CMidiState* Arm() {
    auto* state = dynamic_cast<CMidiState*>(model->midi.CreateState(true));
    state->GetRecState()->SetRecordingTrack(track);
    return state;
  }
  // Each click of the metronome (channel 10, pitch 42) as "velocity@ms",
  // the time counted from the first click.
  static std::vector<std::string> Clicks(const std::vector<Sounded>& sounded) {
    std::vector<std::string> out;
    DWORD first = 0;
    for (const Sounded& s : sounded)
      if ((s.word & 0xFF) == 0x99 && ((s.word >> 8) & 0x7F) == 42 && ((s.word >> 16) & 0x7F) != 0) {
        if (out.empty()) first = s.ms;
        out.push_back(std::to_string((s.word >> 16) & 0x7F) + "@" + std::to_string(s.ms - first));
      }
    return out;
  }

  static constexpr DWORD kFirstInput = 0x2;  // bit id + 1
  IPropertiesOwner settings;
  std::unique_ptr<CMidiInstrumentManager> manager;
  std::unique_ptr<MidiFixture> model;
  CMidiTrack* track = nullptr;
};

}  // namespace

TEST_F(RecordingStartTest, TheTimerFlagsFollowTheExternalTimerAndTheMetronomeSettings) {
  struct Case {
    bool external, metronome, primary, secondary;
    WORD flags;
  } cases[] = {
      {false, true, true, true, 0x6},   {true, true, true, true, 0x7},  {false, true, true, false, 0x2},
      {false, true, false, true, 0x4},  {false, false, true, true, 0x0}, {true, false, true, true, 0x1},
  };
  for (const Case& c : cases) {
    CMidiRecState::SetExternalTimer(c.external);
    CMidiRecState::SetMetronome(c.metronome);
    CMidiRecState::SetMetronomePrimary(c.primary);
    CMidiRecState::SetMetronomeSecondary(c.secondary);
    EXPECT_EQ(playback->GetTimerFlags(), c.flags)
        << c.external << c.metronome << c.primary << c.secondary;
  }
}

TEST_F(RecordingStartTest, ATakeClicksTheBarAndItsBeatsAsTheMetronomeSettingsSayAfterTheLeadIn) {
  struct Case {
    bool metronome, secondary;
    std::vector<std::string> clicks;  // in the first 2.3 seconds
  } cases[] = {
      {true, true, {"120@0", "90@600", "90@1200", "90@1800"}},
      {true, false, {"120@0"}},
      {false, true, {}},
  };
  CMidiRecState::SetLeadInMeasures(1);
  for (const Case& c : cases) {
    CMidiRecState::SetMetronome(c.metronome);
    CMidiRecState::SetMetronomeSecondary(c.secondary);
    CMidiState* state = Arm();
    model->midi.StartRecording(RECORDING_REAL_TIME);
    ASSERT_TRUE(playback->IsRecording());
    // The take starts one bar (the lead-in) before the music.
    EXPECT_EQ(state->GetPlayTimeOffset(), -480);
    ClearSent();
    EXPECT_EQ(Clicks(Run(2300)), c.clicks) << c.metronome << c.secondary;
    EXPECT_TRUE(playback->IsRecording());
    playback->Stop();
    EXPECT_FALSE(playback->IsRecording());
    // Playback never clicks.
    model->midi.StartPlayback();
    ASSERT_TRUE(playback->IsPlaying());
    EXPECT_FALSE(playback->IsRecording());
    ClearSent();
    EXPECT_EQ(Clicks(Run(1300)), std::vector<std::string>{});
    playback->Stop();
  }
}

TEST_F(RecordingStartTest, ATakeNeedsAnInputPortExceptWithTheDrumKit) {
  struct Case {
    RecordingType type;
    DWORD inputs;
    bool records;
  } cases[] = {
      {RECORDING_REAL_TIME, kFirstInput, true},
      {RECORDING_REAL_TIME, 0, false},
      {RECORDING_STEP_TIME, 0, false},
      {RECORDING_DRUM_KIT, 0, true},
  };
  for (const Case& c : cases) {
    manager->SetInputDeviceMask(c.inputs);
    CMidiState* state = Arm();
    model->midi.StartRecording(c.type);
    EXPECT_EQ(playback->IsRecording(), c.records) << c.type << " " << c.inputs;
    EXPECT_EQ(playback->IsPlaying(), c.records);
    // A take that cannot start leaves the state stopped and at its start.
    if (!c.records) {
      EXPECT_TRUE(state->IsAtStart());
    }
    EXPECT_EQ(devices.startedInputs.count(0) == 1, c.records && c.inputs != 0);
    playback->Stop();
  }
}

TEST_F(RecordingStartTest, AJumpDuringATakeRecordsOnAndAStepTakeOnlyMoves) {
  playback->RegisterPlaybackListener(reinterpret_cast<HWND>(intptr_t(0x2000)));
  struct Case {
    RecordingType type;
    bool restarted;  // the engine stopped and the take started again
  } cases[] = {{RECORDING_REAL_TIME, true}, {RECORDING_STEP_TIME, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    CMidiState* state = Arm();
    model->midi.StartRecording(c.type);
    ASSERT_TRUE(playback->IsRecording());
    Deliver();
    told.clear();
    state->JumpToPlayTime(960);
    EXPECT_TRUE(playback->IsRecording());
    EXPECT_TRUE(state->IsRecordMode());
    EXPECT_EQ(state->GetRecState()->GetType(), c.type);
    Deliver();
    int stops = 0;
    for (const Posted& p : told) stops += p.message == WM_PLAYBACK_STOPPED;
    EXPECT_EQ(stops, c.restarted ? 1 : 0);
    playback->Stop();
  }
}

TEST_F(RecordingStartTest, AStopFromTheInputPortEndsTheTake) {
  playback->RegisterPlaybackListener(reinterpret_cast<HWND>(intptr_t(0x2000)));
  Arm();
  model->midi.StartRecording(RECORDING_REAL_TIME);
  ASSERT_TRUE(playback->IsRecording());
  Run(50);
  devices.Input(0, kNoteOn, 0);
  Run(50);
  EXPECT_TRUE(playback->IsRecording());
  devices.Input(0, kMidiStop, 0);
  Deliver();
  EXPECT_FALSE(playback->IsRecording());
  EXPECT_FALSE(playback->IsPlaying());
  Deliver();
  ASSERT_FALSE(told.empty());
  EXPECT_EQ(told.back().message, UINT(WM_PLAYBACK_STOPPED));
}

TEST_F(RecordingStartTest, TheInputSoundsThroughTheOutputsOnlyWhileEchoIsOn) {
  for (bool echo : {true, false}) {
    playback->StopEcho();
    devices.inputCallbacks.clear();
    ClearSent();
    CMidiRecState::SetEcho(echo);
    EXPECT_TRUE(playback->StartEcho());
    EXPECT_EQ(devices.inputCallbacks.count(0), echo ? 1u : 0u);
    EXPECT_EQ(devices.inputCallbacks.count(1), 0u);  // not chosen
    if (echo) {
      devices.Input(0, kNoteOn, 0);
      EXPECT_EQ(Internal(), std::vector<DWORD>{kNoteOn});
    }
  }
  playback->StopEcho();
}

TEST_F(RecordingStartTest, TheDeviceSettingsTakeTheConfirmedChoiceAndListenToTheNewPort) {
  static bool confirm;
  static int runs;
  runs = 0;
  CMidiInstrumentManager::s_pRunDeviceDialog = [](CMidiInstrumentManager::DeviceChoice& choice) {
    ++runs;
    // The dialog opens on the manager's devices and the stored option.
    EXPECT_EQ(choice.inputs.size(), 2u);
    EXPECT_EQ(choice.inputMask, kFirstInput);
    EXPECT_FALSE(choice.velocityAsModulation);
    choice.inputMask = 0x4;  // the second port instead
    choice.velocityAsModulation = true;
    return confirm;
  };
  CMidiRecState::SetEcho(true);
  ASSERT_TRUE(playback->StartEcho());

  confirm = false;
  EXPECT_FALSE(manager->OnDevicesSettings());
  EXPECT_EQ(manager->GetInputDeviceMask(), kFirstInput);
  EXPECT_FALSE(settings.GetHiddenPropertyValue_bool(1825));

  confirm = true;
  EXPECT_TRUE(manager->OnDevicesSettings());
  EXPECT_EQ(runs, 2);
  EXPECT_EQ(manager->GetInputDeviceMask(), 0x4u);
  EXPECT_TRUE(settings.GetHiddenPropertyValue_bool(1825));
  // The echo was restarted on the new port and no longer listens to the old.
  EXPECT_EQ(devices.inputCallbacks.count(0), 0u);
  ASSERT_EQ(devices.inputCallbacks.count(1), 1u);
  ClearSent();
  devices.Input(1, kNoteOn, 0);
  EXPECT_EQ(Internal(), std::vector<DWORD>{kNoteOn});
  playback->StopEcho();
}

TEST_F(RecordingStartTest, ChannelColoursAreTheApplicationsColourSettings) {
  EXPECT_EQ(manager->GetChannelColor(1), 0x0000FFu);
  EXPECT_EQ(manager->GetChannelColor(15), 0xC0C0C0u);
  settings.SetPropertyValue_dword(1285, 0x123456);
  // Channels wrap every 16; a negative one reads below the colours.
  EXPECT_EQ(manager->GetChannelColor(17), 0x123456u);
  EXPECT_EQ(manager->GetChannelColor(-1), 0u);
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
