// A score played through the engine into the built-in synthesiser, the
// sound rendered offline beside the engine's clock: each note's onset (the
// rise of energy in the audio) falls where the tempo and the playback
// order put it (a tempo change and a fermata move the onsets after them as
// their tempo events say), and the sound dies away after the stop.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "midi/model/CMidiFermata.h"
#include "midi/model/CMidi.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/IMidiPlayback.h"
#include "midi/model/CMidiTempo.h"
#include "midi/model/CMidiTrack.h"
#include "midi/model/tests/EffectBench.h"
#include "playback/iterators/tests/RepeatedPart.h"
#include "playback/state/CMidiPlayback.h"
#include "playback/state/CMidiState.h"
#include "playback/tests/DeviceFixture.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// A note player that lists the notes it is told have ended.
struct EndedNotes : IMidiNotePlayer {
  void OnCloseMidi(CMidi*) override {}
  void OnStopNote(CMidiNote* note) override { ended.push_back(note); }
  std::vector<CMidiNote*> ended;
};

class RenderedPlaybackTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    playback = std::make_unique<CMidiPlayback>();
    playback->SetMessageTarget(window);
    CMidi::SetPlayback(playback.get());
  }
  void TearDown() override {
    playback.reset();
    CMidi::SetPlayback(nullptr);
    DeviceTest::TearDown();
  }
  // Renders the audio of the next millisecond (whole frames, carrying the
  // fraction over).
  void RenderMs() {
    frameDebt += Synth()->SampleRate() / 1000.0;
    const int frames = int(frameDebt);
    frameDebt -= frames;
    std::vector<int16_t> stereo(size_t(frames) * 2);
    ASSERT_TRUE(Synth()->Render(stereo.data(), frames));
    for (int i = 0; i < frames; ++i) left.push_back(stereo[size_t(i) * 2]);
  }
  // Plays until the state stops itself, then renders `tail` ms more.
  void Play(DWORD limitMs, DWORD tail) {
    DWORD ms = 0;
    TimerProc16(timerstatus16.hTimer, 0, kTimerOwnTime, 0, 0);
    for (; ms < limitMs && playback->IsPlaying(); ++ms) {
      std::vector<Posted> posted;
      posted.swap(host.posted);
      for (const Posted& p : posted) {
        MSG msg{window, p.message, p.wParam, p.lParam, 0, {0, 0}};
        playback->PreTranslateMessage(&msg);
      }
      RenderMs();
      host.now += 1;
      TimerProc16(timerstatus16.hTimer, 0, kTimerOwnTime, 0, 0);
    }
    stoppedAtMs = ms;
    for (DWORD i = 0; i < tail; ++i) RenderMs();
  }
  double Rms(double fromMs, double toMs) {
    const double rate = Synth()->SampleRate() / 1000.0;
    const size_t a = size_t(std::max(0.0, fromMs) * rate), b = std::min(left.size(), size_t(std::max(0.0, toMs) * rate));
    double sum = 0;
    for (size_t i = a; i < b; ++i) sum += double(left[i]) * left[i];
    return b > a ? std::sqrt(sum / double(b - a)) : 0;
  }
  // The first millisecond after `from` whose energy reaches a quarter of
  // the loudest millisecond of the 100 ms that follow it.
  double OnsetAfter(double from) {
    double loudest = 0;
    for (double t = from; t < from + 100; t += 1) loudest = std::max(loudest, Rms(t, t + 1));
    for (double t = from; t < from + 100; t += 1)
      if (Rms(t, t + 1) >= loudest / 4) return t;
    return -1;
  }

  std::unique_ptr<CMidiPlayback> playback;
  std::vector<int16_t> left;
  double frameDebt = 0;
  DWORD stoppedAtMs = 0;
};

}  // namespace

TEST_F(RenderedPlaybackTest, NotesSoundInPlaybackOrderAtTheirTimesAndTheSoundEndsAfterTheStop) {
  // Bars 0, 1, 0, 1, 2 of 480 ticks at 5 ms a tick; a quarter note opens
  // each bar.
  RepeatedPart model;
  for (int bar = 0; bar < 3; ++bar) model.Measure(bar)->InsertEvent(new CMidiNote(model.midi.GenID(), 60 + bar, 100, 0, 120));
  model.midi.UpdateDefaultTempoEvent();
  model.midi.StartPlayback();
  ASSERT_TRUE(playback->IsPlaying());
  Play(20000, 2500);
  EXPECT_FALSE(playback->IsPlaying());
  for (double expected : {0.0, 2400.0, 4800.0, 7200.0, 9600.0}) {
    SCOPED_TRACE(expected);
    // Quiet just before (the release of the previous note), sounding just
    // after.
    if (expected > 0) {
      EXPECT_LT(Rms(expected - 60, expected - 10), Rms(expected, expected + 50) / 4);
    }
    const double onset = OnsetAfter(std::max(0.0, expected - 50));
    EXPECT_NEAR(onset, expected, 5.0);
  }
  // The stop came at the end of the last note (9600 + 600 ms); a second
  // after it the output is silent.
  EXPECT_NEAR(double(stoppedAtMs), 10200.0, 5.0);
  EXPECT_LT(Rms(stoppedAtMs + 2000.0, stoppedAtMs + 2500.0), 2.0);
}

