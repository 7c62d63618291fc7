// Playing a score: the time from the play command to the first note the
// built-in synthesiser renders, and the processor time that playback
// itself (the engine's timer thread, the play state's refills and the
// engine's messages on the main thread) takes while a dense score plays in
// real time: 16 tracks of sixteenth notes. The synthesiser renders in the
// benchmark's thread here, so that playback's share is measured without it
// and then with it. Targets: first note within 50 ms; playback under a tenth of
// one core.
#include <benchmark/benchmark.h>

#include <time.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

#include "midi/model/CMidiNote.h"
#include "midi/model/tests/MidiTestSupport.h"
#include "platform/audio/Synthesizer.h"
#include "platform/system/PlatformFactory.h"
#include "playback/CMacMIDIMgr.h"
#include "playback/CMidiTimerDll.h"
#include "playback/CQTMIDINoteAllocator.h"
#include "playback/IMidiTimerHost.h"
#include "playback/MidiTimerEngineState.h"
#include "playback/state/CMidiPlayback.h"
#include "playback/state/CMidiState.h"

namespace {

// The system clock and timer; what the engine posts goes into a queue that
// the benchmark's thread drains as the main thread would.
class QueueHost : public IMidiTimerHost {
 public:
  explicit QueueHost(IMidiTimerHost* system) : m_System(system) {}
  DWORD GetTime() override { return m_System->GetTime(); }
  UINT_PTR SetEvent(UINT period, LPTIMECALLBACK proc, DWORD_PTR user) override {
    return m_System->SetEvent(period, proc, user);
  }
  void KillEvent(UINT_PTR id) override { m_System->KillEvent(id); }
  BOOL Post(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override {
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Queue.push_back(MSG{hWnd, message, wParam, lParam, 0, {0, 0}});
    m_Ready.notify_one();
    return TRUE;
  }
  BOOL IsQueued(HWND, UINT message) override {
    std::lock_guard<std::mutex> lock(m_Lock);
    for (const MSG& m : m_Queue)
      if (m.message == message) return TRUE;
    return FALSE;
  }
  // Hands the queued messages to playback, waiting up to 5 ms for one.
  void Deliver(CMidiPlayback& playback) {
    std::deque<MSG> taken;
    {
      std::unique_lock<std::mutex> lock(m_Lock);
      m_Ready.wait_for(lock, std::chrono::milliseconds(5), [&] { return !m_Queue.empty(); });
      taken.swap(m_Queue);
    }
    for (const MSG& m : taken) playback.PreTranslateMessage(&m);
  }

 private:
  IMidiTimerHost* m_System;
  std::mutex m_Lock;
  std::condition_variable m_Ready;
  std::deque<MSG> m_Queue;
};

// A MIDI model of `tracks` tracks of sixteenth notes over `bars` 4/4 bars
// at 100 quarters a minute (a bar lasts 2.4 s).
struct DenseScore : MidiFixture {
  DenseScore(int tracks, int bars) {
    std::vector<CMidiTrack*> made;
    for (int t = 0; t < tracks; ++t) {
      made.push_back(new CMidiTrack(midi.GenID(), part, false));
      part->AppendTrack(made.back());
    }
    for (int b = 0; b < bars; ++b) part->AppendNewSystem(true);
    for (int t = 0; t < tracks; ++t)
      for (int b = 0; b < bars; ++b)
        for (int i = 0; i < 16; ++i)
          Bar(b)->GetMeasureByTrack(made[size_t(t)])->InsertEvent(
              new CMidiNote(midi.GenID(), 48 + (t * 5 + i) % 36, 80, i * 30, 28));
    midi.UpdateDefaultTempoEvent();
  }
};

// The engine and device manager over the in-process platform, the
// synthesiser rendering offline with the small General MIDI SoundFont.
struct Engine {
  plat::InProcessPlatform platform;
  QueueHost host{IMidiTimerHost::Current()};
  HWND window = reinterpret_cast<HWND>(intptr_t(0x1000));
  CMidiPlayback playback;
  Engine() {
    plat::PlatformFactory::setCurrent(&platform);
    plat::Synthesizer::SetPreferredSoundFont("/usr/share/sounds/sf2/TimGM6mb.sf2");
    MidiTimerEngineResetState();
    IMidiTimerHost::SetCurrent(&host);
    CMidiTimerDll::LoadTimerLibrary(window);
    playback.SetMessageTarget(window);
    CMidi::SetPlayback(&playback);
  }
  ~Engine() {
    playback.Stop();
    playback.SetState(nullptr);
    CMidi::SetPlayback(nullptr);
    CMidiTimerDll::UnloadDLL(nullptr);
    delete CMacMIDIMgr::sm_manager;
    IMidiTimerHost::SetCurrent(nullptr);
    plat::PlatformFactory::setCurrent(nullptr);
    MidiTimerEngineResetState();
  }
  plat::Synthesizer* Synth() { return CQTMIDINoteAllocator::sm_allocator->GetSynthesizer(); }
};

double CpuSeconds() {
  timespec ts;
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

void BM_PlayToFirstRenderedNote(benchmark::State& state) {
  Engine engine;
  std::vector<int16_t> block(64 * 2);
  double worst = 0;
  for (auto _ : state) {
    state.PauseTiming();
    DenseScore score(1, 1);
    // Let the previous note die away.
    for (int i = 0; i < 4000; ++i) engine.Synth()->Render(block.data(), 64);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    score.midi.StartPlayback();
    bool heard = false;
    while (!heard) {
      engine.host.Deliver(engine.playback);
      engine.Synth()->Render(block.data(), 64);
      for (int16_t s : block) heard |= std::abs(int(s)) > 200;
    }
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    worst = std::max(worst, ms);
    state.PauseTiming();
    score.midi.StopPlayback();
    engine.playback.SetState(nullptr);
    state.ResumeTiming();
  }
  state.counters["worst_ms"] = worst;
}
BENCHMARK(BM_PlayToFirstRenderedNote)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

// The processor share of playing `seconds` of the dense score in real time;
// with `render`, the synthesiser also renders the audio as it is due.
double PlayDense(Engine& engine, double seconds, bool render) {
  DenseScore score(16, 4);
  std::vector<int16_t> block(64 * 2);
  long rendered = 0;
  const double rate = engine.Synth()->SampleRate();
  const double cpu0 = CpuSeconds();
  const auto start = std::chrono::steady_clock::now();
  score.midi.StartPlayback();
  for (;;) {
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (elapsed >= seconds) break;
    engine.host.Deliver(engine.playback);
    while (render && rendered < long(elapsed * rate)) {
      engine.Synth()->Render(block.data(), 64);
      rendered += 64;
    }
  }
  const double share = (CpuSeconds() - cpu0) / seconds;
  score.midi.StopPlayback();
  engine.playback.SetState(nullptr);
  return share;
}

void BM_DensePlaybackLoad(benchmark::State& state) {
  Engine engine;
  double playing = 0, withSynth = 0;
  for (auto _ : state) {
    playing = PlayDense(engine, 6, false);
    withSynth = PlayDense(engine, 6, true);
  }
  state.counters["playback_cores"] = playing;
  state.counters["with_synth_cores"] = withSynth;
}
BENCHMARK(BM_DensePlaybackLoad)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace
