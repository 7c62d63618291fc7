// Timing of the MIDI engine's 1 ms timer thread: a dense sequence (one word
// per millisecond for a few seconds) played from the event buffer, refilled
// by the main thread as playback does, alone or while busy threads load the
// other cores. Reports how late each word reached its output: median, 99th
// percentile and maximum (target at the 99th percentile: within 1 ms with
// no busy threads, within 2 ms with them). Each twice: with the priority the
// process may take, and as an ordinary user, whom the system refuses real-time priority (the starting
// thread gives up the right to set it, which the timer thread inherits, and
// no real-time service is reachable).
#include <benchmark/benchmark.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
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
  std::atomic<bool> anyArrived{false};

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
    anyArrived = true;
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

// While it lives, threads started by the calling thread are refused
// real-time priority as an ordinary user is: the calling thread's right to
// set it is lowered (kept in reserve, raised again at the end), the
// real-time limit is 0 and the system bus is out of reach.
class OrdinaryUser {
 public:
  OrdinaryUser() {
    m_header.version = _LINUX_CAPABILITY_VERSION_3;
    m_header.pid = 0;
    m_saved = syscall(SYS_capget, &m_header, m_caps) == 0;
    if (m_saved) {
      __user_cap_data_struct lowered[2] = {m_caps[0], m_caps[1]};
      lowered[CAP_SYS_NICE / 32].effective &= ~(1u << (CAP_SYS_NICE % 32));
      syscall(SYS_capset, &m_header, lowered);
    }
    getrlimit(RLIMIT_RTPRIO, &m_limit);
    rlimit none = m_limit;
    none.rlim_cur = 0;
    setrlimit(RLIMIT_RTPRIO, &none);
    if (const char* bus = std::getenv("DBUS_SYSTEM_BUS_ADDRESS")) {
      m_bus = bus;
      m_hadBus = true;
    }
    setenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/orkenna-bench-bus", 1);
  }
  ~OrdinaryUser() {
    if (m_saved) syscall(SYS_capset, &m_header, m_caps);
    setrlimit(RLIMIT_RTPRIO, &m_limit);
    if (m_hadBus)
      setenv("DBUS_SYSTEM_BUS_ADDRESS", m_bus.c_str(), 1);
    else
      unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
  }

 private:
  __user_cap_header_struct m_header{};
  __user_cap_data_struct m_caps[2]{};
  bool m_saved = false;
  rlimit m_limit{};
  std::string m_bus;
  bool m_hadBus = false;
};

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

void BM_TimerLateness(benchmark::State& state) {
  const size_t events = size_t(state.range(0));
  const bool ordinaryUser = state.range(1) != 0;
  const bool loaded = state.range(2) != 0;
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
    const unsigned busy = loaded ? std::max(1u, std::thread::hardware_concurrency()) - 1 : 0;
    for (unsigned i = 0; i < busy; ++i)
      load.emplace_back([&] {
        volatile unsigned long x = 0;
        while (!stop.load(std::memory_order_relaxed)) x = x + 1;
      });

    {
      // Kept until the timer thread has asked for its priority (before its
      // first firing): the limit and the bus address are the process's.
      std::unique_ptr<OrdinaryUser> user(ordinaryUser ? new OrdinaryUser : nullptr);
      if (StartTimer16(1, 0, 0, 0, 0, nullptr, buf, 0, 1)) {
        const double giveUp = plat::Clock::current()->now() + 10.0;
        while (!out.anyArrived.load() && plat::Clock::current()->now() < giveUp)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
    }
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
    std::printf("%s: lateness over %zu words with %u busy threads: median %.3f ms, 99th percentile %.3f ms, max %.3f ms\n",
                ordinaryUser ? "as an ordinary user" : "with the priority the process may take", lateMs.size(), busy,
                Percentile(lateMs, 0.5), Percentile(lateMs, 0.99), Percentile(lateMs, 1.0));
  }
}

BENCHMARK(BM_TimerLateness)
    ->ArgNames({"words", "ordinary_user", "loaded"})
    ->Args({4000, 0, 0})
    ->Args({4000, 1, 0})
    ->Args({4000, 0, 1})
    ->Args({4000, 1, 1})
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
