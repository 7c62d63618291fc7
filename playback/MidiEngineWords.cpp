// What a word does when it is played: MIDI words through the output slots
// (transposition, velocity scaling, channel filters, the sounding-note
// table), command words that change the engine's settings, and the output
// slots themselves with their device wrappers and custom-output hooks.
#include <algorithm>
#include <cstring>

#include "playback/MidiTimerEngineState.h"

namespace {

CUSTOMMIDIOUTGETNUMDEVSPROC g_numDevsHook;
CUSTOMMIDIOUTGETDEVCAPSAPROC g_capsHook;
CUSTOMMIDIOUTOPENPROC g_openHook;
CUSTOMMIDIOUTCLOSEPROC g_closeHook;
CUSTOMMIDIOUTRESETPROC g_resetHook;
CUSTOMMIDIOUTSHORTMSGPROC g_shortMsgHook;
CUSTOMMIDIOUTGETVOLUMEPROC g_getVolumeHook;
CUSTOMMIDIOUTSETVOLUMEPROC g_setVolumeHook;

DWORD g_flagMask;  // command 145 remembers it for 146

UINT customCount() { return g_numDevsHook ? g_numDevsHook() : 0; }

MIDIOUTHANDLE16* HandleRecord(HMIDIOUT h) { return reinterpret_cast<MIDIOUTHANDLE16*>(h); }
HMIDIOUT slotHandle(DWORD slot) { return reinterpret_cast<HMIDIOUT>(timerstatus16.hMidiOut[slot]); }

bool validRecord(HMIDIOUT h) { return h && HandleRecord(h)->bCustom <= 1; }

// Velocity percentage from a refused device volume.
LONG percentFromVolume(WORD left, WORD right) {
  const DWORD m = std::max(left, right);
  return m == 0xFFFF ? -1 : LONG(m * 100 / 65535);
}

bool noteSounds(int devchan, int note) { return ChanNotesOn[devchan][note / 32] & (1u << (note % 32)); }

void silenceSlot(DWORD s) {
  for (DWORD c = 0; c < 16; ++c) {
    const int dc = int(s * 16 + c);
    MidiEngineSend(s, 0xB0 | c | 64 << 8);
    if (ChanNumOn[dc]) {
      for (int n = 0; n < 128; ++n)
        if (noteSounds(dc, n)) MidiEngineSend(s, 0x80 | c | DWORD(n) << 8);
      std::memset(ChanNotesOn[dc], 0, sizeof ChanNotesOn[dc]);
      ChanNumOn[dc] = 0;
    }
    MidiEngineSend(s, 0xB0 | c | 120 << 8);
    MidiEngineSend(s, 0xB0 | c | 123 << 8);
  }
}

// Silences, restores the volume and closes an open slot.
void closeSlot(DWORD s) {
  if (s == nMetrDevice) MidiEngineSilenceClick();
  silenceSlot(s);
  HMIDIOUT h = slotHandle(s);
  if (DevVol[s].dwSavedVolume) MidiOutSetVolume16(h, DevVol[s].dwSavedVolume);
  MidiOutReset16(h);
  MidiOutClose16(h);
  timerstatus16.hMidiOut[s] = nullptr;
}

void applyVolume(DWORD s) {
  DEVVOL& v = DevVol[s];
  v.lVelPercent = -1;
  if (!MidiEngineSlotOpen(s)) return;
  if (MidiOutSetVolume16(slotHandle(s), DWORD(v.wRight) << 16 | v.wLeft) != MMSYSERR_NOERROR)
    v.lVelPercent = percentFromVolume(v.wLeft, v.wRight);
}

void clearChannelTables() {
  std::memset(ChanNotesOn, 0, sizeof ChanNotesOn);
  std::memset(ChanNumOn, 0, sizeof ChanNumOn);
  std::memset(ChanFlags, 0, sizeof ChanFlags);
  std::memset(ChanTrans, 0, sizeof ChanTrans);
}

// ---- Tempo and time signature ----

void updateMeasureLengths() {
  if (wTimeSignDenom) wTicksPerStave = WORD(uint64_t(wTicksPerNote) * wTimeSignNumer / wTimeSignDenom);
  if (wTicksPerSecond) timerstatus16.dwStaveMs = DWORD(uint64_t(wTicksPerStave) * 1000 / wTicksPerSecond);
  if (wTimeSignNumer) timerstatus16.dwBeatMs = timerstatus16.dwStaveMs / wTimeSignNumer;
}

// Commands 137 (tempo, or fermata for values 0-3) and 157 (tempo scale).
void tempoWord(DWORD w, LONG a, bool scale) {
  DWORD v = w & 0xFFFFFF;
  bool plain = false;
  if (scale) {
    dwTempoMul = (w >> 12) & 0xFFF;
    dwTempoDiv = w & 0xFFF;
    if (!dwTempoMul) dwTempoMul = 1;
    if (!dwTempoDiv) dwTempoDiv = 1;
    v = dwMicrosPerNote / 4;
  } else if (v < 4) {
    dwFermata = v ? v : 1;
    v = dwMicrosPerNote / 4;
  } else {
    plain = true;
  }
  LONG t;
  if (a < 0) {
    if (a == -1) {
      t = liTimePrev;
      a = STAMP_TO_LOG(t);
    } else {
      a &= 0x7FFFFFFF;
      t = LOG_TO_STAMP(a);
    }
    if (plain) bSkipTempo = 1;
  } else {
    if (plain && bSkipTempo) return;
    t = LOG_TO_STAMP(a);
    MidiEnginePost(WM_EVENTTIME, 0, a);
    MidiEnginePost(WM_EVENTDATA, 256, LPARAM(uint64_t(v) * dwFermata * dwTempoDiv / dwTempoMul));
  }
  const LONG stamp0 = LOG_TO_STAMP(a);
  dwMicrosPerNote = 4 * v;
  LTS_Log0 = STL_Log0 = a;
  LTS_Stamp0 = STL_Stamp0 = stamp0;
  const uint64_t E = uint64_t(dwMicrosPerNote) * dwFermata * dwTempoDiv / dwTempoMul;
  if (isSMPTE) {
    wTicksPerNote = WORD(std::min<uint64_t>(uint64_t(wTicksPerSecond) * E / 1000000, 0xFFFF));
  } else if (dwMicrosPerNote != 0 && E != 0) {
    // Kept within 1..65535: a rate of 0 would stop the clock's arithmetic.
    wTicksPerSecond = WORD(std::clamp<uint64_t>(uint64_t(wTicksPerNote) * 1000000 / E, 1, 0xFFFF));
  }
  const DWORD oldStave = timerstatus16.dwStaveMs, oldBeat = timerstatus16.dwBeatMs;
  updateMeasureLengths();
  if (oldStave)
    liTimeOfNextStave = LONG(t + (int64_t(liTimeOfNextStave) - t) * timerstatus16.dwStaveMs / oldStave);
  if (oldBeat) liTimeOfNextBeat = LONG(t + (int64_t(liTimeOfNextBeat) - t) * timerstatus16.dwBeatMs / oldBeat);
}

// Command 147.
void timeSignatureWord(DWORD w, LONG a) {
  const DWORD n = (w >> 16) & 0xFF;
  const DWORD exponent = ((w >> 8) & 0xFF) % 32;
  // A numerator of 0 or a denominator beyond 16 bits has no measure length.
  if (n == 0 || exponent > 15) return;
  wTimeSignDenom = WORD(1u << exponent);
  wTimeSignNumer = WORD(n);
  wTicksPerStave = WORD(uint64_t(wTicksPerNote) * n / wTimeSignDenom);
  if (wTicksPerSecond) timerstatus16.dwStaveMs = DWORD(uint64_t(wTicksPerStave) * 1000 / wTicksPerSecond);
  timerstatus16.dwBeatMs = timerstatus16.dwStaveMs / n;
  if (int64_t(liTimePrev) - liTimeOfLastMetro > 4) {
    liTimeOfNextBeat = liTimeOfNextStave = liTimePrev;
  } else {
    liTimeOfNextBeat = LONG(int64_t(liTimePrev) + timerstatus16.dwBeatMs);
    liTimeOfNextStave = LONG(int64_t(liTimePrev) + timerstatus16.dwStaveMs);
  }
  MidiEnginePost(WM_EVENTTIME, 0, a);
  MidiEnginePost(WM_EVENTDATA, 512, LPARAM(w & 0xFFFFFF));
}

// Command 156: buffered MIDI words of one devchan move to another.
DWORD devchanPattern(DWORD devchan) { return (devchan & 0x7F0) << 20 | (devchan & 0x0F); }

void rerouteBuffered(DWORD from, DWORD to) {
  LPCIRCULARBUFFER b = timerstatus16.lpPlayBuf;
  if (!b || b->dwUsed == 0) return;
  const DWORD pFrom = devchanPattern(from), pTo = devchanPattern(to);
  const bool fwd = b->lDir >= 0;
  TIMEREVENT* p = fwd ? b->lpPutFwd : b->lpPutBack;
  const DWORD n = std::min(b->dwUsed, b->dwCapacity);
  for (DWORD i = 0; i < n; ++i) {
    if (fwd)
      p = p == b->lpFirst ? b->lpEnd - 1 : p - 1;
    else
      p = p + 1 == b->lpEnd ? b->lpFirst : p + 1;
    // Only MIDI words: a marker or command word has no slot and channel.
    if ((p->dwMsgFwd & 0x80000000u) || (p->dwMsgFwd & 0x7F00000F) != pFrom) continue;
    p->dwMsgFwd = (p->dwMsgFwd & 0x80FFFFF0) | pTo;
    if (!(p->dwMsgBack & 0x80000000u)) p->dwMsgBack = (p->dwMsgBack & 0x80FFFFF0) | pTo;
  }
}

// Commands 140-143: a click's volume or pitch.
void clickSetting(bool primary, BYTE& setting, BYTE value) {
  if (nMetrDevice <= 31 && MidiEngineSlotOpen(nMetrDevice)) {
    if (primary && bMetrHiPlaying) {
      MidiEngineSend(nMetrDevice, dwHiOff);
      bMetrHiPlaying = 0;
    } else if (!primary && bMetrLoPlaying) {
      MidiEngineSend(nMetrDevice, dwLoOff);
      bMetrLoPlaying = 0;
    }
  }
  setting = value;
  MidiEngineRebuildClicks();
}

void commandWord(DWORD w, LONG arg) {
  TIMERSTATUS16& ts = timerstatus16;
  const DWORD code = w >> 24;
  const DWORD devchan12 = (w >> 12) & 0x7FF;  // bits 12-22
  const DWORD slot16 = (w >> 16) & 0x7F;      // bits 16-22
  const BYTE arg8 = BYTE((w >> 8) & 0xFF);
  switch (code) {
    case 129:
      if (devchan12 < kDevChans) ChanFlags[devchan12] = BYTE(w & 0xFF);
      break;
    case 130:
      if (((w >> 12) & 0xFFF) == 0xFFF) {
        AllNotesOff16();
        GlobTrans = static_cast<signed char>(w & 0xFF);
      } else if (devchan12 < kDevChans) {
        ChanTrans[devchan12] = static_cast<signed char>(w & 0xFF);
      }
      break;
    case 131:
    case 132:
      if (slot16 > 31) break;
      (code == 131 ? DevVol[slot16].wLeft : DevVol[slot16].wRight) = WORD(w & 0xFFFF);
      applyVolume(slot16);
      break;
    case 133:
      if (slot16 <= 31) DevVol[slot16].lVelPercent = LONG(w & 0xFFFF);
      break;
    case 134:
      AllNotesOff16();
      clearChannelTables();
      std::memset(DevVol, 0xFF, sizeof DevVol);
      GlobTrans = 0;
      bSkipTempo = 0;
      break;
    case 135:
    case 136: {
      const WORD ticks = WORD((w >> 8) & 0xFFFF);
      if (code == 135) {
        if (!ticks) break;  // a tick rate of 0 would stop the clock's arithmetic
        wTicksPerSecond = ticks;
      } else {
        wTicksPerNote = ticks;
      }
      isSMPTE = (w & 0xFF) != 0;
      break;
    }
    case 137:
      tempoWord(w, arg, false);
      break;
    case 138:
      MidiEngineSilenceClick();
      nMetrDevice = arg8;
      break;
    case 139:
      MidiEngineSilenceClick();
      bMetrChannel = arg8;
      MidiEngineRebuildClicks();
      break;
    case 140:
      clickSetting(true, bMetrPriVol, arg8);
      break;
    case 141:
      clickSetting(false, bMetrSecVol, arg8);
      break;
    case 142:
      clickSetting(true, bMetrPriPitch, arg8);
      break;
    case 143:
      clickSetting(false, bMetrSecPitch, arg8);
      break;
    case 144:
      bMetrLeadIn = arg8;
      break;
    case 145:
      g_flagMask = (w >> 8) & 0xFFFF;
      break;
    case 146: {
      const DWORD values = (w >> 8) & 0xFFFF;
      ts.wFlags = WORD((ts.wFlags & ~g_flagMask) | (values & g_flagMask));
      g_flagMask = 0;
      bExternClock = ts.wFlags & TIMERFLAG_EXTERNCLOCK;
      bMetrOn = (ts.wFlags & (TIMERFLAG_CLICKSTAVE | TIMERFLAG_CLICKBEAT)) != 0;
      ts.bEchoThru = (ts.wFlags & TIMERFLAG_ECHOTHRU) ? 1 : 0;
      break;
    }
    case 147:
      timeSignatureWord(w, arg);
      break;
    case 150: {
      const LONG t = LOG_TO_STAMP(LONG(w & 0xFFFFFF));
      liTimePrev = 0;
      liTimePlayOffset = LONG(int64_t(tGetTime()) - t);
      AllNotesOff16();
      break;
    }
    case 151:
      if (slot16 > 31) break;
      bEchoDev = BYTE(slot16);
      bEchoChan = BYTE((w >> 12) & 0x0F);
      break;
    case 152:
      std::memset(ChanFlags, 0, sizeof ChanFlags);
      bSkipTempo = 0;
      break;
    case 153:
      if (ts.bSoundOn) {
        DisableSound16();
        EnableSound16(DWORD(arg));
      } else {
        EnableSound16(DWORD(arg));
        DisableSound16();
      }
      break;
    case 154:
      EnableSound16(DWORD(arg));
      break;
    case 155:
      DisableSound16();
      break;
    case 156:
      rerouteBuffered(devchan12, w & 0xFFF);
      break;
    case 157:
      tempoWord(w, arg, true);
      break;
    case 158:
      midiInputHandler(reinterpret_cast<HMIDIIN>(0xFFFF), MIM_DATA, 0, w & 0xFFFFFF,
                       DWORD_PTR(DWORD(LONG(int64_t(tGetTime()) - liTimePlayDiffRec))));
      break;
    default:
      break;  // 148, 149 and other codes: nothing
  }
}

}  // namespace

