// MIDI input: recording into the record buffer with time stamps in ticks, a
// synchronised start on the first played message, following an external
// MIDI clock, and echoing input to the outputs.
#include <algorithm>

#include "playback/MidiTimerEngineState.h"

namespace {

void closeInput(WORD n) {
  HMIDIIN& h = timerstatus16.hMidiIn[n];
  if (!h) return;
  // Reset comes before close because midiInClose fails while input buffers are still queued.
  // Clearing h through the reference empties the table entry, so a second call does nothing.
  midiInStop(h);
  midiInReset(h);
  midiInClose(h);
  h = nullptr;
}

// Echo while recording: to the echo slot, or every slot when it is 0xFF.
void echoWhileRecording(DWORD message) {
  const TIMERSTATUS16& ts = timerstatus16;
  // Rewrites the channel of channel messages alone, as the low four bits of a system message are
  // not a channel. With bEchoChan 2, status 0x95 becomes 0x92.
  if (bEchoChan != 0xFF && (message & 0x80) && (message & 0xF0) != 0xF0)
    message = (message & ~0x0Fu) | (bEchoChan & 0x0F);
  if (bEchoDev != 0xFF) {
    MidiEngineSend(bEchoDev, message);
    return;
  }
  for (DWORD s = 0; s < ts.wNumOutDevs && s <= 31; ++s) MidiEngineSend(s, message);
}

}  // namespace

BOOL StartRecord16(DWORD period, HWND hWnd, LPCIRCULARBUFFER playBuf, LPCIRCULARBUFFER recBuf, LONG startLog,
                   LONG endLog, BOOL synchroStart, DWORD inputMask) {
  CMidiEngineLock lock;
  TIMERSTATUS16& ts = timerstatus16;
  StopRecord16();
  if (echoOutputDevices) {
    // Closes the echo's inputs so that they can be opened again below with the recording handler.
    // It also zeroes echoOutputDevices but keeps the stored masks, from which the next line
    // restores it.
    StopEcho16();
    echoOutputDevices = echoStoredOutputDevices;  // echo goes on through the recording
  } else {
    echoStoredInputDevices = echoStoredOutputDevices = 0;
  }
  ts.liRecStart = startLog == -1 ? 0 : LOG_TO_STAMP(startLog);
  ts.liRecEnd = (endLog == -1 || endLog == kNoRecordEnd) ? kNoRecordEnd : LOG_TO_STAMP(endLog);
  ts.dwInDevMask = inputMask;
  liTimePrev = 0;
  ts.dwPeriod = period;
  LTS_Log0 = LTS_Stamp0 = STL_Log0 = STL_Stamp0 = 0;
  ts.hWnd = hWnd;
  ts.lpPlayBuf = playBuf;
  ts.lpRecBuf = recBuf;
  ts.bWaitFirstEvent = synchroStart ? 1 : 0;
  MidiEngineTakePendingFromQueue(recBuf, hWnd);
  liTimePlayDiffRec = 0;
  liTimePrev = 0;
  // A negative offset moves arriving times up to the start: with a start of 5000, a message at 200
  // is placed at 5200.
  liTimePlayOffset = liTimeRecOffset = -ts.liRecStart;
  if (inputMask == 0) {
    midiInputHandler(nullptr, MIM_OPEN, 0, 0, DWORD_PTR(DWORD(tGetTime())));
    ts.bRecording = 1;
  } else {
    for (WORD n = 0; n < ts.wNumInDevs && n < 32; ++n) {
      // Bit n stands for device n here, whereas the echo masks start at bit 1.
      if (!(inputMask & (1u << n))) continue;
      HMIDIIN h = nullptr;
      if (midiInOpen(&h, n, reinterpret_cast<DWORD_PTR>(&midiInputHandler), n, CALLBACK_FUNCTION) != MMSYSERR_NOERROR ||
          !h)
        continue;
      ts.hMidiIn[n] = h;
      // A device that does not open is skipped, so recording is on as soon as one device opens.
      ts.bRecording = 1;
      midiInStart(h);
    }
  }
  if (ts.bRecording && !synchroStart && !bExternClock) {
    // Arms the first-message branch and runs it with a made-up message at time 0. The null handle
    // makes the handler return before anything is recorded.
    ts.bWaitFirstEvent = 1;
    midiInputHandler(nullptr, MIM_DATA, 0, 0, 0);  // starts the clock at once
  }
  return ts.bRecording;
}

