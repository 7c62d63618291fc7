// The facade through which the rest of the program reaches the MIDI timer
// engine: forwarders to the engine functions, packers of command words,
// the engine-wide recursive lock, and loading and unloading the engine
// together with the MIDI device manager.
#pragma once

#include "playback/MidiTimerEngine.h"

// A declaration is enough here, since the class only holds a pointer; code that locks or deletes
// the section needs the full header.
class CCriticalSection;

// Apart from construction and destruction everything is static, so callers never need an object.
// Most functions pass their arguments unchanged to the engine function of the same name with the
// suffix 16; the packers at the end compute command words for MidiMessage.
class CMidiTimerDll {
 public:
  CMidiTimerDll() = default;
  // Deletes the MIDI device manager if it still exists (program exit).
  ~CMidiTimerDll();

  // The engine lock; null before loading and after unloading.
  static CCriticalSection* sm_section;

  // Loading: creates and initialises the device manager, then the engine.
  static bool LoadTimerLibrary(HWND hWnd);
  // The bundle argument is ignored. Creates the lock before the engine is initialised, and reports
  // success only if InitializeDll returns exactly 1.
  static bool LoadDLL(void* bundle, HWND hWnd);
  // Installs the plug-in output hooks, then returns the engine's own result code. It does not
  // create the lock, which is why loading goes through LoadDLL.
  static int InitializeDll(HWND hWnd);
  // Stops the timer, recording and echo, then removes the lock; true when
  // the engine agreed to be freed (it never does).
  static bool UnloadDLL(void* bundle);
  static int BeforeFreeDll() { return BeforeFreeDll16(); }

  // The lock is recursive, so each successful entry needs its own exit.
  static bool EnterCriticalSection() { return MidiTimerDllEnterCriticalSection(); }
  static void ExitCriticalSection() { MidiTimerDllExitCriticalSection(); }

  // Clock.
  static BOOL SetTimerData(DWORD period, DWORD staveMs, DWORD beatMs, DWORD clockMs, LONG startLog, HWND hWnd,
                           LPCIRCULARBUFFER playBuf, WORD flags, DWORD devMask) {
    // Takes the same nine arguments in the same order as StartTimer, four of them plain DWORD
    // times in a row, so a swapped pair compiles without complaint.
    return SetTimerData16(period, staveMs, beatMs, clockMs, startLog, hWnd, playBuf, flags, devMask);
  }
  static BOOL StartTimer(DWORD period, DWORD staveMs, DWORD beatMs, DWORD clockMs, LONG startLog, HWND hWnd,
                         LPCIRCULARBUFFER playBuf, WORD flags, DWORD devMask) {
    return StartTimer16(period, staveMs, beatMs, clockMs, startLog, hWnd, playBuf, flags, devMask);
  }
  static void StopTimer() { StopTimer16(); }
  static void GoToTime(LONG log, HWND hWnd, LPCIRCULARBUFFER playBuf, BOOL resetOrigins) {
    GoToTime16(log, hWnd, playBuf, resetOrigins);
  }