BOOL MidiEngineSlotOpen(DWORD slot) { return slot <= 31 && timerstatus16.hMidiOut[slot] != nullptr; }

void MidiEngineSend(DWORD slot, DWORD message) {
  if (MidiEngineSlotOpen(slot)) MidiOutShortMsg16(slotHandle(slot), message);
}

void MidiEnginePlayBufferedWord(DWORD w) {
  const DWORD s = (w >> 24) & 0x7F;
  if (s > 31) return;  // beyond the slots and their tables
  const int devchan = int(s * 16 + (w & 0x0F));
  const BYTE flags = ChanFlags[devchan];
  if ((w & 0xE0) == 0x80) {
    const int note = int((w >> 8) & 0xFF);
    if (note == 0) return;
    int n = note;
    const int t = GlobTrans + ChanTrans[devchan];
    if (t != 0) n = note + t;
    // A note that transposition moves outside 0-127 cannot sound: dropped.
    if (n < 0 || n > 127) return;
    w = (w & ~0xFF00u) | DWORD(n) << 8;
    if (DevVol[s].lVelPercent >= 0) {
      const int velocity = static_cast<signed char>((w >> 16) & 0xFF);
      const int scaled = int(int64_t(velocity) * DevVol[s].lVelPercent / 100);
      w = (w & ~0xFF0000u) | DWORD(BYTE(scaled)) << 16;
    }
    DWORD& bits = ChanNotesOn[devchan][n / 32];
    const DWORD bit = 1u << (n % 32);
    if (w & 0x10) {
      if (!(bits & bit)) ++ChanNumOn[devchan];
      bits |= bit;
    } else {
      if (bits & bit) --ChanNumOn[devchan];
      bits &= ~bit;
    }
  }
  if (!MidiEngineSlotOpen(s)) return;
  if ((flags & 0x01) && (w & 0xF0) == 0xC0) return;
  if ((flags & 0x02) && (w & 0xFFF0) == 0x07B0) return;
  if ((flags & 0x04) && (w & 0xFFF0) == 0x0AB0) return;
  if ((flags & 0x80) && (w & 0x80)) return;
  MidiOutShortMsg16(slotHandle(s), w);
}