void StopRecord16() {
  CMidiEngineLock lock;
  TIMERSTATUS16& ts = timerstatus16;
  if (ts.bRecording) {
    for (WORD n = 0; n < ts.wNumInDevs && n < 32; ++n) closeInput(n);
    // Must be cleared before StartEcho16, which opens inputs only when no recording is on.
    ts.bRecording = 0;
  }
  bExternClockOn = 0;
  if (echoOutputDevices) StartEcho16(echoStoredInputDevices, echoStoredOutputDevices);
}

void midiInputHandler(HMIDIIN hIn, UINT wMsg, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR param2) {
  CMidiEngineLock lock;
  TIMERSTATUS16& ts = timerstatus16;
  if (echoOutputDevices) midiInputEchoHandler(hIn, wMsg, instance, param1, param2);
  if (wMsg == MIM_OPEN) {
    // Notes the engine clock at opening, as message times count from the start of the input. The
    // difference later turns the record offset into the play offset.
    liTimePlayDiffRec = tGetTime();
    return;
  }
  if (wMsg != MIM_DATA) return;
  const DWORD message = DWORD(param1);
  if ((message & 0xF0) == 0xF0) {
    const DWORD status = message & 0xFF;
    if (bExternClock) {
      switch (status) {
        case 0xF8:
          // Each clock message stands in for a timer firing: the engine runs at the present
          // position, which then moves on by dwClockMs.
          if (bExternClockOn) TimerProc16(0, 0, kTimerOwnTime, 0, 0);
          liExternClockTime = LONG(int64_t(liExternClockTime) + ts.dwClockMs);
          return;
        // Start rewinds the external position to 0, while Continue (0xFB) goes on from where it
        // stood.
        case 0xFA:
          bExternClockOn = 1;
          liExternClockTime = 0;
          liTimePlayDiffRec = 0;
          return;
        case 0xFB:
          bExternClockOn = 1;
          return;
        case 0xFC:
          bExternClockOn = 0;
          // Stop leaves the switch instead of returning, so it is recorded like a channel message,
          // as it is without an external clock.
          break;
        default:
          return;
      }
    } else if (status != 0xFC) {
      return;
    }
  }
  const LONG x = bExternClock ? liExternClockTime : LONG(DWORD(param2));
  if (ts.bWaitFirstEvent) {
    EnableSound16(ts.dwDevMask);
    if (ts.dwPeriod)
      StartTimer16(ts.dwPeriod, ts.dwStaveMs, ts.dwBeatMs, ts.dwClockMs, ts.liStartLog, ts.hWnd, ts.lpPlayBuf,
                   ts.wFlags, ts.dwDevMask);
    ts.bWaitFirstEvent = 0;
    // Makes the first message fall exactly on the start: with a start of 1000 and a message at
    // 4200 the offset is 3200, and t becomes 1000.
    liTimeRecOffset = LONG(int64_t(x) - ts.liRecStart);
  }
  liTimePlayOffset = LONG(int64_t(liTimeRecOffset) + liTimePlayDiffRec);
  if (!hIn) return;  // such calls only start the clock and move the play offset

  // The top byte carries the input device number and the message fills the lower three: 0x403C90
  // from device 2 becomes 0x02403C90.
  DWORD word = DWORD(instance) << 24 | (message & 0xFFFFFF);
  LONG t = LONG(int64_t(x) - liTimeRecOffset);
  if (t > ts.liRecEnd) {
    t = ts.liRecEnd;
    word = 0xFC;  // a message after the end is a Stop at the end
  }
  if (ts.bSoundOn && ts.bEchoThru) echoWhileRecording(message);
  if (LPCIRCULARBUFFER rec = ts.lpRecBuf) {
    const TIMEREVENT ev{STAMP_TO_LOG(t), word, word, 0, 0};
    PutEvent16(rec, &ev);
    // One WM_INPUTEVENT covers a burst of events, as no other is posted until the flag is cleared.
    // The event is put first, so the receiver can find it in the buffer.
    if (!rec->bPendingInput) {
      rec->bPendingInput = 1;
      MidiEnginePost(WM_INPUTEVENT, 0, 0);
    }
  }
}

