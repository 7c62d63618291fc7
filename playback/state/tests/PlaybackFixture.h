// Playing a MIDI model through the real engine on an injected clock: the
// engine's host collects what the engine posts, the device manager records
// each word each output receives, and Run() advances the clock one
// millisecond a tick, hands the posted messages to the playback target as
// the program's pre-translation does, and notes when each word sounded.
#pragma once

#include <memory>
#include <vector>

#include "midi/model/CMidi.h"
#include "playback/state/CMidiPlayState.h"
#include "playback/state/CMidiPlayback.h"
#include "playback/state/CMidiState.h"
#include "playback/tests/EngineFixture.h"

struct Sounded {
  DWORD ms;  // since the start
  DWORD word;
};

class PlaybackTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    playback = std::make_unique<CMidiPlayback>();
    playback->SetMessageTarget(window);
    CMidi::SetPlayback(playback.get());
  }
  void TearDown() override {
    playback.reset();
    CMidi::SetPlayback(nullptr);
    EngineTest::TearDown();
  }

  // Hands over and forgets what the engine posted so far.
  void Deliver() {
    std::vector<Posted> posted;
    posted.swap(host.posted);
    for (const Posted& p : posted) {
      if (p.message == WM_PLAYBACK_STARTED || p.message == WM_PLAYBACK_STOPPED) {
        told.push_back(p);
        continue;
      }
      if (p.message == WM_TAKENEVENT) takenTimes.push_back(LONG(DWORD(p.wParam)));
      MSG msg{window, p.message, p.wParam, p.lParam, 0, {0, 0}};
      playback->PreTranslateMessage(&msg);
    }
  }
  // Runs the engine until playback stops or limitMs passed; the words of
  // the built-in synthesiser with their times.
  std::vector<Sounded> Run(DWORD limitMs) {
    std::vector<Sounded> out;
    const DWORD start = host.now;
    Deliver();
    Tick();  // the timer's first firing comes at once
    for (DWORD i = 0; i < limitMs && playback->IsPlaying(); ++i) {
      Collect(out, start);
      Deliver();
      Advance(1);
    }
    Collect(out, start);
    Deliver();
    return out;
  }
  void Collect(std::vector<Sounded>& out, DWORD start) {
    for (DWORD w : Internal()) out.push_back({host.now - start, w});
    ClearSent();
  }
  // Only note-ons and note-offs (as note-ons of velocity 0 or 0x80).
  static std::vector<Sounded> Notes(const std::vector<Sounded>& all) {
    std::vector<Sounded> out;
    for (const Sounded& s : all)
      if ((s.word & 0x80000000u) == 0 && ((s.word & 0xF0) == 0x90 || (s.word & 0xF0) == 0x80)) out.push_back(s);
    return out;
  }

  std::unique_ptr<CMidiPlayback> playback;
  std::vector<Posted> told;  // to listeners
  std::vector<LONG> takenTimes;
};