void MidiMessage16(DWORD word, LONG arg) {
  CMidiEngineLock lock;
  TIMERSTATUS16& ts = timerstatus16;
  if (word & 0x80000000u) {
    commandWord(word, arg);
    return;
  }
  const DWORD s = (word >> 24) & 0x7F, m = word & 0xFFFFFF;
  DWORD mask = DWORD(arg) | ts.dwDevMask;
  if (s <= 31) mask |= 1u << s;
  if (!ts.bSoundOn || mask != ts.dwDevMask) EnableSound16(mask);
  if (s <= 31) {
    MidiEngineSend(s, m);
  } else {
    for (DWORD i = 0; i < 32; ++i) MidiEngineSend(i, m);
  }
}

void EnableSound16(DWORD mask) {
  CMidiEngineLock lock;
  TIMERSTATUS16& ts = timerstatus16;
  ts.dwDevMask = mask;
  LONG first = -1;
  DWORD highest = 0;
  for (DWORD s = 0; s <= 31; ++s) {
    if (mask & (1u << s)) {
      highest = s + 1;
      if (!ts.hMidiOut[s]) {
        HMIDIOUT h = nullptr;
        if (MidiOutOpen16(&h, UINT(LONG(s) - 1), 0, 0, 0) != MMSYSERR_NOERROR || !h) continue;
        ts.hMidiOut[s] = HandleRecord(h);
        DEVVOL& v = DevVol[s];
        if (v.lVelPercent < 0) {
          DWORD saved = 0;
          if (MidiOutGetVolume16(h, &saved) == MMSYSERR_NOERROR) v.dwSavedVolume = saved;
          if (MidiOutSetVolume16(h, DWORD(v.wRight) << 16 | v.wLeft) == MMSYSERR_NOERROR)
            v.lVelPercent = -2;
          else
            v.lVelPercent = percentFromVolume(v.wLeft, v.wRight);
        }
      }
      if (first < 0) first = LONG(s);
    } else if (ts.hMidiOut[s]) {
      // Every slot outside the mask closes, also above its highest bit.
      closeSlot(s);
    }
  }
  if (first >= 0) {
    if (nMetrDevice > 31 || !ts.hMidiOut[nMetrDevice]) nMetrDevice = DWORD(first);
    if (bEchoDev != 0xFF && (bEchoDev > 31 || !ts.hMidiOut[bEchoDev])) bEchoDev = BYTE(first);
  }
  ts.bSoundOn = 1;
  ts.wNumOutDevs = WORD(highest);
  MidiEngineRebuildClicks();
  bMetrHiPlaying = bMetrLoPlaying = 0;
}