int StartEcho16(DWORD inputMask, DWORD outputMask) {
  TIMERSTATUS16& ts = timerstatus16;
  // During a recording the inputs are already open with midiInputHandler, which passes messages on
  // to the echo, so just the outputs are opened.
  if (!ts.bRecording) {
    const UINT inputs = std::min<UINT>(midiInGetNumDevs(), 32);
    for (UINT n = 0; n < inputs; ++n) {
      // Device n is bit n + 1 of the mask, so device 0 is bit 1. The test against 31 comes first
      // to keep the shift within 32 bits.
      if (n + 1 > 31 || !(inputMask & (1u << (n + 1))) || ts.hMidiIn[n]) continue;
      HMIDIIN h = nullptr;
      if (midiInOpen(&h, n, reinterpret_cast<DWORD_PTR>(&midiInputEchoHandler), n, CALLBACK_FUNCTION) ==
              MMSYSERR_NOERROR &&
          h) {
        ts.hMidiIn[n] = h;
        midiInStart(h);
      }
    }
  }
  const UINT outputs = MidiOutGetNumDevs16();
  // Slot s is device s - 1, and slot 0 gives -1, the MIDI mapper. Two devices therefore use slots
  // 0 to 2, which is why the loop includes outputs itself.
  for (UINT s = 0; s <= outputs && s <= 31; ++s) {
    if (!(outputMask & (1u << s)) || ts.hMidiOut[s]) continue;
    HMIDIOUT h = nullptr;
    if (MidiOutOpen16(&h, UINT(LONG(s) - 1), 0, 0, 0) != MMSYSERR_NOERROR || !h) return 0;
    ts.hMidiOut[s] = reinterpret_cast<MIDIOUTHANDLE16*>(h);
  }
  // Reached after every wanted output is open; a failure above returns with the masks unchanged.
  echoOutputDevices = echoStoredOutputDevices = outputMask;
  echoStoredInputDevices = inputMask;
  return 1;
}

int StopEcho16() {
  TIMERSTATUS16& ts = timerstatus16;
  if (ts.bRecording) {
    // The devices stay open for the recording. Clearing the stored masks too keeps StopRecord16
    // from starting the echo again.
    echoOutputDevices = echoStoredInputDevices = echoStoredOutputDevices = 0;
    return 1;
  }
  const UINT inputs = std::min<UINT>(midiInGetNumDevs(), 32);
  for (UINT n = 0; n < inputs; ++n) closeInput(WORD(n));
  const UINT outputs = MidiOutGetNumDevs16();
  for (UINT s = 0; s <= outputs && s <= 31; ++s) {
    if (!ts.hMidiOut[s]) continue;
    MidiOutClose16(reinterpret_cast<HMIDIOUT>(ts.hMidiOut[s]));
    ts.hMidiOut[s] = nullptr;
  }
  // The stored masks are left alone, as StartRecord16 reads them after this call to carry the echo
  // through the recording.
  echoOutputDevices = 0;
  return 1;
}

// Runs as the device callback when echo works alone and is called by midiInputHandler during a
// recording. Messages go out unchanged, system messages included.
void midiInputEchoHandler(HMIDIIN, UINT wMsg, DWORD_PTR, DWORD_PTR param1, DWORD_PTR) {
  if (wMsg != MIM_DATA) return;
  const UINT outputs = MidiOutGetNumDevs16();
  for (UINT s = 0; s <= outputs && s <= 31; ++s)
    if ((echoOutputDevices & (1u << s)) && timerstatus16.hMidiOut[s])
      MidiOutShortMsg16(reinterpret_cast<HMIDIOUT>(timerstatus16.hMidiOut[s]), DWORD(param1));
}
