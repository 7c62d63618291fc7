// A fixture with the real device manager loaded over the in-process
// platform (its own source and destination come first among the MIDI
// endpoints, then those added here) and the built-in synthesiser rendering
// offline with the small General MIDI SoundFont.
#pragma once

#include <gtest/gtest.h>

#include "platform/audio/Synthesizer.h"
#include "platform/system/PlatformFactory.h"
#include "playback/CMacMIDIMgr.h"
#include "playback/CMidiTimerDll.h"
#include "playback/tests/EngineFixture.h"

constexpr const char* kTestSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

class DeviceTest : public ::testing::Test {
 protected:
  plat::InProcessPlatform platform;
  plat::InProcessMidiEndpoints& midi = *platform.midiEndpoints();
  FakeHost host;
  HWND window = reinterpret_cast<HWND>(intptr_t(0x1000));
  plat::MidiObjectRef dest0 = 0, dest1 = 0, source0 = 0;

  void SetUp() override {
    dest0 = midi.AddDestination("Synth A", "Synth A Port 1");
    dest1 = midi.AddDestination("Cable");
    source0 = midi.AddSource("Keyboard", "Keyboard In");
    plat::PlatformFactory::setCurrent(&platform);
    plat::Synthesizer::SetPreferredSoundFont(kTestSoundFont);
    MidiTimerEngineResetState();
    IMidiTimerHost::SetCurrent(&host);
    ASSERT_TRUE(CMidiTimerDll::LoadTimerLibrary(window));
    ASSERT_NE(nullptr, CMacMIDIMgr::sm_manager);
  }
  void TearDown() override {
    CMidiTimerDll::UnloadDLL(nullptr);
    delete CMacMIDIMgr::sm_manager;
    IMidiTimerHost::SetCurrent(nullptr);
    plat::PlatformFactory::setCurrent(nullptr);
    MidiTimerEngineResetState();
  }
  CMacMIDIMgr& Mgr() { return *CMacMIDIMgr::sm_manager; }
  plat::Synthesizer* Synth() { return CQTMIDINoteAllocator::sm_allocator->GetSynthesizer(); }
};