TEST_F(RenderedPlaybackTest, ATempoChangeMovesTheOnsetsAfterItAndTheRepeatTakesTheTempoOfItsBar) {
  // The same bars with a tempo of 200 quarters a minute (2.5 ms a tick)
  // from bar 1 on: bar 0 lasts 2400 ms, bar 1 1200 ms; the repeat back to
  // bar 0 plays it in bar 0's tempo again.
  RepeatedPart model;
  for (int bar = 0; bar < 3; ++bar) model.Measure(bar)->InsertEvent(new CMidiNote(model.midi.GenID(), 60 + bar, 100, 0, 120));
  model.midi.UpdateDefaultTempoEvent();
  CMidiTrack* tempoTrack = model.midi.GetTempoTrack();
  ASSERT_NE(tempoTrack, nullptr);
  auto* faster = new CMidiTempo(model.midi.GenID());
  faster->SetBPM(200);
  faster->SetTime(0);
  ASSERT_TRUE(faster->InsertSelfToMeasure(model.Bar(1)->GetMeasureByTrack(tempoTrack)));
  model.midi.StartPlayback();
  ASSERT_TRUE(playback->IsPlaying());
  Play(20000, 2000);
  for (double expected : {0.0, 2400.0, 3600.0, 6000.0, 7200.0}) {
    SCOPED_TRACE(expected);
    EXPECT_NEAR(OnsetAfter(std::max(0.0, expected - 50)), expected, 5.0);
  }
  // The last quarter lasts 120 ticks at 2.5 ms.
  EXPECT_NEAR(double(stoppedAtMs), 7500.0, 5.0);
}

TEST_F(RenderedPlaybackTest, AFermataHoldsItsNoteAndDelaysTheOnsetsAfterItByWhatItsTempoEventsSay) {
  // Four quarters at 120 quarters a minute (division 120: a quarter lasts
  // 500 ms), each played as an eighth so that the onsets stand apart; the
  // second quarter carries a fermata of 50 %, which plays it at 60
  // quarters a minute (1000 ms) and then puts the tempo back: the third
  // and fourth onsets come 500 ms later than without it, and the fourth
  // follows the third a quarter at 120 later.
  for (bool fermata : {false, true}) {
    SCOPED_TRACE(fermata);
    left.clear();
    frameDebt = 0;
    EffectBench bench;
    auto* tempo = new CMidiTempo(bench.midi.midi.GenID());
    tempo->SetBPM(120);
    tempo->SetTimes(0, 0);
    bench.TempoMeasure(0)->InsertEvent(tempo);
    CStemChunk* held = nullptr;
    const long starts[] = {0, 120, 240, 360};
    const int steps[] = {kE4, kD4, kE4, kC4};
    std::vector<CMidiNote*> twins;
    for (int i = 0; i < 4; ++i) {
      CStemChunk* stem = bench.Chord(0, starts[i], QVF_QUARTER, {steps[i]});
      twins.push_back(bench.Twin(stem));
      if (i == 1) held = stem;
    }
    if (fermata) {
      held->SetFermataDirect(1);
      held->SetFermataValueDirect(50);
      bench.Keep(new CMidiFermata())->SetCorrespondingScoreDurationChunk(held);
    }
    bench.Render();
    for (int i = 0; i < 4; ++i) bench.track->MoveNote(twins[size_t(i)], starts[i], 60);
    ASSERT_EQ(bench.Played(), fermata ? "64@0+60 62@120+60 64@240+60 60@360+60 T@0=120 T@120=60 T@240=120"
                                      : "64@0+60 62@120+60 64@240+60 60@360+60 T@0=120");
    bench.midi.midi.UpdateDefaultTempoEvent();
    bench.midi.midi.StartPlayback();
    ASSERT_TRUE(playback->IsPlaying());
    Play(10000, 500);
    EXPECT_FALSE(playback->IsPlaying());
    const double delay = fermata ? 500.0 : 0.0;
    for (double expected : {0.0, 500.0, 1000.0 + delay, 1500.0 + delay}) {
      SCOPED_TRACE(expected);
      EXPECT_NEAR(OnsetAfter(std::max(0.0, expected - 50)), expected, 5.0);
    }
    // The held note lasts 60 ticks at the fermata's tempo (500 ms): it
    // still sounds where it would have ended without the fermata.
    if (fermata) {
      EXPECT_GT(Rms(700, 740), 50.0);
    }
    EXPECT_NEAR(double(stoppedAtMs), 1750.0 + delay, 5.0);
    playback->SetState(nullptr);
  }
}