  // Buffers.
  static LPCIRCULARBUFFER AllocCircularBuffer(DWORD slots) { return AllocCircularBuffer16(slots); }
  static void ClearCircularBuffer(LPCIRCULARBUFFER b) { ClearCircularBuffer16(b); }
  // Counterpart of AllocCircularBuffer for buffers obtained there.
  static void FreeCircularBuffer(LPCIRCULARBUFFER b) { FreeCircularBuffer16(b); }
  static BOOL IsBufFull(LPCIRCULARBUFFER b) { return IsBufFull16(b); }
  static BOOL IsBufEmpty(LPCIRCULARBUFFER b) { return IsBufEmpty16(b); }
  static void PutEvent(LPCIRCULARBUFFER b, const TIMEREVENT* ev) { PutEvent16(b, ev); }
  static int GetEvent(LPCIRCULARBUFFER b, TIMEREVENT* out) { return GetEvent16(b, out); }
  static LONG GetNextTime(LPCIRCULARBUFFER b, TIMEREVENT* out) { return GetNextTime16(b, out); }
  static LONG GetLastPutTime(LPCIRCULARBUFFER b) { return GetLastPutTime16(b); }
  static TIMEREVENT* GetLastPutEvent(LPCIRCULARBUFFER b, TIMEREVENT* out) { return GetLastPutEvent16(b, out); }
  static void ChangeDir(LPCIRCULARBUFFER b) { ChangeDir16(b); }
  static LONG CBufGetDir(LPCIRCULARBUFFER b) { return CBufGetDir16(b); }
  static void CBufSetDir(LPCIRCULARBUFFER b, LONG dir) { CBufSetDir16(b, dir); }
  static BOOL IsPending_WM_PERIOD(LPCIRCULARBUFFER b) { return IsPending_WM_PERIOD16(b); }
  static BOOL IsPending_WM_TAKENEVENT(LPCIRCULARBUFFER b) { return IsPending_WM_TAKENEVENT16(b); }
  static BOOL IsPending_WM_INPUTEVENT(LPCIRCULARBUFFER b) { return IsPending_WM_INPUTEVENT16(b); }
  static void SetPending_WM_PERIOD(LPCIRCULARBUFFER b, BOOL v) { SetPending_WM_PERIOD16(b, v); }
  static void SetPending_WM_TAKENEVENT(LPCIRCULARBUFFER b, BOOL up) { SetPending_WM_TAKENEVENT16(b, up); }
  static void SetPending_WM_INPUTEVENT(LPCIRCULARBUFFER b, BOOL v) { SetPending_WM_INPUTEVENT16(b, v); }

  // Words and devices.
  static void MidiMessage(DWORD word, LONG arg) { MidiMessage16(word, arg); }
  // Bit (id + 1) mod 32 stands for a device, as CMidiDev::GetInternalDeviceMask computes it: the
  // built-in synthesiser is 0x1, output 0 is 0x2.
  static void EnableSound(DWORD mask) { EnableSound16(mask); }
  static void DisableSound() { DisableSound16(); }
  static void AllNotesOff() { AllNotesOff16(); }
  static void StartNote() { StartNote16(); }
  static void StopNote() { StopNote16(); }
  // The built-in synthesiser, id -1, is not covered by ids 0 to count - 1;
  // CMidiOutDev::EnumerateDevices adds it separately.
  static UINT MidiOutGetNumDevs() { return MidiOutGetNumDevs16(); }
  static MMRESULT MidiOutGetDevCapsA(UINT_PTR id, MIDIOUTCAPSA* caps, UINT size) {
    return MidiOutGetDevCapsA16(id, caps, size);
  }
  static MMRESULT MidiOutOpen(LPHMIDIOUT h, UINT id, DWORD_PTR callback, DWORD_PTR instance, DWORD flags) {
    return MidiOutOpen16(h, id, callback, instance, flags);
  }
  static MMRESULT MidiOutClose(HMIDIOUT h) { return MidiOutClose16(h); }
  static MMRESULT MidiOutReset(HMIDIOUT h) { return MidiOutReset16(h); }
  static MMRESULT MidiOutShortMsg(HMIDIOUT h, DWORD word) { return MidiOutShortMsg16(h, word); }
  static MMRESULT MidiOutGetVolume(HMIDIOUT h, LPDWORD volume) { return MidiOutGetVolume16(h, volume); }
  static MMRESULT MidiOutSetVolume(HMIDIOUT h, DWORD volume) { return MidiOutSetVolume16(h, volume); }
  // This and the next seven set the same hooks that InitializeDll fills with the
  // CNativeSoundsPlayer functions just before it starts the engine.
  static void RegisterCustomMidiOutGetNumDevsProc(CUSTOMMIDIOUTGETNUMDEVSPROC p) { RegisterCustomMidiOutGetNumDevsProc16(p); }
  static void RegisterCustomMidiOutGetDevCapsAProc(CUSTOMMIDIOUTGETDEVCAPSAPROC p) { RegisterCustomMidiOutGetDevCapsAProc16(p); }
  static void RegisterCustomMidiOutOpenProc(CUSTOMMIDIOUTOPENPROC p) { RegisterCustomMidiOutOpenProc16(p); }
  static void RegisterCustomMidiOutCloseProc(CUSTOMMIDIOUTCLOSEPROC p) { RegisterCustomMidiOutCloseProc16(p); }
  static void RegisterCustomMidiOutResetProc(CUSTOMMIDIOUTRESETPROC p) { RegisterCustomMidiOutResetProc16(p); }
  static void RegisterCustomMidiOutShortMsgProc(CUSTOMMIDIOUTSHORTMSGPROC p) { RegisterCustomMidiOutShortMsgProc16(p); }
  static void RegisterCustomMidiOutGetVolumeProc(CUSTOMMIDIOUTGETVOLUMEPROC p) { RegisterCustomMidiOutGetVolumeProc16(p); }
  static void RegisterCustomMidiOutSetVolumeProc(CUSTOMMIDIOUTSETVOLUMEPROC p) { RegisterCustomMidiOutSetVolumeProc16(p); }