void DisableSound16() {
  CMidiEngineLock lock;
  TIMERSTATUS16& ts = timerstatus16;
  if (ts.bSoundOn) {
    for (DWORD s = 0; s <= 31; ++s)
      if (ts.hMidiOut[s]) closeSlot(s);
  }
  ts.bSoundOn = 0;
  ts.dwDevMask = 0;
}

void AllNotesOff16() {
  CMidiEngineLock lock;
  if (!timerstatus16.bSoundOn) return;
  for (DWORD s = 0; s < timerstatus16.wNumOutDevs && s <= 31; ++s)
    if (timerstatus16.hMidiOut[s]) silenceSlot(s);
}

void StartNote16() {}
void StopNote16() {}

int InitializeDll16(HWND hWnd) {
  CMidiEngineLock lock;
  DisableSound16();
  AllNotesOff16();
  clearChannelTables();
  std::memset(DevVol, 0xFF, sizeof DevVol);
  GlobTrans = 0;
  bSkipTempo = 0;
  timerstatus16.wNumInDevs = WORD(std::min<UINT>(midiInGetNumDevs(), 32));
  timerstatus16.hWnd = hWnd;
  return 1;
}

int BeforeFreeDll16() { return 0; }

// ---- Device wrappers ----

UINT MidiOutGetNumDevs16() { return midiOutGetNumDevs() + customCount(); }