TEST_F(RenderedPlaybackTest, AnAuditionedNoteSoundsUntilItsTimerAndTheNextAuditionEndsTheOneBefore) {
  // Without a model a quarter (120 ticks) lasts 500 ms: 120 ticks a
  // quarter at 120 beats a minute.
  CMidiNote quarter(1, 64, 85, 0, 120);
  playback->PlayDurationEvent(&quarter, false);
  EXPECT_EQ(playback->GetDurationEvent(), &quarter);
  EXPECT_EQ(playback->GetAuditionTimerMs(), 500);
  for (int i = 0; i < 200; ++i) RenderMs();
  EXPECT_GT(Rms(20, 200), 50.0);
  // The timer ends it: silent a second later.
  playback->OnTimer(CMidiPlayback::kAuditionTimer);
  EXPECT_EQ(playback->GetDurationEvent(), nullptr);
  EXPECT_EQ(playback->GetAuditionTimerMs(), 0);
  for (int i = 0; i < 1500; ++i) RenderMs();
  EXPECT_LT(Rms(1200, 1700), 2.0);

  // A held note has no timer; the next audition ends it.
  CMidiNote held(2, 67, 85, 0, 0);
  playback->PlayDurationEvent(&held, true);
  EXPECT_EQ(playback->GetAuditionTimerMs(), 0);
  for (int i = 0; i < 300; ++i) RenderMs();
  EXPECT_GT(Rms(1750, 2000), 50.0);
  CMidiNote next(3, 72, 85, 0, 120);
  playback->PlayDurationEvent(&next, false);
  EXPECT_EQ(playback->GetDurationEvent(), &next);
  playback->OnTimer(CMidiPlayback::kAuditionTimer);
  for (int i = 0; i < 1500; ++i) RenderMs();
  EXPECT_LT(Rms(3300, 3500), 2.0);
  EXPECT_EQ(playback->GetDurationEvent(), nullptr);
}

TEST_F(RenderedPlaybackTest, EndingAnAuditionedNoteTellsTheNotePlayerWhichNoteEnded) {
  EndedNotes player;
  CMidi::SetNotePlayer(&player);
  CMidiNote timed(1, 64, 85, 0, 120);
  CMidiNote held(2, 67, 85, 0, 0);
  CMidiNote next(3, 72, 85, 0, 120);
  // Its timer ends the first, the next audition the held one, and nothing
  // ends while a note still sounds.
  playback->PlayDurationEvent(&timed, false);
  EXPECT_TRUE(player.ended.empty());
  playback->OnTimer(CMidiPlayback::kAuditionTimer);
  playback->PlayDurationEvent(&held, true);
  playback->PlayDurationEvent(&next, false);
  EXPECT_EQ(player.ended, (std::vector<CMidiNote*>{&timed, &held}));
  playback->OnTimer(CMidiPlayback::kAuditionTimer);
  EXPECT_EQ(player.ended, (std::vector<CMidiNote*>{&timed, &held, &next}));
  CMidi::SetNotePlayer(nullptr);
}

TEST_F(RenderedPlaybackTest, ClosingThePlaybackTargetEndsTheAuditionedNote) {
  EndedNotes player;
  CMidi::SetNotePlayer(&player);
  // A held note sounds until something ends it; closing the target does,
  // with its note-off to the device.
  CMidiNote held(1, 67, 85, 0, 0);
  playback->PlayDurationEvent(&held, true);
  for (int i = 0; i < 200; ++i) RenderMs();
  EXPECT_GT(Rms(20, 200), 50.0);
  playback.reset();
  EXPECT_EQ(player.ended, std::vector<CMidiNote*>{&held});
  for (int i = 0; i < 1500; ++i) RenderMs();
  EXPECT_LT(Rms(1500, 1700), 2.0);
  CMidi::SetNotePlayer(nullptr);
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