  // Recording and echo.
  static BOOL StartRecord(DWORD period, HWND hWnd, LPCIRCULARBUFFER playBuf, LPCIRCULARBUFFER recBuf, LONG startLog,
                          LONG endLog, BOOL synchroStart, DWORD inputMask) {
    // Input masks use the same bit rule as outputs, so input 0 is 0x2 and not 0x1.
    return StartRecord16(period, hWnd, playBuf, recBuf, startLog, endLog, synchroStart, inputMask);
  }
  static void StopRecord() { StopRecord16(); }
  // Turns the engine's integer result into a bool: anything other than 1 counts as failure.
  static bool StartEcho(DWORD inputMask, DWORD outputMask) { return StartEcho16(inputMask, outputMask) == 1; }
  static bool StopEcho() { return StopEcho16() == 1; }

  // Command words.
  static DWORD FormatDevChan(int device, int channel) { return DWORD(device & 0x7F) << 4 | DWORD(channel & 0x0F); }
  static DWORD FormatMidiDevChanMessage(DWORD code, int devchan, int value) {
    // Layout: code in bits 24 to 31, the packed pair in 12 to 23, the value in 0 to 11. The pair
    // comes ready-made from FormatDevChan; values above 4095 lose their upper bits.
    return code << 24 | DWORD(devchan & 0xFFF) << 12 | DWORD(value & 0xFFF);
  }
  static DWORD FormatMidiDeviceMessage(DWORD code, int device, int value) {
    // Without a channel there is room for a 16-bit value, which a full volume needs: code 131,
    // slot 1 and 65535 give 0x8301FFFF.
    return code << 24 | DWORD(device & 0x7F) << 16 | DWORD(value & 0xFFFF);
  }
  // The value has 24 bits and its sign is not kept apart: -1 is stored as 0xFFFFFF.
  static DWORD FormatMidiGeneralMessage(DWORD code, int value) { return code << 24 | DWORD(value & 0xFFFFFF); }
  // The flags sit in bits 8 to 23 and the lowest byte stays 0: code 145 with flags 3 gives
  // 0x91000300.
  static DWORD FormatFlagsMessage(DWORD code, int flags) { return code << 24 | DWORD(flags & 0xFFFF) << 8; }
  static DWORD FormatMidiMessage(DWORD code, int device, int channel, int value) {
    // Same layout as FormatMidiDevChanMessage, but packs device and channel itself: code 151,
    // device 2, channel 9 and value 0 give 0x97029000.
    return code << 24 | FormatDevChan(device, channel) << 12 | DWORD(value & 0xFFF);
  }
  static DWORD FromatChangeDevChanMessage(int from, int to) {
    // Both operands are packed device and channel pairs, the new one taking the place of the
    // value: from 0x29 to 0x31 gives 0x9C029031.
    return DWORD(156) << 24 | DWORD(from & 0xFFF) << 12 | DWORD(to & 0xFFF);
  }
  // The timer flags selected by mask take the values of flags.
  static void ChangeTimerFlags(int mask, int flags) {
    // Mask and values do not fit into one word, so two are sent, the mask first. Mask 3 with flags
    // 1 sends 0x91000300, then 0x92000100.
    MidiMessage16(FormatFlagsMessage(145, mask), 0);
    MidiMessage16(FormatFlagsMessage(146, flags), 0);
  }
  // The value field is unused and sent as 0; the target is carried entirely by the device and
  // channel bits.
  static void ChangeEchoDevChan(int device, int channel) { MidiMessage16(FormatMidiMessage(151, device, channel, 0), 0); }
};

// Exists for its exit-time destructor only.
extern CMidiTimerDll MidiDLL;