MMRESULT MidiOutOpen16(LPHMIDIOUT handle, UINT id, DWORD_PTR callback, DWORD_PTR instance, DWORD flags) {
  if (!handle) return MMSYSERR_INVALPARAM;
  MIDIOUTHANDLE16* r = new (std::nothrow) MIDIOUTHANDLE16{0, nullptr};
  if (!r) return MMSYSERR_NOMEM;
  const UINT c = customCount();
  MMRESULT result;
  if (g_numDevsHook && id < c) {
    r->bCustom = 1;
    result = g_openHook ? g_openHook(&r->hInner, id, callback, instance, flags) : MMSYSERR_ERROR;
  } else {
    result = midiOutOpen(&r->hInner, id == UINT(-1) ? UINT(-1) : id - c, callback, instance, flags);
  }
  if (result != MMSYSERR_NOERROR) {
    delete r;
    *handle = nullptr;
    return result;
  }
  *handle = reinterpret_cast<HMIDIOUT>(r);
  return MMSYSERR_NOERROR;
}

MMRESULT MidiOutClose16(HMIDIOUT h) {
  if (!validRecord(h)) return MMSYSERR_INVALHANDLE;
  MIDIOUTHANDLE16* r = HandleRecord(h);
  MMRESULT result;
  if (r->bCustom)
    result = g_closeHook ? g_closeHook(r->hInner) : MMSYSERR_INVALHANDLE;
  else
    result = midiOutClose(r->hInner);
  delete r;
  return result;
}

