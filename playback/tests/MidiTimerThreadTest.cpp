// The engine on the system's timer thread and clock: a dense sequence played
// in real time, as the play command does.
#include <gtest/gtest.h>

#include <mutex>
#include <vector>

#include "framework/foundation/Win32Multimedia.h"
#include "platform/system/Clock.h"
#include "platform/tests/ThreadWaits.h"
#include "playback/CMidiTimerDll.h"
#include "playback/IMidiTimerHost.h"
#include "playback/MidiTimerEngineState.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// An output that notes each word it receives and when (the clock's seconds),
// from whichever thread sends it.
class ArrivalOutput : public IMidiDeviceManager {
 public:
  struct Arrival {
    DWORD word;
    double at;
  };
  std::vector<Arrival> Arrivals() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_arrivals;
  }
  size_t Count() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_arrivals.size();
  }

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
    if ((m & 0xF0) != 0x90) return 0;  // the engine's own words (resets, silences)
    const double at = plat::Clock::current()->now();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_arrivals.push_back({m, at});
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

 private:
  std::mutex m_mutex;
  std::vector<Arrival> m_arrivals;
};

// Word i: a note on whose two data bytes hold i (note 1 + i mod 127,
// velocity i / 127), so that each word is told apart from every other.
DWORD WordOf(size_t i) { return 0x90 | DWORD(1 + i % 127) << 8 | DWORD(i / 127) << 16; }

}  // namespace

// One word every millisecond on the real timer, the buffer refilled as it
// empties: each word sounds once, in its order, and none before its time on
// the clock the engine plays by. (How late they sound is the benchmark's
// business: a loaded machine may delay any of them.)
TEST(MidiTimerThread, PlaysEveryWordOnceInOrderAndNeverBeforeItsTime) {
  ArrivalOutput out;
  IMidiTimerHost::SetCurrent(nullptr);  // the system's clock and timer
  AfxSetMidiDeviceManager(&out);
  MidiTimerEngineResetState();
  ASSERT_TRUE(CMidiTimerDll::LoadDLL(nullptr, nullptr));
  MidiMessage16(CMidiTimerDll::FormatMidiGeneralMessage(135, 1000 << 8), 0);  // 1 tick = 1 ms
  // A buffer smaller than the sequence, so that playing and refilling overlap.
  LPCIRCULARBUFFER buf = AllocCircularBuffer16(64);
  const size_t kWords = 600;
  size_t next = 0;
  auto refill = [&] {
    CMidiTimerDll::EnterCriticalSection();
    while (next < kWords && !IsBufFull16(buf)) {
      TIMEREVENT ev{LONG(next), WordOf(next), WordOf(next), 0, 0};
      PutEvent16(buf, &ev);
      ++next;
    }
    CMidiTimerDll::ExitCriticalSection();
  };
  refill();
  ASSERT_TRUE(StartTimer16(1, 0, 0, 0, 0, nullptr, buf, 0, 1));
  CMidiTimerDll::EnterCriticalSection();
  const LONG playOffset = liTimePlayOffset;  // play time 0 in the clock's milliseconds
  CMidiTimerDll::ExitCriticalSection();
  EXPECT_TRUE(test_support::waitUntil([&] {
    refill();
    return out.Count() >= kWords;
  }));
  StopTimer16();
  CMidiTimerDll::UnloadDLL(nullptr);
  FreeCircularBuffer16(buf);
  AfxSetMidiDeviceManager(nullptr);
  MidiTimerEngineResetState();

  const std::vector<ArrivalOutput::Arrival> arrivals = out.Arrivals();
  ASSERT_EQ(kWords, arrivals.size());
  for (size_t i = 0; i < arrivals.size(); ++i) {
    ASSERT_EQ(WordOf(i), arrivals[i].word) << "word " << i << " is out of its place";
    // Due when the clock's millisecond count reaches play time i.
    const double due = (double(playOffset) + double(i)) / 1000.0;
    EXPECT_GE(arrivals[i].at, due - 1e-6) << "word " << i << " sounded before its time";
  }
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
