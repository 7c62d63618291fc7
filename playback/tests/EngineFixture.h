// A fixture for the MIDI timer engine: an injected clock and message queue
// (the host), and a MIDI device manager that records every word each open
// output receives. Device ids: -1 and 0 .. outputs - 1.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "playback/CMidiTimerDll.h"
#include "playback/IMidiTimerHost.h"
#include "playback/MidiTimerEngineState.h"

struct Posted {
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// Time stands still until a test changes now, and SetEvent drops the callback it is given, so no
// tick comes by itself: EngineTest::Tick calls the timer procedure instead. Posted messages are
// only logged. Post does not add to queued, so a test that wants IsQueued to answer TRUE must
// insert the message number itself.
class FakeHost : public IMidiTimerHost {
 public:
  DWORD now = 100000;
  // Ids start at 1 because timeSetEvent reports failure with 0.
  UINT_PTR nextTimer = 1;
  std::vector<UINT_PTR> killed;
  UINT lastPeriod = 0;
  std::vector<Posted> posted;
  std::set<UINT> queued;

  DWORD GetTime() override { return now; }
  UINT_PTR SetEvent(UINT period, LPTIMECALLBACK, DWORD_PTR) override {
    lastPeriod = period;
    return nextTimer++;
  }
  void KillEvent(UINT_PTR id) override { killed.push_back(id); }
  BOOL Post(HWND, UINT m, WPARAM w, LPARAM l) override {
    posted.push_back({m, w, l});
    return TRUE;
  }
  BOOL IsQueued(HWND, UINT m) override { return queued.count(m) ? TRUE : FALSE; }

  int Count(UINT m) const {
    int n = 0;
    for (const Posted& p : posted) n += p.message == m;
    return n;
  }
};

class FakeDevices : public IMidiDeviceManager {
 public:
  UINT outputs = 2;
  UINT inputs = 2;
  // While true, reading and setting the volume both answer MMSYSERR_NOTSUPPORTED. When false,
  // reading gives 0x8000 for each side, and setting succeeds but stores nothing, so a later read
  // is unchanged.
  bool refuseVolume = true;
  // Keyed by device id rather than handle, so the words outlive a close and a reopened device adds
  // to the same list.
  std::map<int, std::vector<DWORD>> sent;  // device id -> words
  std::set<int> open;
  std::map<int, DWORD_PTR> inputCallbacks;  // input id -> callback
  std::map<int, DWORD_PTR> inputInstances;
  std::set<int> startedInputs;

  // Handles are the id plus 2: device -1 gets 1 and device 0 gets 2, so no open output has a null
  // handle.
  static int idOf(HMIDIOUT h) { return int(reinterpret_cast<intptr_t>(h)) - 2; }

  UINT midiOutGetNumDevs() override { return outputs; }
  UINT midiInGetNumDevs() override { return inputs; }
  MMRESULT midiOutGetDevCapsA(UINT_PTR id, MIDIOUTCAPSA* caps, UINT size) override {
    // The id is unsigned here, so -1 arrives as a huge number and is refused along with those past
    // the last port. A size below the full record is allowed and copies only that many leading
    // bytes.
    if (id >= outputs || !caps || size > sizeof *caps) return MMSYSERR_BADDEVICEID;
    MIDIOUTCAPSA c{};
    snprintf(c.szPname, sizeof c.szPname, "Port %d", int(id));
    c.wTechnology = 1;
    memcpy(caps, &c, size);
    return 0;
  }
  MMRESULT midiInGetDevCaps(UINT_PTR, MIDIINCAPSA*, UINT) override { return MMSYSERR_BADDEVICEID; }
  MMRESULT midiOutOpen(LPHMIDIOUT h, UINT id, DWORD_PTR, DWORD_PTR, DWORD) override {
    // The cast turns 0xFFFFFFFF back into -1, the one id accepted outside 0 .. outputs - 1.
    const int i = int(id);
    if (i != -1 && (i < 0 || UINT(i) >= outputs)) return MMSYSERR_BADDEVICEID;
    open.insert(i);
    *h = reinterpret_cast<HMIDIOUT>(intptr_t(i + 2));
    return 0;
  }
  MMRESULT midiOutClose(HMIDIOUT h) override {
    open.erase(idOf(h));
    return 0;
  }
  MMRESULT midiOutShortMsg(HMIDIOUT h, DWORD m) override {
    sent[idOf(h)].push_back(m);
    return 0;
  }
  MMRESULT midiOutReset(HMIDIOUT) override { return 0; }
  MMRESULT midiOutGetVolume(HMIDIOUT, LPDWORD v) override {
    if (refuseVolume) return MMSYSERR_NOTSUPPORTED;
    *v = 0x80008000;
    return 0;
  }
  MMRESULT midiOutSetVolume(HMIDIOUT, DWORD) override { return refuseVolume ? MMRESULT(MMSYSERR_NOTSUPPORTED) : MMRESULT(0); }
  MMRESULT midiInOpen(LPHMIDIIN h, UINT id, DWORD_PTR cb, DWORD_PTR inst, DWORD) override {
    if (id >= inputs) return MMSYSERR_BADDEVICEID;
    inputCallbacks[int(id)] = cb;
    inputInstances[int(id)] = inst;
    *h = reinterpret_cast<HMIDIIN>(intptr_t(id + 100));
    // The callback runs before midiInOpen returns, with the handle already stored. It is called
    // without a null check, so cb must be a real function.
    reinterpret_cast<LPMIDICALLBACK>(cb)(*h, MIM_OPEN, inst, 0, 0);
    return 0;
  }
  MMRESULT midiInClose(HMIDIIN h) override {
    inputCallbacks.erase(int(reinterpret_cast<intptr_t>(h)) - 100);
    return 0;
  }
  MMRESULT midiInStart(HMIDIIN h) override {
    startedInputs.insert(int(reinterpret_cast<intptr_t>(h)) - 100);
    return 0;
  }
  MMRESULT midiInStop(HMIDIIN h) override {
    startedInputs.erase(int(reinterpret_cast<intptr_t>(h)) - 100);
    return 0;
  }
  MMRESULT midiInReset(HMIDIIN) override { return 0; }