MMRESULT MidiOutReset16(HMIDIOUT h) {
  if (!validRecord(h)) return MMSYSERR_INVALHANDLE;
  if (HandleRecord(h)->bCustom) return g_resetHook ? g_resetHook(HandleRecord(h)->hInner) : MMSYSERR_INVALHANDLE;
  return midiOutReset(HandleRecord(h)->hInner);
}

MMRESULT MidiOutShortMsg16(HMIDIOUT h, DWORD word) {
  if (!validRecord(h)) return MMSYSERR_INVALHANDLE;
  if (HandleRecord(h)->bCustom) return g_shortMsgHook ? g_shortMsgHook(HandleRecord(h)->hInner, word) : MMSYSERR_INVALHANDLE;
  return midiOutShortMsg(HandleRecord(h)->hInner, word);
}

MMRESULT MidiOutGetVolume16(HMIDIOUT h, LPDWORD volume) {
  if (!validRecord(h)) return MMSYSERR_INVALHANDLE;
  if (HandleRecord(h)->bCustom) return g_getVolumeHook ? g_getVolumeHook(HandleRecord(h)->hInner, volume) : MMSYSERR_INVALHANDLE;
  return midiOutGetVolume(HandleRecord(h)->hInner, volume);
}

MMRESULT MidiOutSetVolume16(HMIDIOUT h, DWORD volume) {
  if (!validRecord(h)) return MMSYSERR_INVALHANDLE;
  if (HandleRecord(h)->bCustom) return g_setVolumeHook ? g_setVolumeHook(HandleRecord(h)->hInner, volume) : MMSYSERR_INVALHANDLE;
  return midiOutSetVolume(HandleRecord(h)->hInner, volume);
}

MMRESULT MidiOutGetDevCapsA16(UINT_PTR id, MIDIOUTCAPSA* caps, UINT size) {
  const UINT c = customCount();
  if (id < c && g_capsHook) return g_capsHook(id, caps, size);
  if (id >= c && id - c < midiOutGetNumDevs()) return midiOutGetDevCapsA(id - c, caps, size);
  // Otherwise the id may be an open slot's handle record; only those are read.
  for (MIDIOUTHANDLE16* r : timerstatus16.hMidiOut) {
    if (!r || reinterpret_cast<UINT_PTR>(r) != id) continue;
    if (r->bCustom) return g_capsHook ? g_capsHook(reinterpret_cast<UINT_PTR>(r->hInner), caps, size) : MMSYSERR_BADDEVICEID;
    return midiOutGetDevCapsA(reinterpret_cast<UINT_PTR>(r->hInner), caps, size);
  }
  return MMSYSERR_BADDEVICEID;
}

void RegisterCustomMidiOutGetNumDevsProc16(CUSTOMMIDIOUTGETNUMDEVSPROC proc) { g_numDevsHook = proc; }
void RegisterCustomMidiOutGetDevCapsAProc16(CUSTOMMIDIOUTGETDEVCAPSAPROC proc) { g_capsHook = proc; }
void RegisterCustomMidiOutOpenProc16(CUSTOMMIDIOUTOPENPROC proc) { g_openHook = proc; }
void RegisterCustomMidiOutCloseProc16(CUSTOMMIDIOUTCLOSEPROC proc) { g_closeHook = proc; }
void RegisterCustomMidiOutResetProc16(CUSTOMMIDIOUTRESETPROC proc) { g_resetHook = proc; }
void RegisterCustomMidiOutShortMsgProc16(CUSTOMMIDIOUTSHORTMSGPROC proc) { g_shortMsgHook = proc; }
void RegisterCustomMidiOutGetVolumeProc16(CUSTOMMIDIOUTGETVOLUMEPROC proc) { g_getVolumeHook = proc; }
void RegisterCustomMidiOutSetVolumeProc16(CUSTOMMIDIOUTSETVOLUMEPROC proc) { g_setVolumeHook = proc; }
