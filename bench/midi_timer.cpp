// Timing of the MIDI engine's 1 ms timer thread: a dense sequence (one word
// per millisecond for a few seconds) played from the event buffer, refilled
// by the main thread as playback does, while busy threads load the other
// cores. Reports how late each word reached its output: median, 99th
// percentile and maximum (target: within 1 ms at the 99th percentile).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "framework/foundation/Win32Multimedia.h"
#include "platform/system/Clock.h"
#include "playback/CMidiTimerDll.h"
#include "playback/MidiTimerEngineState.h"

namespace {

// An output that notes when each word arrives (the word's data bytes carry
// its index: note 1 + i mod 127, velocity i / 127; note 0 would be dropped).
class TimingOutput : public IMidiDeviceManager {
 public:
  explicit TimingOutput(size_t n) : arrival(n, -1.0) {}
  std::vector<double> arrival;  // seconds on the platform clock

  UINT midiOutGetNumDevs() override { return 0; }
  UINT midiInGetNumDevs() override { return 0; }
  MMRESULT midiOutGetDevCapsA(UINT_PTR, MIDIOUTCAPSA*, UINT) override { return MMSYSERR_BADDEVICEID; }
  MMRESULT midiInGetDevCaps(UINT_PTR, MIDIINCAPSA*, UINT) override { return MMSYSERR_BADDEVICEID; }
  MMRESULT midiOutOpen(LPHMIDIOUT h, UINT, DWORD_PTR, DWORD_PTR, DWORD) override {
    *h = reinterpret_cast<HMIDIOUT>(intptr_t(1));
    return 0;
  }
  MMRESULT midiOutClose(HMIDIOUT) override { return 0; }
  MMRESULT midiOutShortMsg(HMIDIOUT, DWORD m) override {
    if ((m & 0xF0) != 0x90) return 0;
    const size_t i = (((m >> 8) & 0x7F) - 1) + ((m >> 16) & 0x7F) * 127;
    if (i < arrival.size() && arrival[i] < 0) arrival[i] = plat::Clock::current()->now();
    return 0;
  }
  MMRESULT midiOutReset(HMIDIOUT) override { return 0; }
  MMRESULT midiOutGetVolume(HMIDIOUT, LPDWORD) override { return MMSYSERR_NOTSUPPORTED; }
  MMRESULT midiOutSetVolume(HMIDIOUT, DWORD) override { return MMSYSERR_NOTSUPPORTED; }
  MMRESULT midiInOpen(LPHMIDIIN, UINT, DWORD_PTR, DWORD_PTR, DWORD) override { return MMSYSERR_BADDEVICEID; }
  MMRESULT midiInClose(HMIDIIN) override { return 0; }
  MMRESULT midiInStart(HMIDIIN) override { return 0; }
  MMRESULT midiInStop(HMIDIIN) override { return 0; }
  MMRESULT midiInReset(HMIDIIN) override { return 0; }
};

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

void BM_TimerLateness(benchmark::State& state) {
  const size_t events = size_t(state.range(0));
  for (auto _ : state) {
    TimingOutput out(events);
    AfxSetMidiDeviceManager(&out);
    MidiTimerEngineResetState();
    CMidiTimerDll::LoadDLL(nullptr, nullptr);
    MidiMessage16(CMidiTimerDll::FormatMidiGeneralMessage(135, 1000 << 8), 0);  // 1 tick = 1 ms
    LPCIRCULARBUFFER buf = AllocCircularBuffer16(4096);

    // Word i: a note on at i ms whose two data bytes hold i.
    size_t next = 0;
    auto refill = [&] {
      CMidiTimerDll::EnterCriticalSection();
      while (next < events && !IsBufFull16(buf)) {
        const DWORD w = 0x90 | DWORD(1 + next % 127) << 8 | DWORD(next / 127) << 16;
        TIMEREVENT ev{LONG(next), w, w, 0, 0};
        PutEvent16(buf, &ev);
        ++next;
      }
      CMidiTimerDll::ExitCriticalSection();
    };
    refill();

    std::atomic<bool> stop{false};
    std::vector<std::thread> load;
    const unsigned busy = std::max(1u, std::thread::hardware_concurrency()) - 1;
    for (unsigned i = 0; i < busy; ++i)
      load.emplace_back([&] {
        volatile unsigned long x = 0;
        while (!stop.load(std::memory_order_relaxed)) x = x + 1;
      });

    StartTimer16(1, 0, 0, 0, 0, nullptr, buf, 0, 1);
    CMidiTimerDll::EnterCriticalSection();
    const double origin = double(liTimePlayOffset) / 1000.0;  // play time 0 on the platform clock
    CMidiTimerDll::ExitCriticalSection();
    while (out.arrival.back() < 0 && plat::Clock::current()->now() < origin + double(events) / 1000.0 + 2.0) {
      refill();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    StopTimer16();
    stop = true;
    for (std::thread& t : load) t.join();

    // Word i is due when the millisecond clock reaches origin + i ms.
    std::vector<double> lateMs;
    size_t missing = 0;
    for (size_t i = 0; i < events; ++i) {
      if (out.arrival[i] < 0) {
        ++missing;
        continue;
      }
      lateMs.push_back(std::max(0.0, (out.arrival[i] - (origin + double(i) / 1000.0)) * 1000.0));
    }
    CMidiTimerDll::UnloadDLL(nullptr);
    FreeCircularBuffer16(buf);
    AfxSetMidiDeviceManager(nullptr);
    if (lateMs.empty()) {
      state.SkipWithError("no word was played");
      return;
    }
    state.counters["words"] = double(lateMs.size());
    state.counters["missing"] = double(missing);
    state.counters["median_ms"] = Percentile(lateMs, 0.5);
    state.counters["p99_ms"] = Percentile(lateMs, 0.99);
    state.counters["max_ms"] = Percentile(lateMs, 1.0);
    std::printf("lateness over %zu words with %u busy threads: median %.3f ms, 99th percentile %.3f ms, max %.3f ms\n",
                lateMs.size(), busy, Percentile(lateMs, 0.5), Percentile(lateMs, 0.99), Percentile(lateMs, 1.0));
  }
}

BENCHMARK(BM_TimerLateness)->Arg(4000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