  // Plays a message on input id as the receive thread would.
  void Input(int id, DWORD message, DWORD time) {
    // Only an opened input has an entry, and midiInClose removes it. startedInputs is not
    // consulted, so a message gets through whether or not midiInStart was called.
    auto it = inputCallbacks.find(id);
    ASSERT_NE(it, inputCallbacks.end());
    reinterpret_cast<LPMIDICALLBACK>(it->second)(reinterpret_cast<HMIDIIN>(intptr_t(id + 100)), MIM_DATA,
                                                 inputInstances[id], message, time);
  }
  std::vector<DWORD> Sent(int id) const {
    auto it = sent.find(id);
    if (it == sent.end()) return {};
    return it->second;
  }
};

class EngineTest : public ::testing::Test {
 protected:
  FakeHost host;
  FakeDevices devices;
  HWND window = reinterpret_cast<HWND>(intptr_t(0x1000));
  LPCIRCULARBUFFER buf = nullptr;

  void SetUp() override {
    // The host and device manager go in before LoadDLL, so that loading already runs against the
    // fakes. TearDown unloads while both are still installed, and clears the device-count
    // procedure a test may have registered so that it cannot reach the next test.
    MidiTimerEngineResetState();
    IMidiTimerHost::SetCurrent(&host);
    AfxSetMidiDeviceManager(&devices);
    ASSERT_TRUE(CMidiTimerDll::LoadDLL(nullptr, window));
    buf = AllocCircularBuffer16(4096);
  }
  void TearDown() override {
    CMidiTimerDll::UnloadDLL(nullptr);
    FreeCircularBuffer16(buf);
    AfxSetMidiDeviceManager(nullptr);
    IMidiTimerHost::SetCurrent(nullptr);
    RegisterCustomMidiOutGetNumDevsProc16(nullptr);
    MidiTimerEngineResetState();
  }

  void Put(LONG time, DWORD word, DWORD info = 0, DWORD back = 0) {
    // A back word of 0 stands for "same as forward", so an event whose backward word is really 0
    // cannot be made with this helper.
    TIMEREVENT ev{time, word, back ? back : word, info, info};
    PutEvent16(buf, &ev);
    ASSERT_EQ(0, buf->wStatus);
  }
  // Starts the timer on the internal device only, period 1 ms.
  void Start(WORD flags = 0, LONG startLog = 0, DWORD staveMs = 0, DWORD beatMs = 0) {
    ASSERT_TRUE(StartTimer16(1, staveMs, beatMs, 10, startLog, window, buf, flags, 1));
  }
  // One tick of the running timer at the host's current time.
  void Tick() { TimerProc16(timerstatus16.hTimer, 0, kTimerOwnTime, 0, 0); }
  void Advance(DWORD ms) {
    // The jump ends in a single tick, whatever its length: Advance(50) is one late callback, not
    // fifty.
    host.now += ms;
    Tick();
  }
  std::vector<DWORD> Internal() const { return devices.Sent(-1); }
  void ClearSent() { devices.sent.clear(); }
};
