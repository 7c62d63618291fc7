/*
 * Brings the MIDI device manager and the timer engine up together and takes the engine down again.
 * Loading runs from manager to lock to plug-in hooks to engine, and stops at the first failure.
 * Unloading silences the engine's activities before it removes the lock, and leaves the manager to
 * the exit-time destructor.
 */
#include "playback/CMidiTimerDll.h"

#include <new>

#include "framework/foundation/CCriticalSection.h"
#include "playback/CMacMIDIMgr.h"
#include "playback/CNativeSoundsPlayer.h"
#include "playback/MidiTimerEngineState.h"

CCriticalSection* CMidiTimerDll::sm_section = nullptr;
CMidiTimerDll MidiDLL;

// The manager's own destructor resets sm_manager; if none exists, this deletes null.
CMidiTimerDll::~CMidiTimerDll() { delete CMacMIDIMgr::sm_manager; }

bool CMidiTimerDll::LoadTimerLibrary(HWND hWnd) {
  // The constructor registers the manager globally, so the pointer need not be kept here, and
  // deleting it on failure undoes the registration.
  CMacMIDIMgr* manager = new (std::nothrow) CMacMIDIMgr;
  if (manager && manager->Initialize() && LoadDLL(nullptr, hWnd)) return true;
  delete manager;
  return false;
}

bool CMidiTimerDll::LoadDLL(void*, HWND hWnd) {
  // A lock left from an earlier load is reused.
  if (!sm_section) sm_section = new (std::nothrow) CCriticalSection;
  if (!sm_section) return false;
  return InitializeDll(hWnd) == 1;
}

int CMidiTimerDll::InitializeDll(HWND hWnd) {
  // The instrument plug-in outputs come first among the engine's devices.
  RegisterCustomMidiOutGetNumDevsProc16(CNativeSoundsPlayer::MidiOutGetNumDevs);
  RegisterCustomMidiOutGetDevCapsAProc16(CNativeSoundsPlayer::MidiOutGetDevCaps);
  RegisterCustomMidiOutOpenProc16(CNativeSoundsPlayer::MidiOutOpen);
  RegisterCustomMidiOutCloseProc16(CNativeSoundsPlayer::MidiOutClose);
  RegisterCustomMidiOutResetProc16(CNativeSoundsPlayer::MidiOutReset);
  RegisterCustomMidiOutShortMsgProc16(CNativeSoundsPlayer::MidiOutShortMsg);
  RegisterCustomMidiOutGetVolumeProc16(CNativeSoundsPlayer::MidiOutGetVolume);
  RegisterCustomMidiOutSetVolumeProc16(CNativeSoundsPlayer::MidiOutSetVolume);
  return InitializeDll16(hWnd);
}

bool CMidiTimerDll::UnloadDLL(void*) {
  // The timer thread and the input thread must be done with the engine
  // before the lock goes.
  StopTimer16();
  StopRecord16();
  if (echoOutputDevices) StopEcho16();
  DisableSound16();
  CCriticalSection* section = sm_section;
  if (section) {
    // Taking the lock waits for its current holder; the pointer is nulled while it is held, and
    // the object is deleted only after release.
    section->Lock();
    sm_section = nullptr;
    section->Unlock();
    delete section;
  }
  return BeforeFreeDll16() == 1;
}
